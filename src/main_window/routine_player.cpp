/*
 * Keeps the state of break routines and draws it into the break screen's routine section. User
 * actions from the card's buttons and check boxes arrive as methods such as selectRoutine,
 * setStepChecked, toggleStepTimer and completeRoutine. Each returns early outside a break;
 * otherwise it changes the selection, ticked steps, completion times, status or timers and asks
 * the session to redraw. render then draws the routine button flags, status line, card, checklist
 * and strict gate from that state. A routine's image gallery is probed one candidate per scheduler
 * turn, and step timers and pulses run on the scheduler. clearRoutineSelection and
 * resetRoutineProgress clear the selection and the progress separately.
 */
#include "main_window/routine_player.h"

#include "guidance/tone_synth.h"

#include "host/logging.h"
#include "session/break_planner.h"
#include "ui_common/class_flag.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

// ---- the image on the card -------------------------------------------------------------------

// Shows one image scaled to fit a 16:9 box. Vector images are drawn at the size they are shown,
// so they stay sharp at any scale and pixel density.
class RoutineImageView final : public QWidget {
public:
    // Height follows width through heightForWidth, with at least 80 pixels, and the widget expands
    // sideways.
    explicit RoutineImageView(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMinimumHeight(80);
    }

    // Loads `file` (empty clears the image). `source` is the path as the card names it.
    void setSource(const QString& source, const QString& file) {
        // An unchanged source keeps the loaded picture and its cached pixmap, so redraws of the
        // same image never reload.
        if (source == m_source) return;
        m_source = source;
        setProperty("source", source);
        m_svg.reset();
        m_image = QImage();
        m_cache = QPixmap();
        if (!file.isEmpty()) {
            if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
                auto svg = std::make_unique<QSvgRenderer>(file);
                // An SVG that QSvgRenderer cannot parse is dropped, leaving no picture and
                // hasPicture false.
                if (svg->isValid()) m_svg = std::move(svg);
            } else {
                QImageReader reader(file);
                // Auto-transform applies the orientation stored in the file's metadata, such as
                // EXIF rotation; a failed read leaves a null image.
                reader.setAutoTransform(true);
                m_image = reader.read();
            }
        }
        update();
    }

    const QString& source() const { return m_source; }
    bool hasPicture() const { return m_svg || !m_image.isNull(); }

    // On short screens the picture gives up height first, so the checklist and the complete
    // button stay in view.
    void setMaximumPictureHeight(int height) {
        if (height == m_maxPictureHeight) return;
        m_maxPictureHeight = height;
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // For example, 320 wide gives 180, and 480 wide gives 270, capped to 220 unless
        // setMaximumPictureHeight lowered the cap.
        return std::min(width * 9 / 16, m_maxPictureHeight);
    }
    QSize sizeHint() const override { return {320, 180}; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hasPicture()) return;
        const QRect box = rect();
        const qreal ratio = devicePixelRatioF();
        const QSize pixels(static_cast<int>(std::lround(box.width() * ratio)),
                           static_cast<int>(std::lround(box.height() * ratio)));
        // Rendering happens only when no pixmap is cached or the size in device pixels changed; at
        // ratio 2, a 320x180 box needs a 640x360 pixmap.
        if (m_cache.isNull() || m_cache.size() != pixels) {
            QPixmap pixmap(pixels);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            QSizeF natural = m_svg ? QSizeF(m_svg->defaultSize()) : QSizeF(m_image.size());
            // An empty natural size falls back to 16:9, so scaled() has a ratio to keep.
            if (natural.isEmpty()) natural = QSizeF(16, 9);
            const QSizeF fitted = natural.scaled(QSizeF(pixels), Qt::KeepAspectRatio);
            // Centers the fitted picture inside the pixmap, leaving the spare sides transparent.
            const QRectF target((pixels.width() - fitted.width()) / 2.0,
                                (pixels.height() - fitted.height()) / 2.0, fitted.width(),
                                fitted.height());
            if (m_svg) {
                m_svg->render(&painter, target);
            } else {
                painter.drawImage(target, m_image);
            }
            painter.end();
            m_cache = pixmap;
        }
        QPainter painter(this);
        painter.drawPixmap(box, m_cache);
    }

private:
    QString m_source;
    int m_maxPictureHeight = 220;
    std::unique_ptr<QSvgRenderer> m_svg;
    QImage m_image;
    QPixmap m_cache;
};

namespace {

constexpr const char* kStepIdProperty = "data-step-id";
// Windows shorter than this show a smaller routine picture.
constexpr int kShortWindowHeight = 900;
constexpr const char* kTimerStepIdProperty = "data-step-timer-step-id";

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* makeLabel(QWidget* parent, const char* id, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(id));
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* id, const QString& text,
                        const char* styleClass) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(id));
    button->setProperty(styleClass, true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Skips setText when the text is unchanged, so a redraw with the same text leaves the widget
// untouched.
void setText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

void setText(QPushButton* button, const QString& text) {
    if (button->text() != text) button->setText(text);
}

// Non-finite values give 0; others truncate toward zero, so 29.9 gives 29 and -0.5 gives 0.
std::int64_t wholeSeconds(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    return static_cast<std::int64_t>(std::trunc(seconds));
}

// A step has a timer only when its duration is set, finite and above zero; 0, a negative value,
// NaN or infinity mean no timer row.
bool hasTimer(const guidance::RoutineStep& step) {
    return step.durationSeconds && std::isfinite(*step.durationSeconds) &&
           *step.durationSeconds > 0;
}

// Linear search that returns the first step with this id, or null when the routine has none.
const guidance::RoutineStep* findStep(const guidance::Routine& routine, const std::string& id) {
    for (const auto& step : routine.steps) {
        if (step.id == id) return &step;
    }
    return nullptr;
}

// Clicking a step's text ticks its check box, as a label wrapped around both would.
class StepTextClicks final : public QObject {
public:
    // The box is not owned; the filter is parented to the step's text label and lives as long as
    // it.
    StepTextClicks(QCheckBox* box, QObject* parent) : QObject(parent), m_box(box) {}

protected:
    // A left release on an enabled box clicks it, which emits toggled like a direct click; true
    // keeps the event from the label.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_box->isEnabled()) {
            m_box->click();
            return true;
        }
        return false;
    }

