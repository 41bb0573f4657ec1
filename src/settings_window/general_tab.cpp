/*
 * Builds the General tab's session, reminder, early-break and break controls, turns them into a
 * preferences change, and hosts the update panel plus any added option sections. render() fills
 * every control from Preferences with m_rendering raised, then reapplies the early-break and
 * personalization rules and renders the update panel. User edits run those rules and call
 * reportChange, which emits changed with collect() unless a render is in progress. Reminder edits
 * emit reminderInputsEdited. reminderFields() hands out the raw field texts, and
 * showReminderRules() applies a ReminderEditorResult to the fields and the schedule note.
 */
#include "settings_window/general_tab.h"

#include "settings_window/app_update_panel.h"
#include "settings_window/settings_rules.h"
#include "settings_window/settings_widgets.h"
#include "ui_common/class_flag.h"
#include "ui_common/widget_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace quorvel::settings_window {

GeneralTab::GeneralTab(UpdateChecker::Services updates, QWidget* parent) : QWidget(parent) {
    QVBoxLayout* content = tabColumn(this);
    QWidget* host = this;
    content->addWidget(sectionHeading(host, QStringLiteral("Sessions")));

    // The sitting interval accepts 30 to 120 minutes.
    m_sittingInterval = new NumberField("sitting-interval-input", 30, 120);
    content->addWidget(settingRow(
        host, QStringLiteral("Sitting interval (minutes)"), m_sittingInterval,
        new HelpMarker(QStringLiteral("how long you sit before each break"),
                       QStringLiteral("How long each work session lasts before an enforced break "
                                      "begins."))));
    m_breakLength = new NumberField("break-length-input", 1, 30);
    content->addWidget(settingRow(
        host, QStringLiteral("Break length (minutes)"), m_breakLength,
        new HelpMarker(QStringLiteral("how long each break lasts"),
                       QStringLiteral("Total break duration shown on the break screen before work "
                                      "can resume."))));

    m_personalizationEnabled = makeCheckBox("smart-break-personalization-enabled-input",
                                            QStringLiteral("Smart break personalization"));
    content->addWidget(checkRow(
        host, m_personalizationEnabled,
        new HelpMarker(QStringLiteral("adapt breaks to how often you complete them"),
                       QStringLiteral("Coach-like adaptation: when you skip often, breaks become "
                                      "lighter and routines shorter to improve follow-through."))));
    // Each item's data is the stored mode string: render() finds the item by it and collect()
    // reads it back.
    m_personalizationMode = new QComboBox;
    m_personalizationMode->setObjectName(QStringLiteral("smart-break-personalization-mode-input"));
    m_personalizationMode->addItem(QStringLiteral("Balanced coach (recommended)"),
                                   QStringLiteral("balanced"));
    m_personalizationMode->addItem(QStringLiteral("Recovery focused"), QStringLiteral("recovery"));
    m_personalizationMode->addItem(QStringLiteral("Challenge focused"),
                                   QStringLiteral("challenge"));
    content->addWidget(settingRow(
        host, QStringLiteral("Personalization mode"), m_personalizationMode,
        new HelpMarker(QStringLiteral("how the coach adjusts your breaks"),
                       QStringLiteral("Balanced is recommended. Recovery favors shorter break "
                                      "plans. Challenge favors longer plans when consistency is "
                                      "high."))));
    m_personalizationStatus = makeNote(host, "smart-break-personalization-status");
    content->addWidget(m_personalizationStatus);

    content->addWidget(sectionHeading(host, QStringLiteral("Reminders")));
    buildScheduleFields(content);

    content->addWidget(sectionHeading(host, QStringLiteral("Early break")));
    m_manualBreakEnabled = makeCheckBox("manual-break-start-enabled-input",
                                        QStringLiteral("Allow early manual break start"));
    content->addWidget(checkRow(
        host, m_manualBreakEnabled,
        new HelpMarker(QStringLiteral("show Start break now near the end of a sitting interval"),
                       QStringLiteral("When enabled, a Start break now button appears once "
                                      "remaining sitting time is below your threshold."))));
    m_manualBreakThreshold = new NumberField("manual-break-start-threshold-input", 1, 30);
    content->addWidget(settingRow(
        host, QStringLiteral("Early break threshold (minutes remaining)"), m_manualBreakThreshold,
        new HelpMarker(QStringLiteral("when Start break now appears"),
                       QStringLiteral("Set from 1 to 30 minutes. It cannot be higher than your "
                                      "current sitting timer."))));
    m_manualBreakStatus = makeNote(host, "manual-break-start-status");
    content->addWidget(m_manualBreakStatus);

    content->addWidget(sectionHeading(host, QStringLiteral("Breaks")));
    m_strictMode = makeCheckBox("strict-mode-input", QStringLiteral("Strict mode"));
    content->addWidget(checkRow(
        host, m_strictMode,
        new HelpMarker(QStringLiteral("block quitting and settings during breaks"),
                       QStringLiteral("During breaks, strict mode blocks quitting, settings "
                                      "access, and common bypass shortcuts."))));
    m_motivation = makeCheckBox("break-motivation-enabled-input",
                                QStringLiteral("Motivational break messages"));
    content->addWidget(checkRow(
        host, m_motivation,
        new HelpMarker(QStringLiteral("a short encouraging message on each break"),
                       QStringLiteral("Shows a short, encouraging message on each break to "
                                      "support healthier habits."))));
    // Starts at zero attempts with the reset button disabled until showBypassAttempts reports a
    // positive count.
    m_bypassNote = makeNote(host, "strict-mode-bypass-attempts", bypassAttemptsNote(0));
    content->addWidget(m_bypassNote);
    m_resetBypass = ui::makeButton(host, "reset-bypass-counter-btn",
                                   QStringLiteral("Reset bypass counter"), "btn-secondary");
    m_resetBypass->setEnabled(false);
    content->addWidget(m_resetBypass, 0, Qt::AlignLeft);
    m_replayOnboarding = ui::makeButton(host, "replay-onboarding-btn",
                                        QStringLiteral("Replay quick setup"), "btn-secondary");
    content->addWidget(m_replayOnboarding, 0, Qt::AlignLeft);
    content->addWidget(makeNote(host, "replay-onboarding-note",
                                QStringLiteral("Reopen the first-run 2-minute setup any time.")));
    // The update panel is added last before the stretch; addOptionsSection inserts new sections
    // just above it by its index.
    m_updates = new AppUpdatePanel(std::move(updates), host);
    content->addWidget(m_updates);
    content->addStretch(1);

    // Changes.
    connect(m_sittingInterval, &NumberField::committed, this, [this]() {
        // The sitting interval counts as a reminder input and bounds the early-break threshold, so
        // it notifies and re-runs those rules. It has no m_rendering check of its own and relies
        // on reportChange to drop changes made while rendering.
        emit reminderInputsEdited();
        runEarlyBreakRules();
        reportChange();
    });
    connect(m_breakLength, &NumberField::committed, this, &GeneralTab::reportChange);
    connect(m_personalizationEnabled, &QCheckBox::toggled, this, [this]() {
        // setChecked in render() fires toggled, so the handler returns early then.
        // QComboBox::activated below fires only on a user choice and needs no guard.
        if (m_rendering) return;
        runPersonalizationRules();
        reportChange();
    });
    connect(m_personalizationMode, &QComboBox::activated, this, [this]() {
        runPersonalizationRules();
        reportChange();
    });
    connect(m_manualBreakEnabled, &QCheckBox::toggled, this, [this]() {
        if (m_rendering) return;
        runEarlyBreakRules();
        reportChange();
    });
    connect(m_manualBreakThreshold, &NumberField::committed, this, [this]() {
        runEarlyBreakRules();
        reportChange();
    });
    // These toggles rely on the guard inside reportChange.
    for (QCheckBox* box : {m_strictMode, m_motivation}) {
        connect(box, &QCheckBox::toggled, this, &GeneralTab::reportChange);
    }
    connect(m_updates, &AppUpdatePanel::changed, this, &GeneralTab::reportChange);
    connect(m_resetBypass, &QPushButton::clicked, this, &GeneralTab::resetBypassRequested);
    connect(m_replayOnboarding, &QPushButton::clicked, this,
            &GeneralTab::replayQuickSetupRequested);
}

