/*
 * Turns a stats record into what the stats window's two trend charts and their text panels show.
 * buildTrendSeries walks the last rangeDays days ending today, reads each day's break and routine
 * counts, and marks streak days. It also computes totals, averages and the axis tops.
 * breaksChartGeometry and routinesChartGeometry map that series into fixed chart_space
 * coordinates, and goalLabelRect searches the result for a free spot for the goal label. The rest
 * builds text from the same record (weekly recap, today's focus and its lock, summaries,
 * tooltips), plus reveal timings and tooltip placement; none of it keeps state between calls.
 */
#include "stats_window/graphs_rules.h"

#include "model/achievements.h"
#include "model/calendar.h"

#include <QDate>
#include <QDateTime>
#include <QLineF>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace quorvel::stats_window {

namespace cs = chart_space;

namespace {

// The first word for 1, the second otherwise.
QString plural(qint64 n, const char* one, const char* many) {
    return QString::fromLatin1(n == 1 ? one : many);
}

// Negative counts print as 0.
QString count(qint64 n) {
    return QString::number(std::max<qint64>(0, n));
}

// NaN and infinities print as 0.0 instead of their text forms.
QString oneDecimal(double value) {
    return std::isfinite(value) ? QString::number(value, 'f', 1) : QStringLiteral("0.0");
}

QDate toQDate(const model::LocalDate& date) {
    return QDate(date.year, date.month, date.day);
}

// Local short month name and day number.
QString shortDate(const model::LocalDate& date) {
    return QLocale().toString(toQDate(date), QStringLiteral("MMM d"));
}

// A key that does not parse shows as "--".
QString shortDateOfKey(const std::string& key) {
    const auto date = model::parseDateKey(key);
    return date ? shortDate(*date) : QStringLiteral("--");
}

// The day's completions in a daily map: 0 when missing or negative.
qint64 dailyValue(const model::DateCounts& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? 0 : std::max<qint64>(0, it->second);
}

double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// Eases the end of a reveal so it settles instead of stopping.
double easeOut(double t) {
    // This is a cubic ease-out. For t = 0.5, inverse is 0.5, so the result is 1 - 0.125 = 0.875. t
    // is clamped first, so the result always stays in 0..1.
    const double inverse = 1.0 - clamp01(t);
    return 1.0 - inverse * inverse * inverse;
}

// Each tick's label anchor sits at the right edge of the label column, 4 units below the tick's y.
std::vector<AxisTick> ticksFor(int top) {
    std::vector<AxisTick> ticks;
    for (int value : axisTicks(top)) {
        const double y = valueY(value, top);
        ticks.push_back({value, y, QPointF(cs::kTickLabelRight, y + 4)});
    }
    return ticks;
}

// Only the indexes dayLabelIndexes picks get a label, anchored at that day's x on the label
// baseline.
std::vector<DayLabel> labelsFor(const TrendSeries& series) {
    std::vector<DayLabel> labels;
    const int n = static_cast<int>(series.days.size());
    for (int index : dayLabelIndexes(n)) {
        labels.push_back({index, series.days[static_cast<std::size_t>(index)].axisLabel,
                          QPointF(dayX(index, n), cs::kDayLabelBaseline)});
    }
    return labels;
}

// tooltipContent returns nothing only for an out-of-range index, and i never is one here. The
// zone's text joins the tooltip title and value, e.g. "<day>, Breaks: 2".
std::vector<HitZone> zonesFor(const TrendSeries& series, ChartKind kind) {
    std::vector<HitZone> zones;
    const int n = static_cast<int>(series.days.size());
    for (int i = 0; i < n; ++i) {
        const auto content = tooltipContent(series, kind, i);
        zones.push_back({i, dayZone(i, n), content->title + QStringLiteral(", ") + content->value});
    }
    return zones;
}

// The axis top is raised to at least 1 before it is used. The goal line and its label use the pace
// on that same axis.
ChartGeometry baseGeometry(const TrendSeries& series, ChartKind kind, int top, double pace) {
    ChartGeometry g;
    g.kind = kind;
    g.rangeDays = series.rangeDays;
    g.axisTop = std::max(1, top);
    g.ticks = ticksFor(g.axisTop);
    g.goalY = valueY(pace, g.axisTop);
    g.goalLabel = QStringLiteral("Goal pace %1/day").arg(oneDecimal(pace));
    g.labels = labelsFor(series);
    g.zones = zonesFor(series, kind);
    return g;
}

}  // namespace

