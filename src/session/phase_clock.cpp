/*
 * Derives the countdowns of the current phase from the instant that phase began on the wall clock.
 * Each start records that instant and resets the elapsed reading; `sync` turns whole seconds
 * elapsed into the countdowns, clamped at zero.
 */
#include "session/phase_clock.h"

#include <cmath>

namespace quorvel::session {

void PhaseClock::startSitting(std::int64_t seconds) {
    m_startedAtEpochMs = m_clock.nowMs();
    m_lastElapsedSeconds = 0;
    m_phase = Phase::Sitting;
    // Sitting keeps no interval length of its own: each `sync` takes the interval anew, so a
    // lengthened interval raises the countdown at once.
    m_remainingSeconds = seconds;
    m_enforcedRemainingSeconds = 0;
}

void PhaseClock::startBreak(std::int64_t seconds, std::int64_t enforcedSeconds) {
    m_startedAtEpochMs = m_clock.nowMs();
    m_lastElapsedSeconds = 0;
    m_phase = Phase::Break;
    m_remainingSeconds = seconds;
    // The break length is fixed here, so a break `sync` counts down from it, while the enforced
    // minimum is taken anew on each call.
    m_breakDurationSeconds = seconds;
    m_enforcedRemainingSeconds = enforcedSeconds;
}

std::int64_t PhaseClock::elapsedSeconds() {
    const double raw =
        std::floor(static_cast<double>(m_clock.nowMs() - m_startedAtEpochMs) / 1000.0);
    const std::int64_t elapsed = std::max<std::int64_t>(0, static_cast<std::int64_t>(raw));
    if (elapsed < m_lastElapsedSeconds) return m_lastElapsedSeconds;
    m_lastElapsedSeconds = elapsed;
    return elapsed;
}

bool PhaseClock::sync(std::int64_t sittingSeconds, std::int64_t enforcedMinimumSeconds) {
    const std::int64_t elapsed = elapsedSeconds();
    if (m_phase == Phase::Sitting) {
        const std::int64_t next = std::max<std::int64_t>(0, sittingSeconds - elapsed);
        if (next == m_remainingSeconds) return false;
        m_remainingSeconds = next;
        return true;
    }
    const std::int64_t enforced = std::max<std::int64_t>(0, enforcedMinimumSeconds - elapsed);
    const std::int64_t remaining = std::max<std::int64_t>(0, m_breakDurationSeconds - elapsed);
    if (enforced == m_enforcedRemainingSeconds && remaining == m_remainingSeconds) return false;
    m_enforcedRemainingSeconds = enforced;
    m_remainingSeconds = remaining;
    return true;
}

}  // namespace quorvel::session
