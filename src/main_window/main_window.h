#pragma once

#include "host/clock.h"
#include "main_window/break_screen.h"
#include "main_window/hold_to_quit.h"
#include "main_window/main_view_model.h"
#include "main_window/session_names.h"
#include "ui_common/confirm_dialog.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

namespace quorvel::main_window {

class InputRouter;
class QuitControls;
class SittingScreen;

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

// The main window's page: the session warning line over the sitting screen (full layout or the
// compact timer) or the break screen, with the quit controls. It holds no session logic: every
// redraw is drawn from the view model, and every control forwards to MainWindowActions. It
// paints the backdrop, sets the theme's classes and keeps the keyboard on a defined control.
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
    // The break screen is built shortly before a break is due (kBuildBreakAheadSeconds) and let
    // go once the user sits again. `sections` makes the views of its guided routines each time
    // it is built, as children of `owner`, and returns how they are drawn.
    using BreakSections =
        std::function<SectionRenderer(const BreakRoutineElements& elements, QWidget* owner)>;
    void setBreakSections(BreakSections sections);
    static constexpr std::int64_t kBuildBreakAheadSeconds = 10;
    // Built ahead but left without a break this long (the countdown started afresh, the day
    // stopped), the break screen goes again.
    static constexpr std::int64_t kReleaseBreakAfterSeconds = 30;
    bool hasBreakScreen() const { return m_break != nullptr; }

    const MainViewModel& viewModel() const { return m_model; }
    bool isHoldingToQuit() const;
    bool isQuitConfirmationOpen() const;
    // Whether the compact controls are drawn and take input (pointer over the window or focus
    // inside it).
    bool areCompactControlsRevealed() const { return m_controlsRevealed; }

    // Builds the break screen when there is none; the screen then stays, since its elements
    // are held outside.
    const BreakRoutineElements& routineElements() const;
    QFrame* routinesSection() const { return routineElements().section; }
    const ui::ConfirmDialogElements& quitConfirmElements() const;

signals:
    // A text was announced politely to assistive technology (it is also reported to the
    // platform's accessibility as a name change of the element).
    void politelyAnnounced(QWidget* element, const QString& text);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildPage(host::Scheduler& scheduler, const host::Clock& clock);
    void connectScreens();

    void applyTheme(const MainViewModel& model, bool compactDrawn);
    void applyTimerColor(const MainViewModel& model);
    void applyCompactLayout(bool compact);
    void renderSitting(const MainViewModel& model);
    void renderBreak(const MainViewModel& model);
    BreakScreen* breakScreen();
    // Builds or lets go of the break screen as the sitting countdown runs out or starts afresh.
    void keepBreakScreenFor(const MainViewModel& model);
    void releaseBreakScreen();
    // True when `model` differs from the one drawn only in the sitting countdown.
    bool onlyTheSittingCountdownMoved(const MainViewModel& model);
    void startBreakNow();
    void updateControlsRevealed();
    // The control that takes the keyboard when the window comes up in its current state.
    QWidget* defaultFocusControl() const;
    void queueFocusCheck();
    void ensureKeyboardFocus();

    MainWindowActions m_actions;
    ViewModelDecorator m_decorator;
    SectionRenderer m_sectionRenderer;
    BreakSections m_breakSections;
    SectionRenderer m_breakSectionRenderer;
    // The break screen's elements were handed out: it is never let go.
    mutable bool m_breakScreenHeld = false;
    MainViewModel m_model;
    bool m_rendered = false;
    bool m_compactDrawn = false;
    // Dark colours are in force; the style sheet holds its rules for them.
    bool m_darkSurface = false;
    QString m_timerColor;

    QWidget* m_content = nullptr;
    QWidget* m_warningBar = nullptr;
    QLabel* m_sessionWarning = nullptr;
    SittingScreen* m_sitting = nullptr;
    // Null while no break is on or near.
    BreakScreen* m_break = nullptr;
    QuitControls* m_quit = nullptr;
    std::unique_ptr<InputRouter> m_input;

    // Compact controls.
    bool m_pointerInside = false;
    bool m_controlsRevealed = false;

    bool m_focusCheckQueued = false;
    bool m_focusDefaultPending = false;
};

}  // namespace quorvel::main_window
