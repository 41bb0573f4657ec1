// The session engine on a virtual clock with the real bridge over a temporary data folder: the
// working day, the wall clock, saving, quitting and start-up.
#include "session_engine_fixture.h"

using namespace quorvel;
using namespace quorvel::session;
using quorvel::host::LogCapture;
using namespace quorvel::testing;

namespace {

TEST_F(EngineTest, AWholeWorkingDay) {
    writeState(completedState("{}"));
    startEngine();
    // Start-up: not started, sitting, saved once with the start-up values.
    EXPECT_FALSE(engine->hasStartedDay());
    EXPECT_EQ(engine->remainingSeconds(), 55 * 60);
    auto doc = readState();
    EXPECT_EQ(doc["session"]["lastKnownState"], "sitting");
    EXPECT_EQ(doc["session"]["wasForceQuitDuringBreak"], false);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(onboarding.opens.isEmpty());

    engine->startDay();
    settle();
    EXPECT_TRUE(engine->hasStartedDay());
    EXPECT_TRUE(engine->isCompactMode());
    EXPECT_TRUE(windows.calls.contains("enterCompactMode"));
    EXPECT_EQ(saves, 2);

    // 50 minutes in: the reminder shows for 4 seconds with one tone.
    advance(50 * 60 * 1000);
    EXPECT_EQ(engine->remainingSeconds(), 5 * 60);
    EXPECT_EQ(engine->upcomingBreakReminderMessage(), QStringLiteral("Break in 5 minutes"));
    EXPECT_EQ(tones.reminders, 1);
    advance(4000);
    EXPECT_TRUE(engine->upcomingBreakReminderMessage().isEmpty());
    EXPECT_EQ(tones.reminders, 1);
    EXPECT_EQ(saves, 2) << "an autosave with nothing new writes nothing";

    // 55 minutes: the break begins, counted as started and saved as a break.
    windows.calls.clear();
    advance(296 * 1000);
    ASSERT_TRUE(engine->isBreak());
    EXPECT_EQ(engine->breakDurationSeconds(), 300);
    EXPECT_EQ(engine->enforcedBreakRemainingSeconds(), 0) << "relaxed enforcement";
    EXPECT_TRUE(windows.calls.contains("startBreakEnforcer"));
    EXPECT_EQ(engine->motivationMessage(), QStringLiteral("message 1"));
    EXPECT_TRUE(routines.calls.contains("applyBreakPlan:routines.hydration"));
    doc = readState();
    EXPECT_EQ(doc["session"]["lastKnownState"], "break");
    EXPECT_EQ(doc["session"]["wasForceQuitDuringBreak"], true);
    EXPECT_EQ(doc["stats"]["totalBreaksStarted"], 1);
    EXPECT_EQ(doc["stats"]["totalBreaksCompleted"], 0);

    // The break counts down to zero and stays.
    advance(300 * 1000);
    EXPECT_EQ(engine->remainingSeconds(), 0);
    EXPECT_TRUE(engine->isBreak());

    // Resume: completed with the elapsed seconds (more than planned), back to the compact timer.
    windows.calls.clear();
    engine->resumeWork();
    engine->resumeWork();  // a second activation counts nothing more
    settle();
    EXPECT_FALSE(engine->isBreak());
    EXPECT_TRUE(windows.calls.contains("exitBreakWindowState"));
    EXPECT_TRUE(windows.calls.contains("applyCompactWindowMode"));
    doc = readState();
    EXPECT_EQ(doc["stats"]["totalBreaksCompleted"], 1);
    EXPECT_EQ(doc["session"]["lastKnownState"], "sitting");
    EXPECT_EQ(doc["session"]["wasForceQuitDuringBreak"], false);

    // Quit through the confirmation: saved, exit requested.
    engine->requestQuit(QStringLiteral("stop-button-hold-pointer"));
    view.answer(true);
    settle();
    EXPECT_TRUE(engine->isQuitting());
    EXPECT_EQ(exitRequests, 1);
    EXPECT_FALSE(view.quitEnabled);
    EXPECT_EQ(tones.releases, 1);
    EXPECT_TRUE(windows.calls.contains("prepareForExit"));
}

TEST_F(EngineTest, CountdownNeverRunsBackwardsWhenTheClockIsSetBack) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    advance(100 * 1000);
    ASSERT_EQ(engine->remainingSeconds(), 55 * 60 - 100);
    clock.jumpWallClock(-10 * 60 * 1000);
    engine->syncClock(QStringLiteral("drift-heartbeat"));
    EXPECT_EQ(engine->remainingSeconds(), 55 * 60 - 100);
    advance(5 * 60 * 1000);
    EXPECT_EQ(engine->remainingSeconds(), 55 * 60 - 100) << "held until the clock passes again";
    advance(5 * 60 * 1000 + 5000);
    EXPECT_EQ(engine->remainingSeconds(), 55 * 60 - 105);
}

