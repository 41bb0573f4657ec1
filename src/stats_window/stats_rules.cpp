/*
 * Turns a statistics record into the display texts of the stats page. Small formatters turn
 * counts, percents, durations, hours and dates into text, and turn non-finite or negative input
 * into a zero text instead of failing. The rules functions work out the coaching figures:
 * adherence, the best break hour, a weighted compliance score, streak risk, the least-used routine
 * and a weekly recommendation. presentStats joins these with the achievement summary for nowMs
 * into one StatsView, and fillAnalytics fills the analytics and best-hour fields. Dates are read
 * in the local time zone, and the date patterns come from the given locale's long format, reduced
 * to day and month.
 */
#include "stats_window/stats_rules.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>

#include "model/achievements.h"

namespace quorvel::stats_window {

namespace {

// Whole-number text of a value already rounded; 'f' keeps counts beyond 2^31 free of exponents.
QString wholeText(double value) {
    // Precision 0 with 'f' prints digits only, e.g. 3e9 gives "3000000000".
    return QString::number(value, 'f', 0);
}

// A record's count as shown: negative entries count as 0.
qint64 countOf(std::int64_t value) {
    // A negative value counts as 0.
    return std::max<std::int64_t>(value, 0);
}

QString text(std::string_view value) {
    // Uses the explicit size because a string_view need not end in a null character.
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// One field of a date pattern ("MMMM"), with the unquoted letters that follow it as its own
// suffix (the "年" of "yyyy年"), or a literal separator between fields (", ", " 'de' ").
struct PatternPiece {
    // The run of one field letter, e.g. "MMMM", or separator text with any quote marks still in
    // it.
    QString text;
    QChar field;  // the field letter, or a null character for a separator
    // Non-ASCII letters that directly follow a field, kept with it so that dropping or keeping the
    // field also drops or keeps them.
    QString suffix;
};

// Only d, M and y count as fields; other ASCII letters are kept as separator text.
bool isDateField(QChar c) {
    return c == u'd' || c == u'M' || c == u'y';
}

// Splits a pattern into field runs, suffixes and separators; consecutive separator text is merged
// into one piece. For example, "dddd, MMMM d, yyyy" becomes "dddd", ", ", "MMMM", " ", "d", ", ",
// "yyyy", and in "yyyy年M月d日" each CJK character becomes the suffix of the field before it.
std::vector<PatternPiece> splitDatePattern(const QString& pattern) {
    std::vector<PatternPiece> pieces;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        qsizetype j = i + 1;
        if (isDateField(c)) {
            while (j < pattern.size() && pattern.at(j) == c) ++j;
            pieces.push_back({pattern.mid(i, j - i), c, {}});
        } else if (c.isLetter() && c.unicode() > 0x7f && !pieces.empty() &&
                   !pieces.back().field.isNull()) {
            pieces.back().suffix += c;
        } else {
            // Separator text up to the next field, quoted parts ('' is one quote) included.
            j = i;
            bool quoted = false;
            while (j < pattern.size() && (quoted || !isDateField(pattern.at(j)))) {
                // A doubled quote toggles twice, so it leaves the quoted state as it was.
                if (pattern.at(j) == u'\'') quoted = !quoted;
                ++j;
            }
            if (!pieces.empty() && pieces.back().field.isNull()) {
                pieces.back().text += pattern.mid(i, j - i);
            } else {
                pieces.push_back({pattern.mid(i, j - i), QChar(), {}});
            }
        }
        i = j;
    }
    return pieces;
}

// The locale's long date pattern reduced to its day and short month name: the weekday and the
// year go with the separator that tied them to the rest, and a month name is abbreviated.
QString monthDayPattern(const QLocale& locale) {
    std::vector<PatternPiece> pieces = splitDatePattern(locale.dateFormat(QLocale::LongFormat));
    const auto dropped = [](const PatternPiece& p) {
        return p.field == u'y' || (p.field == u'd' && p.text.size() >= 3);
    };
    for (std::size_t i = 0; i < pieces.size();) {
        if (!dropped(pieces[i])) {
            ++i;
            continue;
        }
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        // i does not move after an erase, because the next piece has moved into slot i; --i makes
        // up for the separator removed before it.
        if (i == 0) {
            if (!pieces.empty() && pieces[0].field.isNull()) pieces.erase(pieces.begin());
        } else if (pieces[i - 1].field.isNull()) {
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i - 1));
            --i;
        }
    }
    bool hasDay = false;
    bool hasMonth = false;
    QString pattern;
    for (PatternPiece& p : pieces) {
        if (p.field == u'M') {
            // A numeric month with its own suffix ("M月") already reads as a month name.
            if (p.text.size() >= 3 || p.suffix.isEmpty()) p.text = QStringLiteral("MMM");
            hasMonth = true;
        } else if (p.field == u'd') {
            hasDay = true;
        }
        pattern += p.text + p.suffix;
    }
    // If the reduction loses the day or the month, the fixed "MMM d" is used; trimming removes
    // whitespace left at either end.
    return hasDay && hasMonth ? pattern.trimmed() : QStringLiteral("MMM d");
}

