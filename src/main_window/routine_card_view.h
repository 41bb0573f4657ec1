#pragma once

#include "guidance/routine_player.h"
#include "main_window/main_window.h"

#include <QObject>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel::main_window {

class RoutineImageView;

// Completes the main window's view model with the player's strict routine gate.
void decorateWithRoutineGate(const guidance::RoutinePlayer& player, MainViewModel& model);

// Draws the "Guided routines" section of the break screen: fills the section's card and gate
// containers with the picture and its Back and Next buttons, the checklist with its step timers,
// the guide link, the complete button and the gate line, and hands every click and toggle to
// the player. Redraws update the widgets in place, and the checklist is rebuilt only when another
// routine is shown, so the keyboard focus stays where the user left it.
class RoutineCardView final : public QObject {
public:
    RoutineCardView(const BreakRoutineElements& elements, guidance::RoutinePlayer& player,
                    QObject* parent = nullptr);
    ~RoutineCardView() override;

    // Draws the section; called by every redraw of the main window.
    void render(const MainViewModel& model);
    void draw(const guidance::RoutineCardModel& card);

private:
    struct StepRow {
        std::string id;
        QWidget* item = nullptr;
        QCheckBox* checkbox = nullptr;
        QLabel* text = nullptr;
        QPushButton* timerButton = nullptr;
        QLabel* hint = nullptr;
    };

    void buildCard();
    void buildGate();
    void showCard(const guidance::RoutineCardModel& card);
    void resetCard();
    void rebuildSteps(const guidance::RoutineCardModel& card);
    void showSteps(const guidance::RoutineCardModel& card);
    void onStepToggled(const std::string& stepId, QCheckBox* box, bool checked);

    BreakRoutineElements m_elements;
    guidance::RoutinePlayer& m_player;

    QVBoxLayout* m_cardLayout = nullptr;
    bool m_cardEmpty = false;  // reset and not shown since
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
    std::vector<StepRow> m_stepRows;
    QPushButton* m_linkButton = nullptr;
    QPushButton* m_completeButton = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_gateStatus = nullptr;
};

}  // namespace quorvel::main_window
