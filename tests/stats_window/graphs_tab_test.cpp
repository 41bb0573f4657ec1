// The Graphs tab as the user meets it: texts before and after a render, the range buttons, the
// focus button and its lock, the day tooltip by keyboard and pointer, the charts' reveal and
// painting. Runs with TZ=Europe/Berlin on virtual time.

#include "stats_window/graphs_tab.h"
#include "model/calendar.h"
#include "stats_window/trend_chart.h"
#include "support/element_text.h"
#include "support/virtual_time.h"
#include "ui_common/class_flag.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace quorvel::stats_window {
namespace {

using testing::elementText;
using testing::VirtualTime;

// Builds epoch milliseconds from wall-clock fields in the process time zone, so every timestamp in
// these tests follows the Berlin zone the suite runs under.
qint64 localMs(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Wednesday 17 December 2025, 13:05 local.
const qint64 kWednesday = localMs(2025, 12, 17, 13, 5);

// Returns the key of the local day that lies back days before kWednesday. daysAgo(0) is the
// Wednesday itself and daysAgo(2) the Monday, so sample data lands on the last zones of a 7-day
// chart: zone 6 is today and zone 4 is two days earlier.
std::string daysAgo(int back) {
    return model::dateKey(model::addDays(model::localDateAt(kWednesday), -back));
}

// Each test gets a fresh tab on a virtual clock set to kWednesday. The tab is sized tall enough
// for both chart cards, then shown and made the active window so that focus and visibility behave
// as they would on screen.
class GraphsTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected texts use US English month names and 12-hour times such as "01:15 PM".
        // TearDown puts the system locale back so later tests are unaffected.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        tab = std::make_unique<GraphsTab>(time);
        tab->resize(720, 1100);
        tab->show();
        // Without an active window, the setFocus calls in the keyboard test would not give widgets
        // focus, and hasFocus would stay false.
        QApplication::setActiveWindow(tab.get());
    }
    void TearDown() override {
        // The tab is destroyed before the locale is restored, so nothing built under the test
        // locale outlives it.
        tab.reset();
        QLocale::setDefault(QLocale::system());
    }

    QString text(const char* id) { return elementText(tab.get(), id); }
    QPushButton* button(const char* id) { return ui::requireElement<QPushButton>(tab.get(), id); }
    QWidget* tooltip() { return ui::requireElement<QWidget>(tab.get(), "stats-charts-tooltip"); }

    // Two breaks and four routines today, a break on each of the two days before.
    static model::StatsRecord sampleRecord() {
        // The week totals are Monday 1, Tuesday 3 and Wednesday 2 breaks, which makes 6, plus 4
        // routines on each of Tuesday and Wednesday, which makes 8. The render test's headline
        // expects exactly these totals.
        model::StatsRecord record;
        record.dailyBreakCompletionsByDate = {{daysAgo(2), 1}, {daysAgo(1), 3}, {daysAgo(0), 2}};
        record.dailyRoutineCompletionsByDate = {{daysAgo(1), 4}, {daysAgo(0), 4}};
        return record;
    }

    // The range buttons that read as pressed, by their values.
    std::vector<QString> pressedRanges() {
        // For each button, the is-active flag, the checked state and the aria-pressed property
        // must agree, so no button can look pressed in one form and not another. Only the flagged
        // buttons contribute their data-stats-graph-range value.
        std::vector<QString> pressed;
        for (const char* id :
             {"stats-graph-range-7", "stats-graph-range-30", "stats-graph-range-90"}) {
            QPushButton* b = button(id);
            const bool active = ui::hasClassFlag(b, "is-active");
            const bool ariaPressed =
                b->property("aria-pressed").toString() == QLatin1String("true");
            EXPECT_EQ(active, b->isChecked()) << id;
            EXPECT_EQ(active, ariaPressed) << id;
            if (active) pressed.push_back(b->property("data-stats-graph-range").toString());
        }
        return pressed;
    }

