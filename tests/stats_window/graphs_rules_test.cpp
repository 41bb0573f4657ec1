// The Graphs tab's rules: trend series and streak marks, axes, chart geometry, the weekly recap,
// today's focus and its lock, the reveal timing and the tooltip. Runs with TZ=Europe/Berlin.

#include "graphs_rules_fixture.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QLocale>

namespace quorvel::stats_window {
namespace {

// ---- Series ---------------------------------------------------------------------------------

TEST_F(GraphsRulesTest, SeriesRunsOldestFirstToTheLocalToday) {
    // 00:30 local is still the previous day in UTC: the series must end on the local date.
    const qint64 justAfterMidnight = localMs(2025, 12, 18, 0, 30);
    // A 7-day range ending on the local day 18 December runs back six days, so the keys are 12 to
    // 18 December, oldest first.
    const TrendSeries series = buildTrendSeries(record, justAfterMidnight, 7);
    ASSERT_EQ(series.days.size(), 7u);
    EXPECT_EQ(series.days.front().dateKey, "2025-12-12");
    EXPECT_EQ(series.days.back().dateKey, "2025-12-18");
    // The English (US) locale set in SetUp fixes these label texts; another default locale would
    // change month and weekday names.
    EXPECT_EQ(series.days.back().axisLabel, QStringLiteral("Dec 18"));
    EXPECT_EQ(series.days.back().tooltipLabel, QStringLiteral("Thu, Dec 18"));
}

// Stepping by calendar day rather than by 24 hours of milliseconds is what keeps 29 March from
// being skipped or repeated when that day is an hour short.
TEST_F(GraphsRulesTest, SeriesCrossesTheSpringClockChangeDayByDay) {
    // 29 March 2026 has 23 hours in Berlin; the series must neither skip nor repeat a date.
    const TrendSeries series = buildTrendSeries(record, localMs(2026, 3, 31, 8, 0), 7);
    std::vector<std::string> keys;
    for (const TrendDay& day : series.days) keys.push_back(day.dateKey);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"2026-03-25", "2026-03-26", "2026-03-27", "2026-03-28",
                                        "2026-03-29", "2026-03-30", "2026-03-31"}));
}

// Breaks sum to 0+3+1+0+4+0+2 = 10 and routines to 0+4+0+0+5+0+1 = 10; the average 10/7 ≈ 1.43 is
// shown with one decimal as 1.4.
TEST_F(GraphsRulesTest, SeriesTotalsAveragesAndPerfectDays) {
    breaksByDay({0, 3, 1, 0, 4, 0, 2});
    routinesByDay({0, 4, 0, 0, 5, 0, 1});
    // daysAgo(3) is index 3 of the 7-day series, so the negative count reads as 0 there and leaves
    // the break total at 10.
    record.dailyBreakCompletionsByDate[daysAgo(3)] = -5;  // a broken entry counts as none
    const TrendSeries series = buildTrendSeries(record, kWednesday, 7);
    EXPECT_EQ(series.totalBreaks, 10);
    EXPECT_EQ(series.totalRoutines, 10);
    EXPECT_EQ(series.totalPerfectDays, 2);
    EXPECT_EQ(series.days[3].breaks, 0);
    // Only indexes 1 (3 breaks, 4 routines) and 4 (4, 5) are perfect; index 6 with 2 breaks and 1
    // routine is not, which fits a threshold of 3 breaks and 4 routines.
    EXPECT_EQ(flagged(series, &TrendDay::isPerfectDay), (std::vector<int>{1, 4}));
    EXPECT_EQ(breaksSummaryText(series), QStringLiteral("Last 7d: 10 breaks | Avg 1.4/day"));
    EXPECT_EQ(routinesSummaryText(series), QStringLiteral("Last 7d: 10 routines | 2 perfect days"));

    // Clearing the record between halves keeps the first half's entries out of the 30-day series.
    record = {};
    breaksByDay({3});
    routinesByDay({4});
    const TrendSeries month = buildTrendSeries(record, kWednesday, 30);
    // Three breaks over 30 days averages 0.1 per day, and a single perfect day takes the singular
    // "day".
    EXPECT_EQ(breaksSummaryText(month), QStringLiteral("Last 30d: 3 breaks | Avg 0.1/day"));
    EXPECT_EQ(routinesSummaryText(month), QStringLiteral("Last 30d: 4 routines | 1 perfect day"));
}

