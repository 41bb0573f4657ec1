/*
 * Checks the statistics record. normalizeStats repairs any JSON shape into a StatsRecord and
 * toJson writes it back in a fixed order. incrementCounter keeps saturating counts, and the record
 * functions count breaks and routines. Normalisation takes each total from the largest trustworthy
 * source present, such as raising a stored total to the sum of its daily entries. The update tests
 * run in a fixed zone, so hour and date keys come from known local times.
 */
#include "model/stats.h"

#include <gtest/gtest.h>

#include "model/achievements.h"
#include "model/calendar.h"
#include "model/model_test_support.h"
#include "model/serializer.h"

namespace quorvel::model {
namespace {

using testing::localMs;
using testing::parse;
using testing::ScopedTimeZone;

TEST(NormalizeStatsTest, NonObjectsGiveTheEmptyRecord) {
    for (const char* text : {"null", "[]", "3", R"("stats")", "true"}) {
        EXPECT_EQ(normalizeStats(parse(text)), EMPTY_STATS) << text;
    }
    // Known members of the wrong type are each ignored, which gives the empty record rather than
    // an error.
    const StatsRecord wrongShapes = normalizeStats(parse(
        R"({"routineCompletions": [1, 2], "dailyBreakCompletionsByDate": [1],
            "breakStartsByHour": "7", "unlockedBadges": ["first_break_completed"]})"));
    EXPECT_EQ(wrongShapes, EMPTY_STATS);
}

TEST(NormalizeStatsTest, CompletedBreaksFromOlderRecords) {
    struct Case {
        const char* json;
        std::int64_t completed;
    };
    // A string or null total counts as no data, unlike a numeric 0. In the fifth case the daily
    // entries sum to 5, above the stored 3, so 5 wins.
    const Case cases[] = {
        // No completion data at all: every started break counts as completed.
        {R"({"totalBreaksStarted": 12})", 12},
        {R"({"totalBreaksStarted": 12, "totalBreaksCompleted": "0"})", 12},
        {R"({"totalBreaksStarted": 12, "totalBreaksCompleted": null})", 12},
        // A numeric total is trusted (raised to the daily sum only).
        {R"({"totalBreaksStarted": 12, "totalBreaksCompleted": 0})", 0},
        {R"({"totalBreaksStarted": 12, "totalBreaksCompleted": 3,
             "dailyBreakCompletionsByDate": {"2024-05-01": 2, "2024-05-02": 3}})",
         5},
        // Daily entries present: they decide, not the started count.
        {R"({"totalBreaksStarted": 12, "dailyBreakCompletionsByDate": {"2024-05-01": 2}})", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeStats(parse(c.json)).totalBreaksCompleted, c.completed) << c.json;
}

TEST(NormalizeStatsTest, RoutineTotalIsTheLargestOfItsSources) {
    // The four routine kinds sum to 4, which beats the stored 2. Next, the daily sum 6 beats both
    // 2 and 1. Last, the numeric string 9 beats the single eyes count.
    EXPECT_EQ(normalizeStats(parse(R"({"totalRoutinesCompleted": 2,
        "routineCompletions": {"eyes": 1, "hydration": 1, "mobility": 1, "manual": 1}})"))
                  .totalRoutinesCompleted,
              4);
    EXPECT_EQ(
        normalizeStats(parse(R"({"totalRoutinesCompleted": 2, "routineCompletions": {"eyes": 1},
        "dailyRoutineCompletionsByDate": {"2024-05-01": 4, "2024-05-02": 2}})"))
            .totalRoutinesCompleted,
        6);
    EXPECT_EQ(normalizeStats(
                  parse(R"({"totalRoutinesCompleted": "9", "routineCompletions": {"eyes": 1}})"))
                  .totalRoutinesCompleted,
              9);
}

TEST(NormalizeStatsTest, DateMapsKeepValidDatesWithPositiveCounts) {
    // Dropped: the impossible 2024-02-30, an unpadded date, zero, negative, text and array counts,
    // and 0.5, which truncates to zero. Kept: 2.7 as 2, the string 3, and true as 1. Their sum is
    // the 6 completed breaks.
    const StatsRecord stats = normalizeStats(parse(R"({"dailyBreakCompletionsByDate": {
        "2024-02-30": 5, "2024-2-3": 5, "2024-03-01": 0, "2024-03-02": -1, "2024-03-03": "many",
        "2024-03-04": 2.7, "2024-03-05": "3", "2024-03-06": true, "2024-03-07": 0.5, "2024-03-08": [2]}})"));
    const DateCounts expected{{"2024-03-04", 2}, {"2024-03-05", 3}, {"2024-03-06", 1}};
    EXPECT_EQ(stats.dailyBreakCompletionsByDate, expected);
    EXPECT_EQ(stats.totalBreaksCompleted, 6);
}