void GeneralTab::render(const model::Preferences& p) {
    m_rendering = true;
    m_sittingInterval->showValue(p.sittingIntervalMinutes);
    m_breakLength->showValue(p.breakLengthMinutes);
    m_personalizationEnabled->setChecked(p.smartBreakPersonalizationEnabled);
    // findData gives -1 for an unknown stored mode; max turns that into index 0, "Balanced coach".
    m_personalizationMode->setCurrentIndex(std::max(
        0, m_personalizationMode->findData(QString::fromStdString(p.smartBreakPersonalizationMode))));
    m_reminderEnabled->setChecked(p.breakReminderEnabled);
    m_reminderLead->showValue(p.breakReminderLeadMinutes);
    m_reminderCount->showValue(p.breakReminderCount);
    // Fields beyond the stored list show 1. Example: with two stored extra leads, the fourth and
    // fifth reminder fields show 1.
    for (std::size_t i = 0; i < m_extraLeads.size(); ++i) {
        m_extraLeads[i]->showValue(i < p.breakReminderExtraLeadMinutes.size()
                                       ? p.breakReminderExtraLeadMinutes[i]
                                       : 1);
    }
    m_manualBreakEnabled->setChecked(p.manualBreakStartEnabled);
    m_manualBreakThreshold->showValue(p.manualBreakStartThresholdMinutes);
    m_strictMode->setChecked(p.strictMode);
    m_motivation->setChecked(p.breakMotivationEnabled);
    // The rules run after every value is shown, so the threshold is checked against the sitting
    // interval just loaded.
    runEarlyBreakRules();
    runPersonalizationRules();
    // Runs inside the rendering window, so any changed the panel emits here is dropped by
    // reportChange.
    m_updates->render(p);
    m_rendering = false;
}

