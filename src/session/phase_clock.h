#pragma once

#include "host/clock.h"

#include <algorithm>
#include <cstdint>

namespace quorvel::session {

enum class Phase { Sitting, Break };

// The phase the user is in and its countdowns. They are always recomputed from the wall-clock
// start of the phase (never from a count of timer ticks), and the time since that start never
// runs backwards within a phase: a clock set back holds the countdowns where they were.
class PhaseClock {
public:
    explicit PhaseClock(const host::Clock& clock) : m_clock(clock) {}

    // A sitting interval of `seconds` begins now.
    void startSitting(std::int64_t seconds);
    // A break of `seconds`, of which `enforcedSeconds` cannot be cut short, begins now.
    void startBreak(std::int64_t seconds, std::int64_t enforcedSeconds);
    // Recomputes the countdowns from the wall clock for the interval and enforced minimum as
    // they are now; true when either changed.
    bool sync(std::int64_t sittingSeconds, std::int64_t enforcedMinimumSeconds);

    Phase phase() const { return m_phase; }
    std::int64_t remainingSeconds() const { return m_remainingSeconds; }
    std::int64_t enforcedRemainingSeconds() const { return m_enforcedRemainingSeconds; }
    std::int64_t breakDurationSeconds() const { return m_breakDurationSeconds; }
    std::int64_t startedAtEpochMs() const { return m_startedAtEpochMs; }
    // The longer of the two break countdowns: what the break ticker still has to run.
    std::int64_t breakSecondsLeft() const {
        return std::max(m_remainingSeconds, m_enforcedRemainingSeconds);
    }

private:
    // Whole seconds since the phase began, never less than the last reading.
    std::int64_t elapsedSeconds();

    const host::Clock& m_clock;
    Phase m_phase = Phase::Sitting;
    std::int64_t m_remainingSeconds = 0;
    std::int64_t m_enforcedRemainingSeconds = 0;
    std::int64_t m_breakDurationSeconds = 0;
    std::int64_t m_startedAtEpochMs = 0;
    std::int64_t m_lastElapsedSeconds = 0;
};

}  // namespace quorvel::session
