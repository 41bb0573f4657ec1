#pragma once

// What the main window's source files share: element class names, layout sizes and a few small
// helpers. Not part of the window's interface.

#include "main_window/theme.h"

#include <QString>
#include <cmath>

class QLabel;
class QWidget;

namespace quorvel::main_window::detail {

inline constexpr const char kPointerHoldSource[] = "stop-button-hold-pointer";
inline constexpr const char kKeyboardHoldSource[] = "stop-button-hold-keyboard";

inline constexpr const char kThemeDark[] = "theme-dark";
inline constexpr const char kThemeLight[] = "theme-light";
inline constexpr const char kCompactMode[] = "compact-mode";
inline constexpr const char kDarkSurface[] = "dark-surface";
inline constexpr const char kNoDrag[] = "data-no-drag";

// Compact layout.
inline constexpr int kCompactIconMargin = 8;
inline constexpr int kCompactIconSize = 28;
inline constexpr int kCompactStartTop = 45;
inline constexpr int kCompactStartRight = 10;
inline constexpr int kCompactStartSize = 26;
inline constexpr int kCompactReminderMinHeight = 24;

// Full layout.
inline constexpr int kSittingTimerPx = 46;
inline constexpr int kBreakTimerMaxPx = 64;
inline constexpr int kBreakTimerMinPx = 28;
inline constexpr int kLogoHeight = 34;
inline constexpr int kTwoColumnBreakWidth = 1100;
inline constexpr int kBreakContentMaxWidth = 1180;
// Space between the sitting screen's heading and its timer card.
inline constexpr int kHeadlineGap = 24;
inline constexpr int kBreakOuterMargin = 36;

inline int scaledFontPx(double factor) {
    return static_cast<int>(std::lround(theme::kBaseFontPx * factor));
}

// Enter, Return and Space: the keys that operate a control.
inline bool isActivationKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

// The brand logo for one theme; the product name in text when the image is not available.
QLabel* makeLogo(QWidget* parent, const char* id, const QString& resource);

}  // namespace quorvel::main_window::detail