model::Json GeneralTab::collect() const {
    // A field whose number() is NaN is sent as 0.
    const auto number = [](const NumberField* field) {
        const double value = field->number();
        return std::isnan(value) ? 0.0 : value;
    };
    // Of the reminder settings only breakReminderEnabled is part of this change; leads and count
    // are not collected here.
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
    };
    // Adds the update panel's updateAutoCheckEnabled key.
    change.update(m_updates->collect());
    return change;
}

void GeneralTab::reportChange() {
    if (!m_rendering) emit changed(collect());
}

void GeneralTab::addOptionsSection(QWidget* section) {
    // If the layout is not a QVBoxLayout or the update panel is not in it, the section is silently
    // not added.
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    const int at = column ? column->indexOf(m_updates) : -1;
    if (at < 0) return;
    section->setParent(this);
    // Each section goes right above the update panel. Adding A then B gives A, B, updates: A moves
    // the panel to at+1, and B is inserted there.
    column->insertWidget(at, section);
}

void GeneralTab::showBypassAttempts(std::int64_t count) {
    ui::setTextIfChanged(m_bypassNote, bypassAttemptsNote(count));
    // Reset is only possible when there is something to reset.
    m_resetBypass->setEnabled(count > 0);
}

void GeneralTab::buildScheduleFields(QVBoxLayout* content) {
    QWidget* host = this;
    m_reminderEnabled =
        makeCheckBox("break-reminder-enabled-input", QStringLiteral("Upcoming break reminder"));
    content->addWidget(checkRow(
        host, m_reminderEnabled,
        new HelpMarker(QStringLiteral("a heads-up before each break"),
                       QStringLiteral("Shows a short heads-up before your next break starts."))));
    m_reminderLead = new NumberField("break-reminder-lead-input", 1, 30);
    content->addWidget(settingRow(
        host, QStringLiteral("First reminder (minutes before break)"), m_reminderLead,
        new HelpMarker(QStringLiteral("minutes before the break of the first reminder"),
                       QStringLiteral("Set the first alarm between 1 and 30 minutes. It cannot be "
                                      "higher than your sitting timer."))));
    m_reminderCount = new NumberField("break-reminder-count-input", 1, 5);
    content->addWidget(settingRow(
        host, QStringLiteral("Reminder count"), m_reminderCount,
        new HelpMarker(QStringLiteral("how many reminders sound before each break"),
                       QStringLiteral("Choose 1 to 5 alarms. Additional reminders must be at least "
                                      "1 minute apart and lower than the one above."))));
    static constexpr const char* kIds[] = {"break-reminder-lead-2-input",
                                           "break-reminder-lead-3-input",
                                           "break-reminder-lead-4-input",
                                           "break-reminder-lead-5-input"};
    static constexpr const char* kCaptions[] = {"Second reminder (minutes before break)",
                                                "Third reminder (minutes before break)",
                                                "Fourth reminder (minutes before break)",
                                                "Fifth reminder (minutes before break)"};
    for (std::size_t i = 0; i < m_extraLeads.size(); ++i) {
        // The upper bound drops by one per row: 29, 28, 27 and 26 for the second to fifth
        // reminder. These are only starting bounds; showReminderRules can rewrite them.
        m_extraLeads[i] = new NumberField(kIds[i], 1, 29 - static_cast<int>(i));
        m_extraRows[i] =
            settingRow(host, QString::fromLatin1(kCaptions[i]), m_extraLeads[i]);
        m_extraRows[i]->setObjectName(QString::fromLatin1(kIds[i]) + QStringLiteral("-row"));
        // Extra rows start hidden; showReminderRules shows each one according to its result.
        m_extraRows[i]->hide();
        content->addWidget(m_extraRows[i]);
    }
    m_scheduleStatus = makeNote(host, "break-reminder-schedule-status");
    content->addWidget(m_scheduleStatus);

    const auto scheduleChanged = [this]() {
        // Guards against toggles and commits caused by render().
        if (m_rendering) return;
        emit reminderInputsEdited();
        reportChange();
    };
    connect(m_reminderEnabled, &QCheckBox::toggled, this, scheduleChanged);
    for (NumberField* field : {m_reminderLead, m_reminderCount}) {
        connect(field, &NumberField::committed, this, scheduleChanged);
    }
    for (NumberField* field : m_extraLeads) {
        connect(field, &NumberField::committed, this, scheduleChanged);
    }
}

