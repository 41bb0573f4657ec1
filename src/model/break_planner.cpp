/*
 * Plans the coming break from lifetime follow-through. makeBreakPlanInputs copies preferences and
 * statistics into doubles. plan then clamps every number and picks a profile by comparing the
 * completion rate with the mode's thresholds, widened by the margins. It scales the base length
 * within the mode's adjustment limit and the enforced minimum, picks the first permitted routine
 * in the profile's order, and composes the status text with the formatting helpers.
 */
#include "model/break_planner.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::model {

namespace {

// Follow-through below (lower threshold - margin) asks for a gentler plan; at or above
// (upper threshold + margin) for a more demanding one.
constexpr double kLowerMargin = 0.03;
// In balanced mode, recovery applies below 0.68 − 0.03 = 0.65 and challenge from 0.90 + 0.03 =
// 0.93.
constexpr double kUpperMargin = 0.03;

// Holds per-mode tuning: the rate thresholds, the length factor for each non-steady profile, and
// the most seconds a factor may move the break.
struct ModeSettings {
    std::string_view mode;
    double lowerThreshold;
    double upperThreshold;
    double recoveryMultiplier;
    double challengeMultiplier;
    double maxAdjustmentSeconds;
};

constexpr std::array<ModeSettings, 3> kModes = {{
    {"balanced", 0.68, 0.90, 0.85, 1.08, 90},
    {"recovery", 0.74, 0.92, 0.80, 1.04, 120},
    {"challenge", 0.58, 0.84, 0.90, 1.14, 150},
}};

// Any mode name not in the table falls back to the first entry, balanced.
const ModeSettings& settingsFor(std::string_view mode) {
    for (const ModeSettings& settings : kModes) {
        if (settings.mode == mode) return settings;
    }
    return kModes[0];
}

using RoutineOrder = std::array<std::string_view, 3>;

constexpr RoutineOrder kRecoveryOrder = {"routines.eyes", "routines.hydration",
                                         "routines.mobility"};
constexpr RoutineOrder kChallengeOrder = {"routines.mobility", "routines.hydration",
                                          "routines.eyes"};
constexpr RoutineOrder kSteadyOrder = {"routines.hydration", "routines.eyes", "routines.mobility"};

// Gives the routine order for each profile; steady and any other name share one order.
const RoutineOrder& routineOrderFor(std::string_view profile) {
    if (profile == "recovery") return kRecoveryOrder;
    if (profile == "challenge") return kChallengeOrder;
    return kSteadyOrder;
}

// Truncates toward zero; the callers pass values that are already whole.
std::string wholeNumberText(double value) {
    return std::to_string(static_cast<std::int64_t>(value));
}

// Drops the fraction of x (a non-finite x becomes low), then limits it to [low, high]; when
// low exceeds high the result is high.
double clampWhole(double x, double low, double high) {
    const double whole = std::isfinite(x) ? std::floor(x) : low;
    return std::min(high, std::max(low, whole));
}

// x rounded to the nearest whole number, halves upward.
double roundHalfUp(double x) {
    if (!std::isfinite(x)) return x;
    const double below = std::floor(x);
    // x - below is exact for every double, so a true half is never lost to x + 0.5 rounding.
    return x - below >= 0.5 ? below + 1 : below;
}

// A duration as the coach prints it: "45s" below a minute, otherwise whole minutes rounded
// halves up ("1 minute", "5 minutes").
std::string breakLengthText(double seconds) {
    // A non-finite or sub-second length prints as at least 1 second. For example, 45 gives "45s",
    // 89 gives 1.48 and so "1 minute", and 90 gives 1.5 and so "2 minutes".
    const double whole = std::max(1.0, std::isfinite(seconds) ? std::floor(seconds) : 1.0);
    if (whole < 60) return wholeNumberText(whole) + "s";
    const double minutes = roundHalfUp(whole / 60);
    if (minutes == 1) return "1 minute";
    return wholeNumberText(minutes) + " minutes";
}

std::string percentText(const std::optional<double>& rate) {
    if (!rate) return "n/a";
    // A rate of 0.6667 becomes 66.67, which rounds to "67%".
    return wholeNumberText(roundHalfUp(*rate * 100)) + "%";
}

}  // namespace

// The routine access check is left empty, so every routine counts as available unless the caller
// sets one.
BreakPlanInputs makeBreakPlanInputs(const model::Preferences& preferences,
                                    const model::StatsRecord& stats,
                                    std::int64_t baseBreakDurationSeconds,
                                    std::int64_t minimumEnforcedBreakSeconds) {
    BreakPlanInputs inputs;
    inputs.smartBreakPersonalizationEnabled = preferences.smartBreakPersonalizationEnabled;
    inputs.smartBreakPersonalizationMode = preferences.smartBreakPersonalizationMode;
    inputs.totalBreaksStarted = static_cast<double>(stats.totalBreaksStarted);
    inputs.totalBreaksCompleted = static_cast<double>(stats.totalBreaksCompleted);
    inputs.baseBreakDurationSeconds = static_cast<double>(baseBreakDurationSeconds);
    inputs.minimumEnforcedBreakSeconds = static_cast<double>(minimumEnforcedBreakSeconds);
    return inputs;
}

