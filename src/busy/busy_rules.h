#pragma once

#include "busy/busy_kind.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// Whether a due break waits because the user is busy. One pure function: the engine describes
// the settings, the due break and the current signal, and applies the action it gets back. With
// the option off or in strict mode nothing is ever held.
namespace quorvel::busy {

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kDefaultLongestHoldMs = 30 * kMinuteMs;
constexpr qint64 kMinLongestHoldMs = 5 * kMinuteMs;
constexpr qint64 kMaxLongestHoldMs = 120 * kMinuteMs;

struct Situation {
    bool holdWhenBusy = false;  // the option
    bool strictMode = false;
    // Which signals the user lets hold a break.
    bool presentingEnabled = true;
    bool inCallEnabled = true;
    bool doNotDisturbEnabled = true;
    qint64 longestHoldMs = kDefaultLongestHoldMs;  // kept within 5–120 minutes
    qint64 dueMs = 0;                              // when the interval ended (wall clock)
    qint64 nowMs = 0;
    std::optional<Kind> busy;  // the strongest signal on now, or none
    bool holding = false;      // a hold runs
    qint64 holdingSinceMs = 0;
};

enum class Event {
    IntervalEnded,  // the sitting countdown reached zero
    SignalChanged,  // a busy signal went on or off while the break waits
    Tick,           // the engine's regular tick while the break waits
};

enum class ActionKind {
    StartBreak,   // begin the break now (also: end a hold)
    Hold,         // begin waiting: show `reasonText`, play the soft tone once if `playTone`
    KeepHolding,  // go on waiting; `reasonText` is the reason now
};

struct Action {
    ActionKind kind = ActionKind::StartBreak;
    std::optional<Kind> reason;
    QString reasonText;
    bool playTone = false;

    friend bool operator==(const Action&, const Action&) = default;
};

Action decide(const Situation& situation, Event event);

// "Break waiting: you are presenting." and the others.
QString reasonText(Kind kind);
// Whether the user lets this signal hold a break.
bool enabled(const Situation& situation, Kind kind);
// The longest hold within its limits.
qint64 boundedLongestHold(qint64 ms);

}  // namespace quorvel::busy