    // Moves the pointer over a chart to a point given in chart units.
    static void movePointer(TrendChart* chart, QPointF units) {
        // unitsToWidget maps chart units to widget pixels, so a test can aim at a day zone at
        // whatever size the chart currently has.
        const QPointF pos = chart->unitsToWidget().map(units);
        QMouseEvent move(QEvent::MouseMove, pos, chart->mapToGlobal(pos), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // The event is sent synchronously, so the tooltip state is already updated when the next
        // line checks it.
        QApplication::sendEvent(chart, &move);
    }

    // The clock is declared before tab. Members are initialised in that order, so the clock exists
    // when SetUp hands it to the tab and is destroyed after the tab.
    VirtualTime time{kWednesday};
    std::unique_ptr<GraphsTab> tab;
};

TEST_F(GraphsTabTest, ShowsPlaceholdersUntilTheFirstRender) {
    // With no record yet, every text shows its placeholder and the 7-day range is pressed by
    // default.
    EXPECT_EQ(text("stats-weekly-recap-range"), QStringLiteral("Week: --"));
    EXPECT_EQ(text("stats-weekly-recap-headline"),
              QStringLiteral("This week: 0 breaks, 0 routines, 0 perfect days."));
    EXPECT_EQ(text("stats-weekly-recap-goal"),
              QStringLiteral("Weekly goals are currently not started."));
    EXPECT_EQ(text("stats-weekly-recap-coach"),
              QStringLiteral("One completed break today is enough to build momentum."));
    EXPECT_EQ(text("stats-weekly-recap-focus-btn"), QStringLiteral("Set today's focus"));
    EXPECT_EQ(text("stats-breaks-chart-summary"), QStringLiteral("Last 7d total: 0"));
    EXPECT_EQ(text("stats-routines-chart-summary"), QStringLiteral("Last 7d total: 0"));
    EXPECT_EQ(pressedRanges(), std::vector<QString>{QStringLiteral("7")});
    // There are no day zones yet, so nothing can be focused or hovered.
    EXPECT_EQ(tab->breaksChart()->dayZoneCount(), 0);
    EXPECT_FALSE(tooltip()->isVisibleTo(tab.get()));

    // The focus button does nothing before there is a record.
    button("stats-weekly-recap-focus-btn")->click();
    // Clicking focus leaves the feedback at its placeholder and sets no lock flag.
    EXPECT_EQ(text("stats-weekly-recap-focus-feedback"),
              QStringLiteral("Focus suggestion will appear here."));
    EXPECT_FALSE(ui::hasClassFlag(button("stats-weekly-recap-focus-btn"), "is-locked"));
}

TEST_F(GraphsTabTest, RenderFillsRecapFocusSummariesAndCharts) {
    tab->render(sampleRecord(), kWednesday);
    // The week runs Monday 15 to Sunday 21 around Wednesday 17. The headline's 6 breaks and 8
    // routines are the sample totals, and the one perfect day is Tuesday, which the tooltip test
    // also labels "Perfect day".
    EXPECT_EQ(text("stats-weekly-recap-range"), QStringLiteral("Week: Dec 15 - Dec 21"));
    EXPECT_EQ(text("stats-weekly-recap-headline"),
              QStringLiteral("This week: 6 completed breaks, 8 routines, 1 perfect day."));
    EXPECT_EQ(text("stats-weekly-recap-coach"),
              QStringLiteral("Momentum is building. Protect the streak with at least one "
                             "completed break today."));
    EXPECT_EQ(text("stats-weekly-recap-focus-btn"), QStringLiteral("Focus: push for perfect day"));
    EXPECT_EQ(text("stats-weekly-recap-focus-feedback"),
              QStringLiteral("Today target: 1 break + 0 routines to unlock a perfect day."));
    // The average is 6 breaks over the 7-day range: 6 / 7 ≈ 0.857, shown to one decimal as 0.9.
    EXPECT_EQ(text("stats-breaks-chart-summary"),
              QStringLiteral("Last 7d: 6 breaks | Avg 0.9/day"));
    EXPECT_EQ(text("stats-routines-chart-summary"),
              QStringLiteral("Last 7d: 8 routines | 1 perfect day"));
    // The default 7-day range gives one day zone and one routine bar per day.
    EXPECT_EQ(tab->breaksChart()->dayZoneCount(), 7);
    EXPECT_EQ(tab->routinesChart()->chartGeometry().bars.size(), 7u);
    EXPECT_EQ(tab->breaksChart()->property("data-stats-chart-surface").toString(),
              QStringLiteral("breaks"));
    EXPECT_EQ(tab->routinesChart()->accessibleName(), QStringLiteral("Routine completions chart"));
}

TEST_F(GraphsTabTest, RangeButtonsMarkTheActiveRangeAndRedraw) {
    tab->render(sampleRecord(), kWednesday);
    struct Step {
        const char* click;
        const char* pressed;
        int days;
    };
    // Each step clicks a button and checks four things: exactly that range reads pressed, the tab
    // and both charts follow its day count, and the summary still says 6 breaks, since all sample
    // data falls inside every range.
    const Step steps[] = {
        {"stats-graph-range-30", "30", 30},
        {"stats-graph-range-30", "30", 30},  // clicking the active range keeps it pressed
        {"stats-graph-range-90", "90", 90},
        {"stats-graph-range-7", "7", 7},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click);
        button(step.click)->click();
        EXPECT_EQ(pressedRanges(), std::vector<QString>{QString::fromLatin1(step.pressed)});
        EXPECT_EQ(tab->rangeDays(), step.days);
        EXPECT_EQ(tab->breaksChart()->dayZoneCount(), step.days);
        EXPECT_EQ(tab->routinesChart()->dayZoneCount(), step.days);
        EXPECT_TRUE(text("stats-breaks-chart-summary")
                        .startsWith(QStringLiteral("Last %1d: 6 breaks").arg(step.days)));
    }
}