TEST(NormalizeStatsTest, DateMapsKeepTheMostRecent730Days) {
    Json daily = Json::object();
    // Inserted newest first, so keeping "the first 730 read" would keep the wrong end.
    for (int i = 799; i >= 0; --i) daily[dateKey(addDays({2022, 1, 1}, i))] = 1;
    Json value = Json::object();
    value["dailyRoutineCompletionsByDate"] = daily;
    const StatsRecord stats = normalizeStats(value);
    // Days 0 to 799 exist. Keeping the newest 730 leaves days 70 to 799, and with no other source
    // the routine total is their count, 730.
    ASSERT_EQ(stats.dailyRoutineCompletionsByDate.size(), 730u);
    EXPECT_EQ(stats.dailyRoutineCompletionsByDate.begin()->first,
              dateKey(addDays({2022, 1, 1}, 70)));
    EXPECT_EQ(stats.dailyRoutineCompletionsByDate.rbegin()->first,
              dateKey(addDays({2022, 1, 1}, 799)));
    EXPECT_EQ(stats.totalRoutinesCompleted, 730);
}

TEST(NormalizeStatsTest, HourMapsReadTheLeadingDigitsOfTheKey) {
    // Keys are read by their leading digits, after a leading space too, so 07, 9h and the padded 5
    // count, while 24, -1 and x do not. A zero count is dropped and the string 2 is read as a
    // number.
    const StatsRecord stats = normalizeStats(parse(R"({"breakStartsByHour": {
        "07": 2, "24": 5, "x": 5, "23": 1, " 5": 3, "9h": 4, "-1": 2, "0": 6, "12": 0, "13": "2"},
        "breakCompletionsByHour": {"7": 1, "07": 4, "8": 2, "08": -1}})"));
    HourCounts starts{};
    starts[7] = 2;
    starts[23] = 1;
    starts[5] = 3;
    starts[9] = 4;
    starts[0] = 6;
    starts[13] = 2;
    EXPECT_EQ(stats.breakStartsByHour, starts);
    // The later of two members naming hour 7 wins; an invalid later value does not erase.
    EXPECT_EQ(stats.breakCompletionsByHour[7], 4);
    EXPECT_EQ(stats.breakCompletionsByHour[8], 2);
}

TEST(NormalizeStatsTest, BadgesKeepCatalogueKeysWithInstantsInReadOrder) {
    // 2000.9 truncates to 2000 and the string 3000 is read. Zero, 0.5 and negative instants are
    // dropped, and so is mystery_badge despite its positive value. The badges that remain keep the
    // order they were read in.
    const StatsRecord stats = normalizeStats(parse(R"({"unlockedBadges": {
        "streak_3_days": 2000.9, "mystery_badge": 5, "first_break_completed": 1000,
        "perfect_week": 0, "weekly_break_goal": 0.5, "streak_7_days": "3000", "perfect_5_days": -4}})"));
    const std::vector<UnlockedBadge> expected{
        {"streak_3_days", 2000}, {"first_break_completed", 1000}, {"streak_7_days", 3000}};
    EXPECT_EQ(stats.unlockedBadges, expected);
    EXPECT_EQ(stats.badgeUnlockedAt("first_break_completed"), 1000);
    EXPECT_EQ(stats.badgeUnlockedAt("perfect_week"), std::nullopt);
}

TEST(NormalizeStatsTest, InstantsAndLastCompletedFallback) {
    // With no completed instant stored, the last completion falls back to the last start.
    StatsRecord stats = normalizeStats(parse(R"({"lastBreakStartedAtEpochMs": 1000})"));
    EXPECT_EQ(stats.lastBreakStartedAtEpochMs, 1000);
    EXPECT_EQ(stats.lastBreakCompletedAtEpochMs, 1000);
    // A fractional start is truncated and a negative routine instant becomes 0.
    stats = normalizeStats(
        parse(R"({"lastBreakStartedAtEpochMs": 1000.7, "lastBreakCompletedAtEpochMs": 1500,
                                    "lastRoutineCompletedAtEpochMs": -3})"));
    EXPECT_EQ(stats.lastBreakStartedAtEpochMs, 1000);
    EXPECT_EQ(stats.lastBreakCompletedAtEpochMs, 1500);
    EXPECT_EQ(stats.lastRoutineCompletedAtEpochMs, 0);
}

