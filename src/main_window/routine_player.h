#pragma once

#include "guidance/routine_catalogue.h"
#include "host/clock.h"
#include "host/links.h"
#include "host/window_system.h"
#include "model/preferences.h"
#include "main_window/main_window.h"
#include "session/session_ports.h"
#include "main_window/session_names.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel::main_window {

class RoutineImageView;

// What the routine player needs from the session around it.
class RoutineSession {
public:
    virtual ~RoutineSession() = default;
    virtual bool isBreak() const = 0;
    virtual const model::Preferences& preferences() const = 0;
    // Counts one completion under the routine's statistics key, tells the statistics window and
    // saves the state document.
    virtual void recordRoutineCompletion(const std::string& statsKey) = 0;
    // Redraws the main window (which draws the routine section through RoutinePlayer::render).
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

// The "Guided routines" section of the break screen: the routine buttons, the status line, the
// routine card with its checklist and step timers, images and guide link, and the strict
// routine gate. Nothing of it is saved; only completions reach the statistics.
class RoutinePlayer final : public QObject, public RoutinePlayerPort {
    Q_OBJECT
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

    // Fills the section's card and gate containers and connects the routine buttons.
    RoutinePlayer(const BreakRoutineElements& elements, Services services,
                  QObject* parent = nullptr);
    ~RoutinePlayer() override;

    // User operations; each does nothing outside a break.
    void selectRoutine(const std::string& key);
    void setStepChecked(const std::string& stepId, bool checked);
    void toggleStepTimer(const std::string& stepId);
    void completeRoutine();
    void openRoutineGuide();
    void showNextRoutineImage();
    void showPreviousRoutineImage();
    void loadRoutineGallery(const std::string& key);

    // RoutinePlayerPort.
    void clearRoutineSelection() override;
    void resetRoutineProgress() override;
    void applyBreakPlan(const BreakPlan& plan) override;
    void applyPreferredRoutine(const std::string& preferredBreakRoutine) override;
    void stopStepTimer() override;
    QString statusText() const override { return m_status; }
    void setStatusText(const QString& text) override { m_status = text; }

    // Draws the section from the player's state; called by every redraw of the main window.
    void render(const MainViewModel& model);
    // Completes the main window's view model with the routine gate.
    void decorate(MainViewModel& model) const;
    bool strictRoutineGateRequired(bool inBreak, bool strictMode) const;

    // State, for the view and tests.
    const std::optional<std::string>& activeRoutineKey() const { return m_activeKey; }
    int activeRoutineImageIndex() const { return m_imageIndex; }
    bool routineAttested() const { return m_routineAttested; }
    std::optional<std::int64_t> confirmationTimeMs() const { return m_confirmedAtMs; }
    std::optional<std::int64_t> completionTimeMs(const std::string& key) const;
    std::set<std::string> tickedSteps(const std::string& key) const;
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
    const guidance::Routine* activeRoutine() const;
    bool isCompleted(const std::string& key) const;
    bool checklistAllows(const guidance::Routine& routine) const;
    int tickedCount(const guidance::Routine& routine) const;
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

    void buildCard();
    void buildGate();
    void renderCard(const guidance::Routine* routine);
    void resetCard();
    void rebuildSteps(const guidance::Routine& routine);
    void renderSteps(const guidance::Routine& routine);
    void setAnnouncedText(QLabel* label, const QString& text);

    BreakRoutineElements m_elements;
    Services m_services;

    // Player state.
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

    // Card elements.
    QVBoxLayout* m_cardLayout = nullptr;
    QWidget* m_media = nullptr;
    RoutineImageView* m_image = nullptr;
    QPushButton* m_prevButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_meta = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_steps = nullptr;
    QVBoxLayout* m_stepsLayout = nullptr;
    std::string m_stepsRoutineKey;
    struct StepRow {
        std::string id;
        QWidget* item = nullptr;
        QCheckBox* checkbox = nullptr;
        QLabel* text = nullptr;
        QPushButton* timerButton = nullptr;
        QLabel* hint = nullptr;
    };
    std::vector<StepRow> m_stepRows;
    QPushButton* m_linkButton = nullptr;
    QPushButton* m_completeButton = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_gateStatus = nullptr;
};

}  // namespace quorvel::main_window
