#include "session/reminder_schedule.h"

#include "support/virtual_time.h"

#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

using quorvel::model::Preferences;
using quorvel::session::ReminderSchedule;

namespace {

using Leads = std::set<std::int64_t>;

class ReminderScheduleTest : public ::testing::Test {
protected:
    quorvel::testing::VirtualTime time;
    Preferences preferences;     // defaults: 55-minute interval, one reminder 5 minutes ahead
    std::vector<QString> tones;  // the text on show each time the tone played
    int redraws = 0;
    ReminderSchedule schedule{time, [this]() -> const Preferences& { return preferences; },
                              [this] { tones.push_back(schedule.upcomingBreakReminderMessage()); },
                              [this] { ++redraws; }};

    qint64 startedAt = 0;
    std::int64_t remaining = 0;
    quorvel::host::TimerId ticker = 0;

    // Starts a sitting interval counted down from the wall clock once a second, as the engine
    // does, handing every change of the remaining time to the schedule.
    void startSitting() {
        schedule.fullReset();
        startedAt = time.nowMs();
        remaining = quorvel::model::sittingSeconds(preferences);
        ticker = time.repeating(1000, [this] {
            const std::int64_t elapsed = (time.nowMs() - startedAt) / 1000;
            const std::int64_t next =
                std::max<std::int64_t>(0, quorvel::model::sittingSeconds(preferences) - elapsed);
            if (next == remaining) return;
            schedule.check(remaining, next);
            remaining = next;
        });
    }

    // Runs the interval to its end.
    void finishSitting() {
        while (remaining > 0) time.advance(1000);
        time.cancel(ticker);
    }

    void useLeads(int firstMinutes, std::vector<int> extraMinutes) {
        preferences.breakReminderCount = static_cast<int>(extraMinutes.size()) + 1;
        preferences.breakReminderLeadMinutes = firstMinutes;
        preferences.breakReminderExtraLeadMinutes = std::move(extraMinutes);
    }
};

using Texts = std::vector<QString>;

TEST_F(ReminderScheduleTest, DefaultLeadShowsAtFiveMinutesForFourSecondsOncePerInterval) {
    startSitting();
    ASSERT_EQ(remaining, 3300);
    time.advance(3000 * 1000);  // countdown at 05:00: the reminder has just shown
    EXPECT_EQ(remaining, 300);
    EXPECT_EQ(tones, Texts{"Break in 5 minutes"});
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "Break in 5 minutes");
    EXPECT_EQ(schedule.firedReminderLeads(), Leads{300});
    time.advance(3999);
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "Break in 5 minutes");
    EXPECT_EQ(redraws, 0);
    time.advance(1);
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "");
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(schedule.isHideTimerActive());

    finishSitting();
    EXPECT_EQ(tones, Texts{"Break in 5 minutes"});
    EXPECT_EQ(redraws, 1);

    // The next interval reminds again.
    startSitting();
    finishSitting();
    EXPECT_EQ(tones, (Texts{"Break in 5 minutes", "Break in 5 minutes"}));
}

TEST_F(ReminderScheduleTest, EveryLeadOfTheListFiresInTurn) {
    useLeads(5, {3, 1});
    startSitting();
    finishSitting();
    EXPECT_EQ(tones, (Texts{"Break in 5 minutes", "Break in 3 minutes", "Break in 1 minute"}));
    EXPECT_EQ(redraws, 3);
}

TEST_F(ReminderScheduleTest, LeadEqualToTheWholeIntervalNeverFires) {
    preferences.sittingIntervalMinutes = 5;
    useLeads(5, {});
    ASSERT_EQ(quorvel::model::reminderLeadSeconds(preferences), std::vector<std::int64_t>{300});
    startSitting();
    finishSitting();
    EXPECT_TRUE(tones.empty());
    EXPECT_TRUE(schedule.firedReminderLeads().empty());
}

TEST_F(ReminderScheduleTest, JumpOverSeveralLeadsGivesOneReminderForTheNearest) {
    useLeads(5, {2});
    schedule.check(600, 90);
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "Break in 2 minutes");
    EXPECT_EQ(tones, Texts{"Break in 2 minutes"});
    EXPECT_EQ(schedule.firedReminderLeads(), (Leads{120, 300}));
    EXPECT_EQ(time.pendingTimers(), 1);

    // Neither fires again later in the interval.
    schedule.check(90, 60);
    EXPECT_EQ(tones.size(), 1u);
}

