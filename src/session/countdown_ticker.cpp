#include "session/countdown_ticker.h"

#include <algorithm>

namespace quorvel::session {

void CountdownTicker::start(std::int64_t seconds, std::function<void()> tick,
                            std::function<void()> done) {
    stop();
    const std::uint64_t generation = m_generation;
    m_count = std::max<std::int64_t>(0, seconds);
    tick();
    // The tick may have moved the session on (a break began, the countdown stopped): this run
    // is over then.
    if (generation != m_generation) return;
    if (m_count == 0) {
        done();
        return;
    }
    m_timer = m_scheduler.repeating(kTickMs, [this, generation, tick, done]() {
        m_count = std::max<std::int64_t>(0, m_count - 1);
        tick();
        if (generation != m_generation) return;
        if (m_count == 0) {
            stop();
            done();
        }
    });
}

void CountdownTicker::stop() {
    ++m_generation;
    if (m_timer) m_scheduler.cancel(m_timer);
    m_timer = 0;
}

}  // namespace quorvel::session
