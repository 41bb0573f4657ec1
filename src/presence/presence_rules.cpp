#include "presence/presence_rules.h"

namespace quorvel::presence {

bool countsAsBreak(const Absence& absence, const Instant& now, qint64 breakLengthMs) {
    return absence.lengthAt(now) >= breakLengthMs;
}

namespace {

Action freshIntervalAt(const Instant& now) {
    return {ActionKind::StartFreshInterval, now.wallMs, true};
}

Action onReturn(const Situation& situation, const std::optional<Absence>& absence,
                const Instant& now) {
    const bool natural = absence && countsAsBreak(*absence, now, situation.breakLengthMs);
    if (situation.phase == Phase::BreakHeld) {
        return natural ? freshIntervalAt(now) : Action{ActionKind::StartBreak};
    }
    // A shorter absence changes nothing: the countdown ran on meanwhile.
    return natural ? freshIntervalAt(now) : Action{};
}

Action onIntervalEnded(const std::optional<Absence>& absence, const Situation& situation,
                       const Instant& now) {
    if (!absence) return {ActionKind::StartBreak};
    // Locked or asleep: nobody would see the break. Away a break's length already: the user has
    // had one. Either way the return decides.
    if (absence->kind != AbsenceKind::Idle ||
        countsAsBreak(*absence, now, situation.breakLengthMs)) {
        return {ActionKind::HoldBreakUntilReturn};
    }
    // Idle only for a while: perhaps reading; the break begins as usual.
    return {ActionKind::StartBreak};
}

}  // namespace

Action decide(const Situation& situation, const std::optional<Absence>& absence, Event event,
              const Instant& now) {
    if (!situation.countAwayAsBreak) {
        // Exactly as without presence; a break held before the option went off begins now.
        if (situation.phase == Phase::BreakHeld) return {ActionKind::StartBreak};
        return event == Event::IntervalEnded && situation.phase == Phase::Sitting
                   ? Action{ActionKind::StartBreak}
                   : Action{};
    }
    switch (situation.phase) {
        case Phase::NotSitting:
        case Phase::OnBreak:
            return {};
        case Phase::BreakHeld:
            if (event == Event::Returned) return onReturn(situation, absence, now);
            // The return went unnoticed: never keep the break waiting for nobody.
            if (!absence) return {ActionKind::StartBreak};
            return {ActionKind::HoldBreakUntilReturn};
        case Phase::Sitting:
            switch (event) {
                case Event::IntervalEnded:
                    return onIntervalEnded(absence, situation, now);
                case Event::ReminderDue:
                    return absence ? Action{ActionKind::MuteReminder} : Action{};
                case Event::Returned:
                    return onReturn(situation, absence, now);
                case Event::Tick:
                    return {};
            }
    }
    return {};
}

}  // namespace quorvel::presence