QDateTime localDateTime(qint64 epochMs) {
    // fromMSecsSinceEpoch reads the instant in local time, so every date and hour shown here
    // follows the machine's time zone.
    return QDateTime::fromMSecsSinceEpoch(epochMs);
}

}  // namespace

// ---- Number formats ----

QString formatCount(double value) {
    // Rounds down, e.g. 3.9 gives "3"; NaN, infinity and negatives give "0".
    if (!std::isfinite(value) || value < 0) return QStringLiteral("0");
    return wholeText(std::floor(value));
}

QString formatDays(double value) {
    // Only exactly 1 is singular: 1.5 becomes 1 and gives "1 day", while 0 and NaN give "0 days".
    const double days = value > 0 && std::isfinite(value) ? std::floor(value) : 0;
    if (days == 1) return QStringLiteral("1 day");
    return wholeText(days) + QStringLiteral(" days");
}

QString formatPercent(double value) {
    // The negated test also sends NaN to "0%". The value is capped at 100 and then rounded, e.g.
    // 66.67 gives "67%" and infinity gives "100%".
    if (!(value > 0)) return QStringLiteral("0%");
    return wholeText(std::round(std::min(value, 100.0))) + u'%';
}

QString formatDuration(double seconds) {
    // Seconds below a minute are dropped, but any positive duration shows at least "1m": 30 gives
    // "1m", 5400 gives "1h 30m" and 7200 gives "2h".
    if (!(seconds > 0) || !std::isfinite(seconds)) return QStringLiteral("0m");
    const double hours = std::floor(seconds / 3600);
    const double minutes = std::floor((seconds - hours * 3600) / 60);
    if (hours == 0) return wholeText(std::max(minutes, 1.0)) + u'm';
    if (minutes == 0) return wholeText(hours) + u'h';
    return wholeText(hours) + QStringLiteral("h ") + wholeText(minutes) + u'm';
}

QString formatOneDecimal(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0.0");
    return QString::number(value, 'f', 1);
}

QString formatHour12(int hour) {
    // Wraps any integer into 0 to 23 first, so -1 becomes 23 and gives "11:00 PM"; 0 gives "12:00
    // AM" and 12 gives "12:00 PM".
    const int h = ((hour % 24) + 24) % 24;
    const int shown = h % 12 == 0 ? 12 : h % 12;
    return QString::number(shown) + (h < 12 ? QStringLiteral(":00 AM") : QStringLiteral(":00 PM"));
}

QString formatMoment(qint64 epochMs, const QLocale& locale) {
    // Zero or a negative timestamp is the "not yet" value and shows as "never".
    if (epochMs <= 0) return QStringLiteral("never");
    return locale.toString(localDateTime(epochMs), QLocale::ShortFormat);
}

