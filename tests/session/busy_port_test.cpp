/*
 * Drives a session engine through the end of a 55-minute interval with a fake busy port and a
 * counting away port, and checks what it does with each answer. FakeBusy records every question
 * and keeps a reading flag: breakNear and atIntervalEnd raise it and waitOver lowers it, so a test
 * can see whether the engine still has the signals read. At the interval end the away port is
 * asked first. The busy port is asked only when the away port lets the break start. A waiting
 * break shows its reason and its held time in the reminder line, and it counts as started only
 * once it begins.
 */
#include "session_engine_fixture.h"

// What the engine does with the answers about a busy user (BusyPort): the break waits with its
// reason and the time held in the reminder line and one soft tone, begins when released, and
// takes turns with the time-away hold (AwayPort).
namespace {

using namespace quorvel::testing;

const QString kPresenting = QStringLiteral("Break waiting: you are presenting.");
const QString kInCall = QStringLiteral("Break waiting: you are in a call.");

struct FakeBusy : BusyPort {
    std::optional<Wait> answer;
    bool reading = false;
    int nearCalls = 0;
    std::vector<std::int64_t> asked;  // the due instant each question carried
    void breakNear() override {
        ++nearCalls;
        reading = true;
    }
    std::optional<Wait> atIntervalEnd(std::int64_t dueMs) override {
        asked.push_back(dueMs);
        reading = true;
        // std::nullopt means not busy, so the break begins at once.
        return answer;
    }
    void waitOver() override { reading = false; }
};

struct CountingAway : AwayPort {
    // Starting the break by default keeps the away hold out of the way unless a test sets another
    // answer.
    AtIntervalEnd answer = AtIntervalEnd::StartBreak;
    int asked = 0;
    AtIntervalEnd atIntervalEnd(std::int64_t) override {
        ++asked;
        return answer;
    }
    bool reminderMuted() override { return false; }
};

class BusyEngineTest : public EngineTest {
protected:
    FakeBusy busy;
    CountingAway away;
    // The instant the interval ends, set by startDay. The busy port must be asked with exactly
    // this instant.
    std::int64_t dueMs = 0;

