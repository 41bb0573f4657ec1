/*
 * Checks windowSizeLimits, which derives a window's minimum and maximum from its spec, its Qt
 * window states and its present size. Limits apply only in the normal or minimised state, and a
 * window that cannot be resized is held at the size passed in.
 */
#include "host/window_size_limits.h"

#include <gtest/gtest.h>
#include <QWidget>

using namespace quorvel::host;

namespace {

TEST(WindowSizeLimits, FollowTheStateAndTheDefinition) {
    // No limit is written as Qt's own bounds: a 0x0 minimum and a QWIDGETSIZE_MAX maximum.
    const QSize none(0, 0);
    const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize fixed(760, 670);
    WindowSpec resizable;
    WindowSpec bounded;
    bounded.minimumSize = QSize(400, 300);
    bounded.maximumSize = QSize(1200, 900);
    WindowSpec minimumOnly;
    minimumOnly.minimumSize = QSize(400, 300);
    // fixedSize keeps bounded's 400x300 and 1200x900 limits. Because it is not resizable, those
    // are ignored and both limits become the 760x670 present size.
    WindowSpec fixedSize = bounded;
    fixedSize.resizable = false;
    const struct {
        const char* name;
        WindowSpec window;
        Qt::WindowStates states;
        WindowSizeLimits limits;
    } cases[] = {
        {"resizable without limits", resizable, Qt::WindowNoState, {none, unlimited}},
        {"resizable with both limits",
         bounded,
         Qt::WindowNoState,
         {QSize(400, 300), QSize(1200, 900)}},
        {"resizable with a minimum only",
         minimumOnly,
         Qt::WindowNoState,
         {QSize(400, 300), unlimited}},
        {"not resizable: held at its size", fixedSize, Qt::WindowNoState, {fixed, fixed}},
        {"not resizable while minimised", fixedSize, Qt::WindowMinimized, {fixed, fixed}},
        {"full screen frees every limit", fixedSize, Qt::WindowFullScreen, {none, unlimited}},
        {"maximised frees every limit", bounded, Qt::WindowMaximized, {none, unlimited}},
        {"maximised and minimised",
         fixedSize,
         Qt::WindowMaximized | Qt::WindowMinimized,
         {none, unlimited}},
    };
    for (const auto& c : cases) {
        const WindowSizeLimits limits = windowSizeLimits(c.window, c.states, fixed);
        EXPECT_EQ(limits.minimum, c.limits.minimum) << c.name;
        EXPECT_EQ(limits.maximum, c.limits.maximum) << c.name;
    }
}

}  // namespace
