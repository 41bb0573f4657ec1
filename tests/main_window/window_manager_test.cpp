#include "main_window/window_manager.h"

#include "host/host_commands.h"
#include "host/logging.h"
#include "session/session_engine.h"
#include "support/fake_window_system.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace quorvel;
using quorvel::host::LogCapture;
using quorvel::host::Monitor;
using quorvel::main_window::WindowManager;
using quorvel::testing::FakeWindowSystem;
using quorvel::testing::VirtualTime;

namespace {

const QString kMain = QStringLiteral("main");

Monitor monitor(int x, int y, int width, int height) {
    Monitor m;
    m.name = QStringLiteral("monitor %1,%2").arg(x).arg(y);
    m.position = QPoint(x, y);
    m.size = QSize(width, height);
    m.workArea = m.rect();
    return m;
}

QStringList sorted(QStringList list) {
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
    model::StatsRecord stats;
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
            .stats = [this]() -> const model::StatsRecord& { return stats; },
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

// ---- overlays ----------------------------------------------------------------------------------

TEST(WindowManagerOverlays, CoverEveryMonitorButTheMainWindowsOne) {
    const Monitor left = monitor(-1920, 0, 1920, 1080);
    const Monitor middle = monitor(0, 0, 2560, 1440);
    const Monitor right = monitor(2560, -200, 1920, 1200);
    struct Case {
        const char* name;
        QList<Monitor> monitors;
        std::optional<int> mainOn;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"one monitor", {middle}, 0, {}},
        {"two monitors", {middle, right}, 0, {"break-overlay-2560_-200_1920x1200"}},
        {"three, main in the middle",
         {left, middle, right},
         1,
         {"break-overlay--1920_0_1920x1080", "break-overlay-2560_-200_1920x1200"}},
        {"no current monitor reported",
         {left, middle},
         std::nullopt,
         {"break-overlay--1920_0_1920x1080", "break-overlay-0_0_2560x1440"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.arrange(c.monitors, c.mainOn);
        s.startBreak();

        EXPECT_EQ(s.overlays(), sorted(c.expected));
        EXPECT_EQ(s.manager.preparedOverlayLabels(),
                  QSet<QString>(c.expected.begin(), c.expected.end()));
        EXPECT_TRUE(s.manager.pendingOverlayLabels().isEmpty());
        for (const Monitor& m : c.monitors) {
            const QString label = WindowManager::overlayLabel(m);
            if (!c.expected.contains(label)) continue;
            const FakeWindowSystem::Window* w = s.windows.window(label);
            ASSERT_NE(w, nullptr) << label.toStdString();
            // Created hidden, unfocused, off the taskbar and without a frame ...
            EXPECT_EQ(w->def.title, "Break");
            EXPECT_EQ(w->def.page, "break-overlay.html");
            EXPECT_FALSE(w->def.visible);
            EXPECT_FALSE(w->def.focused);
            EXPECT_FALSE(w->def.fullscreen);
            EXPECT_TRUE(w->def.skipTaskbar);
            // ... then put full-screen and on top over its monitor.
            EXPECT_TRUE(w->visible);
            EXPECT_TRUE(w->fullscreen);
            EXPECT_TRUE(w->def.alwaysOnTop);
            EXPECT_FALSE(w->def.decorations);
            EXPECT_FALSE(w->def.resizable);
            EXPECT_FALSE(w->def.minimizable);
            EXPECT_FALSE(w->def.maximizable);
            EXPECT_FALSE(w->def.closable);
            EXPECT_FALSE(w->focused);
            EXPECT_EQ(w->position, m.position);
            EXPECT_EQ(w->size, m.size);
        }

        // Later passes keep prepared overlays on top and shown; nothing is created again.
        s.windows.clearCalls();
        s.time.advance(1000);
        EXPECT_TRUE(s.windows.calls().filter(QStringLiteral("createWindow(")).isEmpty());
        for (const QString& label : c.expected) {
            EXPECT_EQ(s.windows.callsFor(label),
                      (QStringList{"setAlwaysOnTop(" + label + ",true)", "show(" + label + ")"}));
        }
        EXPECT_EQ(s.overlays(), sorted(c.expected));
    }
}

TEST(WindowManagerOverlays, AreCreatedThenPreparedInOrder) {
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 2560, 1440)}, 0);
    s.startBreak();
    const QString label = QStringLiteral("break-overlay-1920_0_2560x1440");
    EXPECT_EQ(
        s.windows.callsFor(label),
        (QStringList{"createWindow(" + label + ")", "setDecorations(" + label + ",false)",
                     "setResizable(" + label + ",false)", "setMinimizable(" + label + ",false)",
                     "setMaximizable(" + label + ",false)", "setClosable(" + label + ",false)",
                     "setAlwaysOnTop(" + label + ",true)", "setPosition(" + label + ",1920,0)",
                     "setSize(" + label + ",2560x1440)", "show(" + label + ")",
                     "setFullscreen(" + label + ",true)"}));
}

