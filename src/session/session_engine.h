#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/json.h"
#include "model/break_planner.h"
#include "model/state_document.h"
#include "session/break_gate.h"
#include "session/break_ledger.h"
#include "session/break_scene.h"
#include "session/document_owner.h"
#include "session/phase_clock.h"
#include "session/phase_ticks.h"
#include "session/preferences_in_force.h"
#include "session/quit_flow.h"
#include "session/reminder_schedule.h"
#include "session/session_persistence.h"
#include "session/session_ports.h"
#include "session/strict_mode_guard.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace quorvel::session {

// The heart of the main window: decides when the user sits and when a break is due, counts both
// phases down against the wall clock, starts and ends breaks, and hands the state document to its
// owner at fixed points (SessionPersistence). The break statistics are the BreakLedger's, strict
// mode's refusals the StrictModeGuard's, quitting the QuitFlow's.
//
// The countdowns are the PhaseClock's: recomputed from the wall clock, never from timer ticks.
class SessionEngine : public QObject {
    Q_OBJECT
public:
    using Ports = SessionPorts;

    // `document` holds the state document for the process; the engine adopts the preferences
    // (and a zeroed bypass counter) that other windows give it.
    SessionEngine(const host::Clock& clock, host::Scheduler& scheduler, host::BridgeClient bridge,
                  DocumentOwner& document, host::EventBus* bus, bool relaxedEnforcement,
                  QObject* parent = nullptr);
    ~SessionEngine() override;

    void setPorts(const Ports& ports) {
        m_ports = ports;
        m_gate.setPorts(ports.away, ports.busy);
        m_scene.setPorts(ports.routines, ports.voice, ports.motivation);
    }
    // Listens on the bus for the events the main window receives.
    void attachToBus(const QString& label = QStringLiteral("main"));

    // Start-up: loads the document, starts autosave and drift timers, opens the wizard on a
    // first run and saves. `done` runs once the start-up save has been sent.
    void start(std::function<void()> done = {});

    // User operations.
    void startDay();
    void startSittingInterval();
    void enterBreak();
    void resumeWork();
    void syncClock(const QString& reason);
    // A break that waits once the interval has run out (see BreakGate).
    BreakGate::Hold breakHold() const { return m_gate.hold(); }
    // Time away (see AwayPort). A break held while nobody was there begins now, unless the user
    // is busy; the user came back from an absence that counted as a break: a fresh sitting
    // interval begins now, with a welcome-back note in the reminder line when `welcomeBack`.
    bool isBreakHeld() const { return m_gate.hold() == BreakGate::Hold::Away; }
    void releaseHeldBreak() { m_gate.releaseAway(); }
    void restartAfterAway(bool welcomeBack);
    // Busy (see BusyPort). The break that waits while the user is busy begins now, unless the
    // user is away by now; or it goes on waiting for another reason.
    void releaseBusyHold() { m_gate.releaseBusy(); }
    void keepBusyHold(const QString& reasonText) { m_gate.keepWaiting(reasonText); }
    bool isManualBreakAvailable() const;
    void requestQuit(const QString& source);
    void quitApplication();
    void saveState();
    // The ten-second save: writes only what changed (see DocumentOwner::saveIfChanged).
    void autosave();
    void refreshView();

    // Strict mode: what it refuses during a break, and the refusals counted (StrictModeGuard).
    bool isStrictBreak() const { return m_settings.current().strictMode && phase() == Phase::Break; }
    StrictModeGuard& strict() { return m_strict; }
    const StrictModeGuard& strict() const { return m_strict; }

    // Events from other windows. New preferences (normalised from `payload`) and the zeroed
    // bypass counter go through the document owner, which saves them once; the engine then
    // adopts them from the owner's signals.
    void onPreferencesUpdated(const Json& payload) { m_settings.replace(payload); }
    void onStatsResetRequested();
    void onBypassCounterReset() { m_settings.zeroBypassCounter(); }
    void onPremiumOnboardingRequested();
    void onPreviewReminderSound(const Json& payload);

    // Window-system notifications.
    void onMainWindowFocusChanged(bool focused);
    void onPageFocus();
    void onVisibilityChanged(bool visible);
    // The main window's close request; false cancels the close.
    bool onCloseRequested();
    // The page is about to go away; false asks to cancel (strict break). Saves in every case.
    bool onPageAboutToUnload();
    // Ending from outside (signal, desktop session end): saves the snapshot as it stands (a
    // running break is recorded as force-quit) and calls `done` once the save has finished.
    void saveOnExternalTermination(std::function<void()> done);
    // The onboarding wizard closed: with the preferences it built (saved), or skipped (none).
    // Either way onboarding counts as done from now on.
    void finishOnboarding(std::optional<model::Preferences> chosen);

