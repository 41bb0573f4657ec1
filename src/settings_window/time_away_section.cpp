/*
 * Shows and saves the time-away options held by host::AppOptions: whether an absence counts as a
 * break, and after how many idle minutes the user is away, within the AppOptions limits. Each edit
 * is written at once and followed by render(), which reloads both controls from the options;
 * render also runs whenever the options report a change. The note shows the detection text given
 * at construction, and a save failure replaces it until the next render.
 */
#include "settings_window/time_away_section.h"

#include "host/logging.h"
#include "settings_window/settings_widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::settings_window {

TimeAwaySection::TimeAwaySection(host::AppOptions& options, const QString& detectionStatus,
                                 QWidget* parent)
    : QWidget(parent), m_options(options), m_detectionStatus(detectionStatus) {
    QVBoxLayout* column =
        optionsSectionColumn(this, "time-away-section", QStringLiteral("Time away"));

    m_countAsBreak = makeCheckBox("away-count-as-break-input",
                                  QStringLiteral("Count time away from the computer as a break"));
    column->addWidget(checkRow(
        this, m_countAsBreak,
        new HelpMarker(QStringLiteral("a long enough absence resets the sitting timer"),
                       QStringLiteral("Away at least a break's length (idle, screen locked or "
                                      "asleep): a fresh sitting interval starts when you are "
                                      "back, and no break follows at once."))));

    m_threshold =
        new NumberField("away-threshold-input", host::AppOptions::kMinAwayThresholdMinutes,
                        host::AppOptions::kMaxAwayThresholdMinutes);
    column->addWidget(numberRow(this, QStringLiteral("Away after"), m_threshold,
                                QStringLiteral("minutes without input"),
                                QStringLiteral("Away after N minutes without input")));

    m_status = makeNote(this, "away-detection-status");
    column->addWidget(m_status);

    connect(m_countAsBreak, &QCheckBox::toggled, this, [this](bool on) {
        // Without the m_rendering guard, render's setChecked would fire toggled and save the value
        // it just read.
        if (!m_rendering) saveCountAsBreak(on);
    });
    connect(m_threshold, &NumberField::committed, this, &TimeAwaySection::saveThreshold);
    connect(&m_options, &host::AppOptions::changed, this, &TimeAwaySection::render);
    render();
}

void TimeAwaySection::render() {
    m_rendering = true;
    m_countAsBreak->setChecked(m_options.countAwayAsBreak());
    m_threshold->showValue(m_options.awayThresholdMinutes());
    // The threshold only matters while time away counts as a break, so it is editable only then.
    m_threshold->setEnabled(m_options.countAwayAsBreak());
    m_status->setText(m_detectionStatus);
    m_rendering = false;
}

void TimeAwaySection::saveCountAsBreak(bool on) {
    const host::Status saved = m_options.setCountAwayAsBreak(on);
    if (!saved) return showFailure(saved.error);
    render();
}

void TimeAwaySection::saveThreshold() {
    const std::optional<int> minutes = typedMinutes(*m_threshold);
    // When the field gives no usable number, nothing is saved and render puts the stored minutes
    // back.
    if (!minutes) return render();
    const host::Status saved = m_options.setAwayThresholdMinutes(*minutes);
    if (!saved) return showFailure(saved.error);
    render();
}

void TimeAwaySection::showFailure(const QString& error) {
    qCWarning(lcSettings).noquote() << "time away options not saved:" << error;
    render();
    // Set after render, which resets the note to the detection text; reversing the two would lose
    // the message. It shows until the next render, such as one after an options change.
    m_status->setText(QStringLiteral("Could not save: %1").arg(error));
}

}  // namespace quorvel::settings_window