BreakPlan BreakPlanner::plan(const BreakPlanInputs& inputs) {
    constexpr double longest = static_cast<double>(kBreakPlannerLongestBreakSeconds);
    // The base becomes a whole number in [1, 1800]; a non-finite base becomes 1.
    const double base = clampWhole(inputs.baseBreakDurationSeconds, 1, longest);
    // A minimum that is not a number enforces nothing.
    const double minimum = std::isnan(inputs.minimumEnforcedBreakSeconds)
                               ? 0.0
                               : std::max(0.0, std::floor(inputs.minimumEnforcedBreakSeconds));

    BreakPlan plan;
    plan.breakDurationSeconds = static_cast<std::int64_t>(base);
    // With the planner off, only the length is filled in; profile, rate, routine and message keep
    // their defaults.
    if (!inputs.smartBreakPersonalizationEnabled) return plan;

    // A count that is not a finite number counts as no history at all.
    const double started = std::isfinite(inputs.totalBreaksStarted)
                               ? std::max(0.0, std::floor(inputs.totalBreaksStarted))
                               : 0.0;
    // Completed is clamped to at most started, which keeps the rate within [0, 1].
    const double completed = clampWhole(inputs.totalBreaksCompleted, 0, started);
    std::optional<double> rate;
    if (started > 0) rate = completed / started;
    // With fewer than 6 started breaks, the plan keeps the steady profile, the base length and the
    // learning message, even though a rate may exist.
    const bool hasHistory =
        rate.has_value() && started >= static_cast<double>(kBreakPlannerMinimumHistory);

    const ModeSettings& mode = settingsFor(inputs.smartBreakPersonalizationMode);
    std::string profile = "steady";
    if (hasHistory) {
        const double recoveryBelow = mode.lowerThreshold - kLowerMargin;
        const double challengeFrom = mode.upperThreshold + kUpperMargin;
        // In balanced mode, 10 started and 6 completed breaks give 0.6, which is below 0.65, so
        // the profile is recovery.
        if (*rate < recoveryBelow) {
            profile = "recovery";
        } else if (*rate >= challengeFrom) {
            profile = "challenge";
        }
    }

    double duration = base;
    if (hasHistory) {
        double factor = 1;
        if (profile == "recovery") factor = mode.recoveryMultiplier;
        if (profile == "challenge") factor = mode.challengeMultiplier;
        // Continuing that example, 300 s × 0.85 = 255, which lies inside 300 ± 90 and then inside
        // max(1, minimum) to 1800, so the break is 255 s. In challenge mode, a 1200 s base × 1.14
        // = 1368 is capped at 1200 + 150 = 1350.
        const double adjusted = roundHalfUp(base * factor);
        const double bounded = clampWhole(adjusted, base - mode.maxAdjustmentSeconds,
                                          base + mode.maxAdjustmentSeconds);
        // The enforced minimum is applied only on this path; without history the base is used as
        // it stands.
        duration = clampWhole(bounded, std::max(1.0, minimum), longest);
    }

    std::optional<std::string> recommendation;
    for (const std::string_view key : routineOrderFor(profile)) {
        // An empty access check admits the first key of the order; if every key is refused, no
        // routine is recommended.
        if (!inputs.hasRoutineAccess || inputs.hasRoutineAccess(key)) {
            recommendation = std::string(key);
            break;
        }
    }

    std::string message;
    if (!hasHistory) {
        message =
            "Coach mode is learning your pattern. It will adapt after a few completed breaks.";
    } else if (profile == "recovery") {
        message = "Coach mode: recovery plan selected (" + percentText(rate) + " follow-through).";
    } else if (profile == "challenge") {
        message = "Coach mode: challenge plan selected (" + percentText(rate) + " follow-through).";
    } else {
        message = "Coach mode: balanced plan.";
    }
    // Continuing the example, 255 from 300 appends " Break length adjusted to 4 minutes from 5
    // minutes."
    if (hasHistory && duration != base) {
        message += " Break length adjusted to " + breakLengthText(duration) + " from " +
                   breakLengthText(base) + ".";
    }

    plan.enabled = true;
    plan.profile = profile;
    plan.completionRate = rate;
    plan.breakDurationSeconds = static_cast<std::int64_t>(duration);
    plan.recommendedRoutineKey = recommendation;
    plan.statusMessage = message;
    return plan;
}

}  // namespace quorvel::model
