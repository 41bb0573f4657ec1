// The window manager's compact mode, auxiliary windows and other requests of the main window,
// and the window manager driven by the session engine.
#include "window_manager_fixture.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// ---- compact mode
// --------------------------------------------------------------------------------

TEST(WindowManagerCompact, EnterAndLeaveRestoreTheWindow) {
    // Scene holds the fake window system, the manager, virtual time, the log and the compact,
    // onBreak and reminder flags shared with the manager.
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080)}, 0);
    s.manager.enterCompactMode();

    EXPECT_TRUE(s.compact);
    EXPECT_EQ(s.redraws, 1);
    // The frame is read first (maximized state, position, size, monitor), full-screen and
    // maximized states are cleared, then a borderless, fixed, always-on-top 280x112 timer goes to
    // 1628,12, that is 1920 - 280 - 12 from the left and 12 from the top.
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
    // A second entry makes no window calls, so the frame saved for leaving stays the expanded one
    // and not the 280x112 timer.
    s.manager.enterCompactMode();
    EXPECT_TRUE(s.windows.calls().isEmpty());

    s.windows.clearCalls();
    // Leaving restores the frame read on entry, 760x670 at 200,150, with decorations back, off
    // always-on-top, and focuses the window exactly once.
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
    // No compact geometry is kept after leaving.
    EXPECT_FALSE(s.manager.hasCompactGeometry());

    s.windows.clearCalls();
    // Leaving when not compact makes no window calls.
    s.manager.leaveCompactMode();
    EXPECT_TRUE(s.windows.calls().isEmpty()) << "not compact any more";
}

// A window that was maximized is unmaximized for the timer and maximized again on leaving, without
// the saved size or position being set.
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
        // During a break entry does nothing at all.
        s.onBreak = true;
        s.manager.enterCompactMode();
        EXPECT_FALSE(s.compact);
        EXPECT_TRUE(s.windows.calls().isEmpty());
    }
    {
        SCOPED_TRACE("the flag raised by the day's start before asking");
        Scene s;
        // compact is already true, as the day's start sets it before asking; entry must still
        // apply the compact frame rather than treat itself as done.
        s.compact = true;
        s.manager.enterCompactMode();
        EXPECT_EQ(s.main().size, QSize(280, 112));
        EXPECT_TRUE(s.manager.hasCompactGeometry());
    }
    {
        SCOPED_TRACE("geometry reads fail");
        Scene s;
        // Every innerSize read fails and is logged; the position read still works, so leaving
        // moves the window back but cannot restore a size it never learned.
        s.windows.failAlways("innerSize");
        s.manager.enterCompactMode();
        EXPECT_TRUE(s.log.contains("[window] innerSize failed boom"));
        s.manager.leaveCompactMode();
        EXPECT_EQ(s.main().position, QPoint(200, 150)) << "the position that was read comes back";
        EXPECT_EQ(s.main().size, QSize(280, 112)) << "the size that could not be read stays";
    }
}

TEST(WindowManagerCompact, ExpandWinsOverACompactLayoutStillQueued) {
    // The start of the day asks for the compact timer twice (entering compact mode, then the
    // sitting interval's layout). While the first waits for the window to leave full-screen,
    // the user presses "Expand": nothing may fold the window back afterwards.
    for (const bool leaveDuringPoll : {true, false}) {
        SCOPED_TRACE(leaveDuringPoll ? "the window is slow to leave full-screen" : "at once");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080)}, 0);
        // In the slow variant the window starts full-screen and the first setFullscreen on main
        // fails, so the compact layout has to wait for full-screen to end before going on.
        s.main().fullscreen = leaveDuringPoll;
        if (leaveDuringPoll) s.windows.failNext("setFullscreen:main");
        s.manager.enterCompactMode();
        s.manager.applyCompactWindowMode();
        s.manager.leaveCompactMode();  // Expand
        // Index of the first call after Expand; only calls from here on are checked.
        const qsizetype expandedAt = s.windows.calls().size();
        s.main().fullscreen = false;
        // Full-screen ends and a second of virtual time lets any waiting retry fire; none of them
        // may fold the window again.
        s.time.advance(1000);

        const QStringList after = s.windows.calls().mid(expandedAt);
        EXPECT_FALSE(after.contains("setSize(main,280x112)")) << after.join(' ').toStdString();
        EXPECT_FALSE(after.contains("setDecorations(main,false)"));
        EXPECT_FALSE(s.compact);
        EXPECT_TRUE(s.main().def.decorations);
        EXPECT_FALSE(s.main().def.alwaysOnTop);
        EXPECT_EQ(s.main().size, QSize(760, 670));
        EXPECT_EQ(s.main().position, QPoint(200, 150));
    }
}

