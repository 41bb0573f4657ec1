#pragma once

#include "presence/presence.h"
#include "support/virtual_time.h"

namespace quorvel::testing {

// The two clocks of presence on top of VirtualTime. Time passing moves the wall clock, the boot
// clock and the timers together; a sleep moves the wall and boot clocks and the suspended time
// while no timer runs; setting the wall clock moves only the wall clock.
class FakeInstants final : public presence::InstantSource {
public:
    explicit FakeInstants(VirtualTime& time) : m_time(time) {}

    presence::Instant now() const override { return {m_time.nowMs(), m_bootMs}; }
    qint64 suspendedMs() const override { return m_suspendedMs; }

    void advance(qint64 ms) {
        // Step by step, so the boot clock stands right while each timer runs.
        for (qint64 done = 0; done < ms;) {
            const qint64 step = std::min<qint64>(250, ms - done);
            m_bootMs += step;
            m_time.advance(step);
            done += step;
        }
    }
    void sleep(qint64 ms) {
        m_bootMs += ms;
        m_suspendedMs += ms;
        m_time.jumpWallClock(ms);
    }
    void setWallClockBy(qint64 deltaMs) { m_time.jumpWallClock(deltaMs); }
    qint64 bootMs() const { return m_bootMs; }

private:
    VirtualTime& m_time;
    qint64 m_bootMs = 5'000'000;
    qint64 m_suspendedMs = 1'000;
};

}  // namespace quorvel::testing
