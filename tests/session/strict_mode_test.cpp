// Strict mode, preference updates, previews and ending from outside, on the engine with a
// virtual clock and the real bridge over a temporary data folder.
#include "session_engine_fixture.h"

using namespace quorvel;
using namespace quorvel::session;
using quorvel::host::LogCapture;
using namespace quorvel::testing;

namespace {

class StrictEngineTest : public EngineTest {
protected:
    // Writes completedState with strictMode on, starts the day and runs 55 virtual minutes, which
    // the assertion requires to land in a strict break.
    void startStrictBreak() {
        writeState(completedState(R"({"strictMode": true})"));
        startEngine();
        engine->startDay();
        advance(55 * 60 * 1000);
        ASSERT_TRUE(engine->isStrictBreak());
    }
};

// All blocked paths share one counter, saved under session.strictModeBlockedBypassAttempts: window
// close 1, Ctrl+R 2 (its repeats add nothing), F5 3, Meta+Q 4, Ctrl+A none, context menu 5,
// settings 6, page unload 7, stop-button quit 8.
TEST_F(StrictEngineTest, EveryBlockedAttemptIsCountedShownAndSaved) {
    startStrictBreak();
    LogCapture log;
    // The close is refused outright instead of opening the quit confirmation, and the quitting
    // warning is shown.
    EXPECT_FALSE(engine->onCloseRequested());
    EXPECT_FALSE(view.pendingConfirmation) << "no dialog in a strict break";
    EXPECT_EQ(engine->strict().warning(), QString::fromLatin1(StrictModeGuard::kQuitting));
    // readState reads the saved file, so the count is already on disk after the first attempt.
    EXPECT_EQ(readState()["session"]["strictModeBlockedBypassAttempts"], 1);
    EXPECT_TRUE(log.contains(
        QStringLiteral("[strict-mode] blocked bypass attempt from window-close; total=1")));

    // Ctrl+R held down: one attempt, repeats swallowed only.
    EXPECT_TRUE(engine->strict().handleStrictKey(Qt::Key_R, Qt::ControlModifier, false));
    EXPECT_TRUE(engine->strict().handleStrictKey(Qt::Key_R, Qt::ControlModifier, true));
    EXPECT_TRUE(engine->strict().handleStrictKey(Qt::Key_R, Qt::ControlModifier, true));
    EXPECT_EQ(engine->strict().bypassAttempts(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("from shortcut-ctrl-r; total=2")));
    EXPECT_TRUE(engine->strict().handleStrictKey(Qt::Key_F5, Qt::NoModifier, false));
    EXPECT_TRUE(engine->strict().handleStrictKey(Qt::Key_Q, Qt::MetaModifier, false));
    EXPECT_TRUE(log.contains(QStringLiteral("from shortcut-meta-q; total=4")));
    EXPECT_FALSE(engine->strict().handleStrictKey(Qt::Key_A, Qt::ControlModifier, false));
    EXPECT_TRUE(engine->strict().handleContextMenuRequest());
    EXPECT_FALSE(engine->strict().mayOpenSettings());
    EXPECT_EQ(engine->strict().warning(), QString::fromLatin1(StrictModeGuard::kSettings));
    EXPECT_FALSE(engine->onPageAboutToUnload());
    // A quit request in a strict break is counted as the eighth attempt and never reaches
    // exitRequests.
    engine->requestQuit(QStringLiteral("stop-button-hold-keyboard"));
    EXPECT_EQ(engine->strict().bypassAttempts(), 8);
    EXPECT_EQ(readState()["session"]["strictModeBlockedBypassAttempts"], 8);
    EXPECT_EQ(exitRequests, 0);

    // A reset from settings reaches the saved state as zero.
    engine->onBypassCounterReset();
    EXPECT_EQ(readState()["session"]["strictModeBlockedBypassAttempts"], 0);
}

// The first refusal's five seconds would end at 5000 ms, yet at 7000 ms the general warning still
// shows because the second refusal at 3000 ms restarted it. At 8000 ms it expires and the text
// falls back to kForceQuitNotice.
TEST_F(StrictEngineTest, TheWarningStaysFiveSecondsAfterTheLastAttemptThenTheNoticeReturns) {
    writeState(R"({"preferences": {"strictMode": true},
                   "session": {"lastKnownState": "break", "premiumOnboardingCompleted": true}})");
    startEngine();
    engine->startDay();
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isStrictBreak());
    engine->strict().handleContextMenuRequest();
    advance(3000);
    engine->strict().handleContextMenuRequest();
    advance(4000);
    EXPECT_EQ(engine->sessionWarningText(), QString::fromLatin1(StrictModeGuard::kGeneral));
    advance(1000);
    EXPECT_EQ(engine->sessionWarningText(), QString::fromLatin1(SessionEngine::kForceQuitNotice));
}

