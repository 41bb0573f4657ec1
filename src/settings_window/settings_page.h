#pragma once

#include "guidance/voice_guide.h"
#include "host/app_options.h"
#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/http_client.h"
#include "host/links.h"
#include "host/window_system.h"
#include "settings_window/focus_section.h"
#include "settings_window/layout_tab.h"
#include "settings_window/reminder_schedule_editor.h"
#include "settings_window/settings_controller.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace quorvel::ui {
class TabController;
}

namespace quorvel::settings_window {

class AccountTab;
class GeneralTab;
class SoundTab;

// What the settings window works with.
struct SettingsServices {
    host::WindowSystem& windows;
    host::BridgeClient bridge;
    // The process's holder of the state document: every save goes through it.
    session::DocumentOwner& document;
    host::EventBus* bus = nullptr;
    const host::Clock& clock;
    host::Scheduler& scheduler;
    host::HttpClient* http = nullptr;
    QString newsletterBaseUrl;
    host::UrlOpener* opener = nullptr;
    QString vendorBaseUrl;
    QString runningVersion;
    // The system's speech voices (shared) and a clip player of this window's own; without them
    // voice guidance reads as unavailable here.
    guidance::SpeechService* speech = nullptr;
    // The options file (time away, start at login); without it the sections of options kept
    // there are hidden.
    host::AppOptions* options = nullptr;
    // What this desktop offers to tell when the user is away, in a sentence.
    QString awayStatus;
    // What it offers to tell when the user is busy.
    FocusSignals focus;
    std::function<std::unique_ptr<guidance::ClipPlayer>()> makeClipPlayer;
};

// The settings window's page ("settings.html"): a tab strip over the General, Sound, Layout &
// Color and Account tabs, and a footer with the save status and "Back to main". Every change of
// a control is applied and saved at once through the SettingsController, with the controls of
// every tab; the page hands the controller's preferences to the tabs and runs the reminder
// schedule's rules, which span the General and Sound tabs.
class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 480;
    static constexpr int kMinimumPanelHeight = 240;
    static constexpr qint64 kColorStatusMs = LayoutTab::kColorStatusMs;

    SettingsPage(SettingsServices services, const host::WindowSpec& def,
                 QWidget* parent = nullptr);
    ~SettingsPage() override;

    SettingsController& controller() { return *m_controller; }
    bool isDark() const { return m_dark; }
    // The tab shown: "general", "sound", "layout" or "account".
    QString activeTab() const { return m_activeTab; }
    void showTab(const QString& key);
    // What the custom sound's file chooser hands over: the chosen file.
    void importCustomSound(const QString& path);
    // Commits a value typed into a field and not yet committed, as leaving the field would.
    // Runs whenever the window is left: closed, hidden, no longer active, or the application
    // quits.
    void commitPendingEdit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildTabs();
    QWidget* buildFooter();

    // The render step: every tab from the controller's preferences.
    void render();
    void applyTheme(bool dark);
    void renderStatus();
    // The reminder schedule's rules over the General tab's fields and the Sound tab's choice.
    void runReminderRules();
    // Every tab's controls as one change of preferences.
    model::Json collect() const;
    // The controller's preferences with the controls' values over them.
    model::Preferences currentPreferences() const;
    void applyControls();

    SettingsServices m_services;
    SettingsController* m_controller = nullptr;
    std::unique_ptr<ui::TabController> m_tabs;
    ReminderScheduleEditor m_schedule;
    ReminderSchedule m_lastSchedule;
    GeneralTab* m_general = nullptr;
    SoundTab* m_sound = nullptr;
    LayoutTab* m_layout = nullptr;
    AccountTab* m_account = nullptr;
    bool m_dark = false;
    bool m_rendering = false;
    QString m_activeTab;
    QLabel* m_status = nullptr;
    QPushButton* m_back = nullptr;
};

}  // namespace quorvel::settings_window
