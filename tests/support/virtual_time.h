#pragma once

#include "host/clock.h"

#include <functional>
#include <map>

namespace quorvel::testing {

// A clock and scheduler that move only when told. advance() fires every timer that falls due,
// in time order, with the clock standing at each timer's due time while it runs.
//
// Timers run on their own steady time, as real timers do: setting the wall clock back or forward
// moves what nowMs() says, not when a timer fires.
class VirtualTime final : public host::Clock, public host::Scheduler {
public:
    explicit VirtualTime(qint64 startEpochMs = 1'765'800'000'000) : m_offset(startEpochMs) {}

    qint64 nowMs() const override { return m_now + m_offset; }
    host::TimerId singleShot(qint64 delayMs, std::function<void()> callback) override;
    host::TimerId repeating(qint64 periodMs, std::function<void()> callback) override;
    void cancel(host::TimerId id) override;

    // Moves time forward by `ms`, firing due timers in order.
    void advance(qint64 ms);
    // Moves the wall clock without firing anything (the user changes the clock, or the machine
    // slept while no timer could run).
    void jumpWallClock(qint64 deltaMs) { m_offset += deltaMs; }
    void setNow(qint64 epochMs) { m_offset = epochMs - m_now; }
    // Fires timers due now without moving time.
    void runDue() { advance(0); }

    int pendingTimers() const { return static_cast<int>(m_timers.size()); }

private:
    struct Timer {
        qint64 due;
        qint64 period;  // 0 for one-shot
        quint64 order;
        std::function<void()> callback;
    };

    qint64 m_now = 0;     // steady time the timers run on
    qint64 m_offset = 0;  // wall clock minus steady time
    host::TimerId m_nextId = 1;
    quint64 m_order = 0;
    std::map<host::TimerId, Timer> m_timers;
};

}  // namespace quorvel::testing