TEST_F(GraphsTabTest, FocusOnTheMonthRangeSwitchesToTheWeekAndLocksForTheDay) {
    tab->render(sampleRecord(), kWednesday);
    button("stats-graph-range-30")->click();
    ASSERT_EQ(tab->rangeDays(), 30);

    // The ten-minute advance gives the click a time distinct from the render, so the feedback must
    // show the click's 13:15, written "01:15 PM".
    time.advance(10 * 60 * 1000);  // 13:15
    QPushButton* focus = button("stats-weekly-recap-focus-btn");
    focus->click();
    // The focus click brings the range back to 7 days and redraws both the charts and the summary.
    EXPECT_EQ(tab->rangeDays(), 7);
    EXPECT_EQ(pressedRanges(), std::vector<QString>{QStringLiteral("7")});
    EXPECT_EQ(tab->breaksChart()->dayZoneCount(), 7);
    EXPECT_EQ(text("stats-breaks-chart-summary"),
              QStringLiteral("Last 7d: 6 breaks | Avg 0.9/day"));
    const QString locked = QStringLiteral(
        "Focus locked at 01:15 PM. Today target: 1 break + 0 routines to unlock a perfect day.");
    EXPECT_EQ(text("stats-weekly-recap-focus-feedback"), locked);
    EXPECT_EQ(focus->text(), QStringLiteral("Focus: push for perfect day"));
    EXPECT_TRUE(ui::hasClassFlag(focus, "is-locked"));

    // Another render the same day keeps the lock; clicking again re-locks with the new time.
    tab->render(sampleRecord(), time.nowMs());
    EXPECT_EQ(text("stats-weekly-recap-focus-feedback"), locked);
    // After five more minutes the second click's text starts with 01:20 PM, so each click
    // overwrites the locked time.
    time.advance(5 * 60 * 1000);
    focus->click();
    EXPECT_TRUE(text("stats-weekly-recap-focus-feedback")
                    .startsWith(QStringLiteral("Focus locked at 01:20 PM. ")));

    // The next day the plain suggestion is back.
    tab->render(sampleRecord(), localMs(2025, 12, 18, 8, 0));
    EXPECT_EQ(text("stats-weekly-recap-focus-feedback"),
              QStringLiteral("Today target: complete 1 break and 1 routine to re-establish "
                             "momentum."));
    EXPECT_FALSE(ui::hasClassFlag(focus, "is-locked"));

    // A reopened window starts without a lock.
    GraphsTab reopened(time);
    reopened.render(sampleRecord(), kWednesday);
    EXPECT_EQ(elementText(&reopened, "stats-weekly-recap-focus-feedback"),
              QStringLiteral("Today target: 1 break + 0 routines to unlock a perfect day."));
}

