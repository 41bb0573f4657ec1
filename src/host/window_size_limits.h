#pragma once

#include "host/window_system.h"

#include <QSize>

namespace quorvel::host {

// The smallest and largest content size a window may take, in Qt's coordinates.
struct WindowSizeLimits {
    QSize minimum;
    QSize maximum;
    bool operator==(const WindowSizeLimits&) const = default;
};

// The limits for a window in `states`: none while full screen or maximised (the window system
// sizes the window itself then), `fixedSize` both ways when it is not resizable, otherwise the
// definition's own limits (none where it has none).
WindowSizeLimits windowSizeLimits(const WindowSpec& window, Qt::WindowStates states, QSize fixedSize);

}  // namespace quorvel::host