QString chartKindTag(ChartKind kind) {
    return kind == ChartKind::Breaks ? QStringLiteral("breaks") : QStringLiteral("routines");
}

QString chartAccessibleName(ChartKind kind) {
    return kind == ChartKind::Breaks ? QStringLiteral("Break completions chart")
                                     : QStringLiteral("Routine completions chart");
}

// Any value other than "30" or "90", the empty string included, falls back to 7 days.
int rangeFromValue(const QString& value) {
    if (value == QLatin1String("30")) return 30;
    if (value == QLatin1String("90")) return 90;
    return 7;
}

// ---- Trend series ---------------------------------------------------------------------------

int valueAxisTop(qint64 highestDailyValue, double goalPace) {
    // The axis reaches at least one above both the highest day and the goal pace, rounded up, with
    // 4 as the floor. For example, highest 5 and pace 2.5 give reach max(6, 3.5) = 6, so top 6.
    // Highest 0 and pace 1.5 give ceil(2.5) = 3, which is raised to 4.
    const double reach = std::max(static_cast<double>(highestDailyValue) + 1, goalPace + 1);
    return std::max(4, static_cast<int>(std::ceil(reach)));
}

TrendSeries buildTrendSeries(const model::StatsRecord& record, qint64 nowMs, int rangeDays) {
    TrendSeries series;
    series.rangeDays = rangeDays;
    const model::LocalDate today = model::localDateAt(nowMs);
    const QLocale locale;
    // Days are added oldest first: back counts down from rangeDays - 1 to 0, so the last entry is
    // today. A rangeDays of 0 or less gives no days.
    for (int back = rangeDays - 1; back >= 0; --back) {
        const model::LocalDate date = model::addDays(today, -back);
        TrendDay day;
        day.dateKey = model::dateKey(date);
        day.axisLabel = shortDate(date);
        day.tooltipLabel = locale.toString(toQDate(date), QStringLiteral("ddd, MMM d"));
        day.breaks = dailyValue(record.dailyBreakCompletionsByDate, day.dateKey);
        day.routines = dailyValue(record.dailyRoutineCompletionsByDate, day.dateKey);
        day.isPerfectDay = model::isPerfectDay(day.dateKey, record);
        series.days.push_back(std::move(day));
    }

    auto& days = series.days;
    const std::size_t n = days.size();
    // A day with breaks is a streak day only when a neighbour also has breaks. For breaks
    // 0,2,1,0,3 only indexes 1 and 2 are streak days.
    for (std::size_t i = 0; i < n; ++i) {
        if (days[i].breaks <= 0) continue;
        const bool before = i > 0 && days[i - 1].breaks > 0;
        const bool after = i + 1 < n && days[i + 1].breaks > 0;
        days[i].isStreakDay = before || after;
    }
    // This walks back from today while days have breaks, so today with 0 breaks leaves no current
    // streak. In 0,2,1,0,3 only index 4 is a current streak day, even though it is not a streak
    // day.
    for (std::size_t i = n; i > 0 && days[i - 1].breaks > 0; --i) {
        days[i - 1].isCurrentStreakDay = true;
    }

    qint64 highestBreaks = 0;
    qint64 highestRoutines = 0;
    for (const TrendDay& day : days) {
        series.totalBreaks += day.breaks;
        series.totalRoutines += day.routines;
        series.totalPerfectDays += day.isPerfectDay ? 1 : 0;
        highestBreaks = std::max(highestBreaks, day.breaks);
        highestRoutines = std::max(highestRoutines, day.routines);
    }
    // Averages divide by the whole range, not by the active days. For rangeDays 0 or less they are
    // left untouched.
    if (rangeDays > 0) {
        series.averageBreaksPerDay = static_cast<double>(series.totalBreaks) / rangeDays;
        series.averageRoutinesPerDay = static_cast<double>(series.totalRoutines) / rangeDays;
    }
    // Each chart's axis is sized against its own highest day and its own goal pace.
    series.yMaxBreaks = valueAxisTop(highestBreaks, kBreakGoalPace);
    series.yMaxRoutines = valueAxisTop(highestRoutines, kRoutineGoalPace);
    return series;
}