TEST_F(GraphsTabTest, KeyboardFocusOnADayShowsItsTooltip) {
    tab->render(sampleRecord(), kWednesday);
    TrendChart* chart = tab->breaksChart();
    // Zone 6 is the last of the seven, which is today, Wednesday.
    QWidget* today = chart->dayZoneWidget(6);
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->focusPolicy(), Qt::StrongFocus);  // today is the chart's tab stop
    // Only one zone per chart takes Tab focus. The others are reached by click or arrow keys, so
    // the chart stays a single tab stop.
    EXPECT_EQ(chart->dayZoneWidget(0)->focusPolicy(), Qt::ClickFocus);

    today->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(today->hasFocus());
    ASSERT_TRUE(tooltip()->isVisible());
    EXPECT_EQ(tab->tooltipDay(), std::make_pair(ChartKind::Breaks, 6));
    EXPECT_EQ(text("stats-charts-tooltip-title"), QStringLiteral("Wed, Dec 17"));
    // The values are Wednesday's 2 breaks and 4 routines. The detail marks the day as part of the
    // current streak.
    EXPECT_EQ(text("stats-charts-tooltip-value"), QStringLiteral("Breaks: 2"));
    EXPECT_EQ(text("stats-charts-tooltip-detail"),
              QStringLiteral("Breaks 2 | Routines 4 | Current streak"));
    // Placed off the zone's centre, inside the tab.
    const QRect inside = tab->rect().adjusted(12, 12, -12, -12);
    // The tooltip must keep 12 px clear of every edge of the tab. Its x position is printed on
    // failure.
    EXPECT_TRUE(inside.contains(tooltip()->geometry())) << tooltip()->geometry().x();

    // Right on the last zone does not wrap to the first, so focus stays on today.
    QTest::keyClick(today, Qt::Key_Right);  // already the last day
    EXPECT_TRUE(today->hasFocus());
    QTest::keyClick(today, Qt::Key_Left);
    // Left moves focus to Tuesday, zone 5, and the tooltip follows. With 3 breaks and 4 routines,
    // Tuesday is labelled the perfect day.
    EXPECT_TRUE(chart->dayZoneWidget(5)->hasFocus());
    EXPECT_EQ(tab->tooltipDay(), std::make_pair(ChartKind::Breaks, 5));
    EXPECT_EQ(text("stats-charts-tooltip-detail"),
              QStringLiteral("Breaks 3 | Routines 4 | Perfect day, Current streak"));
    // The day last focused becomes the tab stop.
    EXPECT_EQ(chart->dayZoneWidget(5)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(today->focusPolicy(), Qt::ClickFocus);

    // Moving within the chart keeps the tooltip; leaving the chart hides it.
    QTest::keyClick(chart->dayZoneWidget(5), Qt::Key_Home);
    // Home jumps to the first zone, index 0, and the tooltip goes with it.
    EXPECT_EQ(tab->tooltipDay(), std::make_pair(ChartKind::Breaks, 0));
    button("stats-graph-range-7")->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(tooltip()->isVisible());
    EXPECT_FALSE(tab->tooltipDay().has_value());

    // The routines chart has its own days and values.
    tab->routinesChart()->dayZoneWidget(5)->setFocus(Qt::TabFocusReason);
    // Tooltip values come from the chart that has focus, so zone 5 of the routines chart reports
    // Tuesday's 4 routines.
    EXPECT_EQ(text("stats-charts-tooltip-value"), QStringLiteral("Routines: 4"));
}

