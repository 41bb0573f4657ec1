// The session's one-second ticker on the virtual clock.

#include "session/countdown_ticker.h"

#include "support/virtual_time.h"

#include <gtest/gtest.h>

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
        CountdownTicker ticker(time);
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
    CountdownTicker ticker(time);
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

}  // namespace