// Index 0 and index 6 each hold one break day, with empty days between them.
TEST_F(GraphsRulesTest, TodayAloneIsACurrentStreakWithABandWhileALoneDayIsNot) {
    record.dailyBreakCompletionsByDate[daysAgo(6)] = 2;  // the first day of the range
    record.dailyBreakCompletionsByDate[daysAgo(0)] = 1;
    const TrendSeries series = buildTrendSeries(record, kWednesday, 7);
    // A lone day that is not today marks nothing, and even today alone is not flagged as a streak
    // day, only as the current streak.
    EXPECT_EQ(flagged(series, &TrendDay::isStreakDay), std::vector<int>{});
    EXPECT_EQ(flagged(series, &TrendDay::isCurrentStreakDay), std::vector<int>{6});

    const ChartGeometry chart = breaksChartGeometry(series);
    // The band is drawn from the current-streak flag, so today alone still gets one band although
    // it has no streak-day flag.
    ASSERT_EQ(chart.bands.size(), 1u);
    EXPECT_EQ(chart.bands[0].index, 6);
    EXPECT_TRUE(chart.bands[0].current);
    EXPECT_TRUE(chart.points[6].currentStreak);
    EXPECT_FALSE(chart.points[0].currentStreak);
}

// Each case lists breaks per day with today last; streak days come from runs of two or more break
// days, and the current streak is the run that includes today.
TEST_F(GraphsRulesTest, StreakMarks) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> breaks;  // oldest first, today last
        std::vector<int> streak;
        std::vector<int> current;
    };
    // In the first case index 5 is a single break day before an empty today, so it is neither a
    // streak day nor current; in "gap before today" the lone index 3 is dropped the same way.
    const Case cases[] = {
        {"days 3, 4 and 6 without today", {0, 0, 1, 2, 0, 1, 0}, {2, 3}, {}},
        {"run ending today", {0, 0, 0, 0, 1, 1, 1}, {4, 5, 6}, {4, 5, 6}},
        {"gap before today", {0, 0, 0, 1, 0, 1, 1}, {5, 6}, {5, 6}},
        {"whole range", {1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}},
        {"no breaks", {0, 0, 0, 0, 0, 0, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record = {};
        breaksByDay(c.breaks);
        const TrendSeries series = buildTrendSeries(record, kWednesday, 7);
        EXPECT_EQ(flagged(series, &TrendDay::isStreakDay), c.streak);
        EXPECT_EQ(flagged(series, &TrendDay::isCurrentStreakDay), c.current);
    }
}

// ---- Axes -----------------------------------------------------------------------------------

TEST_F(GraphsRulesTest, AxisTopsAndTicks) {
    struct Case {
        std::int64_t highestBreaks;
        std::int64_t highestRoutines;
        int breaksTop;
        std::vector<int> breaksTicks;
        int routinesTop;
        std::vector<int> routinesTicks;
    };
    // For example a breaks top of 10 gives a step of ceil(2.5) = 3, so ticks 0, 3, 6, 9 and then
    // 10.
    const Case cases[] = {
        {0, 0, 4, {0, 1, 2, 3, 4}, 6, {0, 2, 4, 6}},
        {2, 3, 4, {0, 1, 2, 3, 4}, 6, {0, 2, 4, 6}},
        {3, 5, 4, {0, 1, 2, 3, 4}, 6, {0, 2, 4, 6}},
        {4, 6, 5, {0, 2, 4, 5}, 7, {0, 2, 4, 6, 7}},
        {9, 12, 10, {0, 3, 6, 9, 10}, 13, {0, 4, 8, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.highestBreaks << " breaks");
        record = {};
        // With a 3-value vector the highest value lands on yesterday for breaks and two days ago
        // for routines; the other days stay below it.
        breaksByDay({1, c.highestBreaks, 0});
        routinesByDay({c.highestRoutines, 0, 1});
        const TrendSeries series = buildTrendSeries(record, kWednesday, 7);
        EXPECT_EQ(series.yMaxBreaks, c.breaksTop);
        EXPECT_EQ(series.yMaxRoutines, c.routinesTop);

        std::vector<int> breaksTicks;
        for (const AxisTick& tick : breaksChartGeometry(series).ticks) {
            breaksTicks.push_back(tick.value);
            // Each tick label hangs 4 px below its tick line and is right-aligned at a fixed x
            // shared by every tick.
            EXPECT_DOUBLE_EQ(tick.labelAnchor.y(), tick.y + 4);
            EXPECT_DOUBLE_EQ(tick.labelAnchor.x(), cs::kTickLabelRight);
        }
        EXPECT_EQ(breaksTicks, c.breaksTicks);
        std::vector<int> routinesTicks;
        for (const AxisTick& tick : routinesChartGeometry(series).ticks) {
            routinesTicks.push_back(tick.value);
        }
        EXPECT_EQ(routinesTicks, c.routinesTicks);
    }
}

// The goal pace is the weekly goal over seven days: 35 routines give 5.0/day, 20 breaks give 20/7
// ≈ 2.857/day, shown as 2.9.
TEST_F(GraphsRulesTest, GoalPaceLinesStayInsideThePlot) {
    const TrendSeries series = buildTrendSeries(record, kWednesday, 7);
    const ChartGeometry routines = routinesChartGeometry(series);
    EXPECT_GT(routines.goalY, cs::kPlotTop);  // the routine axis never tops out at 5
    // The plot runs from y = 14 down to the baseline at 196, 182 px tall; 5 of an axis top of 6
    // lands at 14 + 182/6 ≈ 44.3.
    EXPECT_DOUBLE_EQ(routines.goalY, 14 + (1 - 5.0 / 6) * 182);
    EXPECT_EQ(routines.goalLabel, QStringLiteral("Goal pace 5.0/day"));

    const ChartGeometry breaks = breaksChartGeometry(series);
    // For breaks, (20/7)/4 ≈ 0.714 of the height, which puts the line at 14 + 0.2857 × 182 = 66.
    EXPECT_DOUBLE_EQ(breaks.goalY, 14 + (1 - (20.0 / 7) / 4) * 182);
    EXPECT_EQ(breaks.goalLabel, QStringLiteral("Goal pace 2.9/day"));
}

// valueY clamps to the plot: values at or above the top sit on the top edge, and zero or negative
// values sit on the baseline.
TEST(GraphsGeometry, ValuesAreClampedToTheAxis) {
    EXPECT_DOUBLE_EQ(valueY(0, 4), cs::kBaseline);
    EXPECT_DOUBLE_EQ(valueY(4, 4), cs::kPlotTop);
    EXPECT_DOUBLE_EQ(valueY(9, 4), cs::kPlotTop);
    EXPECT_DOUBLE_EQ(valueY(-2, 4), cs::kBaseline);
    // With the top raised to 1, a value of 1 reaches the top edge.
    EXPECT_DOUBLE_EQ(valueY(1, 0), cs::kPlotTop);  // a top below 1 counts as 1
}

// ---- Days across the plot -------------------------------------------------------------------

TEST(GraphsGeometry, DayPositionsAndZones) {
    EXPECT_DOUBLE_EQ(dayX(0, 1), 352);
    EXPECT_DOUBLE_EQ(dayX(0, 7), 42);
    EXPECT_DOUBLE_EQ(dayX(6, 7), 662);
    EXPECT_DOUBLE_EQ(dayX(3, 7), 352);

    // Each zone reaches halfway to its neighbours, so end zones are only half wide, and a single
    // day's zone covers the whole plot.
    EXPECT_EQ(dayZone(0, 1), QRectF(QPointF(42, 14), QPointF(662, 196)));
    const double half = 620.0 / 6 / 2;
    EXPECT_EQ(dayZone(0, 7), QRectF(QPointF(42, 14), QPointF(42 + half, 196)));
    EXPECT_EQ(dayZone(3, 7), QRectF(QPointF(352 - half, 14), QPointF(352 + half, 196)));
    EXPECT_EQ(dayZone(6, 7), QRectF(QPointF(662 - half, 14), QPointF(662, 196)));
    // Neighbouring zones meet without a gap.
    for (int i = 1; i < 90; ++i)
        EXPECT_DOUBLE_EQ(dayZone(i - 1, 90).right(), dayZone(i, 90).left());
}

// The 30- and 90-day lists match i × (n − 1)/(labels − 1) rounded to nearest for 6 and 7 labels,
// e.g. 29/5 × 3 = 17.4 → 17 and 89/6 × 3 = 44.5 → 45; ranges of 7 or fewer days label every day.
TEST(GraphsGeometry, DayLabelIndexes) {
    EXPECT_EQ(dayLabelIndexes(1), std::vector<int>{0});
    EXPECT_EQ(dayLabelIndexes(7), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(dayLabelIndexes(30), (std::vector<int>{0, 6, 12, 17, 23, 29}));
    EXPECT_EQ(dayLabelIndexes(90), (std::vector<int>{0, 15, 30, 45, 59, 74, 89}));
}

// Counting back 29 days from 17 December puts index 0 on 18 November, so index 6 is 24 November;
// labels sit 22 px below the baseline.
TEST_F(GraphsRulesTest, DayLabelsSitUnderTheirDays) {
    const ChartGeometry chart = breaksChartGeometry(buildTrendSeries(record, kWednesday, 30));
    ASSERT_EQ(chart.labels.size(), 6u);
    EXPECT_EQ(chart.labels[1].index, 6);
    EXPECT_EQ(chart.labels[1].text, QStringLiteral("Nov 24"));
    EXPECT_EQ(chart.labels[1].anchor, QPointF(dayX(6, 30), 218));
    EXPECT_EQ(chart.labels.back().text, QStringLiteral("Dec 17"));
}

// The listed widths match 0.58 of the day step, kept between 4 and 18 px: 620/29 × 0.58 = 12.4 for
// 30 days, while 7 days cap at 18 and 200 days floor at 4.
TEST_F(GraphsRulesTest, BarWidthsByRange) {
    struct Case {
        int days;
        double width;
    };
    const Case cases[] = {{1, 18}, {7, 18}, {30, 12.4}, {90, 620.0 / 89 * 0.58}, {200, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        const ChartGeometry chart =
            routinesChartGeometry(buildTrendSeries(record, kWednesday, c.days));
        ASSERT_EQ(chart.bars.size(), static_cast<std::size_t>(c.days));
        for (const ChartBar& bar : chart.bars) {
            EXPECT_NEAR(bar.rect.width(), c.width, 1e-9);
            EXPECT_NEAR(bar.rect.center().x(), dayX(bar.index, c.days), 1e-9);
        }
    }
    // 620/89 × 0.58 ≈ 4.04, so 90 days sit just above the 4 px floor.
    EXPECT_NEAR(barWidth(90), 4.04, 0.005);
}

// The four routine values fill indexes 3 to 6; today's entries are then set again with 3 breaks
// beside 7 routines.
TEST_F(GraphsRulesTest, BarsStandOnTheBaselineAndEmptyDaysShowASliver) {
    routinesByDay({0, 3, 6, 7});
    record.dailyBreakCompletionsByDate[daysAgo(0)] = 3;
    record.dailyRoutineCompletionsByDate[daysAgo(0)] = 7;
    const ChartGeometry chart = routinesChartGeometry(buildTrendSeries(record, kWednesday, 7));
    // The highest routine count, 7, raises the axis top to 8.
    ASSERT_EQ(chart.axisTop, 8);
    for (const ChartBar& bar : chart.bars) EXPECT_DOUBLE_EQ(bar.rect.bottom(), cs::kBaseline);
    // A day with no routines still gets a 1 px bar so the day stays visible.
    EXPECT_DOUBLE_EQ(chart.bars[0].rect.height(), 1);  // no routines that day
    // Three routines on an axis of 8 fill 3/8 of the 182 px height, 68.25 px.
    EXPECT_DOUBLE_EQ(chart.bars[4].rect.height(), 3.0 / 8 * 182);
    EXPECT_DOUBLE_EQ(chart.bars[6].rect.top(), valueY(7, 8));
    EXPECT_TRUE(chart.bars[6].perfect);
    // Today's single break day makes the current streak, and its 3 breaks with 7 routines make it
    // perfect; index 5 has 6 routines but no breaks, so it is not perfect.
    EXPECT_TRUE(chart.bars[6].currentStreak);
    EXPECT_FALSE(chart.bars[5].perfect);
}

// The values fill indexes 4 to 6; the empty index 5 breaks the run, so index 4 is outside today's
// streak.
TEST_F(GraphsRulesTest, BreakLineAreaAndPoints) {
    breaksByDay({1, 0, 3});
    routinesByDay({0, 0, 4});
    const ChartGeometry chart = breaksChartGeometry(buildTrendSeries(record, kWednesday, 7));
    ASSERT_EQ(chart.line.size(), 7u);
    EXPECT_EQ(chart.line[4], QPointF(dayX(4, 7), valueY(1, 4)));
    EXPECT_EQ(chart.line[6], QPointF(662, valueY(3, 4)));
    // The area follows the line, then closes along the baseline from the right end back.
    ASSERT_EQ(chart.area.size(), 9u);
    EXPECT_EQ(chart.area[7], QPointF(662, 196));
    EXPECT_EQ(chart.area[8], QPointF(42, 196));
    EXPECT_TRUE(chart.points[6].perfect);
    EXPECT_TRUE(chart.points[6].currentStreak);
    EXPECT_FALSE(chart.points[4].currentStreak);
    // Break charts draw a line and points but no bars.
    EXPECT_TRUE(chart.bars.empty());
    ASSERT_EQ(chart.zones.size(), 7u);
    EXPECT_EQ(chart.zones[6].accessibleText, QStringLiteral("Wed, Dec 17, Breaks: 3"));
}

// ---- Weekly recap ---------------------------------------------------------------------------

TEST_F(GraphsRulesTest, RecapRangeAndHeadline) {
    // The recap week runs Monday to Sunday around the reading day, 15 to 21 December here.
    EXPECT_EQ(weeklyRecap(record, kWednesday).range, QStringLiteral("Week: Dec 15 - Dec 21"));
    EXPECT_EQ(weeklyRecap(record, kWednesday).headline,
              QStringLiteral("This week: 0 completed breaks, 0 routines, 0 perfect days."));
    breaksByDay({1, 0, 3});
    routinesByDay({0, 0, 4});
    // Monday 1 and Wednesday 3 give 4 breaks; Wednesday's 3 breaks with 4 routines make the one
    // perfect day, in the singular.
    EXPECT_EQ(weeklyRecap(record, kWednesday).headline,
              QStringLiteral("This week: 4 completed breaks, 4 routines, 1 perfect day."));
    record = {};
    breaksByDay({1});
    routinesByDay({1});
    // Counts of one take the singular "break" and "routine".
    EXPECT_EQ(weeklyRecap(record, kWednesday).headline,
              QStringLiteral("This week: 1 completed break, 1 routine, 0 perfect days."));
}

// The goal texts imply weekly goals of 20 breaks and 35 routines, counted from Monday to the
// reading day.
TEST_F(GraphsRulesTest, RecapGoalLine) {
    // Monday to Sunday of one week, read on that Sunday.
    const qint64 sunday = localMs(2025, 12, 21, 20, 0);
    struct Case {
        std::vector<std::int64_t> breaks;
        std::vector<std::int64_t> routines;
        const char* goal;
    };
    // For example 20 breaks on Saturday meet the break goal while 30 routines leave 35 − 30 = 5;
    // when all seven days are perfect the progress count gives way to the badge text.
    const Case cases[] = {
        {{0},
         {0},
         "20 breaks and 35 routines to hit this week's goals. Perfect week progress: 0/7 perfect "
         "days."},
        {{19},
         {34},
         "1 break and 1 routine to hit this week's goals. Perfect week progress: 1/7 perfect "
         "days."},
        {{20, 0},
         {30, 0},
         "Break goal reached. 5 more routines needed for dual-goal week. Perfect week progress: "
         "1/7 perfect days."},
        {{10, 10},
         {0, 34},
         "Break goal reached. 1 more routine needed for dual-goal week. Perfect week progress: "
         "1/7 perfect days."},
        {{2, 2},
         {34, 34},
         "Routine goal reached. 16 more breaks needed for dual-goal week. Perfect week progress: "
         "0/7 perfect days."},
        {{3, 3, 0, 0, 0, 0, 13},
         {4, 4, 0, 0, 0, 0, 27},
         "Routine goal reached. 1 more break needed for dual-goal week. Perfect week progress: "
         "3/7 perfect days."},
        {{3, 3, 3, 3, 3, 3, 3},
         {4, 4, 4, 4, 4, 4, 4},
         "Break goal reached. 7 more routines needed for dual-goal week. Perfect Week badge "
         "unlocked."},
        {{3, 3, 3, 3, 3, 3, 3},
         {5, 5, 5, 5, 5, 5, 5},
         "Both weekly goals are complete. Balanced Week badge secured. Perfect Week badge "
         "unlocked."},
    };
    // Each case starts from a clear record and is filled back from the Sunday.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        record = {};
        breaksByDay(c.breaks, sunday);
        routinesByDay(c.routines, sunday);
        EXPECT_EQ(weeklyRecap(record, sunday).goal.toStdString(), c.goal);
    }
}

// The expected lines fit thresholds by streak length: seven days read as strong, three as
// momentum, one or two as a restart.
TEST_F(GraphsRulesTest, RecapCoachLineByStreak) {
    // Read on Sunday, so a run of up to seven days stays inside the week.
    const qint64 sunday = localMs(2025, 12, 21, 20, 0);
    struct Case {
        std::vector<std::int64_t> breaks;  // oldest first, the Sunday last
        const char* coach;
    };
    // With nine values read on Sunday, the first lands on Saturday 13 December, in the week
    // before, so it does not count as a break this week.
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1, 1},
         "Consistency is strong. Keep your current break rhythm to extend your streak."},
        {{0, 0, 0, 0, 1, 1, 1},
         "Momentum is building. Protect the streak with at least one completed break today."},
        {{0, 0, 0, 0, 0, 1, 1},
         "Solid restart. Add one routine after your next break to push toward a perfect day."},
        {{0, 0, 0, 0, 0, 0, 1},
         "Solid restart. Add one routine after your next break to push toward a perfect day."},
        {{0, 1, 0, 0, 0, 0, 0},
         "A break was completed earlier this week. One completed break today reactivates your "
         "streak."},
        // Last week's breaks are no break of this week.
        {{1, 0, 0, 0, 0, 0, 0, 0, 0},
         "Start with one short completed break today. Small consistency beats intensity."},
        {{}, "Start with one short completed break today. Small consistency beats intensity."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.breaks));
        record = {};
        breaksByDay(c.breaks, sunday);
        EXPECT_EQ(weeklyRecap(record, sunday).coach.toStdString(), c.coach);
    }
}