TEST_F(GraphsTabTest, PointerOverADayShowsItsTooltipAndElsewhereHidesIt) {
    tab->render(sampleRecord(), kWednesday);
    TrendChart* chart = tab->routinesChart();

    // Zone 4 is Monday, with 1 break and no routine. The tooltip reports 0 routines, but the break
    // keeps the day in the current streak.
    movePointer(chart, dayZone(4, 7).center());
    ASSERT_TRUE(tooltip()->isVisible());
    EXPECT_EQ(tab->tooltipDay(), std::make_pair(ChartKind::Routines, 4));
    EXPECT_EQ(text("stats-charts-tooltip-value"), QStringLiteral("Routines: 0"));
    EXPECT_EQ(text("stats-charts-tooltip-detail"),
              QStringLiteral("Breaks 1 | Routines 0 | Current streak"));

    // 12 px right of and below the pointer where there is room.
    const QPointF early = dayZone(1, 7).center();
    // Zone 1 is the previous Thursday, which has no completions, so the detail carries no labels.
    // The expected tooltip position is the pointer mapped into tab coordinates, plus 12 px on each
    // axis.
    movePointer(chart, early);
    EXPECT_EQ(tab->tooltipDay(), std::make_pair(ChartKind::Routines, 1));
    EXPECT_EQ(text("stats-charts-tooltip-detail"), QStringLiteral("Breaks 0 | Routines 0"));
    const QPoint pointer = chart->mapTo(tab.get(), chart->unitsToWidget().map(early).toPoint());
    EXPECT_EQ(tooltip()->pos(), pointer + QPoint(12, 12));

    // A y of 5 chart units lies above the plot, so no day is hit and the tooltip hides.
    movePointer(chart, QPointF(early.x(), 5));  // above the plot: no day
    EXPECT_FALSE(tooltip()->isVisible());
    EXPECT_FALSE(tab->tooltipDay().has_value());

    movePointer(chart, dayZone(6, 7).center());
    EXPECT_EQ(tab->tooltipDay(), std::make_pair(ChartKind::Routines, 6));
    // A Leave event hides the tooltip even though the last pointer position was over a day.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    EXPECT_FALSE(tooltip()->isVisible());

    movePointer(chart, dayZone(6, 7).center());
    // Hiding the tab clears the day. isVisibleTo is checked because isVisible would be false for
    // any child of a hidden tab.
    tab->hide();  // switching to another tab
    EXPECT_FALSE(tab->tooltipDay().has_value());
    EXPECT_FALSE(tooltip()->isVisibleTo(tab.get()));
}

TEST_F(GraphsTabTest, TooltipFlipsNearTheRightAndBottomEdges) {
    tab->render(sampleRecord(), kWednesday);
    TrendChart* chart = tab->routinesChart();
    // The tab ends just below the routines chart's card.
    tab->resize(tab->width(), chart->parentWidget()->geometry().bottom() + 1);

    // Today's zone at y 190 sits near the chart's lower right, so both flips apply. The tooltip
    // then lies 12 px left of and above the pointer, shifted back by its own size.
    const QPointF lowOnToday(dayZone(6, 7).center().x(), 190);
    movePointer(chart, lowOnToday);
    ASSERT_TRUE(tooltip()->isVisible());
    const QPoint pointer =
        chart->mapTo(tab.get(), chart->unitsToWidget().map(lowOnToday).toPoint());
    const QSize size = tooltip()->size();
    EXPECT_EQ(tooltip()->pos(), pointer - QPoint(size.width() + 12, size.height() + 12));
}

TEST_F(GraphsTabTest, EveryRedrawRestartsTheReveal) {
    tab->render(sampleRecord(), kWednesday);
    TrendChart* breaks = tab->breaksChart();
    TrendChart* routines = tab->routinesChart();
    // The render starts the reveal at zero elapsed time on the virtual clock.
    EXPECT_TRUE(breaks->isRevealing());
    EXPECT_EQ(breaks->revealElapsedMs(), 0);
    // finishReveal jumps to the end of the reveal. Each chart reports its own full duration there.
    breaks->finishReveal();
    routines->finishReveal();
    EXPECT_FALSE(breaks->isRevealing());
    EXPECT_EQ(breaks->revealElapsedMs(), 340);
    EXPECT_EQ(routines->revealElapsedMs(), 54 + 280);

    // A range change redraws the charts, which restarts the reveal from zero. The 90-day range
    // ends at a longer 580 ms.
    button("stats-graph-range-90")->click();
    EXPECT_TRUE(routines->isRevealing());
    EXPECT_EQ(routines->revealElapsedMs(), 0);
    routines->finishReveal();
    EXPECT_EQ(routines->revealElapsedMs(), 580);
}