TEST_F(ReminderScheduleTest, ReachingZeroShowsNothing) {
    useLeads(1, {});
    schedule.check(61, 0);
    schedule.check(60, 0);
    useLeads(5, {});
    schedule.check(600, 0);
    EXPECT_TRUE(tones.empty());
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "");
    EXPECT_TRUE(schedule.firedReminderLeads().empty());
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(ReminderScheduleTest, LeadsPassedWhileDisabledDoNotFireLater) {
    useLeads(5, {2});
    preferences.breakReminderEnabled = false;
    schedule.check(301, 300);
    EXPECT_TRUE(tones.empty());
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "");

    preferences.breakReminderEnabled = true;
    schedule.check(300, 299);
    schedule.check(299, 250);
    EXPECT_TRUE(tones.empty());

    // A lead still ahead fires as usual.
    schedule.check(121, 120);
    EXPECT_EQ(tones.size(), 1u);
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "Break in 2 minutes");
}

TEST_F(ReminderScheduleTest, NewReminderReplacesTheRunningHideTimer) {
    useLeads(5, {4});
    schedule.check(301, 300);
    time.advance(2000);
    schedule.check(241, 240);
    EXPECT_EQ(time.pendingTimers(), 1);

    time.advance(2000);  // the first reminder's 4 seconds are over
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "Break in 4 minutes");
    EXPECT_EQ(redraws, 0);
    time.advance(2000);
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "");
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(tones.size(), 2u);
}

TEST_F(ReminderScheduleTest, ClearTextKeepsFiredLeadsAndFullResetForgetsThem) {
    schedule.check(301, 300);
    ASSERT_EQ(schedule.upcomingBreakReminderMessage(), "Break in 5 minutes");

    schedule.clearText();
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "");
    EXPECT_FALSE(schedule.isHideTimerActive());
    EXPECT_EQ(time.pendingTimers(), 0);
    EXPECT_EQ(schedule.firedReminderLeads(), Leads{300});
    time.advance(10'000);
    EXPECT_EQ(redraws, 0);  // the caller redraws after clearing; the timer no longer does

    // Passing the lead again within the interval stays silent.
    schedule.check(400, 250);
    EXPECT_EQ(tones.size(), 1u);

    schedule.fullReset();
    EXPECT_TRUE(schedule.firedReminderLeads().empty());
    schedule.check(400, 250);
    EXPECT_EQ(tones.size(), 2u);
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "Break in 5 minutes");

    schedule.fullReset();
    EXPECT_EQ(schedule.upcomingBreakReminderMessage(), "");
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(ReminderScheduleTest, PruneForgetsLeadsThatNoLongerApply) {
    useLeads(5, {2});
    schedule.check(301, 120);
    ASSERT_EQ(schedule.firedReminderLeads(), (Leads{120, 300}));

    // Still ahead of neither: both stay fired, including a lead equal to the remaining time.
    schedule.prune(120, {300, 120});
    EXPECT_EQ(schedule.firedReminderLeads(), (Leads{120, 300}));
    // A lead dropped from the list is forgotten.
    schedule.prune(100, {300});
    EXPECT_EQ(schedule.firedReminderLeads(), Leads{300});
    // A lengthened interval puts the countdown above the lead again.
    schedule.prune(1500, {300});
    EXPECT_TRUE(schedule.firedReminderLeads().empty());
}

TEST_F(ReminderScheduleTest, LeadFiresAgainAfterTheIntervalWasLengthened) {
    preferences.sittingIntervalMinutes = 10;
    schedule.check(301, 300);
    EXPECT_EQ(tones.size(), 1u);

    // The user lengthens the interval: the countdown goes back up to 25:00 and runs down again.
    preferences.sittingIntervalMinutes = 30;
    schedule.check(300, 1500);
    EXPECT_EQ(tones.size(), 1u);
    schedule.check(1500, 1499);
    schedule.check(1499, 300);
    EXPECT_EQ(tones.size(), 2u);
}

TEST_F(ReminderScheduleTest, DestroyingTheScheduleCancelsItsTimer) {
    {
        ReminderSchedule local{time,
                               [this]() -> const Preferences& { return preferences; },
                               {},
                               [this] { ++redraws; }};
        local.check(301, 300);
        EXPECT_EQ(time.pendingTimers(), 1);
    }
    EXPECT_EQ(time.pendingTimers(), 0);
    time.advance(5000);
    EXPECT_EQ(redraws, 0);
}

}  // namespace
