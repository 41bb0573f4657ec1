// The "Application updates" panel at the end of the General tab.
#include "settings_window/settings_page.h"
#include "settings_window/settings_widgets.h"
#include "settings_window/update_checker.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/widget_kit.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::settings_window {

// Builds the panel inside content's parent widget, creates the UpdateChecker from the page's own
// services, and wires the controls to it. The checker's state reaches the widgets only through
// renderUpdatePanel, so every control that render touches is created before the panelChanged
// connection below.
void SettingsPage::buildUpdatePanel(QVBoxLayout* content) {
    QWidget* host = content->parentWidget();
    auto* panel = new QFrame(host);
    panel->setObjectName(QStringLiteral("app-update-panel"));
    panel->setAccessibleName(QStringLiteral("Application updates"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("Application updates"), panel);
    heading->setProperty("section-heading", true);
    ui::markHeading(heading);
    layout->addWidget(heading);

    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(4);
    versionRow->addWidget(ui::makeLabel(panel, "app-update-current-version-caption",
                                        QStringLiteral("Current version: ")));
    // Shows "--" until the first render replaces it with the checker's currentVersion.
    m_updateVersion = ui::makeLabel(panel, "app-update-current-version", QStringLiteral("--"));
    versionRow->addWidget(m_updateVersion);
    versionRow->addStretch(1);
    layout->addLayout(versionRow);

    m_updateAutoCheck = new QCheckBox(QStringLiteral("Check automatically once per day"));
    m_updateAutoCheck->setObjectName(QStringLiteral("update-auto-check-enabled-input"));
    auto* help = new HelpMarker(QString(),
                                QStringLiteral("Checks the latest installer URL once per day and "
                                               "tells you if a newer version is available."));
    help->setAccessibleName(
        QStringLiteral("Help: Automatic update checks run daily when this settings page is "
                       "opened."));
    // The whole row is kept, not just the checkbox, so renderUpdatePanel can hide the checkbox and
    // its help marker together.
    m_updateAutoCheckRow = checkRow(panel, m_updateAutoCheck, help);
    layout->addWidget(m_updateAutoCheckRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_checkUpdates = ui::makeButton(panel, "check-for-updates-btn",
                                    QStringLiteral("Check for updates now"), "btn-secondary");
    m_downloadUpdate = ui::makeButton(panel, "download-update-btn",
                                      QStringLiteral("Download latest update"), "btn-primary");
    m_skipUpdate = ui::makeButton(panel, "skip-update-version-btn",
                                  QStringLiteral("Skip this version"), "btn-secondary");
    // Both buttons start hidden; they appear only when the checker's panel state sets
    // downloadVisible or skipVisible.
    m_downloadUpdate->hide();
    m_skipUpdate->hide();
    buttons->addWidget(m_checkUpdates);
    buttons->addWidget(m_downloadUpdate);
    buttons->addWidget(m_skipUpdate);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_updateStatus = makeNote(panel, "app-update-status");
    layout->addWidget(m_updateStatus);
    content->addWidget(panel);

    // The checker gets its own Services: most entries are taken from the page's services, with the
    // scheduler and clock passed by address into the page's own m_services.
    UpdateChecker::Services services;
    services.http = m_services.http;
    services.scheduler = &m_services.scheduler;
    services.clock = &m_services.clock;
    services.opener = m_services.opener;
    services.runningVersion = m_services.runningVersion;
    services.vendorBaseUrl = m_services.vendorBaseUrl;
    // Preferences are read through the controller on each call instead of being captured here, and
    // saves go back through the controller's saveSilently.
    services.preferences = [this]() { return m_controller->preferences(); };
    services.saveSilently = [this](const model::Preferences& preferences) {
        m_controller->saveSilently(preferences);
    };
    m_updates = new UpdateChecker(std::move(services), this);
    connect(m_updates, &UpdateChecker::panelChanged, this, &SettingsPage::renderUpdatePanel);
    // The auto-check box does not call the checker directly; its toggle goes through applyControls
    // like the page's other inputs.
    connect(m_updateAutoCheck, &QCheckBox::toggled, this, &SettingsPage::applyControls);
    // A click here checks with the Manual trigger.
    connect(m_checkUpdates, &QPushButton::clicked, this,
            [this]() { m_updates->check(UpdateChecker::Trigger::Manual); });
    connect(m_downloadUpdate, &QPushButton::clicked, m_updates, &UpdateChecker::download);
    connect(m_skipUpdate, &QPushButton::clicked, m_updates, &UpdateChecker::skip);
}

// Copies the checker's panel state onto the widgets on every panelChanged. Texts go through
// setTextIfChanged, and the status goes through setAnnouncedText, with its is-error class flag
// following statusIsError.
void SettingsPage::renderUpdatePanel() {
    const UpdatePanel& panel = m_updates->panel();
    ui::setTextIfChanged(m_updateVersion, panel.currentVersion);
    // checksShown hides both the auto-check row and the manual check button, while checkEnabled
    // and autoCheckEnabled only grey them out and leave them visible.
    m_updateAutoCheckRow->setVisible(panel.checksShown);
    m_checkUpdates->setVisible(panel.checksShown);
    m_updateAutoCheck->setEnabled(panel.autoCheckEnabled);
    m_checkUpdates->setEnabled(panel.checkEnabled);
    m_downloadUpdate->setVisible(panel.downloadVisible);
    m_downloadUpdate->setEnabled(panel.downloadEnabled);
    ui::setTextIfChanged(m_downloadUpdate, panel.downloadText);
    m_skipUpdate->setVisible(panel.skipVisible);
    m_skipUpdate->setEnabled(panel.skipEnabled);
    ui::setTextIfChanged(m_skipUpdate, panel.skipText);
    ui::setAnnouncedText(m_updateStatus, panel.status);
    ui::setClassFlag(m_updateStatus, "is-error", panel.statusIsError);
}

}  // namespace quorvel::settings_window
