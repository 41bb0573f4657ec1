// The main window's controls and input: buttons, dragging, the hold on Quit, keyboard focus,
// strict-mode keys and the context menu, and the window driven by the engine.
#include "main_window_fixture.h"

using namespace quorvel;
using namespace quorvel::main_window;
using namespace quorvel::session;
using namespace quorvel::testing;

namespace {

// ---- controls --------------------------------------------------------------------------------

TEST_F(MainWindowTest, ButtonsForwardToTheirActions) {
    // Each element id paired with the one entry its click must record.
    const std::pair<const char*, const char*> cases[] = {
        {"start-btn", "startDay"},
        {"compact-start-btn", "startDay"},
        {"resume-btn", "resumeWork"},
        {"open-settings-btn", "openSettings"},
        {"open-stats-btn", "openStats"},
        {"compact-btn", "enterCompactMode"},
        {"expand-btn", "leaveCompactMode"},
        {"open-about-link", "openLegal:about"},
        {"open-privacy-link", "openLegal:privacy"},
        {"open-data-link", "openLegal:data"},
        {"open-terms-link", "openLegal:terms"},
        {"open-contact-link", "openLegal:contact"},
    };
    window->render(started(5));  // the break screen is there
    for (const auto& [id, expected] : cases) {
        calls.clear();
        auto* button = el<QAbstractButton>(id);
        // Enabled by hand so that click() fires even on controls that the current state disables.
        button->setEnabled(true);
        button->click();
        // Exactly one entry: a click must neither fire two actions nor fire none.
        EXPECT_EQ(calls, QStringList{expected}) << id;
    }
}

TEST_F(MainWindowTest, StartBreakNowAsksForAvailabilityAtTheMomentOfTheClick) {
    MainViewModel m = started(120);
    m.manualBreakStartAvailable = true;
    m.isCompactMode = true;
    window->render(m);
    for (const char* id : {"start-break-now-btn", "compact-break-btn"}) {
        calls.clear();
        // The rendered model still says a break is available; the empty `calls` shows the window
        // asks the action at click time.
        manualBreakAvailable = false;  // the interval moved on since the last redraw
        el<QAbstractButton>(id)->click();
        EXPECT_TRUE(calls.isEmpty()) << id;
        manualBreakAvailable = true;
        el<QAbstractButton>(id)->click();
        EXPECT_EQ(calls, QStringList{"startBreakNow"}) << id;
    }
}

TEST_F(MainWindowTest, DraggingStartsOnlyFromThePlainCompactSurface) {
    auto* timer = el("sitting-timer");
    // Put into the timer card with the no-drag mark and raised above it, so it takes presses over
    // the card.
    auto* marked = new QLabel(QStringLiteral("pinned"), el("sitting-timer-card"));
    marked->setProperty("data-no-drag", true);
    marked->show();
    marked->raise();

    QTest::mousePress(timer, Qt::LeftButton);
    // In the full layout no drag happens from the timer.
    QTest::mouseRelease(timer, Qt::LeftButton);
    EXPECT_TRUE(calls.isEmpty()) << "full layout";

    MainViewModel m = started();
    m.isCompactMode = true;
    window->render(m);
    QTest::mousePress(timer, Qt::LeftButton);
    // The press alone starts the drag; no mouse move is needed.
    EXPECT_EQ(calls, QStringList{"startDrag"});
    QTest::mouseRelease(timer, Qt::LeftButton);
    calls.clear();
    // A plain spot of the screen away from its controls also drags.
    QTest::mousePress(el("sitting-screen"), Qt::LeftButton, {}, QPoint(140, 100));
    EXPECT_EQ(calls, QStringList{"startDrag"});
    calls.clear();

    // None of these may start a drag: the right button, the marked label, an Enter event on the
    // window, and the expand button.
    QTest::mousePress(timer, Qt::RightButton);
    QTest::mousePress(marked, Qt::LeftButton);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window.get(), &enter);
    QTest::mousePress(el("expand-btn"), Qt::LeftButton);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();

