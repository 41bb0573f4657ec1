#pragma once

#include "guidance/routine_catalogue.h"
#include "host/clock.h"
#include "host/links.h"
#include "host/window_system.h"
#include "model/break_planner.h"
#include "model/preferences.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::guidance {

// What the routine player needs from the session around it.
class RoutineSession {
public:
    virtual ~RoutineSession() = default;
    virtual bool isBreak() const = 0;
    virtual const model::Preferences& preferences() const = 0;
    // Counts one completion under the routine's statistics key, tells the statistics window and
    // saves the state document.
    virtual void recordRoutineCompletion(const std::string& statsKey) = 0;
    // Redraws the main window (which draws the routine section from RoutinePlayer::present).
    virtual void requestRender() = 0;
};

// What the player plays and says.
class RoutineFeedback {
public:
    virtual ~RoutineFeedback() = default;
    // A cue at `volumePercent` (nothing for an empty sound name).
    virtual void playCue(const model::Preferences& preferences, const std::string& sound,
                         int volumePercent) = 0;
    // Speaks `text`, interrupting other speech, when voice guidance is on and available.
    virtual void speak(const QString& text, double volumeMultiplier) = 0;
};

// Whether an application-relative image path ("/images/routines/…") resolves to a displayable
// image. A failure is an error of the probe itself (not a missing image).
using ImageProbe = std::function<host::Result<bool>(const QString& path)>;

// Images under `root` (":" for the compiled-in resources, or a folder): loads each one with
// QImageReader. A file that exists but cannot be opened is a probe failure.
ImageProbe imageProbeUnder(const QString& root);

// One checklist step as the card shows it.
struct RoutineStepCard {
    std::string id;
    QString text;
    bool checked = false;
    // Its check box and timer button take input (not once the routine is completed).
    bool enabled = true;
    // Just ticked: the item flashes briefly.
    bool pulse = false;
    // Steps with a duration have a timer button and a hint beside it.
    bool hasTimer = false;
    bool timerRunning = false;
    QString timerText;            // "Start 20s", "Running 19s"
    QString timerAccessibleName;  // "Start timer for step: …", "Stop timer for step: …"
    QString timerHint;            // "Timed guidance.", "Auto-checks when timer ends.", …
};

// Everything the "Guided routines" section shows, drawn as is by the view.
struct RoutineCardModel {
    // The routine buttons: which one is chosen.
    bool eyesActive = false;
    bool hydrationActive = false;
    bool mobilityActive = false;
    // The status line, prefixed with the chosen routine's name.
    QString status;

    // The card: hidden, and everything below empty, while no routine is chosen.
    bool cardVisible = false;
    std::string routineKey;
    QString title;
    QString meta;
    QString summary;
    std::vector<RoutineStepCard> steps;

    // The picture with Back and Next; no source when the routine has no images.
    QString imageSource;  // the path as the routine names it
    QString imageFile;    // where it is loaded from
    QString imageAccessibleName;
    QString imagePosition;  // "Image 2 of 3"
    bool previousImageEnabled = false;
    bool nextImageEnabled = false;

    bool guideVisible = false;
    QString guideText = QStringLiteral("Open guide");
    QString completeText =
        QString::fromUtf8(kDefaultCompletionActionLabel.data(),
                          static_cast<qsizetype>(kDefaultCompletionActionLabel.size()));
    bool completeEnabled = false;
    QString progress;
    // Just completed: the card flashes briefly.
    bool completionPulse = false;

    // The strict routine gate below the card.
    bool gateVisible = false;
    QString gateText;
};

// The rules of the "Guided routines" section of the break screen: which routine is chosen, its
// checklist and step timers, images and guide link, completions and the strict routine gate.
// Nothing of it is saved; only completions reach the statistics. The view draws present()'s card
// and hands the user's actions to the operations below.
class RoutinePlayer final {
public:
    static constexpr qint64 kStepTickMs = 1000;
    static constexpr qint64 kStepPulseMs = 800;
    static constexpr qint64 kCompletionPulseMs = 900;
    static constexpr const char* kIdleStatus = "Pick one routine to get a guided prompt.";

    struct Services {
        host::Scheduler* scheduler = nullptr;
        const host::Clock* clock = nullptr;
        RoutineSession* session = nullptr;
        RoutineFeedback* feedback = nullptr;
        host::UrlOpener* links = nullptr;
        ImageProbe probeImage;
        // Where image paths are loaded from for display (":" for the compiled-in resources).
        QString imageRoot = QStringLiteral(":");
        bool relaxedEnforcement = true;
    };

