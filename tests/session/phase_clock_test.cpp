// The countdowns on their own: recomputed from the wall clock, never backwards within a phase.
#include <gtest/gtest.h>

#include "session/phase_clock.h"
#include "support/virtual_time.h"

#include <functional>

using namespace quorvel;
using quorvel::session::Phase;
using quorvel::session::PhaseClock;

namespace {

// sync takes the interval length and returns whether the remaining count changed. Elapsed time
// counts in whole seconds, and time running backwards never raises the count.
TEST(PhaseClock, SittingFollowsTheWallClockAndNeverRunsBackwards) {
    struct Case {
        const char* name;
        std::function<void(quorvel::testing::VirtualTime&)> move;
        std::int64_t sittingSeconds;  // the interval when the clock is read
        bool changed;
        std::int64_t remaining;
    };
    // 999 ms, under a second, leaves 600. Ten seconds give 590. Sitting 700 s of a 600 s interval
    // stops at 0 rather than going below it. Lengthening to 900 after 10 s gives 890.
    const QList<Case> cases = {
        {"nothing passed", [](auto&) {}, 600, false, 600},
        {"under a second", [](auto& t) { t.advance(999); }, 600, false, 600},
        {"ten seconds", [](auto& t) { t.advance(10'000); }, 600, true, 590},
        {"clock set back", [](auto& t) { t.jumpWallClock(-3'600'000); }, 600, false, 600},
        {"interval lengthened", [](auto& t) { t.advance(10'000); }, 900, true, 890},
        {"interval shortened below the time sat", [](auto& t) { t.advance(700'000); }, 600, true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quorvel::testing::VirtualTime time{1'766'048'400'000};
        PhaseClock clock(time);
        clock.startSitting(600);
        c.move(time);
        EXPECT_EQ(clock.sync(c.sittingSeconds, 0), c.changed);
        EXPECT_EQ(clock.phase(), Phase::Sitting);
        EXPECT_EQ(clock.remainingSeconds(), c.remaining);
    }

    // Once read, a clock set back keeps the countdown where it was.
    quorvel::testing::VirtualTime time{1'766'048'400'000};
    PhaseClock clock(time);
    clock.startSitting(600);
    time.advance(100'000);
    EXPECT_TRUE(clock.sync(600, 0));
    time.jumpWallClock(-50'000);
    EXPECT_FALSE(clock.sync(600, 0));
    EXPECT_EQ(clock.remainingSeconds(), 500);
}

// At 60'500 ms the 300 s break has 240 left, whole seconds truncated, and the 120 s enforced
// minimum has 60. sync reports a change in every case where time has passed.
TEST(PhaseClock, ABreakCountsItsLengthAndItsEnforcedMinimum) {
    struct Case {
        qint64 afterMs;
        std::int64_t remaining;
        std::int64_t enforced;
        std::int64_t left;
    };
    // A 300 s break of which 120 s are enforced.
    const QList<Case> cases = {
        {0, 300, 120, 300},
        {60'500, 240, 60, 240},
        {120'000, 180, 0, 180},
        {300'000, 0, 0, 0},
        {900'000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterMs);
        quorvel::testing::VirtualTime time{1'766'048'400'000};
        PhaseClock clock(time);
        clock.startBreak(300, 120);
        const qint64 started = time.nowMs();
        time.advance(c.afterMs);
        // The 600 passed to sync does not change the break's own 300 s length set by startBreak.
        EXPECT_EQ(clock.sync(600, 120), c.afterMs > 0);
        EXPECT_EQ(clock.phase(), Phase::Break);
        EXPECT_EQ(clock.remainingSeconds(), c.remaining);
        EXPECT_EQ(clock.enforcedRemainingSeconds(), c.enforced);
        EXPECT_EQ(clock.breakSecondsLeft(), c.left);
        EXPECT_EQ(clock.breakDurationSeconds(), 300);
        EXPECT_EQ(clock.startedAtEpochMs(), started);

        // Back to sitting: the enforced count is gone, a fresh interval starts now.
        clock.startSitting(600);
        EXPECT_EQ(clock.phase(), Phase::Sitting);
        EXPECT_EQ(clock.enforcedRemainingSeconds(), 0);
        EXPECT_EQ(clock.remainingSeconds(), 600);
        EXPECT_EQ(clock.startedAtEpochMs(), time.nowMs());
    }
}

}  // namespace