// For example, 12 breaks over 7 days read "Last 7d: 12 breaks | Avg 1.7/day".
QString breaksSummaryText(const TrendSeries& series) {
    return QStringLiteral("Last %1d: %2 breaks | Avg %3/day")
        .arg(series.rangeDays)
        .arg(count(series.totalBreaks), oneDecimal(series.averageBreaksPerDay));
}

// The plural "s" is dropped only for exactly one perfect day.
QString routinesSummaryText(const TrendSeries& series) {
    const qint64 perfect = series.totalPerfectDays;
    return QStringLiteral("Last %1d: %2 routines | %3 perfect day%4")
        .arg(series.rangeDays)
        .arg(count(series.totalRoutines), count(perfect),
             perfect == 1 ? QString() : QStringLiteral("s"));
}

// ---- Weekly recap and today's focus ---------------------------------------------------------

WeeklyRecap weeklyRecap(const model::StatsRecord& record, qint64 nowMs) {
    // Week totals come from the achievement summary and are clamped at 0. The amounts left are
    // also clamped at 0, so going past a goal counts as meeting it.
    const model::AchievementSummary summary = model::computeAchievementSummary(record, nowMs);
    const qint64 breaks = std::max<qint64>(0, summary.weeklyBreakCompletions);
    const qint64 routines = std::max<qint64>(0, summary.weeklyRoutineCompletions);
    const qint64 perfect = std::max<qint64>(0, summary.perfectDaysThisWeek);
    const qint64 breaksLeft = std::max<qint64>(0, model::kWeeklyBreakGoal - breaks);
    const qint64 routinesLeft = std::max<qint64>(0, model::kWeeklyRoutineGoal - routines);

    WeeklyRecap recap;
    recap.range =
        QStringLiteral("Week: %1 - %2")
            .arg(shortDateOfKey(summary.weekStartDateKey), shortDateOfKey(summary.weekEndDateKey));
    recap.headline = QStringLiteral("This week: %1 completed %2, %3 %4, %5 perfect %6.")
                         .arg(count(breaks), plural(breaks, "break", "breaks"), count(routines),
                              plural(routines, "routine", "routines"), count(perfect),
                              plural(perfect, "day", "days"));

    // One of four goal sentences is chosen by which weekly goals have nothing left. A perfect-week
    // sentence is then always appended.
    const bool breaksMet = breaksLeft == 0;
    const bool routinesMet = routinesLeft == 0;
    if (breaksMet && routinesMet) {
        recap.goal = QStringLiteral("Both weekly goals are complete. Balanced Week badge secured.");
    } else if (breaksMet) {
        recap.goal = QStringLiteral("Break goal reached. %1 more %2 needed for dual-goal week.")
                         .arg(count(routinesLeft), plural(routinesLeft, "routine", "routines"));
    } else if (routinesMet) {
        recap.goal = QStringLiteral("Routine goal reached. %1 more %2 needed for dual-goal week.")
                         .arg(count(breaksLeft), plural(breaksLeft, "break", "breaks"));
    } else {
        recap.goal = QStringLiteral("%1 %2 and %3 %4 to hit this week's goals.")
                         .arg(count(breaksLeft), plural(breaksLeft, "break", "breaks"),
                              count(routinesLeft), plural(routinesLeft, "routine", "routines"));
    }
    // The badge depends on kPerfectWeekDays, while the progress text prints a fixed "/7".
    if (perfect >= model::kPerfectWeekDays) {
        recap.goal += QStringLiteral(" Perfect Week badge unlocked.");
    } else {
        recap.goal +=
            QStringLiteral(" Perfect week progress: %1/7 perfect days.").arg(count(perfect));
    }

    // The coach line goes by streak length first (7 or more, 3 to 6, 1 to 2). Only with no streak
    // does it look at whether any break happened this week.
    const qint64 streak = summary.currentStreakDays;
    if (streak >= 7) {
        recap.coach = QStringLiteral(
            "Consistency is strong. Keep your current break rhythm to extend your streak.");
    } else if (streak >= 3) {
        recap.coach = QStringLiteral(
            "Momentum is building. Protect the streak with at least one completed break today.");
    } else if (streak >= 1) {
        recap.coach = QStringLiteral(
            "Solid restart. Add one routine after your next break to push toward a perfect day.");
    } else if (breaks > 0) {
        recap.coach = QStringLiteral(
            "A break was completed earlier this week. One completed break today reactivates your "
            "streak.");
    } else {
        recap.coach = QStringLiteral(
            "Start with one short completed break today. Small consistency beats intensity.");
    }
    return recap;
}

