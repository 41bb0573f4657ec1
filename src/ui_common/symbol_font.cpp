/*
 * Registers the compiled-in symbol font once and appends its family to a font's family list, so
 * text falls back to it for glyphs the base families lack.
 */
#include "ui_common/symbol_font.h"

#include "ui_common/ui_logging.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace quorvel::ui {

QString symbolFamily() {
    // A function-local static builds this once. Later calls return the cached family, including an
    // empty one after a failure, and the load is never retried.
    static const QString family = [] {
        QFile file(QStringLiteral(":/fonts/QuorvelSymbols.ttf"));
        // A failed open passes -1, an id with no families, which leads to the warning path.
        const int id = file.open(QIODevice::ReadOnly)
                           ? QFontDatabase::addApplicationFontFromData(file.readAll())
                           : -1;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qCWarning(lcUi) << "the app's symbol font could not be loaded";
            return QString();
        }
        return families.first();
    }();
    return family;
}

QFont fontWithSymbols(const QFont& base) {
    // A default QFont with only families set, so size and weight still come from the widget and
    // its style sheet.
    QFont font;
    QStringList families = base.families();
    // families() can be empty when only a single family was set on the base font.
    if (families.isEmpty()) families << base.family();
    if (const QString symbols = symbolFamily(); !symbols.isEmpty()) families << symbols;
    font.setFamilies(families);
    return font;
}

}  // namespace quorvel::ui
