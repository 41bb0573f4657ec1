/*
 * BreakLedger owns the statistics record and the break under way. beginBreak notes the start hour
 * and planned length. completeBreak then credits the break once from those values and clears them.
 * load and reset replace the record, and load also clears the pending break and the completion
 * flag.
 */
#include "session/break_ledger.h"

#include "model/achievements.h"
#include "model/calendar.h"
#include "model/state_document.h"

#include <algorithm>
#include <cmath>

namespace quorvel::session {

void BreakLedger::load(model::StatsRecord stats, std::int64_t nowMs) {
    m_stats = std::move(stats);
    model::unlockBadges(m_stats, nowMs);
    m_pendingStartHour.reset();
    m_pendingPlannedSeconds = 0;
    m_completionRecorded = false;
}

void BreakLedger::reset(std::int64_t nowMs) {
    m_stats = model::createDefaultStateDocument(nowMs).stats;
    m_pendingStartHour.reset();
    m_pendingPlannedSeconds = 0;
}

model::BreakPlan BreakLedger::plan(const model::Preferences& preferences,
                                   std::int64_t enforcedMinimumSeconds) {
    const model::BreakPlan plan = model::BreakPlanner::plan(model::makeBreakPlanInputs(
        preferences, m_stats, model::breakSeconds(preferences), enforcedMinimumSeconds));
    m_lastPlan = plan;
    return plan;
}

void BreakLedger::beginBreak(std::int64_t nowMs, std::int64_t plannedSeconds) {
    m_pendingPlannedSeconds = plannedSeconds;
    m_completionRecorded = false;
    m_pendingStartHour = model::recordBreakStarted(m_stats, nowMs);
}

bool BreakLedger::completeBreak(std::int64_t nowMs, std::int64_t startedAtMs) {
    // This flag blocks a second credit until the next beginBreak.
    if (m_completionRecorded) return false;
    // Seconds elapsed are floored and clamped. For example, 2500 ms gives 2 s, and a start after
    // now gives 0. Planned 60 s and elapsed 75 s credit 75 s.
    const std::int64_t elapsed = std::max<std::int64_t>(
        0, static_cast<std::int64_t>(std::floor(static_cast<double>(nowMs - startedAtMs) / 1000.0)));
    const std::int64_t credited = std::max(m_pendingPlannedSeconds, elapsed);
    // With no recorded start (say after load), the local hour now is used.
    const int hour = m_pendingStartHour.value_or(model::localHourAt(nowMs));
    model::recordBreakCompleted(m_stats, nowMs, credited, hour);
    m_pendingStartHour.reset();
    m_pendingPlannedSeconds = 0;
    m_completionRecorded = true;
    model::unlockBadges(m_stats, nowMs);
    return true;
}

bool BreakLedger::recordRoutine(const std::string& statsKey, std::int64_t nowMs) {
    return model::recordRoutineCompleted(m_stats, statsKey, nowMs);
}

}  // namespace quorvel::session
