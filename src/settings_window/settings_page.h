#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/http_client.h"
#include "host/window_system.h"
#include "settings_window/reminder_schedule_editor.h"
#include "settings_window/settings_controller.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace quorvel::ui {
class TabController;
}

namespace quorvel::settings_window {

class ColorSwatch;
class NewsletterSignup;
class NumberField;

// What the settings window works with.
struct SettingsServices {
    host::WindowSystem& windows;
    host::BridgeClient bridge;
    host::EventBus* bus = nullptr;
    const host::Clock& clock;
    host::Scheduler& scheduler;
    host::HttpClient* http = nullptr;
    QString newsletterBaseUrl;
};

// The settings window's page ("settings.html"): a tab strip over the General, Sound, Layout &
// Color and Account panels, and a footer with the save status and "Back to main". Every change
// of a control is applied and saved at once through the SettingsController; the page draws the
// controller's preferences and the rules' results.
class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 480;
    static constexpr int kMinimumPanelHeight = 240;
    static constexpr qint64 kColorStatusMs = 2400;

    SettingsPage(SettingsServices services, const host::WindowSpec& def,
                 QWidget* parent = nullptr);
    ~SettingsPage() override;

    SettingsController& controller() { return *m_controller; }
    bool isDark() const { return m_dark; }
    // The tab shown: "general", "sound", "layout" or "account".
    QString activeTab() const { return m_activeTab; }
    void showTab(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildTabs();
    QWidget* buildFooter();
    QWidget* panel(const char* key, const char* id, QVBoxLayout** content);
    void buildGeneralTab(QVBoxLayout* content);
    void buildScheduleFields(QVBoxLayout* content);
    void buildSoundTab(QVBoxLayout* content);
    void buildLayoutTab(QVBoxLayout* content);
    void buildAccountTab(QVBoxLayout* content);

    // The render step: every control from the controller's preferences.
    void render();
    void applyTheme(bool dark);
    void renderStatus();
    void renderBypassCounter();
    // Rules that rewrite controls.
    void runReminderRules();
    void runEarlyBreakRules();
    void runPersonalizationRules();
    void refreshHexLabels();
    void refreshCustomSoundNote();
    // Collects the controls into a change of preferences and applies it.
    model::Json collect();
    void applyControls();
    void setColorStatus(const QString& text);
    void previewSound();
    void submitNewsletter();

    SettingsServices m_services;
    SettingsController* m_controller = nullptr;
    std::unique_ptr<ui::TabController> m_tabs;
    ReminderScheduleEditor m_schedule;
    ReminderSchedule m_lastSchedule;
    std::unique_ptr<NewsletterSignup> m_newsletter;
    bool m_dark = false;
    bool m_rendering = false;
    QString m_activeTab;
    host::TimerId m_colorStatusTimer = 0;

    // General.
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

    // Sound.
    QComboBox* m_sound = nullptr;
    QSlider* m_volumeRange = nullptr;
    NumberField* m_volume = nullptr;
    QPushButton* m_preview = nullptr;
    QLabel* m_customSoundStatus = nullptr;

    // Layout & Color.
    QCheckBox* m_darkTheme = nullptr;
    ColorSwatch* m_timerColor = nullptr;
    QLabel* m_timerHex = nullptr;
    ColorSwatch* m_compactColor = nullptr;
    QLabel* m_compactHex = nullptr;
    QPushButton* m_useHomeColor = nullptr;
    QPushButton* m_useCompactColor = nullptr;
    QPushButton* m_resetColors = nullptr;
    QLabel* m_colorStatus = nullptr;

    // Account.
    QLineEdit* m_email = nullptr;
    QPushButton* m_subscribe = nullptr;
    QLabel* m_newsletterStatus = nullptr;

    // Footer.
    QLabel* m_status = nullptr;
    QPushButton* m_back = nullptr;
};

}  // namespace quorvel::settings_window
