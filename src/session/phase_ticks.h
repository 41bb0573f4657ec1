#pragma once

#include "host/clock.h"
#include "session/countdown_ticker.h"
#include "session/phase_clock.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace quorvel::session {

// When the session looks at the wall clock: on each whole second of the running phase, counted
// from the phase start so that the last look lands on the due instant, and every five seconds
// while no second is counted (the heartbeat), which catches a clock that leapt or a machine that
// slept. While the seconds are counted, each of them is such a look already, and the session's
// looks wake the app only once a second. A count that runs out with time still left on the wall
// clock (a lengthened interval, a clock set back) is started again for what is left. Nothing is
// decided here: each look is a call to `look`.
class PhaseTicks {
public:
    static constexpr qint64 kHeartbeatMs = 5000;
    // The break's windows are made ready during the last seconds of the sitting interval.
    static constexpr std::int64_t kPrepareBreakSeconds = 10;

    struct Hooks {
        // Brings the countdowns in line with the wall clock (and ends the phase when it is over).
        std::function<void(const QString& reason)> look;
        // The session is ending: no more looks.
        std::function<bool()> stopped;
        // Each of the last kPrepareBreakSeconds of the sitting interval.
        std::function<void()> breakNear;
    };

    PhaseTicks(const host::Clock& clock, host::Scheduler& scheduler, const PhaseClock& phase,
               Hooks hooks);
    ~PhaseTicks();
    PhaseTicks(const PhaseTicks&) = delete;
    PhaseTicks& operator=(const PhaseTicks&) = delete;

    // The heartbeat is wanted from start to stop; it beats while no second is counted.
    void startHeartbeat();
    void stopHeartbeat();
    // Ticks through what is left of the sitting interval, or of the break, as the phase clock has
    // it now.
    void followSitting();
    void followBreak();
    // No more ticks until the next follow (the heartbeat goes on).
    void stop();

private:
    // Beats when wanted and no second is counted; rests otherwise.
    void updateHeartbeat();

    host::Scheduler& m_scheduler;
    const PhaseClock& m_phase;
    Hooks m_hooks;
    CountdownTicker m_ticker;
    host::TimerId m_heartbeat = 0;
    bool m_heartbeatWanted = false;
};

}  // namespace quorvel::session
