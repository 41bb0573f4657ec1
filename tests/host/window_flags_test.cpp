#include "host/window_flags.h"

#include <gtest/gtest.h>

using namespace quorvel::host;

namespace {

TEST(WindowFlags, FollowTheWindowsDefinition) {
    const Qt::WindowFlags titleBar =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    const Qt::WindowFlags allButtons =
        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    const auto window = [](auto change) {
        WindowSpec s;
        change(s);
        return s;
    };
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

}  // namespace
