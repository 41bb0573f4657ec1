/*
 * Builds the main window's look from Qt resource style sheets and fixed colour values. The only
 * logic is dropping dark-surface rules from the page sheet and swapping each theme's default timer
 * colour for the other's.
 */
#include "main_window/theme.h"

#include "ui_common/palette.h"
#include "ui_common/style_sheet.h"

#include <QStringList>

namespace quorvel::main_window::theme {

QFont baseFont() {
    QFont font;
    // Families are tried in this order, so the first one installed is used, and a generic sans
    // serif comes last.
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Segoe UI"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(kBaseFontPx);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QString mainWindowStyleSheet(bool darkSurface) {
    const QString sheet = ui::loadStyleSheet(QStringLiteral(":/styles/main.qss"));
    // Dark colours in force keep the whole sheet; otherwise every rule under the dark-surface
    // selector of the page root is removed.
    if (darkSurface) return sheet;
    return ui::withoutRulesScopedTo(sheet, QStringLiteral("#main-root[dark-surface=\"true\"]"));
}

QString breakScreenStyleSheet() {
    return ui::loadStyleSheet(QStringLiteral(":/styles/break.qss"));
}

QString onboardingStyleSheet() {
    return ui::loadStyleSheet(QStringLiteral(":/styles/onboarding.qss"));
}

Backdrop sittingBackdrop(bool dark) {
    // Both ends are the same colour, so even a gradient painted from this backdrop looks flat.
    return dark ? Backdrop{QColor(0x0f, 0x17, 0x2a), QColor(0x0f, 0x17, 0x2a)}
                : Backdrop{QColor(0xf5, 0xf7, 0xfa), QColor(0xf5, 0xf7, 0xfa)};
}

Backdrop breakBackdrop(bool dark) {
    return dark ? Backdrop{QColor(0x0f, 0x17, 0x2a), QColor(0x04, 0x2f, 0x2e)}
                : Backdrop{QColor(0xf0, 0xfd, 0xfa), QColor(0xf8, 0xfa, 0xfc)};
}

QColor compactCardFill() {
    // White at alpha 236 of 255, about 93% opaque.
    return QColor(255, 255, 255, 236);
}

QColor compactCardBorder() {
    return QColor(15, 23, 42, 40);
}

QColor accent() {
    return ui::palette::accent();
}

QColor accentDeep() {
    return ui::palette::accentDeep();
}

QString fallbackTimerColor() {
    return QStringLiteral("#111827");
}

QString displayTimerColor(const QString& stored, bool darkSurface) {
    static const QString lightDefault = QStringLiteral("#111827");
    static const QString darkDefault = QStringLiteral("#f8fafc");
    // Only the lowercased copy is compared. For example, "#F8FAFC" on a light surface matches the
    // dark default and comes back as "#111827"; an unmatched colour returns in its stored case.
    const QString color = stored.toLower();
    if (darkSurface && color == lightDefault) return darkDefault;
    if (!darkSurface && color == darkDefault) return lightDefault;
    return stored;
}

}  // namespace quorvel::main_window::theme
