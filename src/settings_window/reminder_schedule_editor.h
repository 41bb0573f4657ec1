#pragma once

#include "model/preferences.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// The reminder schedule editor: the General-tab group that sets how many upcoming-break reminders
// sound before each break and how many minutes ahead each one fires. It keeps the fields
// consistent with each other and with the sitting interval, says what it rewrote in a status
// note, and hands the page the schedule to save. No widgets: the page reads the fields' texts,
// runs the rules and writes back what they return.
namespace quorvel::settings_window {

// The texts of the fields as the user left them (number fields are free text; an empty field
// reads as 0, a text that is not a number reads as not-a-number).
struct ReminderFields {
    QString sittingInterval;            // sitting-interval-input
    bool reminderEnabled = true;        // break-reminder-enabled-input
    QString firstLead;                  // break-reminder-lead-input
    QString count;                      // break-reminder-count-input
    std::array<QString, 4> extraLeads;  // break-reminder-lead-2-input .. -5-input
    bool customSoundSelected = false;   // the sound choice is "custom"
    bool customSoundHeld = false;       // a custom sound is loaded
};

// What one number field is rewritten to.
struct NumberFieldRewrite {
    bool visible = true;  // rows of reminders 2-5 hide above the count
    bool rewrite = true;  // false: a hidden row keeps its field's text (and bounds) as they are
    int value = 0;
    int min = 0;
    int max = 0;
    bool enabled = true;
};

struct ReminderSchedule {
    int count = 1;
    std::vector<int> leads;  // count entries, first lead first, strictly decreasing
    int leadCapMinutes = 1;
};

struct ReminderEditorResult {
    ReminderSchedule schedule;
    NumberFieldRewrite count;
    NumberFieldRewrite firstLead;
    std::array<NumberFieldRewrite, 4> extraLeads;
    QString note;              // break-reminder-schedule-status
    bool noteIsError = false;  // class "is-error"
    // Availability (reminder rules): while the reminder checkbox is off the reminder fields,
    // the sound choice, the custom sound chooser and both volume controls are disabled.
    bool soundControlsEnabled = true;
    bool removeCustomSoundEnabled = true;  // off, or no custom sound held: disabled
    // Set only when the custom sound status must read
    // "Custom sound selected. Upload an audio file to enable it."; otherwise the page shows
    // the status's ordinary text.
    std::optional<QString> customSoundStatus;
};

// Reads a number field: empty (after trimming) is 0, a text that is not a number is NaN. An
// infinite value ("inf", "1e999") is no number a field can hold and reads as NaN too.
double readNumberField(const QString& text);

class ReminderScheduleEditor {
public:
    static constexpr qint64 kMessageMemoryMs = 5000;

    // The schedule rules alone.
    ReminderEditorResult runScheduleRules(const ReminderFields& fields, qint64 nowMs);
    // The schedule rules plus availability and the disabled note.
    ReminderEditorResult runReminderRules(const ReminderFields& fields, qint64 nowMs);
    // How the schedule maps onto the preferences: breakReminderCount, breakReminderLeadMinutes,
    // breakReminderExtraLeadMinutes.
    static model::Json toPreferenceChange(const ReminderSchedule& schedule);

private:
    // The last validation message and when it gives way to the summary (empty: none).
    QString m_message;
    qint64 m_expiresAtMs = 0;
};

}  // namespace quorvel::settings_window
