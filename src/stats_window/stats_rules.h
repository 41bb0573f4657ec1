#pragma once

// The statistics window's figures and coaching rules: everything the Overview, Badges and
// Activity tabs show, computed from the record and the current instant, without widgets.

#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <string_view>
#include <vector>

#include "model/calendar.h"
#include "model/stats.h"

namespace quorvel::stats_window {

// ---- Number formats ----

// A finite non-negative value rounded down ("3" for 3.9); "0" for anything else.
QString formatCount(double value);
// The value rounded down, 0 for anything not positive: "1 day", otherwise "{n} days".
QString formatDays(double value);
// "0%" for anything not positive; otherwise the value capped at 100, rounded, and "%".
QString formatPercent(double value);
// Seconds as "{m}m" (at least "1m") under an hour, "{h}h" on the whole hour, else "{h}h {m}m";
// "0m" for anything not positive or not finite.
QString formatDuration(double seconds);
// Fixed notation with one decimal ("2.0"); "0.0" when not finite.
QString formatOneDecimal(double value);
// The hour of the day (0 to 23) on a 12-hour clock: "12:00 AM", "9:00 AM", "2:00 PM".
QString formatHour12(int hour);
// "never" for 0 or less; otherwise the local date and time in the locale's short format.
QString formatMoment(qint64 epochMs, const QLocale& locale);
// The local short month name and day number in the locale's order ("Mar 4", "4. März"); "--"
// for a text that is no valid date key (YYYY-MM-DD).
QString formatShortDate(std::string_view dateKey, const QLocale& locale);
QString formatShortDate(qint64 epochMs, const QLocale& locale);
// The local date alone in the locale's short format (badge unlock dates).
QString formatDate(qint64 epochMs, const QLocale& locale);
// The local time of the instant in the locale's short time format.
QString formatTime(qint64 epochMs, const QLocale& locale);

// The first word for exactly 1, the second for every other value.
QString pluralWord(qint64 n, const char* one, const char* many);

// ---- Rules ----

// A value with the note shown under it.
struct ValueNote {
    QString value;
    QString note;

    bool operator==(const ValueNote&) const = default;
};

// Completed breaks as a share of started ones, 0 to 100 (0 without started breaks).
double adherencePercent(qint64 started, qint64 completed);

// The hour of the day with the best completion rate.
struct BestHour {
    int hour = 0;
    qint64 starts = 0;
    qint64 completions = 0;
    double ratePercent = 0;  // completions / starts × 100, not capped
    bool lowSample() const { return starts < 2; }
};
// Scans hours 0 to 23 with starts (negative entries count as 0); a later hour wins with a higher
// rate, or the same rate and more starts. Nothing when no hour has a start.
std::optional<BestHour> bestBreakHour(const model::StatsRecord& record);

// 100 × (0.45 A + 0.35 (W + R) / 2 + 0.2 S), rounded: A the adherence, W this week's breaks of
// 20, R this week's routines of 35, S the streak of 7 days, each held to 0..1.
int complianceScore(double adherence, qint64 weeklyBreaks, qint64 weeklyRoutines,
                    qint64 streakDays);
// "Excellent" from 85, "Strong" from 70, "Building" from 50, otherwise "At risk".
QString complianceBand(int score);

// How exposed the current streak is, by today's completed breaks and the local hour now.
ValueNote streakRisk(qint64 streakDays, qint64 breaksToday, int localHour);

// The least used of the eyes, hydration and mobility routines (manual takes no part).
ValueNote mostSkippedRoutine(const model::RoutineCompletions& routines);

// Days left in the week: calendar days from today to the week's Sunday, plus 1, at least 1.
int daysLeftInWeek(const model::LocalDate& today, const model::LocalDate& weekEnd);

// What the coach asks for this week; the first rule that applies.
struct WeeklyPace {
    qint64 streakDays = 0;
    qint64 breaksToday = 0;
    qint64 weeklyBreaks = 0;
    qint64 weeklyRoutines = 0;
    qint64 perfectDaysThisWeek = 0;
    int daysLeft = 1;
};
ValueNote weeklyRecommendation(const WeeklyPace& pace);

// ---- The view ----

// One badge card, in catalogue order.
struct BadgeView {
    QString key;
    QString title;  // also the card's accessible name
    QString description;
    bool unlocked = false;  // class "is-unlocked", otherwise "is-locked"
    QString status;         // "Unlocked {date}" or "Locked"

