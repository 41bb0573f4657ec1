/*
 * Picks size limits by precedence: full screen or maximised gives 0 × 0 to QWIDGETSIZE_MAX, then
 * not resizable gives fixedSize both ways, then the definition's optional limits.
 */
#include "host/window_size_limits.h"

#include <QWidget>

namespace quorvel::host {

WindowSizeLimits windowSizeLimits(const WindowSpec& window, Qt::WindowStates states,
                                  QSize fixedSize) {
    const QSize none(0, 0);
    const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (states & (Qt::WindowFullScreen | Qt::WindowMaximized)) return {none, unlimited};
    if (!window.resizable) return {fixedSize, fixedSize};
    return {window.minimumSize.value_or(none), window.maximumSize.value_or(unlimited)};
}

}  // namespace quorvel::host
