/*
 * Builds the Focus options and keeps them in step with host::AppOptions, writing each change
 * straight to it. Each check box toggle and the longest-hold commit call the matching AppOptions
 * setter. save() then redraws from the options; on failure it also logs and shows the error in the
 * status note. render() reads everything back from the options. It runs once on construction and
 * again whenever AppOptions emits changed, with m_rendering stopping its own setChecked calls from
 * being saved. Signals the desktop does not offer are shown unticked and disabled whatever the
 * stored choice.
 */
#include "settings_window/focus_section.h"

#include "host/logging.h"
#include "settings_window/settings_widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::settings_window {

namespace {
const QString kNotOffered = QStringLiteral("This desktop does not tell this.");
}  // namespace

FocusSection::FocusSection(host::AppOptions& options, FocusSignals offered, QWidget* parent)
    : QWidget(parent), m_options(options), m_offered(std::move(offered)) {
    QVBoxLayout* column = optionsSectionColumn(this, "focus-section", QStringLiteral("Focus"));

    m_hold = makeCheckBox("busy-hold-input",
                          QStringLiteral("Hold breaks while I'm presenting, in a call or in "
                                         "do-not-disturb"));
    column->addWidget(checkRow(
        this, m_hold,
        new HelpMarker(QStringLiteral("a due break waits until you are done"),
                       QStringLiteral("The break begins as soon as you are done, or when the "
                                      "longest hold has passed. The sitting time keeps "
                                      "counting. In strict mode no break waits."))));

    // The field's bounds come from the AppOptions limits.
    m_longest = new NumberField("busy-longest-hold-input", host::AppOptions::kMinLongestHoldMinutes,
                                host::AppOptions::kMaxLongestHoldMinutes);
    column->addWidget(numberRow(this, QStringLiteral("Hold for at most"), m_longest,
                                QStringLiteral("minutes"),
                                QStringLiteral("Hold for at most N minutes")));

    m_presenting = makeCheckBox("busy-presenting-input",
                                QStringLiteral("While presenting (another app full screen)"));
    m_inCall = makeCheckBox("busy-in-call-input",
                            QStringLiteral("In a call (another app uses the microphone)"));
    m_doNotDisturb = makeCheckBox("busy-dnd-input", QStringLiteral("In do-not-disturb"));
    for (QCheckBox* box : {m_presenting, m_inCall, m_doNotDisturb}) {
        column->addWidget(checkRow(this, box, nullptr));
    }

    m_status = makeNote(this, "busy-detection-status");
    column->addWidget(m_status);

    // One helper wires each box to its setter through a member pointer, captured by value in the
    // connection.
    const auto onToggle = [this](QCheckBox* box, host::Status (host::AppOptions::*set)(bool)) {
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
            // The setter's Status goes to save(); toggles caused by render() are not written back.
            if (!m_rendering) save((m_options.*set)(on));
        });
    };
    onToggle(m_hold, &host::AppOptions::setHoldWhenBusy);
    onToggle(m_presenting, &host::AppOptions::setHoldWhilePresenting);
    onToggle(m_inCall, &host::AppOptions::setHoldInCall);
    onToggle(m_doNotDisturb, &host::AppOptions::setHoldInDoNotDisturb);
    connect(m_longest, &NumberField::committed, this, &FocusSection::saveLongestHold);
    // The section also redraws when the options change from elsewhere.
    connect(&m_options, &host::AppOptions::changed, this, &FocusSection::render);
    render();
}

void FocusSection::render() {
    m_rendering = true;
    const bool on = m_options.holdWhenBusy();
    m_hold->setChecked(on);
    m_longest->showValue(m_options.longestHoldMinutes());
    // The longest-hold field, like the signal boxes below, is editable only while holding is on.
    m_longest->setEnabled(on);
    const struct {
        QCheckBox* box;
        bool offered;
        bool chosen;
    } signalsShown[] = {
        {m_presenting, m_offered.presenting, m_options.holdWhilePresenting()},
        {m_inCall, m_offered.inCall, m_options.holdInCall()},
        {m_doNotDisturb, m_offered.doNotDisturb, m_options.holdInDoNotDisturb()},
    };
    for (const auto& shown : signalsShown) {
        // A signal the desktop does not offer shows unticked: it can hold nothing here.
        shown.box->setChecked(shown.offered && shown.chosen);
        // A box is editable only when holding is on and the desktop offers that signal.
        shown.box->setEnabled(on && shown.offered);
        shown.box->setToolTip(shown.offered ? QString() : kNotOffered);
    }
    // The status is reset on every render, so a "Could not save" note lasts only until the next
    // redraw.
    m_status->setText(m_offered.status);
    m_rendering = false;
}

void FocusSection::save(const host::Status& saved) {
    // On success, a redraw is all that is needed.
    if (saved) return render();
    qCWarning(lcSettings).noquote() << "focus options not saved:" << saved.error;
    // render() first, because it rewrites the status; the error text set after it is what stays
    // visible.
    render();
    m_status->setText(QStringLiteral("Could not save: %1").arg(saved.error));
}

void FocusSection::saveLongestHold() {
    // When typedMinutes yields no value, render() puts the stored value back and nothing is
    // written.
    const std::optional<int> minutes = typedMinutes(*m_longest);
    if (!minutes) return render();
    save(m_options.setLongestHoldMinutes(*minutes));
}

}  // namespace quorvel::settings_window
