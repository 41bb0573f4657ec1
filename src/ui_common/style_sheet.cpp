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

QString loadStyleSheet(const QString& resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcUi).noquote() << "style sheet missing:" << resourcePath;
        return {};
    }
    return expandPaletteTokens(QString::fromUtf8(file.readAll()));
}

}  // namespace quorvel::ui
