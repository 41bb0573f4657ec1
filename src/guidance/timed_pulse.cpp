/*
 * Keeps one mark, an active flag and an id, that a scheduler timer clears after a fixed duration.
 * start() clears first, so at most one timer is armed. On expiry the state is reset before
 * onExpired runs, so the callback already sees the pulse as inactive.
 */
#include "guidance/timed_pulse.h"

namespace quorvel::guidance {

TimedPulse::TimedPulse(host::Scheduler* scheduler, qint64 durationMs,
                       std::function<void()> onExpired)
    : m_scheduler(scheduler), m_durationMs(durationMs), m_onExpired(std::move(onExpired)) {}

TimedPulse::~TimedPulse() {
    // Cancelling here keeps the timer from touching a destroyed pulse.
    if (m_timer && m_scheduler) m_scheduler->cancel(m_timer);
}

void TimedPulse::start(const QString& id) {
    clear();
    m_active = true;
    m_id = id;
    if (!m_scheduler) return;
    m_timer = m_scheduler->singleShot(m_durationMs, [this]() {
        m_timer = 0;
        m_active = false;
        m_id.clear();
        if (m_onExpired) m_onExpired();
    });
}

void TimedPulse::clear() {
    if (m_timer && m_scheduler) m_scheduler->cancel(m_timer);
    m_timer = 0;
    m_active = false;
    m_id.clear();
}

}  // namespace quorvel::guidance
