#pragma once

#include "host/clock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvel::guidance {

// A running step timer.
struct StepTimer {
    std::string routineKey;
    std::string stepId;
    std::int64_t durationSeconds = 0;
    std::int64_t remainingSeconds = 0;
};

// The countdown of one checklist step at a time: one second off on each tick, and done when the
// last second runs out. Starting another step's countdown ends the one running.
class StepCountdown {
public:
    // `onTick` after each second that leaves some over; `onFinished` with the countdown once it
    // ran out (it has stopped by then).
    StepCountdown(host::Scheduler* scheduler, qint64 tickMs, std::function<void()> onTick,
                  std::function<void(const StepTimer&)> onFinished);
    ~StepCountdown();
    StepCountdown(const StepCountdown&) = delete;
    StepCountdown& operator=(const StepCountdown&) = delete;

    void start(const std::string& routineKey, const std::string& stepId, std::int64_t seconds);
    void stop();

    const std::optional<StepTimer>& current() const { return m_current; }
    // Whether the countdown running is that of the step.
    bool runs(const std::string& routineKey, const std::string& stepId) const;

private:
    void tick();

    host::Scheduler* m_scheduler;
    qint64 m_tickMs;
    std::function<void()> m_onTick;
    std::function<void(const StepTimer&)> m_onFinished;
    std::optional<StepTimer> m_current;
    host::TimerId m_tickTimer = 0;
};

}  // namespace quorvel::guidance