// The ticker's count of seconds decides nothing: the wall clock alone ends the sitting interval.
TEST_F(EngineTest, TheBreakBeginsWhenTheWallClockSaysSoNotWhenTheTickCountRunsOut) {
    struct Case {
        const char* name;
        std::function<void()> midway;  // at minute 40
        qint64 breakAtMs;              // steady time after Start day
    };
    const std::vector<Case> cases = {
        {"interval lengthened to 90 minutes",
         [this]() {
             engine->onPreferencesUpdated(model::Json{{"sittingIntervalMinutes", 90}});
         },
         90LL * 60 * 1000},
        {"clock set back ten minutes", [this]() { clock.jumpWallClock(-10 * 60 * 1000); },
         65LL * 60 * 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeState(completedState("{}"));
        startEngine();
        tones.reminders = 0;
        engine->startDay();
        advance(40 * 60 * 1000);
        c.midway();
        advance(c.breakAtMs - 40 * 60 * 1000 - 5 * 60 * 1000 - 1000);
        EXPECT_FALSE(engine->isBreak());
        EXPECT_EQ(engine->remainingSeconds(), 5 * 60 + 1);
        EXPECT_EQ(tones.reminders, 0);
        advance(1000);
        EXPECT_EQ(engine->upcomingBreakReminderMessage(), QStringLiteral("Break in 5 minutes"))
            << "the reminder fires for the new end";
        EXPECT_EQ(tones.reminders, 1);
        advance(5 * 60 * 1000 - 1000);
        EXPECT_FALSE(engine->isBreak());
        EXPECT_EQ(engine->remainingSeconds(), 1);
        advance(1000);
        EXPECT_TRUE(engine->isBreak());
        engine.reset();
    }
}

// The countdown's seconds are whole seconds from the phase start on the wall clock: after the
// wall clock leaps (corrected by a time server) the break still begins on its due instant, not
// up to a second later at the next tick of a timer that kept the old pace.
TEST_F(EngineTest, TheBreakBeginsOnItsDueInstantAfterTheWallClockLeaps) {
    for (const qint64 leapMs : {400, -300, 999}) {
        SCOPED_TRACE(leapMs);
        writeState(completedState("{}"));
        startEngine();
        engine->startDay();
        const qint64 dueAt = clock.nowMs() + 55LL * 60 * 1000;
        advance(40 * 60 * 1000 + 250);
        clock.jumpWallClock(leapMs);
        advance(dueAt - clock.nowMs() - 1);
        EXPECT_FALSE(engine->isBreak());
        advance(1);
        EXPECT_TRUE(engine->isBreak()) << "at the due instant";
        engine.reset();
    }
}

// The break's windows are made ready in the last ten seconds of the interval, not at its end.
// The window manager takes its time to make the break's windows full screen: it is asked first,
// and works on them while the break screen is drawn.
TEST_F(EngineTest, TheBreakWindowsAreAskedForBeforeTheBreakScreenIsDrawn) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    settle();
    std::vector<bool> enforcerAtBreakRenders;
    view.onRender = [&](const SessionEngine& e) {
        if (e.isBreak()) enforcerAtBreakRenders.push_back(windows.enforcerRunning);
    };
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());
    ASSERT_FALSE(enforcerAtBreakRenders.empty());
    EXPECT_TRUE(enforcerAtBreakRenders.front()) << "the first break render came before the ask";
}

TEST_F(EngineTest, TheBreakIsPreparedInTheLastSecondsOfTheInterval) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    advance(55 * 60 * 1000 - 11 * 1000);
    EXPECT_EQ(windows.breakPreparations, 0);
    advance(1000);
    EXPECT_EQ(windows.breakPreparations, 1) << "ten seconds before the break";
    advance(9 * 1000);
    EXPECT_FALSE(engine->isBreak());
    EXPECT_EQ(windows.breakPreparations, 10);
    advance(1000);
    ASSERT_TRUE(engine->isBreak());
    advance(60 * 1000);
    EXPECT_EQ(windows.breakPreparations, 10) << "none during the break";
}

