// The window manager on a fake window system: break overlays per monitor and the break window
// state with its enforcer.
#include "window_manager_fixture.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// ---- overlays ----------------------------------------------------------------------------------

TEST(WindowManagerOverlays, CoverEveryMonitorButTheMainWindowsOne) {
    // The right monitor sits 200 px higher, so its label carries a negative y
    // ("break-overlay-2560_-200_1920x1200"), just as the left monitor's negative x gives a double
    // dash.
    const Monitor left = monitor(-1920, 0, 1920, 1080);
    const Monitor middle = monitor(0, 0, 2560, 1440);
    const Monitor right = monitor(2560, -200, 1920, 1200);
    // Each case lists the reported monitors, the index of the one holding the main window (or
    // none), and the overlay labels expected afterwards; both sides are sorted before comparing,
    // so their order does not matter.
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
    // A fresh Scene per case keeps the overlays and recorded calls of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.arrange(c.monitors, c.mainOn);
        s.startBreak();

        // With no current monitor reported, every monitor gets an overlay, including the middle
        // one the main window actually sits on.
        EXPECT_EQ(s.overlays(), sorted(c.expected));
        // Right after startBreak every overlay is prepared and none is pending, so creating and
        // placing all finish within the first pass.
        EXPECT_EQ(s.manager.preparedOverlayLabels(),
                  QSet<QString>(c.expected.begin(), c.expected.end()));
        EXPECT_TRUE(s.manager.pendingOverlayLabels().isEmpty());
        for (const Monitor& m : c.monitors) {
            const QString label = WindowManager::overlayLabel(m);
            // The main window's own monitor has no overlay and is skipped.
            if (!c.expected.contains(label)) continue;
            const FakeWindowSystem::Window* w = s.windows.window(label);
            ASSERT_NE(w, nullptr) << label.toStdString();
            // Created hidden, unfocused, off the taskbar and without a frame ...
            EXPECT_EQ(w->def.title, "Break");
            EXPECT_EQ(w->def.page, "break-overlay.html");
            // The test expects def.visible and def.fullscreen to be false while visible and
            // fullscreen below are true; that is how creation hidden and later placement are told
            // apart.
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
            // An overlay must not take the focus, even once shown.
            EXPECT_FALSE(w->focused);
            // Each overlay covers its monitor exactly, e.g. (2560, -200) at 1920 × 1200 for the
            // right monitor.
            EXPECT_EQ(w->position, m.position);
            EXPECT_EQ(w->size, m.size);
        }

        // Later passes keep prepared overlays on top and shown; nothing is created again.
        s.windows.clearCalls();
        // Another 1000 ms of virtual time runs one more pass of the enforcer.
        s.time.advance(1000);
        EXPECT_TRUE(s.windows.calls().filter(QStringLiteral("createWindow(")).isEmpty());
        // A later pass sends exactly two requests per prepared overlay, on-top and then show, with
        // no new placement or full-screen request.
        for (const QString& label : c.expected) {
            EXPECT_EQ(s.windows.callsFor(label),
                      (QStringList{"setAlwaysOnTop(" + label + ",true)", "show(" + label + ")"}));
        }
        EXPECT_EQ(s.overlays(), sorted(c.expected));
    }
}

TEST(WindowManagerOverlays, AreCreatedThenPreparedInOrder) {
    Scene s;
    // The main window is on the first monitor, so only the second one gets an overlay.
    s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 2560, 1440)}, 0);
    s.startBreak();
    const QString label = QStringLiteral("break-overlay-1920_0_2560x1440");
    // Expected order: create, turn the frame and window buttons off, put on top, place at the
    // monitor's position and size, show, and ask for full-screen last, once the window is visible
    // and placed.
    EXPECT_EQ(
        s.windows.callsFor(label),
        (QStringList{"createWindow(" + label + ")", "setDecorations(" + label + ",false)",
                     "setResizable(" + label + ",false)", "setMinimizable(" + label + ",false)",
                     "setMaximizable(" + label + ",false)", "setClosable(" + label + ",false)",
                     "setAlwaysOnTop(" + label + ",true)", "setPosition(" + label + ",1920,0)",
                     "setSize(" + label + ",2560x1440)", "show(" + label + ")",
                     "setFullscreen(" + label + ",true)"}));
}