    MainViewModel breakFromCompact = onBreak();
    breakFromCompact.isCompactMode = true;
    // A break shown from compact mode is not a drag surface.
    window->render(breakFromCompact);
    QTest::mousePress(el("break-timer"), Qt::LeftButton);
    EXPECT_TRUE(calls.isEmpty());
}

// ---- hold to quit ----------------------------------------------------------------------------

TEST_F(MainWindowTest, HoldingQuitForTwoSecondsRequestsQuitOnce) {
    auto* stop = el<QPushButton>("stop-btn");
    QTest::mousePress(stop, Qt::LeftButton);
    EXPECT_TRUE(window->isHoldingToQuit());
    QStringList labels{stop->text()};
    // Nineteen 100 ms steps. With the label read at the press this gives 20 labels, counting down
    // from 2.0 s to 0.1 s.
    for (int step = 1; step < 20; ++step) {
        time.advance(100);
        // Pressing again while holding neither restarts nor ends the running hold.
        if (step == 10) QTest::mousePress(stop, Qt::LeftButton);
        // Moving while still on the button keeps the hold.
        if (step == 5) QTest::mouseMove(stop, QPoint(2, 2));
        labels << stop->text();
    }
    QStringList expected;
    for (int tenths = 20; tenths >= 1; --tenths) {
        // For example tenths = 15 gives "1.5s".
        expected << QStringLiteral("Hold to quit %1.%2s").arg(tenths / 10).arg(tenths % 10);
    }
    EXPECT_EQ(labels, expected);
    EXPECT_TRUE(calls.isEmpty());

    // This brings the total to 2000 ms since the press, so the hold completes and the pointer
    // source is reported.
    time.advance(100);
    EXPECT_EQ(calls, QStringList{"requestQuit:stop-button-hold-pointer"});
    EXPECT_EQ(stop->text(), "Quit");
    EXPECT_FALSE(window->isHoldingToQuit());

    // Keeping the button down after completion asks nothing more.
    time.advance(5000);
    QTest::mouseRelease(stop, Qt::LeftButton);
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(MainWindowTest, EndingAHoldEarlyRestoresQuitAndAsksNothing) {
    auto* stop = el<QPushButton>("stop-btn");
    // Records `clicked` too, so a release that counted as a plain click would show in `calls`.
    QObject::connect(stop, &QPushButton::clicked, [this] { calls << "clicked"; });
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"release", [&] { QTest::mouseRelease(stop, Qt::LeftButton); }},
        // The pointer slides off the button while it is held down: Qt sends no Leave then,
        // only moves to the pressed button.
        {"slide off",
         [&] { QTest::mouseMove(stop, QPoint(stop->width() + 30, stop->height() / 2)); }},
        {"focus out",
         [&] {
             QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
             QApplication::sendEvent(stop, &out);
         }},
        {"engine", [&] { window->cancelHoldToQuit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mousePress(stop, Qt::LeftButton);
        // 1500 ms into the hold, 0.5 s is left.
        time.advance(1500);
        EXPECT_EQ(stop->text(), "Hold to quit 0.5s");
        c.end();
        EXPECT_EQ(stop->text(), "Quit");
        // This goes well past where the hold would have finished; the unchanged label and the
        // empty `calls` show that no hold is still running.
        time.advance(3000);
        EXPECT_EQ(stop->text(), "Quit");
        // Each case ends with the button released, so the next press starts clean.
        QTest::mouseRelease(stop, Qt::LeftButton);
    }
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    // An ended hold opens no confirmation either.
    EXPECT_FALSE(window->isQuitConfirmationOpen());

    // A plain click does nothing either.
    QTest::mouseClick(stop, Qt::LeftButton);
    time.advance(3000);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MainWindowTest, EnterOrSpaceHeldOnQuitIsAKeyboardHold) {
    auto* stop = el<QPushButton>("stop-btn");
    QApplication::setActiveWindow(window.get());
    // The key events below act on the focused button, so the window is made active and the button
    // is focused first.
    stop->setFocus(Qt::TabFocusReason);

    QTest::keyPress(stop, Qt::Key_Space);
    time.advance(1000);
    // Auto-repeats neither restart nor end the hold.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(stop, &repeat);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                       true);
    QApplication::sendEvent(stop, &repeatUp);
    // Still counting from the first press: 1000 ms in, 1.0 s is left.
    EXPECT_EQ(stop->text(), "Hold to quit 1.0s");
    QTest::keyRelease(stop, Qt::Key_Space);
    // After a release the hold ends only once the grace period has passed with no new press.
    time.advance(MainWindow::kHoldReleaseGraceMs);
    EXPECT_EQ(stop->text(), "Quit") << "the real release ends the hold";
    time.advance(2000);
    EXPECT_TRUE(calls.isEmpty());

    QTest::keyPress(stop, Qt::Key_Return);
    time.advance(2000);
    // Return held for the full 2000 ms completes with the keyboard source.
    EXPECT_EQ(calls, QStringList{"requestQuit:stop-button-hold-keyboard"});
    QTest::keyRelease(stop, Qt::Key_Return);
    // The release after completion asks nothing more.
    EXPECT_EQ(calls.size(), 1);
}

// Key repeat on X11 sends release-press pairs that are not always marked as repeats (the press
// may not have arrived yet when the release is read). Such pairs must not end a keyboard hold;
// the hold completes after 2 s, and only a release with no press after it ends a hold.
TEST_F(MainWindowTest, AKeyboardHoldSurvivesRepeatReleasesThatAreNotMarkedAsRepeats) {
    auto* stop = el<QPushButton>("stop-btn");
    QApplication::setActiveWindow(window.get());
    stop->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Space");
        calls.clear();
        QTest::keyPress(stop, key);
        // After the repeat delay, 35 ms repeats as a desktop's key repeat sends them, some
        // marked as repeats and some not.
        qint64 elapsed = 500;
        time.advance(500);
        // Each pair takes 36 ms (35 ms before the release and 1 ms before the press). The loop
        // stops before another pair would reach kHoldToQuitMs.
        for (int n = 0; elapsed + 36 < MainWindow::kHoldToQuitMs; ++n, elapsed += 36) {
            time.advance(35);
            // Pairs 0, 3, 6 and so on are flagged as repeats; the rest look like real releases and
            // presses.
            const bool marked = n % 3 == 0;
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), marked);
            QApplication::sendEvent(stop, &up);
            time.advance(1);
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), marked);
            QApplication::sendEvent(stop, &down);
        }
        EXPECT_TRUE(stop->text().startsWith("Hold to quit")) << "still holding";
        // Advances the remainder, so the hold reaches exactly kHoldToQuitMs after the first press.
        time.advance(MainWindow::kHoldToQuitMs - elapsed);
        EXPECT_EQ(calls, QStringList{"requestQuit:stop-button-hold-keyboard"})
            << "the hold completes two seconds after the first press";
        QTest::keyRelease(stop, key);
        // Waits out the grace period so this key's release is done before the next key's run
        // begins.
        time.advance(MainWindow::kHoldReleaseGraceMs);
    }
}

