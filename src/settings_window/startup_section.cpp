/*
 * Shows and changes the two start-up settings: whether the desktop's autostart entry exists, and
 * the start-day-at-login option of host::AppOptions. Only render() sets the checkboxes from code.
 * It reads both back from their sources at construction, on each show, after every change attempt
 * and whenever the options report a change. A toggle writes to the entry or to the options and
 * then renders again, so the boxes end up showing what was actually stored.
 */
#include "settings_window/startup_section.h"

#include "host/logging.h"
#include "settings_window/settings_widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::settings_window {

StartupSection::StartupSection(host::AppOptions& options, host::AutostartEntry entry,
                               QString executablePath, QWidget* parent)
    : QWidget(parent),
      m_options(options),
      m_entry(std::move(entry)),
      m_executablePath(std::move(executablePath)) {
    QVBoxLayout* column = optionsSectionColumn(this, "startup-section", QStringLiteral("Start-up"));

    m_startAtLogin = makeCheckBox("autostart-input", QStringLiteral("Start Quorvel when I log in"));
    column->addWidget(checkRow(
        this, m_startAtLogin,
        new HelpMarker(QStringLiteral("start with your desktop session"),
                       QStringLiteral("Adds Quorvel to your desktop's startup applications; it "
                                      "starts in the tray when there is one."))));
    m_startDay = makeCheckBox("autostart-start-day-input",
                              QStringLiteral("Start the day automatically at login"));
    column->addWidget(checkRow(
        this, m_startDay,
        new HelpMarker(QStringLiteral("no Start day click after login"),
                       QStringLiteral("When Quorvel starts at login, the sitting countdown starts "
                                      "at once, as if you had pressed Start day."))));
    m_status = makeNote(this, "autostart-status");
    // Hidden until a change fails; render leaves it alone, so a failure message stays until the
    // next successful change hides it.
    m_status->hide();
    column->addWidget(m_status);

    connect(m_startAtLogin, &QCheckBox::toggled, this, [this](bool on) {
        // render's setChecked calls also emit toggled; the m_rendering flag keeps them from being
        // written back as user changes.
        if (!m_rendering) setStartAtLogin(on);
    });
    connect(m_startDay, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_rendering) setStartDay(on);
    });
    connect(&m_options, &host::AppOptions::changed, this, &StartupSection::render);
    render();
}

void StartupSection::render() {
    m_rendering = true;
    const bool entry = m_entry.exists();
    m_startAtLogin->setChecked(entry);
    m_startDay->setChecked(m_options.startDayAtLogin());
    // The start-day option is offered only while the entry exists, though its stored value is
    // shown either way.
    m_startDay->setEnabled(entry);
    m_rendering = false;
}

void StartupSection::showEvent(QShowEvent* event) {
    // The desktop's startup-applications settings may have changed the entry meanwhile.
    render();
    QWidget::showEvent(event);
}

void StartupSection::setStartAtLogin(bool on) {
    const host::Status done = on ? m_entry.create(m_executablePath) : m_entry.remove();
    // On failure nothing was stored, and showFailure's render puts the box back to the entry's
    // real state.
    if (!done) return showFailure(done.error);
    m_status->hide();
    render();
}

void StartupSection::setStartDay(bool on) {
    const host::Status saved = m_options.setStartDayAtLogin(on);
    if (!saved) return showFailure(saved.error);
    m_status->hide();
    render();
}

void StartupSection::showFailure(const QString& error) {
    qCWarning(lcSettings).noquote() << error;
    m_status->setText(error);
    m_status->show();
    render();
}

}  // namespace quorvel::settings_window