TEST(WindowManagerOverlays, FollowUnpluggedAndChangedMonitorsAtTheNextPass) {
    Scene s;
    const Monitor left = monitor(-1920, 0, 1920, 1080);
    const Monitor middle = monitor(0, 0, 2560, 1440);
    const Monitor right = monitor(2560, 0, 1920, 1080);
    s.arrange({left, middle, right}, 1);
    s.startBreak();
    const QString oldLeft = WindowManager::overlayLabel(left);
    const QString gone = WindowManager::overlayLabel(right);
    ASSERT_EQ(s.overlays(), sorted({oldLeft, gone}));

    // The right monitor is unplugged and the left one changes resolution.
    const Monitor newLeft = monitor(-1280, 0, 1280, 1024);
    s.windows.setMonitors({newLeft, middle});
    s.windows.clearCalls();
    s.time.advance(999);
    EXPECT_EQ(s.overlays(), sorted({oldLeft, gone})) << "nothing changes before the next pass";
    s.time.advance(1);

    const QString newLabel = QStringLiteral("break-overlay--1280_0_1280x1024");
    EXPECT_EQ(s.overlays(), QStringList{newLabel});
    EXPECT_EQ(s.windows.callsFor(gone),
              (QStringList{"setClosable(" + gone + ",true)", "setFullscreen(" + gone + ",false)",
                           "setAlwaysOnTop(" + gone + ",false)", "close(" + gone + ")"}));
    EXPECT_TRUE(s.windows.calls().contains("close(" + oldLeft + ")"));
    EXPECT_TRUE(s.windows.window(newLabel)->fullscreen);
    EXPECT_EQ(s.manager.preparedOverlayLabels(), QSet<QString>{newLabel});
}

TEST(WindowManagerOverlays, FailuresAreLoggedAndTheNextPassRetries) {
    Scene s;
    s.arrange(
        {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080), monitor(3840, 0, 1920, 1080)}, 0);
    const QString a = QStringLiteral("break-overlay-1920_0_1920x1080");
    const QString b = QStringLiteral("break-overlay-3840_0_1920x1080");
    s.windows.failNext("createWindow:" + a);
    s.windows.failAlways("setFullscreen:" + b);
    s.startBreak();

    EXPECT_TRUE(s.log.contains("[break-overlay] failed to create " + a + " boom"));
    EXPECT_TRUE(s.log.contains("[window] " + b + ".setFullscreen(true) failed boom"));
    EXPECT_EQ(s.overlays(), QStringList{b});
    EXPECT_TRUE(s.manager.pendingOverlayLabels().isEmpty()) << "a failed creation is not pending";
    // The failed full-screen request did not stop the rest: b is shown, on top and prepared.
    EXPECT_TRUE(s.windows.window(b)->visible);
    EXPECT_TRUE(s.windows.window(b)->def.alwaysOnTop);
    EXPECT_TRUE(s.manager.preparedOverlayLabels().contains(b));

    s.time.advance(1000);
    EXPECT_EQ(s.overlays(), sorted({a, b}));
    EXPECT_TRUE(s.windows.window(a)->fullscreen);
}

TEST(WindowManagerOverlays, CloseBreakOverlaysClosesEveryOverlayAndForgetsThem) {
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)}, 0);
    s.startBreak();
    // An overlay left over from elsewhere is closed too.
    host::WindowSpec stray;
    stray.label = QStringLiteral("break-overlay-9_9_9x9");
    s.windows.addExisting(stray);

    s.windows.failNext("close:break-overlay-9_9_9x9");
    s.manager.closeBreakOverlays();
    EXPECT_TRUE(s.log.contains("[window] break-overlay-9_9_9x9.close failed boom"));
    EXPECT_EQ(s.overlays(), QStringList{"break-overlay-9_9_9x9"});
    EXPECT_TRUE(s.manager.preparedOverlayLabels().isEmpty());
    EXPECT_TRUE(s.manager.pendingOverlayLabels().isEmpty());
    EXPECT_TRUE(s.windows.exists(kMain));
}

// ---- break window state and enforcer ------------------------------------------------------------

