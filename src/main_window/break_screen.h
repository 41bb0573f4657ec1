#pragma once

#include "main_window/main_view_model.h"

#include <QString>
#include <QWidget>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;

namespace quorvel::ui {
class CountdownLabel;
class ProgressStrip;
}  // namespace quorvel::ui

namespace quorvel::main_window {

// The containers of the "Guided routines" section of the break screen. The routine player and
// the voice guidance fill and drive them; the screen only lays them out.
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

// The screen shown during a break: what the break is, its countdown and minimum, the quote,
// the way back to work, and the room for the guided routines. The content scrolls when it is
// taller than the screen, stands in two columns on a wide screen, and is centred on the screen
// as it stands when the break begins. "Resume work" is reported by resumeRequested.
class BreakScreen final : public QWidget {
    Q_OBJECT
public:
    explicit BreakScreen(QWidget* parent);
    ~BreakScreen() override;

    // Draws `model`'s break; outside a break it only clears the quote.
    void render(const MainViewModel& model);
    // Dark colours on the progress strip.
    void setDarkSurface(bool dark);
    // The style of both countdowns ("color: #...;").
    void setTimerStyleSheet(const QString& sheet);

    // The control that takes the keyboard when the break appears: Resume; while it is held
    // back, the routine's first step still to do, else the first routine chip.
    QWidget* defaultFocusControl() const;
    const BreakRoutineElements& routineElements() const { return m_routines; }

signals:
    void resumeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLead(QWidget* parent);
    QFrame* buildRoutines(QWidget* parent);
    void updateColumns();
    void anchorContent();
    void fitTimer();

    bool m_breakShown = false;
    QScrollArea* m_scroll = nullptr;
    QBoxLayout* m_columns = nullptr;
    QSpacerItem* m_topSpace = nullptr;
    QFrame* m_timerCard = nullptr;
    ui::CountdownLabel* m_timer = nullptr;
    ui::ProgressStrip* m_progress = nullptr;
    ui::CountdownLabel* m_enforcedTimer = nullptr;
    QLabel* m_motivationMessage = nullptr;
    QLabel* m_motivationAttribution = nullptr;
    QPushButton* m_resumeButton = nullptr;
    BreakRoutineElements m_routines;
};

}  // namespace quorvel::main_window
