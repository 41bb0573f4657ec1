#pragma once

// What a window's page talks to in the tests: a temporary data folder, a virtual clock, a fake
// window system that already holds the main window and the page's own window, the command
// bridge with the host's commands, and the event bus between the windows.

#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/host_commands.h"
#include "support/fake_window_system.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace quorvel::testing {

class WindowHostTest : public ::testing::Test {
protected:
    WindowHostTest(const QString& ownLabel, qint64 startEpochMs) : clock(startEpochMs) {
        host::ExitControl exit;
        exit.requestEventLoopExit = []() { return true; };
        host::registerHostCommands(bridge, exit);
        for (const QString& label : {QStringLiteral("main"), ownLabel}) {
            host::WindowSpec def;
            def.label = label;
            windowSystem.addExisting(def);
        }
    }

    // Shows a page as the active window, as the user sees it: it takes the keyboard and its
    // window shortcuts.
    static void showActive(QWidget* page) {
        page->show();
        QApplication::setActiveWindow(page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    }

    TempEnv env;
    VirtualTime clock;
    FakeWindowSystem windowSystem;
    host::CommandBridge bridge;
    host::EventBus bus{&windowSystem};
};

}  // namespace quorvel::testing
