/*
 * Holds a due break while the user is busy and releases it when the busy::decide rules say so. The
 * engine drives the sequence: breakNear starts the monitor, atIntervalEnd decides whether to hold
 * and returns the wait, and waitOver stops everything. In between, monitor changes, option changes
 * and the longest-hold timer call reconsider, which either keeps the hold or asks the engine to
 * release it. m_holding gates all of this, so nothing is decided outside a hold.
 */
#include "app/busy_coordinator.h"

#include "busy/busy_logging.h"

namespace quorvel::app {

BusyCoordinator::BusyCoordinator(busy::BusyMonitor& monitor, const host::Clock& clock,
                                 host::AppOptions& options, session::SessionEngine& engine,
                                 host::Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_monitor(monitor),
      m_clock(clock),
      m_options(options),
      m_engine(engine),
      m_scheduler(scheduler) {
    // Signal changes act only during a hold; reconsider returns at once otherwise.
    connect(&m_monitor, &busy::BusyMonitor::changed, this,
            [this] { reconsider(busy::Event::SignalChanged); });
    connect(&m_options, &host::AppOptions::changed, this, [this] {
        // Outside a hold an option change is ignored. During one, the longest-hold timer is
        // re-aimed for a possibly new limit before the rules look again.
        if (!m_holding) return;
        armLongestHold();
        reconsider(busy::Event::Tick);
    });
}

BusyCoordinator::~BusyCoordinator() {
    m_scheduler.cancel(m_longestHold);
}

bool BusyCoordinator::enabled() const {
    // Strict mode overrides the user's hold-when-busy option.
    return m_options.holdWhenBusy() && !m_engine.preferences().strictMode;
}

busy::Situation BusyCoordinator::situation() const {
    busy::Situation out;
    out.holdWhenBusy = m_options.holdWhenBusy();
    out.strictMode = m_engine.preferences().strictMode;
    out.presentingEnabled = m_options.holdWhilePresenting();
    out.inCallEnabled = m_options.holdInCall();
    out.doNotDisturbEnabled = m_options.holdInDoNotDisturb();
    out.longestHoldMs = qint64{m_options.longestHoldMinutes()} * busy::kMinuteMs;
    out.dueMs = m_dueMs;
    out.nowMs = m_clock.nowMs();
    // The strongest of the signals the user lets hold a break.
    out.busy = m_monitor.busy({out.presentingEnabled, out.inCallEnabled, out.doNotDisturbEnabled});
    out.holding = m_holding;
    out.holdingSinceMs = m_holdingSinceMs;
    return out;
}

void BusyCoordinator::breakNear() {
    if (enabled()) m_monitor.startWatching();
}

std::optional<session::BusyPort::Wait> BusyCoordinator::atIntervalEnd(std::int64_t dueMs) {
    // When disabled, any watching started by breakNear is stopped and the break starts without a
    // wait.
    if (!enabled()) {
        waitOver();
        return std::nullopt;
    }
    // Normally watching since the break came near; after a return from time away, from now.
    m_monitor.startWatching();
    m_dueMs = dueMs;
    // Cleared before deciding so the situation shows no hold in progress.
    m_holding = false;
    const busy::Action action = busy::decide(situation(), busy::Event::IntervalEnded);
    if (action.kind != busy::ActionKind::Hold) {
        waitOver();
        return std::nullopt;
    }
    m_holding = true;
    // The longest hold is measured from this moment.
    m_holdingSinceMs = m_clock.nowMs();
    armLongestHold();
    qCInfo(lcBusy).noquote() << "break held:" << action.reasonText;
    return Wait{action.reasonText, action.playTone};
}

void BusyCoordinator::waitOver() {
    m_holding = false;
    m_scheduler.cancel(m_longestHold);
    m_longestHold = 0;
    m_monitor.stopWatching();
}

// One timer for the moment the longest hold runs out, not a tick.
void BusyCoordinator::armLongestHold() {
    m_scheduler.cancel(m_longestHold);
    const qint64 longest =
        busy::boundedLongestHold(qint64{m_options.longestHoldMinutes()} * busy::kMinuteMs);
    // The time left is clamped at zero: with a bounded limit of 1800000 ms and a hold begun
    // 1860000 ms ago, the sum is negative, so the timer fires at once.
    const qint64 left = std::max<qint64>(m_holdingSinceMs + longest - m_clock.nowMs(), 0);
    m_longestHold = m_scheduler.singleShot(left, [this] {
        // Zeroed before reconsidering so that a kept hold re-arms the timer in reconsider.
        m_longestHold = 0;
        reconsider(busy::Event::Tick);
    });
}

void BusyCoordinator::reconsider(busy::Event event) {
    if (!m_holding) return;
    const busy::Action action = busy::decide(situation(), event);
    if (action.kind == busy::ActionKind::KeepHolding) {
        m_engine.keepBusyHold(action.reasonText);
        if (m_longestHold == 0) armLongestHold();  // a timer that fired early: aim again
        return;
    }
    qCInfo(lcBusy) << "break released after" << (m_clock.nowMs() - m_holdingSinceMs) / 1000
                   << "s held";
    // The engine ends the wait (waitOver) as the break, or the next wait, begins.
    m_engine.releaseBusyHold();
}

}  // namespace quorvel::app