TEST(WindowManagerEnforcer, AppliesTheBreakStateAtOnceAndEverySecondUntilStopped) {
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080)}, 0);
    s.startBreak();
    EXPECT_TRUE(s.manager.isBreakEnforcerRunning());
    EXPECT_EQ(s.windows.callsFor(kMain),
              (QStringList{"show(main)", "setDecorations(main,false)", "setResizable(main,false)",
                           "setMinimizable(main,false)", "setMaximizable(main,false)",
                           "setClosable(main,false)", "setAlwaysOnTop(main,true)",
                           "setFullscreen(main,true)", "maximize(main)", "setFocus(main)",
                           "currentMonitor(main)"}));

    // The user gets the window out of full-screen; the next pass puts it back.
    s.main().fullscreen = false;
    s.main().focused = false;
    s.time.advance(1000);
    EXPECT_TRUE(s.main().fullscreen);
    EXPECT_TRUE(s.main().focused);
    s.time.advance(2000);
    EXPECT_EQ(s.count("setFullscreen(main,true)"), 4);

    // Ticks outside a break do nothing.
    s.onBreak = false;
    s.time.advance(2000);
    EXPECT_EQ(s.count("setFullscreen(main,true)"), 4);

    s.onBreak = true;
    s.manager.stopBreakEnforcer();
    EXPECT_FALSE(s.manager.isBreakEnforcerRunning());
    s.time.advance(5000);
    EXPECT_EQ(s.count("setFullscreen(main,true)"), 4);
    EXPECT_EQ(s.time.pendingTimers(), 0);
}

TEST(WindowManagerEnforcer, AFailedRequestIsLoggedAndTheRestStillApplies) {
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)}, 0);
    s.windows.failAlways("show:main");
    s.windows.failAlways("setAlwaysOnTop:main", "denied");
    s.windows.failNext("maximize");
    s.startBreak();

    EXPECT_TRUE(s.log.contains("[window] show failed boom"));
    EXPECT_TRUE(s.log.contains("[window] setAlwaysOnTop(true) failed denied"));
    EXPECT_TRUE(s.log.contains("[window] maximize failed boom"));
    EXPECT_TRUE(s.main().fullscreen);
    EXPECT_TRUE(s.main().focused);
    EXPECT_FALSE(s.main().def.closable);
    EXPECT_EQ(s.overlays(), QStringList{"break-overlay-1920_0_1920x1080"});
    EXPECT_TRUE(s.manager.isBreakEnforcerRunning());
}

TEST(WindowManagerEnforcer, ExitRestoresTheMainWindowAndClosesOverlays) {
    Scene s;
    s.arrange(
        {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080), monitor(-1920, 0, 1920, 1080)},
        0);
    s.startBreak();
    ASSERT_EQ(s.overlays().size(), 2);
    s.windows.clearCalls();

    s.manager.exitBreakWindowState();
    EXPECT_FALSE(s.manager.isBreakEnforcerRunning());
    EXPECT_EQ(s.windows.callsFor(kMain),
              (QStringList{"setFullscreen(main,false)", "isFullscreen(main)",
                           "setAlwaysOnTop(main,false)", "setDecorations(main,true)",
                           "setResizable(main,false)", "setMinimizable(main,true)",
                           "setMaximizable(main,false)", "setClosable(main,true)",
                           "unminimize(main)", "unmaximize(main)", "setFocus(main)"}))
        << "the restored window is activated again, so the keyboard reaches it";
    EXPECT_TRUE(s.overlays().isEmpty());
    EXPECT_TRUE(s.manager.preparedOverlayLabels().isEmpty());
    s.windows.clearCalls();
    s.time.advance(5000);
    EXPECT_TRUE(s.windows.calls().isEmpty());
}

TEST(WindowManagerEnforcer, LeavingFullscreenIsVerified) {
    // The window keeps reporting full-screen: polled every 20 ms, asked again after 600 ms, and
    // only then is the rest of the restore done; a compact layout asked for meanwhile waits.
    {
        SCOPED_TRACE("stays full-screen");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)}, 0);
        s.startBreak();
        s.windows.failAlways("setFullscreen:main");
        s.windows.clearCalls();
        s.compact = true;
        s.manager.exitBreakWindowState();
        s.manager.applyCompactWindowMode();

        s.time.advance(599);
        EXPECT_EQ(s.count("isFullscreen(main)"), 30);
        EXPECT_EQ(s.count("setClosable(main,true)"), 0);
        EXPECT_TRUE(s.compactHeights().isEmpty());
        EXPECT_EQ(s.overlays().size(), 1);
        s.time.advance(1);
        EXPECT_TRUE(
            s.log.contains("[window] exitBreakWindowState.setFullscreen(false-retry) failed boom"));
        EXPECT_EQ(s.count("setClosable(main,true)"), 1);
        EXPECT_TRUE(s.overlays().isEmpty());
        // The compact layout runs after the restore, with its own verified exit.
        const qsizetype restored = s.windows.calls().indexOf("setClosable(main,true)");
        const qsizetype compacted = s.windows.calls().indexOf("setSize(main,280x112)");
        EXPECT_EQ(compacted, -1);
        s.time.advance(600);
        EXPECT_GT(s.windows.calls().indexOf("setSize(main,280x112)"), restored);
        EXPECT_TRUE(s.log.contains(
            "[window] applyCompactWindowMode.setFullscreen(false-retry) failed boom"));
    }
    {
        SCOPED_TRACE("leaves after 100 ms");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080)}, 0);
        s.startBreak();
        s.windows.failNext("setFullscreen:main");
        s.manager.exitBreakWindowState();
        s.time.advance(90);
        EXPECT_FALSE(s.main().def.closable);
        s.main().fullscreen = false;
        s.time.advance(10);
        EXPECT_TRUE(s.main().def.closable);
        EXPECT_EQ(s.count("setFullscreen(main,false)"), 1) << "no retry";
    }
    {
        SCOPED_TRACE("the query fails");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080)}, 0);
        s.startBreak();
        s.windows.failAlways("isFullscreen:main");
        s.manager.exitBreakWindowState();
        EXPECT_TRUE(s.log.contains("[window] exitBreakWindowState.isFullscreen failed boom"));
        EXPECT_TRUE(s.main().def.closable);
    }
}

