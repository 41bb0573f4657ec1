#pragma once

#include "host/clock.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvel::session {

// The session's one-second ticker: calls `tick` at once and then once a second for `seconds`
// seconds, and `done` when the count has run out. Stopping it, or starting it again (also from
// inside `tick`), ends the run under way: none of its calls follow.
//
// Each tick is aimed at a whole second on the wall clock from `anchorMs` (the phase start; the
// run's own start when none is given), and aimed again from the clock at every tick, so the last
// tick lands on the instant the phase's countdown reaches zero however the run began (mid-second
// after a restart, after a lengthened interval) and timers that run early or late do not drift.
class CountdownTicker {
public:
    static constexpr qint64 kTickMs = 1000;
    // A timer that fires this close before its second counts nothing and is aimed again.
    static constexpr qint64 kEarlyMs = 50;

    CountdownTicker(const host::Clock& clock, host::Scheduler& scheduler)
        : m_clock(clock), m_scheduler(scheduler) {}
    ~CountdownTicker() { stop(); }
    CountdownTicker(const CountdownTicker&) = delete;
    CountdownTicker& operator=(const CountdownTicker&) = delete;

    void start(std::int64_t seconds, std::function<void()> tick, std::function<void()> done,
               std::optional<std::int64_t> anchorMs = std::nullopt);
    void stop();
    // Between start and the end of its count, or a stop: a tick is still to come.
    bool isRunning() const { return m_timer != 0; }

private:
    // Milliseconds from now to the next whole second after the anchor (1 to kTickMs).
    qint64 untilNextSecond() const;
    void armNext(std::uint64_t generation);
    void onTimer(std::uint64_t generation);

    const host::Clock& m_clock;
    host::Scheduler& m_scheduler;
    host::TimerId m_timer = 0;
    std::int64_t m_count = 0;
    std::int64_t m_anchorMs = 0;
    std::uint64_t m_generation = 0;
    std::function<void()> m_tick;
    std::function<void()> m_done;
};

}  // namespace quorvel::session
