/*
 * Checks how ReminderScheduleEditor turns the typed reminder fields into a schedule, a first note
 * and per-field rewrites, plus the free-text number reader the editor uses. Most tests build a
 * fresh editor and call runScheduleRules once with fieldsOf(sitting interval, count, first lead,
 * optional further leads) at kStart. They then compare the returned ReminderEditorResult against a
 * table of cases, with SCOPED_TRACE naming any failing case. The last test reuses one editor over
 * three runs, writing each result back into the same fields before the next run, so the order of
 * its steps matters.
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
// ---------------------------------------------------------------------------------------------
// Reading the free-text number fields.

TEST(ReminderScheduleEditorTest, ReadsNumberFields) {
    // One input and its expected reading; an empty optional means the reader must return NaN
    // rather than a number.
    struct Case {
        const char* text;
        std::optional<double> value;  // nullopt: not a number
    };
    // Blank or whitespace-only text reads as 0 and surrounding spaces are ignored. Trailing
    // letters, inner spaces, a doubled sign, infinity, a value too large for a double such as
    // 1e999, and NaN spellings must all read as not a number.
    const std::vector<Case> cases = {
        {"", 0.0},   {"   ", 0.0},  {" 7 ", 7.0},  {"2.5", 2.5}, {"-3", -3.0},
        {"+4", 4.0}, {"1e1", 10.0}, {"0", 0.0},    {"abc", {}},  {"5x", {}},
        {"5 5", {}}, {"inf", {}},   {"1e999", {}}, {"nan", {}},  {"--1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double read = readNumberField(QString::fromUtf8(c.text));
        if (c.value) {
            // An exact comparison works here because each expected value is exactly representable
            // as a double.
            EXPECT_EQ(read, *c.value);
        } else {
            // NaN never compares equal to itself, so the not-a-number case is checked with
            // std::isnan, and the value read is streamed out to show what came back instead.
            EXPECT_TRUE(std::isnan(read)) << read;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// One run of the schedule rules: the schedule and the note it writes first.

struct ScheduleCase {
    const char* name;
    ReminderFields fields;
    // Expected lead minutes in order, first reminder first; every passing case lists them strictly
    // decreasing and ending at or above 1.
    std::vector<int> leads;
    // Expected leadCapMinutes: the highest lead the sitting interval allows, 30 for every interval
    // of 55 in these cases.
    int leadCap;
    // Only the first note the run writes is compared, whether it is a summary or an error.
    QString note;
    bool noteIsError;
};

// Worked trace for "worked example": interval 55 gives cap 30, count 3 and first lead 10. Reminder
// 2 must stay below 10, so a typed 10 becomes 9, and reminder 3 likewise becomes 8. The note names
// reminder 2, the first field that failed, and the fifth field is never checked because only three
// reminders are shown. In "count 5 with first 3 and empty further fields", the first lead is
// raised to 5 so four lower whole minutes fit. An empty reminder 2 reads as 0, below its lowest of
// 4, so it is clamped to 4.
TEST(ReminderScheduleEditorTest, ComputesScheduleAndFirstNote) {
    const std::vector<ScheduleCase> cases = {
        // Sitting interval 1: everything is locked to one reminder one minute ahead.
        {"interval 1", fieldsOf("1", "1", "1"), {1}, 1, kVeryShort, false},
        {"interval 1 with more typed",
         fieldsOf("1", "3", "5"),
         {1},
         1,
         "Reminder count cannot be higher than 1 for the current sitting timer.",
         true},
        {"interval 1 with a high first reminder",
         fieldsOf("1", "1", "5"),
         {1},
         1,
         "First reminder cannot be higher than 1 minutes for the current sitting timer.",
         true},
        {"interval 20, first reminder 25",
         fieldsOf("20", "1", "25"),
         {20},
         20,
         "First reminder cannot be higher than 20 minutes for the current sitting timer.",
         true},
        {"count 5 with first 3 and room for the rest",
         fieldsOf("55", "5", "3", {"4", "3", "2", "1"}),
         {5, 4, 3, 2, 1},
         30,
         "5 reminders set at 5m, 4m, 3m, 2m, 1m before each break.",
         false},
        {"count 5 with first 3 and empty further fields",
         fieldsOf("55", "5", "3"),
         {5, 4, 3, 2, 1},
         30,
         "Reminder 2 must be at least 4 minute(s) and below the previous reminder.",
         true},
        {"count 7 at interval 55",
         fieldsOf("55", "7", "10", {"9", "8", "7", "6"}),
         {10, 9, 8, 7, 6},
         30,
         "Reminder count cannot be higher than 5 for the current sitting timer.",
         true},
        {"count 2.5",
         fieldsOf("55", "2.5", "10", {"5"}),
         {10, 5},
         30,
         "Reminder count must be a whole number.",
         true},
        {"worked example",
         fieldsOf("55", "3", "10", {"10", "10", "10", "10"}),
         {10, 9, 8},
         30,
         "Reminder 2 must be at most 9 minute(s) and below the previous reminder.",
         true},
        {"first lead below the count is raised in silence",
         fieldsOf("55", "3", "1", {"2", "1"}),
         {3, 2, 1},
         30,
         "3 reminders set at 3m, 2m, 1m before each break.",
         false},
        {"the cap limits the count",
         fieldsOf("3", "5", "3", {"2", "1"}),
         {3, 2, 1},
         3,
         "Reminder count cannot be higher than 3 for the current sitting timer.",
         true},
        {"first reminder above a short cap",
         fieldsOf("2", "2", "30", {"1"}),
         {2, 1},
         2,
         "First reminder cannot be higher than 2 minutes for the current sitting timer.",
         true},
        {"further reminder without a number",
         fieldsOf("55", "2", "10", {"abc"}),
         {10, 1},
         30,
         "Reminder 2 must be a whole number between 1 and 9 minutes.",
         true},
        {"further reminder with a fraction",
         fieldsOf("55", "2", "10", {"4.5"}),
         {10, 4},
         30,
         "Reminder 2 must be a whole number.",
         true},
        {"further reminder below its lowest",
         fieldsOf("55", "3", "10", {"1", "1"}),
         {10, 2, 1},
         30,
         "Reminder 2 must be at least 2 minute(s) and below the previous reminder.",
         true},
        {"a later reminder speaks when those before it are fine",
         fieldsOf("55", "3", "10", {"9", "x"}),
         {10, 9, 1},
         30,
         "Reminder 3 must be a whole number between 1 and 8 minutes.",
         true},
        {"hidden rows are not checked",
         fieldsOf("55", "1", "10", {"abc", "99", "-1", "x"}),
         {10},
         30,
         "1 reminder set at 10m before each break.",
         false},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReminderScheduleEditor editor;
        const ReminderEditorResult result = editor.runScheduleRules(c.fields, kStart);
        EXPECT_EQ(result.schedule.leads, c.leads);
        // The schedule's count must always equal the number of leads it holds, including when the
        // typed count was cut or capped.
        EXPECT_EQ(result.schedule.count, static_cast<int>(c.leads.size()));
        EXPECT_EQ(result.schedule.leadCapMinutes, c.leadCap);
        EXPECT_EQ(result.note, c.note);
        EXPECT_EQ(result.noteIsError, c.noteIsError);
    }
}

// The count's message comes first, then the first reminder's, then each further reminder's; the
// checks on one field run not-a-number, not whole, below, above.
TEST(ReminderScheduleEditorTest, ReportsTheFirstMessageInOrder) {
    // An empty message means the case must produce no error; its summary text is then not
    // compared.
    struct Case {
        const char* name;
        ReminderFields fields;
        QString message;
    };
    // The checks on one field run in the order not-a-number, not whole, too low, too high, so -0.5
    // reports "whole number" before "lower than 1". The count's range ends at 5, or at the cap
    // when that is lower: interval 4 gives 1 to 4. In "first reminder only checked against 1",
    // count 4 with first lead 2 raises the lead to 4 without any error. For reminder 2 in
    // "reminder 2 before reminder 4", the lowest allowed is 3 because reminders 3 and 4 still need
    // room beneath it.
    const std::vector<Case> cases = {
        {"count not a number beats the first reminder", fieldsOf("55", "many", "x"),
         "Reminder count must be a whole number between 1 and 5."},
        {"count bounds follow the cap", fieldsOf("4", "x", "2"),
         "Reminder count must be a whole number between 1 and 4."},
        {"count fraction beats the first reminder", fieldsOf("55", "1.5", "99"),
         "Reminder count must be a whole number."},
        {"count zero", fieldsOf("55", "0", "5"), "Reminder count cannot be lower than 1."},
        {"count empty reads as zero", fieldsOf("55", "", "5"),
         "Reminder count cannot be lower than 1."},
        {"negative fraction is not whole before it is low", fieldsOf("55", "-0.5", "5"),
         "Reminder count must be a whole number."},
        {"count message beats a further reminder's", fieldsOf("55", "9", "10", {"x"}),
         "Reminder count cannot be higher than 5 for the current sitting timer."},
        {"first reminder not a number", fieldsOf("55", "1", "soon"),
         "First reminder must be a whole number between 1 and 30 minutes."},
        {"first reminder bounds follow the cap", fieldsOf("12", "1", "soon"),
         "First reminder must be a whole number between 1 and 12 minutes."},
        {"first reminder fraction", fieldsOf("55", "1", "2.5"),
         "First reminder must be a whole number."},
        {"first reminder zero", fieldsOf("55", "1", "0"),
         "First reminder cannot be lower than 1 minute."},
        {"first reminder empty", fieldsOf("55", "1", " "),
         "First reminder cannot be lower than 1 minute."},
        {"first reminder message beats a further reminder's", fieldsOf("55", "2", "31", {"x"}),
         "First reminder cannot be higher than 30 minutes for the current sitting timer."},
        {"first reminder only checked against 1", fieldsOf("55", "4", "2", {"3", "2", "1"}), ""},
        {"reminder 2 before reminder 4", fieldsOf("55", "4", "10", {"0", "5", "x"}),
         "Reminder 2 must be at least 3 minute(s) and below the previous reminder."},
        {"reminder 5 when all before it are fine", fieldsOf("55", "5", "10", {"9", "8", "7", "7"}),
         "Reminder 5 must be at most 6 minute(s) and below the previous reminder."},
        {"reminder 4 fraction", fieldsOf("55", "5", "10", {"9", "8", "6.5", "2"}),
         "Reminder 4 must be a whole number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReminderScheduleEditor editor;
        const ReminderEditorResult result = editor.runScheduleRules(c.fields, kStart);
        // A successful run still writes a summary note, so only the error flag is checked, and the
        // note is printed on failure.
        if (c.message.isEmpty()) {
            EXPECT_FALSE(result.noteIsError) << result.note.toStdString();
        } else {
            EXPECT_EQ(result.note, c.message);
            EXPECT_TRUE(result.noteIsError);
        }
    }
}

// Fields that are no number, empty or out of range are rewritten to the nearest allowed value;
// a value without a number takes the lowest.
TEST(ReminderScheduleEditorTest, ClampsEveryFieldToItsBounds) {
    // Only the clamped leads are compared here, not the notes, so cases that do produce an error
    // still count as long as the values come out right.
    struct Case {
        const char* name;
        ReminderFields fields;
        std::vector<int> leads;
    };
    // Fractions are cut toward zero, so 2.9 becomes 2 and 7.9 becomes 7. A first lead that cannot
    // be read becomes 1 and is then raised to the count, giving 2. In "x", "x" with count 3,
    // reminder 2 takes its lowest, 2, and reminder 3 takes 1. In "20", "20", each row is lowered
    // to one below the row before it, giving 9 and then 8.
    const std::vector<Case> cases = {
        {"count without a number is 1", fieldsOf("55", "x", "10"), {10}},
        {"count empty is 1", fieldsOf("55", "", "10"), {10}},
        {"negative count is 1", fieldsOf("55", "-4", "10"), {10}},
        {"count is cut, not rounded", fieldsOf("55", "2.9", "10", {"5"}), {10, 5}},
        {"first lead without a number is 1, raised to the count",
         fieldsOf("55", "2", "x", {"1"}),
         {2, 1}},
        {"first lead is cut, not rounded", fieldsOf("55", "1", "7.9"), {7}},
        {"first lead above 30", fieldsOf("55", "1", "45"), {30}},
        {"further lead without a number takes the lowest",
         fieldsOf("55", "3", "10", {"x", "x"}),
         {10, 2, 1}},
        {"further lead empty takes the lowest", fieldsOf("55", "2", "10", {""}), {10, 1}},
        {"further lead is cut", fieldsOf("55", "2", "10", {"6.99"}), {10, 6}},
        {"further lead above the previous", fieldsOf("55", "3", "10", {"20", "20"}), {10, 9, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReminderScheduleEditor editor;
        EXPECT_EQ(editor.runScheduleRules(c.fields, kStart).schedule.leads, c.leads);
    }
}

// The lead cap is the sitting interval rounded to whole minutes and kept within 1 to 30; the
// summary names it only while it is below 30.
TEST(ReminderScheduleEditorTest, LeadCapAndSummarySuffix) {
    struct Case {
        const char* interval;
        int leadCap;
        QString note;  // with count 1 and first reminder 1
    };
    // The cap rounds half up: 1.4 gives 1, 1.5 gives 2, 2.5 gives 3, 29.4 gives 29 and 29.5 gives
    // 30. Unreadable, empty or negative intervals all give 1. A cap of 1 yields the kVeryShort
    // note, a cap from 2 to 29 adds the "Max reminder lead" suffix, and a cap of 30 adds nothing.
    const std::vector<Case> cases = {
        {"0.1", 1, kVeryShort},
        {"", 1, kVeryShort},
        {"abc", 1, kVeryShort},
        {"-20", 1, kVeryShort},
        {"1.4", 1, kVeryShort},
        {"1.5", 2,
         "1 reminder set at 1m before each break. Max reminder lead for current sitting timer: "
         "2m."},
        {"2.5", 3,
         "1 reminder set at 1m before each break. Max reminder lead for current sitting timer: "
         "3m."},
        {"29.4", 29,
         "1 reminder set at 1m before each break. Max reminder lead for current sitting timer: "
         "29m."},
        {"29.5", 30, "1 reminder set at 1m before each break."},
        {"55", 30, "1 reminder set at 1m before each break."},
        {"600", 30, "1 reminder set at 1m before each break."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        ReminderScheduleEditor editor;
        // Count 1 with first lead 1 is valid under every cap, so each case reaches the summary and
        // never an error.
        const ReminderEditorResult result =
            editor.runScheduleRules(fieldsOf(c.interval, "1", "1"), kStart);
        EXPECT_EQ(result.schedule.leadCapMinutes, c.leadCap);
        EXPECT_EQ(result.note, c.note);
        EXPECT_FALSE(result.noteIsError);
    }
}

// Interval 12 gives cap 12, and a first lead equal to the cap is accepted. The suffix appears
// because 12 is below 30.
TEST(ReminderScheduleEditorTest, SummaryWithSeveralRemindersAndSuffix) {
    ReminderScheduleEditor editor;
    const ReminderEditorResult result =
        editor.runScheduleRules(fieldsOf("12", "3", "12", {"7", "2"}), kStart);
    EXPECT_EQ(result.note,
              "3 reminders set at 12m, 7m, 2m before each break. Max reminder lead for current "
              "sitting timer: 12m.");
    EXPECT_FALSE(result.noteIsError);
}

// ---------------------------------------------------------------------------------------------
// What the fields are rewritten to.

TEST(ReminderScheduleEditorTest, RewritesBoundsAndValues) {
    struct Case {
        const char* name;
        ReminderFields fields;
        // The numbers read as {value, lowest, highest}. The worked example shows this: count {3,
        // 1, 5}; first lead {10, 3, 30}, whose lowest is the count and whose highest is the cap;
        // reminder 2 {9, 2, 9}, whose highest is one below the first lead.
        Rewrite count;
        Rewrite firstLead;
        std::vector<Rewrite> shownRows;  // reminders 2.. up to the count; the rest are hidden
    };
    // In "five reminders", each row's highest is one below the previous row's rewritten value, not
    // its typed one. Row 3, typed 20, gets highest 19 and becomes 19. Row 4 then gets highest 18
    // and keeps its typed 3. Row 5, typed 9, gets highest 2 and becomes 2. In "interval 20", the
    // count's highest stays 5 because the cap of 20 does not narrow it.
    const std::vector<Case> cases = {
        {"worked example",
         fieldsOf("55", "3", "10", {"10", "10", "10", "10"}),
         {3, 1, 5},
         {10, 3, 30},
         {{9, 2, 9}, {8, 1, 8}}},
        {"one reminder hides every row",
         fieldsOf("55", "1", "5", {"4", "3", "2", "1"}),
         {1, 1, 5},
         {5, 1, 30},
         {}},
        {"short timer narrows the count",
         fieldsOf("4", "4", "4", {"3", "2", "1"}),
         {4, 1, 4},
         {4, 4, 4},
         {{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}},
        {"interval 1", fieldsOf("1", "2", "9"), {1, 1, 1}, {1, 1, 1}, {}},
        {"five reminders",
         fieldsOf("55", "5", "30", {"20", "20", "3", "9"}),
         {5, 1, 5},
         {30, 5, 30},
         {{20, 4, 29}, {19, 3, 19}, {3, 2, 18}, {2, 1, 2}}},
        {"interval 20", fieldsOf("20", "2", "25", {"15"}), {2, 1, 5}, {20, 2, 20}, {{15, 1, 19}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReminderScheduleEditor editor;
        const ReminderEditorResult result = editor.runScheduleRules(c.fields, kStart);
        expectRewrite(result.count, c.count, "count");
        expectRewrite(result.firstLead, c.firstLead, "first reminder");
        // The loop runs over every row the result reports. Rows past the expected shown ones must
        // be both hidden and left without a rewrite.
        for (std::size_t i = 0; i < result.extraLeads.size(); ++i) {
            const std::string row = "reminder " + std::to_string(i + 2);
            if (i < c.shownRows.size()) {
                expectRewrite(result.extraLeads[i], c.shownRows[i], row);
            } else {
                SCOPED_TRACE(row);
                EXPECT_FALSE(result.extraLeads[i].visible);
                EXPECT_FALSE(result.extraLeads[i].rewrite);
            }
        }
    }
}

// Lowering the count hides the later rows and leaves what they hold; raising it again shows
// them with those values clamped to the bounds of the moment.
TEST(ReminderScheduleEditorTest, HiddenRowsKeepTheirValuesUntilShownAgain) {
    // One editor serves three runs, so any state it keeps between calls takes part in the outcome.
    ReminderScheduleEditor editor;
    ReminderFields fields = fieldsOf("55", "3", "10", {"9", "8", "", ""});
    qint64 now = kStart;
    ReminderEditorResult result = editor.runScheduleRules(fields, now);
    EXPECT_EQ(result.schedule.leads, (std::vector<int>{10, 9, 8}));
    // After writeBack, the hidden rows still hold 9 and 8, as the checks after the second run
    // show.
    writeBack(fields, result);

    // Lowering the count to 1 hides rows 2 and 3. The new first lead of 4 only matters once those
    // rows come back.
    fields.count = "1";
    fields.firstLead = "4";
    now += 1000;
    result = editor.runScheduleRules(fields, now);
    EXPECT_EQ(result.schedule.leads, (std::vector<int>{4}));
    EXPECT_FALSE(result.extraLeads[0].visible);
    EXPECT_FALSE(result.extraLeads[1].visible);
    writeBack(fields, result);
    EXPECT_EQ(fields.extraLeads[0], "9");
    EXPECT_EQ(fields.extraLeads[1], "8");

    fields.count = "3";
    now += 1000;
    // With count 3 again, rows 2 and 3 reappear holding 9 and 8, but they must now stay below 4.
    // They are clamped to 3 and 2, and reminder 2's "at most 3" message becomes the note.
    result = editor.runScheduleRules(fields, now);
    EXPECT_TRUE(result.extraLeads[0].visible);
    EXPECT_TRUE(result.extraLeads[1].visible);
    EXPECT_FALSE(result.extraLeads[2].visible);
    EXPECT_EQ(result.schedule.leads, (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(result.note,
              "Reminder 2 must be at most 3 minute(s) and below the previous reminder.");
    writeBack(fields, result);
    EXPECT_EQ(fields.extraLeads[0], "3");
    EXPECT_EQ(fields.extraLeads[1], "2");
}

// ---------------------------------------------------------------------------------------------
// The note's memory of a validation message.

}  // namespace