TEST(WindowManagerEnforcer, ExitDuringARunningPassWaitsForThePass) {
    {
        SCOPED_TRACE("the pass finishes");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)}, 0);
        // The break ends while the first pass is creating the overlay.
        QObject::connect(&s.windows, &FakeWindowSystem::windowCreated, [&s]() {
            s.onBreak = false;
            s.manager.exitBreakWindowState();
        });
        s.startBreak();
        EXPECT_TRUE(s.main().fullscreen) << "the restore must not run inside the pass";
        EXPECT_EQ(s.overlays().size(), 1);

        s.time.advance(25);
        EXPECT_FALSE(s.main().fullscreen);
        EXPECT_TRUE(s.main().def.closable);
        EXPECT_TRUE(s.overlays().isEmpty()) << "the overlay prepared by the pass is closed";
        EXPECT_FALSE(s.log.contains("drain timed out"));
        s.time.advance(3000);
        EXPECT_TRUE(s.overlays().isEmpty());
        EXPECT_FALSE(s.main().fullscreen);
    }
    {
        SCOPED_TRACE("the pass hangs");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)}, 0);
        QObject::connect(&s.windows, &FakeWindowSystem::windowCreated, [&s]() {
            s.manager.exitBreakWindowState();
            s.time.advance(1499);
            EXPECT_FALSE(s.main().def.closable);
            s.time.advance(1);
        });
        s.startBreak();
        EXPECT_TRUE(
            s.log.contains("[window] break enforcer drain timed out; continuing break exit"));
        EXPECT_TRUE(s.main().def.closable);
    }
}

// ---- compact mode
// --------------------------------------------------------------------------------

TEST(WindowManagerCompact, EnterAndLeaveRestoreTheWindow) {
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080)}, 0);
    s.manager.enterCompactMode();

    EXPECT_TRUE(s.compact);
    EXPECT_EQ(s.redraws, 1);
    EXPECT_EQ(
        s.windows.callsFor(kMain),
        (QStringList{"isMaximized(main)", "outerPosition(main)", "innerSize(main)",
                     "currentMonitor(main)", "setFullscreen(main,false)", "isFullscreen(main)",
                     "unmaximize(main)", "unminimize(main)", "setDecorations(main,false)",
                     "setResizable(main,false)", "setAlwaysOnTop(main,true)",
                     "setSize(main,280x112)", "setPosition(main,1628,12)", "setFocus(main)"}));
    EXPECT_EQ(s.manager.compactHeight(), 112);

    // Asking again changes nothing, and in particular does not remember the compact frame as the
    // one to go back to.
    s.windows.clearCalls();
    s.manager.enterCompactMode();
    EXPECT_TRUE(s.windows.calls().isEmpty());

    s.windows.clearCalls();
    s.manager.leaveCompactMode();
    EXPECT_FALSE(s.compact);
    EXPECT_EQ(s.redraws, 2);
    EXPECT_EQ(s.windows.calls().filter("setFocus").size(), 1)
        << "the expanded window is activated again, so the keyboard reaches it";
    EXPECT_EQ(s.main().size, QSize(760, 670));
    EXPECT_EQ(s.main().position, QPoint(200, 150));
    EXPECT_TRUE(s.main().def.decorations);
    EXPECT_FALSE(s.main().def.alwaysOnTop);
    EXPECT_FALSE(s.main().def.maximizable);
    EXPECT_FALSE(s.main().maximized);
    EXPECT_FALSE(s.manager.hasCompactGeometry());

    s.windows.clearCalls();
    s.manager.leaveCompactMode();
    EXPECT_TRUE(s.windows.calls().isEmpty()) << "not compact any more";
}