    // State for the view and tests.
    Phase phase() const { return m_countdown.phase(); }
    bool isBreak() const { return phase() == Phase::Break; }
    std::int64_t remainingSeconds() const { return m_countdown.remainingSeconds(); }
    std::int64_t enforcedBreakRemainingSeconds() const {
        return m_countdown.enforcedRemainingSeconds();
    }
    std::int64_t breakDurationSeconds() const { return m_countdown.breakDurationSeconds(); }
    bool hasStartedDay() const { return m_hasStartedDay; }
    bool isCompactMode() const { return m_isCompactMode; }
    void setCompactMode(bool on) { m_isCompactMode = on; }
    bool isQuitting() const { return m_quit.isQuitting(); }
    std::int64_t stateStartedAtEpochMs() const { return m_countdown.startedAtEpochMs(); }
    const model::Preferences& preferences() const { return m_settings.current(); }
    // The same without the custom reminder sound itself (its name stays): what a redraw every
    // second copies, which would otherwise carry up to a few megabytes of sound along.
    const model::Preferences& shownPreferences() const { return m_settings.shown(); }
    const model::StatsRecord& stats() const { return m_breaks.stats(); }
    bool premiumOnboardingCompleted() const { return m_premiumOnboardingCompleted; }
    // The warning line: the strict warning while it shows, else a failing save, else the
    // force-quit notice.
    QString sessionWarningText() const;
    // The reason the last save failed; empty once a save has succeeded.
    const QString& saveFailure() const { return m_persistence.saveFailure(); }
    const QString& motivationMessage() const { return m_scene.motivationMessage(); }
    const QString& motivationAttribution() const { return m_scene.motivationAttribution(); }
    QString upcomingBreakReminderMessage() const;
    bool isReady() const { return m_ready; }

    // Credits a routine completion (from the routine player) and saves.
    void recordRoutineCompletion(const std::string& statsKey);

    static constexpr const char* kForceQuitNotice =
        "Last session ended during a break. This app only works if you let it finish its job.";
    // The reminder line after a time away that counted as a break, for kWelcomeBackMs.
    static constexpr const char* kWelcomeBackText =
        "Welcome back. Your time away counted as a break.";
    static constexpr qint64 kWelcomeBackMs = 10'000;
    // The break's windows are made ready during the last seconds of the sitting interval.
    static constexpr std::int64_t kPrepareBreakSeconds = PhaseTicks::kPrepareBreakSeconds;

signals:
    void stateChanged();
    void statsChanged();
    void saved(bool ok);
    // The user answered "No" to the quit confirmation asked for `source`.
    void quitDeclined(const QString& source);

private:
    // Brings the running session in line with the preferences in force.
    void applyPreferences();
    std::int64_t sittingSeconds() const;
    std::int64_t enforcedMinimumSeconds() const;
    void endSittingInterval();
    void emitStatsUpdated();
    void playWaitTone();
    // Quitting: stops what runs in the session before the last save.
    void stopForExit();
    SessionFacts facts() const;

    const host::Clock& m_clock;
    host::Scheduler& m_scheduler;
    host::EventBus* m_bus;
    bool m_relaxedEnforcement;
    DocumentOwner& m_document;
    Ports m_ports;
    std::unique_ptr<ReminderSchedule> m_reminders;

    // Phase model.
    PhaseClock m_countdown{m_clock};
    bool m_hasStartedDay = false;
    bool m_isCompactMode = false;

    // Document.
    PreferencesInForce m_settings{m_document};
    bool m_premiumOnboardingCompleted = true;
    QString m_forceQuitNotice;

    // The break statistics and the break under way.
    BreakLedger m_breaks{m_clock.nowMs()};

    // The break screen's message, routine and spoken introduction.
    BreakScene m_scene;

    // Timers.
    PhaseTicks m_ticks{m_clock,
                       m_scheduler,
                       m_countdown,
                       {.look = [this](const QString& reason) { syncClock(reason); },
                        .stopped = [this]() { return m_quit.isQuitting(); },
                        .breakNear =
                            [this]() {
                                if (m_ports.windows) m_ports.windows->prepareBreak();
                                m_gate.breakNear();
                            }}};
    bool m_ready = false;
    bool m_startDayPending = false;

    StrictModeGuard m_strict;
    SessionPersistence m_persistence;
    // Whether the break begins when the interval runs out, or waits.
    BreakGate m_gate;
    QuitFlow m_quit;
};

}  // namespace quorvel::session
