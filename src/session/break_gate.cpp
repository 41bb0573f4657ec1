/*
 * BreakGate decides what happens when a sitting interval ends. It asks the away port, then the
 * busy port, and ends in one of three ways: the break begins, a fresh interval begins, or the
 * break is held. The release calls run that decision again and skip the port whose question was
 * already answered. setHold keeps a repeating redraw timer running only while the hold is Busy.
 * Either port may be null, and a null port lets the break pass that step.
 */
#include "session/break_gate.h"

#include "session/session_logging.h"

namespace quorvel::session {

BreakGate::BreakGate(const host::Clock& clock, host::Scheduler& scheduler, Actions actions)
    : m_clock(clock), m_scheduler(scheduler), m_actions(std::move(actions)) {}

// The repeating redraw captures this, so it must be cancelled before the gate goes away.
BreakGate::~BreakGate() { m_scheduler.cancel(m_redraw); }

void BreakGate::setPorts(AwayPort* away, BusyPort* busy) {
    m_away = away;
    m_busy = busy;
}

void BreakGate::breakNear() {
    if (m_busy) m_busy->breakNear();
}

void BreakGate::intervalEnded(std::int64_t breakLengthMs) {
    // The due time is kept so that a busy port asked later, after the user returns, still measures
    // the wait from when the interval really ended.
    m_dueMs = m_clock.nowMs();
    m_breakLengthMs = breakLengthMs;
    decide(true, true);
}

void BreakGate::releaseAway() {
    if (m_hold != Hold::Away) return;
    qCInfo(lcTimer) << "the user is back; the held break may begin";
    // Away is not asked again; only the busy port is, with the original due time.
    decide(false, true);
}

void BreakGate::releaseBusy() {
    if (m_hold != Hold::Busy) return;
    qCInfo(lcTimer) << "the user is no longer busy, or the break waited long enough";
    // Busy is not asked again, so a busy signal still on no longer holds the break. Away is asked
    // again in case the user left meanwhile.
    decide(true, false);
}

void BreakGate::keepWaiting(const QString& reasonText) {
    // Only a new reason triggers changed; the same text repeated causes no redraw.
    if (m_hold != Hold::Busy || reasonText == m_reason) return;
    m_reason = reasonText;
    if (m_actions.changed) m_actions.changed();
}

void BreakGate::clear() {
    setHold(Hold::None);
    // waitOver is sent even when no busy hold ran.
    if (m_busy) m_busy->waitOver();
}

// Asks the ports in order: a user who is away is not disturbed by a busy signal left on (a
// full-screen window behind a locked screen), and a wait for the user's return asks about being
// busy again when it ends.
void BreakGate::decide(bool askAway, bool askBusy) {
    if (askAway && m_away) {
        switch (m_away->atIntervalEnd(m_breakLengthMs)) {
            case AwayPort::AtIntervalEnd::HoldBreak:
                qCInfo(lcTimer) << "the break waits for the user's return";
                // clear ends any busy wait and tells the busy port before the away hold starts.
                clear();
                setHold(Hold::Away);
                if (m_actions.changed) m_actions.changed();
                return;
            case AwayPort::AtIntervalEnd::FreshInterval:
                clear();
                if (m_actions.beginFreshInterval) m_actions.beginFreshInterval();
                return;
            case AwayPort::AtIntervalEnd::StartBreak:
                break;
        }
    }
    if (askBusy && m_busy) {
        if (const auto wait = m_busy->atIntervalEnd(m_dueMs)) {
            // When already held for Busy, the start time and tone are kept and only the reason is
            // updated, so the time held keeps counting.
            const bool begins = m_hold != Hold::Busy;
            m_reason = wait->reasonText;
            if (begins) {
                qCInfo(lcTimer).noquote() << "the break waits:" << m_reason;
                m_busySinceMs = m_clock.nowMs();
                setHold(Hold::Busy);
                if (wait->playTone && m_actions.playWaitTone) m_actions.playWaitTone();
            }
            if (m_actions.changed) m_actions.changed();
            return;
        }
    }
    // Neither port held the break, so any hold ends and the break begins.
    clear();
    if (m_actions.beginBreak) m_actions.beginBreak();
}

void BreakGate::setHold(Hold hold) {
    if (hold == m_hold) return;
    m_hold = hold;
    // Any change of hold stops the redraw. Only Busy restarts it, and the other holds drop the
    // reason so reminderLine turns empty.
    m_scheduler.cancel(m_redraw);
    m_redraw = 0;
    if (hold == Hold::Busy) {
        m_redraw = m_scheduler.repeating(kRedrawMs, [this] {
            if (m_actions.changed) m_actions.changed();
        });
    } else {
        m_reason.clear();
    }
}

QString BreakGate::reminderLine() const {
    if (m_hold != Hold::Busy) return {};
    return m_reason + QStringLiteral(" Held ") + heldText(m_clock.nowMs() - m_busySinceMs) +
           QLatin1Char('.');
}

// For example, 3723000 ms gives 3723 s, which is 1 hour, 3723/60%60 = 2 minutes and tail "03", so
// "1:02:03". 42000 ms gives "0:42". Negative input is clamped to "0:00".
QString BreakGate::heldText(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    const QString tail = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(tail);
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(tail);
}

}  // namespace quorvel::session