// ---- Today's focus --------------------------------------------------------------------------

TEST_F(GraphsRulesTest, TodaysFocusFromTodaysCompletions) {
    struct Case {
        std::int64_t breaks;
        std::int64_t routines;
        const char* caption;
        const char* detail;
    };
    const Case cases[] = {
        {0, 0, "Focus: first break + first routine",
         "Today target: complete 1 break and 1 routine to re-establish momentum."},
        {0, 5, "Focus: complete one break",
         "Today target: complete 1 break to protect and grow your streak."},
        {4, 0, "Focus: add one routine",
         "Today target: add 1 routine after your next break to stay balanced."},
        {2, 4, "Focus: push for perfect day",
         "Today target: 1 break + 0 routines to unlock a perfect day."},
        {1, 1, "Focus: push for perfect day",
         "Today target: 2 breaks + 3 routines to unlock a perfect day."},
        {5, 3, "Focus: push for perfect day",
         "Today target: 0 breaks + 1 routine to unlock a perfect day."},
        {3, 4, "Focus: maintain consistency",
         "Perfect day already reached. Keep one more calm break to reinforce the habit loop."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.breaks << " breaks, " << c.routines << " routines");
        record = {};
        // Yesterday's completions never count for today.
        breaksByDay({7, c.breaks});
        routinesByDay({7, c.routines});
        const TodayFocus focus = todayFocus(record, kWednesday);
        EXPECT_EQ(focus.caption.toStdString(), c.caption);
        EXPECT_EQ(focus.detail.toStdString(), c.detail);
    }
}