QString formatShortDate(std::string_view dateKey, const QLocale& locale) {
    const std::optional<model::LocalDate> date = model::parseDateKey(dateKey);
    // A date key that cannot be parsed shows as "--" rather than as an invalid date.
    if (!date) return QStringLiteral("--");
    return locale.toString(QDate(date->year, date->month, date->day), monthDayPattern(locale));
}

QString formatShortDate(qint64 epochMs, const QLocale& locale) {
    return locale.toString(localDateTime(epochMs).date(), monthDayPattern(locale));
}

QString formatDate(qint64 epochMs, const QLocale& locale) {
    return locale.toString(localDateTime(epochMs).date(), QLocale::ShortFormat);
}

QString formatTime(qint64 epochMs, const QLocale& locale) {
    return locale.toString(localDateTime(epochMs).time(), QLocale::ShortFormat);
}

QString pluralWord(qint64 n, const char* one, const char* many) {
    // Only exactly 1 takes the singular, so 0 reads as "0 breaks".
    return QString::fromUtf8(n == 1 ? one : many);
}

// ---- Rules ----

double adherencePercent(qint64 started, qint64 completed) {
    // With no starts the result is 0 instead of a division by zero. Negative completions count as
    // 0, and the result is capped at 100 when completions exceed starts; e.g. 7 of 10 gives 70.
    if (started <= 0) return 0;
    const double percent =
        static_cast<double>(std::max<qint64>(completed, 0)) / static_cast<double>(started) * 100;
    return std::min(percent, 100.0);
}

// Returns empty only when all 24 hours have no starts. Higher rates win, an equal rate goes to the
// hour with more starts, and a full tie keeps the earlier hour. For example, 3/4 at hour 9 and 6/8
// at hour 14 are both 75%, so hour 14 wins with 8 starts.
std::optional<BestHour> bestBreakHour(const model::StatsRecord& record) {
    std::optional<BestHour> best;
    // The best so far starts at rate 0 with 0 starts, so the first hour with starts takes it.
    double bestRate = 0;
    qint64 bestStarts = 0;
    for (int hour = 0; hour < 24; ++hour) {
        const qint64 starts = countOf(record.breakStartsByHour[static_cast<std::size_t>(hour)]);
        if (starts == 0) continue;
        const qint64 completions =
            countOf(record.breakCompletionsByHour[static_cast<std::size_t>(hour)]);
        const double rate = static_cast<double>(completions) / static_cast<double>(starts) * 100;
        if (rate > bestRate || (rate == bestRate && starts > bestStarts)) {
            best = BestHour{hour, starts, completions, rate};
            bestRate = rate;
            bestStarts = starts;
        }
    }
    return best;
}

int complianceScore(double adherence, qint64 weeklyBreaks, qint64 weeklyRoutines,
                    qint64 streakDays) {
    // Weights adherence at 45%, the average of the two weekly goal fractions at 35% and the streak
    // fraction at 20%, each clamped to 0..1 with non-finite as 0. For example, 80% adherence, both
    // weekly goals half reached and no streak give 100 × (0.36 + 0.175) = 53.5, which rounds to 54
    // ("Building").
    const auto unit = [](double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); };
    const double a = unit(adherence / 100);
    const double w = unit(static_cast<double>(weeklyBreaks) / model::kWeeklyBreakGoal);
    const double r = unit(static_cast<double>(weeklyRoutines) / model::kWeeklyRoutineGoal);
    const double s = unit(static_cast<double>(streakDays) / model::kPerfectWeekDays);
    return static_cast<int>(std::lround(100 * (0.45 * a + 0.35 * (w + r) / 2 + 0.2 * s)));
}

QString complianceBand(int score) {
    // The bands are checked from the top down, so each score falls into exactly one band.
    if (score >= 85) return QStringLiteral("Excellent");
    if (score >= 70) return QStringLiteral("Strong");
    if (score >= 50) return QStringLiteral("Building");
    return QStringLiteral("At risk");
}