// Cases are checked in order: nothing done, no break, no routine, under the perfect-day
// thresholds, then done. The earlier cases win, so 3 breaks and no routine gives "add one routine"
// before any perfect-day count is checked.
TodayFocus todayFocus(const model::StatsRecord& record, qint64 nowMs) {
    const std::string today = model::dateKey(nowMs);
    const qint64 b = dailyValue(record.dailyBreakCompletionsByDate, today);
    const qint64 r = dailyValue(record.dailyRoutineCompletionsByDate, today);
    if (b == 0 && r == 0) {
        return {QStringLiteral("Focus: first break + first routine"),
                QStringLiteral("Today target: complete 1 break and 1 routine to re-establish "
                               "momentum.")};
    }
    if (b == 0) {
        return {QStringLiteral("Focus: complete one break"),
                QStringLiteral("Today target: complete 1 break to protect and grow your streak.")};
    }
    if (r == 0) {
        return {QStringLiteral("Focus: add one routine"),
                QStringLiteral("Today target: add 1 routine after your next break to stay "
                               "balanced.")};
    }
    // x and y are what is still missing. One of them can be 0 when only the other threshold is
    // unmet, which reads e.g. "0 breaks + 1 routine".
    if (b < model::kPerfectDayBreaks || r < model::kPerfectDayRoutines) {
        const qint64 x = std::max<qint64>(0, model::kPerfectDayBreaks - b);
        const qint64 y = std::max<qint64>(0, model::kPerfectDayRoutines - r);
        return {QStringLiteral("Focus: push for perfect day"),
                QStringLiteral("Today target: %1 %2 + %3 %4 to unlock a perfect day.")
                    .arg(count(x), plural(x, "break", "breaks"), count(y),
                         plural(y, "routine", "routines"))};
    }
    return {QStringLiteral("Focus: maintain consistency"),
            QStringLiteral("Perfect day already reached. Keep one more calm break to reinforce "
                           "the habit loop.")};
}

QString focusLockClock(qint64 nowMs) {
    // The locale's short time format without seconds or zone, hours and minutes widened to
    // two digits ("9:05 AM" reads "09:05 AM").
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Seconds are removed together with a separator before them. Zone letters are removed with the
    // whitespace before them.
    static const QRegularExpression seconds(QStringLiteral("[.:,]?s+"));
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    // A lone h or H, and a lone m, are doubled; letters that are already doubled are left as they
    // are.
    static const QRegularExpression hour(QStringLiteral("(?<![hH])([hH])(?![hH])"));
    static const QRegularExpression minute(QStringLiteral("(?<!m)m(?!m)"));
    format.remove(seconds).remove(zone);
    format.replace(hour, QStringLiteral("\\1\\1")).replace(minute, QStringLiteral("mm"));
    const QTime time = QDateTime::fromMSecsSinceEpoch(nowMs).time();
    // trimmed drops whitespace that the removals leave at the edges.
    return QLocale().toString(time, format.trimmed());
}

// The lock records the day it was taken, so focusView ignores it on any other day.
FocusLock lockFocusAt(qint64 nowMs, const QString& detail) {
    return {model::dateKey(nowMs),
            QStringLiteral("Focus locked at %1. %2").arg(focusLockClock(nowMs), detail)};
}

FocusView focusView(const TodayFocus& focus, const FocusLock& lock, qint64 nowMs) {
    // A lock shows only when it has text and was taken today. Otherwise the live detail shows, and
    // the third field tells which of the two is shown.
    if (!lock.text.isEmpty() && lock.dateKey == model::dateKey(nowMs)) {
        return {focus.caption, lock.text, true};
    }
    return {focus.caption, focus.detail, false};
}

// ---- Chart geometry -------------------------------------------------------------------------

double dayStep(int count) {
    // This is the gap between neighbouring days. It is 0 for one day or none, which avoids
    // dividing by zero.
    return count > 1 ? cs::kPlotWidth / (count - 1) : 0;
}