// A break countdown whose tick count ran out early (clock set back) keeps counting to zero
// second by second instead of waiting for the heartbeat.
TEST_F(EngineTest, ABreakCountdownKeepsTickingAfterTheClockIsSetBack) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    engine->enterBreak();
    ASSERT_TRUE(engine->isBreak());
    advance(60 * 1000);
    clock.jumpWallClock(-60 * 1000);
    ASSERT_EQ(engine->breakDurationSeconds(), 300);
    advance(240 * 1000);  // 300 ticks are spent; the wall clock says 60 s are left
    EXPECT_EQ(engine->remainingSeconds(), 60);
    advance(1000);
    EXPECT_EQ(engine->remainingSeconds(), 59) << "one second later, not at the next heartbeat";
    advance(59 * 1000);
    EXPECT_EQ(engine->remainingSeconds(), 0);
}

// When the exit command cannot be delivered, the process still ends, after the save, and the
// engine does not come back to life drawing into a closing window.
TEST_F(EngineTest, AFailedExitCommandEndsTheProcessAfterTheSave) {
    writeState(completedState("{}"));
    startEngine();
    int ended = 0;
    SessionEngine::Ports withExit = ports();
    withExit.endProcess = [&ended]() { ++ended; };
    engine->setPorts(withExit);
    bridge.registerCommand(QStringLiteral("exit_app"), {},
                           [](const model::Json&, host::CommandBridge::ReplyFn reply) {
                               reply(host::BridgeReply::failure(QStringLiteral("no event loop")));
                           });
    engine->startDay();
    settle();
    LogCapture log;
    engine->requestQuit(QStringLiteral("stop-button-hold-pointer"));
    view.answer(true);
    settle();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[app] exit_app failed, ending the process")));
    EXPECT_TRUE(engine->isQuitting()) << "quitting is not undone";
    EXPECT_EQ(readState()["session"]["wasForceQuitDuringBreak"], false);
    const int rendersBefore = view.renders;
    advance(60 * 1000);
    EXPECT_EQ(view.renders, rendersBefore) << "no timer redraws after the exit";
}

// Both focus notifications keep the compact timer in view (compact and sitting only) and bring
// the countdown in line with the wall clock.
TEST_F(EngineTest, WindowFocusAndPageFocusKeepTheCompactTimerVisible) {
    struct Case {
        const char* name;
        std::function<void()> focus;
        const char* logLine;
    };
    const std::vector<Case> cases = {
        {"window focus", [this]() { engine->onMainWindowFocusChanged(true); },
         "[lifecycle] app focus changed: focused"},
        {"page focus", [this]() { engine->onPageFocus(); }, "[lifecycle] window focus event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeState(completedState("{}"));
        startEngine();
        windows.calls.clear();
        c.focus();
        EXPECT_FALSE(windows.calls.contains("keepCompactVisible")) << "not before the day starts";
        engine->startDay();
        advance(1000);
        clock.jumpWallClock(60 * 1000);
        windows.calls.clear();
        LogCapture log;
        c.focus();
        EXPECT_TRUE(windows.calls.contains("keepCompactVisible"));
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logLine)));
        EXPECT_EQ(engine->remainingSeconds(), 55 * 60 - 61) << "synced with the wall clock";
        engine->enterBreak();
        windows.calls.clear();
        c.focus();
        EXPECT_FALSE(windows.calls.contains("keepCompactVisible")) << "not during a break";
        engine.reset();
    }
}

// A save that fails shows in the warning line (over the force-quit notice, under a strict
// warning) until a save succeeds again.
TEST_F(EngineTest, AFailingSaveShowsInTheWarningLineUntilASaveSucceeds) {
    writeState(
        R"({"session": {"premiumOnboardingCompleted": true, "wasForceQuitDuringBreak": true}})");
    startEngine();
    ASSERT_EQ(engine->sessionWarningText(), QString::fromLatin1(SessionEngine::kForceQuitNotice));
    engine->startDay();
    settle();
    // The document's place is taken by a folder: every save fails.
    ASSERT_TRUE(QFile::remove(env.statePath()));
    ASSERT_TRUE(QDir().mkpath(env.statePath()));
    const int rendersBefore = view.renders;
    advance(10 * 1000);  // autosave
    EXPECT_TRUE(engine->sessionWarningText().startsWith(
        QStringLiteral("Quorvel can't save your progress: Failed writing persisted file")))
        << engine->sessionWarningText().toStdString();
    EXPECT_GT(view.renders, rendersBefore) << "the warning is drawn when it appears";
    advance(10 * 1000);
    EXPECT_FALSE(engine->saveFailure().isEmpty()) << "still failing";

    ASSERT_TRUE(QDir(env.statePath()).removeRecursively());
    advance(10 * 1000);
    EXPECT_TRUE(engine->saveFailure().isEmpty());
    EXPECT_EQ(engine->sessionWarningText(), QString::fromLatin1(SessionEngine::kForceQuitNotice))
        << "gone after the next successful save";
    EXPECT_EQ(readState()["session"]["lastKnownState"], "sitting");
}

