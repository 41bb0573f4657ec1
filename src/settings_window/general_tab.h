#pragma once

#include "model/preferences.h"
#include "settings_window/reminder_schedule_editor.h"
#include "settings_window/update_checker.h"

#include <QWidget>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel::settings_window {

class AppUpdatePanel;
class NumberField;

// The General tab: session lengths, the smart coach, the reminder schedule, the early break,
// strict mode, motivation, the bypass counter, the quick setup replay and the application
// updates. It shows the preferences it is given and reports the user's changes; the reminder
// schedule's rules, which also govern the Sound tab, are run by the page over its fields.
class GeneralTab final : public QWidget {
    Q_OBJECT
public:
    explicit GeneralTab(UpdateChecker::Services updates, QWidget* parent = nullptr);

    // Shows `preferences` and runs the tab's own rules (early break, coach, updates).
    void render(const model::Preferences& preferences);
    // The tab's controls as a change of preferences (the reminder schedule is the page's).
    model::Json collect() const;

    // The reminder schedule's fields as the user left them (the sound's part left as it is).
    ReminderFields reminderFields() const;
    // Shows what the reminder rules made of the fields.
    void showReminderRules(const ReminderEditorResult& result);
    void showBypassAttempts(std::int64_t count);
    // Places a section of options that live outside the preferences (time away...) above the
    // update panel.
    void addOptionsSection(QWidget* section);
    AppUpdatePanel& updates() { return *m_updates; }

signals:
    // The user changed a control; carries collect().
    void changed(const model::Json& change);
    // A field the reminder rules read changed: they run again before the change is reported.
    void reminderInputsEdited();
    void resetBypassRequested();
    void replayQuickSetupRequested();

private:
    void buildScheduleFields(QVBoxLayout* content);
    void runEarlyBreakRules();
    void runPersonalizationRules();
    void reportChange();

    bool m_rendering = false;
    AppUpdatePanel* m_updates = nullptr;
    NumberField* m_sittingInterval = nullptr;
    NumberField* m_breakLength = nullptr;
    QCheckBox* m_personalizationEnabled = nullptr;
    QComboBox* m_personalizationMode = nullptr;
    QLabel* m_personalizationStatus = nullptr;
    QCheckBox* m_reminderEnabled = nullptr;
    NumberField* m_reminderLead = nullptr;
    NumberField* m_reminderCount = nullptr;
    std::array<NumberField*, 4> m_extraLeads{};
    std::array<QWidget*, 4> m_extraRows{};
    QLabel* m_scheduleStatus = nullptr;
    QCheckBox* m_manualBreakEnabled = nullptr;
    NumberField* m_manualBreakThreshold = nullptr;
    QLabel* m_manualBreakStatus = nullptr;
    QCheckBox* m_strictMode = nullptr;
    QCheckBox* m_motivation = nullptr;
    QLabel* m_bypassNote = nullptr;
    QPushButton* m_resetBypass = nullptr;
    QPushButton* m_replayOnboarding = nullptr;
};

}  // namespace quorvel::settings_window