// The overlays are shown before the main window is asked to fill its screen: shown right after
// that, each waited for the window manager to be done with the main window.
TEST(WindowManagerOverlays, AreShownBeforeTheMainWindowFillsItsScreen) {
    Scene s;
    const Monitor second = monitor(1920, 0, 2560, 1440);
    const Monitor third = monitor(4480, 0, 1280, 1024);
    s.arrange({monitor(0, 0, 1920, 1080), second, third}, 0);
    // The overlays are made ahead here, so startBreak only has to place and show them; the calls
    // are cleared so that only startBreak's requests are indexed below.
    s.manager.prepareBreak();
    s.windows.clearCalls();
    s.startBreak();

    const QStringList calls = s.windows.calls();
    const qsizetype mainFills = calls.indexOf(QStringLiteral("setFullscreen(main,true)"));
    // indexOf gives -1 for a missing request, so presence is asserted before the order is
    // compared.
    ASSERT_GE(mainFills, 0) << calls.join(QLatin1Char(' ')).toStdString();
    for (const Monitor& m : {second, third}) {
        const QString label = WindowManager::overlayLabel(m);
        const qsizetype shown = calls.indexOf(QStringLiteral("show(%1)").arg(label));
        ASSERT_GE(shown, 0) << label.toStdString();
        // Each overlay's show must come before the main window's full-screen request in the one
        // shared call list.
        EXPECT_LT(shown, mainFills) << label.toStdString();
    }
}

// Shortly before the break the overlays are made, hidden and unplaced; the break then only
// places and shows them, and makes none again.
TEST(WindowManagerOverlays, AreMadeAheadOfTheBreakAndOnlyPlacedWhenItBegins) {
    Scene s;
    const Monitor second = monitor(1920, 0, 2560, 1440);
    const Monitor third = monitor(4480, 0, 1280, 1024);
    s.arrange({monitor(0, 0, 1920, 1080), second, third}, 0);
    const QStringList labels = {WindowManager::overlayLabel(second),
                                WindowManager::overlayLabel(third)};

    s.manager.prepareBreak();
    // A repeated request must not create a second window for the same label.
    s.manager.prepareBreak();  // each of the last seconds asks again
    EXPECT_EQ(s.overlays(), sorted(labels));
    for (const QString& label : labels) {
        // Only creation is recorded: no placement, on-top or show request happens while preparing.
        EXPECT_EQ(s.windows.callsFor(label), QStringList{"createWindow(" + label + ")"});
        EXPECT_FALSE(s.windows.window(label)->visible);
    }
    // Overlays made ahead do not count as prepared; that set only fills once startBreak places
    // them.
    EXPECT_TRUE(s.manager.preparedOverlayLabels().isEmpty());

    s.windows.clearCalls();
    s.startBreak();
    // startBreak reuses the windows made ahead instead of creating them again.
    EXPECT_TRUE(s.windows.calls().filter(QStringLiteral("createWindow(")).isEmpty());
    const QList<Monitor> monitors = {second, third};
    for (const Monitor& m : monitors) {
        const FakeWindowSystem::Window* w = s.windows.window(WindowManager::overlayLabel(m));
        EXPECT_TRUE(w->visible);
        EXPECT_TRUE(w->fullscreen);
        EXPECT_EQ(w->position, m.position);
        EXPECT_EQ(w->size, m.size);
    }

    s.windows.clearCalls();
    // With onBreak true, prepareBreak sends no request at all.
    s.manager.prepareBreak();
    EXPECT_TRUE(s.windows.calls().isEmpty()) << "nothing to prepare during the break";
}