// A break already completed today always gives "Low" for an existing streak. Only without one does
// the local hour decide: 18 or later is "High", 14 to 17 is "Medium", and anything earlier is
// "Low".
ValueNote streakRisk(qint64 streakDays, qint64 breaksToday, int localHour) {
    if (streakDays <= 0) {
        return {QStringLiteral("No streak"),
                QStringLiteral("Complete one break today to start a streak.")};
    }
    const QString n = QString::number(streakDays);
    if (breaksToday > 0) {
        return {QStringLiteral("Low"), n + QStringLiteral("-day streak is safe for today.")};
    }
    if (localHour >= 18) {
        return {
            QStringLiteral("High"),
            n + QStringLiteral("-day streak is at risk. Complete one break before the day ends.")};
    }
    if (localHour >= 14) {
        return {
            QStringLiteral("Medium"),
            n + QStringLiteral("-day streak is exposed. Plan one break in the next few hours.")};
    }
    return {QStringLiteral("Low"),
            n + QStringLiteral("-day streak is currently safe, but one completed break today "
                               "still required.")};
}

// Only eyes, hydration and mobility are compared; manual completions are not counted.
ValueNote mostSkippedRoutine(const model::RoutineCompletions& routines) {
    struct Entry {
        const char* caption;
        qint64 count;
    };
    // Already in alphabetical order of the captions, which the stable sort keeps for ties.
    std::array<Entry, 3> entries = {{
        {"Eyes reset", countOf(routines.eyes)},
        {"Hydration", countOf(routines.hydration)},
        {"Mobility", countOf(routines.mobility)},
    }};
    if (entries[0].count + entries[1].count + entries[2].count == 0) {
        return {QStringLiteral("No data"),
                QStringLiteral("Complete routines to identify which routine is being skipped "
                               "most.")};
    }
    // Ascending stable sort, so the least-used routine is at the front and ties keep alphabetical
    // order. Counts eyes 5, hydration 2 and mobility 5 sort to Hydration, Eyes, Mobility, which
    // reports Hydration against Mobility's 5.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.count < b.count; });
    const Entry& least = entries.front();
    const Entry& most = entries.back();
    // A spread of at most 1, e.g. 3, 4, 4, counts as balanced.
    if (most.count - least.count <= 1) {
        return {QStringLiteral("Balanced"),
                QStringLiteral("Routine usage is evenly distributed. Keep the current mix.")};
    }
    return {QString::fromUtf8(least.caption),
            QStringLiteral("%1 completions vs %2 for %3. Add this routine next.")
                .arg(least.count)
                .arg(most.count)
                .arg(QString::fromUtf8(most.caption))};
}

int daysLeftInWeek(const model::LocalDate& today, const model::LocalDate& weekEnd) {
    // Adding 1 counts today itself, and the floor of 1 covers a week end that has already passed.
    return std::max(model::daysBetween(today, weekEnd) + 1, 1);
}

