#pragma once

#include "host/clock.h"
#include "main_window/hold_to_quit.h"
#include "main_window/main_view_model.h"
#include "main_window/session_names.h"
#include "model/preferences.h"
#include "ui_common/confirm_dialog.h"
#include "ui_common/countdown_label.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace quorvel::main_window {

// What the main window's controls ask for. The app wires them to the engine, the window
// manager and strict mode; any left empty does nothing.
struct MainWindowActions {
    std::function<void()> startDay;
    // "Start break now" runs this only when isManualBreakAvailable (asked at the moment of the
    // click; without it, the last redraw's manualBreakStartAvailable) says yes.
    std::function<void()> startBreakNow;
    std::function<bool()> isManualBreakAvailable;
    std::function<void()> resumeWork;
    // A completed hold on Quit, with "stop-button-hold-pointer" or "stop-button-hold-keyboard".
    std::function<void(const QString& source)> requestQuit;
    std::function<void()> openSettings;
    std::function<void()> openStats;
    // "about", "privacy", "data", "terms" or "contact".
    std::function<void(const QString& section)> openLegal;
    std::function<void()> enterCompactMode;
    std::function<void()> leaveCompactMode;
    // The primary button went down on the compact timer's surface: move the window with the
    // pointer.
    std::function<void()> startDrag;
    // Every key press in the window, before anything else sees it; true swallows the key.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)> strictKey;
    // A context menu is requested anywhere in the window; true refuses it.
    std::function<bool()> contextMenuRequest;
};

// The containers of the "Guided routines" section of the break screen. The routine player and
// the voice guidance fill and drive them; the window only lays them out.
struct BreakRoutineElements {
    QFrame* section = nullptr;               // break-routines
    QPushButton* eyesButton = nullptr;       // routine-eyes-btn
    QPushButton* hydrationButton = nullptr;  // routine-hydration-btn
    QPushButton* mobilityButton = nullptr;   // routine-mobility-btn
    QLabel* status = nullptr;                // break-routine-status
    QFrame* card = nullptr;                  // break-routine-card, hidden, empty QVBoxLayout
    QFrame* gate = nullptr;                  // break-routine-gate, hidden, empty QVBoxLayout
    QPushButton* readAloudButton = nullptr;  // read-break-guidance-btn
    QLabel* voiceStatus = nullptr;           // break-voice-status
};

// The main window's page: the sitting screen (full layout or the compact timer), the break
// screen, the session warning line and the quit confirmation. It holds no session logic: every
// redraw is drawn from the view model, and every control forwards to MainWindowActions.
class MainWindow : public QWidget, public SessionView {
    Q_OBJECT
public:
    static constexpr qint64 kHoldToQuitMs = HoldToQuit::kHoldMs;
    static constexpr qint64 kHoldRefreshMs = HoldToQuit::kRefreshMs;
    // A key release ends a keyboard hold only when no press of the key follows within this
    // time: key repeat sends release-press pairs that are not always marked as repeats.
    static constexpr qint64 kHoldReleaseGraceMs = HoldToQuit::kReleaseGraceMs;