TEST(WindowManagerCompact, AMaximisedWindowIsMaximisedAgain) {
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080)}, 0);
    s.main().maximized = true;
    s.manager.enterCompactMode();
    EXPECT_FALSE(s.main().maximized);
    EXPECT_EQ(s.main().size, QSize(280, 112));

    s.windows.clearCalls();
    s.manager.leaveCompactMode();
    EXPECT_TRUE(s.main().maximized);
    EXPECT_EQ(s.count("setSize(main,760x670)"), 0);
    EXPECT_EQ(s.count("setPosition(main,200,150)"), 0);
}

TEST(WindowManagerCompact, EntryRules) {
    {
        SCOPED_TRACE("not during a break");
        Scene s;
        s.onBreak = true;
        s.manager.enterCompactMode();
        EXPECT_FALSE(s.compact);
        EXPECT_TRUE(s.windows.calls().isEmpty());
    }
    {
        SCOPED_TRACE("the flag raised by the day's start before asking");
        Scene s;
        s.compact = true;
        s.manager.enterCompactMode();
        EXPECT_EQ(s.main().size, QSize(280, 112));
        EXPECT_TRUE(s.manager.hasCompactGeometry());
    }
    {
        SCOPED_TRACE("geometry reads fail");
        Scene s;
        s.windows.failAlways("innerSize");
        s.manager.enterCompactMode();
        EXPECT_TRUE(s.log.contains("[window] innerSize failed boom"));
        s.manager.leaveCompactMode();
        EXPECT_EQ(s.main().position, QPoint(200, 150)) << "the position that was read comes back";
        EXPECT_EQ(s.main().size, QSize(280, 112)) << "the size that could not be read stays";
    }
}

TEST(WindowManagerCompact, GoesToTheTopRightCornerOfTheCurrentMonitor) {
    struct Case {
        const char* name;
        std::optional<Monitor> current;
        QPoint expected;
    };
    const QList<Case> cases = {
        {"full hd", monitor(0, 0, 1920, 1080), {1628, 12}},
        {"left of the primary, lower", monitor(-1280, 200, 1280, 1024), {-292, 212}},
        {"narrower than the timer", monitor(100, 50, 250, 400), {100, 62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), *c.current}, 1);
        s.compact = true;
        s.manager.applyCompactWindowMode();
        EXPECT_EQ(s.main().position, c.expected);
        EXPECT_EQ(s.main().size, QSize(280, 112));
    }
    {
        SCOPED_TRACE("no current monitor: the window keeps its frame");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080)}, std::nullopt);
        s.compact = true;
        s.manager.applyCompactWindowMode();
        EXPECT_EQ(s.windows.calls(), QStringList{"currentMonitor(main)"});
        EXPECT_TRUE(s.main().def.decorations);
    }
}

TEST(WindowManagerCompact, GrowsForAReminderAndShrinksBack) {
    Scene s;
    s.manager.enterCompactMode();
    s.windows.clearCalls();

    s.reminder = true;
    s.manager.adjustCompactHeight();
    EXPECT_TRUE(s.manager.isCompactReminderExpanded());
    EXPECT_TRUE(s.compactHeights().isEmpty()) << "the first frame has the start height";
    s.time.advance(48);
    EXPECT_EQ(s.main().size, QSize(280, 115));  // eased in: slow start
    s.time.advance(48);
    EXPECT_EQ(s.main().size, QSize(280, 136));  // past the middle: ahead of a straight line
    s.time.advance(48);
    EXPECT_EQ(s.main().size, QSize(280, 151));  // eased out: slow end
    EXPECT_GT(s.time.pendingTimers(), 0);
    s.time.advance(48);
    EXPECT_EQ(s.main().size, QSize(280, 152));
    EXPECT_EQ(s.manager.compactHeight(), 152);
    EXPECT_EQ(s.time.pendingTimers(), 0);
    const QList<int> up = s.compactHeights();
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    EXPECT_EQ(std::adjacent_find(up.begin(), up.end()), up.end()) << "each height is set once";

    // Redraws with the same reminder change nothing.
    s.manager.adjustCompactHeight();
    s.time.advance(500);
    EXPECT_EQ(s.compactHeights(), up);

    s.windows.clearCalls();
    s.reminder = false;
    s.manager.adjustCompactHeight();
    EXPECT_FALSE(s.manager.isCompactReminderExpanded());
    s.time.advance(200);
    EXPECT_EQ(s.main().size, QSize(280, 112));
    EXPECT_EQ(s.manager.compactHeight(), 112);
    const QList<int> down = s.compactHeights();
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
}

