/*
 * Tests SettingsController on top of the SettingsTest surroundings. The controller is built on the
 * run's DocumentOwner, the bus and the virtual clock, and its status changes are recorded in
 * order. apply merges and normalises preferences and has the document owner write them, with the
 * status moving from "Saving..." to "Saved" and clearing after kSavedStatusMs, or sticking at
 * "Failed to save". The remaining tests cover the bypass counter reset, the quick setup request to
 * the main window, and the pure helpers in settings_rules.
 */
#include "settings_fixture.h"
#include "settings_window/settings_controller.h"
#include "settings_window/settings_rules.h"
#include "session/session_engine.h"

#include <cmath>

using namespace quorvel;
using namespace quorvel::settings_window;
using namespace quorvel::testing;

namespace {

using Tone = SettingsStatus::Tone;

// Adds the controller under test and every status it has reported, in order.
struct ControllerTest : SettingsTest {
    std::unique_ptr<SettingsController> controller;
    std::vector<SettingsStatus> statuses;

    // Creates a document owner only when none exists, so a test that built one first, together
    // with an engine on it, shares it with the controller. The status recorder is connected before
    // start so statuses emitted while starting are captured.
    void start() {
        if (!document) newDocument();
        controller = std::make_unique<SettingsController>(*document, &bus, clock);
        QObject::connect(controller.get(), &SettingsController::statusChanged,
                         [this]() { statuses.push_back(controller->status()); });
        controller->start();
        settle();
    }
};

TEST_F(ControllerTest, AChangeIsNormalisedAndSavedOnceByTheDocumentOwner) {
    writeState(R"({"preferences": {"sittingIntervalMinutes": 40}, "session": {}, "stats": {}})");
    start();
    EXPECT_EQ(controller->preferences().sittingIntervalMinutes, 40);

    // 200 is lowered to 120 and a break length of 0 is raised to 0.1, as the written file shows.
    // The status reads "Saving..." right after apply, before anything settles.
    const model::Preferences merged =
        controller->apply({{"sittingIntervalMinutes", 200}, {"breakLengthMinutes", 0}});
    EXPECT_EQ(merged.sittingIntervalMinutes, 120);
    EXPECT_EQ(controller->status(), (SettingsStatus{QStringLiteral("Saving..."), Tone::Neutral}));
    // readState settles the bridge first, so the write finishes and the status reaches "Saved" by
    // the last check.
    const model::Json doc = readState();
    EXPECT_EQ(doc["preferences"]["sittingIntervalMinutes"], 120);
    EXPECT_EQ(doc["preferences"]["breakLengthMinutes"], 0.1);
    EXPECT_EQ(controller->preferences().sittingIntervalMinutes, 120);
    EXPECT_EQ(document->preferences().sittingIntervalMinutes, 120);
    EXPECT_EQ(documentWrites, 1);
    EXPECT_TRUE(mainEvents.empty()) << "the main window follows the owner, not the bus";
    EXPECT_EQ(controller->status(), (SettingsStatus{QStringLiteral("Saved"), Tone::Success}));
}

// The two applies run back to back without settling, so both writes are still pending together.
// Only the newer one may report "Saved", while both writes succeed.
TEST_F(ControllerTest, TwoQuickChangesShowOneSavedThatHidesAfterFiveSeconds) {
    writeState(R"({"preferences": {}})");
    start();
    statuses.clear();
    controller->apply({{"breakLengthMinutes", 7}});
    controller->apply({{"breakLengthMinutes", 9}});
    settle();
    int saved = 0;
    for (const SettingsStatus& s : statuses) saved += s.text == QLatin1String("Saved") ? 1 : 0;
    EXPECT_EQ(saved, 1) << "only the newest save reports";
    EXPECT_EQ(readState()["preferences"]["breakLengthMinutes"], 9) << "the newest change wins";
    EXPECT_EQ(documentWrites, 2);

    // "Saved" must still show one millisecond before kSavedStatusMs and be gone exactly at it.
    clock.advance(SettingsController::kSavedStatusMs - 1);
    EXPECT_EQ(controller->status().text, "Saved");
    clock.advance(1);
    EXPECT_TRUE(controller->status().text.isEmpty());
}

// One writer: a change from this window is applied over the running session, as the engine
// holds it now (a break started, its statistics credited), and the engine takes the new
// preferences without saving them again.
TEST_F(ControllerTest, AChangeKeepsTheEnginesSessionAndStatistics) {
    // The engine shares the document owner with the controller, so both work on one in-memory
    // document.
    writeState(R"({"preferences": {}, "session": {"strictModeBlockedBypassAttempts": 1,
                   "premiumOnboardingCompleted": true}, "stats": {"totalBreaksCompleted": 3}})");
    newDocument();
    session::SessionEngine engine(clock, clock, host::BridgeClient(&bridge, QStringLiteral("main")),
                                  *document, &bus, /*relaxedEnforcement=*/true);
    int engineSaves = 0;
    QObject::connect(&engine, &session::SessionEngine::saved, [&](bool) { ++engineSaves; });
    engine.start();
    settle();
    start();
    engine.startDay();
    clock.advance(55 * 60 * 1000);
    settle();
    // The test stops here if advancing 55 minutes did not bring the engine into a break.
    ASSERT_TRUE(engine.isBreak());
    // This raises the stored bypass count from 1 to 2, so the check after apply proves the
    // engine's count was kept.
    engine.strict().recordBypassAttempt(QStringLiteral("test"), QStringLiteral("refused"));
    settle();
    // Baselines taken after the engine's own saves, so only the effects of apply are counted.
    const int savesBefore = engineSaves;
    const int writesBefore = documentWrites;

    controller->apply({{"breakReminderSound", "bell"}});
    settle();
    const model::Json doc = readState();
    EXPECT_EQ(doc["preferences"]["breakReminderSound"], "bell");
    EXPECT_EQ(doc["session"]["lastKnownState"], "break");
    // The stored epoch is compared as a double because that is how the JSON holds the number.
    EXPECT_EQ(doc["session"]["stateStartedAtEpochMs"],
              static_cast<double>(engine.stateStartedAtEpochMs()));
    EXPECT_EQ(doc["session"]["strictModeBlockedBypassAttempts"], 2);
    EXPECT_EQ(doc["stats"]["totalBreaksStarted"], engine.stats().totalBreaksStarted);
    EXPECT_EQ(doc["stats"]["totalBreaksCompleted"], 3);
    EXPECT_EQ(engine.preferences().breakReminderSound, "bell");
    EXPECT_EQ(documentWrites - writesBefore, 1) << "one change, one write";
    EXPECT_EQ(engineSaves, savesBefore) << "the engine does not save the change again";
    EXPECT_EQ(controller->bypassAttempts(), 2) << "the note follows the running session";
}

