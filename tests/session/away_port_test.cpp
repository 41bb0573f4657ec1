#include "session_engine_fixture.h"

// What the engine does with the answers about time away (AwayPort): the break held while nobody
// is there, a fresh interval after an absence that counted as a break, a reminder without sound.
namespace {

using namespace quorvel::testing;

struct FakeAway : AwayPort {
    AtIntervalEnd answer = AtIntervalEnd::StartBreak;
    bool muted = false;
    std::vector<std::int64_t> asked;  // the break length each question carried
    AtIntervalEnd atIntervalEnd(std::int64_t breakLengthMs) override {
        asked.push_back(breakLengthMs);
        return answer;
    }
    bool reminderMuted() override { return muted; }
};

class AwayEngineTest : public EngineTest {
protected:
    FakeAway away;

    void startDay(const std::string& preferences = R"({"breakLengthMinutes": 5})") {
        SessionEngine::Ports p = ports();
        p.away = &away;
        startDayWith(preferences, p);
    }
    std::int64_t breaksStarted() { return engine->stats().totalBreaksStarted; }
};

TEST_F(AwayEngineTest, TheEndOfTheIntervalFollowsTheAnswer) {
    struct Case {
        const char* name;
        AwayPort::AtIntervalEnd answer;
        bool onBreak;
        bool held;
        std::int64_t remainingSeconds;
        const char* reminderLine;
    };
    const QString welcome = QString::fromLatin1(SessionEngine::kWelcomeBackText);
    const Case cases[] = {
        {"start the break", AwayPort::AtIntervalEnd::StartBreak, true, false, 5 * 60, ""},
        {"hold it", AwayPort::AtIntervalEnd::HoldBreak, false, true, 0, ""},
        {"a fresh interval", AwayPort::AtIntervalEnd::FreshInterval, false, false, 55 * 60,
         SessionEngine::kWelcomeBackText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        away = FakeAway{};
        away.answer = c.answer;
        startDay();
        advance(55 * 60 * 1000);
        ASSERT_EQ(away.asked, std::vector<std::int64_t>{5 * 60 * 1000});
        EXPECT_EQ(engine->isBreak(), c.onBreak);
        EXPECT_EQ(engine->isBreakHeld(), c.held);
        EXPECT_EQ(engine->remainingSeconds(), c.remainingSeconds);
        EXPECT_EQ(engine->upcomingBreakReminderMessage(), QString::fromLatin1(c.reminderLine));
        EXPECT_EQ(windows.enforcerRunning, c.onBreak);
        EXPECT_EQ(breaksStarted(), c.onBreak ? 1 : 0) << "only a break on screen is counted";
        // Time passing changes nothing more: the question is asked once per interval end.
        advance(20'000);
        EXPECT_EQ(away.asked.size(), 1u);
        EXPECT_EQ(engine->isBreak(), c.onBreak);
    }
}

TEST_F(AwayEngineTest, AHeldBreakBeginsWhenReleasedAndTheWelcomeBackNoteLastsTenSeconds) {
    away.answer = AwayPort::AtIntervalEnd::HoldBreak;
    startDay();
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreakHeld());
    advance(30 * 60 * 1000);
    EXPECT_FALSE(engine->isBreak()) << "a held break waits however long the user is away";

    engine->releaseHeldBreak();
    settle();
    EXPECT_TRUE(engine->isBreak());
    EXPECT_FALSE(engine->isBreakHeld());
    EXPECT_EQ(breaksStarted(), 1);
    engine->releaseHeldBreak();  // nothing held any more: nothing happens
    EXPECT_EQ(breaksStarted(), 1);

    // The user comes back from an absence that counted as a break, half-way through an interval.
    engine->resumeWork();
    advance(5 * 60 * 1000);
    engine->startSittingInterval();
    advance(20 * 60 * 1000);
    ASSERT_EQ(engine->remainingSeconds(), 35 * 60);
    engine->restartAfterAway(true);
    settle();
    EXPECT_EQ(engine->remainingSeconds(), 55 * 60);
    EXPECT_EQ(engine->upcomingBreakReminderMessage(),
              QString::fromLatin1(SessionEngine::kWelcomeBackText));
    advance(9'000);
    EXPECT_FALSE(engine->upcomingBreakReminderMessage().isEmpty());
    advance(1'000);
    EXPECT_TRUE(engine->upcomingBreakReminderMessage().isEmpty());

    // During a break nothing restarts.
    engine->enterBreak();
    engine->restartAfterAway(true);
    EXPECT_TRUE(engine->isBreak());
}

TEST_F(AwayEngineTest, AReminderWhileAwayCountsAsFiredWithoutSound) {
    away.muted = true;
    startDay();
    advance(50 * 60 * 1000);
    EXPECT_EQ(engine->upcomingBreakReminderMessage(), QStringLiteral("Break in 5 minutes"));
    EXPECT_EQ(tones.reminders, 0);
    away.muted = false;
    advance(60'000);
    EXPECT_EQ(tones.reminders, 0) << "the lead already fired; it does not sound later";

    engine->startSittingInterval();
    advance(50 * 60 * 1000);
    EXPECT_EQ(tones.reminders, 1);
}

}  // namespace
