/*
 * Checks the achievement model on local calendar days in the Berlin time zone. Streaks are counted
 * on date keys across month ends, year ends, leap days and summer-time changes. A perfect day
 * needs three breaks and four routines. Weekly totals run Monday to Sunday. Badges unlock at fixed
 * thresholds, in catalogue order, keeping the first unlock instant. Stats are built either as
 * per-date count maps or through recordBreakStarted and recordBreakCompleted, and every summary
 * comes from computeAchievementSummary at a given local instant.
 */
#include "model/achievements.h"

#include <gtest/gtest.h>

#include "model/calendar.h"
#include "model/model_test_support.h"

namespace quorvel::model {
namespace {

using testing::localMs;
using testing::ScopedTimeZone;

class AchievementsTest : public ::testing::Test {
protected:
    // Every test in this fixture runs in Europe/Berlin, so the summer-time changes fall on 31
    // March and 27 October 2024; localMs takes the matching UTC offset first, 2 in summer and 1 in
    // winter.
    ScopedTimeZone zone_{"Europe/Berlin"};

    // Only the two per-date maps are set; totals and unlocked badges keep their defaults.
    static StatsRecord withDays(const DateCounts& breaks, const DateCounts& routines = {}) {
        StatsRecord stats;
        stats.dailyBreakCompletionsByDate = breaks;
        stats.dailyRoutineCompletionsByDate = routines;
        return stats;
    }
};

TEST_F(AchievementsTest, CurrentStreakNeedsABreakToday) {
    // Wednesday 2024-06-05, summer time.
    const std::int64_t now = localMs(2, 2024, 6, 5, 9);
    // Monday and Tuesday have breaks but today, Wednesday, has none, so the current streak is 0
    // while the longest is 2.
    StatsRecord stats = withDays({{"2024-06-03", 1}, {"2024-06-04", 2}});
    AchievementSummary summary = computeAchievementSummary(stats, now);
    EXPECT_EQ(summary.currentStreakDays, 0);
    EXPECT_EQ(summary.longestStreakDays, 2);

    // A break completed today adds the third day, so both streaks become 3.
    recordBreakCompleted(stats, now, 300, 9);
    summary = computeAchievementSummary(stats, now);
    EXPECT_EQ(summary.currentStreakDays, 3);
    EXPECT_EQ(summary.longestStreakDays, 3);
}

TEST_F(AchievementsTest, StreaksFollowCalendarDays) {
    struct Case {
        DateCounts breaks;
        std::int64_t longest;
    };
    // 2024 has a 29 February, so 28 February and 1 March are not consecutive; in the May case only
    // 3 and 4 May are adjacent, giving 2.
    const Case cases[] = {
        {{}, 0},
        {{{"2024-01-31", 1}, {"2024-02-01", 1}}, 2},                     // month end
        {{{"2023-12-31", 1}, {"2024-01-01", 1}, {"2024-01-02", 1}}, 3},  // year end
        {{{"2024-02-28", 1}, {"2024-03-01", 1}}, 1},                     // leap day missing
        {{{"2024-02-28", 1}, {"2024-02-29", 1}, {"2024-03-01", 1}}, 3},
        {{{"2024-05-01", 1}, {"2024-05-03", 1}, {"2024-05-04", 1}, {"2024-05-10", 1}}, 2},
        {{{"2024-03-30", 1}, {"2024-03-31", 1}, {"2024-04-01", 1}}, 3},  // the 23-hour day
    };
    for (const Case& c : cases) {
        // now is 5 June throughout, after every date in the cases, so only the longest streak is
        // checked.
        EXPECT_EQ(computeAchievementSummary(withDays(c.breaks), localMs(2, 2024, 6, 5, 9))
                      .longestStreakDays,
                  c.longest);
    }
}

TEST_F(AchievementsTest, CurrentStreakAcrossTheSpringChangeJustAfterMidnight) {
    // 00:30 on 1 April is 22:30 UTC on 31 March: stepping back 24 hours would land on 30 March
    // and skip the 23-hour day.
    const StatsRecord stats = withDays({{"2024-03-30", 1}, {"2024-03-31", 1}, {"2024-04-01", 1}});
    EXPECT_EQ(computeAchievementSummary(stats, localMs(2, 2024, 4, 1, 0, 30)).currentStreakDays, 3);
    // And in autumn, 23:30 on the 25-hour day.
    const StatsRecord autumn = withDays({{"2024-10-26", 1}, {"2024-10-27", 1}, {"2024-10-28", 1}});
    EXPECT_EQ(computeAchievementSummary(autumn, localMs(1, 2024, 10, 28, 23, 30)).currentStreakDays,
              3);
}

TEST_F(AchievementsTest, PerfectDaysNeedThreeBreaksAndFourRoutines) {
    const StatsRecord stats =
        withDays({{"2024-06-03", 3}, {"2024-06-04", 3}, {"2024-06-05", 2}, {"2024-05-20", 9}},
                 {{"2024-06-03", 4},
                  {"2024-06-04", 3},
                  {"2024-06-05", 9},
                  {"2024-05-20", 4},
                  {"2024-06-06", 9}});
    EXPECT_TRUE(isPerfectDay("2024-06-03", stats));
    EXPECT_FALSE(isPerfectDay("2024-06-04", stats));  // 3 routines
    EXPECT_FALSE(isPerfectDay("2024-06-05", stats));  // 2 breaks
    EXPECT_FALSE(isPerfectDay("2024-06-06", stats));  // no breaks
    EXPECT_FALSE(isPerfectDay("2024-06-07", stats));

    // Perfect days are 3 June and 20 May; only 3 June lies in the week of 5 June (Monday 3 to
    // Sunday 9 June).
    const AchievementSummary summary = computeAchievementSummary(stats, localMs(2, 2024, 6, 5, 9));
    EXPECT_EQ(summary.perfectDaysTotal, 2);
    EXPECT_EQ(summary.perfectDaysThisWeek, 1);
}

TEST_F(AchievementsTest, WeeklyTotalsCountMondayToSundayOnly) {
    const StatsRecord stats =
        withDays({{"2024-06-02", 50}, {"2024-06-03", 4}, {"2024-06-09", 6}, {"2024-06-10", 50}},
                 {{"2024-06-02", 50}, {"2024-06-05", 7}, {"2024-06-10", 50}});
    // Both ends of the week, Monday 00:00 and Sunday 23:59, give the same totals: 4 + 6 = 10
    // breaks and 7 routines, with the counts of 50 on 2 and 10 June falling outside.
    for (const std::int64_t now : {localMs(2, 2024, 6, 3, 0, 0), localMs(2, 2024, 6, 9, 23, 59)}) {
        const AchievementSummary summary = computeAchievementSummary(stats, now);
        EXPECT_EQ(summary.weeklyBreakCompletions, 10);
        EXPECT_EQ(summary.weeklyRoutineCompletions, 7);
        EXPECT_EQ(summary.weekStartDateKey, "2024-06-03");
        EXPECT_EQ(summary.weekEndDateKey, "2024-06-09");
    }
}

TEST(QualifyingBadgesTest, ConditionsAtTheirThresholds) {
    struct Case {
        AchievementSummary summary;
        std::int64_t totalCompleted;
        std::vector<std::string_view> expected;
    };
    auto summary = [](std::int64_t longest, std::int64_t perfectTotal, std::int64_t perfectWeek,
                      std::int64_t weeklyBreaks, std::int64_t weeklyRoutines) {
        AchievementSummary s;
        s.longestStreakDays = longest;
        s.perfectDaysTotal = perfectTotal;
        s.perfectDaysThisWeek = perfectWeek;
        s.weeklyBreakCompletions = weeklyBreaks;
        s.weeklyRoutineCompletions = weeklyRoutines;
        return s;
    };
    // Each row tests thresholds: totalCompleted of at least 1 (a negative total unlocks nothing),
    // longest streak 3 and 7, perfect days 1 and 5 in total, 7 this week, weekly breaks 20 and
    // routines 35, and both for the dual goal; 19, 34 and 6 fall just short.
    const Case cases[] = {
        {summary(0, 0, 0, 0, 0), 0, {}},
        {summary(0, 0, 0, 0, 0), -5, {}},
        {summary(2, 0, 6, 19, 34), 1, {"first_break_completed"}},
        {summary(3, 1, 0, 0, 0), 0, {"streak_3_days", "first_perfect_day"}},
        {summary(7, 5, 7, 0, 0),
         9,
         {"first_break_completed", "streak_3_days", "streak_7_days", "first_perfect_day",
          "perfect_week", "perfect_5_days"}},
        {summary(0, 0, 0, 20, 34), 0, {"weekly_break_goal"}},
        {summary(0, 0, 0, 19, 35), 0, {"weekly_routine_goal"}},
        {summary(0, 0, 0, 20, 35),
         0,
         {"weekly_break_goal", "weekly_routine_goal", "weekly_dual_goal"}},
    };
    for (const Case& c : cases) {
        // The badges come back in catalogue order, as listed in the next test.
        EXPECT_EQ(qualifyingBadges(c.summary, c.totalCompleted), c.expected);
    }
}

TEST(BadgeCatalogueTest, OrderTitlesAndGoalDescriptions) {
    const auto& all = BadgeCatalogue::all();
    std::vector<std::string_view> keys;
    for (const BadgeDefinition& badge : all) keys.push_back(badge.key);
    EXPECT_EQ(keys, (std::vector<std::string_view>{
                        "first_break_completed", "streak_3_days", "streak_7_days",
                        "first_perfect_day", "perfect_week", "perfect_5_days", "weekly_break_goal",
                        "weekly_routine_goal", "weekly_dual_goal"}));
    ASSERT_NE(BadgeCatalogue::find("weekly_break_goal"), nullptr);
    EXPECT_EQ(BadgeCatalogue::find("weekly_break_goal")->description,
              "Reach 20 completed breaks in one week.");
    EXPECT_EQ(BadgeCatalogue::find("weekly_routine_goal")->description,
              "Reach 35 completed routines in one week.");
    EXPECT_EQ(BadgeCatalogue::find("weekly_dual_goal")->title, "Balanced Week");
    EXPECT_EQ(BadgeCatalogue::find("unknown"), nullptr);
}

TEST_F(AchievementsTest, TwentiethBreakOfTheWeekUnlocksTheWeeklyGoalForGood) {
    StatsRecord stats;
    // Four breaks a day, Monday 3 June to Friday 7 June.
    std::int64_t nineteenth = 0;
    std::int64_t twentieth = 0;
    int n = 0;
    // Five days of four breaks make 20; each is completed 300 000 ms after it starts.
    for (int day = 3; day <= 7; ++day) {
        for (int hour = 9; hour < 13; ++hour) {
            const std::int64_t now = localMs(2, 2024, 6, day, hour);
            recordBreakStarted(stats, now);
            recordBreakCompleted(stats, now + 300'000, 300, hour);
            ++n;
            if (n == 19) {
                nineteenth = now + 300'000;
                // Nineteen breaks in the week are one short of the weekly goal.
                EXPECT_FALSE(stats.badgeUnlockedAt("weekly_break_goal")) << "after 19 breaks";
            }
            if (n == 20) twentieth = now + 300'000;
        }
    }
    ASSERT_NE(nineteenth, 0);
    // The badge's instant is the twentieth completion's time, not anything later.
    EXPECT_EQ(stats.badgeUnlockedAt("weekly_break_goal"), twentieth);
    // Wednesday's first completion makes the third consecutive day, so the 3-day streak badge
    // takes that instant.
    EXPECT_EQ(stats.badgeUnlockedAt("streak_3_days"), localMs(2, 2024, 6, 5, 9) + 300'000);

    // The next week starts again at 0, but the badge stays unlocked with its first instant.
    const std::int64_t nextWeek = localMs(2, 2024, 6, 10, 9);
    EXPECT_EQ(computeAchievementSummary(stats, nextWeek).weeklyBreakCompletions, 0);
    // The weekly count is back at 0, yet the badge keeps its first instant and is not stamped
    // again.
    recordBreakCompleted(stats, nextWeek, 300, 9);
    EXPECT_EQ(stats.badgeUnlockedAt("weekly_break_goal"), twentieth);
}

TEST_F(AchievementsTest, UnlockBadgesAppendsInCatalogueOrderAfterExistingOnes) {
    StatsRecord stats =
        withDays({{"2024-06-03", 3}, {"2024-06-04", 3}, {"2024-06-05", 3}}, {{"2024-06-05", 4}});
    // The total is set directly because withDays leaves it at its default.
    stats.totalBreaksCompleted = 9;
    // An already unlocked badge keeps its stored instant and is not added again, though it still
    // qualifies.
    stats.unlockedBadges = {{"streak_3_days", 111}};
    const std::int64_t now = localMs(2, 2024, 6, 5, 18);

    // New unlocks are the first break (total 9) and the first perfect day (5 June with 3 breaks
    // and 4 routines), appended after the existing badge in catalogue order.
    const std::vector<std::string_view> unlocked = unlockBadges(stats, now);
    EXPECT_EQ(unlocked,
              (std::vector<std::string_view>{"first_break_completed", "first_perfect_day"}));
    EXPECT_EQ(stats.unlockedBadges, (std::vector<UnlockedBadge>{{"streak_3_days", 111},
                                                                {"first_break_completed", now},
                                                                {"first_perfect_day", now}}));
    // A second call unlocks nothing and adds no duplicates.
    EXPECT_TRUE(unlockBadges(stats, now + 1000).empty());
    EXPECT_EQ(stats.unlockedBadges.size(), 3u);
}

TEST_F(AchievementsTest, TwoYearsOfHistory) {
    StatsRecord stats;
    const LocalDate today{2024, 6, 5};
    // 730 days counted back from 5 June 2024, today included, each with 3 breaks; routines
    // alternate between 4 and 1.
    for (int i = 0; i < 730; ++i) {
        const std::string key = dateKey(addDays(today, -i));
        stats.dailyBreakCompletionsByDate[key] = 3;
        stats.dailyRoutineCompletionsByDate[key] = i % 2 == 0 ? 4 : 1;
    }
    // Removing the day at offset 400 leaves a current run over offsets 0 to 399, 400 days; the run
    // before the gap, offsets 401 to 729, has 329 days and is shorter.
    stats.dailyBreakCompletionsByDate.erase(dateKey(addDays(today, -400)));  // a day off
    const AchievementSummary summary = computeAchievementSummary(stats, localMs(2, 2024, 6, 5, 12));
    EXPECT_EQ(summary.currentStreakDays, 400);
    EXPECT_EQ(summary.longestStreakDays, 400);
    EXPECT_EQ(summary.perfectDaysTotal, 364);      // even offsets 0 to 728, except the day off
    // The week began on Monday 3 June, so three days of 3 breaks give 9.
    EXPECT_EQ(summary.weeklyBreakCompletions, 9);  // Monday to Wednesday
}

}  // namespace
}  // namespace quorvel::model
