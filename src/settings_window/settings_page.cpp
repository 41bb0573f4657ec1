/*
 * Builds the settings window: a header, a tabbed card with General, Sound, Layout & Color and
 * Account panels, and a footer holding the status line and a back button, all driven by one
 * `SettingsController`. The controller's `preferencesChanged` makes `render` push the held
 * preferences into every tab. A `changed` signal from General, Sound or Layout makes
 * `applyControls` collect the controls of General, Sound and Layout plus the last reminder
 * schedule into one JSON change for the controller to merge and save. Reminder fields are gathered
 * from General and Sound, run through the schedule editor, and the result is shown on both tabs.
 * Pending number-field edits are committed on close, hide, deactivation and application quit.
 */
#include "settings_window/settings_page.h"

#include "model/preferences.h"
#include "settings_window/account_tab.h"
#include "settings_window/app_update_panel.h"
#include "settings_window/general_tab.h"
#include "settings_window/newsletter_signup.h"
#include "settings_window/settings_widgets.h"
#include "settings_window/sound_tab.h"
#include "settings_window/time_away_section.h"
#include "settings_window/startup_section.h"
#include "ui_common/class_flag.h"
#include "ui_common/close_on_escape.h"
#include "ui_common/return_to_main_window.h"
#include "ui_common/style_sheet.h"
#include "ui_common/tabbed_card.h"
#include "ui_common/widget_kit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace quorvel::settings_window {

namespace {
// One row per tab; the order of `kTabs` sets the strip order, and each panel is added by its index
// into this array.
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
    // Created before `buildTabs` runs, because the lambdas built there call `m_controller`. As a
    // child of the page, it is deleted along with the page.
    m_controller =
        new SettingsController(m_services.document, m_services.bus, m_services.scheduler, this);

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
    // `m_tabs` already exists here because `buildTabs` ran above.
    showTab(QStringLiteral("general"));

    // These connections are made only after every tab exists, because `render` and its helpers use
    // `m_general`, `m_sound` and `m_layout`.
    connect(m_controller, &SettingsController::preferencesChanged, this, &SettingsPage::render);
    connect(m_controller, &SettingsController::themeApplied, this, &SettingsPage::applyTheme);
    connect(m_controller, &SettingsController::statusChanged, this, &SettingsPage::renderStatus);
    connect(m_controller, &SettingsController::bypassAttemptsChanged, this,
            [this]() { m_general->showBypassAttempts(m_controller->bypassAttempts()); });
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
    // After a successful load, the update status is written first. The start then waits for the
    // voice pack's state before blanking the footer status and starting the automatic update check
    // if one is due.
    m_controller->start([this](bool loaded) {
        // Without the document's place the window keeps its defaults and goes no further.
        if (!loaded) return;
        m_general->updates().checker().writeInitialStatus();
        // The voice rules need the pack's state: the start waits for it.
        m_sound->voice().requestPackStatus([this]() {
            // An empty text with the neutral tone blanks the footer.
            m_controller->setStatus(QString());
            m_general->updates().checker().startAutomaticCheckIfDue();
        });
    });
}

SettingsPage::~SettingsPage() = default;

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

