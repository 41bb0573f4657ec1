#pragma once

#include "host/clock.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace quorvel::guidance {

// A brief mark on something the card shows (a ticked step, a completed routine): set when it
// starts, cleared by itself after its duration (then `onExpired` runs, to redraw) or at once by
// clear(). Without a scheduler it stays until cleared.
class TimedPulse {
public:
    TimedPulse(host::Scheduler* scheduler, qint64 durationMs, std::function<void()> onExpired);
    ~TimedPulse();
    TimedPulse(const TimedPulse&) = delete;
    TimedPulse& operator=(const TimedPulse&) = delete;

    // Starts the pulse anew on `id` (what it marks; may be empty).
    void start(const QString& id = {});
    void clear();

    bool active() const { return m_active; }
    // What it marks while active; empty otherwise.
    const QString& id() const { return m_id; }

private:
    host::Scheduler* m_scheduler;
    qint64 m_durationMs;
    std::function<void()> m_onExpired;
    bool m_active = false;
    QString m_id;
    host::TimerId m_timer = 0;
};

}  // namespace quorvel::guidance
