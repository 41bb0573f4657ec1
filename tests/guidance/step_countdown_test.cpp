/*
 * Drives StepCountdown and TimedPulse on VirtualTime, so each timer fires only when the test
 * advances the clock by a chosen number of milliseconds. A countdown ticks once per interval and
 * lowers the remaining seconds; when the last second runs out it hands its final state to the
 * finish callback instead of ticking. Starting another step, or stopping, ends the running
 * countdown without reporting it finished. A pulse holds an id for a fixed time: start restarts
 * that window, and clear ends it at once without the expiry callback.
 */
#include "guidance/step_countdown.h"
#include "guidance/timed_pulse.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <vector>

namespace quorvel::guidance {
namespace {

using quorvel::testing::VirtualTime;

TEST(StepCountdown, CountsDownEachSecondAndFinishesStopped) {
    VirtualTime time;
    int ticks = 0;
    std::vector<StepTimer> finished;
    // 1000 ms per tick; the first callback runs on each tick, the second once on finish, receiving
    // the timer's last state.
    StepCountdown countdown(
        &time, 1000, [&]() { ++ticks; }, [&](const StepTimer& t) { finished.push_back(t); });

    countdown.start("routines.eyes", "look-away", 3);
    ASSERT_TRUE(countdown.current().has_value());
    EXPECT_TRUE(countdown.runs("routines.eyes", "look-away"));
    EXPECT_FALSE(countdown.runs("routines.eyes", "blink"));
    EXPECT_FALSE(countdown.runs("routines.mobility", "look-away"));
    EXPECT_EQ(countdown.current()->durationSeconds, 3);

    // At 999 ms no tick yet; at 1000 ms the remaining count drops from 3 to 2.
    time.advance(999);
    EXPECT_EQ(countdown.current()->remainingSeconds, 3);
    time.advance(1);
    EXPECT_EQ(countdown.current()->remainingSeconds, 2);
    time.advance(1000);
    EXPECT_EQ(countdown.current()->remainingSeconds, 1);
    // Only two ticks (3 to 2, 2 to 1): the third second ends the countdown instead of ticking.
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(finished.empty());

    time.advance(1000);
    EXPECT_FALSE(countdown.current().has_value());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].stepId, "look-away");
    // The finished state still reads 1, the value it held before ending.
    EXPECT_EQ(finished[0].remainingSeconds, 1);
    EXPECT_EQ(ticks, 2);
    // Nothing is rearmed after the finish.
    time.advance(5000);
    EXPECT_EQ(finished.size(), 1u);
}

TEST(StepCountdown, AnotherStartOrAStopEndsTheOneRunning) {
    VirtualTime time;
    std::vector<std::string> finished;
    StepCountdown countdown(
        &time, 1000, []() {}, [&](const StepTimer& t) { finished.push_back(t.stepId); });
    countdown.start("routines.eyes", "look-away", 2);
    time.advance(1000);
    // Replacing look-away does not report it finished; blink's count starts over at 2.
    countdown.start("routines.eyes", "blink", 2);
    EXPECT_EQ(countdown.current()->remainingSeconds, 2);
    time.advance(2000);
    EXPECT_EQ(finished, std::vector<std::string>{"blink"});

    countdown.start("routines.eyes", "look-away", 2);
    // A stop ends the countdown without the finish callback.
    countdown.stop();
    time.advance(5000);
    EXPECT_EQ(finished, std::vector<std::string>{"blink"});
}

TEST(TimedPulse, ClearsItselfAfterItsDurationOrAtOnce) {
    VirtualTime time;
    int expired = 0;
    TimedPulse pulse(&time, 800, [&]() { ++expired; });
    EXPECT_FALSE(pulse.active());

    pulse.start(QStringLiteral("routines.eyes:blink"));
    EXPECT_TRUE(pulse.active());
    EXPECT_EQ(pulse.id(), QStringLiteral("routines.eyes:blink"));
    time.advance(500);
    // Restarting at 500 ms resets the 800 ms window, so expiry comes at 1300 ms rather than 800.
    pulse.start(QStringLiteral("routines.eyes:look-away"));  // starts anew
    time.advance(500);
    EXPECT_EQ(pulse.id(), QStringLiteral("routines.eyes:look-away"));
    EXPECT_EQ(expired, 0);
    time.advance(300);
    EXPECT_FALSE(pulse.active());
    EXPECT_TRUE(pulse.id().isEmpty());
    EXPECT_EQ(expired, 1);

    pulse.start();
    EXPECT_TRUE(pulse.active());
    // Clearing skips the expiry callback, and a later advance does not fire it.
    pulse.clear();
    EXPECT_FALSE(pulse.active());
    time.advance(1000);
    EXPECT_EQ(expired, 1);
}

}  // namespace
}  // namespace quorvel::guidance
