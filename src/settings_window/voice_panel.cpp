/*
 * Builds the voice guidance controls of the settings tab and keeps them in step with preferences,
 * the system voice catalog and the offline voice pack's status. The constructor creates the
 * VoiceGuide, takes a first list of system voices and adds the rows to the given column. render
 * fills the controls under the m_rendering guard, and each user change reruns the voice rules and
 * emits changed with collect(). Most visible and enabled states come from the shared
 * runVoiceRules, fed by pack state that requestPackStatus fetches asynchronously over the bridge.
 */
#include "settings_window/voice_panel.h"

#include "host/file_store.h"
#include "host/logging.h"
#include "settings_window/settings_rules.h"
#include "settings_window/settings_widgets.h"
#include "ui_common/widget_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace quorvel::settings_window {

namespace {

// Path appended to the vendor base address to form the pack download link.
constexpr char kPackDownloadPath[] = "/downloads/quorvel-offline-voice-pack.zip";

// A combo box with only an object name; callers add the items and place it in a row.
QComboBox* makeChoice(const char* id) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(id));
    return box;
}

// The pack download address, empty when no vendor address is built in.
QString packDownloadAddress(const QString& base) {
    return host::addressUnder(base, QString::fromLatin1(kPackDownloadPath));
}

}  // namespace

