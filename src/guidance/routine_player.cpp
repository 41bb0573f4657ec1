/*
 * Holds the break-time state of the guided routines and turns it into the card model the view
 * draws. Every user operation (select, tick, timer, complete, open guide, step images) is ignored
 * outside a break. Within a break it updates the active key, the per-routine ticked sets, the
 * completion times or the status text, then asks the session to redraw. Countdown ends, pulses and
 * gallery loads come back through callbacks that also request a render. present() rebuilds the
 * whole RoutineCardModel from this state on each render. The lifecycle methods clear the selection
 * or the progress, or preselect a routine from a break plan or a preference without cues or
 * redraws.
 */
#include "guidance/routine_player.h"

#include "guidance/routine_card_texts.h"
#include "guidance/tone_synth.h"

#include "host/logging.h"
#include "guidance/guidance_logging.h"
#include "model/break_planner.h"

#include <QUrl>
#include <algorithm>

namespace quorvel::guidance {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Returns null for an id that is not in this routine. Step ids are only unique within a routine,
// so every lookup goes through a routine.
const RoutineStep* findStep(const Routine& routine, const std::string& id) {
    for (const auto& step : routine.steps) {
        if (step.id == id) return &step;
    }
    return nullptr;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

RoutinePlayer::RoutinePlayer(Services services)
    : m_services(std::move(services)),
      m_countdown(
          m_services.scheduler, kStepTickMs, [this]() { requestRender(); },
          [this](const StepTimer& timer) { finishStepTimer(timer); }),
      m_stepPulse(m_services.scheduler, kStepPulseMs, [this]() { requestRender(); }),
      m_completionPulse(m_services.scheduler, kCompletionPulseMs, [this]() { requestRender(); }),
      m_gallery(
          m_services.scheduler,
          m_services.probeImage ? m_services.probeImage : imageProbeUnder(m_services.imageRoot),
          [this](const std::string& key, int count) { showLoadedGallery(key, count); }) {}

// ---- state helpers ---------------------------------------------------------------------------

bool RoutinePlayer::inBreak() const {
    // Without a session nothing counts as a break, so every user operation is then ignored.
    return m_services.session && m_services.session->isBreak();
}

void RoutinePlayer::requestRender() {
    if (m_services.session) m_services.session->requestRender();
}

const Routine* RoutinePlayer::activeRoutine() const {
    // Gives null when nothing is chosen or the stored key is not a catalogue key, instead of
    // getRoutine's fallback routine.
    if (!m_activeKey || !isRoutineKey(*m_activeKey)) return nullptr;
    return &getRoutine(*m_activeKey);
}

bool RoutinePlayer::isCompleted(const std::string& key) const {
    // Being present in m_completedAtMs is what marks a routine completed; the stored time is 0
    // when no clock is set.
    return m_completedAtMs.count(key) > 0;
}

std::optional<std::int64_t> RoutinePlayer::completionTimeMs(const std::string& key) const {
    const auto it = m_completedAtMs.find(key);
    if (it == m_completedAtMs.end()) return std::nullopt;
    return it->second;
}

std::set<std::string> RoutinePlayer::tickedSteps(const std::string& key) const {
    const auto it = m_ticked.find(key);
    return it == m_ticked.end() ? std::set<std::string>{} : it->second;
}

int RoutinePlayer::tickedCount(const Routine& routine) const {
    const auto it = m_ticked.find(routine.key);
    if (it == m_ticked.end()) return 0;
    int count = 0;
    // Counts by walking the routine's steps, so the result never exceeds the number of steps.
    for (const auto& step : routine.steps) count += it->second.count(step.id) ? 1 : 0;
    return count;
}

bool RoutinePlayer::checklistAllows(const Routine& routine) const {
    // Allows completion when the checklist is not enforced, when the routine has no steps, or when
    // every step is ticked; with 2 of 3 ticked, an enforced routine stays blocked.
    return !routine.enforceChecklistCompletion || routine.steps.empty() ||
           tickedCount(routine) >= static_cast<int>(routine.steps.size());
}

bool RoutinePlayer::strictRoutineGateRequired(bool inBreakNow, bool strictMode) const {
    // The gate applies only during a break in strict mode, and never when the services relax
    // enforcement.
    return strictMode && inBreakNow && !m_services.relaxedEnforcement;
}

void RoutinePlayer::playCue(const std::optional<std::string>& sound, int volume) {
    // Skips a missing or empty sound name, and plays only when both feedback and a session exist,
    // since the session's preferences go with the cue.
    if (!sound || sound->empty() || !m_services.feedback || !m_services.session) return;
    m_services.feedback->playCue(m_services.session->preferences(), *sound, volume);
}

QString RoutinePlayer::displayedStatus() const {
    // With no status, the idle text shows without a prefix; with Hydration chosen, its guidance
    // reads "Hydration: Drink a full glass of water now, …".
    if (m_status.isEmpty()) return QString::fromLatin1(kIdleStatus);
    const Routine* routine = activeRoutine();
    if (!routine) return m_status;
    return qs(routine->label) + QStringLiteral(": ") + m_status;
}

QString RoutinePlayer::progressText() const {
    const Routine* routine = activeRoutine();
    if (!routine) return {};
    return routineProgressText(*routine, tickedCount(*routine), completionTimeMs(routine->key),
                               isCompleted(routine->key));
}

QString RoutinePlayer::gateText() const {
    // The attestation covers the whole break, so after any routine is completed the gate stays
    // confirmed even when another routine is chosen.
    return routineGateText(m_routineAttested, m_confirmedAtMs, activeRoutine() != nullptr);
}

// ---- user operations -------------------------------------------------------------------------

void RoutinePlayer::selectRoutine(const std::string& key) {
    if (!inBreak() || !isRoutineKey(key)) return;
    // Choosing the current routine again keeps its image position and running timer; it still
    // resets the status to the guidance, requests the gallery and replays the selection cue.
    if (m_activeKey != key) {
        stopStepTimer();
        m_imageIndex = 0;
    }
    const Routine& routine = getRoutine(key);
    m_activeKey = key;
    m_status = qs(routine.guidance);
    loadRoutineGallery(key);
    playCue(routine.selectionCueSound, kSelectionCueVolumePercent);
    requestRender();
}

void RoutinePlayer::setStepChecked(const std::string& stepId, bool checked) {
    if (!inBreak()) return;
    const Routine* routine = activeRoutine();
    // Ticks are frozen once a routine is completed, and ids outside the active routine are
    // ignored, so m_ticked holds only real step ids.
    if (!routine || isCompleted(routine->key) || !findStep(*routine, stepId)) return;
    auto& ticked = m_ticked[routine->key];
    const bool wasTicked = ticked.count(stepId) > 0;
    if (checked) {
        ticked.insert(stepId);
    } else {
        ticked.erase(stepId);
    }
    // Any manual change to a step with a running timer stops that timer, so the countdown cannot
    // later re-tick a step the user has unticked.
    if (m_countdown.runs(routine->key, stepId)) stopStepTimer();
    if (checked) {
        // The pulse starts only on a fresh tick, but the progress cue plays on every checked call,
        // repeats included; unticking clears whichever step pulse is showing.
        if (!wasTicked) startStepPulse(routine->key, stepId);
        playCue(routine->progressCueSound, kProgressCueVolumePercent);
    } else {
        m_stepPulse.clear();
    }
    requestRender();
}

void RoutinePlayer::toggleStepTimer(const std::string& stepId) {
    if (!inBreak()) return;
    const Routine* routine = activeRoutine();
    if (!routine || isCompleted(routine->key)) return;
    // A second press on the running step's button stops its countdown without changing the status.
    if (m_countdown.runs(routine->key, stepId)) {
        stopStepTimer();
        requestRender();
        return;
    }
    const RoutineStep* step = findStep(*routine, stepId);
    if (!step) return;
    // A duration under one second still runs for 1 s; the eyes routine's look-away step starts a
    // 20 s countdown.
    const std::int64_t seconds = std::max<std::int64_t>(1, stepSeconds(*step));
    m_countdown.start(routine->key, stepId, seconds);
    m_status = QStringLiteral("%1: timer started (%2s).").arg(qs(routine->label)).arg(seconds);
    if (m_services.feedback) {
        m_services.feedback->speak(
            QStringLiteral("%1 Timer started for %2 seconds.").arg(qs(step->text)).arg(seconds),
            0.95);
    }
    requestRender();
}

void RoutinePlayer::finishStepTimer(const StepTimer& timer) {
    // Called by the countdown when it runs out. It finds the routine from the timer rather than
    // from the active key, and it does not check for a break.
    if (!isRoutineKey(timer.routineKey)) return;
    const Routine& routine = getRoutine(timer.routineKey);
    const RoutineStep* step = findStep(routine, timer.stepId);
    if (!step) return;
    // A step with autoCompleteOnTimerEnd set to false only gets the status line and the spoken
    // message.
    if (step->autoCompleteOnTimerEnd.value_or(true)) {
        auto& ticked = m_ticked[routine.key];
        // insert reports false when the step was already ticked, so the pulse and the cue fire
        // only on a new tick.
        if (ticked.insert(step->id).second) {
            startStepPulse(routine.key, step->id);
            playCue(routine.progressCueSound, kProgressCueVolumePercent);
        }
    }
    m_status = qs(routine.label) + QStringLiteral(": ") + qs(step->text);
    if (m_services.feedback) {
        m_services.feedback->speak(QStringLiteral("Step complete. ") + qs(step->text), 0.9);
    }
    requestRender();
}

void RoutinePlayer::completeRoutine() {
    if (!inBreak()) return;
    const Routine* routine = activeRoutine();
    if (!routine) {
        m_status = QStringLiteral("Select a routine first.");
        requestRender();
        return;
    }
    const QString label = qs(routine->label);
    if (isCompleted(routine->key)) {
        m_status = QStringLiteral("%1 is already completed for this break.").arg(label);
        requestRender();
        return;
    }
    if (!checklistAllows(*routine)) {
        m_status = QStringLiteral("Finish all checklist steps before marking routine complete.");
        requestRender();
        return;
    }
    // Stops any countdown and step pulse so that neither changes the card after completion.
    stopStepTimer();
    m_stepPulse.clear();
    // Without a clock, the completion is stamped 0.
    const std::int64_t now = m_services.clock ? m_services.clock->nowMs() : 0;
    m_completedAtMs[routine->key] = now;
    // Only the first completion in a break sets the confirmation time; routines completed later
    // keep it.
    if (!m_routineAttested) {
        m_routineAttested = true;
        m_confirmedAtMs = now;
    }
    m_status = QStringLiteral("%1 completed for this break.").arg(label);
    m_completionPulse.start();
    playCue(routine->completionCueSound, kCompletionCueVolumePercent);
    // Counting the completion also saves the state document and redraws through the session.
    if (m_services.session) {
        m_services.session->recordRoutineCompletion(routineStatsKey(routine->key));
    }
    requestRender();
}

void RoutinePlayer::openRoutineGuide() {
    if (!inBreak()) return;
    const Routine* routine = activeRoutine();
    if (!routine || !routine->resourceLink) return;
    const QUrl url(qs(routine->resourceLink->url), QUrl::StrictMode);
    // The guide always lives on the web: nothing but a secure web address is handed out.
    bool opened = false;
    QString why;
    if (url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
        why = QStringLiteral("not a secure web address: ") + url.toString();
    } else if (!m_services.links) {
        why = QStringLiteral("no way to open links");
    } else {
        opened = host::openExternalLink(*m_services.links, url);
        if (!opened) why = QStringLiteral("the system could not open ") + url.toString();
    }
    // Every refusal or failure is logged and replaces the status; a successful open leaves the
    // status unchanged.
    if (opened) return;
    qCCritical(lcRoutine).noquote() << "failed to open resource link:" << why;
    m_status = QStringLiteral("Unable to open the routine guide link right now.");
    requestRender();
}

void RoutinePlayer::showNextRoutineImage() {
    stepImage(+1);
}

void RoutinePlayer::showPreviousRoutineImage() {
    stepImage(-1);
}

void RoutinePlayer::stepImage(int by) {
    if (!inBreak() || !m_activeKey) return;
    const int count = static_cast<int>(routineImages(*m_activeKey).size());
    // With fewer than two images the index is left alone.
    if (count < 2) return;
    // Clamps at the ends instead of wrapping: with 3 images at index 2, Next changes nothing and
    // requests no render.
    const int index = std::clamp(m_imageIndex + by, 0, count - 1);
    if (index == m_imageIndex) return;
    m_imageIndex = index;
    requestRender();
}

// ---- gallery ---------------------------------------------------------------------------------

void RoutinePlayer::loadRoutineGallery(const std::string& key) {
    m_gallery.load(key);
}

void RoutinePlayer::showLoadedGallery(const std::string& key, int count) {
    // Ignores loads for routines other than the chosen one; for the chosen one it pulls the index
    // back into range, so index 5 with 3 loaded images becomes 2.
    if (m_activeKey != key) return;
    m_imageIndex = count == 0 ? 0 : std::clamp(m_imageIndex, 0, count - 1);
    requestRender();
}

// ---- pulses and timers -----------------------------------------------------------------------

void RoutinePlayer::startStepPulse(const std::string& routineKey, const std::string& stepId) {
    // The pulse id joins the routine key and the step id, as in "routines.eyes:blink", the same
    // form that presentStep compares against.
    m_stepPulse.start(qs(routineKey) + QLatin1Char(':') + qs(stepId));
}

void RoutinePlayer::stopStepTimer() {
    m_countdown.stop();
}

// ---- lifecycle -------------------------------------------------------------------------------

void RoutinePlayer::clearRoutineSelection() {
    // Leaves ticks, completion times and attestation in place; resetRoutineProgress clears those.
    m_activeKey.reset();
    m_status.clear();
    m_imageIndex = 0;
}

void RoutinePlayer::resetRoutineProgress() {
    stopStepTimer();
    m_stepPulse.clear();
    m_completionPulse.clear();
    m_routineAttested = false;
    m_confirmedAtMs.reset();
    m_completedAtMs.clear();
    m_ticked.clear();
}

void RoutinePlayer::selectQuietly(const std::string& key) {
    // As in selectRoutine, switching routines stops the timer and rewinds the image, but nothing
    // is cued, loaded or redrawn, and the status is left to the caller.
    if (m_activeKey != key) {
        stopStepTimer();
        m_imageIndex = 0;
    }
    m_activeKey = key;
}

void RoutinePlayer::applyBreakPlan(const model::BreakPlan& plan) {
    // A disabled plan changes nothing. A plan without a valid routine replaces the status only
    // when it carries a message.
    if (!plan.enabled) return;
    const QString message = qs(plan.statusMessage).trimmed();
    if (!plan.recommendedRoutineKey || !isRoutineKey(*plan.recommendedRoutineKey)) {
        if (!message.isEmpty()) m_status = message;
        return;
    }
    const Routine& routine = getRoutine(*plan.recommendedRoutineKey);
    selectQuietly(routine.key);
    // The plan's message comes before the routine's guidance; "Time to stretch." with mobility
    // gives "Time to stretch. Do 6 shoulder rolls each side, …".
    m_status = message.isEmpty() ? qs(routine.guidance)
                                 : message + QLatin1Char(' ') + qs(routine.guidance);
}

void RoutinePlayer::applyPreferredRoutine(const std::string& preferredBreakRoutine) {
    // A preference never overrides a routine that is already chosen, for example by a break plan,
    // and it keeps any status already set.
    if (m_activeKey || !isRoutineKey(preferredBreakRoutine)) return;
    const Routine& routine = getRoutine(preferredBreakRoutine);
    selectQuietly(routine.key);
    if (m_status.isEmpty()) m_status = qs(routine.guidance);
}

bool RoutinePlayer::isStepTicked(const std::string& key, const std::string& stepId) const {
    const auto it = m_ticked.find(key);
    return it != m_ticked.end() && it->second.count(stepId) > 0;
}

// ---- what the card shows ---------------------------------------------------------------------

RoutineCardModel RoutinePlayer::present(bool inBreakNow, bool strictMode) {
    const Routine* routine = activeRoutine();
    // A timer never outlives its break or its routine's selection.
    const std::optional<StepTimer>& timer = m_countdown.current();
    // The countdown is stopped while the card is being built, so the step entries below never show
    // a timer for a break or routine that no longer applies.
    if (timer && (!inBreakNow || !routine || timer->routineKey != routine->key)) {
        stopStepTimer();
    }

    RoutineCardModel card;
    // At most one button is active, since the active routine has exactly one key.
    card.eyesActive = routine && routine->key == "routines.eyes";
    card.hydrationActive = routine && routine->key == "routines.hydration";
    card.mobilityActive = routine && routine->key == "routines.mobility";
    card.status = displayedStatus();
    if (routine) presentCard(*routine, card);

    // The gate depends only on the break, strict mode and enforcement, so it can show with no
    // routine chosen; its text then asks for a selection.
    card.gateVisible = strictRoutineGateRequired(inBreakNow, strictMode);
    if (card.gateVisible) card.gateText = gateText();
    return card;
}

void RoutinePlayer::presentCard(const Routine& routine, RoutineCardModel& card) const {
    const QString label = qs(routine.label);
    const bool completed = isCompleted(routine.key);
    card.cardVisible = true;
    card.routineKey = routine.key;

    const QStringList images = routineImages(routine.key);
    const int count = static_cast<int>(images.size());
    // The stored index is clamped only for display, since this method is const; index 4 with 2
    // images shows "Image 2 of 2".
    const int index = count == 0 ? 0 : std::clamp(m_imageIndex, 0, count - 1);
    if (count > 0) {
        card.imageSource = images.at(index);
        // imageSource keeps the routine's relative path, and imageFile prefixes imageRoot, the
        // root the default probe also reads from.
        card.imageFile = m_services.imageRoot + card.imageSource;
        card.imageAccessibleName = QStringLiteral("%1 movement image %2").arg(label).arg(index + 1);
        card.imagePosition = QStringLiteral("Image %1 of %2").arg(index + 1).arg(count);
    }
    // Both arrows stay off with fewer than two images; with 3 images at index 0, only Next is on.
    card.previousImageEnabled = count >= 2 && index > 0;
    card.nextImageEnabled = count >= 2 && index < count - 1;

    card.title = label;
    card.meta = qs(routineDurationLabel(routine.estimatedDurationSeconds));
    card.summary = qs(routine.summary);
    for (const auto& step : routine.steps) card.steps.push_back(presentStep(routine, step));

    if (routine.resourceLink) {
        card.guideVisible = true;
        card.guideText = qs(routine.resourceLink->label);
    }
    // A completed routine shows a fixed label; otherwise the button shows the routine's own label
    // or the default one.
    card.completeText = completed ? QStringLiteral("Routine completed")
                                  : qs(routine.completionActionLabel.value_or(
                                        std::string(kDefaultCompletionActionLabel)));
    card.completeEnabled = !completed && checklistAllows(routine);
    card.progress = progressText();
    card.completionPulse = m_completionPulse.active();
}

RoutineStepCard RoutinePlayer::presentStep(const Routine& routine, const RoutineStep& step) const {
    StepState state;
    state.checked = isStepTicked(routine.key, step.id);
    state.routineCompleted = isCompleted(routine.key);
    // Compares with the id built by startStepPulse, so only the step ticked most recently flashes.
    state.pulse = m_stepPulse.id() == qs(routine.key) + QLatin1Char(':') + qs(step.id);
    // Remaining seconds come from the countdown only for the one step it is running.
    if (m_countdown.runs(routine.key, step.id)) {
        state.runningSeconds = m_countdown.current()->remainingSeconds;
    }
    return routineStepCard(step, state);
}

}  // namespace quorvel::guidance