// The lock stores the day key and a clock-stamped text; the focus view shows the lock only while
// the reading time falls on that day.
TEST_F(GraphsRulesTest, FocusLockHoldsForTheDayItWasMadeOn) {
    const TodayFocus focus = todayFocus(record, kWednesday);
    const FocusLock lock = lockFocusAt(kWednesday, focus.detail);
    EXPECT_EQ(lock.dateKey, "2025-12-17");
    EXPECT_EQ(lock.text, QStringLiteral("Focus locked at 01:05 PM. ") + focus.detail);

    const FocusView sameDay = focusView(focus, lock, localMs(2025, 12, 17, 23, 59));
    EXPECT_TRUE(sameDay.locked);
    EXPECT_EQ(sameDay.feedback, lock.text);
    EXPECT_EQ(sameDay.caption, focus.caption);

    // One minute after midnight the lock has expired, so the view falls back to the current
    // detail.
    const FocusView nextDay = focusView(focus, lock, localMs(2025, 12, 18, 0, 1));
    EXPECT_FALSE(nextDay.locked);
    EXPECT_EQ(nextDay.feedback, focus.detail);

    // A default FocusLock matches no day, so the view is unlocked.
    const FocusView unlocked = focusView(focus, FocusLock{}, kWednesday);
    EXPECT_FALSE(unlocked.locked);
    EXPECT_EQ(unlocked.feedback, focus.detail);
}