// Overlays made for a break that does not come (the countdown started afresh, the day stopped,
// the application quits) are not kept.
TEST(WindowManagerOverlays, MadeAheadAreClosedWhenNoBreakFollows) {
    const Monitor second = monitor(1920, 0, 2560, 1440);
    const QString label = WindowManager::overlayLabel(second);
    {
        SCOPED_TRACE("no break within the wait after the last request");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), second}, 0);
        // Requests at 0, 1000, 2000, 3000 and 4000 ms, with the clock left at 5000 ms, so the last
        // request was 1000 ms ago.
        for (int i = 0; i < 5; ++i) {
            s.manager.prepareBreak();
            s.time.advance(1000);
        }
        // This stops 1 ms short of kReleaseAheadMs after the last request, at 4000 +
        // kReleaseAheadMs − 1.
        s.time.advance(WindowManager::kReleaseAheadMs - 1000 - 1);
        EXPECT_EQ(s.overlays(), QStringList{label}) << "the wait counts from the last request";
        // Exactly kReleaseAheadMs after the last request the made-ahead overlay is closed.
        s.time.advance(1);
        EXPECT_TRUE(s.overlays().isEmpty());
        EXPECT_TRUE(s.windows.calls().contains("close(" + label + ")"));
    }
    {
        SCOPED_TRACE("the break begins");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), second}, 0);
        s.manager.prepareBreak();
        s.time.advance(1000);
        s.startBreak();
        // Twice the release wait passes with the overlay still open and visible, so a break that
        // begins cancels the release.
        s.time.advance(WindowManager::kReleaseAheadMs * 2);
        EXPECT_EQ(s.overlays(), QStringList{label});
        EXPECT_TRUE(s.windows.window(label)->visible);
    }
    {
        SCOPED_TRACE("quitting before the break");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), second}, 0);
        s.manager.prepareBreak();
        // prepareForExit closes the made-ahead overlays at once, without the wait.
        s.manager.prepareForExit();
        EXPECT_TRUE(s.overlays().isEmpty());
    }
}

TEST(WindowManagerOverlays, FollowUnpluggedAndChangedMonitorsAtTheNextPass) {
    Scene s;
    const Monitor left = monitor(-1920, 0, 1920, 1080);
    const Monitor middle = monitor(0, 0, 2560, 1440);
    const Monitor right = monitor(2560, 0, 1920, 1080);
    // With the main window on the middle monitor, the left and right monitors get overlays.
    s.arrange({left, middle, right}, 1);
    s.startBreak();
    const QString oldLeft = WindowManager::overlayLabel(left);
    const QString gone = WindowManager::overlayLabel(right);
    ASSERT_EQ(s.overlays(), sorted({oldLeft, gone}));

    // The right monitor is unplugged and the left one changes resolution.
    const Monitor newLeft = monitor(-1280, 0, 1280, 1024);
    // Only the monitor list changes; the main window's current monitor stays the middle one set by
    // arrange.
    s.windows.setMonitors({newLeft, middle});
    s.windows.clearCalls();
    // Passes run every 1000 ms from startBreak, so at 999 ms nothing has changed and the next
    // millisecond triggers the pass.
    s.time.advance(999);
    EXPECT_EQ(s.overlays(), sorted({oldLeft, gone})) << "nothing changes before the next pass";
    s.time.advance(1);

    // The label is built from position and size, so the left monitor's new resolution gives a new
    // label, and the old overlay is closed rather than moved.
    const QString newLabel = QStringLiteral("break-overlay--1280_0_1280x1024");
    EXPECT_EQ(s.overlays(), QStringList{newLabel});
    // An overlay whose monitor is gone is released in this order: made closable again, taken out
    // of full-screen, taken off on-top, then closed.
    EXPECT_EQ(s.windows.callsFor(gone),
              (QStringList{"setClosable(" + gone + ",true)", "setFullscreen(" + gone + ",false)",
                           "setAlwaysOnTop(" + gone + ",false)", "close(" + gone + ")"}));
    EXPECT_TRUE(s.windows.calls().contains("close(" + oldLeft + ")"));
    EXPECT_TRUE(s.windows.window(newLabel)->fullscreen);
    // The prepared set follows the monitors: only the new overlay remains.
    EXPECT_EQ(s.manager.preparedOverlayLabels(), QSet<QString>{newLabel});
}

