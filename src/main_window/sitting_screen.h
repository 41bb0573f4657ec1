#pragma once

#include "host/clock.h"
#include "main_window/main_view_model.h"

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace quorvel::ui {
class CountdownLabel;
class ProgressStrip;
}  // namespace quorvel::ui

namespace quorvel::main_window {

class QuitControls;

// The screen shown while the user sits: the full layout with its top bar, timer card, main
// actions and footer, and the compact timer it shrinks to, with the compact timer's icon
// buttons floating over it. It draws itself from the view model and reports every click as a
// signal; which layout it takes (full or compact) and its colours are set by the window.
class SittingScreen final : public QWidget {
    Q_OBJECT
public:
    // The Quit button and its hold are timed on `scheduler` and `clock`.
    SittingScreen(host::Scheduler& scheduler, const host::Clock& clock, QWidget* parent);
    ~SittingScreen() override;

    // Draws the texts, buttons and countdown of `model`. During a break only the controls that
    // a break takes away are put away (the break-start buttons, the reminder).
    void render(const MainViewModel& model);
    // Only the countdown and its progress, for a second that changed nothing else.
    void showCountdown(const MainViewModel& model);
    // The full layout or the compact timer.
    void applyLayout(bool compact);
    // `dark`: the dark theme is chosen (which logo shows); `darkSurface`: dark colours are drawn.
    void applyTheme(bool dark, bool darkSurface);
    // The style of the countdown ("color: #...;").
    void setTimerStyleSheet(const QString& sheet);
    // The compact timer's icon buttons drawn and taking the pointer, or out of sight.
    void setCompactControlsRevealed(bool revealed);

    // The control that takes the keyboard when the full layout appears: Start, else Quit.
    QWidget* defaultFocusControl() const;
    // The primary action, "Start day".
    QPushButton* startButton() const { return m_startButton; }
    QuitControls* quitControls() const { return m_quit; }

signals:
    void startDayRequested();
    void startBreakNowRequested();
    void statsRequested();
    void settingsRequested();
    void compactModeRequested();
    void expandRequested();
    // "about", "privacy", "data", "terms" or "contact".
    void legalRequested(const QString& section);
    // A text was announced politely to assistive technology.
    void politelyAnnounced(QWidget* element, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBar();
    void buildTimerCard();
    void buildMainActions(host::Scheduler& scheduler, const host::Clock& clock);
    void buildFooter();
    void buildCompactControls();
    void setReminderText(const QString& text);
    void layoutCompactControls();

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_topBar = nullptr;
    QLabel* m_logoDark = nullptr;
    QLabel* m_logoWhite = nullptr;
    QPushButton* m_statsButton = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_compactButton = nullptr;
    QLabel* m_headline = nullptr;
    QSpacerItem* m_headlineGap = nullptr;
    QFrame* m_timerCard = nullptr;
    QVBoxLayout* m_timerCardLayout = nullptr;
    ui::CountdownLabel* m_timer = nullptr;
    ui::ProgressStrip* m_progress = nullptr;
    QLabel* m_reminder = nullptr;
    QWidget* m_mainActions = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_startBreakNowButton = nullptr;
    QuitControls* m_quit = nullptr;
    QWidget* m_footer = nullptr;
    QPushButton* m_compactStartButton = nullptr;
    QPushButton* m_compactBreakButton = nullptr;
    QPushButton* m_expandButton = nullptr;
};

}  // namespace quorvel::main_window
