#pragma once

#include "presence/presence.h"

#include <QString>
#include <optional>

// What an absence does to the sitting countdown. One pure function: the engine describes where
// it stands and what just happened, and applies the action it gets back. With the option off
// every answer is what the engine does anyway, so behaviour is exactly as without presence.
namespace quorvel::presence {

enum class Phase {
    NotSitting,  // no sitting interval runs (before the day starts, paused, ended)
    Sitting,     // the sitting countdown runs
    BreakHeld,   // the interval ended while the session was locked or asleep (or the user had
                 // already been away a break's length): no break on screen, waiting for the return
    OnBreak,     // a break is on screen; it keeps counting whatever the user does
};

struct Situation {
    bool countAwayAsBreak = true;  // "Count time away from the computer as a break"
    Phase phase = Phase::NotSitting;
    qint64 breakLengthMs = 0;
};

enum class Event {
    IntervalEnded,  // the sitting countdown reached zero
    ReminderDue,    // a reminder before the end is due
    Returned,       // the user is back (input, unlock or wake); the absence is the one that ended
    Tick,           // the engine's regular tick, or the option changed
};

enum class ActionKind {
    None,                  // carry on as without presence (a reminder plays, the countdown runs)
    StartFreshInterval,    // start a new sitting interval at `atWallMs`, reminders re-armed
    HoldBreakUntilReturn,  // leave the screen dark; ask again with Returned
    StartBreak,            // begin the break as usual
    MuteReminder,          // the reminder counts as fired but makes no sound
};

struct Action {
    ActionKind kind = ActionKind::None;
    qint64 atWallMs = 0;       // for StartFreshInterval
    bool welcomeBack = false;  // greet the user in the reminder line

    friend bool operator==(const Action&, const Action&) = default;
};

// `absence` is the current absence (none while the user is present), or, for Returned, the
// absence that just ended. Lengths are measured on the boot clock of the instants.
Action decide(const Situation& situation, const std::optional<Absence>& absence, Event event,
              const Instant& now);

// True when an absence of this length at `now` stands for a whole break.
bool countsAsBreak(const Absence& absence, const Instant& now, qint64 breakLengthMs);

}  // namespace quorvel::presence
