/*
 * Turns the reminder fields' raw text into a consistent reminder schedule and tells the settings
 * page how to rewrite each field. runScheduleRules() reads the sitting interval, the count and the
 * leads, and clamps them to whole minutes under a cap taken from the sitting interval. It builds
 * strictly falling leads and picks a note: either the first validation message found, which
 * m_message keeps across calls for kMessageMemoryMs, or a summary. runReminderRules() adds the
 * enabled state and the custom sound's status, and toPreferenceChange() turns a schedule into
 * preference fields.
 */
#include "settings_window/reminder_schedule_editor.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel::settings_window {

namespace {

using model::kMaxReminderCount;
using model::kMaxReminderLeadMinutes;
constexpr int kShortestReminderLeadMinutes = 1;

const QString kVeryShortTimer = QStringLiteral(
    "Your sitting timer is very short, so reminders are locked to 1 minute and 1 reminder.");
const QString kReminderDisabled = QStringLiteral("Upcoming break reminder is disabled.");
const QString kCustomSoundMissing =
    QStringLiteral("Custom sound selected. Upload an audio file to enable it.");

// What is wrong with a typed value, checked in this order; the first that applies is reported.
enum class Fault { None, NotANumber, NotWhole, BelowMin, AboveMax };

// NaN is tested first because every comparison with NaN is false; an empty field reads as 0 and so
// reports BelowMin. Example: 2.5 within 1..5 gives NotWhole.
Fault faultOf(double value, int min, int max) {
    if (std::isnan(value)) return Fault::NotANumber;
    if (std::trunc(value) != value) return Fault::NotWhole;
    if (value < min) return Fault::BelowMin;
    if (value > max) return Fault::AboveMax;
    return Fault::None;
}

QString countMessage(double value, int min, int max) {
    switch (faultOf(value, min, max)) {
        case Fault::NotANumber:
            return QStringLiteral("Reminder count must be a whole number between %1 and %2.")
                .arg(min)
                .arg(max);
        case Fault::NotWhole:
            return QStringLiteral("Reminder count must be a whole number.");
        case Fault::BelowMin:
            return QStringLiteral("Reminder count cannot be lower than %1.").arg(min);
        case Fault::AboveMax:
            return QStringLiteral(
                       "Reminder count cannot be higher than %1 for the current sitting timer.")
                .arg(max);
        case Fault::None:
            break;
    }
    return {};
}

QString firstLeadMessage(double value, int min, int max) {
    switch (faultOf(value, min, max)) {
        case Fault::NotANumber:
            return QStringLiteral(
                       "First reminder must be a whole number between %1 and %2 minutes.")
                .arg(min)
                .arg(max);
        case Fault::NotWhole:
            return QStringLiteral("First reminder must be a whole number.");
        case Fault::BelowMin:
            return QStringLiteral("First reminder cannot be lower than %1 minute.").arg(min);
        case Fault::AboveMax:
            return QStringLiteral(
                       "First reminder cannot be higher than %1 minutes for the current sitting "
                       "timer.")
                .arg(max);
        case Fault::None:
            break;
    }
    return {};
}

// `number` is the reminder's place, 2 to 5.
QString furtherLeadMessage(int number, double value, int min, int max) {
    switch (faultOf(value, min, max)) {
        case Fault::NotANumber:
            return QStringLiteral("Reminder %1 must be a whole number between %2 and %3 minutes.")
                .arg(number)
                .arg(min)
                .arg(max);
        case Fault::NotWhole:
            return QStringLiteral("Reminder %1 must be a whole number.").arg(number);
        case Fault::BelowMin:
            return QStringLiteral(
                       "Reminder %1 must be at least %2 minute(s) and below the previous "
                       "reminder.")
                .arg(number)
                .arg(min);
        case Fault::AboveMax:
            return QStringLiteral(
                       "Reminder %1 must be at most %2 minute(s) and below the previous reminder.")
                .arg(number)
                .arg(max);
        case Fault::None:
            break;
    }
    return {};
}

// A typed value cut to a whole number (toward zero) and kept within low..high; a value that is
// no number takes the lowest.
int clampTruncated(double value, int low, int high) {
    // Example: 7.9 within 1..5 gives 5; -0.5 truncates to zero and is raised to 1.
    if (std::isnan(value)) return low;
    return static_cast<int>(std::clamp(std::trunc(value), double(low), double(high)));
}

// The sitting interval rounded to whole minutes decides how far ahead a reminder may fire.
int leadCapFor(double sittingMinutes) {
    // Example: 0.4 rounds to 0 and is raised to 1; 25.5 rounds to 26. The cap never falls below
    // one minute or exceeds kMaxReminderLeadMinutes.
    if (std::isnan(sittingMinutes)) return kShortestReminderLeadMinutes;
    return static_cast<int>(std::clamp(std::round(sittingMinutes),
                                       double(kShortestReminderLeadMinutes),
                                       double(kMaxReminderLeadMinutes)));
}

QString summaryOf(const ReminderSchedule& schedule) {
    // A cap of one minute allows only one schedule, so the fixed explanation replaces the list.
    if (schedule.leadCapMinutes <= 1) return kVeryShortTimer;
    const QString suffix =
        schedule.leadCapMinutes < kMaxReminderLeadMinutes
            ? QStringLiteral(" Max reminder lead for current sitting timer: %1m.")
                  .arg(schedule.leadCapMinutes)
            : QString();
    QStringList leads;
    for (const int lead : schedule.leads) leads << QStringLiteral("%1m").arg(lead);
    // Example: count 3 with leads 10, 5, 2 reads "3 reminders set at 10m, 5m, 2m before each
    // break.", with the cap suffix added only when the cap is below the maximum.
    if (schedule.count == 1) {
        return QStringLiteral("1 reminder set at %1 before each break.%2")
            .arg(leads.value(0), suffix);
    }
    return QStringLiteral("%1 reminders set at %2 before each break.%3")
        .arg(QString::number(schedule.count), leads.join(QStringLiteral(", ")), suffix);
}

}  // namespace

