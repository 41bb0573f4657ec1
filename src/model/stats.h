#pragma once

// The lifetime statistics record: totals, per-routine counts, daily and hourly maps and
// unlocked badges; its normalisation and the update rules the session engine applies.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/json_reading.h"

namespace quorvel::model {

/// Days kept in each date map: the most recent ones.
inline constexpr std::size_t kDaysKeptPerDateMap = 730;

/// Completions per local date key (YYYY-MM-DD), ascending; every value is at least 1.
using DateCounts = std::map<std::string, std::int64_t, std::less<>>;

/// Counts per local hour of the day, index 0 to 23; 0 means no entry.
using HourCounts = std::array<std::int64_t, 24>;

/// Routine completions per kind. `manual` is kept and written back but never incremented.
struct RoutineCompletions {
    std::int64_t eyes = 0;
    std::int64_t hydration = 0;
    std::int64_t mobility = 0;
    std::int64_t manual = 0;

    bool operator==(const RoutineCompletions&) const = default;
};

/// A badge with the instant it was unlocked.
struct UnlockedBadge {
    std::string key;
    std::int64_t unlockedAtEpochMs = 0;

    bool operator==(const UnlockedBadge&) const = default;
};

/// The statistics record. Members are in the order of the stored JSON text. Counts and
/// instants are whole numbers from 0 to kMaxWholeNumber; an instant of 0 means never.
struct StatsRecord {
    std::int64_t totalBreaksStarted = 0;
    std::int64_t totalBreaksCompleted = 0;
    std::int64_t totalCompletedBreakSeconds = 0;
    std::int64_t totalRoutinesCompleted = 0;
    RoutineCompletions routineCompletions;
    DateCounts dailyBreakCompletionsByDate;
    DateCounts dailyRoutineCompletionsByDate;
    HourCounts breakStartsByHour{};             ///< started breaks per local hour
    HourCounts breakCompletionsByHour{};        ///< completed breaks per local hour of their start
    std::vector<UnlockedBadge> unlockedBadges;  ///< in unlock order, keys unique
    std::int64_t lastBreakStartedAtEpochMs = 0;
    std::int64_t lastBreakCompletedAtEpochMs = 0;
    std::int64_t lastRoutineCompletedAtEpochMs = 0;

    bool operator==(const StatsRecord&) const = default;

    /// The unlock instant of a badge, or nothing when it is locked.
    std::optional<std::int64_t> badgeUnlockedAt(std::string_view badgeKey) const;
};

/// The empty record: every count and instant 0, every map empty.
inline const StatsRecord EMPTY_STATS{};

/// Cleans any JSON value into a valid record (a non-object counts as an empty object):
/// - date maps keep valid date keys with counts above 0, at most the 730 most recent;
/// - hour maps read the key from its leading digits ("07" is hour 7), keep hours 0 to 23 with
///   counts above 0; of two members naming the same hour the later wins;
/// - totals are raised to the sums of the maps and per-kind counts; a record without a
///   numeric `totalBreaksCompleted` and without daily break entries counts every started
///   break as completed;
/// - badges keep catalogue keys with an unlock instant of at least 1, in the order read;
/// - a missing last-completed instant takes the last-started instant.
/// Never throws; idempotent.
StatsRecord normalizeStats(const Json& value);

/// Re-normalises a typed record (applies the same rules to its JSON form).
StatsRecord normalizeStats(const StatsRecord& record);

/// The JSON form: date maps ascending, hour maps in numeric hour order, badges in unlock order.
Json toJson(const StatsRecord& record);

/// The hour key of an hour: its decimal text without leading zeros ("0" to "23").
std::string hourKey(int hour);

/// Reads an hour-map key from its leading digits (leading white space and a sign allowed);
/// returns nothing when there are no digits or the hour is outside 0 to 23.
std::optional<int> parseHourKey(std::string_view key);

/// Adds one to the entry of `key` (an absent entry becomes 1).
void incrementCounter(DateCounts& map, const std::string& key);

/// Adds one to the entry of `hour`; hours outside 0 to 23 are ignored.
void incrementCounter(HourCounts& map, int hour);

/// Credits a started break at `now`: total, last-started instant and, when `now` is greater
/// than 0, the local hour's start count. Returns that local hour (nothing when `now` is not
/// greater than 0); the caller keeps it until the break is completed.
std::optional<int> recordBreakStarted(StatsRecord& record, EpochMs now);

/// Credits a completed break at `now` with `creditedSeconds` (negative counts as 0), counted
/// under `hour` in the hourly completions (when 0 to 23) and under the local date of `now`
/// in the daily map; then unlocks the badges that qualify.
void recordBreakCompleted(StatsRecord& record, EpochMs now, std::int64_t creditedSeconds,
                          std::optional<int> hour);

/// Credits a completed routine of `kind` ("eyes", "hydration" or "mobility") at `now` and
/// unlocks the badges that qualify. Returns false and changes nothing for any other kind.
bool recordRoutineCompleted(StatsRecord& record, std::string_view kind, EpochMs now);

}  // namespace quorvel::model