ReminderFields GeneralTab::reminderFields() const {
    ReminderFields fields;
    // Raw texts rather than parsed numbers, so the rules also see empty or partly typed input.
    fields.sittingInterval = m_sittingInterval->text();
    fields.reminderEnabled = m_reminderEnabled->isChecked();
    fields.firstLead = m_reminderLead->text();
    fields.count = m_reminderCount->text();
    for (std::size_t i = 0; i < m_extraLeads.size(); ++i) {
        fields.extraLeads[i] = m_extraLeads[i]->text();
    }
    return fields;
}

void GeneralTab::showReminderRules(const ReminderEditorResult& result) {
    const auto rewrite = [](NumberField* field, const NumberFieldRewrite& r) {
        // The enabled state is always applied; bounds and value only when the result asks for a
        // rewrite.
        field->setEnabled(r.enabled);
        if (!r.rewrite) return;
        field->setBounds(r.min, r.max);
        field->showValue(r.value);
    };
    rewrite(m_reminderCount, result.count);
    rewrite(m_reminderLead, result.firstLead);
    for (std::size_t i = 0; i < m_extraLeads.size(); ++i) {
        // Row visibility is set before the field inside it is rewritten.
        m_extraRows[i]->setVisible(result.extraLeads[i].visible);
        rewrite(m_extraLeads[i], result.extraLeads[i]);
    }
    ui::setAnnouncedText(m_scheduleStatus, result.note);
    ui::setClassFlag(m_scheduleStatus, "is-error", result.noteIsError);
}

void GeneralTab::runEarlyBreakRules() {
    const EarlyBreakRules rules =
        earlyBreakRules(m_sittingInterval->number(), m_manualBreakThreshold->number(),
                        m_manualBreakEnabled->isChecked());
    // The threshold field is redrawn from the rules each time: bounds, then the value they chose,
    // then whether it is editable.
    m_manualBreakThreshold->setBounds(rules.min, rules.max);
    m_manualBreakThreshold->showValue(rules.threshold);
    m_manualBreakThreshold->setEnabled(rules.fieldEnabled);
    ui::setTextIfChanged(m_manualBreakStatus, rules.note);
}

void GeneralTab::runPersonalizationRules() {
    const bool enabled = m_personalizationEnabled->isChecked();
    // The mode is editable only while personalization is on; the note reflects both the switch and
    // the mode.
    m_personalizationMode->setEnabled(enabled);
    ui::setTextIfChanged(
        m_personalizationStatus,
        personalizationNote(enabled,
                            personalizationMode(m_personalizationMode->currentData().toString())));
}

}  // namespace quorvel::settings_window
