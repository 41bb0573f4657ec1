// When the session looks at the wall clock, on the virtual clock: a look each second of the
// phase, the heartbeat beside it, the last seconds before a break, and a phase that outlasts its
// count.

#include "session/phase_ticks.h"

#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <functional>

using quorvel::session::Phase;
using quorvel::session::PhaseClock;
using quorvel::session::PhaseTicks;

namespace {

struct Scene {
    quorvel::testing::VirtualTime time{1'766'000'000'000};
    PhaseClock phase{time};
    std::int64_t sittingSeconds = 30;
    QStringList looks;
    int near = 0;
    bool stopped = false;
    PhaseTicks ticks{time, time, phase,
                     {.look =
                          [this](const QString& reason) {
                              looks << reason;
                              phase.sync(sittingSeconds, 0);
                          },
                      .stopped = [this]() { return stopped; },
                      .breakNear = [this]() { ++near; }}};

    int count(const char* reason) const { return int(looks.count(QString::fromLatin1(reason))); }
};

TEST(PhaseTicks, LooksEachSecondAndPreparesTheBreakInItsLastTenSeconds) {
    Scene s;
    s.phase.startSitting(s.sittingSeconds);
    s.ticks.followSitting();
    s.time.advance(19'999);
    EXPECT_EQ(s.count("sitting-tick"), 20) << "at once, then once a second";
    EXPECT_EQ(s.near, 0);
    s.time.advance(1);
    EXPECT_EQ(s.near, 1) << "ten seconds before";
    s.time.advance(10'000);
    EXPECT_EQ(s.near, 10) << "each of the last ten seconds, none at the due instant";
    EXPECT_EQ(s.phase.remainingSeconds(), 0);
    const int looks = s.count("sitting-tick");
    s.time.advance(60'000);
    EXPECT_EQ(s.count("sitting-tick"), looks) << "the count is over";
}

TEST(PhaseTicks, APhaseThatOutlastsItsCountIsFollowedToItsEnd) {
    Scene s;
    s.phase.startSitting(s.sittingSeconds);
    s.ticks.followSitting();
    s.sittingSeconds = 45;  // the interval was lengthened
    s.time.advance(30'000);
    EXPECT_EQ(s.phase.remainingSeconds(), 15);
    s.time.advance(15'000);
    EXPECT_EQ(s.phase.remainingSeconds(), 0);
    EXPECT_EQ(s.near, 10) << "the last ten seconds of the lengthened interval";

    // A break of 5 s with 8 s enforced is followed until both have run out.
    s.phase.startBreak(5, 8);
    s.ticks.followBreak();
    s.time.advance(8'000);
    EXPECT_EQ(s.count("break-complete"), 1);
    EXPECT_EQ(s.count("break-tick"), 9);
}

// While the seconds are counted, each of them looks at the clock: the heartbeat rests, so the app
// wakes once a second and no more. It beats again once nothing is counted.
TEST(PhaseTicks, TheHeartbeatRestsWhileTheSecondsAreCounted) {
    Scene s;
    s.ticks.startHeartbeat();
    s.time.advance(PhaseTicks::kHeartbeatMs);
    EXPECT_EQ(s.count("drift-heartbeat"), 1);

    struct Case {
        const char* label;
        std::function<void()> follow;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"a sitting interval that runs out",
         [&] {
             s.phase.startSitting(s.sittingSeconds);
             s.ticks.followSitting();
         },
         [&] { s.time.advance(s.sittingSeconds * 1000); }},
        {"a sitting interval stopped midway",
         [&] {
             s.phase.startSitting(s.sittingSeconds);
             s.ticks.followSitting();
         },
         [&] {
             s.time.advance(10'000);
             s.ticks.stop();
         }},
        {"a break that runs out",
         [&] {
             s.phase.startBreak(20, 0);
             s.ticks.followBreak();
         },
         [&] { s.time.advance(20'000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int before = s.count("drift-heartbeat");
        c.follow();
        s.time.advance(8'000);
        EXPECT_EQ(s.count("drift-heartbeat"), before) << "no heartbeat while counting";
        c.end();
        const int atEnd = s.count("drift-heartbeat");
        s.time.advance(3 * PhaseTicks::kHeartbeatMs);
        EXPECT_EQ(s.count("drift-heartbeat"), atEnd + 3) << "beats again once nothing is counted";
    }
    s.ticks.stopHeartbeat();
    s.phase.startSitting(s.sittingSeconds);
    s.ticks.followSitting();
    s.stopped = true;
    s.time.advance(60'000);
    EXPECT_EQ(s.time.pendingTimers(), 0) << "a heartbeat stopped stays stopped after a count";
}

TEST(PhaseTicks, TheHeartbeatLooksEveryFiveSecondsUntilStopped) {
    Scene s;
    s.ticks.startHeartbeat();
    s.time.advance(3 * PhaseTicks::kHeartbeatMs);
    EXPECT_EQ(s.count("drift-heartbeat"), 3);
    s.ticks.stopHeartbeat();
    s.time.advance(3 * PhaseTicks::kHeartbeatMs);
    EXPECT_EQ(s.count("drift-heartbeat"), 3);

    // Once the session ends, a count that runs out is not started again.
    s.phase.startSitting(s.sittingSeconds);
    s.ticks.followSitting();
    s.stopped = true;
    s.sittingSeconds = 90;
    s.time.advance(120'000);
    EXPECT_EQ(s.count("sitting-tick"), 31) << "at once and at each second of the first count only";
    EXPECT_EQ(s.time.pendingTimers(), 0);
}

}  // namespace