// Every screen the window switches to comes up with a sensible control holding the keyboard:
// Start day before the day, Resume work in a break, Quit on the full window during the day; the
// compact timer takes no control's focus (its controls stay hidden until asked for).
TEST_F(MainWindowTest, EachScreenComesUpWithASensibleControlFocused) {
    QApplication::setActiveWindow(window.get());
    // Gives "(none)" when nothing has focus, so a failure message still prints a value.
    const auto focusedId = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    };
    // A default model is the day not started yet.
    window->render(MainViewModel{});
    QApplication::processEvents();
    EXPECT_EQ(focusedId(), "start-btn");

    window->render(onBreak());
    QApplication::processEvents();
    EXPECT_EQ(focusedId(), "resume-btn") << "the hidden sitting screen's control gave way";

    MainViewModel compact = started();
    compact.isCompactMode = true;
    window->render(compact);
    QApplication::processEvents();
    const QWidget* focus = QApplication::focusWidget();
    // Compact mode may leave no focus, or focus on the window itself, but never on a child
    // control.
    EXPECT_TRUE(focus == nullptr || focus == window.get()) << focusedId().toStdString();

    window->render(started());  // expanded again
    QApplication::processEvents();
    EXPECT_EQ(focusedId(), "stop-btn");

    // Resume held back by the enforced minimum: the routine's first open step.
    auto* done = new QCheckBox(QStringLiteral("Drink a full glass of water."));
    // The checked step counts as done, so focus must skip it and land on the one after it.
    done->setChecked(true);
    auto* open = new QCheckBox(QStringLiteral("Stay standing while you drink."));
    open->setObjectName(QStringLiteral("open-step"));
    window->routineElements().card->layout()->addWidget(done);
    window->routineElements().card->layout()->addWidget(open);
    window->routineElements().card->show();
    // Enforced 60 s keeps Resume held back, so focus goes to the first unchecked routine step
    // instead.
    window->render(onBreak(299, 60));
    QApplication::processEvents();
    EXPECT_EQ(focusedId(), "open-step");
}

