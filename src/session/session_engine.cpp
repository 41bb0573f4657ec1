/*
 * Runs the main window's session: a PhaseClock counts the sitting and break phases, and helpers
 * for strict mode, persistence, the break gate and quitting call back into this engine through
 * hooks. Start-up loads the state document asynchronously. Until the load callback sets m_ready,
 * saves and autosaves are skipped and startDay only marks itself pending. Clock syncs come from
 * PhaseTicks and from focus and visibility events. In the sitting phase a sync that moves the
 * countdown checks reminders, and reaching zero with no hold hands the end to BreakGate, which
 * either calls enterBreak or keeps the break waiting. State changes end in refreshView, and most
 * also end in saveState.
 */
#include "session/session_engine.h"

#include "host/logging.h"
#include "guidance/guidance_logging.h"
#include "session/session_logging.h"

#include <algorithm>
#include <cmath>

namespace quorvel::session {

SessionEngine::SessionEngine(const host::Clock& clock, host::Scheduler& scheduler,
                             host::BridgeClient bridge, DocumentOwner& document,
                             host::EventBus* bus, bool relaxedEnforcement, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_scheduler(scheduler),
      m_bus(bus),
      m_relaxedEnforcement(relaxedEnforcement),
      m_document(document),
      m_strict(scheduler, {.isStrictBreak = [this]() { return isStrictBreak(); },
                           .refresh = [this]() { refreshView(); },
                           .save = [this]() { saveState(); },
                           .closeSettingsWindow =
                               [this]() {
                                   // m_ports is read when the hook runs, not when it is built, so
                                   // ports given later through setPorts are seen; an unset port
                                   // makes the hook do nothing.
                                   if (m_ports.windows) m_ports.windows->closeSettingsWindow();
                               }}),
      m_persistence(document, clock, scheduler,
                    {.facts = [this]() { return facts(); },
                     .failureChanged = [this]() { refreshView(); },
                     .saved = [this](bool ok) { emit saved(ok); }}),
      m_gate(clock, scheduler,
             {.beginBreak = [this]() { enterBreak(); },
              .beginFreshInterval = [this]() { restartAfterAway(true); },
              .playWaitTone = [this]() { playWaitTone(); },
              .changed = [this]() { refreshView(); }}),
      m_quit(m_strict, bridge, this,
             {.view = [this]() { return m_ports.view; },
              .declined = [this](const QString& source) { emit quitDeclined(source); },
              .stopSession = [this]() { stopForExit(); },
              .save = [this]() { saveState(); },
              .prepareWindowsForExit =
                  [this]() {
                      if (m_ports.windows) m_ports.windows->prepareForExit();
                  },
              .endProcess =
                  [this]() {
                      if (m_ports.endProcess) m_ports.endProcess();
                  }}) {
    // Default preferences give the countdown a sitting length before the document has loaded;
    // start replaces them with the stored ones.
    const model::StateDocument defaults = model::createDefaultStateDocument(clock.nowMs());
    m_settings.set(defaults.preferences);
    m_countdown.startSitting(sittingSeconds());
    m_reminders = std::make_unique<ReminderSchedule>(
        m_scheduler, [this]() -> const model::Preferences& { return m_settings.current(); },
        [this]() {
            // Only the tone is muted while the user is away; ReminderSchedule still shows the
            // reminder text and records the lead as fired.
            if (m_ports.away && m_ports.away->reminderMuted()) {
                qCInfo(lcReminder) << "reminder tone muted: the user is away";
                return;
            }
            if (m_ports.tones) m_ports.tones->playReminder(m_settings.current());
        },
        [this]() { refreshView(); });
    // Preferences adopted from the document owner are applied to the running session first, so the
    // redraw and the wizard's status show their effect.
    connect(&m_settings, &PreferencesInForce::adopted, this, [this]() {
        applyPreferences();
        refreshView();
        if (m_ports.onboarding && m_ports.onboarding->isOpen()) m_ports.onboarding->refreshStatus();
    });
    connect(&m_settings, &PreferencesInForce::bypassCounterZeroed, this, [this]() {
        // The guard adopts the reset only while it still counts attempts; a counter already at
        // zero is left alone.
        if (m_strict.bypassAttempts() != 0) m_strict.adoptCounterReset();
    });
}

SessionEngine::~SessionEngine() = default;

// New preferences and the counter reset come through the document owner's signals, not the bus.
void SessionEngine::attachToBus(const QString& label) {
    // Without a bus the main window gets none of these three events.
    if (!m_bus) return;
    m_bus->listen(label, QStringLiteral("stats-reset-requested"), this,
                  [this](const Json&) { onStatsResetRequested(); });
    m_bus->listen(label, QStringLiteral("premium-onboarding-requested"), this,
                  [this](const Json&) { onPremiumOnboardingRequested(); });
    m_bus->listen(label, QStringLiteral("preview-reminder-sound"), this,
                  [this](const Json& payload) { onPreviewReminderSound(payload); });
}

// ---- derived values --------------------------------------------------------------------------

std::int64_t SessionEngine::sittingSeconds() const {
    return model::sittingSeconds(m_settings.current());
}

std::int64_t SessionEngine::enforcedMinimumSeconds() const {
    return model::enforcedMinimumBreakSeconds(m_settings.current(), m_relaxedEnforcement);
}

bool SessionEngine::isManualBreakAvailable() const {
    // For example, with a threshold of 300 seconds, 120 seconds left allows a manual break and 301
    // does not. At 0 it is never available, because the interval's end belongs to the gate.
    return m_hasStartedDay && phase() == Phase::Sitting && m_settings.current().manualBreakStartEnabled &&
           remainingSeconds() > 0 &&
           remainingSeconds() <= model::manualBreakThresholdSeconds(m_settings.current());
}

QString SessionEngine::upcomingBreakReminderMessage() const {
    // While the gate holds the break for a busy user, its reason line replaces any lead-time
    // reminder.
    if (m_gate.hold() == BreakGate::Hold::Busy) return m_gate.reminderLine();
    return m_reminders->upcomingBreakReminderMessage();
}

QString SessionEngine::sessionWarningText() const {
    if (!m_strict.warning().isEmpty()) return m_strict.warning();
    if (!m_persistence.saveFailure().isEmpty()) return m_persistence.saveFailureText();
    return m_forceQuitNotice;
}

// ---- view ------------------------------------------------------------------------------------

void SessionEngine::refreshView() {
    // The view is drawn before the compact window height is adjusted, so the height fits the new
    // content; listeners hear stateChanged last.
    if (m_ports.view) m_ports.view->render(*this);
    if (m_ports.windows) m_ports.windows->adjustCompactHeight();
    emit stateChanged();
}

// ---- start-up --------------------------------------------------------------------------------

void SessionEngine::start(std::function<void()> done) {
    // The first draw shows the defaults while the document is still loading.
    refreshView();
    m_persistence.load([this, done = std::move(done)]() {
        const std::int64_t now = m_clock.nowMs();
        // A load error is only logged; start-up goes on with whatever document the owner holds,
        // and saves go nowhere.
        if (!m_document.loadError().isEmpty()) {
            qCCritical(lcPersistence).noquote()
                << "state document cannot be located; nothing will be saved:"
                << m_document.loadError();
        }
        const model::StateDocument& document = m_document.document();
        m_settings.set(document.preferences);
        m_breaks.load(document.stats, now);

        m_persistence.startAutosave();
        m_ticks.startHeartbeat();

        // The notice comes from the previous session's flag, which snapshot sets when a break was
        // running and closing was not allowed.
        m_forceQuitNotice = document.session.wasForceQuitDuringBreak
                                ? QString::fromLatin1(kForceQuitNotice)
                                : QString();

        // A saved phase is not resumed here: the day is not started and the countdown restarts a
        // full sitting interval.
        m_hasStartedDay = false;
        m_isCompactMode = false;
        m_countdown.startSitting(sittingSeconds());
        m_strict.setBypassAttempts(document.session.strictModeBlockedBypassAttempts);
        m_premiumOnboardingCompleted = document.session.premiumOnboardingCompleted;
        m_scene.clear();
        if (m_ports.view) m_ports.view->cancelHoldToQuit();
        m_strict.clearWarning();
        m_reminders->fullReset();

        refreshView();
        if (!m_premiumOnboardingCompleted && m_ports.onboarding) m_ports.onboarding->open(false);
        // m_ready goes up before the save below, because saveState does nothing while it is false.
        m_ready = true;
        m_settings.followOwner();
        saveState();
        // A startDay that came in during the load runs now, after the start-up save.
        if (m_startDayPending) {
            m_startDayPending = false;
            startDay();
        }
        if (done) done();
    });
}

// ---- phases ----------------------------------------------------------------------------------

void SessionEngine::startDay() {
    if (!m_ready) {
        // The document is still loading; the day starts as soon as it is in.
        m_startDayPending = true;
        return;
    }
    // Repeated calls do nothing once the day has started, and the day cannot start while the
    // onboarding wizard is open.
    if (m_hasStartedDay) return;
    if (m_ports.onboarding && m_ports.onboarding->isOpen()) return;
    m_hasStartedDay = true;
    if (phase() == Phase::Sitting && !m_isCompactMode) {
        // The flag goes up before the window is asked (the window manager knows this order), so
        // that the user's "Expand" while the compact timer is being laid out is not overwritten
        // afterwards; without a window manager the view still draws the compact timer.
        m_isCompactMode = true;
        if (m_ports.windows) m_ports.windows->enterCompactMode();
    }
    startSittingInterval();
}

void SessionEngine::startSittingInterval() {
    // No quit question outlives a break: asked during the break (or carried into it) and left
    // open while the break was resumed behind it (an assistive tool can still press "Resume
    // work"), it would stay over the compact timer and come back at the next full-screen break.
    if (m_ports.view) m_ports.view->declineQuitConfirmation();
    // Speech, ticks and any gate hold end before the phase changes, so nothing from the break or
    // the wait fires into the new interval.
    m_scene.stopSpeech();
    m_ticks.stop();
    m_gate.clear();
    // A break is credited only when its enforced part has elapsed and the ledger accepts it;
    // skipped or cut-short breaks add nothing to the statistics.
    if (phase() == Phase::Break && enforcedBreakRemainingSeconds() == 0 &&
        m_breaks.completeBreak(m_clock.nowMs(), stateStartedAtEpochMs())) {
        emitStatsUpdated();
    }
    if (m_ports.windows) m_ports.windows->exitBreakWindowState();

    m_countdown.startSitting(sittingSeconds());

    m_scene.clear();
    if (m_ports.view) m_ports.view->cancelHoldToQuit();
    m_strict.clearWarning();
    // The fired lead times are forgotten so every reminder can fire again in the new interval.
    m_reminders->fullReset();

    if (m_isCompactMode && m_ports.windows) m_ports.windows->applyCompactWindowMode();
    refreshView();
    saveState();

    // Ticks restart last, after the state has been drawn and saved.
    m_ticks.followSitting();
}

void SessionEngine::enterBreak() {
    // Re-entry during a break would restart its countdown and count it twice in the ledger.
    if (phase() == Phase::Break) return;
    if (m_ports.view) m_ports.view->cancelHoldToQuit();
    m_ticks.stop();
    m_gate.clear();

    // The same enforced minimum goes to the planner and to the countdown, so the plan's duration
    // and the enforced part agree.
    const model::BreakPlan plan = m_breaks.plan(m_settings.current(), enforcedMinimumSeconds());
    const std::int64_t d = plan.breakDurationSeconds;
    const std::int64_t m = enforcedMinimumSeconds();

    const std::int64_t now = m_clock.nowMs();
    m_countdown.startBreak(d, m);

    m_breaks.beginBreak(now, d);
    emitStatsUpdated();

    m_scene.begin(plan, m_settings.current());
    // Only the text is hidden; the fired leads are forgotten when the next sitting interval
    // starts.
    m_reminders->clearText();
    // The window system is asked for the break's windows first, so that the window manager
    // works on them while the break screen is drawn.
    m_strict.enforceSettingsLock(QStringLiteral("start-break-timer"));
    if (m_ports.windows) m_ports.windows->startBreakEnforcer();
    refreshView();
    saveState();

    // The break's ticks start only after its windows, screen and save are under way.
    m_ticks.followBreak();
}

// The interval ran out: the break begins, unless the gate holds it.
void SessionEngine::endSittingInterval() {
    m_ticks.stop();
    // The break length goes to the gate in milliseconds. For example, 2.5 minutes becomes 150000.
    m_gate.intervalEnded(std::llround(m_settings.current().breakLengthMinutes * 60'000));
}

// The reminder tone at half the user's volume, when reminders sound at all.
void SessionEngine::playWaitTone() {
    if (!m_ports.tones || !m_settings.current().breakReminderEnabled) return;
    model::Preferences soft = m_settings.current();
    // Only a copy is softened, so the user's setting stays as it is. For example, 60 becomes 30,
    // and a volume that halves to 0 plays nothing.
    soft.breakReminderVolumePercent /= 2;
    if (soft.breakReminderVolumePercent > 0) m_ports.tones->playReminder(soft);
}

void SessionEngine::restartAfterAway(bool welcomeBack) {
    // Away time restarts the interval only during a started sitting day, and never while quitting.
    if (!m_hasStartedDay || phase() != Phase::Sitting || m_quit.isQuitting()) return;
    qCInfo(lcTimer) << "time away counted as a break; a fresh sitting interval begins";
    startSittingInterval();
    // The note is shown after startSittingInterval because that call's full reset would clear it
    // at once.
    if (welcomeBack) m_reminders->showNote(QString::fromLatin1(kWelcomeBackText), kWelcomeBackMs);
}

void SessionEngine::resumeWork() {
    // Work resumes only once the enforced part of the break has run out; earlier calls are
    // ignored.
    if (phase() != Phase::Break || enforcedBreakRemainingSeconds() != 0) return;
    startSittingInterval();
}

void SessionEngine::syncClock(const QString& reason) {
    // Before the day starts the countdown is not followed, and while quitting it is frozen.
    if (!m_hasStartedDay || m_quit.isQuitting()) return;
    // The old value is taken before the sync so the reminder check can see which lead times were
    // passed.
    const std::int64_t previous = remainingSeconds();
    const bool changed = m_countdown.sync(sittingSeconds(), enforcedMinimumSeconds());
    if (phase() == Phase::Sitting) {
        if (changed) {
            m_reminders->check(previous, remainingSeconds());
            refreshView();
        }
        // This check runs even when the sync changed nothing, so a countdown already at zero with
        // no hold still ends the interval. While the gate holds, later syncs leave the wait alone.
        if (remainingSeconds() == 0 && m_gate.hold() == BreakGate::Hold::None) {
            qCDebug(lcTimer).noquote()
                << reason + QStringLiteral(": sitting interval elapsed, entering break");
            endSittingInterval();
        }
        return;
    }
    if (!changed) return;
    refreshView();
    // When the break countdown reaches zero its ticks stop and the finished state is saved;
    // resumeWork is allowed from then on.
    if (m_countdown.breakSecondsLeft() == 0) {
        m_ticks.stop();
        saveState();
    }
}

// ---- statistics ------------------------------------------------------------------------------

void SessionEngine::recordRoutineCompletion(const std::string& statsKey) {
    // Nothing is announced or saved when the ledger rejects the completion.
    if (!m_breaks.recordRoutine(statsKey, m_clock.nowMs())) return;
    emitStatsUpdated();
    saveState();
}

// The statistics window follows the document owner, which has the record at the next save
// point (every change of the statistics is followed by one).
void SessionEngine::emitStatsUpdated() { emit statsChanged(); }

void SessionEngine::onStatsResetRequested() {
    // The reset takes effect at once in the ledger; the save below writes it to the document.
    m_breaks.reset(m_clock.nowMs());
    qCDebug(lcStats) << "reset requested from stats window";
    emitStatsUpdated();
    saveState();
}

// ---- persistence -----------------------------------------------------------------------------

SessionFacts SessionEngine::facts() const {
    // facts holds pointers to the live preferences and statistics; they stay valid only while the
    // engine lives and are read when a snapshot is taken.
    return {.preferences = &m_settings.current(),
            .stats = &m_breaks.stats(),
            .inBreak = phase() == Phase::Break,
            .stateStartedAtEpochMs = stateStartedAtEpochMs(),
            .closeAllowed = m_quit.closeAllowed(),
            .bypassAttempts = m_strict.bypassAttempts(),
            .premiumOnboardingCompleted = m_premiumOnboardingCompleted};
}

void SessionEngine::saveState() {
    // Before the load, a save would write the start-up defaults over the stored document.
    if (!m_ready) return;
    m_persistence.save();
}

void SessionEngine::autosave() {
    if (!m_ready) return;
    m_persistence.autosave();
}

// ---- quitting --------------------------------------------------------------------------------

void SessionEngine::requestQuit(const QString& source) { m_quit.request(source); }
void SessionEngine::quitApplication() { m_quit.quit(); }
bool SessionEngine::onCloseRequested() { return m_quit.onCloseRequested(); }
bool SessionEngine::onPageAboutToUnload() { return m_quit.onPageAboutToUnload(); }

void SessionEngine::stopForExit() {
    // Everything that could still change the state stops before the last save: text, the break
    // scene, audio, the interval and heartbeat timers, the gate and the break windows.
    m_reminders->clearText();
    m_scene.stop();
    if (m_ports.tones) m_ports.tones->releaseAudio();
    m_ticks.stop();
    m_gate.clear();
    m_ticks.stopHeartbeat();
    if (m_ports.windows) {
        m_ports.windows->stopBreakEnforcer();
        m_ports.windows->closeBreakOverlays();
    }
}

void SessionEngine::saveOnExternalTermination(std::function<void()> done) {
    qCDebug(lcApp) << "ending from outside; saving the current state";
    m_ticks.stop();
    // Before the load there is nothing of this session to keep, so `done` runs at once without a
    // save.
    if (!m_ready) {
        if (done) done();
        return;
    }
    m_persistence.saveForExit(std::move(done));
}

// ---- other events ----------------------------------------------------------------------------

// New preferences are in force: the running session follows them.
void SessionEngine::applyPreferences() {
    // Turning reminders off hides a reminder already on show.
    if (!m_settings.current().breakReminderEnabled) m_reminders->clearText();
    m_scene.followPreferences(m_settings.current(), phase() == Phase::Break);
    if (m_settings.current().strictMode) {
        // Strict mode lets no break wait for a busy user.
        m_gate.releaseBusy();
        m_strict.enforceSettingsLock(QStringLiteral("preferences-updated"));
    } else {
        m_strict.clearWarning();
    }
    // Pruning lets removed or not-yet-reached lead times fire again. During a break nothing is
    // pruned, since the next interval forgets them all anyway.
    if (phase() != Phase::Break) {
        m_reminders->prune(remainingSeconds(), model::reminderLeadSeconds(m_settings.current()));
    }
}

void SessionEngine::onPremiumOnboardingRequested() {
    if (m_ports.windows) m_ports.windows->closeSettingsWindow();
    if (m_ports.onboarding) m_ports.onboarding->open(true);
}

void SessionEngine::finishOnboarding(std::optional<model::Preferences> chosen) {
    // The wizard's choices reach the other windows through the state document; no event is sent.
    if (chosen) {
        // The wizard's choices are normalised against default preferences before they are put in
        // force.
        m_settings.set(model::normalizePreferences(std::move(*chosen), model::Preferences{}));
        applyPreferences();
    }
    // Onboarding counts as done even when the wizard was skipped, so it does not open again at
    // start-up.
    m_premiumOnboardingCompleted = true;
    refreshView();
    saveState();
}

void SessionEngine::onPreviewReminderSound(const Json& payload) {
    if (m_ports.tones) m_ports.tones->preview(m_settings.current(), payload);
}

void SessionEngine::onMainWindowFocusChanged(bool focused) {
    qCDebug(lcLifecycle).noquote() << "app focus changed: " + (focused ? QStringLiteral("focused")
                                                                       : QStringLiteral("blurred"));
    if (focused) {
        // When focus returns, the compact timer is kept visible before the clock catches up with
        // time lost while the app was in the background.
        if (m_isCompactMode && phase() == Phase::Sitting && m_ports.windows) {
            m_ports.windows->keepCompactVisible();
        }
        syncClock(QStringLiteral("app-focus"));
    } else if (phase() == Phase::Break && m_ports.windows &&
               m_ports.windows->isBreakEnforcerRunning()) {
        // Losing focus during an enforced break re-applies the break window state.
        m_ports.windows->applyBreakWindowState();
    }
}

void SessionEngine::onPageFocus() {
    qCDebug(lcLifecycle) << "window focus event";
    if (m_isCompactMode && phase() == Phase::Sitting && m_ports.windows) {
        m_ports.windows->keepCompactVisible();
    }
    syncClock(QStringLiteral("window-focus"));
}

void SessionEngine::onVisibilityChanged(bool visible) {
    qCDebug(lcLifecycle).noquote() << "visibility changed: " + (visible ? QStringLiteral("visible")
                                                                        : QStringLiteral("hidden"));
    // Visibility changes only resync the clock; they change no window state.
    syncClock(QStringLiteral("visibilitychange"));
}

}  // namespace quorvel::session

