/*
 * Builds the "Application updates" panel and copies the update checker's panel state onto its
 * widgets. The constructor creates the checker as a child of the panel. Each panelChanged signal
 * it emits runs renderPanel, which copies the version text, the visibility and enabled state of
 * each control, the button texts and the status onto the widgets. Only the daily-check box feeds
 * preferences. render() sets it from Preferences with m_rendering raised, so that update is not
 * reported back. A user toggle emits changed carrying collect().
 */
#include "settings_window/app_update_panel.h"

#include "settings_window/settings_widgets.h"
#include "ui_common/class_flag.h"
#include "ui_common/widget_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::settings_window {

AppUpdatePanel::AppUpdatePanel(UpdateChecker::Services services, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("app-update-panel"));
    setAccessibleName(QStringLiteral("Application updates"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(sectionHeading(this, QStringLiteral("Application updates")));

    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(4);
    versionRow->addWidget(ui::makeLabel(this, "app-update-current-version-caption",
                                        QStringLiteral("Current version: ")));
    m_version = ui::makeLabel(this, "app-update-current-version", QStringLiteral("--"));
    versionRow->addWidget(m_version);
    versionRow->addStretch(1);
    layout->addLayout(versionRow);

    m_autoCheck = makeCheckBox("update-auto-check-enabled-input",
                               QStringLiteral("Check automatically once per day"));
    auto* help = new HelpMarker(QString(),
                                QStringLiteral("Checks the latest installer URL once per day and "
                                               "tells you if a newer version is available."));
    help->setAccessibleName(
        QStringLiteral("Help: Automatic update checks run daily when this settings page is "
                       "opened."));
    m_autoCheckRow = checkRow(this, m_autoCheck, help);
    layout->addWidget(m_autoCheckRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_check = ui::makeButton(this, "check-for-updates-btn",
                             QStringLiteral("Check for updates now"), "btn-secondary");
    m_download = ui::makeButton(this, "download-update-btn",
                                QStringLiteral("Download latest update"), "btn-primary");
    m_skip = ui::makeButton(this, "skip-update-version-btn", QStringLiteral("Skip this version"),
                            "btn-secondary");
    // Download and skip start hidden and only appear once renderPanel gets a panel with
    // downloadVisible or skipVisible set.
    m_download->hide();
    m_skip->hide();
    buttons->addWidget(m_check);
    buttons->addWidget(m_download);
    buttons->addWidget(m_skip);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_status = makeNote(this, "app-update-status");
    layout->addWidget(m_status);

    // The checker is parented to the panel, so Qt deletes it with the panel and m_updates stays
    // valid for the panel's whole life.
    m_updates = new UpdateChecker(std::move(services), this);
    connect(m_updates, &UpdateChecker::panelChanged, this, &AppUpdatePanel::renderPanel);
    // Toggles made by render() are ignored through m_rendering, so only a user click reports a
    // change.
    connect(m_autoCheck, &QCheckBox::toggled, this, [this]() {
        if (!m_rendering) emit changed(collect());
    });
    connect(m_check, &QPushButton::clicked, this,
            [this]() { m_updates->check(UpdateChecker::Trigger::Manual); });
    // Download and skip go straight to the checker's slots with the checker as receiver; the panel
    // only sees their effect through panelChanged.
    connect(m_download, &QPushButton::clicked, m_updates, &UpdateChecker::download);
    connect(m_skip, &QPushButton::clicked, m_updates, &UpdateChecker::skip);
}

void AppUpdatePanel::render(const model::Preferences& preferences) {
    // The flag stays raised around setChecked so the toggled handler does not emit changed for a
    // value that came from the preferences.
    m_rendering = true;
    m_autoCheck->setChecked(preferences.updateAutoCheckEnabled);
    // The checker re-runs its panel rules while m_rendering is still raised.
    m_updates->runPanelRules();
    m_rendering = false;
}

model::Json AppUpdatePanel::collect() const {
    // The only key this panel contributes; GeneralTab merges it into its own change.
    return {{"updateAutoCheckEnabled", m_autoCheck->isChecked()}};
}

void AppUpdatePanel::renderPanel() {
    const UpdatePanel& panel = m_updates->panel();
    ui::setTextIfChanged(m_version, panel.currentVersion);
    // checksShown hides or shows the daily-check row and the check button together, while their
    // enabled states come from separate fields.
    m_autoCheckRow->setVisible(panel.checksShown);
    m_check->setVisible(panel.checksShown);
    m_autoCheck->setEnabled(panel.autoCheckEnabled);
    m_check->setEnabled(panel.checkEnabled);
    m_download->setVisible(panel.downloadVisible);
    m_download->setEnabled(panel.downloadEnabled);
    ui::setTextIfChanged(m_download, panel.downloadText);
    m_skip->setVisible(panel.skipVisible);
    m_skip->setEnabled(panel.skipEnabled);
    ui::setTextIfChanged(m_skip, panel.skipText);
    ui::setAnnouncedText(m_status, panel.status);
    // The "is-error" class flag follows statusIsError on every render, so an error style is
    // cleared as soon as a later state is not an error.
    ui::setClassFlag(m_status, "is-error", panel.statusIsError);
}

}  // namespace quorvel::settings_window
