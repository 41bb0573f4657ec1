#include "guidance/routine_player.h"

#include "guidance/tone_synth.h"

#include "host/logging.h"
#include "guidance/guidance_logging.h"
#include "model/break_planner.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace quorvel::guidance {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::int64_t wholeSeconds(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    return static_cast<std::int64_t>(std::trunc(seconds));
}

bool hasTimer(const RoutineStep& step) {
    return step.durationSeconds && std::isfinite(*step.durationSeconds) &&
           *step.durationSeconds > 0;
}

const RoutineStep* findStep(const Routine& routine, const std::string& id) {
    for (const auto& step : routine.steps) {
        if (step.id == id) return &step;
    }
    return nullptr;
}

}  // namespace

// ---- images ----------------------------------------------------------------------------------

ImageProbe imageProbeUnder(const QString& root) {
    return [root](const QString& path) -> host::Result<bool> {
        const QString file = root + path;
        QImageReader reader(file);
        if (reader.canRead()) return host::Result<bool>::of(true);
        if (reader.error() == QImageReader::DeviceError && QFileInfo::exists(file)) {
            return host::Result<bool>::failure(reader.errorString());
        }
        return host::Result<bool>::of(false);
    };
}

struct RoutinePlayer::Probe {
    QStringList candidates;
    QStringList found;
    int next = 0;
};

// ---- construction ----------------------------------------------------------------------------

RoutinePlayer::RoutinePlayer(Services services) : m_services(std::move(services)) {
    if (!m_services.probeImage) m_services.probeImage = imageProbeUnder(m_services.imageRoot);
}

RoutinePlayer::~RoutinePlayer() {
    if (m_services.scheduler) {
        for (host::TimerId id : {m_tickTimer, m_stepPulseTimer, m_completionPulseTimer}) {
            if (id) m_services.scheduler->cancel(id);
        }
    }
}

// ---- state helpers ---------------------------------------------------------------------------

bool RoutinePlayer::inBreak() const {
    return m_services.session && m_services.session->isBreak();
}

void RoutinePlayer::requestRender() {
    if (m_services.session) m_services.session->requestRender();
}

const Routine* RoutinePlayer::activeRoutine() const {
    if (!m_activeKey || !isRoutineKey(*m_activeKey)) return nullptr;
    return &getRoutine(*m_activeKey);
}

bool RoutinePlayer::isCompleted(const std::string& key) const {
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
    for (const auto& step : routine.steps) count += it->second.count(step.id) ? 1 : 0;
    return count;
}

bool RoutinePlayer::checklistAllows(const Routine& routine) const {
    return !routine.enforceChecklistCompletion || routine.steps.empty() ||
           tickedCount(routine) >= static_cast<int>(routine.steps.size());
}

QStringList RoutinePlayer::routineImages(const std::string& key) const {
    if (const auto it = m_gallery.find(key); it != m_gallery.end() && !it->second.isEmpty()) {
        return it->second;
    }
    QStringList images;
    if (!isRoutineKey(key)) return images;
    for (const auto& path : routineStaticImages(getRoutine(key))) {
        images << qs(path);
    }
    return images;
}

bool RoutinePlayer::strictRoutineGateRequired(bool inBreakNow, bool strictMode) const {
    return strictMode && inBreakNow && !m_services.relaxedEnforcement;
}

void RoutinePlayer::playCue(const std::optional<std::string>& sound, int volume) {
    if (!sound || sound->empty() || !m_services.feedback || !m_services.session) return;
    m_services.feedback->playCue(m_services.session->preferences(), *sound, volume);
}