    // Starts the day with a 55-minute interval and a 5-minute break, reminders at 70 %.
    void startDay(const std::string& preferences = R"({"breakLengthMinutes": 5})") {
        SessionEngine::Ports p = ports();
        p.busy = &busy;
        p.away = &away;
        startDayWith(preferences, p);
        dueMs = clock.nowMs() + 55 * 60 * 1000;
    }
    // Stops 15 s short of the end to check that breakNear has not been called yet. It then clears
    // the interval's reminders, so only a tone played at the interval end stays recorded.
    void runToTheEnd() {
        advance(55 * 60 * 1000 - 15'000);
        EXPECT_EQ(busy.nearCalls, 0) << "nothing is read until the break is near";
        EXPECT_FALSE(busy.reading);
        tones.reminderVolumes.clear();  // the reminders of the interval
        advance(15'000);
    }
    std::int64_t breaksStarted() { return engine->stats().totalBreaksStarted; }
};

TEST_F(BusyEngineTest, TheEndOfTheIntervalFollowsTheAnswer) {
    struct Case {
        const char* name;
        std::optional<BusyPort::Wait> answer;
        const char* preferences;
        bool onBreak;
        std::vector<int> toneVolumes;  // the soft tone: half the reminder volume
    };
    // The soft tone is 35, half of the 70 reminder volume. A volume of 1 leaves nothing to play.
    // The second field of Wait decides whether a tone plays: true for presenting, false for the
    // call.
    const Case cases[] = {
        {"not busy: the break begins", std::nullopt, R"({"breakLengthMinutes": 5})", true, {}},
        {"presenting: the break waits with one soft tone",
         BusyPort::Wait{kPresenting, true},
         R"({"breakLengthMinutes": 5})",
         false,
         {35}},
        {"do-not-disturb: no tone", BusyPort::Wait{kInCall, false},
         R"({"breakLengthMinutes": 5})", false, {}},
        {"reminders off: no tone", BusyPort::Wait{kPresenting, true},
         R"({"breakLengthMinutes": 5, "breakReminderEnabled": false})", false, {}},
        {"volume 1: nothing left to play", BusyPort::Wait{kPresenting, true},
         R"({"breakLengthMinutes": 5, "breakReminderVolumePercent": 1})",
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh fakes so earlier questions and tones do not carry over.
        busy = FakeBusy{};
        busy.answer = c.answer;
        tones = RecordingTones{};
        startDay(c.preferences);
        runToTheEnd();
        EXPECT_GE(busy.nearCalls, 1) << "the signals are read from a few seconds before";
        // Asked exactly once, with the due instant rather than the instant the question was put.
        ASSERT_EQ(busy.asked, std::vector<std::int64_t>{dueMs});
        EXPECT_EQ(engine->isBreak(), c.onBreak);
        EXPECT_EQ(engine->breakHold(),
                  c.onBreak ? BreakGate::Hold::None : BreakGate::Hold::Busy);
        EXPECT_EQ(busy.reading, !c.onBreak) << "read only while the break waits";
        EXPECT_EQ(tones.reminderVolumes, c.toneVolumes);
        EXPECT_EQ(breaksStarted(), c.onBreak ? 1 : 0) << "a waiting break is not counted yet";
        if (!c.onBreak) {
            // The held time starts at the interval end: 0:00 at once, then 1:05 after 65'000 ms.
            // Meanwhile the countdown stays at 0 and the port is not asked again.
            EXPECT_EQ(engine->upcomingBreakReminderMessage(),
                      c.answer->reasonText + QStringLiteral(" Held 0:00."));
            advance(65'000);
            EXPECT_EQ(engine->upcomingBreakReminderMessage(),
                      c.answer->reasonText + QStringLiteral(" Held 1:05."));
            EXPECT_EQ(engine->remainingSeconds(), 0);
            EXPECT_EQ(busy.asked.size(), 1u) << "asked once per interval end";
            EXPECT_EQ(tones.reminderVolumes, c.toneVolumes) << "the tone plays once";
        }
    }
}

TEST_F(BusyEngineTest, TheWaitingBreakBeginsWhenReleasedAndCountsFromThen) {
    busy.answer = BusyPort::Wait{kPresenting, true};
    startDay();
    runToTheEnd();
    ASSERT_EQ(engine->breakHold(), BreakGate::Hold::Busy);

    // Replacing the reason keeps the held time running from the interval end, two minutes here.
    advance(2 * 60 * 1000);
    engine->keepBusyHold(kInCall);
    EXPECT_EQ(engine->upcomingBreakReminderMessage(), kInCall + QStringLiteral(" Held 2:00."));
    advance(12 * 60 * 1000);
    const std::int64_t releasedAt = clock.nowMs();
    engine->releaseBusyHold();
    settle();
    EXPECT_TRUE(engine->isBreak());
    EXPECT_FALSE(busy.reading);
    EXPECT_EQ(breaksStarted(), 1);
    EXPECT_EQ(engine->stateStartedAtEpochMs(), releasedAt) << "the break begins when it begins";
    EXPECT_EQ(engine->remainingSeconds(), 5 * 60) << "a whole break, not one shortened by the wait";
    EXPECT_TRUE(engine->upcomingBreakReminderMessage().isEmpty());
    // The saved session records the release instant as the break's start.
    EXPECT_EQ(readState()["session"]["stateStartedAtEpochMs"], releasedAt);

    // With no break waiting, releasing and keeping the busy hold change nothing: no second start
    // and no reminder text.
    engine->releaseBusyHold();  // nothing waits any more
    engine->keepBusyHold(kPresenting);
    EXPECT_EQ(breaksStarted(), 1);
    EXPECT_TRUE(engine->upcomingBreakReminderMessage().isEmpty());
}

// Away is asked before busy each time the break could begin, and the busy question keeps the
// original due instant.
TEST_F(BusyEngineTest, AwayAndBusyTakeTurns) {
    // Away at the end: the busy signals are not asked, and stop being read.
    away.answer = AwayPort::AtIntervalEnd::HoldBreak;
    busy.answer = BusyPort::Wait{kPresenting, true};
    startDay();
    runToTheEnd();
    EXPECT_TRUE(engine->isBreakHeld());
    EXPECT_TRUE(busy.asked.empty());
    EXPECT_FALSE(busy.reading);
    EXPECT_TRUE(tones.reminderVolumes.empty());

    // Back, but presenting: the break goes on waiting, now for that.
    away.answer = AwayPort::AtIntervalEnd::StartBreak;
    // Releasing the away hold now asks the busy port, still with the original due instant, and the
    // break waits for the presentation.
    engine->releaseHeldBreak();
    EXPECT_EQ(engine->breakHold(), BreakGate::Hold::Busy);
    EXPECT_EQ(busy.asked, std::vector<std::int64_t>{dueMs});

    // The presentation ends while the screen is locked: the break waits for the return again.
    away.answer = AwayPort::AtIntervalEnd::HoldBreak;
    engine->releaseBusyHold();
    EXPECT_TRUE(engine->isBreakHeld());
    EXPECT_FALSE(engine->isBreak());
    EXPECT_FALSE(busy.reading);

    away.answer = AwayPort::AtIntervalEnd::StartBreak;
    // With nobody busy and the user back, the break finally begins, counted once across all the
    // holds.
    busy.answer.reset();
    engine->releaseHeldBreak();
    settle();
    EXPECT_TRUE(engine->isBreak());
    EXPECT_EQ(breaksStarted(), 1);
}

// Each way that the break or a new interval can begin clears the busy hold and stops the reading.
TEST_F(BusyEngineTest, NothingWaitsOnceTheBreakOrANewIntervalBeginsAnotherWay) {
    struct Case {
        const char* name;
        std::function<void(SessionEngine&)> act;
        bool onBreak;
    };
    const Case cases[] = {
        {"the user starts the break", [](SessionEngine& e) { e.enterBreak(); }, true},
        {"a time away counted as the break",
         [](SessionEngine& e) { e.restartAfterAway(true); }, false},
        {"strict mode is turned on",
         [](SessionEngine& e) {
             // Strict mode is switched on by sending the current preferences as JSON with that one
             // key changed.
             quorvel::model::Json update = quorvel::model::toJson(e.preferences());
             update["strictMode"] = true;
             e.onPreferencesUpdated(update);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        busy = FakeBusy{};
        busy.answer = BusyPort::Wait{kPresenting, true};
        startDay();
        runToTheEnd();
        ASSERT_EQ(engine->breakHold(), BreakGate::Hold::Busy);
        c.act(*engine);
        settle();
        EXPECT_EQ(engine->breakHold(), BreakGate::Hold::None);
        EXPECT_EQ(engine->isBreak(), c.onBreak);
        EXPECT_FALSE(busy.reading);
        EXPECT_FALSE(engine->upcomingBreakReminderMessage().startsWith(kPresenting));
        if (!c.onBreak) {
            // A time away counted as the break starts a fresh interval: 55 × 60 = 3300 s.
            EXPECT_EQ(engine->remainingSeconds(), 55 * 60);
        }
    }
}

}  // namespace

namespace {

// Whole seconds are shown, truncated. 999 ms is 0:00. 3'599'999 ms, just under an hour, is 59:59.
// 3'723'000 ms is 1 h 2 min 3 s, so 1:02:03. A negative span shows 0:00.
TEST(BreakGateHeldText, ShowsMinutesAndSecondsAndHoursOnlyWhenThereAreAny) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0:00"},          {999, "0:00"},          {65'000, "1:05"},
        {59 * 60'000 + 59'999, "59:59"}, {3'723'000, "1:02:03"}, {-5'000, "0:00"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(quorvel::session::BreakGate::heldText(ms), QString::fromLatin1(text)) << ms;
    }
}

}  // namespace
