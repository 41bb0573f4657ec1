#pragma once

// Achievements over the statistics record: streaks, perfect days, weekly goals and badges.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/stats.h"

namespace quorvel::model {

/// A perfect day has at least this many completed breaks ...
inline constexpr std::int64_t kPerfectDayBreaks = 3;
/// ... and at least this many completed routines.
inline constexpr std::int64_t kPerfectDayRoutines = 4;
/// Completed breaks in one Monday-to-Sunday week for the weekly break goal.
inline constexpr std::int64_t kWeeklyBreakGoal = 20;
/// Completed routines in one week for the weekly routine goal (five a day for seven days).
inline constexpr std::int64_t kWeeklyRoutineGoal = 35;
/// Perfect days in one week for a perfect week.
inline constexpr std::int64_t kPerfectWeekDays = 7;

/// Achievements at an instant, computed from a record (never stored).
struct AchievementSummary {
    std::int64_t currentStreakDays = 0;  ///< consecutive days with a break, ending today
    std::int64_t longestStreakDays = 0;  ///< longest run of consecutive days with a break
    std::int64_t perfectDaysTotal = 0;
    std::int64_t perfectDaysThisWeek = 0;
    std::int64_t weeklyBreakCompletions = 0;
    std::int64_t weeklyRoutineCompletions = 0;
    std::string weekStartDateKey;  ///< Monday of the current week
    std::string weekEndDateKey;    ///< Sunday of the current week

    bool operator==(const AchievementSummary&) const = default;
};

/// A badge of the catalogue.
struct BadgeDefinition {
    std::string_view key;
    std::string_view title;
    std::string description;
};

/// The badges, in order of evaluation and display.
struct BadgeCatalogue {
    static constexpr std::size_t kSize = 9;

    /// Every badge, catalogue order.
    static const std::array<BadgeDefinition, kSize>& all();

    /// The badge with the key, or nullptr.
    static const BadgeDefinition* find(std::string_view key);
};

/// True when the date has at least 3 completed breaks and at least 4 completed routines.
bool isPerfectDay(std::string_view dateKey, const StatsRecord& record);

/// Streaks, perfect days and this week's totals at `now` in the local calendar.
AchievementSummary computeAchievementSummary(const StatsRecord& record, EpochMs now);

/// Keys of the badges whose conditions hold, in catalogue order. `totalBreaksCompleted` below
/// 0 counts as 0.
std::vector<std::string_view> qualifyingBadges(const AchievementSummary& summary,
                                               std::int64_t totalBreaksCompleted);

/// Stamps every qualifying badge that is not unlocked yet with `now` (appended in catalogue
/// order); existing entries never change. Returns the keys unlocked by this call.
std::vector<std::string_view> unlockBadges(StatsRecord& record, EpochMs now);

}  // namespace quorvel::model
