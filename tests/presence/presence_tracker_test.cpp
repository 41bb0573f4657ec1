/*
 * Exercises PresenceTracker on virtual time: FakeInstants advances time, simulates a suspend with
 * sleep and shifts the wall clock with setWallClockBy, and each test reads what the tracker
 * reported through onAway and onBack. An absence carries a kind and the instant it began. The
 * tests check several rules: a later kind takes over an earlier absence without moving its start,
 * playback holds back idle time but not a lock, suspended time is found once only, and lengths
 * ignore wall-clock changes.
 */
#include "presence/presence_tracker.h"

#include "fake_instants.h"

#include <gtest/gtest.h>

using namespace quorvel::presence;
using quorvel::testing::FakeInstants;
using quorvel::testing::VirtualTime;

namespace {

constexpr qint64 kMinuteMs = 60'000;

class PresenceTrackerTest : public ::testing::Test {
protected:
    VirtualTime time;
    FakeInstants instants{time};
    PresenceTracker tracker{instants};
    Instant start = instants.now();
    std::vector<Absence> aways;
    std::vector<std::pair<Absence, Instant>> backs;

    PresenceTrackerTest() {
        tracker.onAway = [this](const Absence& absence) { aways.push_back(absence); };
        tracker.onBack = [this](const Absence& ended, const Instant& at) {
            backs.emplace_back(ended, at);
        };
    }
    // Builds the instant ms after start on both clocks. It matches instants.now() only while time
    // has moved by advance alone.
    Instant at(qint64 ms) const { return {start.wallMs + ms, start.bootMs + ms}; }
};

TEST_F(PresenceTrackerTest, IdleCountsFromTheLastInputAndEndsAtTheNextInput) {
    instants.advance(3 * kMinuteMs);
    tracker.idleFor(3 * kMinuteMs);
    ASSERT_EQ(aways.size(), 1u);
    // idleFor(3 minutes), reported after 3 minutes of virtual time, dates the absence from the
    // last input, which is start itself.
    EXPECT_EQ(aways[0], (Absence{AbsenceKind::Idle, start}));
    // The source repeating itself changes nothing.
    instants.advance(kMinuteMs);
    // Four minutes idle, one minute later, points to the same last input, so no second onAway.
    tracker.idleFor(4 * kMinuteMs);
    EXPECT_EQ(aways.size(), 1u);

    instants.advance(kMinuteMs);
    tracker.inputResumed();
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(backs[0].first.since, start);
    // 3 + 1 + 1 minutes of advance: the return is dated at the input, at(5 minutes).
    EXPECT_EQ(backs[0].second, at(5 * kMinuteMs));
    EXPECT_FALSE(tracker.absence());
}

TEST_F(PresenceTrackerTest, LockAndSleepJoinOneAbsenceThatKeepsItsStart) {
    instants.advance(3 * kMinuteMs);
    tracker.idleFor(3 * kMinuteMs);
    instants.advance(kMinuteMs);
    tracker.setLocked(true);
    instants.advance(kMinuteMs);
    tracker.setAsleep(true);
    instants.sleep(60 * kMinuteMs);
    // Waking ends the sleep and the idle time, but the session is still locked.
    tracker.setAsleep(false);
    // One onAway per change. Idle comes first, then Locked and Asleep each take over the same
    // absence from start. Locked comes again once the machine is awake but still locked.
    ASSERT_EQ(aways.size(), 4u);
    EXPECT_EQ(aways[1], (Absence{AbsenceKind::Locked, start}));
    EXPECT_EQ(aways[2], (Absence{AbsenceKind::Asleep, start}));
    EXPECT_EQ(aways[3], (Absence{AbsenceKind::Locked, start}));
    EXPECT_TRUE(backs.empty());

    instants.advance(kMinuteMs);
    tracker.setLocked(false);
    ASSERT_EQ(backs.size(), 1u);
    // 3 minutes idle, 1 until the lock, 1 until sleep, 60 asleep and 1 more until the unlock make
    // 66 minutes, all counted from start.
    EXPECT_EQ(backs[0].first.lengthAt(backs[0].second), 66 * kMinuteMs);
}

TEST_F(PresenceTrackerTest, PlaybackKeepsIdleTimeFromCountingUntilItEnds) {
    tracker.setIdleInhibited(true);
    instants.advance(30 * kMinuteMs);
    tracker.idleFor(30 * kMinuteMs);
    // Thirty minutes of reported idle time while inhibited raise nothing.
    EXPECT_TRUE(aways.empty());
    // A lock still counts during playback.
    tracker.setLocked(true);
    tracker.setLocked(false);
    EXPECT_EQ(aways.size(), 1u);
    EXPECT_EQ(backs.size(), 1u);

    tracker.idleFor(30 * kMinuteMs);
    // Still inhibited, so the repeated idle report is ignored.
    EXPECT_EQ(aways.size(), 1u);
    instants.advance(kMinuteMs);
    // The user watched until the end: away from then on, not from the last input.
    tracker.setIdleInhibited(false);
    ASSERT_EQ(aways.size(), 2u);
    // 30 plus 1 minutes after start is the moment inhibition ended.
    EXPECT_EQ(aways[1], (Absence{AbsenceKind::Idle, at(31 * kMinuteMs)}));
}

TEST_F(PresenceTrackerTest, SuspendedTimeFindsASleepNobodyAnnounced) {
    instants.advance(10 * kMinuteMs);
    EXPECT_EQ(tracker.checkSuspendGap(), 0);
    instants.sleep(45 * kMinuteMs);
    instants.advance(1000);
    // The found sleep is 45 minutes long and ends at the moment of the check. The extra second
    // after waking does not lengthen it.
    EXPECT_EQ(tracker.checkSuspendGap(), 45 * kMinuteMs);
    ASSERT_EQ(aways.size(), 1u);
    EXPECT_EQ(aways[0].kind, AbsenceKind::Asleep);
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(backs[0].first.lengthAt(backs[0].second), 45 * kMinuteMs);
    EXPECT_EQ(backs[0].second, instants.now());
    // Found once only.
    EXPECT_EQ(tracker.checkSuspendGap(), 0);
    EXPECT_EQ(backs.size(), 1u);
}

TEST_F(PresenceTrackerTest, AnAnnouncedSleepIsNotFoundTwice) {
    tracker.setAsleep(true);
    instants.sleep(20 * kMinuteMs);
    tracker.setAsleep(false);
    instants.advance(1000);
    // The announced wake already closed the sleep, so the suspended time behind it is not reported
    // again.
    EXPECT_EQ(tracker.checkSuspendGap(), 0);
    EXPECT_EQ(backs.size(), 1u);

    // The wake went unannounced: the suspended time ends the sleep.
    tracker.setAsleep(true);
    instants.sleep(20 * kMinuteMs);
    instants.advance(1000);
    EXPECT_EQ(tracker.checkSuspendGap(), 20 * kMinuteMs);
    ASSERT_EQ(backs.size(), 2u);
    // This absence began at setAsleep(true) and ends at the check, so it also holds the second
    // between waking and the check: 20 minutes plus 1000 ms.
    EXPECT_EQ(backs[1].first.lengthAt(backs[1].second), 20 * kMinuteMs + 1000);
    tracker.setAsleep(false);
    // The late announcement finds the sleep already ended and adds no return.
    EXPECT_EQ(backs.size(), 2u);
}

TEST_F(PresenceTrackerTest, ClockChangesDoNotStretchAnAbsence) {
    instants.advance(3 * kMinuteMs);
    tracker.idleFor(3 * kMinuteMs);
    instants.setWallClockBy(-2 * 60 * kMinuteMs);
    instants.advance(kMinuteMs);
    tracker.inputResumed();
    ASSERT_EQ(backs.size(), 1u);
    // The length is 3 + 1 minutes, although the wall clock went back two hours in between.
    EXPECT_EQ(backs[0].first.lengthAt(backs[0].second), 4 * kMinuteMs);
    // The reported return still carries the changed wall time.
    EXPECT_EQ(backs[0].second.wallMs, start.wallMs + 4 * kMinuteMs - 2 * 60 * kMinuteMs);
}

}  // namespace