TEST_F(MainWindowTest, NoHoldStartsWhileQuittingInABreakOrWithTheConfirmationOpen) {
    auto* stop = el<QPushButton>("stop-btn");
    // Reports whether a hold started at the press. It then waits 2500 ms, longer than a full hold,
    // so a hold that had started would complete and show up in `calls`.
    const auto tryHold = [&] {
        QTest::mousePress(stop, Qt::LeftButton);
        const bool started = window->isHoldingToQuit();
        time.advance(2500);
        QTest::mouseRelease(stop, Qt::LeftButton);
        return started;
    };

    MainViewModel quitting = started();
    quitting.isQuitting = true;
    window->render(quitting);
    EXPECT_FALSE(tryHold()) << "quitting";

    window->render(started());
    // Disabling Quit also disables the button itself.
    window->setQuitEnabled(false);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(tryHold()) << "quit disabled";
    window->setQuitEnabled(true);

    window->render(onBreak());
    EXPECT_FALSE(tryHold()) << "break";

    window->render(started());
    bool answered = false;
    window->askQuitConfirmation([&](bool) { answered = true; });
    EXPECT_FALSE(tryHold()) << "confirmation open";
    // The press on Quit leaves the open confirmation unanswered.
    EXPECT_FALSE(answered);

    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
}

TEST_F(MainWindowTest, DecliningTheQuitConfirmationAnswersNoAndClosesIt) {
    // With no confirmation open, declining does nothing and does not fail.
    window->declineQuitConfirmation();  // none open: nothing to do
    EXPECT_FALSE(window->isQuitConfirmationOpen());
    std::optional<bool> answer;
    window->askQuitConfirmation([&](bool confirmed) { answer = confirmed; });
    ASSERT_TRUE(window->isQuitConfirmationOpen());
    window->declineQuitConfirmation();
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(window->isQuitConfirmationOpen());
    EXPECT_FALSE(el("quit-confirm-overlay")->isVisible());
    EXPECT_FALSE(ui::hasClassFlag(window.get(), "dialog-open"));
}

