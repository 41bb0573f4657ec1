#pragma once

// The Graphs tab's rules: the weekly recap, today's focus and its lock, the 7/30/90-day trend
// series with their summaries, and the two charts' geometry as data. The charts are laid out in
// their own space of 676 x 226 units that the chart widget scales to its size. No widgets here.

#include "model/stats.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::stats_window {

// The chart's own coordinate space.
namespace chart_space {
inline constexpr double kWidth = 676;
inline constexpr double kHeight = 226;
inline constexpr double kPlotLeft = 42;
inline constexpr double kPlotRight = 662;  // 676 minus a right margin of 14
inline constexpr double kPlotTop = 14;
inline constexpr double kBaseline = 196;  // 226 minus a bottom margin of 30
inline constexpr double kPlotWidth = kPlotRight - kPlotLeft;
inline constexpr double kPlotHeight = kBaseline - kPlotTop;
inline constexpr double kTickLabelRight = 34;
inline constexpr double kDayLabelBaseline = 218;
inline constexpr double kPointRadius = 3.4;
}  // namespace chart_space

// Daily goal paces: the weekly goals spread over seven days.
inline constexpr double kBreakGoalPace = 20.0 / 7.0;
inline constexpr double kRoutineGoalPace = 35.0 / 7.0;

// Reveal animation: line, area and points; each bar after its stagger.
inline constexpr int kLineRevealMs = 340;
inline constexpr int kBarRevealMs = 280;
inline constexpr int kBarStaggerMs = 9;
inline constexpr int kBarStaggerCapMs = 300;

// Gap between the pointer and the tooltip, and between the tooltip and the window's edges.
inline constexpr int kTooltipGap = 12;

enum class ChartKind { Breaks, Routines };

// "breaks" or "routines".
QString chartKindTag(ChartKind kind);

// ---- Range ----------------------------------------------------------------------------------

// A range button's value: 30 for "30", 90 for "90", otherwise 7.
int rangeFromValue(const QString& value);

// ---- Trend series ---------------------------------------------------------------------------

struct TrendDay {
    std::string dateKey;
    QString axisLabel;     // short month and day
    QString tooltipLabel;  // short weekday, short month and day
    qint64 breaks = 0;
    qint64 routines = 0;
    bool isPerfectDay = false;
    bool isStreakDay = false;         // a break day next to another break day
    bool isCurrentStreakDay = false;  // in the run of break days that ends today
};

struct TrendSeries {
    int rangeDays = 0;
    std::vector<TrendDay> days;  // oldest first, ending with today
    qint64 totalBreaks = 0;
    qint64 totalRoutines = 0;
    qint64 totalPerfectDays = 0;
    double averageBreaksPerDay = 0;
    double averageRoutinesPerDay = 0;
    int yMaxBreaks = 4;
    int yMaxRoutines = 6;
};

// The last `rangeDays` local days up to the day of `nowMs`, from the record's daily maps.
TrendSeries buildTrendSeries(const model::StatsRecord& record, qint64 nowMs, int rangeDays);

// The value axis top for the highest daily value and the daily goal pace: at least 4, above
// both the highest value and the pace.
int valueAxisTop(qint64 highestDailyValue, double goalPace);

// "Last {N}d: {total} breaks | Avg {avg}/day".
QString breaksSummaryText(const TrendSeries& series);
// "Last {N}d: {total} routines | {p} perfect day(s)".
QString routinesSummaryText(const TrendSeries& series);

// ---- Weekly recap and today's focus ---------------------------------------------------------

struct WeeklyRecap {
    QString range;
    QString headline;
    QString goal;
    QString coach;
};

// The recap of the local week containing `nowMs`.
WeeklyRecap weeklyRecap(const model::StatsRecord& record, qint64 nowMs);

struct TodayFocus {
    QString caption;  // the focus button's caption
    QString detail;
};

// The suggestion from today's completed breaks and routines.
TodayFocus todayFocus(const model::StatsRecord& record, qint64 nowMs);

// A focus the user locked: it holds for the day it was locked on.
struct FocusLock {
    std::string dateKey;
    QString text;
};

// The lock made at `nowMs`: "Focus locked at {hh:mm}. {detail}".
FocusLock lockFocusAt(qint64 nowMs, const QString& detail);

// The local hour and minute, two digits each, in the user's locale.
QString focusLockClock(qint64 nowMs);

struct FocusView {
    QString caption;
    QString feedback;
    bool locked = false;
};

// What the focus button and feedback line show at `nowMs`.
FocusView focusView(const TodayFocus& focus, const FocusLock& lock, qint64 nowMs);

// ---- Chart geometry -------------------------------------------------------------------------