TEST(WindowManagerOverlays, FailuresAreLoggedAndTheNextPassRetries) {
    Scene s;
    s.arrange(
        {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080), monitor(3840, 0, 1920, 1080)}, 0);
    const QString a = QStringLiteral("break-overlay-1920_0_1920x1080");
    const QString b = QStringLiteral("break-overlay-3840_0_1920x1080");
    // failNext fails only the next matching "request:label" call and failAlways fails every one;
    // both give the message "boom" unless another is passed.
    s.windows.failNext("createWindow:" + a);
    s.windows.failAlways("setFullscreen:" + b);
    s.startBreak();

    EXPECT_TRUE(s.log.contains("[break-overlay] failed to create " + a + " boom"));
    EXPECT_TRUE(s.log.contains("[window] " + b + ".setFullscreen(true) failed boom"));
    // a was never created, so after the first pass only b exists.
    EXPECT_EQ(s.overlays(), QStringList{b});
    // A failed creation leaves nothing pending, so the next pass tries a again from scratch.
    EXPECT_TRUE(s.manager.pendingOverlayLabels().isEmpty()) << "a failed creation is not pending";
    // The failed full-screen request did not stop the rest: b is shown, on top and prepared.
    EXPECT_TRUE(s.windows.window(b)->visible);
    EXPECT_TRUE(s.windows.window(b)->def.alwaysOnTop);
    EXPECT_TRUE(s.manager.preparedOverlayLabels().contains(b));

    // The next pass, 1000 ms later, creates and places a, while b keeps failing its full-screen
    // request and stays open.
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
    // This label has the overlay prefix but matches no monitor, so closeBreakOverlays is expected
    // to find overlays by their label prefix, not only by what the manager prepared.
    stray.label = QStringLiteral("break-overlay-9_9_9x9");
    s.windows.addExisting(stray);

    // A close that fails is logged and leaves that window open, yet the manager still forgets
    // every overlay.
    s.windows.failNext("close:break-overlay-9_9_9x9");
    s.manager.closeBreakOverlays();
    EXPECT_TRUE(s.log.contains("[window] break-overlay-9_9_9x9.close failed boom"));
    EXPECT_EQ(s.overlays(), QStringList{"break-overlay-9_9_9x9"});
    EXPECT_TRUE(s.manager.preparedOverlayLabels().isEmpty());
    EXPECT_TRUE(s.manager.pendingOverlayLabels().isEmpty());
    // Closing the overlays never touches the main window.
    EXPECT_TRUE(s.windows.exists(kMain));
}

// ---- break window state and enforcer ------------------------------------------------------------

TEST(WindowManagerEnforcer, AppliesTheBreakStateAtOnceAndEverySecondUntilStopped) {
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080)}, 0);
    s.startBreak();
    EXPECT_TRUE(s.manager.isBreakEnforcerRunning());
    // Expected order: first the main window's maximised state, position, size and monitor are
    // read, then it is shown, stripped of its frame and buttons, put on top, made full-screen,
    // maximised and focused.
    EXPECT_EQ(s.windows.callsFor(kMain),
              (QStringList{"isMaximized(main)", "outerPosition(main)", "innerSize(main)",
                           "currentMonitor(main)", "show(main)", "setDecorations(main,false)",
                           "setResizable(main,false)", "setMinimizable(main,false)",
                           "setMaximizable(main,false)", "setClosable(main,false)",
                           "setAlwaysOnTop(main,true)", "setFullscreen(main,true)",
                           "maximize(main)", "setFocus(main)"}))
        << "the full window's place is read once, before the break state takes it over";

    // The user gets the window out of full-screen; the next pass puts it back.
    s.main().fullscreen = false;
    s.main().focused = false;
    // One pass later the enforcer has put back both full-screen and focus.
    s.time.advance(1000);
    EXPECT_TRUE(s.main().fullscreen);
    EXPECT_TRUE(s.main().focused);
    s.time.advance(2000);
    // Four full-screen requests: one at the start and one per pass at 1000, 2000 and 3000 ms.
    EXPECT_EQ(s.count("setFullscreen(main,true)"), 4);

    // Ticks outside a break do nothing.
    s.onBreak = false;
    // With onBreak false the passes send nothing, and the count stays at four.
    s.time.advance(2000);
    EXPECT_EQ(s.count("setFullscreen(main,true)"), 4);

    s.onBreak = true;
    // onBreak is true again, so only the stop call keeps later passes from running; afterwards no
    // timer is left pending.
    s.manager.stopBreakEnforcer();
    EXPECT_FALSE(s.manager.isBreakEnforcerRunning());
    s.time.advance(5000);
    EXPECT_EQ(s.count("setFullscreen(main,true)"), 4);
    EXPECT_EQ(s.time.pendingTimers(), 0);
}

