#pragma once

#include "host/clock.h"

#include <cstdint>
#include <functional>

namespace quorvel::session {

// The session's one-second ticker: calls `tick` at once and then every second for `seconds`
// seconds, and `done` when the count has run out. Stopping it, or starting it again (also from
// inside `tick`), ends the run under way: none of its calls follow.
class CountdownTicker {
public:
    static constexpr qint64 kTickMs = 1000;

    explicit CountdownTicker(host::Scheduler& scheduler) : m_scheduler(scheduler) {}
    ~CountdownTicker() { stop(); }
    CountdownTicker(const CountdownTicker&) = delete;
    CountdownTicker& operator=(const CountdownTicker&) = delete;

    void start(std::int64_t seconds, std::function<void()> tick, std::function<void()> done);
    void stop();

private:
    host::Scheduler& m_scheduler;
    host::TimerId m_timer = 0;
    std::int64_t m_count = 0;
    std::uint64_t m_generation = 0;
};

}  // namespace quorvel::session
