#include "ui_common/style_sheet.h"

#include "host/logging.h"
#include "ui_common/ui_logging.h"
#include "ui_common/palette.h"

#include <QFile>

namespace quorvel::ui {

QString expandPaletteTokens(QString sheet) {
    // Longer names first, so "@accent-deep" is not read as "@accent" followed by "-deep".
    sheet.replace(QStringLiteral("@accent-deep"), palette::accentDeep().name());
    sheet.replace(QStringLiteral("@accent"), palette::accent().name());
    return sheet;
}

QString withoutRulesScopedTo(const QString& sheet, const QString& scope) {
    // Comments first: they may hold braces or text that reads like a selector. (Read by hand:
    // a regular expression would bring its engine into memory for this one use.)
    QString text;
    text.reserve(sheet.size());
    for (qsizetype at = 0; at < sheet.size();) {
        const qsizetype opens = sheet.indexOf(QLatin1String("/*"), at);
        if (opens < 0) {
            text += QStringView(sheet).mid(at);
            break;
        }
        text += QStringView(sheet).mid(at, opens - at);
        const qsizetype closes = sheet.indexOf(QLatin1String("*/"), opens + 2);
        at = closes < 0 ? sheet.size() : closes + 2;
    }
    QString kept;
    kept.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), from);
        if (open < 0) {
            kept += QStringView(text).mid(from);
            break;
        }
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        const qsizetype end = close < 0 ? text.size() : close + 1;
        bool scoped = true;
        for (const QStringView selector :
             QStringView(text).mid(from, open - from).split(QLatin1Char(','))) {
            if (!selector.trimmed().startsWith(scope)) {
                scoped = false;
                break;
            }
        }
        if (!scoped) kept += QStringView(text).mid(from, end - from);
        from = end;
    }
    return kept;
}

QString loadStyleSheet(const QString& resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcUi).noquote() << "style sheet missing:" << resourcePath;
        return {};
    }
    return expandPaletteTokens(QString::fromUtf8(file.readAll()));
}

}  // namespace quorvel::ui