// The confirmation is asked before the break begins. When it is answered after a strict break has
// started, it is refused and logged with the request's source plus -post-confirmation.
TEST_F(StrictEngineTest, AStrictBreakThatBeginsWhileTheQuitDialogIsOpenRefusesTheConfirmation) {
    writeState(completedState(R"({"strictMode": true})"));
    startEngine();
    engine->startDay();
    engine->requestQuit(QStringLiteral("stop-button-hold-pointer"));
    ASSERT_TRUE(view.pendingConfirmation);
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());
    LogCapture log;
    view.answer(true);
    settle();
    EXPECT_EQ(exitRequests, 0);
    EXPECT_TRUE(
        log.contains(QStringLiteral("from stop-button-hold-pointer-post-confirmation; total=1")));
}

TEST_F(StrictEngineTest, SettingsAreClosedWhenAStrictBreakBeginsOrStrictModeIsSwitchedOn) {
    startStrictBreak();
    EXPECT_TRUE(windows.calls.contains("closeSettingsWindow"));
    // The first engine is destroyed before the state is rewritten and a second engine is started.
    engine.reset();

    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    advance(55 * 60 * 1000);
    // From here on, only closes caused by the preference update should count.
    windows.calls.clear();
    // In a plain break, settings may open.
    EXPECT_TRUE(engine->strict().mayOpenSettings());
    model::Preferences strict;
    strict.strictMode = true;
    // Switching strictMode on during a break closes settings and locks them at once.
    engine->onPreferencesUpdated(model::toJson(strict));
    EXPECT_TRUE(windows.calls.contains("closeSettingsWindow"));
    EXPECT_FALSE(engine->strict().mayOpenSettings());
}

// A change made in another window reaches the engine through the document owner: the owner's
// one save is the save, and the engine only adopts it.
TEST_F(EngineTest, PreferenceChangesFromTheOwnerApplyLiveAndAreSavedOnce) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    advance(40 * 60 * 1000);
    int preferenceSignals = 0;
    int writes = 0;
    // A failed write adds 100, so a single failed write can't pass as the one successful write.
    QObject::connect(document.get(), &DocumentOwner::preferencesChanged,
                     [&]() { ++preferenceSignals; });
    QObject::connect(document.get(), &DocumentOwner::written,
                     [&](bool ok, const QString&) { writes += ok ? 1 : 100; });
    // These are saves made by the engine itself, and the count must not move when the owner saves.
    const int engineSaves = saves;

    // Shortening the interval below the elapsed time starts the break at the next update.
    document->changePreferences({{"sittingIntervalMinutes", 30}, {"breakReminderSound", "bell"}});
    settle();
    EXPECT_EQ(engine->preferences().sittingIntervalMinutes, 30);
    EXPECT_EQ(engine->preferences().breakReminderSound, "bell");
    EXPECT_EQ(preferenceSignals, 1);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(saves, engineSaves) << "the engine saved the change again";
    EXPECT_EQ(readState()["preferences"]["breakReminderSound"], "bell");
    // The owner's write keeps the engine's session fields, such as the state start time.
    EXPECT_EQ(readState()["session"]["stateStartedAtEpochMs"],
              static_cast<double>(engine->stateStartedAtEpochMs()))
        << "the session is the engine's own";
    // With 40 minutes sat and the interval now 30, the next tick one second later starts the
    // break.
    advance(1000);
    EXPECT_TRUE(engine->isBreak());
}

TEST_F(EngineTest, PreviewPlaysTheGivenSoundEvenWithRemindersOff) {
    writeState(completedState(R"({"breakReminderEnabled": false})"));
    startEngine();
    // The preview arrives as a bus event to main and plays with the given sound and volume, even
    // though breakReminderEnabled is false.
    bus.emitTo(QStringLiteral("main"), QStringLiteral("preview-reminder-sound"),
               {{"sound", "soft-chime"}, {"volumePercent", 40}, {"customSoundDataUrl", ""}});
    settle();
    ASSERT_EQ(tones.previews.size(), 1u);
    EXPECT_EQ(tones.previews[0].at("sound"), "soft-chime");
    EXPECT_EQ(tones.previews[0].at("volumePercent"), 40);
}

TEST_F(EngineTest, EndingFromOutsideDuringABreakRecordsAForceQuit) {
    writeState(completedState("{}"));
    startEngine();
    engine->startDay();
    advance(55 * 60 * 1000);
    bool done = false;
    // The callback runs once the termination save is done, and a break ended this way is saved as
    // a force quit.
    engine->saveOnExternalTermination([&]() { done = true; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(readState()["session"]["wasForceQuitDuringBreak"], true);
}

}  // namespace