// The clock keeps a two-digit hour even in the 12-hour US format, and follows the default locale
// set inside the loop; TearDown resets it.
TEST_F(GraphsRulesTest, FocusLockClockHasTwoDigitHourAndMinuteInTheLocale) {
    struct Case {
        QLocale locale;
        int hour;
        int minute;
        const char* clock;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 9, 5, "09:05 AM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 13, 5, "01:05 PM"},
        {QLocale(QLocale::German, QLocale::Germany), 9, 5, "09:05"},
        {QLocale(QLocale::German, QLocale::Germany), 21, 40, "21:40"},
        {QLocale::c(), 7, 3, "07:03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        QLocale::setDefault(c.locale);
        EXPECT_EQ(focusLockClock(localMs(2025, 12, 17, c.hour, c.minute)),
                  QString::fromLatin1(c.clock));
    }
}

// ---- Range and reveal -----------------------------------------------------------------------

TEST(GraphsRange, ButtonValues) {
    // Values other than 7, 30 or 90, including an empty string, fall back to a 7-day range.
    EXPECT_EQ(rangeFromValue(QStringLiteral("7")), 7);
    EXPECT_EQ(rangeFromValue(QStringLiteral("30")), 30);
    EXPECT_EQ(rangeFromValue(QStringLiteral("90")), 90);
    EXPECT_EQ(rangeFromValue(QStringLiteral("14")), 7);
    EXPECT_EQ(rangeFromValue(QString()), 7);
}

// The line reveals over 340 ms and is past halfway at its midpoint. Each bar waits 9 ms per index,
// capped at 300 ms, then grows over 280 ms.
TEST(GraphsReveal, BarsStaggerNineMillisecondsUpToAThirdOfASecond) {
    EXPECT_DOUBLE_EQ(lineRevealProgress(0), 0);
    EXPECT_GT(lineRevealProgress(170), 0.5);
    EXPECT_DOUBLE_EQ(lineRevealProgress(340), 1);
    EXPECT_DOUBLE_EQ(lineRevealProgress(5000), 1);

    EXPECT_DOUBLE_EQ(barRevealProgress(0, 0), 0);
    EXPECT_DOUBLE_EQ(barRevealProgress(280, 0), 1);
    // Bar 5 waits 5 × 9 = 45 ms, so at 45 ms it has not started.
    EXPECT_DOUBLE_EQ(barRevealProgress(45, 5), 0);  // still waiting for its turn
    EXPECT_GT(barRevealProgress(46, 5), 0);
    EXPECT_DOUBLE_EQ(barRevealProgress(45 + 280, 5), 1);
    // From index 34 on every bar starts after 300 ms.
    EXPECT_DOUBLE_EQ(barRevealProgress(300, 89), 0);
    EXPECT_DOUBLE_EQ(barRevealProgress(580, 89), 1);
    // 34 × 9 = 306 ms would pass the 300 ms cap, so bar 34 and every later bar start at 300 ms and
    // finish at 580.
    EXPECT_DOUBLE_EQ(barRevealProgress(300, 34), 0);

    EXPECT_EQ(revealDurationMs(ChartKind::Breaks, 90), 340);
    // The routine reveal ends when its last bar does: 6 × 9 = 54 for 7 days, 29 × 9 = 261 for 30,
    // and the 300 ms cap for 90.
    EXPECT_EQ(revealDurationMs(ChartKind::Routines, 7), 54 + 280);
    EXPECT_EQ(revealDurationMs(ChartKind::Routines, 30), 261 + 280);
    EXPECT_EQ(revealDurationMs(ChartKind::Routines, 90), 580);
}

// ---- Tooltip --------------------------------------------------------------------------------

TEST_F(GraphsRulesTest, TooltipTextsAndFlags) {
    // The eight values start a day before the 7-day range, so series index i holds vector entry i
    // + 1 and the first entry is left out.
    breaksByDay({0, 2, 2, 0, 3, 0, 3, 1});
    routinesByDay({0, 0, 0, 0, 4, 0, 4, 2});
    const TrendSeries series = buildTrendSeries(record, kWednesday, 7);
    struct Case {
        ChartKind kind;
        int index;
        const char* value;
        const char* detail;
    };
    // Index 0 opens a two-day run, so it is a streak run; indexes 3 and 5 reach 3 breaks and 4
    // routines for a perfect day, and 5 and 6 form the run ending today.
    const Case cases[] = {
        {ChartKind::Breaks, 0, "Breaks: 2", "Breaks 2 | Routines 0 | Streak run"},
        {ChartKind::Routines, 2, "Routines: 0", "Breaks 0 | Routines 0"},
        {ChartKind::Breaks, 3, "Breaks: 3", "Breaks 3 | Routines 4 | Perfect day"},
        {ChartKind::Routines, 5, "Routines: 4",
         "Breaks 3 | Routines 4 | Perfect day, Current streak"},
        {ChartKind::Breaks, 6, "Breaks: 1", "Breaks 1 | Routines 2 | Current streak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto content = tooltipContent(series, c.kind, c.index);
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(content->title, series.days[static_cast<std::size_t>(c.index)].tooltipLabel);
        EXPECT_EQ(content->value.toStdString(), c.value);
        EXPECT_EQ(content->detail.toStdString(), c.detail);
    }
    EXPECT_EQ(tooltipContent(series, ChartKind::Breaks, 6)->title, QStringLiteral("Wed, Dec 17"));
    // Indexes outside the series give no content instead of a tooltip.
    EXPECT_FALSE(tooltipContent(series, ChartKind::Breaks, 7).has_value());
    EXPECT_FALSE(tooltipContent(series, ChartKind::Routines, -1).has_value());
}

// The tip sits 12 px below and right of the pointer and must stay 12 px inside the bounds, or it
// flips to the other side of the pointer.
TEST(GraphsTooltip, PlacementKeepsClearOfTheWindowEdges) {
    const QSize window(800, 600);
    const QSize tip(200, 80);
    struct Case {
        const char* name;
        QPoint pointer;
        QSize bounds;
        QPoint topLeft;
    };
    // At x 577 the tip would end at 789, past 800 − 12, so it flips to 577 − 12 − 200 = 365; when
    // a flip would cross the left or top edge it is held at 12.
    const Case cases[] = {
        {"room on both sides", {100, 100}, window, {112, 112}},
        {"right edge just fits", {576, 100}, window, {588, 112}},
        {"right edge passed", {577, 100}, window, {365, 112}},
        {"bottom edge just fits", {100, 496}, window, {112, 508}},
        {"bottom edge passed", {100, 497}, window, {112, 405}},
        {"bottom right corner", {790, 590}, window, {578, 498}},
        {"flipped past the left edge", {150, 50}, {300, 400}, {12, 62}},
        {"flipped past the top edge", {50, 60}, {400, 120}, {62, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tooltipPlacement(c.pointer, tip, c.bounds), c.topLeft);
    }
}

}  // namespace
}  // namespace quorvel::stats_window