TEST_F(MainWindowTest, TheQuitConfirmationAnswersTrueOnlyForYes) {
    struct Case {
        const char* button;
        bool expected;
    };
    for (const Case& c : {Case{"quit-confirm-yes-btn", true}, Case{"quit-confirm-no-btn", false}}) {
        SCOPED_TRACE(c.button);
        std::optional<bool> answer;
        window->askQuitConfirmation([&](bool confirmed) { answer = confirmed; });
        EXPECT_TRUE(el("quit-confirm-overlay")->isVisible());
        // The dialog sits inside the overlay, so hiding the overlay hides the dialog as well.
        EXPECT_TRUE(el("quit-confirm-overlay")->isAncestorOf(el("quit-confirm-dialog")));
        EXPECT_EQ(text("quit-confirm-title"), "Quit Quorvel?");
        EXPECT_EQ(text("quit-confirm-message"),
                  "Break enforcement will stop until you reopen the app.");
        EXPECT_EQ(text("quit-confirm-no-btn"), "No");
        EXPECT_EQ(text("quit-confirm-yes-btn"), "Yes, quit");
        EXPECT_TRUE(ui::hasClassFlag(el("quit-confirm-yes-btn"), "danger"));
        EXPECT_TRUE(ui::hasClassFlag(el("quit-confirm-no-btn"), "btn-secondary"));
        // The window carries the dialog-open flag only while the confirmation is open.
        EXPECT_TRUE(ui::hasClassFlag(window.get(), "dialog-open"));
        el<QAbstractButton>(c.button)->click();
        EXPECT_EQ(answer, c.expected);
        EXPECT_FALSE(el("quit-confirm-overlay")->isVisible());
        EXPECT_FALSE(ui::hasClassFlag(window.get(), "dialog-open"));
    }
}

// ---- strict keys and the context menu --------------------------------------------------------

TEST_F(MainWindowTest, KeysReachStrictModeOncePerPressBeforeAnyWidget) {
    QApplication::setActiveWindow(window.get());
    auto* focused = el<QPushButton>("open-stats-btn");
    focused->setFocus(Qt::TabFocusReason);
    // Counts the key presses that get through to the button.
    EventCounter reached(focused, {QEvent::KeyPress});

    strictSwallows = true;
    // QTest also sends the Ctrl key's own press, which is why the first key asked about is
    // Key_Control.
    QTest::keyPress(focused, Qt::Key_R, Qt::ControlModifier);
    pressKey(focused, Qt::Key_R, Qt::ControlModifier, true);
    pressKey(focused, Qt::Key_R, Qt::ControlModifier, true);
    // Every press is asked about, the Ctrl key's own included; R once per press.
    QList<bool> rPresses;
    for (const StrictKey& k : std::as_const(strictKeys)) {
        if (k.key != Qt::Key_R) continue;
        EXPECT_EQ(k.modifiers, Qt::ControlModifier);
        rPresses << k.autoRepeat;
    }
    // One R entry per press: the first is not a repeat and the two sent by hand are.
    EXPECT_EQ(rPresses, (QList<bool>{false, true, true}));
    EXPECT_EQ(strictKeys.first().key, Qt::Key_Control);
    EXPECT_EQ(reached.count, 0) << "swallowed keys reach no widget";

    const qsizetype asked = strictKeys.size();
    QTest::keyRelease(focused, Qt::Key_R, Qt::ControlModifier);
    // Releases add no entries.
    EXPECT_EQ(strictKeys.size(), asked) << "releases are not presses";

    // Keys strict mode leaves alone go on to the widget.
    strictKeys.clear();
    strictSwallows = false;
    pressKey(focused, Qt::Key_Q, Qt::ControlModifier, false);
    // A key that strict mode does not swallow reaches the widget exactly once.
    EXPECT_EQ(reached.count, 1);
    EXPECT_FALSE(strictKeys.isEmpty());
}