TEST(StatsJsonTest, MapsAreWrittenInDateAndNumericHourOrder) {
    // Dates are written in calendar order and hours in numeric order, so 10 follows 2, where
    // string order would put it first. Badges keep their stored order. routineCompletions is
    // written with its four kinds, zeros included and the unknown kind dropped. An empty hour map
    // still appears as an empty object.
    const StatsRecord stats = normalizeStats(parse(R"({
        "dailyBreakCompletionsByDate": {"2024-10-02": 1, "2024-09-30": 2, "2023-12-31": 3},
        "breakStartsByHour": {"10": 1, "2": 2, "23": 3, "0": 4},
        "unlockedBadges": {"streak_3_days": 20, "first_break_completed": 10},
        "routineCompletions": {"manual": 1, "eyes": 2, "extra": 3}})"));
    const Json json = toJson(stats);
    std::vector<std::string> dates;
    for (const auto& [key, value] : json["dailyBreakCompletionsByDate"].items())
        dates.push_back(key);
    EXPECT_EQ(dates, (std::vector<std::string>{"2023-12-31", "2024-09-30", "2024-10-02"}));
    std::vector<std::string> hours;
    for (const auto& [key, value] : json["breakStartsByHour"].items()) hours.push_back(key);
    EXPECT_EQ(hours, (std::vector<std::string>{"0", "2", "10", "23"}));
    std::vector<std::string> badges;
    for (const auto& [key, value] : json["unlockedBadges"].items()) badges.push_back(key);
    EXPECT_EQ(badges, (std::vector<std::string>{"streak_3_days", "first_break_completed"}));
    EXPECT_EQ(json["routineCompletions"].dump(),
              R"({"eyes":2,"hydration":0,"mobility":0,"manual":1})");
    EXPECT_EQ(json["breakCompletionsByHour"].dump(), "{}");
}

TEST(IncrementCounterTest, StartsAtOneAndSaturates) {
    // A count that is not positive restarts at 1 and a missing date starts at 1. kMaxWholeNumber
    // stays put instead of overflowing.
    DateCounts daily{{"2024-01-01", 4}, {"2024-01-02", -3}, {"2024-01-03", kMaxWholeNumber}};
    incrementCounter(daily, "2024-01-01");
    incrementCounter(daily, "2024-01-02");
    incrementCounter(daily, "2024-01-03");
    incrementCounter(daily, "2024-01-04");
    EXPECT_EQ(daily, (DateCounts{{"2024-01-01", 5},
                                 {"2024-01-02", 1},
                                 {"2024-01-03", kMaxWholeNumber},
                                 {"2024-01-04", 1}}));
    HourCounts hours{};
    incrementCounter(hours, 23);
    incrementCounter(hours, 23);
    // Hours outside 0 to 23 are ignored, so only hour 23 is counted, twice.
    incrementCounter(hours, 24);
    incrementCounter(hours, -1);
    HourCounts expected{};
    expected[23] = 2;
    EXPECT_EQ(hours, expected);
}

class StatsUpdateTest : public ::testing::Test {
protected:
    ScopedTimeZone zone_{"Europe/Berlin"};
    StatsRecord stats_ = EMPTY_STATS;
};

TEST_F(StatsUpdateTest, BreakStartedCountsTheLocalHour) {
    const std::int64_t now = localMs(2, 2024, 6, 3, 14, 30);
    // Returns the local hour it counted, which the caller passes on to recordBreakCompleted.
    EXPECT_EQ(recordBreakStarted(stats_, now), 14);
    EXPECT_EQ(recordBreakStarted(stats_, now + 1000), 14);
    EXPECT_EQ(stats_.totalBreaksStarted, 2);
    EXPECT_EQ(stats_.breakStartsByHour[14], 2);
    EXPECT_EQ(stats_.lastBreakStartedAtEpochMs, now + 1000);

    // A clock that reports no valid instant still counts the start, but under no hour.
    EXPECT_EQ(recordBreakStarted(stats_, 0), std::nullopt);
    EXPECT_EQ(stats_.totalBreaksStarted, 3);
    EXPECT_EQ(stats_.breakStartsByHour[14], 2);
}

