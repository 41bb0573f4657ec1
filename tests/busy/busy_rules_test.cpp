/*
 * Tests decide, which turns a Situation and an Event into an Action: start the break, hold it with
 * a reason, text and tone, or keep holding. It also tests statusText over capability sets. on
 * builds a situation at kDue with holding when busy turned on, holding adds a hold under way since
 * a given instant, and with applies one change to a copy. Each row compares all four fields of the
 * action.
 */
#include "busy/busy_rules.h"

#include "busy/busy_status.h"

#include <gtest/gtest.h>

using namespace quorvel::busy;

namespace {

// One minute in milliseconds, since every instant and length here is in ms.
constexpr qint64 kMinute = 60'000;
constexpr qint64 kDue = 1'000'000'000;

// holdWhenBusy must be set by hand, because a default Situation has it off.
Situation on(std::optional<Kind> busy, qint64 nowMs = kDue) {
    Situation situation;
    situation.holdWhenBusy = true;
    situation.dueMs = kDue;
    situation.nowMs = nowMs;
    situation.busy = busy;
    return situation;
}

Situation holding(std::optional<Kind> busy, qint64 sinceMs, qint64 nowMs) {
    Situation situation = on(busy, nowMs);
    situation.holding = true;
    situation.holdingSinceMs = sinceMs;
    return situation;
}

// The situation is taken by value, so the change applies to a copy and the built base stays as it
// was.
template <typename Change>
Situation with(Situation situation, Change change) {
    change(situation);
    return situation;
}

TEST(BusyRules, DecideCoversEachSignalTheLongestHoldAndTheSettings) {
    // A default Action is what decide is expected to return when the break should start.
    const Action startBreak{};
    const Action presenting{ActionKind::Hold, Kind::Presenting,
                            QStringLiteral("Break waiting: you are presenting."), true};
    const Action inCall{ActionKind::Hold, Kind::InCall,
                        QStringLiteral("Break waiting: you are in a call."), true};
    // Do-not-disturb holds without a tone, unlike presenting and calls.
    const Action doNotDisturb{ActionKind::Hold, Kind::DoNotDisturb,
                              QStringLiteral("Break waiting: you are in do-not-disturb."), false};
    // Keeping a hold repeats its reason and text but never plays the tone, so the tone sounds only
    // when the hold begins.
    auto keep = [](Action held) {
        held.kind = ActionKind::KeepHolding;
        held.playTone = false;
        return held;
    };

    struct Case {
        const char* name;
        Situation situation;
        Event event;
        Action expected;
    };
    // With the default 30 minutes, a hold still runs at 29 minutes and ends at 30. A hold under
    // way since kDue+10 min is still 25 minutes old at kDue+35 and keeps going. An interval ending
    // 30 minutes past due starts the break at once. A set longest hold of 1 minute counts as 5, so
    // 4 minutes held keeps holding; 500 minutes counts as 120, so 120 minutes held starts the
    // break.
    const Case cases[] = {
        // Each signal on at the due instant: the break waits, with the tone but in do-not-disturb.
        {"presenting at the due instant", on(Kind::Presenting), Event::IntervalEnded, presenting},
        {"in a call at the due instant", on(Kind::InCall), Event::IntervalEnded, inCall},
        {"do-not-disturb at the due instant", on(Kind::DoNotDisturb), Event::IntervalEnded,
         doNotDisturb},
        {"nothing on at the due instant", on(std::nullopt), Event::IntervalEnded, startBreak},
        // While the break waits.
        {"still presenting", holding(Kind::Presenting, kDue, kDue + 10 * kMinute), Event::Tick,
         keep(presenting)},
        {"the call started while presenting ended", holding(Kind::InCall, kDue, kDue + kMinute),
         Event::SignalChanged, keep(inCall)},
        {"presenting ends before the longest hold",
         holding(std::nullopt, kDue, kDue + 29 * kMinute), Event::SignalChanged, startBreak},
        {"call ends well before the longest hold", holding(std::nullopt, kDue, kDue + 1000),
         Event::SignalChanged, startBreak},
        {"the longest hold passes while presenting",
         holding(Kind::Presenting, kDue, kDue + 30 * kMinute), Event::Tick, startBreak},
        {"a minute short of the longest hold", holding(Kind::InCall, kDue, kDue + 29 * kMinute),
         Event::Tick, keep(inCall)},
        {"the signal goes off after the longest hold",
         holding(std::nullopt, kDue, kDue + 31 * kMinute), Event::SignalChanged, startBreak},
        {"the hold counts from its start, not the due instant",
         holding(Kind::InCall, kDue + 10 * kMinute, kDue + 35 * kMinute), Event::Tick,
         keep(inCall)},
        {"a due instant long past starts no hold", on(Kind::InCall, kDue + 30 * kMinute),
         Event::IntervalEnded, startBreak},
        // The longest hold as set, within 5–120 minutes.
        {"a longest hold of 10 minutes",
         with(holding(Kind::Presenting, kDue, kDue + 10 * kMinute),
              [](Situation& s) { s.longestHoldMs = 10 * kMinute; }),
         Event::Tick, startBreak},
        {"a longest hold of 120 minutes",
         with(holding(Kind::Presenting, kDue, kDue + 119 * kMinute),
              [](Situation& s) { s.longestHoldMs = 120 * kMinute; }),
         Event::Tick, keep(presenting)},
        {"a longest hold below 5 minutes counts as 5",
         with(holding(Kind::Presenting, kDue, kDue + 4 * kMinute),
              [](Situation& s) { s.longestHoldMs = kMinute; }),
         Event::Tick, keep(presenting)},
        {"a longest hold above 120 minutes counts as 120",
         with(holding(Kind::Presenting, kDue, kDue + 120 * kMinute),
              [](Situation& s) { s.longestHoldMs = 500 * kMinute; }),
         Event::Tick, startBreak},
        // Strict mode or the option off: nothing is held, and a running hold ends.
        {"strict mode", with(on(Kind::Presenting), [](Situation& s) { s.strictMode = true; }),
         Event::IntervalEnded, startBreak},
        {"strict mode turned on while holding",
         with(holding(Kind::InCall, kDue, kDue + kMinute),
              [](Situation& s) { s.strictMode = true; }),
         Event::Tick, startBreak},
        {"the option off", with(on(Kind::InCall), [](Situation& s) { s.holdWhenBusy = false; }),
         Event::IntervalEnded, startBreak},
        {"the option turned off while holding",
         with(holding(Kind::DoNotDisturb, kDue, kDue + kMinute),
              [](Situation& s) { s.holdWhenBusy = false; }),
         Event::Tick, startBreak},
        // A signal turned off in the settings holds nothing.
        {"presenting not enabled",
         with(on(Kind::Presenting), [](Situation& s) { s.presentingEnabled = false; }),
         Event::IntervalEnded, startBreak},
        {"calls not enabled", with(on(Kind::InCall), [](Situation& s) { s.inCallEnabled = false; }),
         Event::IntervalEnded, startBreak},
        {"do-not-disturb not enabled",
         with(on(Kind::DoNotDisturb), [](Situation& s) { s.doNotDisturbEnabled = false; }),
         Event::IntervalEnded, startBreak},
        {"calls turned off while holding for one",
         with(holding(Kind::InCall, kDue, kDue + kMinute),
              [](Situation& s) { s.inCallEnabled = false; }),
         Event::Tick, startBreak},
        {"another signal still enabled",
         with(on(Kind::InCall), [](Situation& s) { s.presentingEnabled = false; }),
         Event::IntervalEnded, inCall},
    };
    for (const Case& c : cases) {
        const Action got = decide(c.situation, c.event);
        EXPECT_EQ(got.kind, c.expected.kind) << c.name;
        EXPECT_EQ(got.reason, c.expected.reason) << c.name;
        // The texts are compared as std::string, so a mismatch prints both sentences readably.
        EXPECT_EQ(got.reasonText.toStdString(), c.expected.reasonText.toStdString()) << c.name;
        EXPECT_EQ(got.playTone, c.expected.playTone) << c.name;
    }
}

// Holding when busy is off until it is set, which is why on and holding turn it on.
TEST(BusyRules, OptionsDefaultToAThirtyMinuteHoldWithEverySignalEnabled) {
    const Situation defaults;
    EXPECT_FALSE(defaults.holdWhenBusy);
    EXPECT_EQ(defaults.longestHoldMs, 30 * kMinute);
    EXPECT_TRUE(defaults.presentingEnabled && defaults.inCallEnabled &&
                defaults.doNotDisturbEnabled);
}

// The sentence lists the enabled capabilities with commas and "or" before the last; with none it
// falls back to a fixed sentence.
TEST(BusyStatus, TheSentenceNamesWhatThisDesktopShows) {
    struct Case {
        Capabilities capabilities;
        const char* expected;
    };
    const Case cases[] = {
        {{true, true, true}, "Holding breaks while presenting, in a call or in do-not-disturb."},
        {{true, true, false}, "Holding breaks while presenting or in a call."},
        {{false, true, true}, "Holding breaks while in a call or in do-not-disturb."},
        {{true, false, false}, "Holding breaks while presenting."},
        {{false, false, true}, "Holding breaks while in do-not-disturb."},
        {{}, "Nothing on this desktop tells when you are busy."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusText(c.capabilities).toStdString(), c.expected);
    }
}

}  // namespace