TEST_F(EngineTest, SleepingThroughTheEndOfTheIntervalStartsTheBreakOnWake) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    advance(1000);
    clock.jumpWallClock(2 * 60 * 60 * 1000);  // no timer ran while asleep
    LogCapture log;
    engine->onMainWindowFocusChanged(true);
    EXPECT_TRUE(engine->isBreak());
    EXPECT_TRUE(log.contains(
        QStringLiteral("[timer] app-focus: sitting interval elapsed, entering break")));
    EXPECT_EQ(engine->stats().totalBreaksStarted, 1);
}

TEST_F(EngineTest, APlannedBreakOf255SecondsCountsFrom0415AndSavesOnceAtZero) {
    writeState(completedState("{}", R"({"totalBreaksStarted": 20, "totalBreaksCompleted": 12})"));
    startEngine();
    engine->startDay();
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());
    EXPECT_EQ(engine->remainingSeconds(), 255);
    EXPECT_TRUE(routines.calls.contains("applyBreakPlan:routines.eyes"));
    advance(254 * 1000);
    EXPECT_EQ(engine->remainingSeconds(), 1);
    const int before = saves;
    advance(1000);
    EXPECT_EQ(engine->remainingSeconds(), 0);
    EXPECT_EQ(saves, before + 1);
    advance(3000);  // no autosave is due yet; nothing else saves at zero
    EXPECT_EQ(saves, before + 1);
}

// A sitting hour writes nothing new every ten seconds; a state file that went missing is back
// within ten seconds, as the engine holds it.
TEST_F(EngineTest, TheAutosaveRewritesOnlyWhatIsMissing) {
    writeState(completedState("{}", R"({"totalBreaksStarted": 4})"));
    startEngine();
    engine->startDay();
    settle();
    const int before = saves;
    const QByteArray written = readFileBytes(env.statePath());
    advance(60'000);
    EXPECT_EQ(saves, before);
    EXPECT_EQ(readFileBytes(env.statePath()), written);

    ASSERT_TRUE(QFile::remove(env.statePath()));
    advance(10'000);
    EXPECT_EQ(saves, before + 1);
    const auto doc = readState();
    EXPECT_EQ(doc["stats"]["totalBreaksStarted"], 4);
    EXPECT_EQ(doc["session"]["lastSavedAtEpochMs"], clock.nowMs());
}

// The redraw every second copies the preferences; the custom sound itself (megabytes of it)
// stays with the engine, which plays it, and the name stays with both.
TEST_F(EngineTest, TheShownPreferencesLeaveTheCustomSoundOut) {
    const std::string sound = "data:audio/wav;base64," + std::string(4096, 'A');
    writeState(completedState(R"({"breakReminderSound": "custom",
        "breakReminderCustomSoundDataUrl": ")" + sound + R"(",
        "breakReminderCustomSoundFileName": "bell.wav"})"));
    startEngine();
    const auto check = [&](const char* when, int sittingMinutes) {
        SCOPED_TRACE(when);
        EXPECT_EQ(engine->preferences().breakReminderCustomSoundDataUrl, sound);
        const model::Preferences& shown = engine->shownPreferences();
        EXPECT_TRUE(shown.breakReminderCustomSoundDataUrl.empty());
        EXPECT_EQ(shown.breakReminderCustomSoundFileName, "bell.wav");
        EXPECT_EQ(shown.breakReminderSound, "custom");
        EXPECT_EQ(shown.sittingIntervalMinutes, sittingMinutes);
        model::Preferences withSound = shown;
        withSound.breakReminderCustomSoundDataUrl = sound;
        EXPECT_EQ(withSound, engine->preferences()) << "nothing else differs";
    };
    check("loaded", 55);
    model::Json update = model::toJson(engine->preferences());
    update["sittingIntervalMinutes"] = 90;
    engine->onPreferencesUpdated(update);
    settle();
    check("updated", 90);
}

TEST_F(EngineTest, EnforcedMinimumFollowsTheRelaxedSwitch) {
    struct Case {
        bool relaxed;
        std::int64_t enforced;
    };
    for (const Case c : {Case{true, 0}, Case{false, 90}}) {
        SCOPED_TRACE(c.relaxed);
        writeState(completedState(R"({"minimumEnforcedBreakSeconds": 90})"));
        startEngine(c.relaxed);
        engine->startDay();
        advance(55 * 60 * 1000);
        ASSERT_TRUE(engine->isBreak());
        EXPECT_EQ(engine->enforcedBreakRemainingSeconds(), c.enforced);
        engine->resumeWork();
        settle();
        EXPECT_EQ(engine->isBreak(), c.enforced > 0);
        if (c.enforced > 0) {
            advance(90 * 1000);
            EXPECT_EQ(engine->enforcedBreakRemainingSeconds(), 0);
            engine->resumeWork();
            settle();
            EXPECT_FALSE(engine->isBreak());
        }
        EXPECT_EQ(engine->stats().totalBreaksCompleted, 1);
        engine.reset();
    }
}

TEST_F(EngineTest, ResumingAtOnceCreditsThePlannedDuration) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());
    engine->resumeWork();
    EXPECT_EQ(engine->stats().totalCompletedBreakSeconds, 300);
}