TEST_F(MainWindowTest, AContextMenuRequestIsRefusedWhenStrictModeSaysSo) {
    auto* target = el("sitting-timer");
    EventCounter reached(target, {QEvent::ContextMenu});
    const auto request = [&] {
        // A mouse-reason menu request at (5, 5), with the matching global point.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
    };
    refuseContextMenu = true;
    request();
    EXPECT_EQ(contextMenuRequests, 1);
    // The window asked once and, since the answer was a refusal, the event never reached the
    // timer.
    EXPECT_EQ(reached.count, 0);

    refuseContextMenu = false;
    request();
    EXPECT_EQ(reached.count, 1);
}

// ---- with the engine -------------------------------------------------------------------------

TEST(MainWindowWithEngine, TheEngineDrivesTheScreensThroughItsView) {
    quorvel::testing::TempEnv env;
    quorvel::testing::VirtualTime clock{1'766'048'400'000};
    quorvel::testing::FakeWindowSystem windowSystem;
    host::CommandBridge bridge;
    host::ExitControl exit;
    exit.requestEventLoopExit = [] { return true; };
    host::registerHostCommands(bridge, exit);
    host::EventBus bus{&windowSystem};
    const auto settle = [&] {
        // Keeps processing events while the bridge has requests pending. It always runs at least 5
        // passes and at most 100000.
        for (int i = 0; i < 100000 && (bridge.pendingRequests() > 0 || i < 5); ++i) {
            QCoreApplication::processEvents();
        }
    };

    session::DocumentOwner document(host::BridgeClient(&bridge, QStringLiteral("main")), clock);
    SessionEngine engine(clock, clock, host::BridgeClient(&bridge, QStringLiteral("main")), document,
                         &bus, true);
    // Only startDay and requestQuit are wired; this test triggers no other action.
    MainWindowActions actions;
    actions.startDay = [&] { engine.startDay(); };
    actions.requestQuit = [&](const QString& source) { engine.requestQuit(source); };
    MainWindow window(clock, clock, actions);
    SessionEngine::Ports ports;
    // The engine draws the screens through this window.
    ports.view = &window;
    engine.setPorts(ports);
    engine.start();
    settle();
    ASSERT_TRUE(engine.isReady());

    const auto label = [&](const char* id) {
        return ui::requireElement<QLabel>(&window, QString::fromLatin1(id))->text();
    };
    // Before the day starts, the full 55:00 interval shows as ready.
    EXPECT_EQ(label("sitting-timer"), "Ready: 55:00");

    ui::requireElement<QPushButton>(&window, QStringLiteral("start-btn"))->click();
    settle();
    EXPECT_EQ(label("sitting-timer"), "Next break in 55:00");
    // 55:00 minus 61 s gives the 53:59 checked below.
    clock.advance(61'000);
    settle();
    EXPECT_EQ(label("sitting-timer"), "Next break in 53:59");

    // A completed hold reaches the engine, which asks through the window's dialog.
    auto* stop = ui::requireElement<QPushButton>(&window, QStringLiteral("stop-btn"));
    QTest::mousePress(stop, Qt::LeftButton);
    clock.advance(2000);
    // The completed 2000 ms hold sends requestQuit to the engine, and the engine answers by
    // opening the window's confirmation.
    settle();
    EXPECT_TRUE(window.isQuitConfirmationOpen());
    // No closes the dialog, and the day goes on.
    ui::requireElement<QPushButton>(&window, QStringLiteral("quit-confirm-no-btn"))->click();
    EXPECT_FALSE(window.isQuitConfirmationOpen());

    // Brings the time since the start to 55:01, past the 55:00 interval, so the engine is in a
    // break.
    clock.advance(54 * 60 * 1000);
    settle();
    ASSERT_TRUE(engine.isBreak());
    EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral("sitting-screen"))->isHidden());
    EXPECT_TRUE(label("break-timer").startsWith("Break remaining: "));
    // The minimum break time is already 00:00, and so Resume is enabled.
    EXPECT_EQ(label("break-enforced-timer"), "Minimum break remaining: 00:00");
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("resume-btn"))->isEnabled());
}

}  // namespace
