/*
 * Checks how a WindowSpec becomes Qt window flags, and that applied flags reach the native window.
 * windowFlagsFor is tested as a pure mapping over single changes to a default spec.
 * applyWindowFlags is tested on a real widget, first before it is shown and then while it is on
 * screen.
 */
#include "host/window_flags.h"

#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace quorvel::host;

namespace {

TEST(WindowFlags, FollowTheWindowsDefinition) {
    const Qt::WindowFlags titleBar =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    const Qt::WindowFlags allButtons =
        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    // Builds a spec from the defaults with one change applied, so each case states only what
    // differs from a plain window.
    const auto window = [](auto change) {
        WindowSpec s;
        change(s);
        return s;
    };
    // Decorations off replaces the title bar and every button with FramelessWindowHint.
    // skipTaskbar swaps Qt::Window for Qt::Tool, and alwaysOnTop only adds WindowStaysOnTopHint.
    // Clearing a button drops just its own hint. In the overlay case closable=false changes
    // nothing, since a frameless window has no buttons.
    const struct {
        const char* name;
        WindowSpec window;
        Qt::WindowFlags flags;
    } cases[] = {
        {"a plain window", WindowSpec{}, Qt::Window | titleBar | allButtons},
        {"no minimise button", window([](WindowSpec& s) { s.minimizable = false; }),
         Qt::Window | titleBar | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint},
        {"no maximise or close button",
         window([](WindowSpec& s) { s.maximizable = s.closable = false; }),
         Qt::Window | titleBar | Qt::WindowMinimizeButtonHint},
        {"frameless: no title bar, no buttons", window([](WindowSpec& s) { s.decorations = false; }),
         Qt::Window | Qt::FramelessWindowHint},
        {"off the task bar", window([](WindowSpec& s) { s.skipTaskbar = true; }),
         Qt::Tool | titleBar | allButtons},
        {"on top", window([](WindowSpec& s) { s.alwaysOnTop = true; }),
         Qt::Window | titleBar | allButtons | Qt::WindowStaysOnTopHint},
        {"a break overlay: frameless tool on top", window([](WindowSpec& s) {
             s.decorations = false;
             s.skipTaskbar = true;
             s.alwaysOnTop = true;
             s.closable = false;
         }),
         Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windowFlagsFor(c.window), c.flags) << c.name;
    }
}

// Flags given to a window before it is first shown are the ones its native window is made
// with; flags changed while it is on screen reach the same native window.
TEST(WindowFlags, ReachTheNativeWindowBeforeAndAfterItIsShown) {
    const Qt::WindowFlags framed =
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    const struct {
        const char* name;
        Qt::WindowFlags before;
        Qt::WindowFlags after;
    } cases[] = {
        {"a framed window put on top", framed, framed | Qt::WindowStaysOnTopHint},
        {"a frameless tool on top, taken off the top",
         Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint,
         Qt::Tool | Qt::FramelessWindowHint},
        {"a window that becomes a tool", framed, Qt::Tool | Qt::FramelessWindowHint},
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* label = new QLabel(QStringLiteral("page"), &window);
        // Flags set before show() must be the ones the native window is created with, read back
        // through windowHandle() once it exists.
        applyWindowFlags(&window, c.before);
        EXPECT_EQ(window.windowFlags(), c.before) << c.name;
        window.show();
        ASSERT_NE(window.windowHandle(), nullptr) << c.name;
        EXPECT_EQ(window.windowHandle()->flags(), c.before) << c.name;
        // The flag change must not tear the page out of the window: the label's top-level window
        // is still this widget.
        EXPECT_EQ(label->window(), &window) << c.name;

        // The second change comes while the window is shown. The handle must carry the new flags,
        // and the window must still be visible afterwards.
        applyWindowFlags(&window, c.after);
        EXPECT_EQ(window.windowFlags(), c.after) << c.name;
        ASSERT_NE(window.windowHandle(), nullptr) << c.name;
        EXPECT_EQ(window.windowHandle()->flags(), c.after) << c.name;
        EXPECT_TRUE(window.isVisible()) << c.name;
    }
}

}  // namespace
