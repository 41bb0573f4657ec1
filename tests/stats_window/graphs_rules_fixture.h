#pragma once

// The Graphs tab's rules over a statistics record filled day by day, in the test's time zone
// (TZ=Europe/Berlin) and an English locale.

#include "model/calendar.h"
#include "stats_window/graphs_rules.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QLocale>

namespace quorvel::stats_window {

namespace cs = chart_space;

// Local wall-clock time in the test's time zone.
inline qint64 localMs(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Wednesday 17 December 2025, 13:05 local; its week runs Monday 15 to Sunday 21.
const qint64 kWednesday = localMs(2025, 12, 17, 13, 5);

class GraphsRulesTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The date key `back` days before the day of `now`.
    static std::string daysAgo(int back, qint64 now = kWednesday) {
        return model::dateKey(model::addDays(model::localDateAt(now), -back));
    }

    // Records daily breaks / routines, the last entry being today.
    void breaksByDay(const std::vector<std::int64_t>& oldestFirst, qint64 now = kWednesday) {
        fill(record.dailyBreakCompletionsByDate, oldestFirst, now);
    }
    void routinesByDay(const std::vector<std::int64_t>& oldestFirst, qint64 now = kWednesday) {
        fill(record.dailyRoutineCompletionsByDate, oldestFirst, now);
    }

    model::StatsRecord record;

private:
    static void fill(model::DateCounts& map, const std::vector<std::int64_t>& values, qint64 now) {
        const int n = static_cast<int>(values.size());
        for (int i = 0; i < n; ++i) {
            if (values[static_cast<std::size_t>(i)] != 0) {
                map[daysAgo(n - 1 - i, now)] = values[static_cast<std::size_t>(i)];
            }
        }
    }
};

inline std::vector<int> flagged(const TrendSeries& series, bool TrendDay::*flag) {
    std::vector<int> indexes;
    for (std::size_t i = 0; i < series.days.size(); ++i) {
        if (series.days[i].*flag) indexes.push_back(static_cast<int>(i));
    }
    return indexes;
}

}  // namespace quorvel::stats_window
