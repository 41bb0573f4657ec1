/*
 * Turns what the presence monitor sees into engine actions. Each entry point builds a
 * presence::Situation from the engine and the options, then passes it to presence::decide together
 * with the current absence and an event. The answer is either returned to the engine
 * (atIntervalEnd, reminderMuted) or applied to it (onBack, onTick, followOptions). A single-shot
 * timer, re-armed on every tick, and a check on each engine redraw keep the monitor ticking about
 * every kTickMs. While atIntervalEnd makes the monitor tick, a return it reports is stored instead
 * of applied, so the interval-end answer can account for it.
 */
#include "app/away_coordinator.h"

#include "presence/presence_logging.h"

#include <cmath>

namespace quorvel::app {

using presence::ActionKind;
using presence::Event;

AwayCoordinator::AwayCoordinator(presence::PresenceMonitor& monitor,
                                 const presence::InstantSource& clock, host::AppOptions& options,
                                 session::SessionEngine& engine, host::Scheduler& scheduler,
                                 QObject* parent)
    : QObject(parent),
      m_monitor(monitor),
      m_clock(clock),
      m_options(options),
      m_engine(engine),
      m_scheduler(scheduler) {
    connect(&m_monitor, &presence::PresenceMonitor::back, this, &AwayCoordinator::onBack);
    connect(&m_options, &host::AppOptions::changed, this, &AwayCoordinator::followOptions);
    // Minutes become milliseconds in 64 bits: a 10-minute setting gives an idle threshold of
    // 600000 ms.
    m_monitor.setIdleThreshold(qint64{m_options.awayThresholdMinutes()} * 60'000);
    connect(&m_engine, &session::SessionEngine::stateChanged, this, &AwayCoordinator::onRedraw);
    // Starting the tick reference here means the first redraw-driven tick can come only after
    // kTickMs less the slack has passed.
    m_lastTickBootMs = m_clock.now().bootMs;
    armTick();
}

AwayCoordinator::~AwayCoordinator() {
    m_scheduler.cancel(m_tick);
}

presence::Situation AwayCoordinator::situation() const {
    presence::Situation out;
    out.countAwayAsBreak = m_options.countAwayAsBreak();
    // Break minutes may be fractional and are rounded: a 1.5-minute break gives 90000 ms.
    out.breakLengthMs = std::llround(m_engine.preferences().breakLengthMinutes * 60'000);
    // The order decides overlapping cases: a day not started or quitting counts as not sitting
    // whatever else holds, and a running break is checked before a held one.
    if (!m_engine.hasStartedDay() || m_engine.isQuitting()) {
        out.phase = presence::Phase::NotSitting;
    } else if (m_engine.isBreak()) {
        out.phase = presence::Phase::OnBreak;
    } else if (m_engine.isBreakHeld()) {
        out.phase = presence::Phase::BreakHeld;
    } else {
        out.phase = presence::Phase::Sitting;
    }
    return out;
}

session::AwayPort::AtIntervalEnd AwayCoordinator::atIntervalEnd(std::int64_t breakLengthMs) {
    presence::Situation now = situation();
    // The question is asked as the interval ends, so the phase is forced to Sitting and the
    // caller's break length replaces the preference.
    now.phase = presence::Phase::Sitting;
    now.breakLengthMs = breakLengthMs;
    // A sleep that nobody announced is found first: waking from it is a return.
    m_deciding = true;
    m_endedWhileDeciding.reset();
    // This tick may report a return through the back signal; onBack sees m_deciding set and stores
    // the ended absence instead of applying it.
    m_monitor.tick();
    m_deciding = false;
    const presence::Instant at = m_clock.now();
    // A return found during that tick is judged as Returned with the absence that ended; otherwise
    // the still-open absence is judged as IntervalEnded.
    const presence::Action action =
        m_endedWhileDeciding
            ? presence::decide(now, m_endedWhileDeciding, Event::Returned, at)
            : presence::decide(now, m_monitor.absence(), Event::IntervalEnded, at);
    // Cleared so the stored absence does not carry over into a later call.
    m_endedWhileDeciding.reset();
    switch (action.kind) {
        case ActionKind::HoldBreakUntilReturn:
            return AtIntervalEnd::HoldBreak;
        case ActionKind::StartFreshInterval:
            return AtIntervalEnd::FreshInterval;
        // Any other action lets the break start as scheduled.
        default:
            return AtIntervalEnd::StartBreak;
    }
}

// True only when the rules answer MuteReminder for a reminder that is due, given the current
// absence.
bool AwayCoordinator::reminderMuted() {
    const presence::Action action = presence::decide(situation(), m_monitor.absence(),
                                                     Event::ReminderDue, m_clock.now());
    return action.kind == ActionKind::MuteReminder;
}

// Only a fresh interval and a break start change the engine; every other action kind is ignored
// here.
void AwayCoordinator::apply(const presence::Action& action) {
    switch (action.kind) {
        case ActionKind::StartFreshInterval:
            m_engine.restartAfterAway(action.welcomeBack);
            return;
        case ActionKind::StartBreak:
            m_engine.releaseHeldBreak();
            return;
        default:
            return;
    }
}

void AwayCoordinator::onBack(const presence::Absence& ended, const presence::Instant& at) {
    qCInfo(lcPresence).noquote()
        << "back after" << ended.lengthAt(at) / 1000 << "s away";
    if (m_deciding) {
        m_endedWhileDeciding = ended;
        return;
    }
    apply(presence::decide(situation(), ended, Event::Returned, at));
}

void AwayCoordinator::armTick() {
    m_scheduler.cancel(m_tick);
    // The timer waits kTickMs plus the slack. While redraws come every second, onRedraw therefore
    // reaches the tick first and re-arms the timer before it can fire.
    m_tick = m_scheduler.singleShot(kTickMs + kTickSlackMs, [this] { onTick(); });
}

void AwayCoordinator::onRedraw() {
    // With kTickMs 5000 and a slack of 500, a redraw that comes 4500 ms or more after the last
    // tick runs the tick early.
    if (m_clock.now().bootMs - m_lastTickBootMs >= kTickMs - kTickSlackMs) onTick();
}

void AwayCoordinator::onTick() {
    // Before anything that may redraw the session: that redraw is no tick.
    m_lastTickBootMs = m_clock.now().bootMs;
    armTick();
    m_monitor.tick();
    // Only a held break has anything to decide here: it never waits for nobody.
    if (!m_engine.isBreakHeld()) return;
    apply(presence::decide(situation(), m_monitor.absence(), Event::Tick, m_clock.now()));
}

void AwayCoordinator::followOptions() {
    // A changed away threshold takes effect at once, and a held break is judged again under the
    // new options instead of waiting for the next tick.
    m_monitor.setIdleThreshold(qint64{m_options.awayThresholdMinutes()} * 60'000);
    if (m_engine.isBreakHeld()) {
        apply(presence::decide(situation(), m_monitor.absence(), Event::Tick, m_clock.now()));
    }
}

}  // namespace quorvel::app