QWidget* SettingsPage::buildTabs() {
    // Every panel has the same height, so switching tabs never changes the card's height: 480 px
    // when the window has room, less on a short window so the footer stays in view.
    ui::TabbedCard card(this, {.cardId = QStringLiteral("settings-card"),
                               .stripId = QStringLiteral("settings-tabs"),
                               .buttonKey = "settingsTab",
                               .panelKey = "settingsPanel",
                               .look = {.stretch = 0,
                                        .minimumHeight = kMinimumPanelHeight,
                                        .maximumHeight = kPanelHeight}});
    // All strip buttons are added before any panel, in `kTabs` order.
    for (const TabDef& tab : kTabs) {
        card.addTab(QString::fromLatin1(tab.key), QString::fromUtf8(tab.caption),
                    QString::fromLatin1(tab.buttonId));
    }
    // Each tab is its panel's content as it is; they are made in the order of the strip, so Tab
    // goes through them in that order.
    const auto panel = [&card](const TabDef& tab, QWidget* content) {
        card.addPanel(QString::fromLatin1(tab.key), QString::fromLatin1(tab.panelId), content);
    };

    // The checker reads and saves preferences through lambdas, so each call sees what the
    // controller holds at that moment.
    UpdateChecker::Services updates;
    updates.http = m_services.http;
    updates.scheduler = &m_services.scheduler;
    updates.clock = &m_services.clock;
    updates.opener = m_services.opener;
    updates.runningVersion = m_services.runningVersion;
    updates.vendorBaseUrl = m_services.vendorBaseUrl;
    updates.preferences = [this]() { return m_controller->preferences(); };
    updates.saveSilently = [this](const model::Preferences& preferences) {
        m_controller->saveSilently(preferences);
    };
    m_general = new GeneralTab(std::move(updates));
    // The time-away, focus and startup sections are added only when an options service was given.
    if (m_services.options) {
        m_general->addOptionsSection(
            new TimeAwaySection(*m_services.options, m_services.awayStatus));
        m_general->addOptionsSection(new FocusSection(*m_services.options, m_services.focus));
        m_general->addOptionsSection(new StartupSection(*m_services.options, host::AutostartEntry(),
                                                        QCoreApplication::applicationFilePath()));
    }
    panel(kTabs[0], m_general);

    // The voice panel sees two views: `saved` is what the controller holds, and `current` merges
    // the controls' present values over it without saving.
    VoicePanel::Services voice{.bridge = m_services.bridge,
                               .opener = m_services.opener,
                               .vendorBaseUrl = m_services.vendorBaseUrl,
                               .speech = m_services.speech,
                               .makeClipPlayer = m_services.makeClipPlayer,
                               .saved = [this]() { return m_controller->preferences(); },
                               .current = [this]() { return currentPreferences(); }};
    m_sound = new SoundTab(m_services.scheduler, std::move(voice));
    panel(kTabs[1], m_sound);

    m_layout = new LayoutTab(m_services.scheduler);
    panel(kTabs[2], m_layout);

    // The newsletter signup exists only with an HTTP client; otherwise `AccountTab` receives an
    // empty pointer.
    std::unique_ptr<NewsletterSignup> newsletter;
    if (m_services.http) {
        newsletter =
            std::make_unique<NewsletterSignup>(*m_services.http, m_services.newsletterBaseUrl);
    }
    m_account = new AccountTab(std::move(newsletter));
    panel(kTabs[3], m_account);

    // Strip clicks go through `showTab`, so `m_activeTab` follows the visible tab.
    m_tabs = card.finish(this, [this](const QString& key) { showTab(key); });

    // Every change is saved with the controls of every tab, as the window holds them.
    connect(m_general, &GeneralTab::changed, this, &SettingsPage::applyControls);
    connect(m_sound, &SoundTab::changed, this, &SettingsPage::applyControls);
    connect(m_layout, &LayoutTab::changed, this, &SettingsPage::applyControls);
    // Reminder edits only rerun the rules and refresh `m_lastSchedule`; they do not save anything.
    connect(m_general, &GeneralTab::reminderInputsEdited, this, &SettingsPage::runReminderRules);
    connect(m_sound, &SoundTab::reminderInputsEdited, this, &SettingsPage::runReminderRules);
    // Preview, counter reset and quick-setup requests go straight to the controller, bypassing
    // `collect`.
    connect(m_sound, &SoundTab::previewRequested, m_controller,
            &SettingsController::previewReminderSound);
    connect(m_general, &GeneralTab::resetBypassRequested, m_controller,
            &SettingsController::resetBypassCounter);
    connect(m_general, &GeneralTab::replayQuickSetupRequested, m_controller,
            &SettingsController::replayQuickSetup);
    return card.card();
}

