#include "settings_window/settings_page.h"

#include "model/preferences.h"
#include "settings_window/newsletter_signup.h"
#include "settings_window/settings_rules.h"
#include "settings_window/settings_widgets.h"
#include "settings_window/update_checker.h"
#include "ui_common/class_flag.h"
#include "ui_common/close_on_escape.h"
#include "ui_common/return_to_main_window.h"
#include "ui_common/style_sheet.h"
#include "ui_common/tab_controller.h"
#include "ui_common/widget_kit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <cmath>

namespace quorvel::settings_window {

namespace {
struct TabDef {
    const char* key;
    const char* caption;
    const char* buttonId;
    const char* panelId;
};
constexpr TabDef kTabs[] = {
    {"general", "General", "settings-tab-general", "settings-panel-general"},
    {"sound", "Sound", "settings-tab-sound", "settings-panel-sound"},
    {"layout", "Layout & Color", "settings-tab-layout", "settings-panel-layout"},
    {"account", "Account", "settings-tab-account", "settings-panel-account"},
};
}  // namespace

SettingsPage::SettingsPage(SettingsServices services, const host::WindowSpec& def,
                           QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("settings-page-root"));
    setWindowTitle(QStringLiteral("Quorvel Settings"));
    setStyleSheet(ui::loadStyleSheet(QStringLiteral(":/styles/settings.qss")));
    m_controller =
        new SettingsController(m_services.document, m_services.bus, m_services.scheduler, this);
    if (m_services.http) {
        m_newsletter =
            std::make_unique<NewsletterSignup>(*m_services.http, m_services.newsletterBaseUrl);
    }

    startVoiceGuide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(buildHeader());
    layout->addWidget(buildTabs(), 1);
    layout->addStretch(0);
    layout->addWidget(buildFooter());

    // The address's theme until the document says otherwise.
    applyTheme(QUrlQuery(def.query).queryItemValue(QStringLiteral("theme")) ==
               QLatin1String("dark"));
    showTab(QStringLiteral("general"));

    connect(m_controller, &SettingsController::preferencesChanged, this, &SettingsPage::render);
    connect(m_controller, &SettingsController::themeApplied, this, &SettingsPage::applyTheme);
    connect(m_controller, &SettingsController::statusChanged, this, &SettingsPage::renderStatus);
    connect(m_controller, &SettingsController::bypassAttemptsChanged, this,
            &SettingsPage::renderBypassCounter);
    ui::returnToMainWindow({.button = m_back,
                            .windows = m_services.windows,
                            .thisLabel = def.label,
                            .source = QStringLiteral("settings")});
    ui::closeOnEscape(this);
    // The application can end with the window open and a value typed (a signal, the session
    // ending): the value is committed while the event loop can still save it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SettingsPage::commitPendingEdit);

    // Until the document is loaded the controls show the defaults.
    render();
    m_controller->start([this](bool loaded) {
        // Without the document's place the window keeps its defaults and goes no further.
        if (!loaded) return;
        m_updates->writeInitialStatus();
        // The voice rules need the pack's state: the start waits for it.
        requestPackStatus([this]() {
            m_controller->setStatus(QString());
            m_updates->startAutomaticCheckIfDue();
        });
    });
}

SettingsPage::~SettingsPage() {
    if (m_colorStatusTimer) m_services.scheduler.cancel(m_colorStatusTimer);
    if (m_stopWatchingVoices) m_stopWatchingVoices();
    if (m_voice) m_voice->stopVoiceGuidance();
}

QWidget* SettingsPage::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("settings-header"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* kicker = ui::makeLabel(header, "settings-kicker", QStringLiteral("Quorvel"));
    auto* title = ui::makeLabel(header, "settings-title", QStringLiteral("Preferences"));
    ui::markHeading(title);
    auto* note =
        ui::makeLabel(header, "settings-note", QStringLiteral("Changes are saved automatically."));
    layout->addWidget(kicker);
    layout->addWidget(title);
    layout->addWidget(note);
    return header;
}

QWidget* SettingsPage::panel(const char* key, const char* id, QVBoxLayout** content) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(id));
    scroll->setProperty("settingsPanel", QString::fromLatin1(key));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every panel has the same height, so switching tabs never changes the card's height: 480 px
    // when the window has room, less on a short window so the footer stays in view.
    scroll->setMaximumHeight(kPanelHeight);
    scroll->setMinimumHeight(kMinimumPanelHeight);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* inner = new QWidget;
    inner->setProperty("panel-content", true);
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(4, 4, 12, 12);
    layout->setSpacing(8);
    scroll->setWidget(inner);
    *content = layout;
    return scroll;
}

