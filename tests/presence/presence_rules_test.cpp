/*
 * Tests the presence rules three ways: a table of single decide() calls over the phases, absence
 * kinds and events with the option on and off; whole stories run through PresenceStory and
 * compared line by line with their expected logs; and a check that PresenceMonitor asks a source
 * to refresh only while the user is idle.
 */
#include "presence/presence_rules.h"

#include "presence/presence_tracker.h"
#include "presence_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel::presence;

namespace {

constexpr qint64 kMinute = 60'000;
// The boundary cases below sit at kBreak - 1 and at kBreak.
constexpr qint64 kBreak = 5 * kMinute;

// The decision alone, case by case.
TEST(PresenceRules, DecideCoversEveryPhaseAbsenceAndEvent) {
    // Wall and boot clocks far apart; now.minus(lengthMs) starts each absence lengthMs before now.
    const Instant now{1'000'000'000, 900'000};
    auto away = [&](AbsenceKind kind, qint64 lengthMs) {
        return std::optional<Absence>(Absence{kind, now.minus(lengthMs)});
    };
    // An empty absence means the user is present.
    const std::optional<Absence> present;
    const Action none{};
    // A fresh interval starting at now's wall time, with the welcome-back flag set.
    const Action fresh{ActionKind::StartFreshInterval, now.wallMs, true};
    const Action hold{ActionKind::HoldBreakUntilReturn};
    const Action startBreak{ActionKind::StartBreak};
    const Action mute{ActionKind::MuteReminder};

    struct Case {
        const char* name;
        bool option;
        Phase phase;
        std::optional<Absence> absence;
        Event event;
        Action expected;
    };
    // Idle one millisecond short of a break changes nothing, while exactly a break starts a fresh
    // interval, so the length test includes the break length. At the end of the interval a short
    // idle still gets its break, idle of a full break holds it, and any lock or sleep holds it
    // whatever its length.
    const Case cases[] = {
        // Back from an absence while sitting.
        {"short idle absence changes nothing", true, Phase::Sitting,
         away(AbsenceKind::Idle, kBreak - 1), Event::Returned, none},
        {"idle absence of exactly a break", true, Phase::Sitting, away(AbsenceKind::Idle, kBreak),
         Event::Returned, fresh},
        {"long lock", true, Phase::Sitting, away(AbsenceKind::Locked, 40 * kMinute),
         Event::Returned, fresh},
        {"short lock", true, Phase::Sitting, away(AbsenceKind::Locked, kMinute), Event::Returned,
         none},
        {"long sleep", true, Phase::Sitting, away(AbsenceKind::Asleep, 3 * 60 * kMinute),
         Event::Returned, fresh},
        // The end of the interval.
        {"interval ends while present", true, Phase::Sitting, present, Event::IntervalEnded,
         startBreak},
        {"interval ends, idle less than a break", true, Phase::Sitting,
         away(AbsenceKind::Idle, 4 * kMinute), Event::IntervalEnded, startBreak},
        {"interval ends, idle a break already", true, Phase::Sitting,
         away(AbsenceKind::Idle, kBreak), Event::IntervalEnded, hold},
        {"interval ends, locked a moment", true, Phase::Sitting, away(AbsenceKind::Locked, 1000),
         Event::IntervalEnded, hold},
        {"interval ends, asleep", true, Phase::Sitting, away(AbsenceKind::Asleep, 1000),
         Event::IntervalEnded, hold},
        // A held break waits for the return, then the length decides.
        {"held, still away", true, Phase::BreakHeld, away(AbsenceKind::Locked, kMinute),
         Event::Tick, hold},
        {"held, back after a short lock", true, Phase::BreakHeld,
         away(AbsenceKind::Locked, 2 * kMinute), Event::Returned, startBreak},
        {"held, back after a long lock", true, Phase::BreakHeld, away(AbsenceKind::Locked, kBreak),
         Event::Returned, fresh},
        {"held, return never reported", true, Phase::BreakHeld, present, Event::Tick, startBreak},
        // Reminders.
        {"reminder while present sounds", true, Phase::Sitting, present, Event::ReminderDue, none},
        {"reminder while idle is muted", true, Phase::Sitting, away(AbsenceKind::Idle, kMinute),
         Event::ReminderDue, mute},
        {"reminder while locked is muted", true, Phase::Sitting, away(AbsenceKind::Locked, kMinute),
         Event::ReminderDue, mute},
        // A break on screen, or no interval: nothing changes.
        {"input during a break", true, Phase::OnBreak, away(AbsenceKind::Idle, 20 * kMinute),
         Event::Returned, none},
        {"lock during a break", true, Phase::OnBreak, away(AbsenceKind::Locked, kMinute),
         Event::Tick, none},
        {"not sitting", true, Phase::NotSitting, away(AbsenceKind::Asleep, 60 * kMinute),
         Event::Returned, none},
        // The option off: exactly as without presence.
        {"off: long absence", false, Phase::Sitting, away(AbsenceKind::Locked, 60 * kMinute),
         Event::Returned, none},
        {"off: interval ends while locked", false, Phase::Sitting,
         away(AbsenceKind::Locked, kMinute), Event::IntervalEnded, startBreak},
        {"off: reminder while away sounds", false, Phase::Sitting, away(AbsenceKind::Idle, kMinute),
         Event::ReminderDue, none},
        {"off while a break was held", false, Phase::BreakHeld, away(AbsenceKind::Locked, kMinute),
         Event::Tick, startBreak},
        {"off: during a break", false, Phase::OnBreak, present, Event::Tick, none},
    };
    // The case name goes with each failure, so the failing row can be found.
    for (const Case& c : cases) {
        const Situation situation{c.option, c.phase, kBreak};
        EXPECT_EQ(decide(situation, c.absence, c.event, now), c.expected) << c.name;
    }
}

// Whole stories on virtual time: a small engine applies the actions, a fake source reports
// input, lock and sleep. The interval is 45 minutes with a reminder one minute before its end,
// the break 5 minutes, the away threshold 3 minutes.
TEST(PresenceRules, StoriesOnVirtualTime) {
    using quorvel::testing::PresenceStory;
    struct Case {
        const char* name;
        bool option;
        std::vector<PresenceStory::Step> steps;
        std::vector<std::string> expected;
    };
    using S = PresenceStory::Step;
    // In each expected log, idle shows three minutes after the last input, the reminder one minute
    // before 45:00, and a return of five minutes or more starts a fresh interval of 45 minutes.
    const Case cases[] = {
        {"lunch: idle an hour, back at its end",
         true,
         {S::work(10 * kMinute), S::wait(60 * kMinute), S::input()},
         // Away from the last input (10:00); the interval ends at 45:00 with the user away
         // 35 minutes, so no break; the return at 70:00 starts a fresh interval.
         {"13:00 away idle since 10:00", "44:00 reminder muted", "45:00 break held",
          "70:00 back after 60:00", "70:00 fresh interval until 115:00, welcome back"}},
        {"coffee: idle 4 minutes changes nothing",
         true,
         {S::work(10 * kMinute), S::wait(4 * kMinute), S::input(), S::work(31 * kMinute)},
         {"13:00 away idle since 10:00", "14:00 back after 4:00", "44:00 reminder sounds",
          "45:00 break"}},
        {"idle across the end of the interval, shorter than a break: the break begins",
         true,
         {S::work(41 * kMinute), S::wait(5 * kMinute)},
         {"44:00 away idle since 41:00", "44:00 reminder muted", "45:00 break"}},
        {"locked for lunch across the end of the interval",
         true,
         {S::work(20 * kMinute), S::lock(), S::wait(40 * kMinute), S::unlock()},
         {"20:00 away locked since 20:00", "44:00 reminder muted", "45:00 break held",
          "60:00 back after 40:00", "60:00 fresh interval until 105:00, welcome back"}},
        {"locked two minutes across the end: the break waits for the unlock",
         true,
         {S::work(44 * kMinute), S::lock(), S::wait(2 * kMinute), S::unlock()},
         {"44:00 reminder sounds", "44:00 away locked since 44:00", "45:00 break held",
          "46:00 back after 2:00", "46:00 break"}},
        {"asleep across the end of the interval, announced",
         true,
         {S::work(30 * kMinute), S::sleep(60 * kMinute, true), S::work(kMinute)},
         {"30:00 away asleep since 30:00", "90:00 back after 60:00",
          "90:00 fresh interval until 135:00, welcome back"}},
        {"asleep across the end of the interval, found only by the suspended time",
         true,
         {S::work(30 * kMinute), S::sleep(60 * kMinute, false), S::work(kMinute)},
         {"90:01 away asleep since 30:01", "90:01 back after 60:00",
          "90:01 fresh interval until 135:01, welcome back"}},
        {"a short sleep across the end of the interval: the break begins on waking",
         true,
         {S::work(44 * kMinute + 59'000), S::sleep(2 * kMinute, true), S::work(kMinute)},
         {"44:00 reminder sounds", "44:59 away asleep since 44:59", "46:59 back after 2:00",
          "47:00 break"}},
        {"input during a break changes nothing",
         true,
         {S::work(45 * kMinute), S::wait(4 * kMinute), S::input(), S::lock(), S::wait(kMinute),
          S::unlock()},
         {"44:00 reminder sounds", "45:00 break", "48:00 away idle since 45:00",
          "49:00 back after 4:00", "49:00 away locked since 49:00", "50:00 back after 1:00"}},
        {"clock set forward 20 minutes while away 4 minutes: not a break",
         true,
         {S::work(10 * kMinute), S::wait(3 * kMinute), S::setClock(+20 * kMinute), S::wait(kMinute),
          S::input()},
         {"13:00 away idle since 10:00", "14:00 back after 4:00"}},
        {"clock set back two hours while away 20 minutes: a break",
         true,
         {S::work(10 * kMinute), S::wait(3 * kMinute), S::setClock(-120 * kMinute),
          S::wait(17 * kMinute), S::input()},
         {"13:00 away idle since 10:00", "30:00 back after 20:00",
          "30:00 fresh interval until -45:00, welcome back"}},
        {"option off: the lunch changes nothing",
         false,
         {S::work(10 * kMinute), S::wait(60 * kMinute), S::input()},
         {"13:00 away idle since 10:00", "44:00 reminder sounds", "45:00 break",
          "70:00 back after 60:00"}},
        {"option off: locked across the end, the break lights the screen",
         false,
         {S::work(20 * kMinute), S::lock(), S::wait(40 * kMinute), S::unlock()},
         {"20:00 away locked since 20:00", "44:00 reminder sounds", "45:00 break",
          "60:00 back after 40:00"}},
    };
    for (const Case& c : cases) {
        // A 45-minute interval, a one-minute reminder lead, a five-minute break and a three-minute
        // threshold, as described above.
        PresenceStory story(c.option, 45 * kMinute, kMinute, kBreak, 3 * kMinute);
        for (const auto& step : c.steps) story.run(step);
        EXPECT_EQ(story.log(), c.expected) << c.name;
    }
}

}  // namespace

namespace {

// What sends no change signals (an idle inhibitor) is read only while it matters: at the moment
// the user goes idle and at each tick while idle; never while the user is at the keyboard.
TEST(PresenceMonitorRefresh, AsksTheDesktopAgainOnlyWhileTheUserIsIdle) {
    quorvel::testing::VirtualTime time;
    quorvel::testing::FakeInstants instants{time};
    PresenceMonitor monitor(instants, 3 * kMinute);
    auto source = std::make_unique<quorvel::testing::FakePresenceSource>();
    auto* desktop = source.get();
    monitor.addSource(std::move(source));

    // Ticks while the user is present never refresh the source.
    monitor.tick();
    monitor.tick();
    EXPECT_EQ(desktop->refreshes, 0);
    // Going idle refreshes at once, without waiting for a tick.
    emit desktop->idle(3 * kMinute);
    EXPECT_EQ(desktop->refreshes, 1) << "read at once when the user goes idle";
    // Each tick while idle refreshes again.
    monitor.tick();
    EXPECT_EQ(desktop->refreshes, 2);
    emit desktop->active();
    // After active, ticks stop refreshing.
    monitor.tick();
    EXPECT_EQ(desktop->refreshes, 2);
}

}  // namespace