QWidget* SettingsPage::buildFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("settings-footer"));
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    // Filled in by `renderStatus` whenever the controller reports a status change.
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
    // `setClassFlag` reports whether the dark flag changed. The style is repolished then, or when
    // the `theme-light` property reads as invalid, and `update` repaints the background.
    const bool changed = ui::setClassFlag(this, "theme-dark", dark);
    ui::setClassFlag(this, "theme-light", !dark);
    if (changed || !property("theme-light").isValid()) ui::repolish(this, true);
    update();
}

void SettingsPage::commitPendingEdit() {
    // Only the field being edited holds a text other than the one it last committed.
    for (NumberField* field : findChildren<NumberField*>()) field->commitEdit();
}

// Close, hide and losing activation all commit the field being edited first, so a typed value is
// saved before editing stops.
void SettingsPage::closeEvent(QCloseEvent* event) {
    commitPendingEdit();
    QWidget::closeEvent(event);
}

void SettingsPage::hideEvent(QHideEvent* event) {
    commitPendingEdit();
    QWidget::hideEvent(event);
}

void SettingsPage::changeEvent(QEvent* event) {
    // Only losing activation commits; gaining it does nothing.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) commitPendingEdit();
    QWidget::changeEvent(event);
}

void SettingsPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The background colour follows `m_dark`, in step with the theme classes set in `applyTheme`.
    painter.fillRect(rect(), QColor(m_dark ? QStringLiteral("#0f172a") : QStringLiteral("#f4f7fb")));
}

void SettingsPage::importCustomSound(const QString& path) {
    m_sound->importCustomSound(path);
}

// ---- render ---------------------------------------------------------------------------------

void SettingsPage::render() {
    // A reference to the controller's preferences, read before any tab can trigger a save.
    const model::Preferences& p = m_controller->preferences();
    // While set, `applyControls` ignores the `changed` signals that showing saved values emits, so
    // `render` never causes a save.
    m_rendering = true;
    m_general->render(p);
    m_sound->render(p);
    m_layout->render(p);
    applyTheme(model::isDarkTheme(p.appTheme));
    // The rules run after the tabs show the saved fields, so `m_lastSchedule` matches them before
    // the next `collect`.
    runReminderRules();
    m_sound->showPendingNote();
    m_rendering = false;
}

void SettingsPage::renderStatus() {
    const SettingsStatus& status = m_controller->status();
    ui::setTextIfChanged(m_status, status.text);
    ui::setClassFlag(m_status, "is-success", status.tone == SettingsStatus::Tone::Success);
    ui::setClassFlag(m_status, "is-error", status.tone == SettingsStatus::Tone::Error);
}

void SettingsPage::runReminderRules() {
    // General fills the struct first, and Sound then adds its own part to the same struct.
    ReminderFields fields = m_general->reminderFields();
    m_sound->addReminderFields(fields);
    const ReminderEditorResult result =
        m_schedule.runReminderRules(fields, m_services.clock.nowMs());
    // `collect` saves this schedule, not the raw reminder fields.
    m_lastSchedule = result.schedule;
    m_general->showReminderRules(result);
    m_sound->showReminderRules(result);
}

// ---- apply ----------------------------------------------------------------------------------

model::Json SettingsPage::collect() const {
    // `update` overwrites existing keys, so the schedule's keys, merged last, win over any same
    // key from a tab.
    model::Json change = m_general->collect();
    change.update(m_sound->collect());
    change.update(m_layout->collect());
    change.update(ReminderScheduleEditor::toPreferenceChange(m_lastSchedule));
    return change;
}

model::Preferences SettingsPage::currentPreferences() const {
    // The preferences as they would be if the controls were saved now; nothing is written.
    return model::mergePreferences(m_controller->preferences(), collect());
}

void SettingsPage::applyControls() {
    // Changes emitted while rendering are ignored, so showing saved values never starts a save.
    if (m_rendering) return;
    m_controller->apply(collect());
}

}  // namespace quorvel::settings_window
