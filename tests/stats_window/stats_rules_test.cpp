/*
 * Checks the stats window in three layers: the number, time and date formatters, the rules that
 * turn counts into scores, best hours, risks and weekly advice, and presentStats, which combines
 * them into the strings and fill fractions of a StatsView for one record, one moment and one
 * locale. Records come either from JSON passed through normalizeStats or from the model's record
 * functions, so the view tests go through the same normalization as stored data. Instants are
 * built from Berlin local time and expected texts from fixed locales, so the results do not depend
 * on the machine's own locale.
 */
#include "stats_window/stats_rules.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

#include "model/achievements.h"
#include "model/calendar.h"

// The test target runs with TZ=Europe/Berlin, so every local time below is Berlin time.

using namespace quorvel;
using namespace quorvel::stats_window;
using model::Json;

namespace {

// Fixed US English locale used wherever the expected text has a month name, a date order or AM/PM,
// so the system locale never enters the expectations.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// NaN and infinity probe the formatters' guards: the cases below expect them to fall back to the
// zero text, except formatPercent, which shows infinity as 100%.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds an instant from local wall-clock time; with the test TZ set to Berlin, the same arguments
// give the same epoch milliseconds wherever the tests run. Minute defaults to zero for whole
// hours.
qint64 localMs(int year, int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// 2024-03-04 is a Monday, 2024-03-10 the Sunday of that week.
const qint64 kMondayNoon = localMs(2024, 3, 4, 12);
// Both instants fall in the same week, so views rendered at them share the range Mar 4 - Mar 10
// and differ in how many days are left: seven on Monday, one on Sunday.
const qint64 kSundayNoon = localMs(2024, 3, 10, 12);

// Goes through normalizeStats rather than filling a StatsRecord by hand, so JSON fields that are
// left out take whatever values the normalizer gives them.
model::StatsRecord recordFrom(const Json& json) {
    return model::normalizeStats(json);
}

// ---- Number formats ----

struct NumberCase {
    double value;
    const char* text;
};

// Runs one formatter over a table of inputs and expected UTF-8 texts; the streamed value names the
// failing row, since every failure in the loop is reported at the same line.
void expectFormats(QString (*format)(double), std::initializer_list<NumberCase> cases) {
    for (const NumberCase& c : cases) {
        EXPECT_EQ(format(c.value), QString::fromUtf8(c.text)) << "value " << c.value;
    }
}

// Fractions are floored (3.9 gives 3), anything negative, NaN or infinite shows 0, and
// 9007199254740991, the largest integer a double holds exactly, comes out digit for digit with no
// exponent notation.
TEST(StatsFormats, CountIsAFiniteNonNegativeValueRoundedDown) {
    expectFormats(formatCount, {{0, "0"},
                                {3, "3"},
                                {3.9, "3"},
                                {-1, "0"},
                                {-0.5, "0"},
                                {kNaN, "0"},
                                {kInf, "0"},
                                {9007199254740991.0, "9007199254740991"},
                                {1e10, "10000000000"}});
}

// Only a floored value of exactly one takes the singular: 1.9 is "1 day", but 0.5 floors to 0 and
// reads "0 days", like negatives and NaN.
TEST(StatsFormats, DaysAreRoundedDownWithOneDayInTheSingular) {
    expectFormats(formatDays, {{1, "1 day"},
                               {1.9, "1 day"},
                               {0, "0 days"},
                               {0.5, "0 days"},
                               {2, "2 days"},
                               {21, "21 days"},
                               {-3, "0 days"},
                               {kNaN, "0 days"}});
}

// Rounds half up before capping: 0.5 gives 1%, 49.5 gives 50%, 66.6667 gives 67%; anything above
// 100, infinity included, shows 100%.
TEST(StatsFormats, PercentIsRoundedAndCappedAtOneHundred) {
    expectFormats(formatPercent, {{0, "0%"},
                                  {-5, "0%"},
                                  {kNaN, "0%"},
                                  {0.4, "0%"},
                                  {0.5, "1%"},
                                  {49.4, "49%"},
                                  {49.5, "50%"},
                                  {66.6667, "67%"},
                                  {100, "100%"},
                                  {150, "100%"},
                                  {kInf, "100%"}});
}

// Input is seconds. Any positive amount under two minutes shows 1m (0.5, 45, 59, 119), so a short
// completed break does not read as 0m; beyond that minutes are floored, the minutes part is
// dropped when it is zero (7200 gives 2h, 3659 gives 1h), and hours do not roll over into days
// (90000 gives 25h).
TEST(StatsFormats, DurationShowsHoursAndRemainingMinutesRoundedDown) {
    expectFormats(formatDuration, {{45, "1m"},
                                   {7260, "2h 1m"},
                                   {7200, "2h"},
                                   {0, "0m"},
                                   {-60, "0m"},
                                   {kNaN, "0m"},
                                   {0.5, "1m"},
                                   {59, "1m"},
                                   {119, "1m"},
                                   {120, "2m"},
                                   {3599, "59m"},
                                   {3600, "1h"},
                                   {3659, "1h"},
                                   {3660, "1h 1m"},
                                   {90000, "25h"}});
}

// The first three rows are seconds divided by 3600, the hours figure the sitting-time note shows:
// 7260 s reads 2.0, and 45 s reads 0.0 although the duration format shows it as 1m.
TEST(StatsFormats, OneDecimalIsFixedNotation) {
    expectFormats(formatOneDecimal, {{7260.0 / 3600, "2.0"},
                                     {5400.0 / 3600, "1.5"},
                                     {45.0 / 3600, "0.0"},
                                     {0, "0.0"},
                                     {12, "12.0"},
                                     {1234.56, "1234.6"},
                                     {kNaN, "0.0"},
                                     {kInf, "0.0"}});
}

// Midnight and noon are the edge rows: hour 0 reads 12:00 AM and hour 12 reads 12:00 PM.
TEST(StatsFormats, HourIsShownOnATwelveHourClock) {
    const struct {
        int hour;
        const char* text;
    } cases[] = {{0, "12:00 AM"},  {1, "1:00 AM"},  {9, "9:00 AM"},  {11, "11:00 AM"},
                 {12, "12:00 PM"}, {13, "1:00 PM"}, {14, "2:00 PM"}, {23, "11:00 PM"}};
    for (const auto& c : cases) EXPECT_EQ(formatHour12(c.hour), c.text) << c.hour;
}

// Zero and negative instants both mean the event has not happened and read "never"; a real instant
// is converted to local time before the locale's short date and time format is applied, which is
// why 13:05 UTC shows as 2:05 PM.
TEST(StatsFormats, AMomentIsNeverUntilItHappenedAndThenLocalDateAndTime) {
    EXPECT_EQ(formatMoment(0, kUs), "never");
    EXPECT_EQ(formatMoment(-5, kUs), "never");
    // 13:05 UTC is 14:05 in Berlin (winter time).
    const qint64 instant = QDateTime(QDate(2024, 3, 4), QTime(13, 5), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(formatMoment(instant, kUs), "3/4/24 2:05 PM");
    EXPECT_EQ(formatMoment(instant, QLocale(QLocale::German, QLocale::Germany)), "04.03.24 14:05");
}

// The string form must be a strict yyyy-MM-dd date and a real calendar day: 2024-02-30 and the
// unpadded 2024-3-4 both give "--", as do the empty string and free text.
TEST(StatsFormats, AShortDateIsTheShortMonthAndDayInTheLocalesOrder) {
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {kUs, "Mar 4"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "4 Mar"},
        {QLocale(QLocale::German, QLocale::Germany), "4. März"},
        {QLocale(QLocale::French, QLocale::France), "4 mars"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "3月4日"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatShortDate("2024-03-04", c.locale), QString::fromUtf8(c.text))
            << c.locale.name().toStdString();
    }
    for (const char* invalid : {"2024-02-30", "2024-3-4", "", "yesterday"}) {
        EXPECT_EQ(formatShortDate(invalid, kUs), "--") << invalid;
    }
}

// The instant overload converts to local time before taking the date, so the day shown can differ
// from the UTC day.
TEST(StatsFormats, AShortDateOfAnInstantIsItsLocalDate) {
    // 23:30 UTC on 29 February is already 1 March in Berlin.
    const qint64 instant =
        QDateTime(QDate(2024, 2, 29), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(formatShortDate(instant, kUs), "Mar 1");
}

// Only exactly 1 is singular; 0 and -1 both take the plural word.
TEST(StatsFormats, PluralPairsTakeTheFirstWordForOneOnly) {
    EXPECT_EQ(pluralWord(1, "day", "days"), "day");
    for (qint64 n : {0, 2, 35, -1}) EXPECT_EQ(pluralWord(n, "day", "days"), "days") << n;
}

// ---- Rules ----

TEST(StatsRules, AdherenceIsTheCompletedShareOfStartedBreaks) {
    // Arguments are started then completed: 0 started gives 0 instead of a division by zero, 3 of
    // 4 gives 75, and more completions than starts (20 of 10) is capped at 100.
    EXPECT_EQ(adherencePercent(0, 0), 0);
    EXPECT_EQ(adherencePercent(0, 5), 0);
    EXPECT_EQ(adherencePercent(4, 3), 75);
    EXPECT_EQ(adherencePercent(10, 20), 100);
}

// One row for withHours: the hour of day, used as the index into both per-hour arrays, with its
// start and completion counts.
struct HourEntry {
    int hour;
    std::int64_t starts;
    std::int64_t completions;
};

// Starts from a default record, which the cases below treat as having no starts in any hour, and
// writes only the listed hours; the hour is used directly as an array index, so callers pass 0 to
// 23.
model::StatsRecord withHours(std::initializer_list<HourEntry> entries) {
    model::StatsRecord record;
    for (const HourEntry& e : entries) {
        record.breakStartsByHour[static_cast<std::size_t>(e.hour)] = e.starts;
        record.breakCompletionsByHour[static_cast<std::size_t>(e.hour)] = e.completions;
    }
    return record;
}

// The rate is completions over starts. On an equal rate the hour with more starts wins, on equal
// rate and starts the earlier hour stays, and a higher rate beats more starts (1/1 at 10 over 2/4
// at 8). Hours with zero or negative starts are skipped, so completions without starts give no
// best hour. lowSample is true in the one-start rows and false in the two-start rows.
TEST(StatsRules, TheBestHourHasTheHighestRateAndOnEqualRateTheMostStarts) {
    const struct {
        const char* what;
        model::StatsRecord record;
        int hour;
        qint64 starts;
        bool lowSample;
    } cases[] = {
        {"equal rate, more starts later", withHours({{9, 1, 1}, {14, 3, 3}}), 14, 3, false},
        {"equal rate, more starts earlier", withHours({{9, 3, 3}, {14, 1, 1}}), 9, 3, false},
        {"equal rate and starts: the earlier stays", withHours({{9, 2, 1}, {14, 2, 1}}), 9, 2,
         false},
        {"higher rate with fewer starts", withHours({{8, 4, 2}, {10, 1, 1}}), 10, 1, true},
        {"an hour without completions still counts", withHours({{7, 2, 0}}), 7, 2, false},
        {"a single start is a low sample", withHours({{9, 1, 1}}), 9, 1, true},
        {"a negative start count is no start", withHours({{5, -3, 2}, {20, 2, 1}}), 20, 2, false},
    };
    for (const auto& c : cases) {
        // ASSERT rather than EXPECT, so a missing value stops this test before best is
        // dereferenced.
        const std::optional<BestHour> best = bestBreakHour(c.record);
        ASSERT_TRUE(best.has_value()) << c.what;
        EXPECT_EQ(best->hour, c.hour) << c.what;
        EXPECT_EQ(best->starts, c.starts) << c.what;
        EXPECT_EQ(best->lowSample(), c.lowSample) << c.what;
    }
    EXPECT_FALSE(bestBreakHour(model::StatsRecord{}).has_value());
    EXPECT_FALSE(bestBreakHour(withHours({{3, 0, 4}})).has_value());
}

// The rows fix the weights: adherence gives up to 45 points, the weekly goals of 20 breaks and 35
// routines up to 17.5 each, and the streak up to 20 at seven days. For example 50% adherence with
// 10 breaks is 22.5 + 8.75 = 31.25, shown as 31, and 35 routines alone is 17.5, rounded to 18.
// Amounts past a goal or past 100% count as the goal, and negative counts as zero.
TEST(StatsRules, TheComplianceScoreWeighsAdherenceGoalsAndStreak) {
    const struct {
        double adherence;
        qint64 breaks, routines, streak;
        int score;
    } cases[] = {
        {0, 0, 0, 0, 0},        {100, 20, 35, 7, 100}, {100, 0, 0, 0, 45}, {0, 20, 35, 0, 35},
        {0, 0, 0, 7, 20},       {100, 20, 35, 0, 80},  {50, 10, 0, 0, 31},  // 22.5 + 8.75
        {100, 40, 70, 14, 100},  // beyond the goals counts as the goals
        {0, 0, 35, 0, 18},       // 17.5 rounds up
        {150, -4, -1, -2, 45},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(complianceScore(c.adherence, c.breaks, c.routines, c.streak), c.score)
            << c.adherence << " " << c.breaks << " " << c.routines << " " << c.streak;
    }
}

// Each band starts at its lower bound: 85 and up is Excellent, 70 to 84 Strong, 50 to 69 Building,
// below 50 At risk.
TEST(StatsRules, TheComplianceBandFollowsTheScore) {
    const struct {
        int score;
        const char* band;
    } cases[] = {{100, "Excellent"}, {85, "Excellent"}, {84, "Strong"},  {70, "Strong"},
                 {69, "Building"},   {50, "Building"},  {49, "At risk"}, {0, "At risk"}};
    for (const auto& c : cases) EXPECT_EQ(complianceBand(c.score), c.band) << c.score;
}

// Arguments are streak length, breaks completed today and the local hour. A zero streak reads "No
// streak" whatever the other two are; with a streak, one break today makes it Low at any hour;
// with none, the risk is High from hour 18, Medium for hours 14 to 17 and Low before 14, with a
// note that a break is still required.
TEST(StatsRules, TheStreakRiskRisesThroughTheDayUntilABreakIsCompleted) {
    const struct {
        qint64 streak, breaksToday;
        int hour;
        const char* value;
        const char* note;
    } cases[] = {
        {0, 0, 19, "No streak", "Complete one break today to start a streak."},
        {0, 2, 9, "No streak", "Complete one break today to start a streak."},
        {3, 1, 19, "Low", "3-day streak is safe for today."},
        {3, 0, 19, "High", "3-day streak is at risk. Complete one break before the day ends."},
        {3, 0, 18, "High", "3-day streak is at risk. Complete one break before the day ends."},
        {3, 0, 17, "Medium", "3-day streak is exposed. Plan one break in the next few hours."},
        {5, 0, 14, "Medium", "5-day streak is exposed. Plan one break in the next few hours."},
        {5, 0, 13, "Low",
         "5-day streak is currently safe, but one completed break today still required."},
        {1, 0, 0, "Low",
         "1-day streak is currently safe, but one completed break today still required."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(streakRisk(c.streak, c.breaksToday, c.hour), (ValueNote{c.value, c.note}))
            << c.streak << " " << c.breaksToday << " " << c.hour;
    }
}

// Only eyes, hydration and mobility are compared; the manual count is ignored, so 9 manual with
// the other three at zero is still "No data". A spread of one between the highest and lowest reads
// "Balanced", two or more names the lowest. Ties follow caption order, the earlier caption
// counting as lowest and the later as highest: with eyes and hydration both at 5, the note
// compares against Hydration.
TEST(StatsRules, TheMostSkippedRoutineIsTheLeastUsedWithTiesByCaption) {
    const struct {
        std::int64_t eyes, hydration, mobility, manual;
        const char* value;
        const char* note;
    } cases[] = {
        {0, 0, 0, 9, "No data",
         "Complete routines to identify which routine is being skipped most."},
        {4, 5, 5, 0, "Balanced", "Routine usage is evenly distributed. Keep the current mix."},
        {0, 1, 0, 0, "Balanced", "Routine usage is evenly distributed. Keep the current mix."},
        {1, 5, 3, 0, "Eyes reset", "1 completions vs 5 for Hydration. Add this routine next."},
        {2, 2, 5, 0, "Eyes reset", "2 completions vs 5 for Mobility. Add this routine next."},
        {5, 2, 2, 0, "Hydration", "2 completions vs 5 for Eyes reset. Add this routine next."},
        {5, 5, 2, 0, "Mobility", "2 completions vs 5 for Hydration. Add this routine next."},
        {0, 0, 2, 40, "Eyes reset", "0 completions vs 2 for Mobility. Add this routine next."},
    };
    for (const auto& c : cases) {
        // Aggregate order is eyes, hydration, mobility, manual, matching the case columns.
        const model::RoutineCompletions routines{c.eyes, c.hydration, c.mobility, c.manual};
        EXPECT_EQ(mostSkippedRoutine(routines), (ValueNote{c.value, c.note}))
            << c.eyes << "/" << c.hydration << "/" << c.mobility;
    }
}

// Counts today and every later day through the given Sunday, so Monday gives 7 and Sunday 1; a day
// after that Sunday still gives 1 rather than zero or a negative count. The summer-time row shows
// the count is in calendar days, not 24-hour spans, although that week is an hour short.
TEST(StatsRules, DaysLeftCountTodayAndTheRestOfTheWeek) {
    const model::LocalDate sunday{2024, 3, 10};
    EXPECT_EQ(daysLeftInWeek({2024, 3, 4}, sunday), 7);
    EXPECT_EQ(daysLeftInWeek({2024, 3, 6}, sunday), 5);
    EXPECT_EQ(daysLeftInWeek(sunday, sunday), 1);
    EXPECT_EQ(daysLeftInWeek({2024, 3, 12}, sunday), 1);
    // The week in which summer time starts (Sunday 31 March) still has seven days on Monday.
    EXPECT_EQ(daysLeftInWeek({2024, 3, 25}, {2024, 3, 31}), 7);
}

// Rules are tried in order: a streak with no break today, then whichever weekly goal has more left
// in absolute count (a tie goes to breaks), then missing perfect days, then a consistency message
// once every goal is reached. Per-day amounts round up: 8 breaks over 3 days is 2.67, asked as 3,
// and 1 over 2 days is asked as 1. Because counts are compared rather than shares, 21 routines
// left outweigh 20 breaks left.
TEST(StatsRules, TheRecommendationTakesTheFirstRuleThatApplies) {
    const struct {
        const char* what;
        WeeklyPace pace;
        const char* value;
        const char* note;
    } cases[] = {
        {"streak without a break today",
         {2, 0, 20, 35, 7, 4},
         "To improve this week, complete 1 break before you finish today.",
         "2-day streak is currently at risk."},
        {"breaks behind more than routines",
         {0, 0, 0, 35, 0, 7},
         "To improve this week, complete 3 more breaks per day.",
         "20 break are left to hit 20."},
        {"breaks and routines equally behind go to breaks",
         {0, 0, 0, 15, 0, 7},
         "To improve this week, complete 3 more breaks per day.",
         "20 break are left to hit 20."},
        {"one break left",
         {1, 1, 19, 35, 0, 2},
         "To improve this week, complete 1 more break per day.",
         "1 break is left to hit 20."},
        {"breaks per day round up",
         {0, 0, 12, 35, 0, 3},
         "To improve this week, complete 3 more breaks per day.",
         "8 break are left to hit 20."},
        {"routines behind more than breaks",
         {0, 0, 0, 14, 0, 7},
         "To improve this week, complete 3 more routines per day.",
         "21 routine are left to hit 35."},
        {"one routine left",
         {0, 0, 20, 34, 0, 5},
         "To improve this week, complete 1 more routine per day.",
         "1 routine is left to hit 35."},
        {"one perfect day left",
         {0, 0, 20, 35, 6, 1},
         "To improve this week, hit 1 more perfect day.",
         "Perfect day target: 3 breaks + 4 routines."},
        {"all perfect days left",
         {0, 0, 25, 40, 0, 7},
         "To improve this week, hit 7 more perfect days.",
         "Perfect day target: 3 breaks + 4 routines."},
        {"every goal reached",
         {7, 3, 21, 35, 7, 1},
         "To improve this week, keep one extra quality break each day.",
         "Weekly goals are already complete. Focus on consistency and recovery quality."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(weeklyRecommendation(c.pace), (ValueNote{c.value, c.note})) << c.what;
    }
}

// ---- The whole view ----

TEST(StatsView, AnEmptyRecordOnMondayAsksForFiveRoutinesADay) {
    // An empty record leaves 20 breaks and 35 routines to do; routines have more left, and on
    // Monday seven days remain, so 35 / 7 asks for 5 routines a day. The score is 0, in the At
    // risk band, and each badge reads Locked.
    const StatsView view = presentStats(model::EMPTY_STATS, kMondayNoon, kUs);
    EXPECT_EQ(view.breaksCount, "0");
    EXPECT_EQ(view.breaksCompleted, "0");
    EXPECT_EQ(view.routinesTotal, "0");
    EXPECT_EQ(view.analyticsSittingReduced, "0m");
    EXPECT_EQ(view.analyticsSittingReducedNote,
              "Complete breaks to estimate reduced sitting time on this device.");
    EXPECT_EQ(view.analyticsAdherence, "0%");
    EXPECT_EQ(view.analyticsAdherenceNote, "No breaks started yet.");
    EXPECT_EQ(view.analyticsBestHour, "--");
    EXPECT_EQ(view.analyticsBestHourNote,
              "No reliable hour yet. Start and complete more breaks to surface patterns.");
    EXPECT_EQ(view.coachComplianceScore, "0 / 100 (At risk)");
    EXPECT_EQ(view.coachComplianceNote,
              "No activity yet. Complete one break to initialize coaching metrics.");
    EXPECT_EQ(view.coachStreakRisk, "No streak");
    EXPECT_EQ(view.coachBestHour, "--");
    EXPECT_EQ(view.coachBestHourNote,
              "No reliable hour yet. Complete more breaks to reveal a pattern.");
    EXPECT_EQ(view.coachSkippedRoutine, "No data");
    EXPECT_EQ(view.coachRecommendation, "To improve this week, complete 5 more routines per day.");
    EXPECT_EQ(view.coachRecommendationNote, "35 routine are left to hit 35.");
    EXPECT_EQ(view.streakCurrent, "0 days");
    EXPECT_EQ(view.streakLongest, "0 days");
    EXPECT_EQ(view.perfectDaysTotal, "Perfect break days: 0");
    EXPECT_EQ(view.weekRange, "Week: Mar 4 - Mar 10");
    EXPECT_EQ(view.weekBreaksStatus, "0 / 20");
    EXPECT_EQ(view.weekBreaksFill, 0);
    EXPECT_EQ(view.weekRoutinesStatus, "0 / 35");
    EXPECT_EQ(view.weekPerfectDays, "Perfect days this week: 0 / 7");
    EXPECT_EQ(view.lastBreak, "Last break started: never");
    EXPECT_EQ(view.lastBreakCompleted, "Last completed break: never");
    EXPECT_EQ(view.lastRoutine, "Last routine completed: never");
    // The updated time is the render moment, noon here, in the locale's short time format.
    EXPECT_EQ(view.updatedAt, "Updated: 12:00 PM");
    for (const BadgeView& badge : view.badgeList) EXPECT_EQ(badge.status, "Locked");
}

TEST(StatsView, AnEmptyRecordOnSundayAsksForTheWholeWeeksRoutinesToday) {
    // On Sunday one day is left, so all 35 routines are asked for today.
    const StatsView view = presentStats(model::EMPTY_STATS, kSundayNoon, kUs);
    EXPECT_EQ(view.coachRecommendation, "To improve this week, complete 35 more routines per day.");
    EXPECT_EQ(view.weekRange, "Week: Mar 4 - Mar 10");
}

TEST(StatsView, AWeekAcrossTheEndOfAMonthShowsBothMonths) {
    // 1 February 2024 is a Thursday, so its week runs from Monday 29 January to Sunday 4 February.
    // The German row shows the month abbreviations, with their trailing periods, come from the
    // locale.
    const StatsView view = presentStats(model::EMPTY_STATS, localMs(2024, 2, 1, 9), kUs);
    EXPECT_EQ(view.weekRange, "Week: Jan 29 - Feb 4");
    const StatsView german = presentStats(model::EMPTY_STATS, localMs(2024, 2, 1, 9),
                                          QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.weekRange, "Week: 29. Jan. - 4. Feb.");
}

// A record with a full week of breaks and routines ending on Sunday 10 March.
Json fullWeek() {
    Json breaks = Json::object();
    Json routines = Json::object();
    for (int day = 4; day <= 10; ++day) {
        // Keys are zero-padded (2024-03-04), the form formatShortDate requires of a date string.
        const std::string key = "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        breaks[key] = day == 10 ? 2 : 3;  // 20 in the week
        routines[key] = 5;                // 35 in the week
    }
    // 20 started and 20 completed give 100% adherence, and 7260 seconds is the 2h 1m of sitting
    // time expected below.
    return Json{{"totalBreaksStarted", 20},
                {"totalBreaksCompleted", 20},
                {"totalCompletedBreakSeconds", 7260},
                {"routineCompletions", {{"eyes", 12}, {"hydration", 12}, {"mobility", 11}}},
                {"dailyBreakCompletionsByDate", breaks},
                {"dailyRoutineCompletionsByDate", routines}};
}

TEST(StatsView, AWeekWithEveryGoalAndASevenDayStreakScoresExcellent) {
    // Every day has at least one break, so the streak is seven days ending on Sunday; with 100%
    // adherence, both goals met and a seven-day streak, every weight is full: 45 + 17.5 + 17.5 +
    // 20 = 100. Routine counts 12, 12 and 11 differ by one, which reads Balanced.
    const StatsView view = presentStats(recordFrom(fullWeek()), kSundayNoon, kUs);
    EXPECT_EQ(view.coachComplianceScore, "100 / 100 (Excellent)");
    EXPECT_EQ(view.coachComplianceNote,
              "Weighted from adherence (100%), weekly goal pace, and streak health.");
    EXPECT_EQ(view.coachStreakRisk, "Low");
    EXPECT_EQ(view.coachStreakRiskNote, "7-day streak is safe for today.");
    EXPECT_EQ(view.streakCurrent, "7 days");
    EXPECT_EQ(view.streakLongest, "7 days");
    EXPECT_EQ(view.weekBreaksStatus, "20 / 20");
    EXPECT_EQ(view.weekBreaksFill, 1.0);
    EXPECT_EQ(view.weekRoutinesStatus, "35 / 35");
    EXPECT_EQ(view.weekRoutinesFill, 1.0);
    // Six of the days have 3 breaks and 5 routines; Sunday has only 2 breaks.
    EXPECT_EQ(view.perfectDaysTotal, "Perfect break days: 6");
    EXPECT_EQ(view.weekPerfectDays, "Perfect days this week: 6 / 7");
    // Both goals are met and there is a break today, so the recommendation falls through to
    // perfect days: 6 of 7 leaves 1.
    EXPECT_EQ(view.coachRecommendation, "To improve this week, hit 1 more perfect day.");
    EXPECT_EQ(view.coachSkippedRoutine, "Balanced");
    EXPECT_EQ(view.analyticsSittingReduced, "2h 1m");
    EXPECT_EQ(view.analyticsSittingReducedNote,
              "Completed break time logged locally (2.0h total).");
}

TEST(StatsView, TheBestHourIsShownWithItsRateAndSample) {
    const struct {
        const char* what;
        Json starts, completions;
        const char* hour;
        const char* analyticsNote;
        const char* coachNote;
    } cases[] = {
        {"two perfect hours",
         {{"9", 1}, {"14", 3}},
         {{"9", 1}, {"14", 3}},
         "2:00 PM",
         "100% adherence (3/3 completed).",
         "100% adherence (3/3 completed)."},
        {"one start only",
         {{"9", 1}},
         {{"9", 1}},
         "9:00 AM",
         "100% adherence (1/1 completed). Low sample: still stabilizing.",
         "100% adherence (1/1 completed). Low sample."},
        {"two of three",
         {{"22", 3}},
         {{"22", 2}},
         "10:00 PM",
         "67% adherence (2/3 completed).",
         "67% adherence (2/3 completed)."},
    };
    for (const auto& c : cases) {
        // The per-hour maps are read from JSON objects keyed by the hour as a string; the coach
        // note drops the "still stabilizing" wording that the analytics note has for a low sample.
        const StatsView view =
            presentStats(recordFrom(Json{{"totalBreaksStarted", 4},
                                         {"breakStartsByHour", c.starts},
                                         {"breakCompletionsByHour", c.completions}}),
                         kMondayNoon, kUs);
        EXPECT_EQ(view.analyticsBestHour, c.hour) << c.what;
        EXPECT_EQ(view.analyticsBestHourNote, c.analyticsNote) << c.what;
        EXPECT_EQ(view.coachBestHour, c.hour) << c.what;
        EXPECT_EQ(view.coachBestHourNote, c.coachNote) << c.what;
    }
}

// The sitting note follows the logged seconds: with seconds it reports the hours total, with
// completions but no seconds it shows the new-metric note. The last row shows seconds are reported
// even when no completion is counted.
TEST(StatsView, AnalyticsNotesFollowTheLoggedBreaks) {
    const struct {
        const char* what;
        Json record;
        const char* sitting;
        const char* sittingNote;
        const char* adherence;
        const char* adherenceNote;
    } cases[] = {
        {"seconds logged",
         {{"totalBreaksStarted", 4},
          {"totalBreaksCompleted", 3},
          {"totalCompletedBreakSeconds", 45}},
         "1m",
         "Completed break time logged locally (0.0h total).",
         "75%",
         "3 completed of 4 started breaks."},
        {"completions without seconds",
         {{"totalBreaksStarted", 3}, {"totalBreaksCompleted", 2}},
         "0m",
         "New metric. Reduced sitting time will accumulate from this version onward.",
         "67%",
         "2 completed of 3 started breaks."},
        {"whole hours",
         {{"totalBreaksStarted", 1},
          {"totalBreaksCompleted", 0},
          {"totalCompletedBreakSeconds", 7200}},
         "2h",
         "Completed break time logged locally (2.0h total).",
         "0%",
         "0 completed of 1 started breaks."},
    };
    for (const auto& c : cases) {
        const StatsView view = presentStats(recordFrom(c.record), kMondayNoon, kUs);
        EXPECT_EQ(view.analyticsSittingReduced, c.sitting) << c.what;
        EXPECT_EQ(view.analyticsSittingReducedNote, c.sittingNote) << c.what;
        EXPECT_EQ(view.analyticsAdherence, c.adherence) << c.what;
        EXPECT_EQ(view.analyticsAdherenceNote, c.adherenceNote) << c.what;
    }
}

TEST(StatsView, AStreakWithABreakTodayIsSafeEvenLateInTheDay) {
    model::StatsRecord record;
    for (int day = 8; day <= 10; ++day) {
        // Each of three evenings, 18:30 on 8, 9 and 10 March, records a start and, five minutes
        // (300000 ms) later, a 300-second completion.
        const qint64 at = localMs(2024, 3, day, 18, 30);
        const std::optional<int> hour = model::recordBreakStarted(record, at);
        // The hour returned by recordBreakStarted is passed on, so the completion lands in the
        // same hour as the start and 6:00 PM becomes the best hour below.
        model::recordBreakCompleted(record, at + 300000, 300, hour);
    }
    // Rendered at 19:00 on Sunday, past hour 18, where a streak with no break today would be High;
    // today's break keeps it Low.
    const StatsView view = presentStats(record, localMs(2024, 3, 10, 19), kUs);
    EXPECT_EQ(view.streakCurrent, "3 days");
    EXPECT_EQ(view.coachStreakRisk, "Low");
    EXPECT_EQ(view.coachStreakRiskNote, "3-day streak is safe for today.");
    EXPECT_EQ(view.analyticsBestHour, "6:00 PM");
    EXPECT_EQ(view.weekBreaksStatus, "3 / 20");
    // 3 of the 20-break goal is 15%, so the fill is 0.15.
    EXPECT_EQ(view.weekBreaksFill, 0.15);
    // 17 breaks left and 35 routines left on Sunday: routines come first.
    EXPECT_EQ(view.coachRecommendation, "To improve this week, complete 35 more routines per day.");
}

TEST(StatsView, GoalBarsShowTheRoundedPercentAndStopAtTheEnd) {
    // 25 completions in one day exceed the weekly goal of 20: the status shows the raw 25 / 20
    // while the fill stops at 1.0. The routine fill is the rounded percent divided by 100: 1 / 35
    // is 2.86%, shown as 3%, so 0.03 rather than 0.0286.
    Json breaks = {{"2024-03-05", 25}};
    Json routines = {{"2024-03-05", 1}};
    const StatsView view =
        presentStats(recordFrom(Json{{"dailyBreakCompletionsByDate", breaks},
                                     {"dailyRoutineCompletionsByDate", routines}}),
                     kSundayNoon, kUs);
    EXPECT_EQ(view.weekBreaksStatus, "25 / 20");
    EXPECT_EQ(view.weekBreaksFill, 1.0);
    EXPECT_EQ(view.weekRoutinesStatus, "1 / 35");
    EXPECT_DOUBLE_EQ(view.weekRoutinesFill, 0.03);  // 2.86% shows as 3%
}

TEST(StatsView, BadgesFollowTheCatalogueWithTheirUnlockDates) {
    // Unlock instant at 08:00 local on 5 March; the badge status shows only the US short date,
    // without the time.
    const qint64 unlockedAt = localMs(2024, 3, 5, 8);
    // The record lists weekly_break_goal first, but the view follows catalogue order, so
    // first_break_completed is at the front, weekly_break_goal at index 6, and the list has the
    // catalogue's size.
    const StatsView view = presentStats(recordFrom(Json{{"unlockedBadges",
                                                         {{"weekly_break_goal", unlockedAt},
                                                          {"first_break_completed", unlockedAt}}}}),
                                        kSundayNoon, kUs);
    ASSERT_EQ(view.badgeList.size(), model::BadgeCatalogue::kSize);
    EXPECT_EQ(view.badgeList.front(),
              (BadgeView{"first_break_completed", "First Completed Break",
                         "Complete your first break.", true, "Unlocked 3/5/24"}));
    EXPECT_EQ(view.badgeList[1],
              (BadgeView{"streak_3_days", "3-Day Streak",
                         "Complete at least one break for 3 days in a row.", false, "Locked"}));
    EXPECT_EQ(view.badgeList[6],
              (BadgeView{"weekly_break_goal", "Weekly Break Goal",
                         "Reach 20 completed breaks in one week.", true, "Unlocked 3/5/24"}));
    EXPECT_EQ(view.badgeList.back().key, "weekly_dual_goal");
    EXPECT_FALSE(view.badgeList.back().unlocked);
}

TEST(StatsView, ActivityShowsEveryRoutineCounterAndTheLatestMoments) {
    model::StatsRecord record;
    // 13:05 UTC is 14:05 in Berlin, which is the last-routine time expected below.
    const qint64 at = QDateTime(QDate(2024, 3, 4), QTime(13, 5), Qt::UTC).toMSecsSinceEpoch();
    model::recordRoutineCompleted(record, "eyes", at);
    model::recordRoutineCompleted(record, "mobility", at);
    model::recordRoutineCompleted(record, "mobility", at);
    // Manual is set directly on the field, and the record then goes through normalizeStats again
    // before rendering. The total below is 1 + 0 + 2 + 4 = 7, and the last break stays "never"
    // because only routines were recorded.
    record.routineCompletions.manual = 4;
    record = model::normalizeStats(record);
    const StatsView view = presentStats(record, kMondayNoon, kUs);
    EXPECT_EQ(view.routineEyes, "1");
    EXPECT_EQ(view.routineHydration, "0");
    EXPECT_EQ(view.routineMobility, "2");
    EXPECT_EQ(view.routineManual, "4");
    EXPECT_EQ(view.routinesTotal, "7");
    EXPECT_EQ(view.lastBreak, "Last break started: never");
    EXPECT_EQ(view.lastRoutine, "Last routine completed: 3/4/24 2:05 PM");
    // Eyes 1, hydration 0, mobility 2: the manual count takes no part.
    EXPECT_EQ(view.coachSkippedRoutine, "Hydration");
}

TEST(StatsView, ThePlaceholdersAreShownBeforeTheFirstRender) {
    // A default-constructed StatsView holds the placeholder texts and an empty badge list; the
    // final check shows presentStats replaces them even for an empty record at Monday noon.
    const StatsView view;
    EXPECT_EQ(view.coachComplianceScore, "0 / 100");
    EXPECT_EQ(view.coachComplianceNote, "Complete your first break to initialize your score.");
    EXPECT_EQ(view.coachBestHourNote, "No reliable hour yet.");
    EXPECT_EQ(view.coachSkippedRoutineNote, "Complete routines to reveal gaps.");
    EXPECT_EQ(view.coachRecommendation, "Complete 1 break today.");
    EXPECT_EQ(view.coachRecommendationNote, "One finished break is enough to build momentum.");
    EXPECT_EQ(view.weekRange, "Week: --");
    EXPECT_EQ(view.updatedAt, "Updated: --");
    EXPECT_TRUE(view.badgeList.empty());
    // The first render replaces them even for an empty record.
    EXPECT_NE(presentStats(model::EMPTY_STATS, kMondayNoon, kUs), view);
}

}  // namespace
