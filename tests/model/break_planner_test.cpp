/*
 * Checks BreakPlanner::plan, which turns break statistics, a coaching mode and a base break length
 * into a plan made of a profile, a duration, a routine key and a status message. A table drives
 * the on-mode cases through the inputs helper, which always switches personalization on. Separate
 * tests cover the completion rate, the off path, routine lookup through the hasRoutineAccess
 * callback, and inputs built from Preferences and StatsRecord. Each expected value encodes a
 * planner rule, so each row is a worked example of a threshold, a scale factor or a rounding step.
 */
#include "model/break_planner.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using quorvel::model::BreakPlan;
using quorvel::model::BreakPlanInputs;
using quorvel::model::BreakPlanner;

namespace {

// NaN stands for an unreadable stored number and infinity for an overflowing one. The rows expect
// a NaN count or minimum to count as absent, and an infinite minimum to give the longest break.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// This message is expected while fewer than six breaks have started. The plan then stays steady at
// the base length, even when an enforced minimum is set.
const std::string kLearning =
    "Coach mode is learning your pattern. It will adapt after a few completed breaks.";

// Builds inputs with personalization on. The minimum defaults to 0, which the rows show enforces
// nothing. Counts and lengths are doubles so that rows can pass fractions, NaN and infinity.
BreakPlanInputs inputs(std::string mode, double started, double completed, double base,
                       double minimum = 0) {
    BreakPlanInputs in;
    in.smartBreakPersonalizationEnabled = true;
    in.smartBreakPersonalizationMode = std::move(mode);
    in.totalBreaksStarted = started;
    in.totalBreaksCompleted = completed;
    in.baseBreakDurationSeconds = base;
    in.minimumEnforcedBreakSeconds = minimum;
    return in;
}

// One table row: the expected profile name, the duration in whole seconds, the routine key and the
// exact status text for its inputs.
struct PlanCase {
    const char* name;
    BreakPlanInputs in;
    const char* profile;
    std::int64_t duration;
    const char* routine;
    std::string message;
};

TEST(BreakPlannerTest, PlansProfileDurationRoutineAndMessage) {
    // The expectations imply these scale factors. In balanced mode, challenge is 324/300 = 1.08
    // and recovery is 255/300 = 0.85; challenge mode uses 1.14 and 0.9; recovery mode uses 1.04
    // and 0.8. Balanced mode is steady from 13/20 = 0.65 and becomes challenge at 93/100. Results
    // round halves up, for example 30 × 0.85 = 25.5 → 26. The adjustment sentence appears whenever
    // the duration differs from the base, even when both print as the same number of minutes. A
    // long recovery is bounded: 1800 × 0.85 would be 1530, but the expected value is 1710.
    const std::vector<PlanCase> cases = {
        {"fresh install", inputs("balanced", 0, 0, 300), "steady", 300, "routines.hydration",
         kLearning},
        {"five breaks are not yet a history", inputs("challenge", 5, 0, 300), "steady", 300,
         "routines.hydration", kLearning},
        {"six started breaks are a history", inputs("balanced", 6, 6, 300), "challenge", 324,
         "routines.mobility",
         "Coach mode: challenge plan selected (100% follow-through). Break length adjusted to 5 "
         "minutes from 5 minutes."},
        {"fractional count below six", inputs("balanced", 5.9, 0, 300), "steady", 300,
         "routines.hydration", kLearning},
        {"balanced 12 of 20", inputs("balanced", 20, 12, 300), "recovery", 255, "routines.eyes",
         "Coach mode: recovery plan selected (60% follow-through). Break length adjusted to 4 "
         "minutes from 5 minutes."},
        {"balanced 19 of 20", inputs("balanced", 20, 19, 300), "challenge", 324,
         "routines.mobility",
         "Coach mode: challenge plan selected (95% follow-through). Break length adjusted to 5 "
         "minutes from 5 minutes."},
        {"challenge mode at 0.90", inputs("challenge", 20, 18, 300), "challenge", 342,
         "routines.mobility",
         "Coach mode: challenge plan selected (90% follow-through). Break length adjusted to 6 "
         "minutes from 5 minutes."},
        {"longest break caps the challenge", inputs("challenge", 20, 18, 1800), "challenge", 1800,
         "routines.mobility", "Coach mode: challenge plan selected (90% follow-through)."},
        {"recovery mode 19 of 20 stays steady", inputs("recovery", 20, 19, 300), "steady", 300,
         "routines.hydration", "Coach mode: balanced plan."},
        {"recovery mode 20 of 20", inputs("recovery", 20, 20, 300), "challenge", 312,
         "routines.mobility",
         "Coach mode: challenge plan selected (100% follow-through). Break length adjusted to 5 "
         "minutes from 5 minutes."},
        {"recovery mode below 0.71", inputs("recovery", 20, 14, 300), "recovery", 240,
         "routines.eyes",
         "Coach mode: recovery plan selected (70% follow-through). Break length adjusted to 4 "
         "minutes from 5 minutes."},
        {"balanced lower bound itself is steady", inputs("balanced", 20, 13, 300), "steady", 300,
         "routines.hydration", "Coach mode: balanced plan."},
        {"balanced upper bound itself is challenge", inputs("balanced", 100, 93, 300), "challenge",
         324, "routines.mobility",
         "Coach mode: challenge plan selected (93% follow-through). Break length adjusted to 5 "
         "minutes from 5 minutes."},
        {"challenge mode recovery, 270 s prints as 5 minutes", inputs("challenge", 100, 54, 300),
         "recovery", 270, "routines.eyes",
         "Coach mode: recovery plan selected (54% follow-through). Break length adjusted to 5 "
         "minutes from 5 minutes."},
        {"adjustment bound limits a long recovery break", inputs("balanced", 20, 12, 1800),
         "recovery", 1710, "routines.eyes",
         "Coach mode: recovery plan selected (60% follow-through). Break length adjusted to 29 "
         "minutes from 30 minutes."},
        {"59.5 s rounds up to a minute", inputs("balanced", 20, 12, 70), "recovery", 60,
         "routines.eyes",
         "Coach mode: recovery plan selected (60% follow-through). Break length adjusted to 1 "
         "minute from 1 minute."},
        {"short lengths print in seconds", inputs("balanced", 20, 12, 30), "recovery", 26,
         "routines.eyes",
         "Coach mode: recovery plan selected (60% follow-through). Break length adjusted to 26s "
         "from 30s."},
        {"90 s prints as 2 minutes", inputs("balanced", 20, 12, 90), "recovery", 77,
         "routines.eyes",
         "Coach mode: recovery plan selected (60% follow-through). Break length adjusted to 1 "
         "minute from 2 minutes."},
        {"percent rounds halves up", inputs("balanced", 8, 1, 300), "recovery", 255,
         "routines.eyes",
         "Coach mode: recovery plan selected (13% follow-through). Break length adjusted to 4 "
         "minutes from 5 minutes."},
        {"completed above started counts as all", inputs("balanced", 20, 25, 300), "challenge", 324,
         "routines.mobility",
         "Coach mode: challenge plan selected (100% follow-through). Break length adjusted to 5 "
         "minutes from 5 minutes."},
        {"unreadable completed count is none", inputs("balanced", 20, kNaN, 300), "recovery", 255,
         "routines.eyes",
         "Coach mode: recovery plan selected (0% follow-through). Break length adjusted to 4 "
         "minutes from 5 minutes."},
        {"enforced minimum lengthens a steady break", inputs("balanced", 20, 16, 300, 600),
         "steady", 600, "routines.hydration",
         "Coach mode: balanced plan. Break length adjusted to 10 minutes from 5 minutes."},
        {"enforced minimum drops its fraction", inputs("balanced", 20, 16, 300, 599.7), "steady",
         599, "routines.hydration",
         "Coach mode: balanced plan. Break length adjusted to 10 minutes from 5 minutes."},
        {"enforced minimum above the longest break", inputs("balanced", 20, 16, 300, 2400),
         "steady", 1800, "routines.hydration",
         "Coach mode: balanced plan. Break length adjusted to 30 minutes from 5 minutes."},
        {"unreadable enforced minimum enforces nothing", inputs("balanced", 20, 16, 300, kNaN),
         "steady", 300, "routines.hydration", "Coach mode: balanced plan."},
        {"infinite enforced minimum gives the longest break",
         inputs("balanced", 20, 16, 300, kInfinity), "steady", 1800, "routines.hydration",
         "Coach mode: balanced plan. Break length adjusted to 30 minutes from 5 minutes."},
        {"unknown mode plans as balanced", inputs("gentle", 20, 12, 300), "recovery", 255,
         "routines.eyes",
         "Coach mode: recovery plan selected (60% follow-through). Break length adjusted to 4 "
         "minutes from 5 minutes."},
        {"enforced minimum does not lengthen without history", inputs("balanced", 3, 3, 300, 600),
         "steady", 300, "routines.hydration", kLearning},
        {"base drops its fraction", inputs("balanced", 20, 16, 299.9), "steady", 299,
         "routines.hydration", "Coach mode: balanced plan."},
    };
    // All rows run inside one test, so SCOPED_TRACE labels any failure with the row's name.
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BreakPlan plan = BreakPlanner::plan(c.in);
        EXPECT_TRUE(plan.enabled);
        EXPECT_EQ(plan.profile, c.profile);
        EXPECT_EQ(plan.breakDurationSeconds, c.duration);
        // The key is compared as an optional, so a missing recommendation fails rather than
        // matching an empty key.
        EXPECT_EQ(plan.recommendedRoutineKey, std::optional<std::string>(c.routine));
        EXPECT_EQ(plan.statusMessage, c.message);
    }
}