double readNumberField(const QString& text) {
    const QString trimmed = text.trimmed();
    // An empty field counts as 0, which the rules report as below the minimum rather than as no
    // number; text that doesn't parse, or that overflows to infinity such as "1e400", becomes NaN.
    if (trimmed.isEmpty()) return 0.0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::numeric_limits<double>::quiet_NaN();
    return value;
}

ReminderEditorResult ReminderScheduleEditor::runScheduleRules(const ReminderFields& fields,
                                                              qint64 nowMs) {
    ReminderEditorResult result;
    const double typedCount = readNumberField(fields.count);
    const double typedFirstLead = readNumberField(fields.firstLead);

    const int leadCap = leadCapFor(readNumberField(fields.sittingInterval));
    // Each reminder needs its own whole minute before the break, so there can be no more reminders
    // than minutes in the cap.
    const int highestCount = std::min(kMaxReminderCount, leadCap);

    // Only one message is kept: the count's comes first, then the first lead's, then each later
    // lead's in order.
    QString message = countMessage(typedCount, 1, highestCount);
    if (message.isEmpty()) message = firstLeadMessage(typedFirstLead, 1, leadCap);

    int count = clampTruncated(typedCount, 1, highestCount);
    // A first lead below the count leaves no room for the reminders after it: it is raised in
    // silence, and where the cap forbids that, the count gives way instead.
    int firstLead = clampTruncated(typedFirstLead, 1, leadCap);
    // Example: count 3 and first lead 2 under a cap of 10 raise the first lead to 3. The loop then
    // gives reminder 2 the range 2..2 and reminder 3 the range 1..1, so the leads are 3, 2, 1.
    if (firstLead < count) firstLead = count;
    if (firstLead > leadCap) {
        firstLead = leadCap;
        count = firstLead;
    }
    count = std::clamp(count, 1, firstLead);

    std::vector<int> leads{firstLead};
    int previous = firstLead;
    // Rows past the count are hidden and marked not to be rewritten; rows within it get their
    // clamped value and the range it was clamped to.
    for (int number = 2; number <= kMaxReminderCount; ++number) {
        NumberFieldRewrite& row = result.extraLeads[static_cast<std::size_t>(number - 2)];
        if (number > count) {
            row.visible = false;
            row.rewrite = false;
            continue;
        }
        // Each later reminder leaves at least one minute for every reminder still to follow.
        const int stillToFollow = count - number;
        const int lowest = std::max(1, stillToFollow + 1);
        const int highest = std::max(lowest, previous - 1);
        const double typed =
            readNumberField(fields.extraLeads[static_cast<std::size_t>(number - 2)]);
        if (message.isEmpty()) message = furtherLeadMessage(number, typed, lowest, highest);
        const int lead = clampTruncated(typed, lowest, highest);
        row.value = lead;
        row.min = lowest;
        row.max = highest;
        leads.push_back(lead);
        previous = lead;
    }

    result.count.value = count;
    result.count.min = 1;
    result.count.max = highestCount;
    result.firstLead.value = firstLead;
    // The first lead's lower bound follows the count, as the raise above does.
    result.firstLead.min = std::max(1, count);
    result.firstLead.max = leadCap;

    result.schedule.count = count;
    result.schedule.leads = std::move(leads);
    result.schedule.leadCapMinutes = leadCap;

    // A message stays on show for a while after the run that found it, even though the fields
    // already hold the values it was rewritten to; it gives way at the first run after that.
    if (!message.isEmpty()) {
        m_message = message;
        m_expiresAtMs = nowMs + kMessageMemoryMs;
    }
    // nowMs is compared with the expiry stored by an earlier call, so every call must take it from
    // the same clock. A new fault replaces the remembered one and restarts its time.
    if (!m_message.isEmpty() && nowMs < m_expiresAtMs) {
        result.note = m_message;
        result.noteIsError = true;
    } else {
        m_message.clear();
        m_expiresAtMs = 0;
        result.note = summaryOf(result.schedule);
        result.noteIsError = false;
    }
    return result;
}

