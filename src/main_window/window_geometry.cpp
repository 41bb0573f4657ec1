#include "main_window/window_geometry.h"

#include "main_window/window_requests.h"

namespace quorvel::main_window {

WindowGeometry readMainGeometry(host::WindowSystem& windows) {
    WindowGeometry geometry;
    const std::optional<bool> maximized =
        logQuery(QStringLiteral("isMaximized"), windows.isMaximized(kMainWindowLabel));
    geometry.position =
        logQuery(QStringLiteral("outerPosition"), windows.outerPosition(kMainWindowLabel));
    // Sizes are set as content sizes, so the content size is what is kept: keeping the outer
    // size would grow the window by its frame on every return.
    geometry.size = logQuery(QStringLiteral("innerSize"), windows.innerSize(kMainWindowLabel));
    geometry.wasMaximized = maximized.value_or(false);
    return geometry;
}

void restoreMainGeometry(host::WindowSystem& windows, const WindowGeometry& geometry,
                         const QString& context) {
    const QString suffix = QLatin1Char('(') + context + QLatin1Char(')');
    if (geometry.wasMaximized) {
        logRequest(QStringLiteral("maximize") + suffix, windows.maximize(kMainWindowLabel));
        return;
    }
    if (geometry.size) {
        logRequest(QStringLiteral("setSize") + suffix,
                   windows.setSize(kMainWindowLabel, *geometry.size));
    }
    if (geometry.position) {
        logRequest(QStringLiteral("setPosition") + suffix,
                   windows.setPosition(kMainWindowLabel, *geometry.position));
    }
}

}  // namespace quorvel::main_window