TEST(WindowManagerCompact, AStaleHeightAnimationStops) {
    {
        SCOPED_TRACE("the reminder is cleared while the window grows");
        Scene s;
        s.manager.enterCompactMode();
        s.reminder = true;
        s.manager.adjustCompactHeight();
        s.time.advance(64);
        const int reached = s.main().size.height();
        ASSERT_GT(reached, 112);
        s.windows.clearCalls();
        s.reminder = false;
        s.manager.adjustCompactHeight();
        s.time.advance(400);
        const QList<int> after = s.compactHeights();
        ASSERT_FALSE(after.isEmpty());
        EXPECT_LE(*std::max_element(after.begin(), after.end()), reached);
        EXPECT_EQ(s.main().size, QSize(280, 112));
        EXPECT_EQ(s.manager.compactHeight(), 112);
    }
    {
        SCOPED_TRACE("the reminder is cleared before the window has grown a pixel");
        Scene s;
        s.manager.enterCompactMode();
        s.reminder = true;
        s.manager.adjustCompactHeight();
        s.time.advance(16);
        ASSERT_EQ(s.main().size, QSize(280, 112));
        s.reminder = false;
        s.manager.adjustCompactHeight();
        s.time.advance(400);
        EXPECT_EQ(s.main().size, QSize(280, 112));
        EXPECT_EQ(s.manager.compactHeight(), 112);
        EXPECT_EQ(s.time.pendingTimers(), 0);
    }
    {
        SCOPED_TRACE("the compact layout is applied again while the window grows");
        Scene s;
        s.manager.enterCompactMode();
        s.reminder = true;
        s.manager.adjustCompactHeight();
        s.time.advance(48);
        s.manager.applyCompactWindowMode();
        s.windows.clearCalls();
        s.time.advance(400);
        EXPECT_TRUE(s.compactHeights().isEmpty());
        EXPECT_EQ(s.main().size, QSize(280, 112));
        EXPECT_EQ(s.manager.compactHeight(), 112);
    }
    {
        SCOPED_TRACE("a break starts while the window shrinks");
        Scene s;
        s.manager.enterCompactMode();
        s.reminder = true;
        s.manager.adjustCompactHeight();
        s.time.advance(200);
        s.reminder = false;
        s.manager.adjustCompactHeight();
        s.time.advance(32);
        s.onBreak = true;
        s.manager.adjustCompactHeight();
        s.manager.startBreakEnforcer();
        s.windows.clearCalls();
        s.time.advance(300);
        EXPECT_TRUE(s.compactHeights().isEmpty()) << "the full-screen break window is not resized";
        EXPECT_TRUE(s.main().fullscreen);
    }
    {
        SCOPED_TRACE("a frame fails");
        Scene s;
        s.manager.enterCompactMode();
        s.windows.failAlways("setSize:main");
        s.reminder = true;
        s.manager.adjustCompactHeight();
        s.time.advance(400);
        EXPECT_EQ(s.log.count("[window] setSize(compact-reminder-animated) failed boom"), 1);
        EXPECT_EQ(s.time.pendingTimers(), 0);
    }
}