// The timer goes 12 px in from the top-right corner of the current monitor, with its left edge
// kept inside the monitor.
TEST(WindowManagerCompact, GoesToTheTopRightCornerOfTheCurrentMonitor) {
    struct Case {
        const char* name;
        std::optional<Monitor> current;
        QPoint expected;
    };
    // Worked: -1280 + 1280 - 280 - 12 = -292 and 200 + 12 = 212; on the 250-wide monitor 100 + 250
    // - 280 - 12 = 58 lies left of the monitor, so x becomes its left edge, 100.
    const QList<Case> cases = {
        {"full hd", monitor(0, 0, 1920, 1080), {1628, 12}},
        {"left of the primary, lower", monitor(-1280, 200, 1280, 1024), {-292, 212}},
        {"narrower than the timer", monitor(100, 50, 250, 400), {100, 62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // Index 1 makes c.current, the second monitor listed, the current one.
        s.arrange({monitor(0, 0, 1920, 1080), *c.current}, 1);
        s.compact = true;
        s.manager.applyCompactWindowMode();
        EXPECT_EQ(s.main().position, c.expected);
        EXPECT_EQ(s.main().size, QSize(280, 112));
    }
    {
        SCOPED_TRACE("no current monitor: the window keeps its frame");
        Scene s;
        // Without a current monitor the manager only asks for it and changes nothing else,
        // decorations included.
        s.arrange({monitor(0, 0, 1920, 1080)}, std::nullopt);
        s.compact = true;
        s.manager.applyCompactWindowMode();
        EXPECT_EQ(s.windows.calls(), QStringList{"currentMonitor(main)"});
        EXPECT_TRUE(s.main().def.decorations);
    }
}

// With a reminder the compact height eases from 112 to 152 in timer-driven frames and eases back
// when the reminder goes.
TEST(WindowManagerCompact, GrowsForAReminderAndShrinksBack) {
    Scene s;
    s.manager.enterCompactMode();
    s.windows.clearCalls();

    s.reminder = true;
    // The expanded flag changes at once; the size changes only from the first timer frame on.
    s.manager.adjustCompactHeight();
    EXPECT_TRUE(s.manager.isCompactReminderExpanded());
    EXPECT_TRUE(s.compactHeights().isEmpty()) << "the first frame has the start height";
    s.time.advance(48);
    // Frames at 48, 96, 144 and 192 ms give 115, 136, 151 and 152: small steps at both ends, a
    // large one in the middle.
    EXPECT_EQ(s.main().size, QSize(280, 115));  // eased in: slow start
    s.time.advance(48);
    EXPECT_EQ(s.main().size, QSize(280, 136));  // past the middle: ahead of a straight line
    s.time.advance(48);
    EXPECT_EQ(s.main().size, QSize(280, 151));  // eased out: slow end
    EXPECT_GT(s.time.pendingTimers(), 0);
    s.time.advance(48);
    EXPECT_EQ(s.main().size, QSize(280, 152));
    EXPECT_EQ(s.manager.compactHeight(), 152);
    // The timer is gone once the target height is reached.
    EXPECT_EQ(s.time.pendingTimers(), 0);
    const QList<int> up = s.compactHeights();
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    // No frame repeats a height or goes back, so the heights strictly increase.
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
    // Shrinking reaches 112 within 200 ms and never goes up on the way.
    EXPECT_EQ(s.main().size, QSize(280, 112));
    EXPECT_EQ(s.manager.compactHeight(), 112);
    const QList<int> down = s.compactHeights();
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
}

// Each scene interrupts a running height animation and checks that its leftover frames do not act
// on the new state.
TEST(WindowManagerCompact, AStaleHeightAnimationStops) {
    {
        SCOPED_TRACE("the reminder is cleared while the window grows");
        Scene s;
        s.manager.enterCompactMode();
        s.reminder = true;
        s.manager.adjustCompactHeight();
        // After 64 ms the window is partway up; turning back must start from there and never pass
        // the height reached.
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
        // At 16 ms no frame has grown the window yet; the reversal still ends at 112 with no timer
        // left.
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
        // Reapplying the compact layout leaves 112 and the older animation sets no further
        // heights.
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
        // The break starts while shrinking; the break window goes full-screen and the old frames
        // must not resize it.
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
        // Every setSize on main fails; the failure is logged once and the animation stops rather
        // than failing on each frame.
        s.windows.failAlways("setSize:main");
        s.reminder = true;
        s.manager.adjustCompactHeight();
        s.time.advance(400);
        EXPECT_EQ(s.log.count("[window] setSize(compact-reminder-animated) failed boom"), 1);
        EXPECT_EQ(s.time.pendingTimers(), 0);
    }
}

// keepCompactVisible moves the timer only when no monitor overlaps it, to the current monitor's
// corner or, with none current, to monitor a's; the cases expect the height kept within 112..152.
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
    // Worked: b spans x 1920 to 4480, giving 1920 + 2560 - 280 - 12 = 4188; a window at x 4480
    // only touches b's right edge and counts as off every monitor.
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
            // The unmoved case must not even set its own position again.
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
    // Sizes follow the main window's monitor: capped on 2560 x 1440, and on 1366 x 768 the
    // settings window sits at its minimum.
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
            // With no current monitor the real 2560 x 1440 monitor is ignored and sizes assume
            // 1920 x 1080.
            s.arrange({monitor(0, 0, 2560, 1440)}, std::nullopt);
        }
        // The theme reaches the stats and legal pages through their query; settings gets no query.
        s.preferences.appTheme = "dark";
        s.manager.openSettingsWindow();
        s.manager.openStatsWindow();
        s.manager.openLegalWindow(QStringLiteral("privacy"));

        struct Expected {
            QString label, title, page, query, fragment;
            QSize size, minimum;
        };
        // The requested legal section, "privacy", becomes the page fragment.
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

// Existing windows are not created again: settings is only focused, while stats and legal are
// first resized to this monitor's capped sizes.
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

    // Each failure is logged with the window's label and the rest still runs: stats still tries
    // focus after its resize failed.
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

// The statistics and information pages read the document from its owner: opening them sends
// only the section to show, never a copy of the preferences or statistics.
TEST(WindowManagerAuxiliary, StatsAndLegalReceiveOnlyTheSectionToShow) {
    Scene s;
    s.preferences.appTheme = "dark";
    s.preferences.sittingIntervalMinutes = 40;
    // context holds the listeners; each handler appends the tag and payload of every event either
    // window receives.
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
    // Lets events waiting in the event loop arrive before the checks.
    QCoreApplication::processEvents();

    // Of the six events listened for, only the legal window's section event arrives; neither
    // window receives preferences or statistics.
    ASSERT_EQ(received, (QStringList{"legal:legal-open-section"}));
    EXPECT_EQ(payloads[0], (Json{{"section", "contact"}}));
    // The stats query carries only the theme, not sittingIntervalMinutes.
    EXPECT_EQ(s.windows.window(QStringLiteral("stats"))->def.query, "theme=dark");
}

TEST(WindowManagerAuxiliary, CreationFailuresAreLogged) {
    Scene s;
    // Every createWindow fails; each window logs its own line, and the legal window also skips
    // sending its section.
    s.windows.failAlways("createWindow");
    s.manager.openSettingsWindow();
    s.manager.openStatsWindow();
    s.manager.openLegalWindow(QStringLiteral("about"));
    for (const char* line :
         {"[settings] failed to create settings window boom",
          "[stats] failed to create stats window boom", "[legal] failed to create legal window boom",
          "[legal] open-section emit skipped"}) {
        EXPECT_TRUE(s.log.contains(line)) << line;
    }
}

// ---- other main window requests
// ------------------------------------------------------------------

TEST(WindowManagerMainWindow, SettingsCloseDragAndExit) {
    Scene s;
    // Without a settings window, closing does nothing.
    s.manager.closeSettingsWindow();
    EXPECT_TRUE(s.windows.calls().isEmpty()) << "no settings window, nothing to close";

    host::WindowSpec settings;
    settings.label = QStringLiteral("settings");
    s.windows.addExisting(settings);
    // The first close fails and is logged, leaving the window open; the second removes it.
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
    // Before exit the window is made closable, taken out of full-screen and off always-on-top, in
    // that order.
    s.manager.prepareForExit();
    EXPECT_EQ(s.windows.calls(), (QStringList{"setClosable(main,true)", "setFullscreen(main,false)",
                                              "setAlwaysOnTop(main,false)"}));
}

// ---- driven by the session engine --------------------------------------------------------------

TEST(WindowManagerWithEngine, ADayWithABreakOnTwoMonitors) {
    // Drives the scene's manager from a real SessionEngine and DocumentOwner over a CommandBridge,
    // with a state file giving a 10-minute sitting interval and a 2-minute reminder lead.
    quorvel::testing::TempEnv env;
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 2560, 1440)}, 0);
    host::CommandBridge bridge;
    host::registerHostCommands(bridge, {});
    // The state file is in place before DocumentOwner and the engine are built.
    QDir().mkpath(QFileInfo(env.statePath()).path());
    QFile file(env.statePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"preferences": {"sittingIntervalMinutes": 10, "breakReminderLeadMinutes": 2},
                   "session": {"premiumOnboardingCompleted": true}, "stats": {}})");
    file.close();

    session::DocumentOwner document(host::BridgeClient(&bridge, kMain), s.time);
    session::SessionEngine engine(s.time, s.time, host::BridgeClient(&bridge, kMain), document,
                                  &s.bus, true);
    // The manager reaches the session through SessionAccess and the engine reaches the manager
    // through its windows port, so calls run both ways.
    s.manager.setSession(main_window::SessionAccess::of(engine));
    session::SessionEngine::Ports ports;
    ports.windows = &s.manager;
    engine.setPorts(ports);
    // Pumps the event loop at least five times, then while the bridge still has pending requests,
    // up to 100000 rounds.
    const auto settle = [&]() {
        for (int i = 0; i < 100000 && (bridge.pendingRequests() > 0 || i < 5); ++i) {
            QCoreApplication::processEvents();
        }
    };
    engine.start();
    settle();
    ASSERT_TRUE(engine.isReady());

    // Starting the day puts the timer in compact mode on the current monitor 0, at 1920 - 280 -
    // 12, 12.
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

    // Two more minutes reach the end of the sitting interval.
    s.time.advance(2 * 60 * 1000);
    settle();
    ASSERT_TRUE(engine.isBreak());
    EXPECT_TRUE(s.main().fullscreen);
    EXPECT_TRUE(s.manager.isBreakEnforcerRunning());
    // The main window is full-screen on monitor 0, so only the other monitor gets an overlay,
    // named after its origin and size.
    EXPECT_EQ(s.overlays(), QStringList{"break-overlay-1920_0_2560x1440"});

    // Focus lost during the break: the break state comes back at once.
    s.main().fullscreen = false;
    // The engine restores full-screen in the same call, with no settle needed.
    engine.onMainWindowFocusChanged(false);
    EXPECT_TRUE(s.main().fullscreen);

    // Resuming work stops the enforcer, removes the overlay and returns to the compact frame,
    // still always on top.
    engine.resumeWork();
    settle();
    EXPECT_FALSE(engine.isBreak());
    EXPECT_FALSE(s.manager.isBreakEnforcerRunning());
    EXPECT_TRUE(s.overlays().isEmpty());
    EXPECT_FALSE(s.main().fullscreen);
    EXPECT_EQ(s.main().size, QSize(280, 112));
    EXPECT_EQ(s.main().position, QPoint(1628, 12));
    EXPECT_TRUE(s.main().def.alwaysOnTop);

    // Leaving compact restores the frame saved when the day began, and the engine sees the change.
    s.manager.leaveCompactMode();
    EXPECT_FALSE(engine.isCompactMode());
    EXPECT_EQ(s.main().size, QSize(760, 670));
    EXPECT_EQ(s.main().position, QPoint(200, 150));
}

}  // namespace