// Order matters here: the clip player is made before the guide's services take its raw pointer,
// and the system voices are listed before any voice choice is built. m_clipPlayer is declared
// before m_voice, so the guide is destroyed first and never outlives the player it was given.
VoicePanel::VoicePanel(Services services, QVBoxLayout* column, QWidget* tab)
    : QObject(tab), m_services(std::move(services)) {
    // makeClipPlayer is optional; without it guide.clips is null.
    if (m_services.makeClipPlayer) m_clipPlayer = m_services.makeClipPlayer();
    guidance::VoiceGuide::Services guide;
    guide.speech = m_services.speech;
    guide.clips = m_clipPlayer.get();
    // Offline synthesis is a bridge command whose reply goes to done, with this panel as invoke's
    // last argument.
    guide.synthesize = [this](const QString& text, const QString& voicePack, int ratePercent,
                              std::function<void(host::BridgeReply)> done) {
        m_services.bridge.invoke(QStringLiteral("synthesize_offline_voice_guidance"),
                                 {{"text", text.toStdString()},
                                  {"voicePack", voicePack.toStdString()},
                                  {"ratePercent", ratePercent}},
                                 std::move(done), this);
    };
    m_voice = std::make_unique<guidance::VoiceGuide>(std::move(guide));
    // A snapshot of the system voices; it is refreshed only in onSystemVoicesChanged.
    m_voices = m_voice->listSystemVoices();
    // The returned function ends the watch; the destructor calls it.
    m_stopWatchingVoices = m_voice->onSystemVoicesChanged([this]() { onSystemVoicesChanged(); });

    QVBoxLayout* content = column;
    QWidget* host = tab;
    content->addWidget(sectionHeading(host, QStringLiteral("Voice guidance")));

    m_voiceEnabled =
        makeCheckBox("voice-guidance-enabled-input", QStringLiteral("Read guidance aloud"));
    content->addWidget(checkRow(
        host, m_voiceEnabled,
        new HelpMarker(QStringLiteral("speak the break intro and routines"),
                       QStringLiteral("Reads the break intro, routines and step timers aloud "
                                      "during breaks."))));
    m_voiceAutoRead = makeCheckBox("voice-guidance-auto-break-input",
                                   QStringLiteral("Auto-read break intro and quote"));
    content->addWidget(checkRow(
        host, m_voiceAutoRead,
        new HelpMarker(QStringLiteral("read each break's intro when it starts"),
                       QStringLiteral("Reads the break title and current motivational quote "
                                      "automatically when each break starts."))));
    // Item data holds the engine value stored in preferences; chosenEngine maps anything other
    // than the offline value to the system engine.
    m_voiceEngine = makeChoice("voice-guidance-engine-input");
    m_voiceEngine->addItem(QStringLiteral("System voices (built-in)"), QStringLiteral("system"));
    m_voiceEngine->addItem(QStringLiteral("Offline neural voices (optional pack)"),
                           QStringLiteral("offline_piper"));
    content->addWidget(settingRow(host, QStringLiteral("Voice engine"), m_voiceEngine));

    m_voicePack = makeChoice("voice-guidance-offline-voice-pack-input");
    // One item per known pack, with the pack's value as item data so render can find it with
    // findData.
    for (const OfflineVoicePack& pack : offlineVoicePacks()) {
        m_voicePack->addItem(QString::fromUtf8(pack.caption), QString::fromLatin1(pack.value));
    }
    m_voicePackRow = settingRow(
        host, QStringLiteral("Offline voice"), m_voicePack,
        new HelpMarker(QStringLiteral("which offline voice speaks"),
                       QStringLiteral("Choose which installed offline voice pack profile to use "
                                      "for preview and read-aloud.")));
    content->addWidget(m_voicePackRow);
    m_previewOfflineVoice = ui::makeButton(host, "preview-offline-voice-guidance-btn",
                                           QStringLiteral("Try voice"), "btn-secondary");
    m_previewOfflineVoice->setAccessibleName(QStringLiteral("Try offline voice"));
    content->addWidget(m_previewOfflineVoice, 0, Qt::AlignLeft);
    // The pack's action buttons and status note follow the offline preview button, so
    // runVoiceRules shows and hides them with the other offline rows.
    buildPackRows(content, host);

    m_voiceStyle = makeChoice("voice-guidance-gender-input");
    m_voiceStyle->addItem(QStringLiteral("Any available voice"), QStringLiteral("any"));
    m_voiceStyle->addItem(QStringLiteral("Prefer female voice"), QStringLiteral("female"));
    m_voiceStyle->addItem(QStringLiteral("Prefer male voice"), QStringLiteral("male"));
    m_voiceStyleRow = settingRow(
        host, QStringLiteral("Voice style"), m_voiceStyle,
        new HelpMarker(QStringLiteral("prefer a female or male voice"),
                       QStringLiteral("Filters to female or male voice matches when detected from "
                                      "installed voice names.")));
    content->addWidget(m_voiceStyleRow);
    // Left empty here; rebuildVoiceChoice fills it on render and on each engine, style or
    // voice-list change.
    m_voiceChoiceBox = makeChoice("voice-guidance-voice-input");
    m_voiceChoiceBox->setMinimumWidth(220);
    m_voiceRow = settingRow(
        host, QStringLiteral("Voice"), m_voiceChoiceBox,
        new HelpMarker(QStringLiteral("the system voice that speaks"),
                       QStringLiteral("Pick an installed system voice. If none are listed, your "
                                      "system voice catalog is still loading.")));
    content->addWidget(m_voiceRow);
    m_previewSystemVoice = ui::makeButton(host, "preview-voice-guidance-btn",
                                          QStringLiteral("Try voice"), "btn-secondary");
    m_previewSystemVoice->setAccessibleName(QStringLiteral("Try system voice"));
    content->addWidget(m_previewSystemVoice, 0, Qt::AlignLeft);
    m_testPhrase = makeNote(host, "voice-guidance-test-phrase", testPhraseNote());
    content->addWidget(m_testPhrase);

    m_voiceRate = new NumberField("voice-guidance-rate-input", 60, 140);
    content->addWidget(settingRow(
        host, QStringLiteral("Voice speed (%)"), m_voiceRate,
        new HelpMarker(QStringLiteral("how fast the voice speaks"),
                       QStringLiteral("100% is natural speed. Lower values are slower and calmer; "
                                      "higher values are faster."))));
    m_voiceVolume = new NumberField("voice-guidance-volume-input", 0, 100);
    content->addWidget(settingRow(
        host, QStringLiteral("Voice volume (%)"), m_voiceVolume,
        new HelpMarker(QStringLiteral("how loud the voice is"),
                       QStringLiteral("Controls local voice guidance loudness independently from "
                                      "reminder sounds."))));
    m_calmPreset = ui::makeButton(host, "voice-guidance-calm-preset-btn",
                                  QStringLiteral("Apply calm preset"), "btn-secondary");
    content->addWidget(m_calmPreset, 0, Qt::AlignLeft);
    m_voiceStatus = makeNote(host, "voice-guidance-status");
    content->addWidget(m_voiceStatus);

    // Changes.
    connect(m_voiceEnabled, &QCheckBox::toggled, this, [this]() {
        // Programmatic setChecked during render must not count as a user change.
        if (m_rendering) return;
        runVoiceRules();
        reportChange();
    });
    // Switching engine rebuilds the voice list around the box's current URI, refreshes the pack
    // status that the offline rows depend on, then reruns the rules before reporting.
    connect(m_voiceEngine, &QComboBox::activated, this, [this]() {
        rebuildVoiceChoice(m_voiceChoiceBox->currentData().toString(), chosenStyle());
        requestPackStatus();
        runVoiceRules();
        reportChange();
    });
    connect(m_voiceStyle, &QComboBox::activated, this, [this]() {
        // Style changes the filter on the voice list, so the list is rebuilt around the current
        // selection before the rules run.
        rebuildVoiceChoice(m_voiceChoiceBox->currentData().toString(), chosenStyle());
        runVoiceRules();
        reportChange();
    });
    // These controls change no visible or enabled state, so they only report the change.
    for (QComboBox* box : {m_voicePack, m_voiceChoiceBox}) {
        connect(box, &QComboBox::activated, this, &VoicePanel::reportChange);
    }
    connect(m_voiceAutoRead, &QCheckBox::toggled, this, &VoicePanel::reportChange);
    for (NumberField* field : {m_voiceRate, m_voiceVolume}) {
        connect(field, &NumberField::committed, this, &VoicePanel::reportChange);
    }
    // The calm preset writes fixed values, 92% speed and 78% volume, then reports once for both.
    connect(m_calmPreset, &QPushButton::clicked, this, [this]() {
        m_voiceRate->showValue(92);
        m_voiceVolume->showValue(78);
        reportChange();
    });
    // Both preview buttons share previewVoice, which picks system or offline by the current
    // preferences' engine, not by which button was pressed.
    for (QPushButton* button : {m_previewOfflineVoice, m_previewSystemVoice}) {
        connect(button, &QPushButton::clicked, this, &VoicePanel::previewVoice);
    }
}