TEST_F(EngineTest, AStatisticsResetDuringABreakStillCountsItWithElapsedSecondsOnly) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());
    advance(42 * 1000);
    LogCapture log;
    engine->onStatsResetRequested();
    EXPECT_TRUE(log.contains(QStringLiteral("[stats] reset requested from stats window")));
    EXPECT_EQ(engine->stats().totalBreaksStarted, 0);
    engine->resumeWork();
    EXPECT_EQ(engine->stats().totalBreaksCompleted, 1);
    EXPECT_EQ(engine->stats().totalCompletedBreakSeconds, 42);
    const int hour = model::localHourAt(clock.nowMs());
    EXPECT_EQ(engine->stats().breakCompletionsByHour.at(static_cast<std::size_t>(hour)), 1);
}

TEST_F(EngineTest, ManualBreakBecomesAvailableExactlyAtTheThreshold) {
    writeState(completedState(R"({"manualBreakStartThresholdMinutes": 10})"));
    startEngine();
    EXPECT_FALSE(engine->isManualBreakAvailable()) << "not before the day starts";
    engine->startDay();
    advance((55 * 60 - 601) * 1000);
    EXPECT_EQ(engine->remainingSeconds(), 601);
    EXPECT_FALSE(engine->isManualBreakAvailable());
    advance(1000);
    EXPECT_EQ(engine->remainingSeconds(), 600);
    EXPECT_TRUE(engine->isManualBreakAvailable());
}

TEST_F(EngineTest, QuittingFromANonStrictBreakIsOrderlyAndDoesNotCountTheBreak) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());
    EXPECT_FALSE(engine->onCloseRequested()) << "the close becomes a quit request";
    view.answer(true);
    const auto doc = readState();
    EXPECT_EQ(doc["session"]["lastKnownState"], "break");
    EXPECT_EQ(doc["session"]["wasForceQuitDuringBreak"], false);
    EXPECT_EQ(doc["stats"]["totalBreaksCompleted"], 0);
    EXPECT_EQ(exitRequests, 1);
    EXPECT_TRUE(engine->onCloseRequested()) << "closing is allowed while quitting";
}