TEST_F(ControllerTest, AFailedSaveSaysSoAndStays) {
    writeState(R"({"preferences": {}})");
    start();
    // The data folder becomes a file: the next write cannot happen.
    const QString folder = QFileInfo(env.statePath()).path();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    controller->apply({{"strictMode", true}});
    settle();
    EXPECT_EQ(controller->status(), (SettingsStatus{QStringLiteral("Failed to save"), Tone::Error}));
    // documentWrites counts only successful writes, so a failure leaves it at 0.
    EXPECT_EQ(documentWrites, 0);
    // A minute is well past kSavedStatusMs, so the error must outlast the time that clears
    // "Saved".
    clock.advance(60'000);
    EXPECT_EQ(controller->status().text, "Failed to save") << "an error is not cleared";
    // The change stays held for the running app; the next save tries to write it again.
    EXPECT_TRUE(document->preferences().strictMode);
}

TEST_F(ControllerTest, BypassCounterResetZeroesOnlyThatField) {
    writeState(R"({"preferences": {"strictMode": true},
                   "session": {"strictModeBlockedBypassAttempts": 3, "lastKnownState": "break"}})");
    start();
    EXPECT_EQ(controller->bypassAttempts(), 3);
    // The status is checked before readState settles the bridge, and again after it.
    controller->resetBypassCounter();
    EXPECT_EQ(controller->status().text, "Resetting counter...");
    const model::Json doc = readState();
    EXPECT_EQ(doc["session"]["strictModeBlockedBypassAttempts"], 0);
    EXPECT_EQ(doc["session"]["lastKnownState"], "break");
    EXPECT_EQ(doc["preferences"]["strictMode"], true);
    EXPECT_EQ(controller->bypassAttempts(), 0);
    EXPECT_EQ(documentWrites, 1);
    EXPECT_EQ(controller->status().text, "Counter reset");
}