    bool operator==(const BadgeView&) const = default;
};

// Everything the Overview, Badges and Activity tabs show, one field per element. A
// default-constructed view holds the placeholders shown before the first render.
struct StatsView {
    // Overview counts
    QString breaksCount = "0";      // stats-breaks-count
    QString breaksCompleted = "0";  // stats-breaks-completed
    QString routinesTotal = "0";    // stats-routines-total

    // Behaviour analytics
    QString analyticsSittingReduced = "0m";  // stats-analytics-sitting-reduced
    QString analyticsSittingReducedNote =    // stats-analytics-sitting-reduced-note
        "Complete breaks to estimate reduced sitting time on this device.";
    QString analyticsAdherence = "0%";                          // stats-analytics-adherence
    QString analyticsAdherenceNote = "No breaks started yet.";  // stats-analytics-adherence-note
    QString analyticsBestHour = "--";                           // stats-analytics-best-hour
    QString analyticsBestHourNote =                             // stats-analytics-best-hour-note
        "No reliable hour yet. Start and complete more breaks to surface patterns.";

    // Coach insights
    QString coachComplianceScore = "0 / 100";  // stats-coach-compliance-score
    QString coachComplianceNote =              // stats-coach-compliance-note
        "Complete your first break to initialize your score.";
    QString coachStreakRisk = "No streak";  // stats-coach-streak-risk
    QString coachStreakRiskNote =           // stats-coach-streak-risk-note
        "Complete one break today to start a streak.";
    QString coachBestHour = "--";                         // stats-coach-best-hour
    QString coachBestHourNote = "No reliable hour yet.";  // stats-coach-best-hour-note
    QString coachSkippedRoutine = "No data";              // stats-coach-skipped-routine
    QString coachSkippedRoutineNote =                     // stats-coach-skipped-routine-note
        "Complete routines to reveal gaps.";
    QString coachRecommendation = "Complete 1 break today.";  // stats-coach-recommendation
    QString coachRecommendationNote =                         // stats-coach-recommendation-note
        "One finished break is enough to build momentum.";

    // Streaks
    QString streakCurrent = "0 days";                    // stats-streak-current
    QString streakLongest = "0 days";                    // stats-streak-longest
    QString perfectDaysTotal = "Perfect break days: 0";  // stats-perfect-days-total
    QString perfectDayTarget =                           // stats-perfect-day-target
        "Target: 3 completed breaks + 4 routines in one day.";

    // Weekly goals
    QString weekRange = "Week: --";         // stats-week-range
    QString weekBreaksStatus = "0 / 20";    // stats-week-breaks-status
    double weekBreaksFill = 0;              // stats-week-breaks-fill, share of the width 0..1
    QString weekRoutinesStatus = "0 / 35";  // stats-week-routines-status
    double weekRoutinesFill = 0;            // stats-week-routines-fill, share of the width 0..1
    QString weekPerfectDays = "Perfect days this week: 0 / 7";  // stats-week-perfect-days

    // Badges tab
    std::vector<BadgeView> badgeList;  // stats-badge-list (empty until the first render)

    // Activity tab
    QString routineEyes = "0";                                   // stats-routine-eyes
    QString routineHydration = "0";                              // stats-routine-hydration
    QString routineMobility = "0";                               // stats-routine-mobility
    QString routineManual = "0";                                 // stats-routine-manual
    QString lastBreak = "Last break started: never";             // stats-last-break
    QString lastBreakCompleted = "Last completed break: never";  // stats-last-break-completed
    QString lastRoutine = "Last routine completed: never";       // stats-last-routine

    // Footer
    QString updatedAt = "Updated: --";  // stats-updated-at

    bool operator==(const StatsView&) const = default;
};

// The view of a record at `nowMs` (the instant of the render), in the user's locale.
StatsView presentStats(const model::StatsRecord& record, qint64 nowMs, const QLocale& locale);

}  // namespace quorvel::stats_window