// These cases expect the rate to be completed over started, with completed capped at started, so
// 25 of 20 gives 1.0. The rate is absent only when started is zero or NaN, and it is reported even
// before the six-break history exists.
TEST(BreakPlannerTest, CompletionRateIsNoneOnlyWithoutStartedBreaks) {
    EXPECT_EQ(BreakPlanner::plan(inputs("balanced", 0, 0, 300)).completionRate, std::nullopt);
    EXPECT_EQ(BreakPlanner::plan(inputs("balanced", kNaN, 4, 300)).completionRate, std::nullopt);
    // Reported during the learning phase as well.
    EXPECT_EQ(BreakPlanner::plan(inputs("balanced", 4, 3, 300)).completionRate, 0.75);
    EXPECT_EQ(BreakPlanner::plan(inputs("balanced", 20, 12, 300)).completionRate, 12.0 / 20.0);
    EXPECT_EQ(BreakPlanner::plan(inputs("balanced", 20, 25, 300)).completionRate, 1.0);
}

// With personalization off, the plan only clamps the base to whole seconds in 1..1800. Fractions
// are dropped, so 299.9 gives 299. Zero, negatives, NaN and both infinities give 1, while an
// infinite enforced minimum in on-mode gives 1800. History and the 600 s minimum are ignored.
TEST(BreakPlannerTest, OffPlansTheClampedBaseAndNothingElse) {
    struct OffCase {
        double base;
        std::int64_t duration;
    };
    const std::vector<OffCase> cases = {
        {300, 300},     {299.9, 299},    {0, 1},       {-40, 1},     {kNaN, 1},
        {kInfinity, 1}, {-kInfinity, 1}, {1800, 1800}, {2400, 1800},
    };
    for (const OffCase& c : cases) {
        SCOPED_TRACE(c.base);
        // History and an enforced minimum that would change the plan when it is on.
        BreakPlanInputs in = inputs("balanced", 20, 12, c.base, 600);
        // Switched off after the helper, because the helper always turns personalization on.
        in.smartBreakPersonalizationEnabled = false;
        const BreakPlan plan = BreakPlanner::plan(in);
        EXPECT_FALSE(plan.enabled);
        EXPECT_EQ(plan.profile, "steady");
        EXPECT_EQ(plan.completionRate, std::nullopt);
        EXPECT_EQ(plan.breakDurationSeconds, c.duration);
        EXPECT_EQ(plan.recommendedRoutineKey, std::nullopt);
        EXPECT_EQ(plan.statusMessage, "");
    }
}