// Paints a chart into an image of the chart's size at a device pixel ratio and reads the colour
// at a point given in chart units.
QColor paintedAt(TrendChart& chart, double ratio, QPointF units) {
    // The image is sized in device pixels and told its ratio, so render paints in logical
    // coordinates. The mapped point is then multiplied by the ratio to reach the device pixel: at
    // ratio 2, widget point (100, 50) is read from pixel (200, 100).
    QImage image(chart.size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    // The white background lets the reveal test compare against exact white.
    image.fill(Qt::white);
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPointF pos = chart.unitsToWidget().map(units) * ratio;
    return image.pixelColor(pos.toPoint());
}

TEST(TrendChartPainting, PointsAndBarsLandWhereTheGeometryPutsThemAtAnySize) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    model::StatsRecord record;
    // Sunday, three days back, is zone 3 of 7. Its 3 breaks and 4 routines make it the perfect
    // day. Zone 1, the previous Friday, is empty and gives an ordinary point.
    record.dailyBreakCompletionsByDate = {{daysAgo(3), 3}, {daysAgo(0), 1}};
    record.dailyRoutineCompletionsByDate = {{daysAgo(3), 4}};
    const TrendSeries series = buildTrendSeries(record, kWednesday, 7);

    struct Case {
        QSize size;
        double ratio;
    };
    // The cases cover one size at ratios 1 and 2, half that size, and 1.5 times that size at ratio
    // 1.5. Positions must therefore follow both the widget size and the device ratio.
    const Case cases[] = {{{676, 226}, 1}, {{676, 226}, 2}, {{338, 113}, 1}, {{1014, 339}, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width() << " px at " << c.ratio);
        TrendChart breaks(ChartKind::Breaks);
        breaks.resize(c.size);
        breaks.showGeometry(breaksChartGeometry(series));
        breaks.finishReveal();
        // Geometry is kept in chart units, and paintedAt maps it to pixels for each case.
        const QPointF perfect = breaks.chartGeometry().points[3].centre;
        const QColor green = paintedAt(breaks, c.ratio, perfect);
        EXPECT_GT(green.green(), 150);
        EXPECT_LT(green.red(), 80);  // the perfect day's green fill
        const QColor plain = paintedAt(breaks, c.ratio, breaks.chartGeometry().points[1].centre);
        EXPECT_GT(plain.red(), 120);  // an ordinary point's light fill

        TrendChart routines(ChartKind::Routines);
        routines.resize(c.size);
        routines.showGeometry(routinesChartGeometry(series));
        routines.finishReveal();
        const QColor bar =
            paintedAt(routines, c.ratio, routines.chartGeometry().bars[3].rect.center());
        EXPECT_LT(bar.red(), 80);
        EXPECT_GT(bar.green(), 150);
        // Zones follow the scale.
        const QRect zone = routines.dayZoneWidget(3)->geometry();
        // Zone widgets are placed in whole pixels, so their centre may differ from the mapped
        // chart-unit x by rounding, within 1.5 px.
        EXPECT_NEAR(zone.center().x(), routines.unitsToWidget().map(QPointF(352, 0)).x(), 1.5);
    }
    // Restored by hand because this test has no fixture TearDown.
    QLocale::setDefault(QLocale::system());
}

TEST(TrendChartPainting, NothingIsDrawnBeforeTheReveal) {
    model::StatsRecord record;
    record.dailyRoutineCompletionsByDate = {{daysAgo(3), 6}};
    TrendChart routines(ChartKind::Routines);
    routines.resize(676, 226);
    routines.showGeometry(routinesChartGeometry(buildTrendSeries(record, kWednesday, 7)));
    const QPointF barCentre = routines.chartGeometry().bars[3].rect.center();
    // Before finishReveal nothing is painted at the bar's centre, so the pixel keeps the
    // background white.
    EXPECT_EQ(paintedAt(routines, 1, barCentre), QColor(Qt::white));
    routines.finishReveal();
    EXPECT_NE(paintedAt(routines, 1, barCentre), QColor(Qt::white));
}

}  // namespace
}  // namespace quorvel::stats_window
