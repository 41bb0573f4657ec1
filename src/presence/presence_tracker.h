#pragma once

#include "presence/presence.h"

#include <functional>
#include <optional>

// Merges what the sources report into one absence. The user is away while any of these holds:
// no input for the away threshold (unless playback keeps the screen awake), the session is
// locked, the machine is asleep. The absence runs from the earliest of them and ends when none
// holds any more: at the next input, the unlock, or the wake (waking also ends idle time; a
// session still locked after waking keeps the user away until it is unlocked).
namespace quorvel::presence {

class PresenceTracker {
public:
    // Growth of the suspended time smaller than this is reading noise, not sleep.
    static constexpr qint64 kSleepGapToleranceMs = 2000;

    explicit PresenceTracker(const InstantSource& clock);

    // Called when an absence begins, and again when its kind changes (idle → locked).
    std::function<void(const Absence&)> onAway;
    // Called when the user is back: the absence that ended and the instant of the return.
    std::function<void(const Absence& ended, const Instant& backAt)> onBack;

    std::optional<Absence> absence() const { return m_absence; }
    // No input for the away threshold (whether or not playback keeps the user present).
    bool isIdle() const { return m_idleSince.has_value(); }

    // Facts from the sources.
    void idleFor(qint64 idleMs);  // no input for idleMs, at least the away threshold
    void inputResumed();
    void setLocked(bool locked);
    void setAsleep(bool asleep);            // before sleep (true) and on wake (false)
    void setIdleInhibited(bool inhibited);  // playback keeps the screen awake

    // Safety net for a sleep nobody announced: compares the time spent suspended with the last
    // check. Call it at the engine's tick and on wake. Returns the length of sleep found.
    qint64 checkSuspendGap();

private:
    void update(const Instant& now);

    const InstantSource& m_clock;
    std::optional<Instant> m_idleSince;
    std::optional<Instant> m_lockedSince;
    std::optional<Instant> m_asleepSince;
    bool m_inhibited = false;
    qint64 m_suspendedBase = 0;
    std::optional<Absence> m_absence;
};

}  // namespace quorvel::presence
