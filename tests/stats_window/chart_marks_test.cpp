// The marks of the trend charts: streak bands per run of days, the goal-pace label placed off
// the data, and a legend entry for every kind of mark. Runs with TZ=Europe/Berlin.

#include "graphs_rules_fixture.h"

#include <set>

namespace quorvel::stats_window {
namespace {

// A band marks a run of streak days: it starts at the run's first day and ends at its last,
// reaching past their points only by the point's own size, never half a day.
TEST_F(GraphsRulesTest, StreakBandsSpanTheirRunsFromTheFirstDayToTheLast) {
    struct Band {
        int first, last;
        bool current;
    };
    struct Case {
        const char* name;
        std::vector<std::int64_t> breaks;  // oldest first, today last
        int range;
        std::vector<Band> bands;
    };
    const Case cases[] = {
        {"a run and the current streak", {0, 0, 1, 2, 0, 1, 1}, 7, {{2, 3, false}, {5, 6, true}}},
        {"today alone", {0, 0, 0, 0, 0, 0, 1}, 7, {{6, 6, true}}},
        {"whole range", {1, 1, 1, 1, 1, 1, 1}, 7, {{0, 6, true}}},
        {"two runs, none current", {1, 1, 0, 1, 1, 1, 0}, 7, {{0, 1, false}, {3, 5, false}}},
        {"a month", std::vector<std::int64_t>(30, 1), 30, {{0, 29, true}}},
        {"no breaks", {0, 0, 0, 0, 0, 0, 0}, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record = {};
        breaksByDay(c.breaks);
        const ChartGeometry chart = breaksChartGeometry(buildTrendSeries(record, kWednesday, c.range));
        ASSERT_EQ(chart.bands.size(), c.bands.size());
        const double pad = streakBandPadding(c.range);
        EXPECT_LT(pad, dayStep(c.range) / 2 + 1e-9);
        EXPECT_GE(pad, std::min(cs::kPointRadius, dayStep(c.range) / 2));
        for (std::size_t i = 0; i < c.bands.size(); ++i) {
            const StreakBand& band = chart.bands[i];
            const Band& want = c.bands[i];
            EXPECT_EQ(band.index, want.first);
            EXPECT_EQ(band.lastIndex, want.last);
            EXPECT_EQ(band.current, want.current);
            EXPECT_DOUBLE_EQ(band.rect.left(),
                             std::max(cs::kPlotLeft, dayX(want.first, c.range) - pad));
            EXPECT_DOUBLE_EQ(band.rect.right(),
                             std::min(cs::kPlotRight, dayX(want.last, c.range) + pad));
            EXPECT_DOUBLE_EQ(band.rect.top(), cs::kPlotTop);
            EXPECT_DOUBLE_EQ(band.rect.bottom(), cs::kBaseline);
            // No part of the day before the run, or after it, is shaded as the run's.
            if (want.first > 0) {
                EXPECT_GT(band.rect.left(), (dayX(want.first - 1, c.range) + dayX(want.first, c.range)) / 2);
            }
            if (want.last < c.range - 1) {
                EXPECT_LT(band.rect.right(), (dayX(want.last, c.range) + dayX(want.last + 1, c.range)) / 2);
            }
        }
    }
}

// The goal-pace label sits by its line where it covers no line, point or bar; with nothing in
// the way it keeps its plain place at the right end above the line.
TEST_F(GraphsRulesTest, TheGoalPaceLabelCoversNoData) {
    const QSizeF label(96, 13);  // "Goal pace 2.9/day" at the chart's 11 px
    struct Case {
        const char* name;
        bool routines;
        std::vector<std::int64_t> values;  // oldest first, today last
        bool plainPlace;
    };
    const Case cases[] = {
        {"no data", false, {0, 0, 0, 0, 0, 0, 0}, true},
        {"the line through the right end of the goal", false, {0, 0, 0, 0, 1, 3, 3}, false},
        {"the line riding just above the goal", false, {3, 3, 3, 3, 3, 3, 3}, false},
        {"a zigzag over the goal", false, {0, 4, 0, 4, 0, 4, 0, 4, 0, 4}, false},
        {"a month of breaks", false, {1, 2, 3, 4, 3, 2, 1, 2, 3, 4, 3, 2, 1, 2, 3,
                                      4, 3, 2, 1, 2, 3, 4, 3, 2, 1, 2, 3, 4, 3, 2}, false},
        {"routine bars up to the goal", true, {5, 6, 5, 6, 5, 6, 5}, false},
        {"short routine bars", true, {1, 0, 1, 0, 1, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record = {};
        if (c.routines) {
            routinesByDay(c.values);
        } else {
            breaksByDay(c.values);
        }
        const TrendSeries series =
            buildTrendSeries(record, kWednesday, static_cast<int>(c.values.size()) > 7 ? 30 : 7);
        const ChartGeometry chart =
            c.routines ? routinesChartGeometry(series) : breaksChartGeometry(series);
        const QRectF rect = goalLabelRect(chart, label);
        EXPECT_EQ(rect.size(), label);
        // Inside the chart, at its plain place when nothing is in the way.
        EXPECT_GE(rect.left(), cs::kPlotLeft);
        EXPECT_LE(rect.right(), cs::kPlotRight);
        EXPECT_GE(rect.top(), 0);
        EXPECT_LE(rect.bottom(), cs::kBaseline);
        const QRectF plain(QPointF(cs::kPlotRight - label.width(), chart.goalY - 3 - label.height()),
                           label);
        EXPECT_EQ(rect == plain, c.plainPlace)
            << rect.x() << "," << rect.y() << " goal at " << chart.goalY;
        // Nothing of the data under it.
        for (std::size_t i = 1; i < chart.line.size(); ++i) {
            for (double t = 0; t <= 1; t += 0.01) {
                const QPointF at = chart.line[i - 1] + t * (chart.line[i] - chart.line[i - 1]);
                EXPECT_FALSE(rect.contains(at)) << "line at " << at.x() << "," << at.y();
            }
        }
        for (const ChartPoint& point : chart.points) {
            const QRectF disc(point.centre - QPointF(3.4, 3.4), QSizeF(6.8, 6.8));
            EXPECT_FALSE(rect.intersects(disc)) << "point " << point.index;
        }
        for (const ChartBar& bar : chart.bars) {
            EXPECT_FALSE(rect.intersects(bar.rect)) << "bar " << bar.index;
        }
    }
}

// Every kind of mark a chart can draw is named in its legend.
TEST_F(GraphsRulesTest, EveryMarkHasALegendEntry) {
    // Perfect days, a past streak run and a current streak: every mark in use.
    breaksByDay({3, 3, 0, 1, 0, 2, 4});
    routinesByDay({5, 5, 0, 0, 0, 5, 5});
    const TrendSeries series = buildTrendSeries(record, kWednesday, 7);
    for (const ChartKind kind : {ChartKind::Breaks, ChartKind::Routines}) {
        SCOPED_TRACE(chartKindTag(kind).toStdString());
        const ChartGeometry chart =
            kind == ChartKind::Breaks ? breaksChartGeometry(series) : routinesChartGeometry(series);
        std::set<LegendMark> drawn;
        if (!chart.line.empty()) drawn.insert(LegendMark::Line);
        if (!chart.bars.empty()) drawn.insert(LegendMark::Bar);
        for (const StreakBand& band : chart.bands) {
            drawn.insert(band.current ? LegendMark::CurrentStreak : LegendMark::StreakRun);
        }
        for (const ChartPoint& point : chart.points) {
            if (point.perfect) drawn.insert(LegendMark::PerfectDay);
            if (point.currentStreak) drawn.insert(LegendMark::CurrentStreak);
        }
        for (const ChartBar& bar : chart.bars) {
            if (bar.perfect) drawn.insert(LegendMark::PerfectDay);
            if (bar.currentStreak) drawn.insert(LegendMark::CurrentStreak);
        }
        const std::size_t expected = kind == ChartKind::Breaks ? 4u : 3u;
        ASSERT_EQ(drawn.size(), expected) << "the data should use every mark of the chart";
        std::set<LegendMark> named;
        for (const LegendEntry& entry : chartLegend(kind)) {
            EXPECT_FALSE(entry.text.isEmpty());
            named.insert(entry.mark);
        }
        EXPECT_EQ(named, drawn);
    }
    // The goal line carries its own label.
    EXPECT_EQ(breaksChartGeometry(series).goalLabel, QStringLiteral("Goal pace 2.9/day"));
}

}  // namespace
}  // namespace quorvel::stats_window