double dayX(int index, int count) {
    // A lone day sits in the middle of the plot.
    if (count <= 1) return cs::kPlotLeft + cs::kPlotWidth / 2;
    return cs::kPlotLeft + dayStep(count) * index;
}

double valueY(double value, double top) {
    // The value is clamped into 0..m, and m is at least 1. So 0 maps to the plot's bottom, m to
    // its top, and y never leaves the plot.
    const double m = std::max(1.0, top);
    return cs::kPlotTop + (1 - std::clamp(value, 0.0, m) / m) * cs::kPlotHeight;
}

std::vector<int> axisTicks(int top) {
    // This gives about four steps. For top 10 the step is 3 and the ticks are 0,3,6,9,10; top
    // itself is always the last tick, even off the step.
    const int step = std::max(1, static_cast<int>(std::ceil(top / 4.0)));
    std::vector<int> ticks;
    for (int value = 0; value < top; value += step) ticks.push_back(value);
    ticks.push_back(std::max(0, top));
    return ticks;
}

std::vector<int> dayLabelIndexes(int count) {
    if (count <= 0) return {};
    if (count <= 1) return {0};
    std::vector<int> indexes;
    if (count <= 7) {
        for (int i = 0; i < count; ++i) indexes.push_back(i);
        return indexes;
    }
    // Longer ranges get 6 labels up to 30 days and 7 beyond, always including the first and last
    // day. For count 30, k=1 gives (58+5)/10 = 6, then 12, 17 and 23, with 29 last.
    const int labels = count <= 30 ? 6 : 7;
    indexes.push_back(0);
    for (int k = 1; k <= labels - 2; ++k) {
        // (count - 1) * k / (labels - 1), rounded half up, in whole numbers.
        indexes.push_back((2 * (count - 1) * k + (labels - 1)) / (2 * (labels - 1)));
    }
    indexes.push_back(count - 1);
    return indexes;
}

QRectF dayZone(int index, int count) {
    // Each zone reaches halfway to its neighbours, and the outer zones reach the plot edges, so
    // the zones tile the plot. A lone day takes the whole width. The 1-unit minimum keeps the rect
    // from being empty.
    double left = cs::kPlotLeft;
    double right = cs::kPlotRight;
    if (count > 1) {
        const double x = dayX(index, count);
        if (index > 0) left = (dayX(index - 1, count) + x) / 2;
        if (index < count - 1) right = (x + dayX(index + 1, count)) / 2;
    }
    right = std::max(right, left + 1);
    return QRectF(QPointF(left, cs::kPlotTop), QPointF(right, cs::kBaseline));
}

double barWidth(int count) {
    // Bars take 58% of the day step, or 62% of the plot for a single day, clamped to 4..18.
    const double room = count > 1 ? dayStep(count) * 0.58 : cs::kPlotWidth * 0.62;
    return std::max(4.0, std::min(18.0, room));
}

double streakBandPadding(int count) {
    // The padding reaches just past a point's radius, but never more than half a step, so bands of
    // neighbouring days meet at most halfway.
    const double padding = cs::kPointRadius + 1.6;
    return count > 1 ? std::min(padding, dayStep(count) / 2) : padding;
}

ChartGeometry breaksChartGeometry(const TrendSeries& series) {
    ChartGeometry g = baseGeometry(series, ChartKind::Breaks, series.yMaxBreaks, kBreakGoalPace);
    const int n = static_cast<int>(series.days.size());
    const double padding = streakBandPadding(n);
    for (int i = 0; i < n; ++i) {
        const TrendDay& day = series.days[static_cast<std::size_t>(i)];
        const bool marked = day.isStreakDay || day.isCurrentStreakDay;
        // A marked day extends the last band when it directly follows that band and has the same
        // current flag. A gap or a change of flag starts a new band. The rect spans from the
        // band's first day to this day, padded and clipped to the plot's sides.
        if (marked) {
            const bool continues = !g.bands.empty() && g.bands.back().lastIndex == i - 1 &&
                                   g.bands.back().current == day.isCurrentStreakDay;
            if (!continues) g.bands.push_back({i, i, {}, day.isCurrentStreakDay});
            StreakBand& band = g.bands.back();
            band.lastIndex = i;
            band.rect = QRectF(QPointF(std::max(cs::kPlotLeft, dayX(band.index, n) - padding),
                                       cs::kPlotTop),
                               QPointF(std::min(cs::kPlotRight, dayX(i, n) + padding),
                                       cs::kBaseline));
        }
        // Every day gets a line vertex and a point, whether it is marked or not.
        const QPointF at(dayX(i, n), valueY(static_cast<double>(day.breaks), g.axisTop));
        g.line.push_back(at);
        g.points.push_back({i, at, day.isPerfectDay, day.isCurrentStreakDay});
    }
    // The area follows the line, then closes down to the baseline at the plot's right and left
    // edges.
    if (!g.line.empty()) {
        g.area = g.line;
        g.area.emplace_back(cs::kPlotRight, cs::kBaseline);
        g.area.emplace_back(cs::kPlotLeft, cs::kBaseline);
    }
    return g;
}

