/*
 * Runs each hold on three scheduler timers around one start time. A repeating timer rewrites the
 * label every 100 ms, and a single shot completes the hold after 2000 ms. A third timer gives a
 * key release 100 ms of grace before it cancels. An m_startedAtMs of -1 means no hold is running;
 * cancel() resets it and stops every timer.
 */
#include "main_window/hold_to_quit.h"

#include <algorithm>

namespace quorvel::main_window {

HoldToQuit::HoldToQuit(host::Scheduler& scheduler, const host::Clock& clock, Hooks hooks)
    : m_scheduler(scheduler), m_clock(clock), m_hooks(std::move(hooks)) {}

HoldToQuit::~HoldToQuit() {
    stopTimer(m_refreshTimer);
    stopTimer(m_doneTimer);
    stopTimer(m_releaseTimer);
}

QString HoldToQuit::holdingText(qint64 remainingMs) {
    // Clamped so a refresh that lands after the deadline shows 0.0s rather than a negative; 1530
    // ms left gives "Hold to quit 1.5s".
    const qint64 remaining = std::max<qint64>(0, remainingMs);
    return QStringLiteral("Hold to quit ") +
           QString::number(static_cast<double>(remaining) / 1000.0, 'f', 1) + QLatin1Char('s');
}

void HoldToQuit::start(const QString& source) {
    if (isHolding()) return;
    m_startedAtMs = m_clock.nowMs();
    m_source = source;
    if (m_hooks.setHolding) m_hooks.setHolding(true);
    // Called once up front so the label changes at once instead of after the first 100 ms.
    refresh();
    m_refreshTimer = m_scheduler.repeating(kRefreshMs, [this] { refresh(); });
    m_doneTimer = m_scheduler.singleShot(kHoldMs, [this] {
        // Zeroed first so that cancel() inside complete() does not try to cancel the timer that is
        // firing.
        m_doneTimer = 0;
        complete();
    });
}

void HoldToQuit::refresh() {
    if (!isHolding()) return;
    if (m_hooks.showText)
        m_hooks.showText(holdingText(kHoldMs - (m_clock.nowMs() - m_startedAtMs)));
}

void HoldToQuit::complete() {
    if (!isHolding()) return;
    // Copied because cancel() clears m_source before the completed hook runs.
    const QString source = m_source;
    cancel();
    if (m_hooks.completed) m_hooks.completed(source);
}

void HoldToQuit::cancel() {
    stopTimer(m_refreshTimer);
    stopTimer(m_doneTimer);
    stopTimer(m_releaseTimer);
    m_startedAtMs = -1;
    m_source.clear();
    if (m_hooks.showText) m_hooks.showText(restingText());
    if (m_hooks.setHolding) m_hooks.setHolding(false);
}

void HoldToQuit::keyReleased() {
    // A second release while one is pending keeps the first deadline rather than pushing it back.
    if (!isHolding() || m_releaseTimer) return;
    m_releaseTimer = m_scheduler.singleShot(kReleaseGraceMs, [this] {
        m_releaseTimer = 0;
        cancel();
    });
}

void HoldToQuit::keyPressed() {
    stopTimer(m_releaseTimer);
}

void HoldToQuit::stopTimer(host::TimerId& id) {
    if (id) m_scheduler.cancel(id);
    id = 0;
}

}  // namespace quorvel::main_window