// The watch callback captures this, so it is removed first; then any speech still playing is
// stopped before the guide and clip player are destroyed.
VoicePanel::~VoicePanel() {
    if (m_stopWatchingVoices) m_stopWatchingVoices();
    if (m_voice) m_voice->stopVoiceGuidance();
}

// Builds the change from the controls, normalised the way the rules read them: engine and style go
// through voiceEngine and voiceStyle, an unknown pack falls back to the first pack, and the voice
// URI is trimmed. A NaN from a number field is sent as 0.
model::Json VoicePanel::collect() const {
    const auto number = [](const NumberField* field) {
        const double value = field->number();
        return std::isnan(value) ? 0.0 : value;
    };
    return {
        {"voiceGuidanceEnabled", m_voiceEnabled->isChecked()},
        {"voiceGuidanceEngine", chosenEngine()},
        {"voiceGuidanceOfflineVoicePack",
         offlineVoicePack(m_voicePack->currentData().toString().toStdString())},
        {"voiceGuidanceAutoReadBreakIntro", m_voiceAutoRead->isChecked()},
        {"voiceGuidancePreferredVoiceUri",
         m_voiceChoiceBox->currentData().toString().trimmed().toStdString()},
        {"voiceGuidancePreferredGender", chosenStyle()},
        {"voiceGuidanceRatePercent", number(m_voiceRate)},
        {"voiceGuidanceVolumePercent", number(m_voiceVolume)},
    };
}

// Nothing is emitted while render is writing controls, so loading preferences does not echo back
// as a change.
void VoicePanel::reportChange() {
    if (!m_rendering) emit changed(collect());
}

