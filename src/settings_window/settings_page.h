#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/http_client.h"
#include "host/links.h"
#include "host/window_system.h"
#include "guidance/voice_guide.h"
#include "settings_window/reminder_schedule_editor.h"
#include "settings_window/voice_panel_rules.h"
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
class CustomSoundImport;
class NewsletterSignup;
class NumberField;
class UpdateChecker;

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
    std::function<std::unique_ptr<guidance::ClipPlayer>()> makeClipPlayer;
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
    QWidget* panel(const char* key, const char* id, QVBoxLayout** content);
    void buildGeneralTab(QVBoxLayout* content);
    void buildScheduleFields(QVBoxLayout* content);
    void buildSoundTab(QVBoxLayout* content);
    void buildLayoutTab(QVBoxLayout* content);
    void buildAccountTab(QVBoxLayout* content);
    void buildUpdatePanel(QVBoxLayout* content);
    void renderUpdatePanel();
    void buildCustomSoundRows(QVBoxLayout* content);
    void buildVoicePanel(QVBoxLayout* content);
    void buildVoicePackRows(QVBoxLayout* content);
    void startVoiceGuide();

    // Custom reminder sound.
    void chooseCustomSound();
    void removeCustomSound();
    // Voice guidance.
    void renderVoicePanel(const model::Preferences& preferences);
    void rebuildVoiceChoice(const QString& wantedUri, const std::string& style);
    void runVoiceRules();
    void requestPackStatus(std::function<void()> then = {});
    void downloadVoicePack();
    void openVoicePackFolder();
    void previewVoice();
    void onSystemVoicesChanged();
    std::string chosenEngine() const;
    std::string chosenStyle() const;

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
    UpdateChecker* m_updates = nullptr;
    CustomSoundImport* m_import = nullptr;
    // The custom sound the window holds (from the preferences at each render, or just imported).
    QString m_customSoundDataUrl;
    QString m_customSoundFileName;
    // A note that shows once the save of an import or removal has redrawn the controls.
    QString m_pendingCustomNote;
    // Voice guidance.
    std::unique_ptr<guidance::ClipPlayer> m_clipPlayer;
    std::unique_ptr<guidance::VoiceGuide> m_voice;
    std::function<void()> m_stopWatchingVoices;
    std::vector<guidance::VoiceDescription> m_voices;
    VoiceChoice m_voiceChoice;
    PackState m_pack;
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
    QLabel* m_updateVersion = nullptr;
    QCheckBox* m_updateAutoCheck = nullptr;
    QWidget* m_updateAutoCheckRow = nullptr;
    QPushButton* m_checkUpdates = nullptr;
    QPushButton* m_downloadUpdate = nullptr;
    QPushButton* m_skipUpdate = nullptr;
    QLabel* m_updateStatus = nullptr;

    // Sound.
    QComboBox* m_sound = nullptr;
    QSlider* m_volumeRange = nullptr;
    NumberField* m_volume = nullptr;
    QPushButton* m_preview = nullptr;
    QLabel* m_customSoundStatus = nullptr;
    QPushButton* m_customSoundFile = nullptr;
    QPushButton* m_clearCustomSound = nullptr;
    QCheckBox* m_voiceEnabled = nullptr;
    QCheckBox* m_voiceAutoRead = nullptr;
    QComboBox* m_voiceEngine = nullptr;
    QComboBox* m_voicePack = nullptr;
    QWidget* m_voicePackRow = nullptr;
    QPushButton* m_previewOfflineVoice = nullptr;
    QPushButton* m_downloadPack = nullptr;
    QPushButton* m_openPackFolder = nullptr;
    QPushButton* m_refreshPack = nullptr;
    QLabel* m_packStatus = nullptr;
    QWidget* m_packActions = nullptr;
    QComboBox* m_voiceStyle = nullptr;
    QWidget* m_voiceStyleRow = nullptr;
    QComboBox* m_voiceChoiceBox = nullptr;
    QWidget* m_voiceRow = nullptr;
    QPushButton* m_previewSystemVoice = nullptr;
    QLabel* m_testPhrase = nullptr;
    NumberField* m_voiceRate = nullptr;
    NumberField* m_voiceVolume = nullptr;
    QPushButton* m_calmPreset = nullptr;
    QLabel* m_voiceStatus = nullptr;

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