TEST(WindowManagerEnforcer, AFailedRequestIsLoggedAndTheRestStillApplies) {
    Scene s;
    s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)}, 0);
    // Main-window show and on-top always fail, and the next maximize request fails once.
    s.windows.failAlways("show:main");
    s.windows.failAlways("setAlwaysOnTop:main", "denied");
    s.windows.failNext("maximize");
    s.startBreak();

    // Failures on the main window are logged without a label, unlike overlay failures, which carry
    // the overlay's label.
    EXPECT_TRUE(s.log.contains("[window] show failed boom"));
    EXPECT_TRUE(s.log.contains("[window] setAlwaysOnTop(true) failed denied"));
    EXPECT_TRUE(s.log.contains("[window] maximize failed boom"));
    // Each failing request is skipped and the later ones still apply: full-screen, focus and
    // closable all take effect.
    EXPECT_TRUE(s.main().fullscreen);
    EXPECT_TRUE(s.main().focused);
    EXPECT_FALSE(s.main().def.closable);
    // The main window's failures do not stop the overlay on the second monitor.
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
    // Restore order: leave full-screen and check it, drop on-top, give back the frame and the
    // minimise and close buttons, unminimise, unmaximise, then put back the 760 × 670 size at
    // (200, 150) read when the break began, and focus. Resizable and maximizable stay off.
    EXPECT_EQ(s.windows.callsFor(kMain),
              (QStringList{"setFullscreen(main,false)", "isFullscreen(main)",
                           "setAlwaysOnTop(main,false)", "setDecorations(main,true)",
                           "setResizable(main,false)", "setMinimizable(main,true)",
                           "setMaximizable(main,false)", "setClosable(main,true)",
                           "unminimize(main)", "unmaximize(main)", "setSize(main,760x670)",
                           "setPosition(main,200,150)", "setFocus(main)"}))
        << "the restored window is back at its place and activated again, so the keyboard "
           "reaches it";
    EXPECT_TRUE(s.overlays().isEmpty());
    EXPECT_TRUE(s.manager.preparedOverlayLabels().isEmpty());
    s.windows.clearCalls();
    // Nothing is sent after the exit, so no enforcer timer is still running.
    s.time.advance(5000);
    EXPECT_TRUE(s.windows.calls().isEmpty());
}

TEST(WindowManagerEnforcer, TheFullWindowComesBackWhereItWasAfterTheBreak) {
    // The desktop puts a window that leaves full-screen wherever it likes (here: the monitor's
    // corner at the monitor's size, as openbox does); the window manager puts it back.
    struct Case {
        const char* name;
        bool compact;
        bool maximized;
        QPoint expectedPosition;
        QSize expectedSize;
        bool expectedMaximized;
    };
    // An expanded window goes back to 760 × 670 at (200, 150). A maximised one stays maximised and
    // is not moved, so it keeps the monitor's corner and size. A compact one is also left where
    // the desktop put it.
    const Case cases[] = {
        {"expanded", false, false, {200, 150}, {760, 670}, false},
        {"maximised", false, true, {0, 0}, {1920, 1080}, true},
        // The compact layout that follows the break places the compact timer itself.
        {"compact", true, false, {0, 0}, {1920, 1080}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)}, 0);
        s.compact = c.compact;
        s.main().maximized = c.maximized;
        s.startBreak();
        // This stands for the desktop moving the full-screen window to the monitor's corner at the
        // monitor's size.
        s.main().position = QPoint(0, 0);
        s.main().size = QSize(1920, 1080);
        // Three passes run here, and they must not overwrite the place saved when the break began.
        s.time.advance(3000);

        s.onBreak = false;
        s.manager.exitBreakWindowState();
        EXPECT_EQ(s.main().position, c.expectedPosition);
        EXPECT_EQ(s.main().size, c.expectedSize);
        EXPECT_EQ(s.main().maximized, c.expectedMaximized);
        EXPECT_FALSE(s.main().fullscreen);
        EXPECT_TRUE(s.overlays().isEmpty());
        // The place is put back once: a later break out of the compact timer keeps its corner.
        s.windows.clearCalls();
        // The second break starts from compact mode, and its exit sends no setPosition, so the
        // saved place is used only by the first restore.
        s.compact = true;
        s.startBreak();
        s.onBreak = false;
        s.manager.exitBreakWindowState();
        EXPECT_FALSE(s.windows.calls().join(' ').contains("setPosition(main"))
            << s.windows.calls().join(' ').toStdString();
    }
}