    struct StepTimer {
        std::string routineKey;
        std::string stepId;
        std::int64_t durationSeconds = 0;
        std::int64_t remainingSeconds = 0;
    };

    explicit RoutinePlayer(Services services);
    ~RoutinePlayer();
    RoutinePlayer(const RoutinePlayer&) = delete;
    RoutinePlayer& operator=(const RoutinePlayer&) = delete;

    // User operations; each does nothing outside a break.
    void selectRoutine(const std::string& key);
    void setStepChecked(const std::string& stepId, bool checked);
    void toggleStepTimer(const std::string& stepId);
    void completeRoutine();
    void openRoutineGuide();
    void showNextRoutineImage();
    void showPreviousRoutineImage();
    void loadRoutineGallery(const std::string& key);

    // What the session engine asks of the routines (through the port the app wires).
    void clearRoutineSelection();
    void resetRoutineProgress();
    void applyBreakPlan(const model::BreakPlan& plan);
    void applyPreferredRoutine(const std::string& preferredBreakRoutine);
    void stopStepTimer();
    QString statusText() const { return m_status; }
    void setStatusText(const QString& text) { m_status = text; }

    // The section as every redraw shows it, for the screen's phase and the strict mode
    // preference. A running step timer stops here once its break or its routine's selection
    // is over.
    RoutineCardModel present(bool inBreak, bool strictMode);
    bool strictRoutineGateRequired(bool inBreak, bool strictMode) const;

    // State, for the view and tests.
    const std::optional<std::string>& activeRoutineKey() const { return m_activeKey; }
    int activeRoutineImageIndex() const { return m_imageIndex; }
    bool routineAttested() const { return m_routineAttested; }
    std::optional<std::int64_t> confirmationTimeMs() const { return m_confirmedAtMs; }
    std::optional<std::int64_t> completionTimeMs(const std::string& key) const;
    std::set<std::string> tickedSteps(const std::string& key) const;
    bool isStepTicked(const std::string& key, const std::string& stepId) const;
    const std::optional<StepTimer>& stepTimer() const { return m_timer; }
    const QString& stepPulseId() const { return m_stepPulseId; }
    bool completionPulseActive() const { return m_completionPulse; }
    // The image list the card shows for a routine: its probed gallery, else its static images.
    QStringList routineImages(const std::string& key) const;
    bool isGalleryCached(const std::string& key) const { return m_gallery.count(key) > 0; }
    // The status line as shown.
    QString displayedStatus() const;
    QString progressText() const;
    QString gateText() const;

private:
    struct Probe;

    bool inBreak() const;
    void requestRender();
    const Routine* activeRoutine() const;
    bool isCompleted(const std::string& key) const;
    bool checklistAllows(const Routine& routine) const;
    int tickedCount(const Routine& routine) const;
    void selectQuietly(const std::string& key);
    void startStepPulse(const std::string& routineKey, const std::string& stepId);
    void clearStepPulse();
    void startCompletionPulse();
    void clearCompletionPulse();
    void onStepTick();
    void finishStepTimer();
    void playCue(const std::optional<std::string>& sound, int volume);
    void probeNext(const std::string& key, std::shared_ptr<Probe> probe);
    void finishProbe(const std::string& key, QStringList images);
    QString timeLabel(std::optional<std::int64_t> epochMs) const;
    void presentCard(const Routine& routine, RoutineCardModel& card) const;
    RoutineStepCard presentStep(const Routine& routine, const RoutineStep& step) const;

    Services m_services;

    std::optional<std::string> m_activeKey;
    QString m_status;
    int m_imageIndex = 0;
    std::map<std::string, std::set<std::string>> m_ticked;
    std::map<std::string, std::int64_t> m_completedAtMs;
    bool m_routineAttested = false;
    std::optional<std::int64_t> m_confirmedAtMs;
    std::optional<StepTimer> m_timer;
    host::TimerId m_tickTimer = 0;
    QString m_stepPulseId;
    host::TimerId m_stepPulseTimer = 0;
    bool m_completionPulse = false;
    host::TimerId m_completionPulseTimer = 0;
    std::map<std::string, QStringList> m_gallery;
    std::map<std::string, std::shared_ptr<Probe>> m_probes;
};

}  // namespace quorvel::guidance
