// The session's one-second ticker on the virtual clock.

#include "session/countdown_ticker.h"

#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <vector>

using quorvel::session::CountdownTicker;

namespace {

TEST(CountdownTicker, TicksNowAndEverySecondThenIsDone) {
    struct Case {
        std::int64_t seconds;
        int ticks;  // after the count has run out
    };
    for (const Case c : {Case{-3, 1}, Case{0, 1}, Case{1, 2}, Case{3, 4}}) {
        SCOPED_TRACE(c.seconds);
        quorvel::testing::VirtualTime time{1'766'000'000'000};
        CountdownTicker ticker(time, time);
        int ticks = 0;
        int done = 0;
        ticker.start(
            c.seconds, [&]() { ++ticks; }, [&]() { ++done; });
        EXPECT_EQ(ticks, 1) << "the first tick is at once";
        time.advance(std::max<std::int64_t>(0, c.seconds) * CountdownTicker::kTickMs - 1);
        EXPECT_EQ(done, c.seconds > 0 ? 0 : 1);
        time.advance(1);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(done, 1);
        time.advance(10 * CountdownTicker::kTickMs);
        EXPECT_EQ(ticks, c.ticks) << "nothing after the end";
        EXPECT_EQ(time.pendingTimers(), 0);
    }
}

TEST(CountdownTicker, StoppingOrRestartingEndsTheRunUnderWay) {
    quorvel::testing::VirtualTime time{1'766'000'000'000};
    CountdownTicker ticker(time, time);
    int firstRunDone = 0;
    int ticks = 0;
    // The second tick restarts the ticker for a run of its own.
    ticker.start(
        5,
        [&]() {
            if (++ticks == 2)
                ticker.start(
                    1, []() {}, []() {});
        },
        [&]() { ++firstRunDone; });
    time.advance(10 * CountdownTicker::kTickMs);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(firstRunDone, 0);

    int done = 0;
    ticker.start(
        3, []() {}, [&]() { ++done; });
    ticker.stop();
    time.advance(10 * CountdownTicker::kTickMs);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(time.pendingTimers(), 0);
}

// The ticks land on whole seconds from the anchor (the phase start), so the last one is the
// instant the phase's countdown reaches zero, however far into a second the run began.
TEST(CountdownTicker, TicksOnWholeSecondsFromTheAnchor) {
    struct Case {
        qint64 anchorBeforeStartMs;
        std::int64_t seconds;
        std::vector<qint64> tickAtMs;  // after the start, the first one at once
    };
    const std::vector<Case> cases = {
        {0, 3, {0, 1000, 2000, 3000}},
        {300, 3, {0, 700, 1700, 2700}},
        {999, 2, {0, 1, 1001}},
        {2400, 2, {0, 600, 1600}},  // anchored seconds ago: only the part of a second counts
        {-250, 1, {0, 250}},        // the anchor still ahead (the clock was set back)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchorBeforeStartMs);
        quorvel::testing::VirtualTime time{1'766'000'000'000};
        CountdownTicker ticker(time, time);
        const qint64 start = time.nowMs();
        std::vector<qint64> ticks;
        qint64 doneAt = -1;
        ticker.start(
            c.seconds, [&]() { ticks.push_back(time.nowMs() - start); },
            [&]() { doneAt = time.nowMs() - start; }, start - c.anchorBeforeStartMs);
        time.advance(5 * CountdownTicker::kTickMs);
        EXPECT_EQ(ticks, c.tickAtMs);
        EXPECT_EQ(doneAt, c.tickAtMs.back());
    }
}

// The timers run on the steady clock, the seconds on the wall clock: when the two part, every
// tick is aimed again from the wall clock. One that would come before its second waits for it.
TEST(CountdownTicker, FollowsTheWallClockWhenTheTimersDoNot) {
    quorvel::testing::VirtualTime time{1'766'000'000'000};
    CountdownTicker ticker(time, time);
    const qint64 start = time.nowMs();
    std::vector<qint64> ticks;
    ticker.start(
        5, [&]() { ticks.push_back(time.nowMs() - start); }, []() {}, start);

    time.advance(900);
    time.jumpWallClock(-20);  // the timer fires 20 ms before the wall clock's second
    time.advance(100);
    EXPECT_EQ(ticks, (std::vector<qint64>{0}));
    time.advance(20);
    EXPECT_EQ(ticks, (std::vector<qint64>{0, 1000}));

    // The wall clock leaps 300 ms ahead: the tick already aimed comes at 2300 on it, and the
    // next one is aimed at 3000 again, not 3300.
    time.jumpWallClock(300);
    time.advance(1000);
    EXPECT_EQ(ticks, (std::vector<qint64>{0, 1000, 2300}));
    time.advance(699);
    EXPECT_EQ(ticks.size(), 3u);
    time.advance(1);
    EXPECT_EQ(ticks, (std::vector<qint64>{0, 1000, 2300, 3000}));
}

}  // namespace
