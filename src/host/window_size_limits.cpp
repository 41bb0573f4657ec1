#include "host/window_size_limits.h"

#include <QWidget>

namespace quorvel::host {

WindowSizeLimits windowSizeLimits(const WindowSpec& spec, Qt::WindowStates states,
                                  QSize fixedSize) {
    const QSize none(0, 0);
    const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (states & (Qt::WindowFullScreen | Qt::WindowMaximized)) return {none, unlimited};
    if (!spec.resizable) return {fixedSize, fixedSize};
    return {spec.minimumSize.value_or(none), spec.maximumSize.value_or(unlimited)};
}

}  // namespace quorvel::host