// Candidates are tried in the profile's order, and hasRoutineAccess is called only until one is
// accepted. The recorded calls show that mobility is never asked about once hydration passes.
TEST(BreakPlannerTest, RecommendsTheFirstAvailableRoutineOfTheProfile) {
    BreakPlanInputs in = inputs("balanced", 20, 12, 300);  // recovery: eyes, hydration, mobility
    std::vector<std::string> asked;
    in.hasRoutineAccess = [&](std::string_view key) {
        asked.emplace_back(key);
        return key != "routines.eyes";
    };
    EXPECT_EQ(BreakPlanner::plan(in).recommendedRoutineKey, "routines.hydration");
    EXPECT_EQ(asked, (std::vector<std::string>{"routines.eyes", "routines.hydration"}));

    // When no routine is accessible the recommendation is empty, but the profile and duration are
    // planned as usual.
    in.hasRoutineAccess = [](std::string_view) { return false; };
    const BreakPlan plan = BreakPlanner::plan(in);
    EXPECT_EQ(plan.recommendedRoutineKey, std::nullopt);
    EXPECT_EQ(plan.profile, "recovery");
    EXPECT_EQ(plan.breakDurationSeconds, 255);
}

// makeBreakPlanInputs takes the base and the enforced minimum as separate arguments. breakSeconds
// of the default preferences gives 300, and 18 of 20 in challenge mode plans 300 × 1.14 = 342 s.
TEST(BreakPlannerTest, InputsComeFromPreferencesAndStatistics) {
    quorvel::model::Preferences preferences;
    preferences.smartBreakPersonalizationMode = "challenge";
    quorvel::model::StatsRecord stats;
    stats.totalBreaksStarted = 20;
    stats.totalBreaksCompleted = 18;

    const BreakPlan plan = BreakPlanner::plan(quorvel::model::makeBreakPlanInputs(
        preferences, stats, quorvel::model::breakSeconds(preferences), 0));
    EXPECT_EQ(plan.profile, "challenge");
    EXPECT_EQ(plan.breakDurationSeconds, 342);

    // With personalization off, the 600 s minimum passed in has no effect and the explicit 300 s
    // base is used.
    preferences.smartBreakPersonalizationEnabled = false;
    const BreakPlan off =
        BreakPlanner::plan(quorvel::model::makeBreakPlanInputs(preferences, stats, 300, 600));
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(off.breakDurationSeconds, 300);
}

}  // namespace
