#pragma once

#include "guidance/routine_card_model.h"
#include "guidance/routine_catalogue.h"
#include "guidance/routine_gallery.h"
#include "guidance/step_countdown.h"
#include "guidance/timed_pulse.h"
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

    using StepTimer = guidance::StepTimer;

    explicit RoutinePlayer(Services services);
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
    const std::optional<StepTimer>& stepTimer() const { return m_countdown.current(); }
    const QString& stepPulseId() const { return m_stepPulse.id(); }
    bool completionPulseActive() const { return m_completionPulse.active(); }
    // The image list the card shows for a routine: its probed gallery, else its static images.
    QStringList routineImages(const std::string& key) const { return m_gallery.images(key); }
    bool isGalleryCached(const std::string& key) const { return m_gallery.isCached(key); }
    // The status line as shown.
    QString displayedStatus() const;
    QString progressText() const;
    QString gateText() const;

private:
    bool inBreak() const;
    void requestRender();
    const Routine* activeRoutine() const;
    bool isCompleted(const std::string& key) const;
    bool checklistAllows(const Routine& routine) const;
    int tickedCount(const Routine& routine) const;
    void selectQuietly(const std::string& key);
    void startStepPulse(const std::string& routineKey, const std::string& stepId);
    void finishStepTimer(const StepTimer& timer);
    void showLoadedGallery(const std::string& key, int count);
    // Moves the picture shown by `by` within the routine's images.
    void stepImage(int by);
    void playCue(const std::optional<std::string>& sound, int volume);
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
    StepCountdown m_countdown;
    TimedPulse m_stepPulse;
    TimedPulse m_completionPulse;
    RoutineGallery m_gallery;
};

}  // namespace quorvel::guidance
