// The break statistics on their own: what a break is credited with, in which hour, and once.
#include <gtest/gtest.h>

#include "model/calendar.h"
#include "model/preferences.h"
#include "session/break_ledger.h"
#include "support/virtual_time.h"

#include <functional>

using namespace quorvel;
using quorvel::session::BreakLedger;

namespace {

// Each case starts a break at hh:59 and completes it later, so the hour of start and the hour of
// completion always differ. The hour bucket that gets the completion shows which hour was
// credited.
TEST(BreakLedger, ACompletedBreakIsCreditedOnceInTheHourItBegan) {
    struct Case {
        const char* name;
        std::int64_t plannedSeconds;
        qint64 tookMs;
        // Between the start and the completion (a reset from the statistics window).
        std::function<void(BreakLedger&, qint64 nowMs)> meanwhile;
        // Whole seconds credited. A break shorter than planned still earns its plan, so 120 s of a
        // 300 s plan gives 300. A longer one earns its own length, so 420'500 ms gives 420.
        std::int64_t credited;
        bool hourOfStart;  // else the hour of the completion
        // Starts counted after the completion. The reset case expects 0 because the reset wiped
        // the start. Its completion is still counted, and it is credited 200 s (its truncated
        // 200'900 ms) in the hour of completion.
        std::int64_t started;
    };
    const auto nothing = [](BreakLedger&, qint64) {};
    const QList<Case> cases = {
        {"shorter than planned", 300, 120'000, nothing, 300, true, 1},
        {"longer than planned", 300, 420'500, nothing, 420, true, 1},
        {"across the hour", 300, 3'600'000, nothing, 3600, true, 1},
        {"record reset meanwhile", 300, 200'900,
         [](BreakLedger& l, qint64 now) { l.reset(now); }, 200, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quorvel::testing::VirtualTime time{1'766'048'400'000 + 59 * 60'000};  // hh:59
        BreakLedger ledger(time.nowMs());
        const qint64 startedAt = time.nowMs();
        ledger.beginBreak(startedAt, c.plannedSeconds);
        EXPECT_EQ(ledger.stats().totalBreaksStarted, 1);
        time.advance(c.tookMs);
        c.meanwhile(ledger, time.nowMs());

        // The start instant identifies the break being completed.
        ASSERT_TRUE(ledger.completeBreak(time.nowMs(), startedAt));
        const model::StatsRecord& s = ledger.stats();
        EXPECT_EQ(s.totalBreaksStarted, c.started);
        EXPECT_EQ(s.totalBreaksCompleted, 1);
        EXPECT_EQ(s.totalCompletedBreakSeconds, c.credited);
        const int hour = model::localHourAt(c.hourOfStart ? startedAt : time.nowMs());
        EXPECT_EQ(s.breakCompletionsByHour[hour], 1);
        EXPECT_EQ(s.lastBreakCompletedAtEpochMs, time.nowMs());

        // A second completion with the same start instant returns false and must leave every
        // statistic untouched.
        const model::StatsRecord before = ledger.stats();
        time.advance(60'000);
        EXPECT_FALSE(ledger.completeBreak(time.nowMs(), startedAt)) << "credited once";
        EXPECT_EQ(ledger.stats(), before);
    }
}

TEST(BreakLedger, LoadingAndResettingTheRecord) {
    quorvel::testing::VirtualTime time{1'766'048'400'000};
    BreakLedger ledger(time.nowMs());
    EXPECT_EQ(ledger.stats().totalBreaksCompleted, 0);
    EXPECT_FALSE(ledger.lastPlan());

    // A record with enough breaks for a badge that was not unlocked yet.
    model::StatsRecord record;
    record.totalBreaksStarted = 1;
    record.totalBreaksCompleted = 1;
    record.totalCompletedBreakSeconds = 300;
    // Loading a record that already meets a badge's requirement unlocks that badge, even though
    // the record lists none unlocked.
    ledger.load(record, time.nowMs());
    EXPECT_EQ(ledger.stats().totalBreaksCompleted, 1);
    EXPECT_FALSE(ledger.stats().unlockedBadges.empty()) << "badges earned meanwhile unlock";

    const model::BreakPlan plan = ledger.plan(model::Preferences{}, 0);
    ASSERT_TRUE(ledger.lastPlan());
    EXPECT_EQ(ledger.lastPlan()->breakDurationSeconds, plan.breakDurationSeconds);
    EXPECT_GT(plan.breakDurationSeconds, 0);

    EXPECT_TRUE(ledger.recordRoutine("eyes", time.nowMs()));
    EXPECT_EQ(ledger.stats().routineCompletions.eyes, 1);
    ledger.reset(time.nowMs());
    // After a reset the statistics equal those of a ledger freshly built at the same instant.
    EXPECT_EQ(ledger.stats(), BreakLedger(time.nowMs()).stats());
}

}  // namespace