TEST_F(EngineTest, NoQuitQuestionOutlivesABreak) {
    writeState(completedState("{}"));
    startEngine();
    QStringList declined;
    QObject::connect(engine.get(), &SessionEngine::quitDeclined,
                     [&declined](const QString& source) { declined << source; });
    engine->startDay();
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());

    // Asked by a close during the break, still open when the break is resumed behind it.
    EXPECT_FALSE(engine->onCloseRequested());
    ASSERT_TRUE(view.pendingConfirmation);
    engine->resumeWork();
    ASSERT_FALSE(engine->isBreak());
    EXPECT_FALSE(view.pendingConfirmation) << "the question is closed with the break";
    EXPECT_EQ(declined, QStringList{"window-close"});
    EXPECT_FALSE(engine->isQuitting());

    // The next break asks nothing by itself; a new close asks afresh.
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());
    EXPECT_FALSE(view.pendingConfirmation);
    EXPECT_FALSE(engine->onCloseRequested());
    EXPECT_TRUE(view.pendingConfirmation) << "a new close asks again";
    view.answer(false);
    engine->resumeWork();

    // Asked while sitting, it stays open into the break, and ends with that break.
    engine->requestQuit(QStringLiteral("stop-button-hold-pointer"));
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());
    ASSERT_TRUE(view.pendingConfirmation);
    engine->resumeWork();
    EXPECT_FALSE(view.pendingConfirmation);
    EXPECT_EQ(declined.size(), 3);
    EXPECT_EQ(declined.last(), "stop-button-hold-pointer");
    EXPECT_EQ(exitRequests, 0);
}

TEST_F(EngineTest, AForceQuitDuringABreakIsReportedAtTheNextStartOnly) {
    writeState(R"({"session": {"lastKnownState": "break", "premiumOnboardingCompleted": true}})");
    startEngine();
    EXPECT_EQ(engine->sessionWarningText(), QString::fromLatin1(SessionEngine::kForceQuitNotice));
    EXPECT_FALSE(engine->isBreak());
    EXPECT_FALSE(engine->hasStartedDay());
    EXPECT_EQ(readState()["session"]["wasForceQuitDuringBreak"], false);
    engine.reset();
    startEngine();
    EXPECT_TRUE(engine->sessionWarningText().isEmpty());
}

TEST_F(EngineTest, StartDayPressedWhileTheDocumentLoadsStartsTheDayOnceLoaded) {
    writeState(completedState("{}"));
    makeEngine();
    engine->setPorts(ports());
    engine->start();
    engine->startDay();  // before the load reply has arrived
    EXPECT_FALSE(engine->hasStartedDay());
    settle();
    EXPECT_TRUE(engine->hasStartedDay());
    EXPECT_EQ(engine->remainingSeconds(), 55 * 60);
}

TEST_F(EngineTest, ExpandWhileTheDaysCompactTimerIsLaidOutIsKept) {
    writeState(completedState("{}"));
    startEngine();
    // The window manager leaves compact mode through the engine, as "Expand" does.
    windows.whileEnteringCompactMode = [this]() { engine->setCompactMode(false); };
    engine->startDay();
    EXPECT_TRUE(engine->hasStartedDay());
    EXPECT_FALSE(engine->isCompactMode()) << "the start of the day raised it again";
    EXPECT_FALSE(windows.calls.contains("applyCompactWindowMode"))
        << windows.calls.join(QLatin1Char(' ')).toStdString();
}

TEST_F(EngineTest, FirstRunOpensTheWizardWhichBlocksStartDay) {
    startEngine();
    EXPECT_EQ(onboarding.opens, QList<bool>{false});
    engine->startDay();
    EXPECT_FALSE(engine->hasStartedDay());
    onboarding.openNow = false;
    engine->finishOnboarding(std::nullopt);
    engine->startDay();
    EXPECT_TRUE(engine->hasStartedDay());
    EXPECT_EQ(readState()["session"]["premiumOnboardingCompleted"], true);
}

TEST_F(EngineTest, FinishedSetupAdoptsAndSavesItsPreferencesWithoutSendingThem) {
    startEngine();
    model::Preferences chosen;
    chosen.strictMode = true;
    chosen.breakReminderSound = "bell";
    chosen.breakReminderVolumePercent = 250;  // normalised on the way in
    int sent = 0;
    QObject context;
    windowSystem.addExisting([] {
        host::WindowSpec stats;
        stats.label = QStringLiteral("stats");
        return stats;
    }());
    bus.listen(QStringLiteral("stats"), QStringLiteral("preferences-updated"), &context,
               [&sent](const model::Json&) { ++sent; });
    engine->finishOnboarding(chosen);
    EXPECT_TRUE(engine->preferences().strictMode);
    EXPECT_EQ(engine->preferences().breakReminderVolumePercent, 100);
    const auto doc = readState();
    EXPECT_EQ(doc["preferences"]["breakReminderSound"], "bell");
    EXPECT_EQ(doc["preferences"]["strictMode"], true);
    EXPECT_EQ(doc["session"]["premiumOnboardingCompleted"], true);
    EXPECT_EQ(sent, 0) << "the other windows read the document";
}

}  // namespace
