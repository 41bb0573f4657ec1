/*
 * Runs one CountdownTicker through the phase the PhaseClock holds, together with a five-second
 * repeating heartbeat. `updateHeartbeat` runs after each start, stop and end of a count, so the
 * heartbeat runs only while it is wanted and the ticker is idle. Every tick and count end calls
 * the `look` hook, which may end or change the phase. The end handlers therefore re-read the phase
 * clock and start a new count only when time is still left in the same phase.
 */
#include "session/phase_ticks.h"

namespace quorvel::session {

PhaseTicks::PhaseTicks(const host::Clock& clock, host::Scheduler& scheduler,
                       const PhaseClock& phase, Hooks hooks)
    : m_scheduler(scheduler), m_phase(phase), m_hooks(std::move(hooks)), m_ticker(clock, scheduler) {}

PhaseTicks::~PhaseTicks() {
    m_ticker.stop();
    m_scheduler.cancel(m_heartbeat);
}

void PhaseTicks::startHeartbeat() {
    m_heartbeatWanted = true;
    updateHeartbeat();
}

void PhaseTicks::stopHeartbeat() {
    m_heartbeatWanted = false;
    updateHeartbeat();
}

void PhaseTicks::stop() {
    m_ticker.stop();
    updateHeartbeat();
}

void PhaseTicks::updateHeartbeat() {
    // Example: while the heartbeat is wanted and a count is running, the heartbeat is cancelled;
    // when that count ends, it is scheduled again.
    const bool beat = m_heartbeatWanted && !m_ticker.isRunning();
    if (beat && !m_heartbeat) {
        m_heartbeat = m_scheduler.repeating(
            kHeartbeatMs, [this]() { m_hooks.look(QStringLiteral("drift-heartbeat")); });
    } else if (!beat && m_heartbeat) {
        m_scheduler.cancel(m_heartbeat);
        m_heartbeat = 0;
    }
}

void PhaseTicks::followSitting() {
    const auto sittingLeft = [this]() {
        return m_phase.phase() == Phase::Sitting ? m_phase.remainingSeconds() : 0;
    };
    m_ticker.start(
        m_phase.remainingSeconds(),
        [this, sittingLeft]() {
            m_hooks.look(QStringLiteral("sitting-tick"));
            const std::int64_t left = sittingLeft();
            // With kPrepareBreakSeconds at 10, `breakNear` fires on ticks with 1 to 10 seconds
            // left, read after `look` has synced. It reads 0, and so does not fire, once `look`
            // has moved to a break.
            if (left > 0 && left <= kPrepareBreakSeconds) m_hooks.breakNear();
        },
        [this, sittingLeft]() {
            if (m_phase.phase() == Phase::Sitting && !m_hooks.stopped()) {
                m_hooks.look(QStringLiteral("sitting-tick"));
                // A count that ran out while sitting still has seconds left (interval lengthened,
                // clock set back) starts again from the phase start for what remains.
                if (!m_hooks.stopped() && sittingLeft() > 0) followSitting();
            }
            updateHeartbeat();
        },
        m_phase.startedAtEpochMs());
    updateHeartbeat();
}

void PhaseTicks::followBreak() {
    m_ticker.start(
        m_phase.breakSecondsLeft(), [this]() { m_hooks.look(QStringLiteral("break-tick")); },
        [this]() {
            if (m_phase.phase() == Phase::Break && !m_hooks.stopped()) {
                m_hooks.look(QStringLiteral("break-complete"));
                // The phase is checked again because the `break-complete` look may itself have
                // ended the break or stopped the session.
                if (m_phase.phase() == Phase::Break && !m_hooks.stopped() &&
                    m_phase.breakSecondsLeft() > 0) {
                    followBreak();
                }
            }
            updateHeartbeat();
        },
        m_phase.startedAtEpochMs());
    updateHeartbeat();
}

}  // namespace quorvel::session