private:
    QCheckBox* m_box;
};

}  // namespace

// ---- images ----------------------------------------------------------------------------------

ImageProbe imageProbeUnder(const QString& root) {
    // Root and path are joined by plain concatenation, with no separator added. A readable image
    // gives true, and a device error on a file that exists gives a failure with the reader's
    // message. Anything else, including a missing file or an unknown format, gives false.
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

// State of one routine's scan, shared by its scheduled steps: the candidate paths in order, those
// found readable so far, and the index of the next candidate.
struct RoutinePlayer::Probe {
    QStringList candidates;
    QStringList found;
    int next = 0;
};

// ---- construction ----------------------------------------------------------------------------

RoutinePlayer::RoutinePlayer(const BreakRoutineElements& elements, Services services,
                             QObject* parent)
    : QObject(parent), m_elements(elements), m_services(std::move(services)) {
    // Without an injected probe, images are checked on disk under imageRoot.
    if (!m_services.probeImage) m_services.probeImage = imageProbeUnder(m_services.imageRoot);
    buildCard();
    buildGate();
    const std::pair<QPushButton*, const char*> buttons[] = {
        {m_elements.eyesButton, "routines.eyes"},
        {m_elements.hydrationButton, "routines.hydration"},
        {m_elements.mobilityButton, "routines.mobility"},
    };
    for (const auto& [button, key] : buttons) {
        if (!button) continue;
        const std::string routineKey = key;
        connect(button, &QPushButton::clicked, this,
                [this, routineKey]() { selectRoutine(routineKey); });
    }
    // The card starts hidden and emptied, with no routine selected.
    resetCard();
}

// Cancels the tick timer and both pulse timers, so none of their callbacks, which capture this,
// runs after destruction.
RoutinePlayer::~RoutinePlayer() {
    if (m_services.scheduler) {
        for (host::TimerId id : {m_tickTimer, m_stepPulseTimer, m_completionPulseTimer}) {
            if (id) m_services.scheduler->cancel(id);
        }
    }
}

void RoutinePlayer::buildCard() {
    QFrame* card = m_elements.card;
    // A QVBoxLayout already on the card is reused, and new widgets go after its contents;
    // otherwise a new one is made for the card.
    m_cardLayout = qobject_cast<QVBoxLayout*>(card->layout());
    if (!m_cardLayout) m_cardLayout = new QVBoxLayout(card);

    m_media = new QFrame(card);
    m_media->setObjectName(QStringLiteral("break-routine-media"));
    auto* mediaLayout = new QVBoxLayout(m_media);
    mediaLayout->setContentsMargins(0, 0, 0, 0);
    mediaLayout->setSpacing(8);
    m_image = new RoutineImageView(m_media);
    m_image->setObjectName(QStringLiteral("break-routine-image"));
    mediaLayout->addWidget(m_image);
    auto* nav = new QHBoxLayout;
    nav->setSpacing(8);
    m_prevButton =
        makeButton(m_media, "break-routine-image-prev-btn", QStringLiteral("Back"), "btn-secondary");
    m_prevButton->setAccessibleName(QStringLiteral("Show previous routine image"));
    m_nextButton =
        makeButton(m_media, "break-routine-image-next-btn", QStringLiteral("Next"), "btn-secondary");
    m_nextButton->setAccessibleName(QStringLiteral("Show next routine image"));
    m_position = makeLabel(m_media, "break-routine-image-position");
    m_position->setAlignment(Qt::AlignCenter);
    nav->addWidget(m_prevButton);
    nav->addWidget(m_position, 1);
    nav->addWidget(m_nextButton);
    mediaLayout->addLayout(nav);
    m_cardLayout->addWidget(m_media);

    m_title = makeLabel(card, "break-routine-title");
    m_meta = makeLabel(card, "break-routine-meta");
    m_summary = makeLabel(card, "break-routine-summary");
    m_summary->setWordWrap(true);
    m_cardLayout->addWidget(m_title);
    m_cardLayout->addWidget(m_meta);
    m_cardLayout->addWidget(m_summary);

    m_steps = new QFrame(card);
    m_steps->setObjectName(QStringLiteral("break-routine-steps"));
    m_stepsLayout = new QVBoxLayout(m_steps);
    m_stepsLayout->setContentsMargins(0, 4, 0, 4);
    m_stepsLayout->setSpacing(6);
    m_cardLayout->addWidget(m_steps);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_linkButton = makeButton(card, "break-routine-open-link-btn", QStringLiteral("Open guide"),
                              "btn-secondary");
    // The complete button starts with the default completion label, which resetCard also restores.
    m_completeButton = makeButton(card, "break-routine-complete-btn",
                                  qs(std::string(guidance::kDefaultCompletionActionLabel)),
                                  "btn-primary");
    actions->addWidget(m_linkButton);
    actions->addStretch(1);
    actions->addWidget(m_completeButton);
    m_cardLayout->addLayout(actions);

    m_progress = makeLabel(card, "break-routine-progress");
    m_progress->setWordWrap(true);
    m_cardLayout->addWidget(m_progress);

    connect(m_prevButton, &QPushButton::clicked, this, [this]() { showPreviousRoutineImage(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this]() { showNextRoutineImage(); });
    connect(m_linkButton, &QPushButton::clicked, this, [this]() { openRoutineGuide(); });
    connect(m_completeButton, &QPushButton::clicked, this, [this]() { completeRoutine(); });
}

void RoutinePlayer::buildGate() {
    QFrame* gate = m_elements.gate;
    auto* layout = qobject_cast<QVBoxLayout*>(gate->layout());
    if (!layout) layout = new QVBoxLayout(gate);
    m_gateStatus = makeLabel(gate, "break-routine-gate-status");
    m_gateStatus->setWordWrap(true);
    layout->addWidget(m_gateStatus);
}

// ---- state helpers ---------------------------------------------------------------------------

bool RoutinePlayer::inBreak() const {
    // With no session the player is never in a break, so the user operations that check inBreak
    // all return early.
    return m_services.session && m_services.session->isBreak();
}

void RoutinePlayer::requestRender() {
    if (m_services.session) m_services.session->requestRender();
}

const guidance::Routine* RoutinePlayer::activeRoutine() const {
    // No selection, or a key that guidance does not recognize, means no active routine.
    if (!m_activeKey || !guidance::isRoutineKey(*m_activeKey)) return nullptr;
    return &guidance::getRoutine(*m_activeKey);
}

bool RoutinePlayer::isCompleted(const std::string& key) const {
    return m_completedAtMs.count(key) > 0;
}

std::optional<std::int64_t> RoutinePlayer::completionTimeMs(const std::string& key) const {
    const auto it = m_completedAtMs.find(key);
    if (it == m_completedAtMs.end()) return std::nullopt;
    return it->second;
}

// Returns a copy, which is empty when the routine has no ticks yet.
std::set<std::string> RoutinePlayer::tickedSteps(const std::string& key) const {
    const auto it = m_ticked.find(key);
    return it == m_ticked.end() ? std::set<std::string>{} : it->second;
}

// Counts only ticked ids that are still steps of the routine: with steps a, b and c and ticks {a,
// b, x}, the count is 2.
int RoutinePlayer::tickedCount(const guidance::Routine& routine) const {
    const auto it = m_ticked.find(routine.key);
    if (it == m_ticked.end()) return 0;
    int count = 0;
    for (const auto& step : routine.steps) count += it->second.count(step.id) ? 1 : 0;
    return count;
}

// Completion is allowed when the routine does not enforce its checklist, has no steps, or has
// every step ticked; with 3 steps and 2 ticked, an enforcing routine is held back.
bool RoutinePlayer::checklistAllows(const guidance::Routine& routine) const {
    return !routine.enforceChecklistCompletion || routine.steps.empty() ||
           tickedCount(routine) >= static_cast<int>(routine.steps.size());
}

// The probed gallery wins when it holds images. An empty or missing entry falls back to guidance's
// static images, and an unknown key gives an empty list.
QStringList RoutinePlayer::routineImages(const std::string& key) const {
    if (const auto it = m_gallery.find(key); it != m_gallery.end() && !it->second.isEmpty()) {
        return it->second;
    }
    QStringList images;
    if (!guidance::isRoutineKey(key)) return images;
    for (const auto& path : guidance::routineStaticImages(guidance::getRoutine(key))) {
        images << qs(path);
    }
    return images;
}

// relaxedEnforcement switches the gate off even in a strict break.
bool RoutinePlayer::strictRoutineGateRequired(bool inBreakNow, bool strictMode) const {
    return strictMode && inBreakNow && !m_services.relaxedEnforcement;
}

void RoutinePlayer::decorate(MainViewModel& model) const {
    // Applies the same decision render uses for the gate's visibility, and stores it with the
    // attestation flag.
    model.strictRoutineGateRequired =
        strictRoutineGateRequired(model.state == Phase::Break, model.preferences.strictMode);
    model.routineAttested = m_routineAttested;
}

void RoutinePlayer::playCue(const std::optional<std::string>& sound, int volume) {
    // A cue needs a non-empty sound name, a feedback service and a session for the preferences; if
    // any is missing, the cue is silently skipped.
    if (!sound || sound->empty() || !m_services.feedback || !m_services.session) return;
    m_services.feedback->playCue(m_services.session->preferences(), *sound, volume);
}

QString RoutinePlayer::timeLabel(std::optional<std::int64_t> epochMs) const {
    if (!epochMs) return {};
    const QTime time = QDateTime::fromMSecsSinceEpoch(*epochMs).time();
    // The locale's long time format names the zone; the label is a time of day only.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Removing every 't' strips the zone from the format, and trimmed() drops the space it leaves
    // at an end, so "h:mm:ss AP t" becomes "h:mm:ss AP".
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

QString RoutinePlayer::displayedStatus() const {
    // An empty status shows kIdleStatus. Otherwise the active routine's label and a colon are put
    // before it, and with no active routine the status shows as it is.
    if (m_status.isEmpty()) return QString::fromLatin1(kIdleStatus);
    const guidance::Routine* routine = activeRoutine();
    if (!routine) return m_status;
    return qs(routine->label) + QStringLiteral(": ") + m_status;
}

QString RoutinePlayer::progressText() const {
    const guidance::Routine* routine = activeRoutine();
    if (!routine) return {};
    // A completed routine reports its completion time, or a plain sentence when no time can be
    // formatted.
    if (isCompleted(routine->key)) {
        const QString at = timeLabel(completionTimeMs(routine->key));
        return at.isEmpty() ? QStringLiteral("Completed for this break.")
                            : QStringLiteral("Completed at %1.").arg(at);
    }
    if (routine->steps.empty()) return QStringLiteral("Ready to mark routine complete.");
    // For example, 2 of 3 steps ticked gives "2/3 steps checked.", and a reminder is added when
    // the routine enforces its checklist.
    QString text = QStringLiteral("%1/%2 steps checked.")
                       .arg(tickedCount(*routine))
                       .arg(routine->steps.size());
    if (routine->enforceChecklistCompletion) {
        text += QStringLiteral(" Check all steps before completion.");
    }
    return text;
}

QString RoutinePlayer::gateText() const {
    // Once a routine has been completed since the last resetRoutineProgress, the gate shows the
    // first completion time; otherwise it says what is still missing.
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
    if (!inBreak() || !guidance::isRoutineKey(key)) return;
    // Reselecting the current routine keeps its image index and running timer; switching stops the
    // timer and goes back to the first image.
    if (m_activeKey != key) {
        stopStepTimer();
        m_imageIndex = 0;
    }
    const guidance::Routine& routine = guidance::getRoutine(key);
    m_activeKey = key;
    // The status is reset to the routine's guidance and the selection cue plays on each call,
    // reselection included.
    m_status = qs(routine.guidance);
    // The gallery scan starts once per routine; later selections reuse the stored result or the
    // scan in flight.
    loadRoutineGallery(key);
    playCue(routine.selectionCueSound, guidance::kSelectionCueVolumePercent);
    requestRender();
}

void RoutinePlayer::setStepChecked(const std::string& stepId, bool checked) {
    if (!inBreak()) return;
    const guidance::Routine* routine = activeRoutine();
    // The change is refused without an active routine, for a completed routine, or for an id that
    // is not one of its steps. The toggle handler then puts the check box back.
    if (!routine || isCompleted(routine->key) || !findStep(*routine, stepId)) return;
    // operator[] creates the routine's set on its first tick.
    auto& ticked = m_ticked[routine->key];
    const bool wasTicked = ticked.count(stepId) > 0;
    if (checked) {
        ticked.insert(stepId);
    } else {
        ticked.erase(stepId);
    }
    // Ticking or unticking a step by hand stops that step's running timer.
    if (m_timer && m_timer->routineKey == routine->key && m_timer->stepId == stepId) {
        stopStepTimer();
    }
    if (checked) {
        // The pulse marks only a newly ticked step, while the progress cue plays on each tick
        // request, including one for a step already ticked.
        if (!wasTicked) startStepPulse(routine->key, stepId);
        playCue(routine->progressCueSound, guidance::kProgressCueVolumePercent);
    } else {
        // Unticking clears whichever step pulse is showing, not only this step's.
        clearStepPulse();
    }
    requestRender();
}

void RoutinePlayer::toggleStepTimer(const std::string& stepId) {
    if (!inBreak()) return;
    const guidance::Routine* routine = activeRoutine();
    if (!routine || isCompleted(routine->key)) return;
    // A second press on the running step's button stops its timer.
    if (m_timer && m_timer->routineKey == routine->key && m_timer->stepId == stepId) {
        stopStepTimer();
        requestRender();
        return;
    }
    const guidance::RoutineStep* step = findStep(*routine, stepId);
    if (!step) return;
    // A duration under a second still runs one second: 0.4 truncates to 0 and is raised to 1,
    // while 29.9 runs 29.
    const std::int64_t seconds =
        std::max<std::int64_t>(1, wholeSeconds(step->durationSeconds.value_or(0)));
    // Any timer on another step stops first, so at most one step timer exists.
    stopStepTimer();
    m_timer = StepTimer{routine->key, stepId, seconds, seconds};
    m_status = QStringLiteral("%1: timer started (%2s).").arg(qs(routine->label)).arg(seconds);
    if (m_services.feedback) {
        m_services.feedback->speak(
            QStringLiteral("%1 Timer started for %2 seconds.").arg(qs(step->text)).arg(seconds),
            0.95);
    }
    if (m_services.scheduler) {
        // Without a scheduler the timer is set and drawn but never ticks.
        m_tickTimer = m_services.scheduler->repeating(kStepTickMs, [this]() { onStepTick(); });
    }
    requestRender();
}

void RoutinePlayer::onStepTick() {
    // A tick that finds no timer cancels its own repetition.
    if (!m_timer) {
        if (m_tickTimer) m_services.scheduler->cancel(m_tickTimer);
        m_tickTimer = 0;
        return;
    }
    // The last second finishes the timer instead of counting to zero: a 3-second timer shows 3,
    // then 2, then 1, and the third tick finishes it.
    if (m_timer->remainingSeconds <= 1) {
        finishStepTimer();
        return;
    }
    --m_timer->remainingSeconds;
    requestRender();
}

void RoutinePlayer::finishStepTimer() {
    // Copied because m_timer is reset before the routine and step are looked up.
    const StepTimer timer = *m_timer;
    if (m_tickTimer) m_services.scheduler->cancel(m_tickTimer);
    m_tickTimer = 0;
    m_timer.reset();
    // If the routine or step no longer exists, the timer just ends without ticking anything.
    if (!guidance::isRoutineKey(timer.routineKey)) return;
    const guidance::Routine& routine = guidance::getRoutine(timer.routineKey);
    const guidance::RoutineStep* step = findStep(routine, timer.stepId);
    if (!step) return;
    // A step auto-completes when its timer ends unless it sets autoCompleteOnTimerEnd to false.
    if (step->autoCompleteOnTimerEnd.value_or(true)) {
        auto& ticked = m_ticked[routine.key];
        // insert().second is true only for a newly ticked step, so a step already ticked gets no
        // second pulse or cue.
        if (ticked.insert(step->id).second) {
            startStepPulse(routine.key, step->id);
            playCue(routine.progressCueSound, guidance::kProgressCueVolumePercent);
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
    const guidance::Routine* routine = activeRoutine();
    // Each refusal keeps the routine open and explains why in the status line. The checks run in
    // this order: no routine, already completed, checklist unfinished.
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
    // Without a clock the completion time is 0.
    const std::int64_t now = m_services.clock ? m_services.clock->nowMs() : 0;
    m_completedAtMs[routine->key] = now;
    // Only the first completion attests the routine and fixes the gate's confirmation time; later
    // completions of other routines leave both as they are.
    if (!m_routineAttested) {
        m_routineAttested = true;
        m_confirmedAtMs = now;
    }
    m_status = QStringLiteral("%1 completed for this break.").arg(label);
    startCompletionPulse();
    playCue(routine->completionCueSound, guidance::kCompletionCueVolumePercent);
    // Counting the completion also saves the state document and redraws through the session.
    if (m_services.session) {
        m_services.session->recordRoutineCompletion(guidance::routineStatsKey(routine->key));
    }
    requestRender();
}

void RoutinePlayer::openRoutineGuide() {
    if (!inBreak()) return;
    const guidance::Routine* routine = activeRoutine();
    if (!routine || !routine->resourceLink) return;
    // StrictMode parsing leaves a malformed address invalid, with an empty scheme, so the check
    // below refuses it.
    const QUrl url(qs(routine->resourceLink->url), QUrl::StrictMode);
    // The guide always lives on the web: nothing but a secure web address is handed out.
    bool opened = false;
    QString why;
    // Only an https address with a host is handed to the system. Any other address, a missing link
    // service or a failed open is logged and reported in the status line.
    if (url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
        why = QStringLiteral("not a secure web address: ") + url.toString();
    } else if (!m_services.links) {
        why = QStringLiteral("no way to open links");
    } else {
        opened = host::openExternalLink(*m_services.links, url);
        if (!opened) why = QStringLiteral("the system could not open ") + url.toString();
    }
    // On success the status is left as it is, and no redraw is requested.
    if (opened) return;
    qCCritical(lcRoutine).noquote() << "failed to open resource link:" << why;
    m_status = QStringLiteral("Unable to open the routine guide link right now.");
    requestRender();
}

void RoutinePlayer::showNextRoutineImage() {
    if (!inBreak() || !m_activeKey) return;
    // The count comes from the same list renderCard draws, so navigation follows what the card
    // shows.
    const int count = static_cast<int>(routineImages(*m_activeKey).size());
    if (count < 2) return;
    // With 3 images and index 2, next clamps to 2 and nothing changes; fewer than two images make
    // both directions no-ops.
    const int next = std::clamp(m_imageIndex + 1, 0, count - 1);
    if (next == m_imageIndex) return;
    m_imageIndex = next;
    requestRender();
}

void RoutinePlayer::showPreviousRoutineImage() {
    if (!inBreak() || !m_activeKey) return;
    const int count = static_cast<int>(routineImages(*m_activeKey).size());
    if (count < 2) return;
    // At index 0, previous clamps to 0 and the call returns without a redraw.
    const int previous = std::clamp(m_imageIndex - 1, 0, count - 1);
    if (previous == m_imageIndex) return;
    m_imageIndex = previous;
    requestRender();
}

// ---- gallery ---------------------------------------------------------------------------------

void RoutinePlayer::loadRoutineGallery(const std::string& key) {
    if (!guidance::isRoutineKey(key)) return;
    // A cached result (even an empty one) is final for this run; a probe in flight will
    // re-render when it lands.
    if (m_gallery.count(key) || m_probes.count(key)) return;
    // m_probes holds this shared probe for the key, so a scheduled step can tell whether its scan
    // is still the registered one.
    auto probe = std::make_shared<Probe>();
    for (const auto& path : guidance::routineGalleryCandidates(guidance::getRoutine(key))) {
        probe->candidates << qs(path);
    }
    m_probes[key] = probe;
    // One image per turn of the event loop, so a large gallery never holds up the screen.
    if (m_services.scheduler) {
        // With a scheduler, each candidate is checked in its own zero-delay turn; without one, the
        // whole scan runs at once through recursion.
        m_services.scheduler->singleShot(0, [this, key, probe]() { probeNext(key, probe); });
    } else {
        probeNext(key, probe);
    }
}

void RoutinePlayer::probeNext(const std::string& key, std::shared_ptr<Probe> probe) {
    const auto inFlight = m_probes.find(key);
    // A step whose scan is no longer registered for this key does nothing.
    if (inFlight == m_probes.end() || inFlight->second != probe) return;
    // All candidates were readable, so the scan ends with all of them.
    if (probe->next >= probe->candidates.size()) {
        finishProbe(key, probe->found);
        return;
    }
    const QString path = probe->candidates.at(probe->next++);
    const host::Result<bool> loaded = m_services.probeImage(path);
    // A probe error discards what was found so far, and finishProbe then falls back to the static
    // images.
    if (!loaded) {
        qCDebug(lcRoutine).noquote() << "image gallery probe failed:" << qs(key) << loaded.error;
        finishProbe(key, {});
        return;
    }
    // The first candidate that is not there ends the scan, so later candidates are never tried:
    // with a, b and c where b is missing, the gallery holds only a.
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

// An empty scan result is replaced by the static images, and the list is stored even if it is
// still empty, which routineImages treats as no gallery. Only when the scanned routine is active
// is the image index clamped and a redraw requested.
void RoutinePlayer::finishProbe(const std::string& key, QStringList images) {
    m_probes.erase(key);
    if (images.isEmpty()) {
        for (const auto& path : guidance::routineStaticImages(guidance::getRoutine(key))) {
            images << qs(path);
        }
    }
    const int count = static_cast<int>(images.size());
    m_gallery[key] = std::move(images);
    if (m_activeKey != key) return;
    // For example, index 4 with 3 images becomes 2, and no images reset it to 0.
    m_imageIndex = count == 0 ? 0 : std::clamp(m_imageIndex, 0, count - 1);
    requestRender();
}

// ---- pulses and timers -----------------------------------------------------------------------

void RoutinePlayer::startStepPulse(const std::string& routineKey, const std::string& stepId) {
    // Only one step pulses at a time. Its id has the form "routineKey:stepId", which renderSteps
    // compares against.
    clearStepPulse();
    m_stepPulseId = qs(routineKey) + QLatin1Char(':') + qs(stepId);
    // Without a scheduler the pulse stays until it is cleared.
    if (!m_services.scheduler) return;
    // After kStepPulseMs the pulse ends, and a redraw removes it from the card.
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
    // Without a scheduler the completion pulse stays on until clearCompletionPulse or
    // resetRoutineProgress.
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

// Stops the countdown without redrawing; the caller decides whether to request a render.
void RoutinePlayer::stopStepTimer() {
    if (m_tickTimer && m_services.scheduler) m_services.scheduler->cancel(m_tickTimer);
    m_tickTimer = 0;
    m_timer.reset();
}

// ---- lifecycle -------------------------------------------------------------------------------

void RoutinePlayer::clearRoutineSelection() {
    // Clears only the selection, the status and the image index; ticks, completions and
    // attestation stay.
    m_activeKey.reset();
    m_status.clear();
    m_imageIndex = 0;
}

// Clears progress and attestation and stops each timer and pulse, but keeps the selected routine.
void RoutinePlayer::resetRoutineProgress() {
    stopStepTimer();
    clearStepPulse();
    clearCompletionPulse();
    m_routineAttested = false;
    m_confirmedAtMs.reset();
    m_completedAtMs.clear();
    m_ticked.clear();
}

// Selects without setting the status, playing a cue, starting a gallery scan or redrawing.
// Switching routines still stops the timer and resets the image index.
void RoutinePlayer::selectQuietly(const std::string& key) {
    if (m_activeKey != key) {
        stopStepTimer();
        m_imageIndex = 0;
    }
    m_activeKey = key;
}

void RoutinePlayer::applyBreakPlan(const BreakPlan& plan) {
    // A disabled plan changes nothing.
    if (!plan.enabled) return;
    const QString message = qs(plan.statusMessage).trimmed();
    // Without a usable recommended key, the plan's message, if any, becomes the status, and the
    // selection is untouched.
    if (!plan.recommendedRoutineKey || !guidance::isRoutineKey(*plan.recommendedRoutineKey)) {
        if (!message.isEmpty()) m_status = message;
        return;
    }
    const guidance::Routine& routine = guidance::getRoutine(*plan.recommendedRoutineKey);
    selectQuietly(routine.key);
    // For example, the message "Take five." with the guidance "Look away." gives "Take five. Look
    // away.", and an empty message gives the guidance alone.
    m_status = message.isEmpty() ? qs(routine.guidance)
                                 : message + QLatin1Char(' ') + qs(routine.guidance);
}

void RoutinePlayer::applyPreferredRoutine(const std::string& preferredBreakRoutine) {
    // Applies only when nothing is selected, so an existing selection always wins; the status is
    // set only when it is empty.
    if (m_activeKey || !guidance::isRoutineKey(preferredBreakRoutine)) return;
    const guidance::Routine& routine = guidance::getRoutine(preferredBreakRoutine);
    selectQuietly(routine.key);
    if (m_status.isEmpty()) m_status = qs(routine.guidance);
}

// ---- drawing ---------------------------------------------------------------------------------

void RoutinePlayer::setAnnouncedText(QLabel* label, const QString& text) {
    // Changing to empty text is not announced, so clearing a line stays silent for assistive
    // technology.
    if (label->text() == text) return;
    label->setText(text);
    if (text.isEmpty()) return;
    QAccessibleEvent event(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void RoutinePlayer::render(const MainViewModel& model) {
    const bool breakNow = model.state == Phase::Break;
    const guidance::Routine* routine = activeRoutine();
    // A timer never outlives its break or its routine's selection.
    if (m_timer && (!breakNow || !routine || m_timer->routineKey != routine->key)) {
        stopStepTimer();
    }

    const std::pair<QPushButton*, const char*> buttons[] = {
        {m_elements.eyesButton, "routines.eyes"},
        {m_elements.hydrationButton, "routines.hydration"},
        {m_elements.mobilityButton, "routines.mobility"},
    };
    for (const auto& [button, key] : buttons) {
        // Flags only the active routine's button; with none active, all flags are cleared.
        if (button) ui::setClassFlag(button, "is-active", routine && routine->key == key);
    }
    if (m_elements.status) setAnnouncedText(m_elements.status, displayedStatus());

    renderCard(routine);

    // The gate shows only in a break with strict mode on and relaxedEnforcement off; otherwise its
    // status line is cleared.
    const bool gate = strictRoutineGateRequired(breakNow, model.preferences.strictMode);
    m_elements.gate->setVisible(gate);
    if (gate) {
        setAnnouncedText(m_gateStatus, gateText());
    } else {
        m_gateStatus->clear();
    }
}

// Runs in full on each call, deleting the step rows, so a routine shown later rebuilds its
// checklist.
void RoutinePlayer::resetCard() {
    QFrame* card = m_elements.card;
    card->hide();
    ui::setClassFlag(card, "is-complete-pulse", false, true);
    m_media->hide();
    m_image->setSource({}, {});
    m_image->setAccessibleName({});
    m_image->hide();
    m_prevButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    m_position->clear();
    m_title->clear();
    m_meta->clear();
    m_summary->clear();
    for (const StepRow& row : m_stepRows) delete row.item;
    m_stepRows.clear();
    m_stepsRoutineKey.clear();
    m_linkButton->hide();
    setText(m_linkButton, QStringLiteral("Open guide"));
    setText(m_completeButton, qs(std::string(guidance::kDefaultCompletionActionLabel)));
    m_completeButton->setEnabled(false);
    m_progress->clear();
}

void RoutinePlayer::renderCard(const guidance::Routine* routine) {
    if (!routine) {
        resetCard();
        return;
    }
    QFrame* card = m_elements.card;
    const QString label = qs(routine->label);
    const bool completed = isCompleted(routine->key);

    const QStringList images = routineImages(routine->key);
    const int count = static_cast<int>(images.size());
    // The index is clamped only for drawing; m_imageIndex itself stays as it is.
    const int index = count == 0 ? 0 : std::clamp(m_imageIndex, 0, count - 1);
    if (count == 0) {
        m_media->hide();
        m_image->setSource({}, {});
        m_image->setAccessibleName({});
        m_image->hide();
        m_position->clear();
    } else {
        const QString& path = images.at(index);
        const QWidget* top = m_image->window();
        m_image->setMaximumPictureHeight(top && top->height() < kShortWindowHeight ? 110 : 220);
        // The image is identified by its relative path, and the file read is that path under
        // imageRoot; an unchanged path skips the reload.
        m_image->setSource(path, m_services.imageRoot + path);
        m_image->setAccessibleName(QStringLiteral("%1 movement image %2").arg(label).arg(index + 1));
        m_image->show();
        m_media->show();
        setAnnouncedText(m_position, QStringLiteral("Image %1 of %2").arg(index + 1).arg(count));
    }
    // With 3 images, only Next is on at index 0 and only Back at index 2; a single image disables
    // both.
    m_prevButton->setEnabled(count >= 2 && index > 0);
    m_nextButton->setEnabled(count >= 2 && index < count - 1);

    setText(m_title, label);
    setText(m_meta, qs(guidance::routineDurationLabel(routine->estimatedDurationSeconds)));
    setText(m_summary, qs(routine->summary));

    if (m_stepsRoutineKey != routine->key) rebuildSteps(*routine);
    renderSteps(*routine);

    if (routine->resourceLink) {
        setText(m_linkButton, qs(routine->resourceLink->label));
        m_linkButton->show();
    } else {
        m_linkButton->hide();
        setText(m_linkButton, QStringLiteral("Open guide"));
    }
    // A completed routine shows "Routine completed"; otherwise the routine's own action label or
    // the default is shown.
    setText(m_completeButton,
            completed ? QStringLiteral("Routine completed")
                      : qs(routine->completionActionLabel.value_or(
                            std::string(guidance::kDefaultCompletionActionLabel))));
    // The button is enabled only while the routine is not completed and the checklist allows
    // completion.
    m_completeButton->setEnabled(!completed && checklistAllows(*routine));

    setAnnouncedText(m_progress, progressText());
    ui::setClassFlag(card, "is-complete-pulse", m_completionPulse, true);
    card->show();
}

// Deletes the previous rows, then gives each step a frame with a check box and clickable text,
// plus a timer row for steps that pass hasTimer.
void RoutinePlayer::rebuildSteps(const guidance::Routine& routine) {
    for (const StepRow& row : m_stepRows) delete row.item;
    m_stepRows.clear();
    m_stepsRoutineKey = routine.key;
    for (const auto& step : routine.steps) {
        StepRow row;
        row.id = step.id;
        auto* item = new QFrame(m_steps);
        item->setProperty("break-routine-step-item", true);
        auto* itemLayout = new QVBoxLayout(item);
        itemLayout->setContentsMargins(10, 8, 10, 8);
        itemLayout->setSpacing(6);

        auto* labelRow = new QWidget(item);
        labelRow->setProperty("break-routine-step-label", true);
        auto* labelLayout = new QHBoxLayout(labelRow);
        labelLayout->setContentsMargins(0, 0, 0, 0);
        labelLayout->setSpacing(10);
        auto* box = new QCheckBox(labelRow);
        box->setProperty("break-routine-step-checkbox", true);
        box->setProperty(kStepIdProperty, qs(step.id));
        box->setAccessibleName(qs(step.text));
        box->setCursor(Qt::PointingHandCursor);
        auto* text = new QLabel(qs(step.text), labelRow);
        text->setProperty("break-routine-step-text", true);
        text->setWordWrap(true);
        text->installEventFilter(new StepTextClicks(box, text));
        labelLayout->addWidget(box, 0, Qt::AlignTop);
        labelLayout->addWidget(text, 1);
        itemLayout->addWidget(labelRow);
        // Any change of the box counts, by pointer, keyboard or assistive technology (whose
        // toggle action emits no click); redraws that only mirror the state are skipped.
        connect(box, &QCheckBox::toggled, this,
                [this, id = step.id, box = QPointer<QCheckBox>(box)](bool checked) {
                    // A toggle that matches the ticked state is a redraw mirroring the player, so
                    // it is ignored. operator[] here creates an empty set for the routine if it
                    // had none.
                    if (m_activeKey && (m_ticked[*m_activeKey].count(id) > 0) == checked) return;
                    setStepChecked(id, checked);
                    // A refused change (outside a break, say) must not stay drawn.
                    if (box && m_activeKey) {
                        const bool ticked = m_ticked[*m_activeKey].count(id) > 0;
                        // Setting the box back fires toggled again; that call then matches the
                        // ticked state and returns at the first check.
                        if (box->isChecked() != ticked) box->setChecked(ticked);
                    }
                });
        row.checkbox = box;
        row.text = text;

        if (hasTimer(step)) {
            auto* timerRow = new QWidget(item);
            timerRow->setProperty("break-routine-step-timer-row", true);
            auto* timerLayout = new QHBoxLayout(timerRow);
            timerLayout->setContentsMargins(28, 0, 0, 0);
            timerLayout->setSpacing(10);
            auto* button = new QPushButton(timerRow);
            button->setProperty("secondary-btn", true);
            button->setProperty("btn-secondary", true);
            button->setProperty("break-routine-step-timer-btn", true);
            button->setProperty(kTimerStepIdProperty, qs(step.id));
            button->setCursor(Qt::PointingHandCursor);
            auto* hint = new QLabel(timerRow);
            hint->setProperty("break-routine-step-timer-hint", true);
            timerLayout->addWidget(button);
            timerLayout->addWidget(hint, 1);
            itemLayout->addWidget(timerRow);
            connect(button, &QPushButton::clicked, this,
                    [this, id = step.id]() { toggleStepTimer(id); });
            row.timerButton = button;
            row.hint = hint;
        }
        m_stepsLayout->addWidget(item);
        row.item = item;
        m_stepRows.push_back(row);
    }
}

void RoutinePlayer::renderSteps(const guidance::Routine& routine) {
    const bool completed = isCompleted(routine.key);
    // The ticked set is copied once for the whole loop.
    const auto ticked = tickedSteps(routine.key);
    for (const StepRow& row : m_stepRows) {
        const guidance::RoutineStep* step = findStep(routine, row.id);
        if (!step) continue;
        const bool isTicked = ticked.count(row.id) > 0;
        // The row pulses when its "routineKey:stepId" equals the id startStepPulse stored.
        const bool pulse = m_stepPulseId == qs(routine.key) + QLatin1Char(':') + qs(row.id);
        ui::setClassFlag(row.item, "is-checked", isTicked, true);
        ui::setClassFlag(row.item, "is-pulse", pulse, true);
        if (row.checkbox->isChecked() != isTicked) row.checkbox->setChecked(isTicked);
        // A completed routine locks its check boxes, and below, its timer buttons.
        row.checkbox->setEnabled(!completed);
        if (!row.timerButton) continue;
        const bool running =
            m_timer && m_timer->routineKey == routine.key && m_timer->stepId == row.id;
        const QString stepText = qs(step->text);
        if (running) {
            // A running button shows the seconds left, as in "Running 12s". A stopped one shows
            // the step's whole-second duration, as in "Start 30s" for 30.5.
            setText(row.timerButton, QStringLiteral("Running %1s").arg(m_timer->remainingSeconds));
            row.timerButton->setAccessibleName(QStringLiteral("Stop timer for step: ") + stepText);
            setText(row.hint, QStringLiteral("Auto-checks when timer ends."));
        } else {
            setText(row.timerButton, QStringLiteral("Start %1s")
                                         .arg(wholeSeconds(step->durationSeconds.value_or(0))));
            row.timerButton->setAccessibleName(QStringLiteral("Start timer for step: ") +
                                               stepText);
            setText(row.hint, isTicked ? QStringLiteral("Step completed.")
                                       : QStringLiteral("Timed guidance."));
        }
        row.timerButton->setEnabled(!completed);
    }
}

}  // namespace quorvel::main_window