// The buttons live in m_packActions so one setVisible covers the whole row; the status note is a
// separate sibling toggled alongside it.
void VoicePanel::buildPackRows(QVBoxLayout* content, QWidget* host) {
    m_packActions = new QWidget(host);
    auto* row = new QHBoxLayout(m_packActions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_downloadPack = ui::makeButton(m_packActions, "download-offline-voice-pack-btn",
                                    QStringLiteral("Download voice pack"), "btn-secondary");
    m_openPackFolder = ui::makeButton(m_packActions, "open-offline-voice-pack-folder-btn",
                                      QStringLiteral("Open pack folder"), "btn-secondary");
    m_refreshPack = ui::makeButton(m_packActions, "refresh-offline-voice-pack-status-btn",
                                   QStringLiteral("Refresh pack status"), "btn-secondary");
    row->addWidget(m_downloadPack);
    row->addWidget(m_openPackFolder);
    row->addWidget(m_refreshPack);
    row->addStretch(1);
    content->addWidget(m_packActions);
    m_packStatus = makeNote(host, "offline-voice-pack-status",
                            QStringLiteral("Optional offline voice pack status unavailable."));
    content->addWidget(m_packStatus);

    connect(m_downloadPack, &QPushButton::clicked, this, &VoicePanel::downloadVoicePack);
    connect(m_openPackFolder, &QPushButton::clicked, this, &VoicePanel::openVoicePackFolder);
    // Refresh passes no follow-up, so only the status note and the rules update.
    connect(m_refreshPack, &QPushButton::clicked, this, [this]() { requestPackStatus(); });
}

std::string VoicePanel::chosenEngine() const {
    return voiceEngine(m_voiceEngine->currentData().toString().toStdString());
}

std::string VoicePanel::chosenStyle() const {
    return voiceStyle(m_voiceStyle->currentData().toString().toStdString());
}

// Writes preferences into the controls with m_rendering set, so the change handlers stay silent. A
// value not among a box's items makes findData return -1, which std::max turns into index 0, the
// first item. The voice list is rebuilt from the preferences' URI and style, and the rules run
// last so the enabled states match the new values.
void VoicePanel::render(const model::Preferences& p) {
    m_rendering = true;
    m_voiceEnabled->setChecked(p.voiceGuidanceEnabled);
    m_voiceAutoRead->setChecked(p.voiceGuidanceAutoReadBreakIntro);
    m_voiceEngine->setCurrentIndex(
        std::max(0, m_voiceEngine->findData(QString::fromStdString(p.voiceGuidanceEngine))));
    m_voicePack->setCurrentIndex(std::max(
        0, m_voicePack->findData(QString::fromStdString(p.voiceGuidanceOfflineVoicePack))));
    m_voiceStyle->setCurrentIndex(std::max(
        0, m_voiceStyle->findData(QString::fromStdString(p.voiceGuidancePreferredGender))));
    m_voiceRate->showValue(p.voiceGuidanceRatePercent);
    m_voiceVolume->showValue(p.voiceGuidanceVolumePercent);
    rebuildVoiceChoice(QString::fromStdString(p.voiceGuidancePreferredVoiceUri),
                       voiceStyle(p.voiceGuidancePreferredGender));
    runVoiceRules();
    m_rendering = false;
}

// Rebuilds m_voiceChoice through the rules' rebuildVoiceChoice, then refills the box item for
// item, so a box index is also an index into m_voiceChoice.entries, which previewVoice relies on.
void VoicePanel::rebuildVoiceChoice(const QString& wantedUri, const std::string& style) {
    m_voiceChoice = settings_window::rebuildVoiceChoice(
        m_voices, wantedUri, style, m_voice->isVoiceGuidanceSupported(guidance::kSystemEngine));
    // Clearing and refilling moves the current index; the blocker keeps those moves from reaching
    // listeners.
    const QSignalBlocker quiet(m_voiceChoiceBox);
    m_voiceChoiceBox->clear();
    for (const VoiceChoiceEntry& entry : m_voiceChoice.entries) {
        m_voiceChoiceBox->addItem(entry.caption, entry.value);
        if (!entry.toolTip.isEmpty()) {
            // count() - 1 is the item just added.
            m_voiceChoiceBox->setItemData(m_voiceChoiceBox->count() - 1, entry.toolTip,
                                          Qt::ToolTipRole);
        }
    }
    m_voiceChoiceBox->setCurrentIndex(m_voiceChoice.selected);
}

// Gathers the controls and pack state, asks the shared rules for a result and applies it; the
// rules may uncheck voice guidance when the offline pack is known to be missing.
void VoicePanel::runVoiceRules() {
    VoiceRulesInput input;
    input.enabledChecked = m_voiceEnabled->isChecked();
    input.engine = chosenEngine();
    input.supported = m_voice->isVoiceGuidanceSupported(input.engine);
    input.pack = m_pack;
    input.style = chosenStyle();
    input.voices = &m_voices;
    input.downloadConfigured = !packDownloadAddress(m_services.vendorBaseUrl).isEmpty();
    const VoiceRulesResult r = settings_window::runVoiceRules(input);
    {
        // Blocked so the rules' correction of the box does not fire the toggled handler, which
        // would rerun these rules and report a change.
        const QSignalBlocker quiet(m_voiceEnabled);
        m_voiceEnabled->setChecked(r.enabledChecked);
    }
    m_voiceEnabled->setEnabled(r.enabledAvailable);
    m_voicePackRow->setVisible(r.packRowVisible);
    m_previewOfflineVoice->setVisible(r.packRowVisible);
    m_packActions->setVisible(r.packRowVisible);
    m_packStatus->setVisible(r.packRowVisible);
    m_voiceStyleRow->setVisible(r.systemRowsVisible);
    m_voiceRow->setVisible(r.systemRowsVisible);
    m_previewSystemVoice->setVisible(r.systemRowsVisible);
    // The test phrase note stays visible for both engines.
    m_testPhrase->setVisible(true);
    m_voicePack->setEnabled(r.packChoiceEnabled);
    m_voiceAutoRead->setEnabled(r.autoReadEnabled);
    m_voiceRate->setEnabled(r.rateEnabled);
    m_voiceVolume->setEnabled(r.volumeEnabled);
    m_calmPreset->setEnabled(r.calmPresetEnabled);
    m_previewSystemVoice->setEnabled(r.systemPreviewEnabled);
    m_voiceStyle->setEnabled(r.styleEnabled);
    m_voiceChoiceBox->setEnabled(r.voiceEnabled);
    m_previewOfflineVoice->setEnabled(r.offlinePreviewEnabled);
    m_downloadPack->setEnabled(r.downloadPackEnabled);
    m_openPackFolder->setEnabled(r.openFolderEnabled);
    m_refreshPack->setEnabled(r.refreshEnabled);
    ui::setAnnouncedText(m_voiceStatus, r.status);
}

// The rebuild aims at the saved preferences' URI rather than the box's current item, so a saved
// voice that only now appears in the list gets selected.
void VoicePanel::onSystemVoicesChanged() {
    m_voices = m_voice->listSystemVoices();
    rebuildVoiceChoice(
        QString::fromStdString(m_services.saved().voiceGuidancePreferredVoiceUri),
        chosenStyle());
    runVoiceRules();
}

// Only one request runs at a time: a call while m_pack.checking is set returns at once and its
// then is dropped. The refresh button stays disabled until the reply arrives.
void VoicePanel::requestPackStatus(std::function<void()> then) {
    if (m_pack.checking) return;
    m_pack.checking = true;
    m_refreshPack->setEnabled(false);
    ui::setAnnouncedText(m_packStatus, QStringLiteral("Checking optional offline voice pack..."));
    m_services.bridge.invoke(
        QStringLiteral("get_offline_voice_pack_status"), nullptr,
        [this, then = std::move(then)](host::BridgeReply reply) {
            m_pack.checking = false;
            // A usable reply is an object; installDir defaults to empty and installed to false
            // when a key is absent. After any reply installed holds a value, so the rules can
            // treat the pack as known missing.
            if (reply.ok && reply.result.is_object()) {
                const auto folder = reply.result.value("installDir", std::string());
                m_pack.installFolder = QString::fromStdString(folder).trimmed();
                m_pack.installed = reply.result.value("installed", false);
                ui::setAnnouncedText(m_packStatus, packStatusNote(m_pack));
            } else {
                // On failure the pack counts as known missing and the folder is forgotten.
                m_pack.installFolder.clear();
                m_pack.installed = false;
                qCWarning(lcSettings).noquote()
                    << "failed to resolve offline voice pack status" << reply.error;
                // The host reports bare text, which the error rule does not show.
                ui::setAnnouncedText(m_packStatus, packStatusFailureNote(errorText(std::nullopt)));
            }
            // then runs after success and failure alike, once the rules have seen the new state.
            m_refreshPack->setEnabled(true);
            runVoiceRules();
            if (then) then();
        },
        this);
}

// Opens the pack download address through the opener and reports one of three outcomes: no address
// configured, browser opened, or the open failed, which includes having no opener.
void VoicePanel::downloadVoicePack() {
    const QString address = packDownloadAddress(m_services.vendorBaseUrl);
    if (address.isEmpty()) {
        ui::setAnnouncedText(m_packStatus,
                             QStringLiteral("Offline voice pack download URL is not configured yet."));
        return;
    }
    if (m_services.opener && host::openExternalLink(*m_services.opener, QUrl(address))) {
        ui::setAnnouncedText(m_packStatus,
                             QStringLiteral("Download started in your browser. After download, "
                                            "extract the pack into the voice pack folder."));
        return;
    }
    qCWarning(lcSettings) << "failed to open offline voice pack download URL";
    ui::setAnnouncedText(m_packStatus, QStringLiteral("Could not open download link: ") +
                                           errorText(std::nullopt));
}

// Opens the pack's tts subfolder in the file browser. When the install folder is still unknown it
// first asks for the pack status and opens from the reply; if a check is already running, that
// request returns at once and nothing is opened.
void VoicePanel::openVoicePackFolder() {
    const auto open = [this]() {
        const QString folder = packFolderShown(m_pack.installFolder);
        if (folder.isEmpty()) {
            ui::setAnnouncedText(m_packStatus,
                                 QStringLiteral("Voice pack folder is not available yet."));
            return;
        }
        // The pack's contents go into this folder; it exists before the user extracts into it.
        host::FileStore::createPrivateFolder(folder);
        // A missing opener counts as a failed open.
        if (!m_services.opener ||
            !host::openFolderInFileBrowser(*m_services.opener, folder, folder)) {
            qCWarning(lcSettings) << "failed to open offline voice pack folder";
            ui::setAnnouncedText(m_packStatus,
                                 QStringLiteral("Could not open folder: ") + errorText(std::nullopt));
        }
    };
    if (m_pack.installFolder.isEmpty()) {
        requestPackStatus(open);
    } else {
        open();
    }
}

// Speaks the test phrase with the window's current preferences, unsaved edits included. The
// selected entry is used only when the box index lies within m_voiceChoice.entries; an empty box
// gives -1 and a null entry, and previewVoiceName then falls back to another name.
void VoicePanel::previewVoice() {
    const model::Preferences preferences = m_services.current();
    const std::string engine = preferences.voiceGuidanceEngine;
    const int selected = m_voiceChoiceBox->currentIndex();
    const VoiceChoiceEntry* entry =
        selected >= 0 && selected < static_cast<int>(m_voiceChoice.entries.size())
            ? &m_voiceChoice.entries[static_cast<std::size_t>(selected)]
            : nullptr;
    const QString name = previewVoiceName(engine, preferences.voiceGuidanceOfflineVoicePack, entry,
                                          friendlyVoiceNames(m_voices));
    // Shown before speaking; the playback-start and error callbacks below replace it later.
    ui::setAnnouncedText(m_voiceStatus, previewPreparingNote(engine));
    guidance::SpeakOptions options;
    options.onPlaybackStart = [this]() {
        ui::setAnnouncedText(m_voiceStatus, previewPlayingNote());
    };
    options.onError = [this](const QString& message) {
        ui::setAnnouncedText(m_voiceStatus, previewFailedNote(message));
    };
    // A false return means the guide refused to start, so the note explains why from the engine
    // and pack state.
    if (!m_voice->speakGuidance(testPhrase(name), preferences, options)) {
        ui::setAnnouncedText(m_voiceStatus, previewRefusedNote(engine, m_pack));
    }
}

}  // namespace quorvel::settings_window
