#pragma once

// Helpers of the reminder schedule editor's tests: field texts in, results written back as the
// settings page writes them.
#include "settings_window/reminder_schedule_editor.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using quorvel::settings_window::NumberFieldRewrite;
using quorvel::settings_window::readNumberField;
using quorvel::settings_window::ReminderEditorResult;
using quorvel::settings_window::ReminderFields;
using quorvel::settings_window::ReminderSchedule;
using quorvel::settings_window::ReminderScheduleEditor;

namespace quorvel::testing {

inline constexpr qint64 kStart = 1'765'800'000'000;

inline const QString kVeryShort = QStringLiteral(
    "Your sitting timer is very short, so reminders are locked to 1 minute and 1 reminder.");
inline const QString kDisabled = QStringLiteral("Upcoming break reminder is disabled.");
inline const QString kCustomSoundMissing =
    QStringLiteral("Custom sound selected. Upload an audio file to enable it.");

inline ReminderFields fieldsOf(const char* interval, const char* count, const char* first,
                        std::array<const char*, 4> extras = {"", "", "", ""}) {
    ReminderFields fields;
    fields.sittingInterval = QString::fromUtf8(interval);
    fields.count = QString::fromUtf8(count);
    fields.firstLead = QString::fromUtf8(first);
    for (std::size_t i = 0; i < extras.size(); ++i) {
        fields.extraLeads[i] = QString::fromUtf8(extras[i]);
    }
    return fields;
}

// Writes the editor's result back into the fields as the settings page does: every rewritten
// field takes its value, a hidden row keeps what was typed into it.
inline void writeBack(ReminderFields& fields, const ReminderEditorResult& result) {
    fields.count = QString::number(result.count.value);
    fields.firstLead = QString::number(result.firstLead.value);
    for (std::size_t i = 0; i < fields.extraLeads.size(); ++i) {
        if (result.extraLeads[i].rewrite) {
            fields.extraLeads[i] = QString::number(result.extraLeads[i].value);
        }
    }
}

struct Rewrite {
    int value;
    int min;
    int max;
};

inline void expectRewrite(const NumberFieldRewrite& actual, const Rewrite& expected,
                   const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(actual.visible);
    EXPECT_TRUE(actual.rewrite);
    EXPECT_EQ(actual.value, expected.value);
    EXPECT_EQ(actual.min, expected.min);
    EXPECT_EQ(actual.max, expected.max);
}

}  // namespace quorvel::testing
