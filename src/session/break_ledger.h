#pragma once

#include "model/break_planner.h"
#include "model/preferences.h"
#include "model/stats.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::session {

// The break statistics of the session and the break under way: plans the coming break from the
// preferences and the record, notes when a break begins (its hour and planned length), and
// credits it once when it is completed, with at least its planned length. Times are epoch
// milliseconds on the wall clock.
class BreakLedger {
public:
    explicit BreakLedger(std::int64_t nowMs) { reset(nowMs); }

    // The record read at start-up; badges earned meanwhile are unlocked.
    void load(model::StatsRecord stats, std::int64_t nowMs);
    // A fresh record (the statistics window's reset); a break under way is no longer credited.
    void reset(std::int64_t nowMs);

    // Plans the coming break; kept as the last plan.
    model::BreakPlan plan(const model::Preferences& preferences,
                          std::int64_t enforcedMinimumSeconds);
    // A break of `plannedSeconds` begins now: counted as started.
    void beginBreak(std::int64_t nowMs, std::int64_t plannedSeconds);
    // The break that began at `startedAtMs` was completed now: credited once, with its planned
    // length or the time it took when longer, in the hour it began. False when nothing changed.
    bool completeBreak(std::int64_t nowMs, std::int64_t startedAtMs);
    // Credits a routine completion; false when the record did not change.
    bool recordRoutine(const std::string& statsKey, std::int64_t nowMs);

    const model::StatsRecord& stats() const { return m_stats; }
    std::optional<model::BreakPlan> lastPlan() const { return m_lastPlan; }

private:
    model::StatsRecord m_stats;
    std::optional<int> m_pendingStartHour;
    std::int64_t m_pendingPlannedSeconds = 0;
    bool m_completionRecorded = false;
    std::optional<model::BreakPlan> m_lastPlan;
};

}  // namespace quorvel::session