QWidget* SettingsPage::buildTabs() {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("settings-card"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);

    auto* strip = new QWidget(card);
    strip->setObjectName(QStringLiteral("settings-tabs"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(6);
    std::vector<QPushButton*> buttons;
    for (const TabDef& tab : kTabs) {
        // A button reads "&" as the mark of its shortcut letter; the caption's own is doubled.
        QPushButton* button = ui::makeButton(
            strip, tab.buttonId,
            QString::fromUtf8(tab.caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setAccessibleName(QString::fromUtf8(tab.caption));
        button->setProperty("settingsTab", QString::fromLatin1(tab.key));
        stripLayout->addWidget(button);
        buttons.push_back(button);
    }
    stripLayout->addStretch(1);
    layout->addWidget(strip);

    const std::array<void (SettingsPage::*)(QVBoxLayout*), 4> builders = {
        &SettingsPage::buildGeneralTab, &SettingsPage::buildSoundTab,
        &SettingsPage::buildLayoutTab, &SettingsPage::buildAccountTab};
    for (std::size_t i = 0; i < builders.size(); ++i) {
        QVBoxLayout* content = nullptr;
        QWidget* scroll = panel(kTabs[i].key, kTabs[i].panelId, &content);
        scroll->setParent(card);
        (this->*builders[i])(content);
        content->addStretch(1);
        layout->addWidget(scroll);
    }
    m_tabs = std::make_unique<ui::TabController>(
        ui::TabController::create(card, "settingsTab", "settingsPanel"));
    for (QPushButton* button : buttons) {
        connect(button, &QPushButton::clicked, this, [this, button]() {
            if (const auto key = m_tabs->getTabFromButton(button)) showTab(*key);
        });
    }
    return card;
}

QWidget* SettingsPage::buildFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("settings-footer"));
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    m_status = ui::makeLabel(footer, "settings-status");
    m_back = ui::makeButton(footer, "back-to-main-btn", QStringLiteral("Back to main"),
                            "btn-secondary");
    layout->addWidget(m_status, 1);
    layout->addWidget(m_back);
    return footer;
}

void SettingsPage::showTab(const QString& key) {
    m_activeTab = key;
    m_tabs->setActiveTab(key);
}

void SettingsPage::applyTheme(bool dark) {
    m_dark = dark;
    const bool changed = ui::setClassFlag(this, "theme-dark", dark);
    ui::setClassFlag(this, "theme-light", !dark);
    if (changed || !property("theme-light").isValid()) ui::repolish(this, true);
    update();
}

void SettingsPage::commitPendingEdit() {
    // Only the field being edited holds a text other than the one it last committed.
    for (NumberField* field : findChildren<NumberField*>()) field->commitEdit();
}

void SettingsPage::closeEvent(QCloseEvent* event) {
    commitPendingEdit();
    QWidget::closeEvent(event);
}

void SettingsPage::hideEvent(QHideEvent* event) {
    commitPendingEdit();
    QWidget::hideEvent(event);
}

void SettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) commitPendingEdit();
    QWidget::changeEvent(event);
}

void SettingsPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(m_dark ? QStringLiteral("#0f172a") : QStringLiteral("#f4f7fb")));
}

// ---- render ---------------------------------------------------------------------------------

