#pragma once

#include "host/window_system.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <cmath>
#include <optional>

namespace quorvel::main_window {

// The full main window's place before compact mode or a break; a value that could not be read
// stays empty.
struct WindowGeometry {
    std::optional<QPoint> position;
    std::optional<QSize> size;
    bool wasMaximized = false;
};

// To the nearest whole pixel, halves upward.
inline int roundToPixel(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// Reads the main window's place, content size and maximised state.
WindowGeometry readMainGeometry(host::WindowSystem& windows);
// Maximises the main window again, or gives it back its size and then its position; the
// operations are logged as e.g. "setSize(" + context + ")".
void restoreMainGeometry(host::WindowSystem& windows, const WindowGeometry& geometry,
                         const QString& context);

}  // namespace quorvel::main_window
