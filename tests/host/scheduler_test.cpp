#include "host/clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quorvel::host;

namespace {

// Timers of no delay are due at once: a few turns of the event loop run them, no waiting.
void turnEventLoop() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

TEST(QtScheduler, RunsEachTimerAsAskedAndNothingOnceCancelled) {
    QtScheduler scheduler;
    std::vector<std::string> calls;
    const TimerId once = scheduler.singleShot(0, [&] { calls.push_back("once"); });
    const TimerId cancelled = scheduler.singleShot(0, [&] { calls.push_back("cancelled"); });
    int repeats = 0;
    TimerId repeating = 0;
    repeating = scheduler.repeating(0, [&] {
        // A timer may end itself from its own callback.
        if (++repeats == 3) scheduler.cancel(repeating);
    });
    // A callback may start another timer, which may well get the Qt id of the one that ran.
    scheduler.singleShot(0, [&] {
        scheduler.singleShot(0, [&] { calls.push_back("chained"); });
    });
    ASSERT_NE(once, 0u);
    ASSERT_NE(once, cancelled);
    scheduler.cancel(cancelled);

    turnEventLoop();
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "chained"}));
    EXPECT_EQ(repeats, 3);

    // Cancelling a timer that ran, or one never known, changes nothing.
    scheduler.cancel(once);
    scheduler.cancel(repeating);
    scheduler.cancel(987654);
    turnEventLoop();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(repeats, 3);
}

TEST(QtScheduler, TimersEndWithTheirScheduler) {
    int calls = 0;
    {
        QtScheduler scheduler;
        scheduler.singleShot(0, [&] { ++calls; });
        scheduler.repeating(0, [&] { ++calls; });
    }
    turnEventLoop();
    EXPECT_EQ(calls, 0);
}

}  // namespace