// The first rule that applies wins: a streak with no break today, then remaining breaks when they
// are at least the remaining routines (a tie goes to breaks), then routines, then perfect days,
// then the message for completed goals.
ValueNote weeklyRecommendation(const WeeklyPace& pace) {
    const qint64 breaksLeft = std::max<qint64>(model::kWeeklyBreakGoal - pace.weeklyBreaks, 0);
    const qint64 routinesLeft =
        std::max<qint64>(model::kWeeklyRoutineGoal - pace.weeklyRoutines, 0);
    const qint64 perfectDaysLeft =
        std::max<qint64>(model::kPerfectWeekDays - pace.perfectDaysThisWeek, 0);
    const qint64 daysLeft = std::max(pace.daysLeft, 1);
    // Rounds up and gives at least 1, e.g. 10 left over 3 days is (10 + 2) / 3 = 4 per day.
    const auto perDay = [daysLeft](qint64 left) {
        return std::max<qint64>((left + daysLeft - 1) / daysLeft, 1);
    };
    if (pace.streakDays > 0 && pace.breaksToday <= 0) {
        return {QStringLiteral("To improve this week, complete 1 break before you finish today."),
                QStringLiteral("%1-day streak is currently at risk.").arg(pace.streakDays)};
    }
    if (breaksLeft > 0 && breaksLeft >= routinesLeft) {
        const qint64 p = perDay(breaksLeft);
        return {QStringLiteral("To improve this week, complete %1 more %2 per day.")
                    .arg(p)
                    .arg(pluralWord(p, "break", "breaks")),
                QStringLiteral("%1 break %2 left to hit %3.")
                    .arg(breaksLeft)
                    .arg(pluralWord(breaksLeft, "is", "are"))
                    .arg(model::kWeeklyBreakGoal)};
    }
    if (routinesLeft > 0) {
        const qint64 p = perDay(routinesLeft);
        return {QStringLiteral("To improve this week, complete %1 more %2 per day.")
                    .arg(p)
                    .arg(pluralWord(p, "routine", "routines")),
                QStringLiteral("%1 routine %2 left to hit %3.")
                    .arg(routinesLeft)
                    .arg(pluralWord(routinesLeft, "is", "are"))
                    .arg(model::kWeeklyRoutineGoal)};
    }
    if (perfectDaysLeft > 0) {
        return {QStringLiteral("To improve this week, hit %1 more perfect %2.")
                    .arg(perfectDaysLeft)
                    .arg(pluralWord(perfectDaysLeft, "day", "days")),
                QStringLiteral("Perfect day target: %1 breaks + %2 routines.")
                    .arg(model::kPerfectDayBreaks)
                    .arg(model::kPerfectDayRoutines)};
    }
    return {QStringLiteral("To improve this week, keep one extra quality break each day."),
            QStringLiteral("Weekly goals are already complete. Focus on consistency and recovery "
                           "quality.")};
}

// ---- The view ----

namespace {

// A goal bar's width: the rounded percent of the goal reached, at most the whole bar.
double goalFill(qint64 value, qint64 goal) {
    // The fraction of the goal reached, rounded to a whole percent and capped at 1: for example, 7
    // of 20 is 35%, which gives 0.35. Zero, negative or NaN percents give 0.
    const double percent = static_cast<double>(value) / static_cast<double>(goal) * 100;
    if (!(percent > 0)) return 0;
    return std::round(std::min(percent, 100.0)) / 100;
}

// The adherence card reads the totals through countOf, while the best-hour result fills both the
// analytics card and the coach card.
void fillAnalytics(StatsView& view, const model::StatsRecord& record) {
    const qint64 started = countOf(record.totalBreaksStarted);
    const qint64 completed = countOf(record.totalBreaksCompleted);
    const qint64 reducedSeconds = countOf(record.totalCompletedBreakSeconds);
    const double adherence = adherencePercent(started, completed);

    view.analyticsSittingReduced = formatDuration(static_cast<double>(reducedSeconds));
    // One of three notes: logged break seconds, completed breaks with no seconds logged, or
    // nothing completed yet. For example, 5400 seconds reads "1.5h total".
    if (reducedSeconds > 0) {
        view.analyticsSittingReducedNote =
            QStringLiteral("Completed break time logged locally (%1h total).")
                .arg(formatOneDecimal(static_cast<double>(reducedSeconds) / 3600));
    } else if (completed > 0) {
        view.analyticsSittingReducedNote = QStringLiteral(
            "New metric. Reduced sitting time will accumulate from this version onward.");
    } else {
        view.analyticsSittingReducedNote =
            QStringLiteral("Complete breaks to estimate reduced sitting time on this device.");
    }

    view.analyticsAdherence = formatPercent(adherence);
    view.analyticsAdherenceNote = started == 0
                                      ? QStringLiteral("No breaks started yet.")
                                      : QStringLiteral("%1 completed of %2 started breaks.")
                                            .arg(formatCount(static_cast<double>(completed)),
                                                 formatCount(static_cast<double>(started)));

    const std::optional<BestHour> best = bestBreakHour(record);
    // With no hour that has starts, both best-hour cards show "--" and the function returns early.
    if (!best) {
        view.analyticsBestHour = QStringLiteral("--");
        view.analyticsBestHourNote = QStringLiteral(
            "No reliable hour yet. Start and complete more breaks to surface patterns.");
        view.coachBestHour = QStringLiteral("--");
        view.coachBestHourNote =
            QStringLiteral("No reliable hour yet. Complete more breaks to reveal a pattern.");
        return;
    }
    const QString c = formatCount(static_cast<double>(best->completions));
    const QString s = formatCount(static_cast<double>(best->starts));
    view.analyticsBestHour = formatHour12(best->hour);
    view.analyticsBestHourNote =
        QStringLiteral("%1 adherence (%2/%3 completed)")
            .arg(formatPercent(best->ratePercent), c, s) +
        (best->lowSample() ? QStringLiteral(". Low sample: still stabilizing.")
                           : QStringLiteral("."));
    view.coachBestHour = formatHour12(best->hour);
    // The coach card writes the rounded rate itself with wholeText instead of formatPercent, and
    // appends " Low sample." when lowSample() holds.
    view.coachBestHourNote = QStringLiteral("%1% adherence (%2/%3 completed).")
                                 .arg(wholeText(std::round(best->ratePercent)), c, s) +
                             (best->lowSample() ? QStringLiteral(" Low sample.") : QString());
}

}  // namespace