    MainWindow(host::Scheduler& scheduler, const host::Clock& clock, MainWindowActions actions,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // SessionView.
    void render(const SessionEngine& engine) override;
    void askQuitConfirmation(std::function<void(bool)> done) override;
    void declineQuitConfirmation() override;
    void cancelHoldToQuit() override;
    void setQuitEnabled(bool enabled) override;

    // Redraws every element from the model.
    void render(const MainViewModel& model);

    // Completes the model built from the engine before each redraw (the quote's author, the
    // routine gate).
    using ViewModelDecorator = std::function<void(MainViewModel&)>;
    void setViewModelDecorator(ViewModelDecorator decorator);
    // Runs at the end of every redraw, for the sections other components draw (the guided
    // routines).
    using SectionRenderer = std::function<void(const MainViewModel&)>;
    void setSectionRenderer(SectionRenderer renderer);

    const MainViewModel& viewModel() const { return m_model; }
    bool isHoldingToQuit() const { return m_hold.isHolding(); }
    bool isQuitConfirmationOpen() const;
    // Whether the compact controls are drawn and take input (pointer over the window or focus
    // inside it).
    bool areCompactControlsRevealed() const { return m_controlsRevealed; }

    const BreakRoutineElements& routineElements() const { return m_routines; }
    QFrame* routinesSection() const { return m_routines.section; }
    const ui::ConfirmDialogElements& quitConfirmElements() const { return m_quitDialog; }

signals:
    // A text was announced politely to assistive technology (it is also reported to the
    // platform's accessibility as a name change of the element).
    void politelyAnnounced(QWidget* element, const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildPage();
    QWidget* buildSittingScreen();
    QWidget* buildBreakScreen();
    void buildQuitConfirmation();

    void applyTheme(const MainViewModel& model, bool compactDrawn);
    void applyTimerColor(const MainViewModel& model);
    void applyCompactLayout(bool compact);
    void renderSitting(const MainViewModel& model);
    // True when `model` differs from the one drawn only in the sitting countdown.
    bool onlyTheSittingCountdownMoved(const MainViewModel& model);
    void showSittingCountdown(const MainViewModel& model);
    void renderBreak(const MainViewModel& model);
    void setReminderText(const QString& text);
    void layoutCompactControls();
    void updateControlsRevealed();
    // The control that takes the keyboard when the window comes up in its current state.
    QWidget* defaultFocusControl() const;
    void queueFocusCheck();
    void ensureKeyboardFocus();
    void updateBreakColumns();
    void anchorBreakContent();
    void fitBreakTimer();

    // Hold-to-quit on the Quit button.
    bool handleStopButtonEvent(QEvent* event);
    void startHoldToQuit(const QString& source);

    bool handleWindowEvent(QWidget* target, QEvent* event);
    bool isDragSurface(QWidget* target) const;

    host::Scheduler& m_scheduler;
    const host::Clock& m_clock;
    MainWindowActions m_actions;
    ViewModelDecorator m_decorator;
    SectionRenderer m_sectionRenderer;
    MainViewModel m_model;
    bool m_rendered = false;
    bool m_compactDrawn = false;
    bool m_darkSurface = false;
    QString m_timerColor;

    // Page.
    QWidget* m_content = nullptr;
    QWidget* m_warningBar = nullptr;
    QLabel* m_sessionWarning = nullptr;

    // Sitting screen.
    QWidget* m_sittingScreen = nullptr;
    QVBoxLayout* m_sittingLayout = nullptr;
    QWidget* m_topBar = nullptr;
    QLabel* m_logoDark = nullptr;
    QLabel* m_logoWhite = nullptr;
    QPushButton* m_statsButton = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_compactButton = nullptr;
    QLabel* m_sittingHeadline = nullptr;
    QSpacerItem* m_headlineGap = nullptr;
    QFrame* m_timerCard = nullptr;
    QVBoxLayout* m_timerCardLayout = nullptr;
    ui::CountdownLabel* m_sittingTimer = nullptr;
    QWidget* m_sittingProgress = nullptr;
    QLabel* m_reminder = nullptr;
    QWidget* m_mainActions = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_startBreakNowButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QWidget* m_footer = nullptr;
    QPushButton* m_compactStartButton = nullptr;
    QPushButton* m_compactBreakButton = nullptr;
    QPushButton* m_expandButton = nullptr;

    // Break screen.
    QWidget* m_breakScreen = nullptr;
    QScrollArea* m_breakScroll = nullptr;
    QBoxLayout* m_breakColumns = nullptr;
    QSpacerItem* m_breakTopSpace = nullptr;
    QFrame* m_breakTimerCard = nullptr;
    ui::CountdownLabel* m_breakTimer = nullptr;
    QWidget* m_breakProgress = nullptr;
    ui::CountdownLabel* m_breakEnforcedTimer = nullptr;
    QLabel* m_motivationMessage = nullptr;
    QLabel* m_motivationAttribution = nullptr;
    QPushButton* m_resumeButton = nullptr;
    BreakRoutineElements m_routines;

    ui::ConfirmDialogElements m_quitDialog;

    // Hold-to-quit.
    HoldToQuit m_hold;

    // Compact controls.
    bool m_pointerInside = false;
    bool m_controlsRevealed = false;

    bool m_focusCheckQueued = false;
    bool m_focusDefaultPending = false;

    // A key press that strict mode already swallowed at its shortcut check.
    int m_swallowedKey = 0;
};

}  // namespace quorvel::main_window
