#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The look of the main window: its style sheet, its base font and the few colours the page
// paints itself (the page background and the compact card, which style sheets cannot draw on a
// window with a transparent background).
//
// Style classes used by the sheet, all boolean properties on widgets:
//   on the page root "main-root": theme-light, theme-dark, compact-mode, dialog-open and
//     dark-surface (dark colours in force: the dark theme outside the compact timer);
//   on buttons: btn-primary, btn-secondary, btn-danger, btn-ghost, btn-link, btn-chip,
//     is-active (a selected routine), is-holding (the Quit button during a hold), danger (the
//     confirm button of a dialog).
namespace quorvel::main_window::theme {

// Size of the theme's font in pixels; the compact timer is 1.16 and the compact reminder 0.74
// times this size.
inline constexpr int kBaseFontPx = 15;

// The theme's font, a clean sans serif that exists on the platforms the app runs on: the
// countdown and its reminder are drawn in it (the other texts of the page are in the desktop's
// font), and the Quit button is as wide as its longest text in it.
QFont baseFont();

// The style sheet of the main window page, and those of its parts built only when wanted: the
// break screen and the quick setup (each set on that part, over the page's). The page's sheet
// holds its rules for dark colours only while they are in force (`darkSurface`, the page's
// dark-surface class), so that a light page is not styled through rules that cannot apply.
QString mainWindowStyleSheet(bool darkSurface);
QString breakScreenStyleSheet();
QString onboardingStyleSheet();

// Page backgrounds. During a break the page paints a soft vertical gradient from `top` to
// `bottom`; while sitting it is the plain `top` colour.
struct Backdrop {
    QColor top;
    QColor bottom;
};
Backdrop sittingBackdrop(bool dark);
Backdrop breakBackdrop(bool dark);

// The rounded card behind the compact timer: always light, slightly translucent so the desktop
// shows through at the edges.
QColor compactCardFill();
QColor compactCardBorder();

// Accent colours of the brand.
QColor accent();      // #14b8a6
QColor accentDeep();  // #0f766e

// The colour used for a timer line when the stored colour is not of the form #RRGGBB.
QString fallbackTimerColor();

// The timer colour as drawn: each theme's default stays readable on the other theme's cards, so
// the light default #111827 is drawn #f8fafc on a dark surface and #f8fafc is drawn #111827 on a
// light one (compared without regard to case). Any other colour is drawn as stored.
QString displayTimerColor(const QString& stored, bool darkSurface);

}  // namespace quorvel::main_window::theme
