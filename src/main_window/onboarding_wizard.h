#pragma once

#include "main_window/onboarding_rules.h"
#include "session/session_ports.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace quorvel::main_window {

// The quick setup over the main window's sitting screen: four steps (routine, tone, voice,
// strictness) in a dialog on a dimmed layer that keeps the keyboard inside it. Escape skips,
// Enter goes on (a focused button handles Enter itself), Tab cycles through the dialog.
class OnboardingWizard final : public QWidget, public session::OnboardingPort {
public:
    static constexpr int kSlideMs = 220;
    static constexpr int kSlideOffsetPx = 12;

    struct Session {
        std::function<const model::Preferences&()> preferences;
        std::function<bool()> completed;
        // Whether voice guidance can speak here with this engine.
        std::function<bool(const std::string& engine)> voiceAvailable;
        // Closes the setup: with the preferences it built, or none when skipped.
        std::function<void(std::optional<model::Preferences>)> finish;
        std::function<bool()> quitConfirmationOpen;
        // Makes room for the dialog (the full window instead of the compact timer).
        std::function<void()> beforeOpen;
    };

    // `page` is the main window; the wizard covers it.
    OnboardingWizard(QWidget* page, Session session);
    ~OnboardingWizard() override;

    // OnboardingPort.
    bool isOpen() const override { return m_open; }
    void open(bool force) override;
    void refreshStatus() override;

    void goToStep(double step);
    void next();
    void back();
    void finish(bool apply);

    int step() const { return m_step; }
    OnboardingSelections selections() const;
    // The running slide, for tests: its progress from 0 to 1 and its direction.
    QVariantAnimation* slide() const { return m_slide; }
    bool slidesFromRight() const { return m_slideFromRight; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void release();
    QWidget* buildStep(int index, const QString& title, const QString& explanation,
                       const QString& label, QComboBox* input, QLabel* hint);
    void refreshHints();
    void focusStepInput();
    void layoutStage();
    // Makes the stage tall enough for its tallest step at its width.
    void fitStage();
    bool handleKey(QKeyEvent* key);
    void cycleFocus(bool backwards);

    QPointer<QWidget> m_page;
    Session m_session;
    bool m_open = false;
    int m_step = 0;
    bool m_slideFromRight = true;

    QWidget* m_dialog = nullptr;
    QLabel* m_stepLabel = nullptr;
    QLabel* m_status = nullptr;
    std::array<QPushButton*, kOnboardingSteps> m_dots{};
    std::array<QWidget*, kOnboardingSteps> m_panels{};
    QWidget* m_stage = nullptr;
    QComboBox* m_routine = nullptr;
    QComboBox* m_tone = nullptr;
    QComboBox* m_voice = nullptr;
    QComboBox* m_strictness = nullptr;
    QLabel* m_routineHint = nullptr;
    QLabel* m_toneHint = nullptr;
    QLabel* m_voiceHint = nullptr;
    QLabel* m_strictnessHint = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_apply = nullptr;
    QVariantAnimation* m_slide = nullptr;
    QPointer<QWidget> m_previousFocus;
};

}  // namespace quorvel::main_window