ChartGeometry routinesChartGeometry(const TrendSeries& series) {
    ChartGeometry g =
        baseGeometry(series, ChartKind::Routines, series.yMaxRoutines, kRoutineGoalPace);
    const int n = static_cast<int>(series.days.size());
    const double width = barWidth(n);
    for (int i = 0; i < n; ++i) {
        const TrendDay& day = series.days[static_cast<std::size_t>(i)];
        // Bars are at least 1 unit tall, so a day with no routines still shows a sliver at the
        // baseline.
        const double top = valueY(static_cast<double>(day.routines), g.axisTop);
        const double height = std::max(1.0, cs::kBaseline - top);
        const QRectF rect(dayX(i, n) - width / 2, cs::kBaseline - height, width, height);
        g.bars.push_back({i, rect, day.isPerfectDay, day.isCurrentStreakDay});
    }
    return g;
}

namespace {

// Whether the segment from a to b passes through `rect`.
bool segmentCrosses(QPointF a, QPointF b, const QRectF& rect) {
    // An end point inside the rect counts as crossing; otherwise the segment has to cross one of
    // the four edges.
    if (rect.contains(a) || rect.contains(b)) return true;
    const QLineF segment(a, b);
    const QLineF edges[] = {{rect.topLeft(), rect.topRight()},
                            {rect.topRight(), rect.bottomRight()},
                            {rect.bottomRight(), rect.bottomLeft()},
                            {rect.bottomLeft(), rect.topLeft()}};
    for (const QLineF& edge : edges) {
        if (segment.intersects(edge, nullptr) == QLineF::BoundedIntersection) return true;
    }
    return false;
}

// Whether a label at `rect` would cover any of the chart's data, strokes included.
bool coversData(const ChartGeometry& g, const QRectF& rect) {
    // The rect is widened by half the line's stroke for the segment test. Points are tested by a
    // square around each point whose half-side is the point radius plus 1.4, and bars by their
    // rect grown by 1.
    const double lineHalfWidth = 1.2;
    const QRectF widened = rect.adjusted(-lineHalfWidth, -lineHalfWidth, lineHalfWidth,
                                         lineHalfWidth);
    for (std::size_t i = 1; i < g.line.size(); ++i) {
        if (segmentCrosses(g.line[i - 1], g.line[i], widened)) return true;
    }
    const double reach = cs::kPointRadius + 1.4;
    for (const ChartPoint& point : g.points) {
        const QRectF disc(point.centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
        if (disc.intersects(rect)) return true;
    }
    for (const ChartBar& bar : g.bars) {
        if (bar.rect.adjusted(-1, -1, 1, 1).intersects(rect)) return true;
    }
    return false;
}

}  // namespace

// Distances start at 3 and grow by half a label height. At each distance, right edges are tried
// from the plot's right in 8-unit steps leftward, above the goal line first and then below. The
// first rect that stays inside the plot and covers no data wins.
QRectF goalLabelRect(const ChartGeometry& g, QSizeF size) {
    const double gap = 3;
    const double step = 8;
    // Beside the line first, then a little further away, above and below; the rightmost free
    // place at each distance.
    for (double distance = gap; distance <= cs::kPlotHeight; distance += size.height() / 2) {
        for (double right = cs::kPlotRight; right - size.width() >= cs::kPlotLeft + 4;
             right -= step) {
            for (const double top : {g.goalY - distance - size.height(), g.goalY + distance}) {
                const QRectF rect(QPointF(right - size.width(), top), size);
                if (rect.top() < cs::kPlotTop || rect.bottom() > cs::kBaseline) continue;
                if (!coversData(g, rect)) return rect;
            }
        }
    }
    // The margin above the plot holds no data: the axis always reaches past the highest value.
    return QRectF(QPointF(cs::kPlotRight - size.width(), std::max(0.0, cs::kPlotTop - size.height())),
                  size);
}

// The routines legend has no streak run entry, since its bars carry only the perfect-day and
// current-streak flags.
std::vector<LegendEntry> chartLegend(ChartKind kind) {
    if (kind == ChartKind::Breaks) {
        return {{LegendMark::Line, QStringLiteral("Completed breaks")},
                {LegendMark::StreakRun, QStringLiteral("Streak run")},
                {LegendMark::CurrentStreak, QStringLiteral("Current streak")},
                {LegendMark::PerfectDay, QStringLiteral("Perfect day")}};
    }
    return {{LegendMark::Bar, QStringLiteral("Completed routines")},
            {LegendMark::CurrentStreak, QStringLiteral("Current streak")},
            {LegendMark::PerfectDay, QStringLiteral("Perfect day")}};
}

// ---- Reveal animation -----------------------------------------------------------------------

double lineRevealProgress(qint64 elapsedMs) {
    // elapsed 0 gives 0, kLineRevealMs or more gives 1, and negative elapsed clamps to 0.
    return easeOut(static_cast<double>(elapsedMs) / kLineRevealMs);
}

double barRevealProgress(qint64 elapsedMs, int index) {
    // Each bar starts kBarStaggerMs after the one before it, up to the cap, so late bars in long
    // ranges start together. Before its delay a bar's progress stays 0.
    const qint64 delay = std::min<qint64>(kBarStaggerCapMs, qint64{kBarStaggerMs} * index);
    return easeOut(static_cast<double>(elapsedMs - delay) / kBarRevealMs);
}

// The line needs only its reveal time. Bars need the last bar's capped delay plus one bar's
// reveal, when every bar has reached 1.
int revealDurationMs(ChartKind kind, int rangeDays) {
    if (kind == ChartKind::Breaks) return kLineRevealMs;
    const int lastIndex = std::max(0, rangeDays - 1);
    return std::min(kBarStaggerCapMs, kBarStaggerMs * lastIndex) + kBarRevealMs;
}

// ---- Tooltip --------------------------------------------------------------------------------

std::optional<TooltipContent> tooltipContent(const TrendSeries& series, ChartKind kind, int index) {
    // An index out of range, any index on an empty series included, gives no tooltip.
    if (index < 0 || index >= static_cast<int>(series.days.size())) return std::nullopt;
    const TrendDay& day = series.days[static_cast<std::size_t>(index)];
    TooltipContent content;
    content.title = day.tooltipLabel;
    content.value = kind == ChartKind::Breaks
                        ? QStringLiteral("Breaks: %1").arg(count(day.breaks))
                        : QStringLiteral("Routines: %1").arg(count(day.routines));
    QStringList flags;
    if (day.isPerfectDay) flags << QStringLiteral("Perfect day");
    // A current streak day shows only "Current streak", never also "Streak run".
    if (day.isCurrentStreakDay) {
        flags << QStringLiteral("Current streak");
    } else if (day.isStreakDay) {
        flags << QStringLiteral("Streak run");
    }
    // For example: "Breaks 2 | Routines 1 | Perfect day, Current streak".
    content.detail =
        QStringLiteral("Breaks %1 | Routines %2").arg(count(day.breaks), count(day.routines));
    if (!flags.isEmpty())
        content.detail += QStringLiteral(" | ") + flags.join(QStringLiteral(", "));
    return content;
}

QPoint tooltipPlacement(QPoint pointer, QSize size, QSize bounds) {
    // The tooltip goes below and to the right of the pointer. It flips to the left or above when
    // it would pass the bounds less the gap, and is then kept at least the gap away from the
    // top-left corner.
    int left = pointer.x() + kTooltipGap;
    int top = pointer.y() + kTooltipGap;
    if (left + size.width() > bounds.width() - kTooltipGap) {
        left = pointer.x() - size.width() - kTooltipGap;
    }
    if (top + size.height() > bounds.height() - kTooltipGap) {
        top = pointer.y() - size.height() - kTooltipGap;
    }
    return QPoint(std::max(kTooltipGap, left), std::max(kTooltipGap, top));
}

}  // namespace quorvel::stats_window
