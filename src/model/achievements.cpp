/*
 * Derives achievement figures and badges from a statistics record's per-date break and routine
 * counts. computeAchievementSummary walks the local calendar through the date helpers to build
 * streaks, perfect-day totals and this week's sums. qualifyingBadges tests that summary against
 * each catalogue entry, and unlockBadges combines the two to append new unlocks to the record. The
 * static catalogue fixes both the order in which badges are checked and the order in which they
 * are appended.
 */
#include "model/achievements.h"

#include <algorithm>

#include "model/calendar.h"

namespace quorvel::model {

namespace {

// A missing date and a stored count of zero or below both read as 0, so a negative count never
// lowers a total.
std::int64_t countOn(const DateCounts& map, std::string_view key) {
    const auto it = map.find(key);
    return it != map.end() && it->second > 0 ? it->second : 0;
}

// Walks back one calendar day at a time from today while that day has at least one break. With
// entries for today, yesterday and three days ago the result is 2. With no break today the result
// is 0, even if yesterday had one.
std::int64_t currentStreak(const DateCounts& breaks, LocalDate today) {
    std::int64_t days = 0;
    // A streak cannot be longer than the number of entries, which bounds the walk.
    while (days < static_cast<std::int64_t>(breaks.size()) &&
           countOn(breaks, dateKey(today)) >= 1) {
        ++days;
        today = addDays(today, -1);
    }
    return days;
}

// Runs are found in the map's iteration order, so consecutive dates must come out ascending to
// form a run. Entries with no breaks or an unreadable key are skipped and leave the previous date
// in place; the run grows only when the next kept date is exactly one day later. Days 1, 2 and 4
// of a month give runs 1, 2, 1 and a longest of 2.
std::int64_t longestStreak(const DateCounts& breaks) {
    std::int64_t longest = 0;
    std::int64_t run = 0;
    std::optional<LocalDate> previous;
    for (const auto& [key, count] : breaks) {
        if (count < 1) continue;
        const std::optional<LocalDate> date = parseDateKey(key);
        if (!date) continue;
        run = previous && daysBetween(*previous, *date) == 1 ? run + 1 : 1;
        longest = std::max(longest, run);
        previous = date;
    }
    return longest;
}

// With "breaks" and 20 this gives "Reach 20 completed breaks in one week."
std::string weeklyDescription(std::string_view what, std::int64_t goal) {
    return "Reach " + std::to_string(goal) + " completed " + std::string(what) + " in one week.";
}

// Each catalogue key maps to its condition, and an unknown key never qualifies. The dual goal
// needs both weekly totals from the same computed week.
bool qualifies(std::string_view key, const AchievementSummary& summary,
               std::int64_t totalBreaksCompleted) {
    if (key == "first_break_completed") return totalBreaksCompleted >= 1;
    if (key == "streak_3_days") return summary.longestStreakDays >= 3;
    if (key == "streak_7_days") return summary.longestStreakDays >= 7;
    if (key == "first_perfect_day") return summary.perfectDaysTotal >= 1;
    if (key == "perfect_week") return summary.perfectDaysThisWeek >= kPerfectWeekDays;
    if (key == "perfect_5_days") return summary.perfectDaysTotal >= 5;
    if (key == "weekly_break_goal") return summary.weeklyBreakCompletions >= kWeeklyBreakGoal;
    if (key == "weekly_routine_goal") return summary.weeklyRoutineCompletions >= kWeeklyRoutineGoal;
    if (key == "weekly_dual_goal") {
        return summary.weeklyBreakCompletions >= kWeeklyBreakGoal &&
               summary.weeklyRoutineCompletions >= kWeeklyRoutineGoal;
    }
    return false;
}

}  // namespace

// The array is built once, on first use, and its order is the order in which badges are checked
// and appended. The weekly descriptions are generated from the goal constants, so their text
// follows the thresholds.
const std::array<BadgeDefinition, BadgeCatalogue::kSize>& BadgeCatalogue::all() {
    static const std::array<BadgeDefinition, kSize> catalogue = {{
        {"first_break_completed", "First Completed Break", "Complete your first break."},
        {"streak_3_days", "3-Day Streak", "Complete at least one break for 3 days in a row."},
        {"streak_7_days", "7-Day Streak", "Complete at least one break for 7 days in a row."},
        {"first_perfect_day", "Perfect Day", "Hit one perfect break day."},
        {"perfect_week", "Perfect Week", "Hit a perfect day every day of one week."},
        {"perfect_5_days", "5 Perfect Days", "Hit five perfect break days."},
        {"weekly_break_goal", "Weekly Break Goal", weeklyDescription("breaks", kWeeklyBreakGoal)},
        {"weekly_routine_goal", "Weekly Routine Goal",
         weeklyDescription("routines", kWeeklyRoutineGoal)},
        {"weekly_dual_goal", "Balanced Week", "Reach both weekly goals in the same week."},
    }};
    return catalogue;
}

// The returned pointer refers into the static catalogue and stays valid for the rest of the
// program.
const BadgeDefinition* BadgeCatalogue::find(std::string_view key) {
    for (const BadgeDefinition& badge : all()) {
        if (badge.key == key) return &badge;
    }
    return nullptr;
}

bool isPerfectDay(std::string_view dateKey, const StatsRecord& record) {
    return countOn(record.dailyBreakCompletionsByDate, dateKey) >= kPerfectDayBreaks &&
           countOn(record.dailyRoutineCompletionsByDate, dateKey) >= kPerfectDayRoutines;
}

AchievementSummary computeAchievementSummary(const StatsRecord& record, EpochMs now) {
    AchievementSummary summary;
    const LocalDate today = localDateAt(now);
    const LocalDate monday = weekStart(today);

    summary.currentStreakDays = currentStreak(record.dailyBreakCompletionsByDate, today);
    summary.longestStreakDays = longestStreak(record.dailyBreakCompletionsByDate);
    // Only dates present in the break map are visited. A date recorded only among routines has no
    // breaks, so it cannot be perfect anyway.
    for (const auto& [key, count] : record.dailyBreakCompletionsByDate) {
        if (isPerfectDay(key, record)) ++summary.perfectDaysTotal;
    }
    // Sums all seven days from Monday to Sunday, including days of the week still ahead of today.
    for (int i = 0; i < 7; ++i) {
        const std::string key = dateKey(addDays(monday, i));
        if (isPerfectDay(key, record)) ++summary.perfectDaysThisWeek;
        summary.weeklyBreakCompletions += countOn(record.dailyBreakCompletionsByDate, key);
        summary.weeklyRoutineCompletions += countOn(record.dailyRoutineCompletionsByDate, key);
    }
    summary.weekStartDateKey = dateKey(monday);
    summary.weekEndDateKey = dateKey(addDays(monday, 6));
    return summary;
}

std::vector<std::string_view> qualifyingBadges(const AchievementSummary& summary,
                                               std::int64_t totalBreaksCompleted) {
    std::vector<std::string_view> keys;
    for (const BadgeDefinition& badge : BadgeCatalogue::all()) {
        // Only first_break_completed reads the total, and clamping it at 0 keeps a negative stored
        // total from mattering.
        if (qualifies(badge.key, summary, std::max<std::int64_t>(0, totalBreaksCompleted))) {
            keys.push_back(badge.key);
        }
    }
    return keys;
}

std::vector<std::string_view> unlockBadges(StatsRecord& record, EpochMs now) {
    const AchievementSummary summary = computeAchievementSummary(record, now);
    std::vector<std::string_view> unlocked;
    for (const std::string_view key : qualifyingBadges(summary, record.totalBreaksCompleted)) {
        // A badge the record already reports as unlocked is skipped, so its first stamp is kept.
        if (record.badgeUnlockedAt(key)) continue;
        // The stamp is clamped to [0, kMaxWholeNumber]. The returned views point at the
        // catalogue's keys, not at the strings copied into the record.
        record.unlockedBadges.push_back(
            UnlockedBadge{std::string(key), std::clamp<std::int64_t>(now, 0, kMaxWholeNumber)});
        unlocked.push_back(key);
    }
    return unlocked;
}

}  // namespace quorvel::model
