// The General tab: session lengths, the smart coach, the reminder schedule, the early break,
// strict mode, motivation, the bypass counter and the quick setup replay.
#include "settings_window/settings_page.h"
#include "settings_window/settings_rules.h"
#include "settings_window/settings_widgets.h"
#include "ui_common/class_flag.h"
#include "ui_common/widget_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::settings_window {

namespace {
QCheckBox* makeCheck(const char* id, const QString& caption) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(id));
    return box;
}
QLabel* sectionHeading(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setProperty("section-heading", true);
    ui::markHeading(label);
    return label;
}
}  // namespace

void SettingsPage::buildGeneralTab(QVBoxLayout* content) {
    QWidget* host = content->parentWidget();
    content->addWidget(sectionHeading(host, QStringLiteral("Sessions")));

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

    m_personalizationEnabled = makeCheck("smart-break-personalization-enabled-input",
                                         QStringLiteral("Smart break personalization"));
    content->addWidget(checkRow(
        host, m_personalizationEnabled,
        new HelpMarker(QStringLiteral("adapt breaks to how often you complete them"),
                       QStringLiteral("Coach-like adaptation: when you skip often, breaks become "
                                      "lighter and routines shorter to improve follow-through."))));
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
    m_manualBreakEnabled = makeCheck("manual-break-start-enabled-input",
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
    m_strictMode = makeCheck("strict-mode-input", QStringLiteral("Strict mode"));
    content->addWidget(checkRow(
        host, m_strictMode,
        new HelpMarker(QStringLiteral("block quitting and settings during breaks"),
                       QStringLiteral("During breaks, strict mode blocks quitting, settings "
                                      "access, and common bypass shortcuts."))));
    m_motivation =
        makeCheck("break-motivation-enabled-input", QStringLiteral("Motivational break messages"));
    content->addWidget(checkRow(
        host, m_motivation,
        new HelpMarker(QStringLiteral("a short encouraging message on each break"),
                       QStringLiteral("Shows a short, encouraging message on each break to "
                                      "support healthier habits."))));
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
    buildUpdatePanel(content);

    // Changes.
    connect(m_sittingInterval, &NumberField::committed, this, [this]() {
        runReminderRules();
        runEarlyBreakRules();
        applyControls();
    });
    connect(m_breakLength, &NumberField::committed, this, &SettingsPage::applyControls);
    connect(m_personalizationEnabled, &QCheckBox::toggled, this, [this]() {
        if (m_rendering) return;
        runPersonalizationRules();
        applyControls();
    });
    connect(m_personalizationMode, &QComboBox::activated, this, [this]() {
        runPersonalizationRules();
        applyControls();
    });
    connect(m_manualBreakEnabled, &QCheckBox::toggled, this, [this]() {
        if (m_rendering) return;
        runEarlyBreakRules();
        applyControls();
    });
    connect(m_manualBreakThreshold, &NumberField::committed, this, [this]() {
        runEarlyBreakRules();
        applyControls();
    });
    for (QCheckBox* box : {m_strictMode, m_motivation}) {
        connect(box, &QCheckBox::toggled, this, &SettingsPage::applyControls);
    }
    connect(m_resetBypass, &QPushButton::clicked, m_controller,
            &SettingsController::resetBypassCounter);
    connect(m_replayOnboarding, &QPushButton::clicked, m_controller,
            &SettingsController::replayQuickSetup);
}

void SettingsPage::buildScheduleFields(QVBoxLayout* content) {
    QWidget* host = content->parentWidget();
    m_reminderEnabled =
        makeCheck("break-reminder-enabled-input", QStringLiteral("Upcoming break reminder"));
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
        m_extraLeads[i] = new NumberField(kIds[i], 1, 29 - static_cast<int>(i));
        m_extraRows[i] =
            settingRow(host, QString::fromLatin1(kCaptions[i]), m_extraLeads[i]);
        m_extraRows[i]->setObjectName(QString::fromLatin1(kIds[i]) + QStringLiteral("-row"));
        m_extraRows[i]->hide();
        content->addWidget(m_extraRows[i]);
    }
    m_scheduleStatus = makeNote(host, "break-reminder-schedule-status");
    content->addWidget(m_scheduleStatus);

    const auto scheduleChanged = [this]() {
        if (m_rendering) return;
        runReminderRules();
        applyControls();
    };
    connect(m_reminderEnabled, &QCheckBox::toggled, this, scheduleChanged);
    for (NumberField* field : {m_reminderLead, m_reminderCount}) {
        connect(field, &NumberField::committed, this, scheduleChanged);
    }
    for (NumberField* field : m_extraLeads) {
        connect(field, &NumberField::committed, this, scheduleChanged);
    }
}

void SettingsPage::runReminderRules() {
    ReminderFields fields;
    fields.sittingInterval = m_sittingInterval->text();
    fields.reminderEnabled = m_reminderEnabled->isChecked();
    fields.firstLead = m_reminderLead->text();
    fields.count = m_reminderCount->text();
    for (std::size_t i = 0; i < m_extraLeads.size(); ++i) {
        fields.extraLeads[i] = m_extraLeads[i]->text();
    }
    fields.customSoundSelected = m_sound->currentData().toString() == QLatin1String("custom");
    fields.customSoundHeld = !m_customSoundDataUrl.isEmpty();
    const ReminderEditorResult result =
        m_schedule.runReminderRules(fields, m_services.clock.nowMs());
    m_lastSchedule = result.schedule;

    const auto rewrite = [](NumberField* field, const NumberFieldRewrite& r) {
        field->setEnabled(r.enabled);
        if (!r.rewrite) return;
        field->setBounds(r.min, r.max);
        field->showValue(r.value);
    };
    rewrite(m_reminderCount, result.count);
    rewrite(m_reminderLead, result.firstLead);
    for (std::size_t i = 0; i < m_extraLeads.size(); ++i) {
        m_extraRows[i]->setVisible(result.extraLeads[i].visible);
        rewrite(m_extraLeads[i], result.extraLeads[i]);
    }
    ui::setAnnouncedText(m_scheduleStatus, result.note);
    ui::setClassFlag(m_scheduleStatus, "is-error", result.noteIsError);

    for (QWidget* control : std::initializer_list<QWidget*>{m_sound, m_customSoundFile,
                                                            m_volumeRange, m_volume}) {
        control->setEnabled(result.soundControlsEnabled);
    }
    m_clearCustomSound->setEnabled(result.removeCustomSoundEnabled);
    if (result.customSoundStatus) {
        ui::setAnnouncedText(m_customSoundStatus, *result.customSoundStatus);
    } else {
        refreshCustomSoundNote();
    }
}

void SettingsPage::runEarlyBreakRules() {
    const EarlyBreakRules rules =
        earlyBreakRules(m_sittingInterval->number(), m_manualBreakThreshold->number(),
                        m_manualBreakEnabled->isChecked());
    m_manualBreakThreshold->setBounds(rules.min, rules.max);
    m_manualBreakThreshold->showValue(rules.threshold);
    m_manualBreakThreshold->setEnabled(rules.fieldEnabled);
    ui::setTextIfChanged(m_manualBreakStatus, rules.note);
}

void SettingsPage::runPersonalizationRules() {
    const bool enabled = m_personalizationEnabled->isChecked();
    m_personalizationMode->setEnabled(enabled);
    ui::setTextIfChanged(
        m_personalizationStatus,
        personalizationNote(enabled,
                            personalizationMode(m_personalizationMode->currentData().toString())));
}

}  // namespace quorvel::settings_window