TEST(WindowManagerEnforcer, LeavingFullscreenIsVerified) {
    // The window keeps reporting full-screen: polled every 20 ms, asked again after 600 ms, and
    // only then is the rest of the restore done; a compact layout asked for meanwhile waits.
    {
        SCOPED_TRACE("stays full-screen");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)}, 0);
        s.startBreak();
        // Every setFullscreen request on the main window now fails, so the window keeps reporting
        // full-screen throughout the restore.
        s.windows.failAlways("setFullscreen:main");
        s.windows.clearCalls();
        s.compact = true;
        s.onBreak = false;
        s.manager.exitBreakWindowState();
        // This compact layout is asked for while the restore is still waiting, and is held back
        // until the restore is done.
        s.manager.applyCompactWindowMode();

        s.time.advance(599);
        // Queries at 0, 20, …, 580 ms: thirty in the first 599 ms.
        EXPECT_EQ(s.count("isFullscreen(main)"), 30);
        EXPECT_EQ(s.count("setClosable(main,true)"), 0);
        EXPECT_TRUE(s.compactHeights().isEmpty());
        EXPECT_EQ(s.overlays().size(), 1);
        // At 600 ms the retry is sent and its failure logged; the rest of the restore then runs
        // anyway, giving back the close button and closing the overlay.
        s.time.advance(1);
        EXPECT_TRUE(
            s.log.contains("[window] exitBreakWindowState.setFullscreen(false-retry) failed boom"));
        EXPECT_EQ(s.count("setClosable(main,true)"), 1);
        EXPECT_TRUE(s.overlays().isEmpty());
        // The compact layout runs after the restore, with its own verified exit.
        const qsizetype restored = s.windows.calls().indexOf("setClosable(main,true)");
        const qsizetype compacted = s.windows.calls().indexOf("setSize(main,280x112)");
        // The compact resize has not happened yet, because the compact layout checks its own exit
        // from full-screen the same way.
        EXPECT_EQ(compacted, -1);
        // Another 600 ms ends the compact layout's own wait; its resize to 280 × 112 comes after
        // the restore.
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
        // Only the first exit request fails, so once the window leaves full-screen by itself no
        // retry is sent.
        s.windows.failNext("setFullscreen:main");
        s.manager.exitBreakWindowState();
        // At 90 ms the restore is still waiting; the query at 100 ms sees full-screen gone and
        // finishes the restore.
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
        // A failing query is logged and treated as done, so the restore carries on at once.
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
        // The overlay is still open when startBreak returns, because the restore is put off until
        // the pass ends.
        EXPECT_EQ(s.overlays().size(), 1) << "the restore must not run inside the pass";
        // The pass then sees onBreak false and does not make the main window full-screen.
        EXPECT_FALSE(s.main().fullscreen) << "a break that has ended is not put on the main window";

        // Within 25 ms the deferred restore runs: the overlay the pass made is closed and the main
        // window restored, with no drain timeout.
        s.time.advance(25);
        EXPECT_FALSE(s.main().fullscreen);
        EXPECT_TRUE(s.main().def.closable);
        EXPECT_TRUE(s.overlays().isEmpty()) << "the overlay prepared by the pass is closed";
        EXPECT_FALSE(s.log.contains("drain timed out"));
        // Later ticks bring back neither an overlay nor full-screen.
        s.time.advance(3000);
        EXPECT_TRUE(s.overlays().isEmpty());
        EXPECT_FALSE(s.main().fullscreen);
    }
    {
        SCOPED_TRACE("the pass hangs");
        Scene s;
        s.arrange({monitor(0, 0, 1920, 1080), monitor(1920, 0, 1920, 1080)}, 0);
        // Here onBreak stays true, and the slot advances the clock from inside the pass, so the
        // pass cannot finish while the restore waits.
        QObject::connect(&s.windows, &FakeWindowSystem::windowCreated, [&s]() {
            s.manager.exitBreakWindowState();
            // At 1499 ms the restore is still waiting; at 1500 ms the drain gives up, logs, and
            // the exit goes on.
            s.time.advance(1499);
            EXPECT_EQ(s.overlays().size(), 1) << "the restore waits for the pass";
            s.time.advance(1);
        });
        s.startBreak();
        // By the time startBreak returns, the exit has already closed the overlay and given back
        // the close button.
        EXPECT_TRUE(
            s.log.contains("[window] break enforcer drain timed out; continuing break exit"));
        EXPECT_TRUE(s.overlays().isEmpty());
        EXPECT_TRUE(s.main().def.closable);
    }
}

}  // namespace
