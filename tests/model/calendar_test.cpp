/*
 * Checks the calendar helpers that map epoch milliseconds to local dates, hours, midnights and
 * Monday-to-Sunday weeks, along with date-key parsing and pure date arithmetic. Zone-dependent
 * tests pin TZ through ScopedTimeZone and build instants with utcMs or localMs, so the expected
 * values do not rely on the code being checked. Daylight-saving gaps and repeated hours, year ends
 * and leap days are the cases covered.
 */
#include "model/calendar.h"

#include <gtest/gtest.h>

#include "model/model_test_support.h"

namespace quorvel::model {
namespace {

using testing::localMs;
using testing::ScopedTimeZone;
using testing::utcMs;

constexpr std::int64_t kHourMs = 3'600'000;

// Pins Europe/Berlin for each test; the previous TZ comes back when the fixture is destroyed.
class BerlinCalendarTest : public ::testing::Test {
protected:
    ScopedTimeZone zone_{"Europe/Berlin"};
};

TEST_F(BerlinCalendarTest, DateAndHourAreLocalAtTheInstant) {
    struct Case {
        std::int64_t instant;
        const char* key;
        int hour;
    };
    // Instants are given in UTC, and Berlin runs at UTC+1 in winter and UTC+2 in summer. So 23:30
    // UTC on 15 January is already 00:30 on the 16th, and both 00:30 and 01:30 UTC on 27 October
    // read as hour 2.
    const Case cases[] = {
        {utcMs(2024, 1, 15, 23, 30), "2024-01-16", 0},   // CET: already the next day
        {utcMs(2024, 7, 15, 21, 59), "2024-07-15", 23},  // CEST
        {utcMs(2024, 7, 15, 22, 0), "2024-07-16", 0},
        {utcMs(2024, 12, 31, 23, 0), "2025-01-01", 0},  // year end
        {utcMs(2024, 2, 28, 23, 0), "2024-02-29", 0},   // leap day
        {utcMs(2024, 3, 31, 0, 59), "2024-03-31", 1},   // last minute before the spring gap
        {utcMs(2024, 3, 31, 1, 0), "2024-03-31", 3},    // 02:00 does not exist
        {utcMs(2024, 10, 27, 0, 30), "2024-10-27", 2},  // 02:30 CEST
        {utcMs(2024, 10, 27, 1, 30), "2024-10-27", 2},  // 02:30 CET, the repeated hour
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateKey(c.instant), c.key) << c.instant;
        EXPECT_EQ(localHourAt(c.instant), c.hour) << c.instant;
    }
}

// localMidnightEpochMs must return the real start of each local day. 2024-03-31 starts at 23:00
// UTC on the previous day (CET) and 2024-04-01 at 22:00 UTC (CEST), so that day is 23 hours long.
TEST_F(BerlinCalendarTest, MidnightsAroundDaylightSavingChanges) {
    // Spring: a 23-hour day.
    EXPECT_EQ(localMidnightEpochMs({2024, 3, 31}), utcMs(2024, 3, 30, 23));
    EXPECT_EQ(localMidnightEpochMs({2024, 4, 1}), utcMs(2024, 3, 31, 22));
    EXPECT_EQ(localMidnightEpochMs({2024, 4, 1}) - localMidnightEpochMs({2024, 3, 31}),
              23 * kHourMs);
    // Autumn: a 25-hour day.
    EXPECT_EQ(localMidnightEpochMs({2024, 10, 28}) - localMidnightEpochMs({2024, 10, 27}),
              25 * kHourMs);
    // Midnight maps back to its own date, and the instant before to the previous date.
    for (const LocalDate date : {LocalDate{2024, 3, 31}, LocalDate{2024, 4, 1},
                                 LocalDate{2024, 10, 27}, LocalDate{2024, 10, 28}}) {
        // The midnight belongs to its own date and the millisecond before it to the previous date,
        // so no instant falls between days.
        const std::int64_t midnight = localMidnightEpochMs(date);
        EXPECT_EQ(localDateAt(midnight), date);
        EXPECT_EQ(localDateAt(midnight - 1), addDays(date, -1));
    }
}

TEST_F(BerlinCalendarTest, WeeksRunMondayToSunday) {
    struct Case {
        std::int64_t now;
        const char* monday;
        const char* sunday;
    };
    // The localMs offsets are Berlin's at each instant: +1 in winter, and +2 for the Sunday after
    // the spring change.
    const Case cases[] = {
        {localMs(1, 2024, 1, 14, 12), "2024-01-08", "2024-01-14"},    // a Sunday
        {localMs(1, 2024, 1, 15, 0, 0), "2024-01-15", "2024-01-21"},  // the Monday after it
        {localMs(1, 2024, 12, 31, 9), "2024-12-30", "2025-01-05"},    // across the year end
        {localMs(2, 2024, 3, 31, 12), "2024-03-25", "2024-03-31"},    // Sunday of the spring change
        {localMs(1, 2024, 2, 29, 12), "2024-02-26", "2024-03-03"},    // across a leap month end
    };
    // weekDateKeys returns seven keys, Monday first. The loop checks that they are consecutive
    // days, including across month and year ends.
    for (const Case& c : cases) {
        const auto keys = weekDateKeys(c.now);
        EXPECT_EQ(keys.front(), c.monday) << c.now;
        EXPECT_EQ(keys.back(), c.sunday) << c.now;
        const auto monday = parseDateKey(keys.front());
        ASSERT_TRUE(monday.has_value());
        // weekdayOf numbers Sunday as 0, so Monday is 1.
        EXPECT_EQ(weekdayOf(*monday), 1);
        for (int i = 1; i < 7; ++i) {
            EXPECT_EQ(keys[static_cast<std::size_t>(i)], dateKey(addDays(*monday, i)));
        }
    }
}

// The local date can lag the UTC date (New York, UTC−4) or run ahead of it (Kiritimati, UTC+14).
// The week is taken from the local date.
TEST(CalendarZoneTest, LocalDateDiffersFromUtcDate) {
    {
        ScopedTimeZone zone("America/New_York");
        // Sunday 23:30 EDT is already Monday in UTC.
        const std::int64_t now = localMs(-4, 2024, 3, 10, 23, 30);
        EXPECT_EQ(dateKey(now), "2024-03-10");
        EXPECT_EQ(weekDateKeys(now).front(), "2024-03-04");
    }
    {
        ScopedTimeZone zone("Pacific/Kiritimati");  // UTC+14
        EXPECT_EQ(dateKey(utcMs(2024, 1, 1, 10)), "2024-01-02");
        EXPECT_EQ(localHourAt(utcMs(2024, 1, 1, 10)), 0);
    }
}

// When local midnight is skipped, the day starts at its first existing instant: 01:00 local at
// UTC−4, which is 05:00 UTC.
TEST(CalendarZoneTest, MidnightThatDoesNotExistGivesTheFirstInstantOfTheDay) {
    ScopedTimeZone zone("America/Havana");  // clocks jump from 00:00 to 01:00 on 2023-03-12
    const std::int64_t start = localMidnightEpochMs({2023, 3, 12});
    EXPECT_EQ(start, utcMs(2023, 3, 12, 5));  // 01:00 CDT
    EXPECT_EQ(dateKey(start), "2023-03-12");
    EXPECT_EQ(dateKey(start - 1), "2023-03-11");
}

// Only a four-digit year and a two-digit month and day joined by hyphens, with no spaces, are
// accepted, and the date must exist; 2000 is a leap year, 2100 is not.
TEST(DateKeyTest, ParsesOnlyRealDatesInTheExactForm) {
    struct Case {
        const char* key;
        bool valid;
    };
    const Case cases[] = {
        {"2024-02-29", true},   {"2000-02-29", true},   {"1999-12-31", true},
        {"2023-02-29", false},  {"2100-02-29", false},  {"2024-02-30", false},
        {"2024-04-31", false},  {"2024-2-3", false},    {"2024-13-01", false},
        {"2024-00-10", false},  {"2024-01-00", false},  {"24-01-01", false},
        {"2024-01-01 ", false}, {" 2024-01-01", false}, {"2024/01/01", false},
        {"20240101xx", false},  {"abcd-ef-gh", false},  {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDateKey(c.key).has_value(), c.valid) << c.key;

    const auto parsed = parseDateKey("2024-02-29");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (LocalDate{2024, 2, 29}));
    EXPECT_EQ(dateKey(*parsed), "2024-02-29");
    // The year is padded to four digits, so every key has the same width.
    EXPECT_EQ(dateKey(LocalDate{987, 3, 4}), "0987-03-04");
}

// Arithmetic on dates alone, with no time zone. daysBetween is signed and is negative when the
// second date is earlier.
TEST(DateArithmeticTest, CalendarDaysAcrossMonthAndYearEnds) {
    EXPECT_EQ(addDays({2024, 2, 28}, 1), (LocalDate{2024, 2, 29}));
    EXPECT_EQ(addDays({2023, 2, 28}, 1), (LocalDate{2023, 3, 1}));
    EXPECT_EQ(addDays({2024, 3, 1}, -1), (LocalDate{2024, 2, 29}));
    EXPECT_EQ(addDays({2023, 12, 31}, 1), (LocalDate{2024, 1, 1}));
    EXPECT_EQ(addDays({2024, 1, 1}, -730), (LocalDate{2022, 1, 1}));
    EXPECT_EQ(daysBetween({2024, 1, 31}, {2024, 2, 1}), 1);
    EXPECT_EQ(daysBetween({2024, 3, 1}, {2023, 3, 1}), -366);
    EXPECT_EQ(weekdayOf({2024, 1, 14}), 0);                       // Sunday
    EXPECT_EQ(weekdayOf({2024, 1, 20}), 6);                       // Saturday
    // weekStart returns the Monday on or before the date, so 2025-01-01 maps back into 2024.
    EXPECT_EQ(weekStart({2024, 1, 1}), (LocalDate{2024, 1, 1}));  // a Monday
    EXPECT_EQ(weekStart({2025, 1, 1}), (LocalDate{2024, 12, 30}));
}

}  // namespace
}  // namespace quorvel::model