// Horizontal position of day `index` of `count`.
double dayX(int index, int count);
// Distance between neighbouring days (0 for one day or fewer).
double dayStep(int count);
// Vertical position of `value` on an axis with top `top`.
double valueY(double value, double top);
// Tick values for an axis top, ascending: 0, every multiple of the step below the top, the top.
std::vector<int> axisTicks(int top);
// Indexes of the days that carry a label.
std::vector<int> dayLabelIndexes(int count);
// The horizontal span of day `index` (left, right), over the full plot height.
QRectF dayZone(int index, int count);
// Width of the routine bars.
double barWidth(int count);

struct AxisTick {
    int value = 0;
    double y = 0;         // grid line from the plot's left to its right end
    QPointF labelAnchor;  // right end of the label's baseline
};

struct DayLabel {
    int index = 0;
    QString text;
    QPointF anchor;  // centre of the label's baseline
};

// A run of consecutive streak days (or of current-streak days): from the first day's point to
// the last one's, widened only enough to hold those points, over the full plot height.
struct StreakBand {
    int index = 0;      // the run's first day
    int lastIndex = 0;  // the run's last day
    QRectF rect;
    bool current = false;
};

struct ChartPoint {
    int index = 0;
    QPointF centre;
    bool perfect = false;
    bool currentStreak = false;
};

struct ChartBar {
    int index = 0;
    QRectF rect;  // at least 1 unit tall, standing on the baseline
    bool perfect = false;
    bool currentStreak = false;
};

struct HitZone {
    int index = 0;
    QRectF rect;
    QString accessibleText;  // the day and its value
};

struct ChartGeometry {
    ChartKind kind = ChartKind::Breaks;
    int rangeDays = 0;
    int axisTop = 1;
    std::vector<AxisTick> ticks;
    double goalY = 0;
    QString goalLabel;               // "Goal pace {pace}/day", placed by goalLabelRect
    std::vector<StreakBand> bands;   // breaks chart
    std::vector<QPointF> line;       // breaks chart
    std::vector<QPointF> area;       // breaks chart: the line closed along the baseline
    std::vector<ChartPoint> points;  // breaks chart
    std::vector<ChartBar> bars;      // routines chart
    std::vector<DayLabel> labels;
    std::vector<HitZone> zones;

    bool empty() const { return zones.empty(); }
};

ChartGeometry breaksChartGeometry(const TrendSeries& series);
ChartGeometry routinesChartGeometry(const TrendSeries& series);

// How far a streak band reaches past the points of its first and last day: the point with its
// outline, and never more than half the distance to the neighbouring day.
double streakBandPadding(int count);

// Where the goal-pace label of `size` (chart units) goes without covering any of the data
// (line, points, bars): beside its line, above or below, as far right as it can be; where the
// data leaves no room there, further from the line; in the margin above the plot when the plot
// has no room at all. With nothing in the way that is the right end just above the line.
QRectF goalLabelRect(const ChartGeometry& geometry, QSizeF size);

// The marks a chart draws, each with the words its legend shows.
enum class LegendMark { Line, Bar, StreakRun, CurrentStreak, PerfectDay };
struct LegendEntry {
    LegendMark mark;
    QString text;
    bool operator==(const LegendEntry&) const = default;
};
std::vector<LegendEntry> chartLegend(ChartKind kind);

// "Break completions chart" or "Routine completions chart".
QString chartAccessibleName(ChartKind kind);

// ---- Reveal animation -----------------------------------------------------------------------

// Progress 0..1 of the line, area and points `elapsedMs` after a redraw.
double lineRevealProgress(qint64 elapsedMs);
// Progress 0..1 of bar `index` `elapsedMs` after a redraw.
double barRevealProgress(qint64 elapsedMs, int index);
// Time until everything of the chart has appeared.
int revealDurationMs(ChartKind kind, int rangeDays);

// ---- Tooltip --------------------------------------------------------------------------------

struct TooltipContent {
    QString title;   // the day's tooltip label
    QString value;   // "Breaks: {n}" or "Routines: {n}"
    QString detail;  // "Breaks {b} | Routines {r}" and the day's flags
};

// The tooltip of a day of the series; nothing for an index outside it.
std::optional<TooltipContent> tooltipContent(const TrendSeries& series, ChartKind kind, int index);

// Top-left corner of a tooltip of `size` for the pointer at `pointer`, both in the coordinates
// of an area of `bounds` (the window): below and right of the pointer, flipped to the left or
// upwards where it would pass the far edges, and kept off the near edges.
QPoint tooltipPlacement(QPoint pointer, QSize size, QSize bounds);

}  // namespace quorvel::stats_window
