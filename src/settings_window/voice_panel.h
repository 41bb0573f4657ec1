#pragma once

#include "guidance/voice_guide.h"
#include "host/command_bridge.h"
#include "host/links.h"
#include "model/preferences.h"
#include "settings_window/voice_panel_rules.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quorvel::settings_window {

class NumberField;

// The voice guidance group of the Sound tab, with the offline voice pack's actions. It owns the
// window's voice guide (its clip player and the watch on the system voices) and draws the voice
// panel rules' results. Its controls are rows of the tab's own column, children of the tab.
class VoicePanel final : public QObject {
    Q_OBJECT
public:
    struct Services {
        host::BridgeClient bridge;
        host::UrlOpener* opener = nullptr;
        QString vendorBaseUrl = {};
        // The system's speech voices (shared) and a clip player of this panel's own; without
        // them voice guidance reads as unavailable.
        guidance::SpeechService* speech = nullptr;
        std::function<std::unique_ptr<guidance::ClipPlayer>()> makeClipPlayer = {};
        // The preferences as last saved, and as the window's controls hold them now.
        std::function<model::Preferences()> saved;
        std::function<model::Preferences()> current;
    };

    // Adds the group's rows to `column`, a layout of `tab`.
    VoicePanel(Services services, QVBoxLayout* column, QWidget* tab);
    ~VoicePanel() override;

    void render(const model::Preferences& preferences);
    // The panel's controls as a change of preferences.
    model::Json collect() const;
    // Asks the host whether the offline voice pack is installed, then calls `then`.
    void requestPackStatus(std::function<void()> then = {});

signals:
    // The user changed a control; carries collect().
    void changed(const model::Json& change);

private:
    void buildPackRows(QVBoxLayout* content, QWidget* host);
    void rebuildVoiceChoice(const QString& wantedUri, const std::string& style);
    void runVoiceRules();
    void downloadVoicePack();
    void openVoicePackFolder();
    void previewVoice();
    void onSystemVoicesChanged();
    std::string chosenEngine() const;
    std::string chosenStyle() const;
    void reportChange();

    Services m_services;
    std::unique_ptr<guidance::ClipPlayer> m_clipPlayer;
    std::unique_ptr<guidance::VoiceGuide> m_voice;
    std::function<void()> m_stopWatchingVoices;
    std::vector<guidance::VoiceDescription> m_voices;
    VoiceChoice m_voiceChoice;
    PackState m_pack;
    bool m_rendering = false;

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
};

}  // namespace quorvel::settings_window
