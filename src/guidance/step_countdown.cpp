/*
 * Counts a single step timer down on a repeating scheduler tick, removing one second per tick. On
 * the tick where one second or less remains, the timer is copied, stopped, and only then handed to
 * onFinished. The callback therefore sees the countdown already ended and may start another.
 */
#include "guidance/step_countdown.h"

namespace quorvel::guidance {

StepCountdown::StepCountdown(host::Scheduler* scheduler, qint64 tickMs,
                             std::function<void()> onTick,
                             std::function<void(const StepTimer&)> onFinished)
    : m_scheduler(scheduler),
      m_tickMs(tickMs),
      m_onTick(std::move(onTick)),
      m_onFinished(std::move(onFinished)) {}

StepCountdown::~StepCountdown() {
    if (m_tickTimer && m_scheduler) m_scheduler->cancel(m_tickTimer);
}

void StepCountdown::start(const std::string& routineKey, const std::string& stepId,
                          std::int64_t seconds) {
    // Cancels any earlier tick timer first, so restarting even the same step resets it rather than
    // stacking timers.
    stop();
    m_current = StepTimer{routineKey, stepId, seconds, seconds};
    // Without a scheduler the countdown is recorded but never ticks.
    if (m_scheduler) m_tickTimer = m_scheduler->repeating(m_tickMs, [this]() { tick(); });
}

void StepCountdown::stop() {
    if (m_tickTimer && m_scheduler) m_scheduler->cancel(m_tickTimer);
    m_tickTimer = 0;
    m_current.reset();
}

bool StepCountdown::runs(const std::string& routineKey, const std::string& stepId) const {
    return m_current && m_current->routineKey == routineKey && m_current->stepId == stepId;
}

void StepCountdown::tick() {
    if (!m_current) {
        stop();
        return;
    }
    // Example: start with 3 seconds; ticks leave 2 then 1, calling onTick each time, and the third
    // tick finishes. A start with 0 finishes on the first tick.
    if (m_current->remainingSeconds <= 1) {
        // Copied before stop() because stop() resets m_current.
        const StepTimer finished = *m_current;
        stop();
        if (m_onFinished) m_onFinished(finished);
        return;
    }
    --m_current->remainingSeconds;
    if (m_onTick) m_onTick();
}

}  // namespace quorvel::guidance