TEST_F(StatsUpdateTest, BreakStartedBeforeMidnightCompletesOnTheNextDate) {
    const std::int64_t start = localMs(2, 2024, 6, 3, 23, 58);
    const std::int64_t end = localMs(2, 2024, 6, 4, 0, 4);
    const std::optional<int> hour = recordBreakStarted(stats_, start);
    ASSERT_EQ(hour, 23);
    // The start hour 23 is passed in, so the hour map credits 23 even though the completion at
    // 00:04 falls on the next date in the daily map.
    recordBreakCompleted(stats_, end, 360, hour);
    EXPECT_EQ(stats_.breakCompletionsByHour[23], 1);
    EXPECT_EQ(stats_.breakCompletionsByHour[0], 0);
    EXPECT_EQ(stats_.dailyBreakCompletionsByDate, (DateCounts{{"2024-06-04", 1}}));
    EXPECT_EQ(stats_.totalBreaksCompleted, 1);
    EXPECT_EQ(stats_.totalCompletedBreakSeconds, 360);
    EXPECT_EQ(stats_.lastBreakCompletedAtEpochMs, end);
}

TEST_F(StatsUpdateTest, CompletionWithoutAValidHourSkipsOnlyTheHourMap) {
    const std::int64_t now = localMs(2, 2024, 6, 3, 9);
    // A negative duration still counts the completion but adds no seconds. Hour 24 is skipped like
    // a missing hour, so the totals are 2 completions and 10 seconds.
    recordBreakCompleted(stats_, now, -50, std::nullopt);
    recordBreakCompleted(stats_, now, 10, 24);
    EXPECT_EQ(stats_.breakCompletionsByHour, HourCounts{});
    EXPECT_EQ(stats_.totalBreaksCompleted, 2);
    EXPECT_EQ(stats_.totalCompletedBreakSeconds, 10);
    EXPECT_EQ(stats_.dailyBreakCompletionsByDate.at("2024-06-03"), 2);
}

TEST_F(StatsUpdateTest, FirstCompletedBreakUnlocksItsBadgeOnce) {
    const std::int64_t first = localMs(2, 2024, 6, 3, 10);
    recordBreakCompleted(stats_, first, 300, 10);
    // The second completion, an hour later, neither unlocks the badge again nor moves its instant.
    recordBreakCompleted(stats_, first + 3'600'000, 300, 11);
    EXPECT_EQ(stats_.unlockedBadges,
              (std::vector<UnlockedBadge>{{"first_break_completed", first}}));

    // After a reset the badge is gone and the next completion unlocks it again.
    stats_ = EMPTY_STATS;
    const std::int64_t later = localMs(2, 2024, 6, 5, 10);
    recordBreakCompleted(stats_, later, 300, 10);
    EXPECT_EQ(stats_.unlockedBadges,
              (std::vector<UnlockedBadge>{{"first_break_completed", later}}));
    EXPECT_EQ(stats_.totalBreaksCompleted, 1);
}

TEST_F(StatsUpdateTest, RoutineCompletionsPerKind) {
    const std::int64_t now = localMs(2, 2024, 6, 3, 10);
    EXPECT_TRUE(recordRoutineCompleted(stats_, "eyes", now));
    EXPECT_TRUE(recordRoutineCompleted(stats_, "mobility", now + 1));
    EXPECT_TRUE(recordRoutineCompleted(stats_, "mobility", now + 2));
    const StatsRecord before = stats_;
    // manual and a qualified name are refused: the call returns false and the record stays exactly
    // as before.
    EXPECT_FALSE(recordRoutineCompleted(stats_, "manual", now + 3));
    EXPECT_FALSE(recordRoutineCompleted(stats_, "routines.eyes", now + 3));
    EXPECT_EQ(stats_, before);

    // Counts are in the order eyes, hydration, mobility, manual. The total, the daily entry and
    // the last instant reflect only the three accepted calls.
    EXPECT_EQ(stats_.routineCompletions, (RoutineCompletions{1, 0, 2, 0}));
    EXPECT_EQ(stats_.totalRoutinesCompleted, 3);
    EXPECT_EQ(stats_.lastRoutineCompletedAtEpochMs, now + 2);
    EXPECT_EQ(stats_.dailyRoutineCompletionsByDate, (DateCounts{{"2024-06-03", 3}}));
    EXPECT_TRUE(stats_.unlockedBadges.empty());  // routines alone unlock nothing here
}

}  // namespace
}  // namespace quorvel::model