TEST_F(ControllerTest, QuickSetupReplayAsksTheMainWindowOrSaysItCannot) {
    start();
    controller->replayQuickSetup();
    settle();
    EXPECT_EQ(controller->status().text, "Opening quick setup in main window...");
    EXPECT_EQ(eventCount("premium-onboarding-requested"), 1);

    windowSystem.close(QStringLiteral("main"));
    // With the main window closed, the failure is reported at once, without settling.
    controller->replayQuickSetup();
    EXPECT_EQ(controller->status(),
              (SettingsStatus{QStringLiteral("Unable to open quick setup right now."), Tone::Error}));
}

TEST(SettingsRules, EarlyBreakThresholdFollowsTheSittingInterval) {
    struct Case {
        double sitting;
        double threshold;
        bool enabled;
        int cap;
        int value;
        const char* note;
    };
    const std::vector<Case> cases = {
        {55, 10, true, 30, 10, "Start break now becomes available at 10 minute(s) remaining or less."},
        {20, 25, true, 20, 20, "Start break now becomes available at 20 minute(s) remaining or less."},
        {1, 10, true, 1, 1, "Threshold is locked to 1 minute because your sitting timer is very short."},
        {0.1, 3, true, 1, 1, "Threshold is locked to 1 minute because your sitting timer is very short."},
        {12.9, 12.6, true, 12, 12, "Start break now becomes available at 12 minute(s) remaining or less."},
        {55, std::nan(""), true, 30, 1, "Start break now becomes available at 1 minute(s) remaining or less."},
        {55, 10, false, 30, 10, "Early manual break start is off. Enable it to show the Start break now button near cycle end."},
    };
    for (const Case& c : cases) {
        const EarlyBreakRules rules = earlyBreakRules(c.sitting, c.threshold, c.enabled);
        EXPECT_EQ(rules.cap, c.cap) << c.sitting;
        EXPECT_EQ(rules.max, c.cap);
        EXPECT_EQ(rules.threshold, c.value) << c.sitting << " " << c.threshold;
        EXPECT_EQ(rules.fieldEnabled, c.enabled);
        EXPECT_EQ(rules.note, QString::fromUtf8(c.note));
    }
}

// The first colour maps to the second when the flag is true, even with surrounding spaces, and the
// lowercase counterpart maps back when it is false. Letter case is ignored when matching, and any
// other colour passes through unchanged. hexLabel uppercases hex values and leaves names as they
// are. An unknown mode falls back to "balanced", a missing error gets the generic text, and a
// negative bypass count is shown as 0.
TEST(SettingsRules, ColoursFollowTheThemeOnlyWhenTheyAreTheDefaultInk) {
    EXPECT_EQ(adjustColorToTheme(QStringLiteral("#111827"), true), "#f8fafc");
    EXPECT_EQ(adjustColorToTheme(QStringLiteral(" #111827 "), true), "#f8fafc");
    EXPECT_EQ(adjustColorToTheme(QStringLiteral("#F8FAFC"), false), "#111827");
    EXPECT_EQ(adjustColorToTheme(QStringLiteral("#111827"), false), "#111827");
    EXPECT_EQ(adjustColorToTheme(QStringLiteral("#ff0066"), true), "#ff0066");
    EXPECT_EQ(hexLabel(QStringLiteral("#f8fafc")), "#F8FAFC");
    EXPECT_EQ(hexLabel(QStringLiteral("red")), "red");
    EXPECT_EQ(themeDefaultTimerColor(true), "#f8fafc");
    EXPECT_EQ(personalizationNote(true, "challenge").left(15), "Challenge mode:");
    EXPECT_EQ(personalizationMode(QStringLiteral("turbo")), "balanced");
    EXPECT_EQ(errorText(std::nullopt), "Unexpected error. Please retry.");
    EXPECT_EQ(errorText(QStringLiteral("Disk full")), "Disk full");
    EXPECT_EQ(bypassAttemptsNote(-2), "Blocked strict-mode bypass attempts: 0");
}

}  // namespace
