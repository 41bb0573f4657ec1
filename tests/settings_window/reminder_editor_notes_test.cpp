/*
 * Tests the note and rules of the reminder schedule editor. ReminderNoteTest runs
 * `runScheduleRules` as the page does and writes the result back with `writeBack`, so each later
 * run sees corrected fields. The editor remembers an error message for `kMessageMemoryMs` after
 * the run that found it, and runs inside that window still show it even when the fields have
 * become valid. `runReminderRules` adds the checkbox and custom sound: control availability, the
 * custom sound status and the disabled note. `toPreferenceChange` maps the computed schedule onto
 * the JSON change that is saved.
 */
#include "reminder_editor_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel::testing;
using quorvel::settings_window::NumberFieldRewrite;
using quorvel::settings_window::readNumberField;
using quorvel::settings_window::ReminderEditorResult;
using quorvel::settings_window::ReminderFields;
using quorvel::settings_window::ReminderSchedule;
using quorvel::settings_window::ReminderScheduleEditor;

namespace {
// One editor serves every run in a test because it holds the remembered message; a new editor
// would start with none.
class ReminderNoteTest : public ::testing::Test {
protected:
    ReminderScheduleEditor editor;
    ReminderFields fields;
    ReminderEditorResult result;

    // One run as the page does it: the rules, then the rewritten values into the fields.
    void runAt(qint64 nowMs) {
        // The write-back lets the next run see the corrected values, as the page would.
        result = editor.runScheduleRules(fields, nowMs);
        writeBack(fields, result);
    }
};

TEST_F(ReminderNoteTest, WorkedExampleShowsTheMessageForFiveSeconds) {
    // Worked: on a 55-minute timer with 3 reminders and a first lead of 10, reminder 2 must be
    // below 10, so it becomes 9 and reminder 3 becomes 8. Only reminder 2's message is shown.
    fields = fieldsOf("55", "3", "10", {"10", "10", "10", "10"});
    const QString message =
        "Reminder 2 must be at most 9 minute(s) and below the previous reminder.";
    const QString summary = "3 reminders set at 10m, 9m, 8m before each break.";

    runAt(kStart);
    EXPECT_EQ(result.note, message);
    EXPECT_TRUE(result.noteIsError);
    EXPECT_EQ(fields.extraLeads[0], "9");
    EXPECT_EQ(fields.extraLeads[1], "8");

    // The fields now hold allowed values, yet the message stays until its time is up.
    runAt(kStart + ReminderScheduleEditor::kMessageMemoryMs - 1);
    EXPECT_EQ(result.note, message);
    EXPECT_TRUE(result.noteIsError);
    EXPECT_EQ(result.schedule.leads, (std::vector<int>{10, 9, 8}));

    runAt(kStart + ReminderScheduleEditor::kMessageMemoryMs);
    EXPECT_EQ(result.note, summary);
    EXPECT_FALSE(result.noteIsError);

    // Once forgotten it does not come back.
    runAt(kStart + ReminderScheduleEditor::kMessageMemoryMs + 1);
    EXPECT_EQ(result.note, summary);
}

TEST_F(ReminderNoteTest, ShortFirstReminderThenSummaryWithCap) {
    // A first lead of 25 is clamped to the 20-minute timer. Unlike the 55-minute case above, the
    // summary then adds the lead cap.
    fields = fieldsOf("20", "1", "25");
    runAt(kStart);
    EXPECT_EQ(result.note,
              "First reminder cannot be higher than 20 minutes for the current sitting timer.");
    EXPECT_EQ(fields.firstLead, "20");
    runAt(kStart + 5000);
    EXPECT_EQ(result.note,
              "1 reminder set at 20m before each break. Max reminder lead for current sitting "
              "timer: 20m.");
    EXPECT_FALSE(result.noteIsError);
}

TEST_F(ReminderNoteTest, VeryShortTimerOnceTheMessageIsGone) {
    // A 1-minute timer forces both the count and the first lead to 1. Once the message is
    // forgotten, the very-short note takes the summary's place.
    fields = fieldsOf("1", "5", "5");
    runAt(kStart);
    EXPECT_EQ(result.note, "Reminder count cannot be higher than 1 for the current sitting timer.");
    EXPECT_EQ(fields.count, "1");
    EXPECT_EQ(fields.firstLead, "1");
    runAt(kStart + 5000);
    EXPECT_EQ(result.note, kVeryShort);
    EXPECT_FALSE(result.noteIsError);
}

// A newer message replaces the older one and starts its own five seconds.
TEST_F(ReminderNoteTest, NewerMessageReplacesAndRestartsTheMemory) {
    // A count of 7 is clamped to 5 at +0. The first-lead message found at +3000 replaces it and
    // runs its own five seconds: still shown at +7999, gone at +8000.
    fields = fieldsOf("55", "7", "10");
    runAt(kStart);
    EXPECT_EQ(result.note, "Reminder count cannot be higher than 5 for the current sitting timer.");

    fields.firstLead = "0";
    runAt(kStart + 3000);
    EXPECT_EQ(result.note, "First reminder cannot be lower than 1 minute.");
    EXPECT_TRUE(result.noteIsError);

    runAt(kStart + 7999);
    EXPECT_EQ(result.note, "First reminder cannot be lower than 1 minute.");
    EXPECT_TRUE(result.noteIsError);

    runAt(kStart + 8000);
    EXPECT_FALSE(result.noteIsError);
    // The summary shows the first lead as 5, with five whole-minute leads descending to 1.
    EXPECT_EQ(result.note, "5 reminders set at 5m, 4m, 3m, 2m, 1m before each break.");
}

// The message is judged at each run only: a run long after the message was found, with the
// fields still wrong, finds and shows it afresh.
TEST_F(ReminderNoteTest, AWrongFieldStillWrongAfterTheMemoryIsReportedAgain) {
    // No write-back here, so the wrong count stays in the fields. A run 60 seconds later, well
    // past the memory, finds the whole-number error again.
    ReminderFields wrong = fieldsOf("55", "2.5", "10", {"5"});
    result = editor.runScheduleRules(wrong, kStart);
    EXPECT_TRUE(result.noteIsError);
    result = editor.runScheduleRules(wrong, kStart + 60'000);
    EXPECT_EQ(result.note, "Reminder count must be a whole number.");
    EXPECT_TRUE(result.noteIsError);
}

// ---------------------------------------------------------------------------------------------
// The reminder rules: availability and the disabled note.

TEST(ReminderScheduleEditorTest, AvailabilityFollowsCheckboxAndCustomSound) {
    struct Case {
        const char* name;
        bool enabled;
        bool customSelected;
        bool customHeld;
        bool removeEnabled;
        std::optional<QString> customStatus;
    };
    // Remove is enabled only when the reminder is on and a custom sound is held. The missing-sound
    // status shows whenever custom is chosen with nothing held, whether the reminder is on or off.
    const std::vector<Case> cases = {
        {"on, preset sound, nothing held", true, false, false, false, std::nullopt},
        {"on, preset sound, custom held", true, false, true, true, std::nullopt},
        {"on, custom chosen and held", true, true, true, true, std::nullopt},
        {"on, custom chosen, nothing held", true, true, false, false, kCustomSoundMissing},
        {"off, custom held", false, false, true, false, std::nullopt},
        {"off, custom chosen, nothing held", false, true, false, false, kCustomSoundMissing},
        {"off, custom chosen and held", false, true, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReminderFields fields = fieldsOf("55", "3", "10", {"6", "2"});
        fields.reminderEnabled = c.enabled;
        fields.customSoundSelected = c.customSelected;
        fields.customSoundHeld = c.customHeld;
        ReminderScheduleEditor editor;
        const ReminderEditorResult result = editor.runReminderRules(fields, kStart);
        EXPECT_EQ(result.soundControlsEnabled, c.enabled);
        EXPECT_EQ(result.removeCustomSoundEnabled, c.removeEnabled);
        EXPECT_EQ(result.customSoundStatus, c.customStatus);
        EXPECT_EQ(result.count.enabled, c.enabled);
        EXPECT_EQ(result.firstLead.enabled, c.enabled);
        for (const NumberFieldRewrite& row : result.extraLeads) EXPECT_EQ(row.enabled, c.enabled);
        // With the reminder on, the note is the schedule summary; off, it is kDisabled. Neither is
        // an error.
        EXPECT_EQ(result.note,
                  c.enabled ? "3 reminders set at 10m, 6m, 2m before each break." : kDisabled);
        EXPECT_FALSE(result.noteIsError);
    }
}

// With the checkbox off the schedule is still computed from the fields (it is what gets saved)
// and a message is still remembered, but the note only says the reminder is off.
TEST(ReminderScheduleEditorTest, DisabledReminderStillComputesTheSchedule) {
    ReminderScheduleEditor editor;
    // On a 20-minute timer, a count of 7 is clamped to 5 and a first lead of 25 to 20. The four
    // extra leads of 30 become 19 down to 16.
    ReminderFields fields = fieldsOf("20", "7", "25", {"30", "30", "30", "30"});
    fields.reminderEnabled = false;

    ReminderEditorResult result = editor.runReminderRules(fields, kStart);
    EXPECT_EQ(result.note, kDisabled);
    EXPECT_FALSE(result.noteIsError);
    EXPECT_EQ(result.schedule.count, 5);
    EXPECT_EQ(result.schedule.leads, (std::vector<int>{20, 19, 18, 17, 16}));
    EXPECT_EQ(result.count.value, 5);
    EXPECT_EQ(result.firstLead.value, 20);
    writeBack(fields, result);

    // Turned back on within five seconds: the message found while off shows.
    fields.reminderEnabled = true;
    result = editor.runReminderRules(fields, kStart + 2000);
    EXPECT_EQ(result.note, "Reminder count cannot be higher than 5 for the current sitting timer.");
    EXPECT_TRUE(result.noteIsError);

    result = editor.runReminderRules(fields, kStart + 5000);
    EXPECT_EQ(result.note,
              "5 reminders set at 20m, 19m, 18m, 17m, 16m before each break. Max reminder lead "
              "for current sitting timer: 20m.");
    EXPECT_FALSE(result.noteIsError);
}

// The schedule rules alone leave availability and the note to the checkbox-free result.
TEST(ReminderScheduleEditorTest, ScheduleRulesAloneIgnoreTheCheckbox) {
    // The schedule rules alone leave the count and sound controls enabled and report no custom
    // status, although the checkbox is off and a custom sound is chosen with nothing held.
    ReminderFields fields = fieldsOf("55", "1", "5");
    fields.reminderEnabled = false;
    fields.customSoundSelected = true;
    ReminderScheduleEditor editor;
    const ReminderEditorResult result = editor.runScheduleRules(fields, kStart);
    EXPECT_EQ(result.note, "1 reminder set at 5m before each break.");
    EXPECT_TRUE(result.count.enabled);
    EXPECT_TRUE(result.soundControlsEnabled);
    EXPECT_FALSE(result.customSoundStatus.has_value());
}

// ---------------------------------------------------------------------------------------------
// The preference change.

TEST(ReminderScheduleEditorTest, MapsScheduleOntoPreferences) {
    struct Case {
        ReminderSchedule schedule;
        const char* json;
    };
    // The first lead becomes breakReminderLeadMinutes and the rest go into the extra array. The
    // schedule's third member does not appear in the JSON.
    const std::vector<Case> cases = {
        {{1, {5}, 30},
         R"({"breakReminderCount":1,"breakReminderLeadMinutes":5,"breakReminderExtraLeadMinutes":[]})"},
        {{3, {10, 9, 8}, 30},
         R"({"breakReminderCount":3,"breakReminderLeadMinutes":10,"breakReminderExtraLeadMinutes":[9,8]})"},
        {{5, {20, 19, 3, 2, 1}, 20},
         R"({"breakReminderCount":5,"breakReminderLeadMinutes":20,"breakReminderExtraLeadMinutes":[19,3,2,1]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ReminderScheduleEditor::toPreferenceChange(c.schedule).dump(), c.json);
    }
}

// What the editor computes is what gets saved.
TEST(ReminderScheduleEditorTest, SavesTheComputedSchedule) {
    // The leads 10, 9, 8 from the worked example above are exactly what gets saved.
    ReminderScheduleEditor editor;
    const ReminderEditorResult result =
        editor.runReminderRules(fieldsOf("55", "3", "10", {"10", "10", "10", "10"}), kStart);
    EXPECT_EQ(
        ReminderScheduleEditor::toPreferenceChange(result.schedule).dump(),
        R"({"breakReminderCount":3,"breakReminderLeadMinutes":10,"breakReminderExtraLeadMinutes":[9,8]})");
}

}  // namespace