// Builds every text from the record and nowMs alone: nowMs fixes today's date, the local hour and
// the achievement summary the weekly figures come from.
StatsView presentStats(const model::StatsRecord& record, qint64 nowMs, const QLocale& locale) {
    StatsView view;
    const model::AchievementSummary summary = model::computeAchievementSummary(record, nowMs);
    const model::LocalDate today = model::localDateAt(nowMs);
    // Breaks completed today are looked up under today's date key; a missing entry counts as 0.
    const auto todayEntry = record.dailyBreakCompletionsByDate.find(model::dateKey(today));
    const qint64 breaksToday =
        todayEntry == record.dailyBreakCompletionsByDate.end() ? 0 : countOf(todayEntry->second);
    const qint64 started = countOf(record.totalBreaksStarted);
    const double adherence = adherencePercent(started, countOf(record.totalBreaksCompleted));

    // The totals go straight to formatCount, which also shows a negative value as "0".
    view.breaksCount = formatCount(static_cast<double>(record.totalBreaksStarted));
    view.breaksCompleted = formatCount(static_cast<double>(record.totalBreaksCompleted));
    view.routinesTotal = formatCount(static_cast<double>(record.totalRoutinesCompleted));

    fillAnalytics(view, record);

    const int score = complianceScore(adherence, summary.weeklyBreakCompletions,
                                      summary.weeklyRoutineCompletions, summary.currentStreakDays);
    view.coachComplianceScore =
        QStringLiteral("%1 / 100 (%2)").arg(score).arg(complianceBand(score));
    // With no starts, the note explains the missing data instead of quoting a 0% adherence.
    view.coachComplianceNote =
        started > 0
            ? QStringLiteral("Weighted from adherence (%1%), weekly goal pace, and streak health.")
                  .arg(wholeText(std::round(adherence)))
            : QStringLiteral("No activity yet. Complete one break to initialize coaching metrics.");

    const ValueNote risk =
        streakRisk(summary.currentStreakDays, breaksToday, model::localHourAt(nowMs));
    view.coachStreakRisk = risk.value;
    view.coachStreakRiskNote = risk.note;

    const ValueNote skipped = mostSkippedRoutine(record.routineCompletions);
    view.coachSkippedRoutine = skipped.value;
    view.coachSkippedRoutineNote = skipped.note;

    const std::optional<model::LocalDate> weekEnd = model::parseDateKey(summary.weekEndDateKey);
    WeeklyPace pace;
    pace.streakDays = summary.currentStreakDays;
    pace.breaksToday = breaksToday;
    pace.weeklyBreaks = summary.weeklyBreakCompletions;
    pace.weeklyRoutines = summary.weeklyRoutineCompletions;
    pace.perfectDaysThisWeek = summary.perfectDaysThisWeek;
    // If the week-end key cannot be parsed, daysLeft becomes 1, so the recommendation asks for
    // everything that remains in a single day.
    pace.daysLeft = weekEnd ? daysLeftInWeek(today, *weekEnd) : 1;
    const ValueNote recommendation = weeklyRecommendation(pace);
    view.coachRecommendation = recommendation.value;
    view.coachRecommendationNote = recommendation.note;

    view.streakCurrent = formatDays(static_cast<double>(summary.currentStreakDays));
    view.streakLongest = formatDays(static_cast<double>(summary.longestStreakDays));
    view.perfectDaysTotal = QStringLiteral("Perfect break days: %1")
                                .arg(formatCount(static_cast<double>(summary.perfectDaysTotal)));
    view.perfectDayTarget = QStringLiteral("Target: %1 completed breaks + %2 routines in one day.")
                                .arg(model::kPerfectDayBreaks)
                                .arg(model::kPerfectDayRoutines);

    view.weekRange = QStringLiteral("Week: %1 - %2")
                         .arg(formatShortDate(summary.weekStartDateKey, locale),
                              formatShortDate(summary.weekEndDateKey, locale));
    view.weekBreaksStatus =
        QStringLiteral("%1 / %2")
            .arg(formatCount(static_cast<double>(summary.weeklyBreakCompletions)))
            .arg(model::kWeeklyBreakGoal);
    view.weekBreaksFill = goalFill(summary.weeklyBreakCompletions, model::kWeeklyBreakGoal);
    view.weekRoutinesStatus =
        QStringLiteral("%1 / %2")
            .arg(formatCount(static_cast<double>(summary.weeklyRoutineCompletions)))
            .arg(model::kWeeklyRoutineGoal);
    view.weekRoutinesFill = goalFill(summary.weeklyRoutineCompletions, model::kWeeklyRoutineGoal);
    view.weekPerfectDays = QStringLiteral("Perfect days this week: %1 / %2")
                               .arg(formatCount(static_cast<double>(summary.perfectDaysThisWeek)))
                               .arg(model::kPerfectWeekDays);

    // One card per catalogue entry, in catalogue order. A badge counts as unlocked only with a
    // stored timestamp above 0, and its status shows that date in the locale's short format.
    for (const model::BadgeDefinition& badge : model::BadgeCatalogue::all()) {
        BadgeView card;
        card.key = text(badge.key);
        card.title = text(badge.title);
        card.description = text(badge.description);
        const std::optional<std::int64_t> at = record.badgeUnlockedAt(badge.key);
        card.unlocked = at && *at > 0;
        card.status = card.unlocked ? QStringLiteral("Unlocked ") + formatDate(*at, locale)
                                    : QStringLiteral("Locked");
        view.badgeList.push_back(std::move(card));
    }

    const model::RoutineCompletions& routines = record.routineCompletions;
    view.routineEyes = formatCount(static_cast<double>(routines.eyes));
    view.routineHydration = formatCount(static_cast<double>(routines.hydration));
    view.routineMobility = formatCount(static_cast<double>(routines.mobility));
    view.routineManual = formatCount(static_cast<double>(routines.manual));
    // Each "last" timestamp of 0 or below reads "never".
    view.lastBreak = QStringLiteral("Last break started: ") +
                     formatMoment(record.lastBreakStartedAtEpochMs, locale);
    view.lastBreakCompleted = QStringLiteral("Last completed break: ") +
                              formatMoment(record.lastBreakCompletedAtEpochMs, locale);
    view.lastRoutine = QStringLiteral("Last routine completed: ") +
                       formatMoment(record.lastRoutineCompletedAtEpochMs, locale);

    // This is the time of this render (nowMs), not the time of any event in the record.
    view.updatedAt = QStringLiteral("Updated: ") + formatTime(nowMs, locale);
    return view;
}

}  // namespace quorvel::stats_window