ReminderEditorResult ReminderScheduleEditor::runReminderRules(const ReminderFields& fields,
                                                              qint64 nowMs) {
    ReminderEditorResult result = runScheduleRules(fields, nowMs);
    // The schedule rules run even when reminders are off, so the fields are still rewritten to
    // valid values.
    const bool enabled = fields.reminderEnabled;
    result.count.enabled = enabled;
    result.firstLead.enabled = enabled;
    for (NumberFieldRewrite& row : result.extraLeads) row.enabled = enabled;
    result.soundControlsEnabled = enabled;
    result.removeCustomSoundEnabled = enabled && fields.customSoundHeld;
    if (fields.customSoundSelected && !fields.customSoundHeld) {
        result.customSoundStatus = kCustomSoundMissing;
    }
    // The disabled note hides any remembered error without forgetting it; if reminders are
    // switched back on before it expires, the error shows again.
    if (!enabled) {
        result.note = kReminderDisabled;
        result.noteIsError = false;
    }
    return result;
}

model::Json ReminderScheduleEditor::toPreferenceChange(const ReminderSchedule& schedule) {
    model::Json extra = model::Json::array();
    // Example: leads 3, 2, 1 give count 3, first lead 3 and extra leads [2, 1]; an empty list
    // writes the one-minute floor as the first lead.
    for (std::size_t i = 1; i < schedule.leads.size(); ++i) extra.push_back(schedule.leads[i]);
    model::Json change = model::Json::object();
    change["breakReminderCount"] = schedule.count;
    change["breakReminderLeadMinutes"] =
        schedule.leads.empty() ? kShortestReminderLeadMinutes : schedule.leads.front();
    change["breakReminderExtraLeadMinutes"] = std::move(extra);
    return change;
}

}  // namespace quorvel::settings_window
