#pragma once

// What the window manager's source files share: window labels and sizing helpers. Not part of
// its interface.

#include "host/window_definitions.h"

#include <QSize>
#include <QString>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window::detail {

inline const QString kMain = QString::fromLatin1(host::kMainWindowLabel);
inline const QString kOverlayPrefix = QString::fromLatin1(host::kBreakOverlayPrefix);
inline const QString kSettings = QStringLiteral("settings");
inline const QString kStats = QStringLiteral("stats");
inline const QString kLegal = QStringLiteral("legal");

inline constexpr QSize kAssumedMonitorSize{1920, 1080};

// To the nearest whole pixel, halves upward.
inline int roundToPixel(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

// min(high, max(low, extent × factor)), rounded to a whole pixel.
inline int scaledExtent(int extent, double factor, int low, int high) {
    return roundToPixel(std::min<double>(high, std::max<double>(low, extent * factor)));
}

}  // namespace quorvel::main_window::detail
