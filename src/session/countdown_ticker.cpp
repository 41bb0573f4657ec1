#include "session/countdown_ticker.h"

#include <algorithm>

namespace quorvel::session {

void CountdownTicker::start(std::int64_t seconds, std::function<void()> tick,
                            std::function<void()> done, std::optional<std::int64_t> anchorMs) {
    stop();
    const std::uint64_t generation = m_generation;
    m_count = std::max<std::int64_t>(0, seconds);
    m_anchorMs = anchorMs.value_or(m_clock.nowMs());
    m_tick = std::move(tick);
    m_done = std::move(done);
    // Copies: the calls may start the ticker again, which replaces the members.
    const auto first = m_tick;
    first();
    // The tick may have moved the session on (a break began, the countdown stopped): this run
    // is over then.
    if (generation != m_generation) return;
    if (m_count == 0) {
        const auto finished = m_done;
        finished();
        return;
    }
    armNext(generation);
}

qint64 CountdownTicker::untilNextSecond() const {
    const qint64 since = m_clock.nowMs() - m_anchorMs;
    const qint64 intoSecond = ((since % kTickMs) + kTickMs) % kTickMs;
    return kTickMs - intoSecond;
}

void CountdownTicker::armNext(std::uint64_t generation) {
    m_timer = m_scheduler.singleShot(untilNextSecond(),
                                     [this, generation]() { onTimer(generation); });
}

void CountdownTicker::onTimer(std::uint64_t generation) {
    m_timer = 0;
    if (generation != m_generation) return;
    if (untilNextSecond() <= kEarlyMs) {
        // Fired just before its second: wait for it rather than count a second not yet begun.
        armNext(generation);
        return;
    }
    m_count = std::max<std::int64_t>(0, m_count - 1);
    const auto tick = m_tick;
    const auto done = m_done;
    tick();
    if (generation != m_generation) return;
    if (m_count == 0) {
        stop();
        done();
        return;
    }
    armNext(generation);
}

void CountdownTicker::stop() {
    ++m_generation;
    if (m_timer) m_scheduler.cancel(m_timer);
    m_timer = 0;
}

}  // namespace quorvel::session
