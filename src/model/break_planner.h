#pragma once

#include "model/preferences.h"
#include "model/stats.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The break planner ("coach"): picks a profile from the user's lifetime follow-through, adapts
// the length of the coming break within limits, recommends a routine and writes a one-line
// status message. A pure function of its inputs.
namespace quorvel::model {

/// Started breaks needed before the planner adapts anything.
inline constexpr std::int64_t kBreakPlannerMinimumHistory = 6;
/// Longest break the planner ever plans, in seconds.
inline constexpr std::int64_t kBreakPlannerLongestBreakSeconds = 1800;

/// Everything the planner reads. Numbers are doubles so that any value handed in (including a
/// fraction or a non-finite value) has a defined result.
struct BreakPlanInputs {
    bool smartBreakPersonalizationEnabled = true;
    /// "balanced", "recovery" or "challenge"; any other value plans as "balanced".
    std::string smartBreakPersonalizationMode = "balanced";
    double totalBreaksStarted = 0;
    double totalBreaksCompleted = 0;
    /// The planned break length of the current preferences.
    double baseBreakDurationSeconds = 300;
    /// The enforced minimum break (0 under relaxed enforcement).
    double minimumEnforcedBreakSeconds = 0;
    /// Whether a routine may be recommended; empty means every routine is available.
    std::function<bool(std::string_view routineKey)> hasRoutineAccess;
};

/// The inputs for the coming break, read from the current preferences and statistics (taken
/// before the break is counted as started).
BreakPlanInputs makeBreakPlanInputs(const model::Preferences& preferences,
                                    const model::StatsRecord& stats,
                                    std::int64_t baseBreakDurationSeconds,
                                    std::int64_t minimumEnforcedBreakSeconds);

struct BreakPlan {
    bool enabled = false;
    /// "recovery", "steady" or "challenge".
    std::string profile = "steady";
    /// Completed ÷ started breaks; none when no break was started or the planner is off.
    std::optional<double> completionRate;
    /// Length of the coming break, 1 to 1800 seconds.
    std::int64_t breakDurationSeconds = 0;
    /// "routines.eyes", "routines.hydration" or "routines.mobility"; none when the planner is
    /// off or no routine of the profile's order is available.
    std::optional<std::string> recommendedRoutineKey;
    /// Empty when the planner is off.
    std::string statusMessage;

    bool operator==(const BreakPlan&) const = default;
};

class BreakPlanner {
public:
    static BreakPlan plan(const BreakPlanInputs& inputs);
};

}  // namespace quorvel::model