void SettingsPage::render() {
    const model::Preferences& p = m_controller->preferences();
    const bool dark = model::isDarkTheme(p.appTheme);
    m_rendering = true;

    m_sittingInterval->showValue(p.sittingIntervalMinutes);
    m_breakLength->showValue(p.breakLengthMinutes);
    m_personalizationEnabled->setChecked(p.smartBreakPersonalizationEnabled);
    m_personalizationMode->setCurrentIndex(std::max(
        0, m_personalizationMode->findData(QString::fromStdString(p.smartBreakPersonalizationMode))));
    m_reminderEnabled->setChecked(p.breakReminderEnabled);
    m_reminderLead->showValue(p.breakReminderLeadMinutes);
    m_reminderCount->showValue(p.breakReminderCount);
    for (std::size_t i = 0; i < m_extraLeads.size(); ++i) {
        m_extraLeads[i]->showValue(i < p.breakReminderExtraLeadMinutes.size()
                                       ? p.breakReminderExtraLeadMinutes[i]
                                       : 1);
    }
    m_manualBreakEnabled->setChecked(p.manualBreakStartEnabled);
    m_manualBreakThreshold->showValue(p.manualBreakStartThresholdMinutes);
    m_strictMode->setChecked(p.strictMode);
    m_motivation->setChecked(p.breakMotivationEnabled);
    m_updateAutoCheck->setChecked(p.updateAutoCheckEnabled);

    m_sound->setCurrentIndex(
        std::max(0, m_sound->findData(QString::fromStdString(p.breakReminderSound))));
    m_customSoundDataUrl = QString::fromStdString(p.breakReminderCustomSoundDataUrl);
    m_customSoundFileName = QString::fromStdString(p.breakReminderCustomSoundFileName);
    const int volume = std::clamp(p.breakReminderVolumePercent, 0, 100);
    m_volumeRange->setValue(volume);
    m_volume->showValue(volume);

    m_darkTheme->setChecked(dark);
    m_timerColor->showColor(adjustColorToTheme(QString::fromStdString(p.timerTextColor), dark));
    m_compactColor->showColor(
        adjustColorToTheme(QString::fromStdString(p.compactTimerTextColor), dark));
    refreshHexLabels();
    applyTheme(dark);

    renderVoicePanel(p);
    runReminderRules();
    if (!m_pendingCustomNote.isEmpty()) {
        ui::setAnnouncedText(m_customSoundStatus, m_pendingCustomNote);
        m_pendingCustomNote.clear();
    }
    runEarlyBreakRules();
    runPersonalizationRules();
    m_updates->runPanelRules();
    m_rendering = false;
}

void SettingsPage::renderStatus() {
    const SettingsStatus& status = m_controller->status();
    ui::setTextIfChanged(m_status, status.text);
    ui::setClassFlag(m_status, "is-success", status.tone == SettingsStatus::Tone::Success);
    ui::setClassFlag(m_status, "is-error", status.tone == SettingsStatus::Tone::Error);
}

void SettingsPage::renderBypassCounter() {
    const auto count = m_controller->bypassAttempts();
    ui::setTextIfChanged(m_bypassNote, bypassAttemptsNote(count));
    m_resetBypass->setEnabled(count > 0);
}

void SettingsPage::refreshHexLabels() {
    for (auto [swatch, label] : {std::pair{m_timerColor, m_timerHex},
                                 std::pair{m_compactColor, m_compactHex}}) {
        const QString text = hexLabel(swatch->colorName());
        ui::setTextIfChanged(label, text);
        label->setProperty("swatch-color", swatch->colorName());
    }
}

// ---- apply ----------------------------------------------------------------------------------

model::Json SettingsPage::collect() {
    const auto number = [](const NumberField* field) {
        const double value = field->number();
        return std::isnan(value) ? 0.0 : value;
    };
    model::Json change = {
        {"sittingIntervalMinutes", number(m_sittingInterval)},
        {"breakLengthMinutes", number(m_breakLength)},
        {"smartBreakPersonalizationEnabled", m_personalizationEnabled->isChecked()},
        {"smartBreakPersonalizationMode",
         personalizationMode(m_personalizationMode->currentData().toString())},
        {"breakReminderEnabled", m_reminderEnabled->isChecked()},
        {"manualBreakStartEnabled", m_manualBreakEnabled->isChecked()},
        {"manualBreakStartThresholdMinutes", number(m_manualBreakThreshold)},
        {"strictMode", m_strictMode->isChecked()},
        {"breakMotivationEnabled", m_motivation->isChecked()},
        {"updateAutoCheckEnabled", m_updateAutoCheck->isChecked()},
        {"breakReminderSound", m_sound->currentData().toString().toStdString()},
        {"breakReminderVolumePercent", number(m_volume)},
        {"breakReminderCustomSoundDataUrl", m_customSoundDataUrl.trimmed().toStdString()},
        {"breakReminderCustomSoundFileName",
         m_customSoundFileName.trimmed().left(160).toStdString()},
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
        {"appTheme", m_darkTheme->isChecked() ? "dark" : "light"},
        {"timerTextColor", m_timerColor->colorName().toStdString()},
        {"compactTimerTextColor", m_compactColor->colorName().toStdString()},
    };
    change.update(ReminderScheduleEditor::toPreferenceChange(m_lastSchedule));
    return change;
}

void SettingsPage::applyControls() {
    if (m_rendering) return;
    m_controller->apply(collect());
}

void SettingsPage::setColorStatus(const QString& text) {
    ui::setAnnouncedText(m_colorStatus, text);
    if (m_colorStatusTimer) m_services.scheduler.cancel(m_colorStatusTimer);
    m_colorStatusTimer = m_services.scheduler.singleShot(kColorStatusMs, [this]() {
        m_colorStatusTimer = 0;
        m_colorStatus->clear();
    });
}

}  // namespace quorvel::settings_window
