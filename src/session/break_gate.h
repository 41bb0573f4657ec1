#pragma once

#include "host/clock.h"
#include "session/session_ports.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace quorvel::session {

// What happens when the sitting interval runs out: the break begins, or it waits, for the
// user's return (AwayPort) or for a moment that allows it (BusyPort). At most one wait runs at a
// time; the gate knows why and since when, and when the wait ends it asks again from the top, so
// a presentation that ends while the screen is locked leaves the break waiting for the return.
class BreakGate {
public:
    enum class Hold {
        None,
        Away,  // nobody would see the break: it waits for the user's return
        Busy,  // the user is presenting, in a call or in do-not-disturb
    };

    struct Actions {
        std::function<void()> beginBreak;
        // The time away was the break: a new sitting interval begins, with a welcome back.
        std::function<void()> beginFreshInterval;
        // One soft tone: the break waits.
        std::function<void()> playWaitTone;
        // Something the reminder line shows has changed.
        std::function<void()> changed;
    };

    // How often the time held is redrawn while the break waits for a busy user.
    static constexpr qint64 kRedrawMs = 1000;

    BreakGate(const host::Clock& clock, host::Scheduler& scheduler, Actions actions);
    ~BreakGate();
    BreakGate(const BreakGate&) = delete;
    BreakGate& operator=(const BreakGate&) = delete;

    void setPorts(AwayPort* away, BusyPort* busy);

    // The break is due in a few seconds.
    void breakNear();
    // The sitting interval has just run out.
    void intervalEnded(std::int64_t breakLengthMs);
    // The user is back: a break waiting for that begins, unless the user is busy.
    void releaseAway();
    // The user is no longer busy, or has been for as long as a break may wait: the waiting break
    // begins, unless the user is away by now.
    void releaseBusy();
    // The break goes on waiting, for the reason given now.
    void keepWaiting(const QString& reasonText);
    // The break began, or a new interval did, some other way: nothing waits any more.
    void clear();

    Hold hold() const { return m_hold; }
    // While the break waits for a busy user: the reason and the time held ("Break waiting: you
    // are presenting. Held 2:05."); empty otherwise.
    QString reminderLine() const;

    // "0:42", "12:05", "1:02:03".
    static QString heldText(std::int64_t ms);

private:
    void decide(bool askAway, bool askBusy);
    void setHold(Hold hold);

    const host::Clock& m_clock;
    host::Scheduler& m_scheduler;
    Actions m_actions;
    AwayPort* m_away = nullptr;
    BusyPort* m_busy = nullptr;
    Hold m_hold = Hold::None;
    std::int64_t m_dueMs = 0;
    std::int64_t m_breakLengthMs = 0;
    std::int64_t m_busySinceMs = 0;
    QString m_reason;
    host::TimerId m_redraw = 0;
};

}  // namespace quorvel::session
