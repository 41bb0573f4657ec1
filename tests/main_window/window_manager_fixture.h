#pragma once

// The fixture its test files share.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include "host/host_commands.h"
#include "host/logging.h"
#include "main_window/window_manager.h"
#include "session/session_engine.h"
#include "support/fake_window_system.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"

namespace quorvel::testing {

using quorvel::host::LogCapture;
using quorvel::host::Monitor;
using quorvel::main_window::WindowManager;

const QString kMain = QStringLiteral("main");

inline Monitor monitor(int x, int y, int width, int height) {
    Monitor m;
    m.name = QStringLiteral("monitor %1,%2").arg(x).arg(y);
    m.position = QPoint(x, y);
    m.size = QSize(width, height);
    m.workArea = m.rect();
    return m;
}

inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// A main window of 760 × 670 at (200, 150) on one 1920 × 1080 monitor, a window manager over the
// fake window system and virtual time, and the session state it reads, all in plain fields.
struct Scene {
    VirtualTime time;
    FakeWindowSystem windows;
    host::EventBus bus{&windows};
    LogCapture log;

    bool onBreak = false;
    bool compact = false;
    bool reminder = false;
    model::Preferences preferences;
    int redraws = 0;

    WindowManager manager{windows, time, time, &bus};

    Scene() {
        host::WindowSpec main;
        main.label = kMain;
        main.innerSize = QSize(760, 670);
        main.position = QPoint(200, 150);
        windows.addExisting(main);
        windows.window(kMain)->visible = true;
        manager.setSession({
            .isBreak = [this]() { return onBreak; },
            .isCompactMode = [this]() { return compact; },
            .setCompactMode = [this](bool on) { compact = on; },
            .isReminderShowing = [this]() { return reminder; },
            .preferences = [this]() -> const model::Preferences& { return preferences; },
            .redraw = [this]() { ++redraws; },
        });
    }

    FakeWindowSystem::Window& main() { return *windows.window(kMain); }

    // Reports the monitors; the main window is on the one at `mainOn`, or on none.
    void arrange(const QList<Monitor>& monitors, std::optional<int> mainOn) {
        windows.setMonitors(monitors);
        windows.setCurrentMonitor(kMain,
                                  mainOn ? std::optional(monitors.at(*mainOn)) : std::nullopt);
        windows.clearCalls();
    }

    QStringList overlays() {
        QStringList out;
        for (const QString& label : windows.labels()) {
            if (label.startsWith(QStringLiteral("break-overlay-"))) out << label;
        }
        return sorted(out);
    }

    void startBreak() {
        onBreak = true;
        manager.startBreakEnforcer();
    }

    int count(const QString& call) const { return windows.calls().count(call); }

    // The heights the main window was given by "setSize(main,280x…)" requests, in order.
    QList<int> compactHeights() const {
        QList<int> out;
        const QString prefix = QStringLiteral("setSize(main,280x");
        for (const QString& call : windows.calls()) {
            if (call.startsWith(prefix)) out << call.mid(prefix.size()).chopped(1).toInt();
        }
        return out;
    }
};

}  // namespace quorvel::testing