QString RoutinePlayer::timeLabel(std::optional<std::int64_t> epochMs) const {
    if (!epochMs) return {};
    const QTime time = QDateTime::fromMSecsSinceEpoch(*epochMs).time();
    // The locale's long time format names the zone; the label is a time of day only.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

QString RoutinePlayer::displayedStatus() const {
    if (m_status.isEmpty()) return QString::fromLatin1(kIdleStatus);
    const Routine* routine = activeRoutine();
    if (!routine) return m_status;
    return qs(routine->label) + QStringLiteral(": ") + m_status;
}

QString RoutinePlayer::progressText() const {
    const Routine* routine = activeRoutine();
    if (!routine) return {};
    if (isCompleted(routine->key)) {
        const QString at = timeLabel(completionTimeMs(routine->key));
        return at.isEmpty() ? QStringLiteral("Completed for this break.")
                            : QStringLiteral("Completed at %1.").arg(at);
    }
    if (routine->steps.empty()) return QStringLiteral("Ready to mark routine complete.");
    QString text = QStringLiteral("%1/%2 steps checked.")
                       .arg(tickedCount(*routine))
                       .arg(routine->steps.size());
    if (routine->enforceChecklistCompletion) {
        text += QStringLiteral(" Check all steps before completion.");
    }
    return text;
}

QString RoutinePlayer::gateText() const {
    if (m_routineAttested) {
        const QString at = timeLabel(m_confirmedAtMs);
        return at.isEmpty() ? QStringLiteral("Routine completion confirmed.")
                            : QStringLiteral("Routine completion confirmed at %1.").arg(at);
    }
    if (!activeRoutine()) {
        return QStringLiteral(
            "Strict mode: select a routine, complete its checklist, then mark it complete.");
    }
    return QStringLiteral(
        "Strict mode: finish this routine and mark it complete before resuming work.");
}

// ---- user operations -------------------------------------------------------------------------

void RoutinePlayer::selectRoutine(const std::string& key) {
    if (!inBreak() || !isRoutineKey(key)) return;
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
    if (!routine || isCompleted(routine->key) || !findStep(*routine, stepId)) return;
    auto& ticked = m_ticked[routine->key];
    const bool wasTicked = ticked.count(stepId) > 0;
    if (checked) {
        ticked.insert(stepId);
    } else {
        ticked.erase(stepId);
    }
    if (m_timer && m_timer->routineKey == routine->key && m_timer->stepId == stepId) {
        stopStepTimer();
    }
    if (checked) {
        if (!wasTicked) startStepPulse(routine->key, stepId);
        playCue(routine->progressCueSound, kProgressCueVolumePercent);
    } else {
        clearStepPulse();
    }
    requestRender();
}

void RoutinePlayer::toggleStepTimer(const std::string& stepId) {
    if (!inBreak()) return;
    const Routine* routine = activeRoutine();
    if (!routine || isCompleted(routine->key)) return;
    if (m_timer && m_timer->routineKey == routine->key && m_timer->stepId == stepId) {
        stopStepTimer();
        requestRender();
        return;
    }
    const RoutineStep* step = findStep(*routine, stepId);
    if (!step) return;
    const std::int64_t seconds =
        std::max<std::int64_t>(1, wholeSeconds(step->durationSeconds.value_or(0)));
    stopStepTimer();
    m_timer = StepTimer{routine->key, stepId, seconds, seconds};
    m_status = QStringLiteral("%1: timer started (%2s).").arg(qs(routine->label)).arg(seconds);
    if (m_services.feedback) {
        m_services.feedback->speak(
            QStringLiteral("%1 Timer started for %2 seconds.").arg(qs(step->text)).arg(seconds),
            0.95);
    }
    if (m_services.scheduler) {
        m_tickTimer = m_services.scheduler->repeating(kStepTickMs, [this]() { onStepTick(); });
    }
    requestRender();
}

void RoutinePlayer::onStepTick() {
    if (!m_timer) {
        if (m_tickTimer) m_services.scheduler->cancel(m_tickTimer);
        m_tickTimer = 0;
        return;
    }
    if (m_timer->remainingSeconds <= 1) {
        finishStepTimer();
        return;
    }
    --m_timer->remainingSeconds;
    requestRender();
}

void RoutinePlayer::finishStepTimer() {
    const StepTimer timer = *m_timer;
    if (m_tickTimer) m_services.scheduler->cancel(m_tickTimer);
    m_tickTimer = 0;
    m_timer.reset();
    if (!isRoutineKey(timer.routineKey)) return;
    const Routine& routine = getRoutine(timer.routineKey);
    const RoutineStep* step = findStep(routine, timer.stepId);
    if (!step) return;
    if (step->autoCompleteOnTimerEnd.value_or(true)) {
        auto& ticked = m_ticked[routine.key];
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
    stopStepTimer();
    clearStepPulse();
    const std::int64_t now = m_services.clock ? m_services.clock->nowMs() : 0;
    m_completedAtMs[routine->key] = now;
    if (!m_routineAttested) {
        m_routineAttested = true;
        m_confirmedAtMs = now;
    }
    m_status = QStringLiteral("%1 completed for this break.").arg(label);
    startCompletionPulse();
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
    if (opened) return;
    qCCritical(lcRoutine).noquote() << "failed to open resource link:" << why;
    m_status = QStringLiteral("Unable to open the routine guide link right now.");
    requestRender();
}

void RoutinePlayer::showNextRoutineImage() {
    if (!inBreak() || !m_activeKey) return;
    const int count = static_cast<int>(routineImages(*m_activeKey).size());
    if (count < 2) return;
    const int next = std::clamp(m_imageIndex + 1, 0, count - 1);
    if (next == m_imageIndex) return;
    m_imageIndex = next;
    requestRender();
}

void RoutinePlayer::showPreviousRoutineImage() {
    if (!inBreak() || !m_activeKey) return;
    const int count = static_cast<int>(routineImages(*m_activeKey).size());
    if (count < 2) return;
    const int previous = std::clamp(m_imageIndex - 1, 0, count - 1);
    if (previous == m_imageIndex) return;
    m_imageIndex = previous;
    requestRender();
}

// ---- gallery ---------------------------------------------------------------------------------

void RoutinePlayer::loadRoutineGallery(const std::string& key) {
    if (!isRoutineKey(key)) return;
    // A cached result (even an empty one) is final for this run; a probe in flight will
    // re-render when it lands.
    if (m_gallery.count(key) || m_probes.count(key)) return;
    auto probe = std::make_shared<Probe>();
    for (const auto& path : routineGalleryCandidates(getRoutine(key))) {
        probe->candidates << qs(path);
    }
    m_probes[key] = probe;
    // One image per turn of the event loop, so a large gallery never holds up the screen.
    if (m_services.scheduler) {
        m_services.scheduler->singleShot(0, [this, key, probe]() { probeNext(key, probe); });
    } else {
        probeNext(key, probe);
    }
}

void RoutinePlayer::probeNext(const std::string& key, std::shared_ptr<Probe> probe) {
    const auto inFlight = m_probes.find(key);
    if (inFlight == m_probes.end() || inFlight->second != probe) return;
    if (probe->next >= probe->candidates.size()) {
        finishProbe(key, probe->found);
        return;
    }
    const QString path = probe->candidates.at(probe->next++);
    const host::Result<bool> loaded = m_services.probeImage(path);
    if (!loaded) {
        qCDebug(lcRoutine).noquote() << "image gallery probe failed:" << qs(key) << loaded.error;
        finishProbe(key, {});
        return;
    }
    if (!*loaded.value) {
        finishProbe(key, probe->found);
        return;
    }
    probe->found << path;
    if (m_services.scheduler) {
        m_services.scheduler->singleShot(0, [this, key, probe]() { probeNext(key, probe); });
    } else {
        probeNext(key, probe);
    }
}

void RoutinePlayer::finishProbe(const std::string& key, QStringList images) {
    m_probes.erase(key);
    if (images.isEmpty()) {
        for (const auto& path : routineStaticImages(getRoutine(key))) {
            images << qs(path);
        }
    }
    const int count = static_cast<int>(images.size());
    m_gallery[key] = std::move(images);
    if (m_activeKey != key) return;
    m_imageIndex = count == 0 ? 0 : std::clamp(m_imageIndex, 0, count - 1);
    requestRender();
}

// ---- pulses and timers -----------------------------------------------------------------------

void RoutinePlayer::startStepPulse(const std::string& routineKey, const std::string& stepId) {
    clearStepPulse();
    m_stepPulseId = qs(routineKey) + QLatin1Char(':') + qs(stepId);
    if (!m_services.scheduler) return;
    m_stepPulseTimer = m_services.scheduler->singleShot(kStepPulseMs, [this]() {
        m_stepPulseTimer = 0;
        m_stepPulseId.clear();
        requestRender();
    });
}

void RoutinePlayer::clearStepPulse() {
    if (m_stepPulseTimer && m_services.scheduler) m_services.scheduler->cancel(m_stepPulseTimer);
    m_stepPulseTimer = 0;
    m_stepPulseId.clear();
}

void RoutinePlayer::startCompletionPulse() {
    clearCompletionPulse();
    m_completionPulse = true;
    if (!m_services.scheduler) return;
    m_completionPulseTimer = m_services.scheduler->singleShot(kCompletionPulseMs, [this]() {
        m_completionPulseTimer = 0;
        m_completionPulse = false;
        requestRender();
    });
}

void RoutinePlayer::clearCompletionPulse() {
    if (m_completionPulseTimer && m_services.scheduler) {
        m_services.scheduler->cancel(m_completionPulseTimer);
    }
    m_completionPulseTimer = 0;
    m_completionPulse = false;
}

void RoutinePlayer::stopStepTimer() {
    if (m_tickTimer && m_services.scheduler) m_services.scheduler->cancel(m_tickTimer);
    m_tickTimer = 0;
    m_timer.reset();
}

// ---- lifecycle -------------------------------------------------------------------------------

void RoutinePlayer::clearRoutineSelection() {
    m_activeKey.reset();
    m_status.clear();
    m_imageIndex = 0;
}

void RoutinePlayer::resetRoutineProgress() {
    stopStepTimer();
    clearStepPulse();
    clearCompletionPulse();
    m_routineAttested = false;
    m_confirmedAtMs.reset();
    m_completedAtMs.clear();
    m_ticked.clear();
}

void RoutinePlayer::selectQuietly(const std::string& key) {
    if (m_activeKey != key) {
        stopStepTimer();
        m_imageIndex = 0;
    }
    m_activeKey = key;
}

void RoutinePlayer::applyBreakPlan(const model::BreakPlan& plan) {
    if (!plan.enabled) return;
    const QString message = qs(plan.statusMessage).trimmed();
    if (!plan.recommendedRoutineKey || !isRoutineKey(*plan.recommendedRoutineKey)) {
        if (!message.isEmpty()) m_status = message;
        return;
    }
    const Routine& routine = getRoutine(*plan.recommendedRoutineKey);
    selectQuietly(routine.key);
    m_status = message.isEmpty() ? qs(routine.guidance)
                                 : message + QLatin1Char(' ') + qs(routine.guidance);
}

void RoutinePlayer::applyPreferredRoutine(const std::string& preferredBreakRoutine) {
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
    if (m_timer && (!inBreakNow || !routine || m_timer->routineKey != routine->key)) {
        stopStepTimer();
    }

    RoutineCardModel card;
    card.eyesActive = routine && routine->key == "routines.eyes";
    card.hydrationActive = routine && routine->key == "routines.hydration";
    card.mobilityActive = routine && routine->key == "routines.mobility";
    card.status = displayedStatus();
    if (routine) presentCard(*routine, card);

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
    const int index = count == 0 ? 0 : std::clamp(m_imageIndex, 0, count - 1);
    if (count > 0) {
        card.imageSource = images.at(index);
        card.imageFile = m_services.imageRoot + card.imageSource;
        card.imageAccessibleName = QStringLiteral("%1 movement image %2").arg(label).arg(index + 1);
        card.imagePosition = QStringLiteral("Image %1 of %2").arg(index + 1).arg(count);
    }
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
    card.completeText = completed ? QStringLiteral("Routine completed")
                                  : qs(routine.completionActionLabel.value_or(
                                        std::string(kDefaultCompletionActionLabel)));
    card.completeEnabled = !completed && checklistAllows(routine);
    card.progress = progressText();
    card.completionPulse = m_completionPulse;
}

RoutineStepCard RoutinePlayer::presentStep(const Routine& routine, const RoutineStep& step) const {
    RoutineStepCard card;
    card.id = step.id;
    card.text = qs(step.text);
    card.checked = isStepTicked(routine.key, step.id);
    card.enabled = !isCompleted(routine.key);
    card.pulse = m_stepPulseId == qs(routine.key) + QLatin1Char(':') + qs(step.id);
    card.hasTimer = hasTimer(step);
    if (!card.hasTimer) return card;
    card.timerRunning = m_timer && m_timer->routineKey == routine.key && m_timer->stepId == step.id;
    if (card.timerRunning) {
        card.timerText = QStringLiteral("Running %1s").arg(m_timer->remainingSeconds);
        card.timerAccessibleName = QStringLiteral("Stop timer for step: ") + card.text;
        card.timerHint = QStringLiteral("Auto-checks when timer ends.");
    } else {
        card.timerText =
            QStringLiteral("Start %1s").arg(wholeSeconds(step.durationSeconds.value_or(0)));
        card.timerAccessibleName = QStringLiteral("Start timer for step: ") + card.text;
        card.timerHint =
            card.checked ? QStringLiteral("Step completed.") : QStringLiteral("Timed guidance.");
    }
    return card;
}

}  // namespace quorvel::guidance