TEST(WindowManagerCompact, KeepVisibleBringsBackAWindowDraggedOffEveryMonitor) {
    const Monitor a = monitor(0, 0, 1920, 1080);
    const Monitor b = monitor(1920, 0, 2560, 1440);
    struct Case {
        const char* name;
        QPoint position;
        QSize size;
        std::optional<int> current;
        std::optional<QPoint> movedTo;  // none: left where it is
        int height;
    };
    const QList<Case> cases = {
        {"partly on a monitor", {1800, -50}, {280, 112}, 0, std::nullopt, 112},
        {"off, current monitor known", {5000, 3000}, {280, 300}, 1, QPoint(4188, 12), 152},
        {"off, no current monitor", {-900, -900}, {280, 60}, std::nullopt, QPoint(1628, 12), 112},
        {"only touching an edge", {4480, 0}, {280, 130}, 0, QPoint(1628, 12), 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.arrange({a, b}, c.current);
        s.compact = true;
        s.main().position = c.position;
        s.main().size = c.size;
        s.manager.keepCompactVisible();
        if (c.movedTo) {
            EXPECT_EQ(s.main().position, *c.movedTo);
            EXPECT_EQ(s.main().size, QSize(280, c.height));
            EXPECT_EQ(s.manager.compactHeight(), c.height);
        } else {
            EXPECT_EQ(s.count("setPosition(main," + QString::number(c.position.x()) + "," +
                              QString::number(c.position.y()) + ")"),
                      0);
            EXPECT_EQ(s.main().position, c.position);
            EXPECT_EQ(s.main().size, c.size);
        }
    }
}

// ---- auxiliary windows
// ---------------------------------------------------------------------------

TEST(WindowManagerAuxiliary, SizesFollowTheMainWindowsMonitor) {
    struct Case {
        const char* name;
        std::optional<QSize> monitorSize;
        QSize settings, stats, legal;
    };
    const QList<Case> cases = {
        {"2560 x 1440: all capped", QSize(2560, 1440), {760, 820}, {900, 920}, {900, 960}},
        {"1366 x 768", QSize(1366, 768), {460, 560}, {560, 680}, {600, 700}},
        {"no monitor: 1920 x 1080 assumed", std::nullopt, {595, 670}, {768, 799}, {768, 799}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        if (c.monitorSize) {
            s.arrange({monitor(0, 0, c.monitorSize->width(), c.monitorSize->height())}, 0);
        } else {
            s.arrange({monitor(0, 0, 2560, 1440)}, std::nullopt);
        }
        s.preferences.appTheme = "dark";
        s.manager.openSettingsWindow();
        s.manager.openStatsWindow();
        s.manager.openLegalWindow(QStringLiteral("privacy"));

        struct Expected {
            QString label, title, page, query, fragment;
            QSize size, minimum;
        };
        for (const Expected& e : {
                 Expected{"settings", "Settings", "settings.html", "", "", c.settings, {460, 560}},
                 Expected{
                     "stats", "Quorvel Stats", "stats.html", "theme=dark", "", c.stats, {560, 620}},
                 Expected{"legal",
                          "Quorvel Legal",
                          "legal.html",
                          "theme=dark",
                          "privacy",
                          c.legal,
                          {600, 620}},
             }) {
            SCOPED_TRACE(e.label.toStdString());
            const FakeWindowSystem::Window* w = s.windows.window(e.label);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->def.title, e.title);
            EXPECT_EQ(w->def.page, e.page);
            EXPECT_EQ(w->def.query, e.query);
            EXPECT_EQ(w->def.fragment, e.fragment);
            EXPECT_EQ(w->def.innerSize, e.size);
            EXPECT_EQ(w->def.minimumSize, std::optional<QSize>(e.minimum));
            EXPECT_TRUE(w->def.centered);
            EXPECT_TRUE(w->def.resizable);
            EXPECT_TRUE(w->def.maximizable);
            EXPECT_TRUE(w->def.focused);
            EXPECT_TRUE(w->def.visible);
        }
    }
}

TEST(WindowManagerAuxiliary, AnOpenWindowIsFocusedOrResizedAndFocused) {
    Scene s;
    s.arrange({monitor(0, 0, 2560, 1440)}, 0);
    for (const char* label : {"settings", "stats", "legal"}) {
        host::WindowSpec def;
        def.label = QString::fromLatin1(label);
        def.innerSize = QSize(500, 500);
        s.windows.addExisting(def);
    }
    s.manager.openSettingsWindow();
    s.manager.openStatsWindow();
    s.manager.openLegalWindow(QStringLiteral("terms"));

    EXPECT_EQ(s.count("createWindow(settings)") + s.count("createWindow(stats)") +
                  s.count("createWindow(legal)"),
              0);
    EXPECT_EQ(s.windows.callsFor("settings"), QStringList{"setFocus(settings)"});
    EXPECT_EQ(s.windows.callsFor("stats"),
              (QStringList{"setSize(stats,900x920)", "setFocus(stats)"}));
    EXPECT_EQ(s.windows.callsFor("legal"),
              (QStringList{"setSize(legal,900x960)", "setFocus(legal)"}));

    s.windows.failAlways("setFocus");
    s.windows.failAlways("setSize");
    s.manager.openSettingsWindow();
    s.manager.openStatsWindow();
    for (const char* line :
         {"[window] settings.setFocus failed boom", "[window] stats.setSize failed boom",
          "[window] stats.setFocus failed boom"}) {
        EXPECT_TRUE(s.log.contains(line)) << line;
    }
}

TEST(WindowManagerAuxiliary, StatsAndLegalReceiveTheirOpeningEvents) {
    Scene s;
    s.preferences.appTheme = "dark";
    s.preferences.sittingIntervalMinutes = 40;
    s.stats.totalBreaksCompleted = 7;
    QObject context;
    QStringList received;
    QList<Json> payloads;
    for (const char* label : {"stats", "legal"}) {
        for (const char* event : {"preferences-updated", "stats-updated", "legal-open-section"}) {
            const QString tag = QString::fromLatin1(label) + ":" + event;
            s.bus.listen(label, event, &context, [&, tag](const Json& payload) {
                received << tag;
                payloads << payload;
            });
        }
    }

    s.manager.openStatsWindow();
    s.manager.openLegalWindow(QStringLiteral("contact"));
    QCoreApplication::processEvents();

    ASSERT_EQ(received, (QStringList{"stats:preferences-updated", "stats:stats-updated",
                                     "legal:preferences-updated", "legal:legal-open-section"}));
    EXPECT_EQ(payloads[0], model::toJson(s.preferences));
    EXPECT_EQ(payloads[1], model::toJson(s.stats));
    EXPECT_EQ(payloads[2], model::toJson(s.preferences));
    EXPECT_EQ(payloads[3], (Json{{"section", "contact"}}));
}

TEST(WindowManagerAuxiliary, CreationFailuresAreLogged) {
    Scene s;
    s.windows.failAlways("createWindow");
    s.manager.openSettingsWindow();
    s.manager.openStatsWindow();
    s.manager.openLegalWindow(QStringLiteral("about"));
    for (const char* line :
         {"[settings] failed to create settings window boom",
          "[stats] failed to create stats window boom", "[stats] initial preferences emit skipped",
          "[stats] initial stats emit skipped", "[legal] failed to create legal window boom",
          "[legal] initial preferences emit skipped"}) {
        EXPECT_TRUE(s.log.contains(line)) << line;
    }
}

// ---- other main window requests
// ------------------------------------------------------------------

TEST(WindowManagerMainWindow, SettingsCloseDragAndExit) {
    Scene s;
    s.manager.closeSettingsWindow();
    EXPECT_TRUE(s.windows.calls().isEmpty()) << "no settings window, nothing to close";

    host::WindowSpec settings;
    settings.label = QStringLiteral("settings");
    s.windows.addExisting(settings);
    s.windows.failNext("close:settings");
    s.manager.closeSettingsWindow();
    EXPECT_TRUE(s.log.contains("[window] settings.close failed boom"));
    s.manager.closeSettingsWindow();
    EXPECT_FALSE(s.windows.exists(QStringLiteral("settings")));

    s.windows.failNext("startDragging");
    s.manager.startDragging();
    EXPECT_TRUE(s.log.contains("[window] startDragging failed boom"));

    s.main().fullscreen = true;
    s.main().def.closable = false;
    s.main().def.alwaysOnTop = true;
    s.windows.clearCalls();
    s.manager.prepareForExit();
    EXPECT_EQ(s.windows.calls(), (QStringList{"setClosable(main,true)", "setFullscreen(main,false)",
                                              "setAlwaysOnTop(main,false)"}));
}

// ---- driven by the session engine --------------------------------------------------------------

TEST(WindowManagerWithEngine, ADayWithABreakOnTwoMonitors) {
    quorvel::testing::TempEnv env;
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 2560, 1440)}, 0);
    host::CommandBridge bridge;
    host::registerHostCommands(bridge, {});
    QDir().mkpath(QFileInfo(env.statePath()).path());
    QFile file(env.statePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"preferences": {"sittingIntervalMinutes": 10, "breakReminderLeadMinutes": 2},
                   "session": {"premiumOnboardingCompleted": true}, "stats": {}})");
    file.close();

    session::SessionEngine engine(s.time, s.time, host::BridgeClient(&bridge, kMain), &s.bus, true);
    s.manager.setSession(main_window::SessionAccess::of(engine));
    session::SessionEngine::Ports ports;
    ports.windows = &s.manager;
    engine.setPorts(ports);
    const auto settle = [&]() {
        for (int i = 0; i < 100000 && (bridge.pendingRequests() > 0 || i < 5); ++i) {
            QCoreApplication::processEvents();
        }
    };
    engine.start();
    settle();
    ASSERT_TRUE(engine.isReady());

    engine.startDay();
    settle();
    EXPECT_TRUE(engine.isCompactMode());
    EXPECT_EQ(s.main().size, QSize(280, 112));
    EXPECT_EQ(s.main().position, QPoint(1628, 12));

    // Two minutes before the break the reminder grows the timer, four seconds later it shrinks.
    s.time.advance(8 * 60 * 1000 + 200);
    settle();
    EXPECT_FALSE(engine.upcomingBreakReminderMessage().isEmpty());
    EXPECT_EQ(s.main().size, QSize(280, 152));
    s.time.advance(4000);
    settle();
    EXPECT_EQ(s.main().size, QSize(280, 112));

    s.time.advance(2 * 60 * 1000);
    settle();
    ASSERT_TRUE(engine.isBreak());
    EXPECT_TRUE(s.main().fullscreen);
    EXPECT_TRUE(s.manager.isBreakEnforcerRunning());
    EXPECT_EQ(s.overlays(), QStringList{"break-overlay-1920_0_2560x1440"});

    // Focus lost during the break: the break state comes back at once.
    s.main().fullscreen = false;
    engine.onMainWindowFocusChanged(false);
    EXPECT_TRUE(s.main().fullscreen);

    engine.resumeWork();
    settle();
    EXPECT_FALSE(engine.isBreak());
    EXPECT_FALSE(s.manager.isBreakEnforcerRunning());
    EXPECT_TRUE(s.overlays().isEmpty());
    EXPECT_FALSE(s.main().fullscreen);
    EXPECT_EQ(s.main().size, QSize(280, 112));
    EXPECT_EQ(s.main().position, QPoint(1628, 12));
    EXPECT_TRUE(s.main().def.alwaysOnTop);

    s.manager.leaveCompactMode();
    EXPECT_FALSE(engine.isCompactMode());
    EXPECT_EQ(s.main().size, QSize(760, 670));
    EXPECT_EQ(s.main().position, QPoint(200, 150));
}

}  // namespace
