/*
 * Keeps the app's lifetime break and routine statistics and turns stored JSON into a valid
 * StatsRecord and back. normalizeStats reads every member through the tolerant helpers below: bad
 * keys, non-objects and counts not above 0 are dropped, and totals are raised to the sums of their
 * maps. toJson writes the record so that normalizing its output gives the record back. The record*
 * functions are the live update path. recordBreakStarted returns the local hour, which the caller
 * passes on to recordBreakCompleted. Every increment saturates at kMaxWholeNumber instead of
 * overflowing.
 */
#include "model/stats.h"

#include <algorithm>

#include "model/achievements.h"
#include "model/calendar.h"
#include "model/serializer.h"

namespace quorvel::model {

namespace {

// Adds only positive amounts; a zero or negative `b` leaves `a` unchanged. Near the cap the sum
// sticks at kMaxWholeNumber (kMaxWholeNumber - 1 plus 5 gives kMaxWholeNumber), and the comparison
// is written as a subtraction so that a + b is never computed when it would pass the cap.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    if (b <= 0) return a;
    return a > kMaxWholeNumber - b ? kMaxWholeNumber : a + b;
}

// Negative instants become 0, which the record reads as "never".
std::int64_t clampInstant(EpochMs instant) {
    return std::clamp<std::int64_t>(instant, 0, kMaxWholeNumber);
}

// Only keys accepted by parseDateKey and counts above 0 survive, so every stored value is at least
// 1.
DateCounts normalizeDateCounts(const Json& value) {
    DateCounts result;
    if (!value.is_object()) return result;
    for (const auto& [key, entry] : value.get_ref<const Json::object_t&>()) {
        if (!parseDateKey(key)) continue;
        const std::int64_t count = readCount(entry);
        if (count > 0) result[key] = count;
    }
    while (result.size() > kDaysKeptPerDateMap) result.erase(result.begin());
    // std::map keeps keys ascending, so the trimming loop above erases the lexicographically
    // smallest keys. For zero-padded date keys those are the earliest days; with 731 valid
    // entries, only the first key is dropped.
    return result;
}

// Different spellings of one hour ("7" and "07") land in the same slot, and the member iterated
// later overwrites the earlier one.
HourCounts normalizeHourCounts(const Json& value) {
    HourCounts result{};
    if (!value.is_object()) return result;
    for (const auto& [key, entry] : value.get_ref<const Json::object_t&>()) {
        const std::optional<int> hour = parseHourKey(key);
        if (!hour) continue;
        const std::int64_t count = readCount(entry);
        if (count > 0) result[static_cast<std::size_t>(*hour)] = count;
    }
    return result;
}

// A key that is not in the badge catalogue is skipped. When a key repeats, its first instant is
// kept, so the vector holds unique keys in the order read.
std::vector<UnlockedBadge> normalizeBadges(const Json& value) {
    std::vector<UnlockedBadge> result;
    if (!value.is_object()) return result;
    for (const auto& [key, entry] : value.get_ref<const Json::object_t&>()) {
        if (BadgeCatalogue::find(key) == nullptr) continue;
        // Rounded down before the check, so an entry never turns into 0 ("locked") when stored.
        const std::int64_t unlockedAt = readInstant(entry);
        if (unlockedAt <= 0) continue;
        const std::string& badgeKey = key;
        const bool seen =
            std::any_of(result.begin(), result.end(),
                        [&](const UnlockedBadge& badge) { return badge.key == badgeKey; });
        if (!seen) result.push_back(UnlockedBadge{badgeKey, unlockedAt});
    }
    return result;
}

// Saturating, so a map of huge counts gives kMaxWholeNumber rather than a wrapped negative total.
std::int64_t sumOf(const DateCounts& map) {
    std::int64_t sum = 0;
    for (const auto& [key, count] : map) sum = saturatingAdd(sum, count);
    return sum;
}

Json dateCountsToJson(const DateCounts& map) {
    Json out = Json::object();
    for (const auto& [key, count] : map) appendMember(out, key, count);
    return out;
}

// Writes hours 0 to 23 in ascending order and leaves out zero slots, so an all-zero array becomes
// an empty object.
Json hourCountsToJson(const HourCounts& map) {
    Json out = Json::object();
    for (int hour = 0; hour < 24; ++hour) {
        const std::int64_t count = map[static_cast<std::size_t>(hour)];
        if (count > 0) appendMember(out, hourKey(hour), count);
    }
    return out;
}

}  // namespace

// Linear scan; returns the first entry with a matching key.
std::optional<std::int64_t> StatsRecord::badgeUnlockedAt(std::string_view badgeKey) const {
    for (const UnlockedBadge& badge : unlockedBadges) {
        if (badge.key == badgeKey) return badge.unlockedAtEpochMs;
    }
    return std::nullopt;
}

StatsRecord normalizeStats(const Json& value) {
    StatsRecord out;
    out.dailyBreakCompletionsByDate =
        normalizeDateCounts(memberOrAbsent(value, "dailyBreakCompletionsByDate"));
    out.dailyRoutineCompletionsByDate =
        normalizeDateCounts(memberOrAbsent(value, "dailyRoutineCompletionsByDate"));
    out.breakStartsByHour = normalizeHourCounts(memberOrAbsent(value, "breakStartsByHour"));
    out.breakCompletionsByHour =
        normalizeHourCounts(memberOrAbsent(value, "breakCompletionsByHour"));

    const Json& routines = memberOrAbsent(value, "routineCompletions");
    out.routineCompletions.eyes = readCount(memberOrAbsent(routines, "eyes"));
    out.routineCompletions.hydration = readCount(memberOrAbsent(routines, "hydration"));
    out.routineCompletions.mobility = readCount(memberOrAbsent(routines, "mobility"));
    out.routineCompletions.manual = readCount(memberOrAbsent(routines, "manual"));

    out.totalBreaksStarted = readCount(memberOrAbsent(value, "totalBreaksStarted"));

    // A total below what the daily map proves is raised: a stored 5 with daily entries 3 and 4
    // becomes 7.
    const Json& completed = memberOrAbsent(value, "totalBreaksCompleted");
    out.totalBreaksCompleted =
        std::max(readCount(completed), sumOf(out.dailyBreakCompletionsByDate));
    // The fallback applies only when the member is absent or non-numeric and no daily entry
    // exists. A stored 0 is kept, while a missing value with 12 breaks started becomes 12.
    if (!completed.is_number() && out.dailyBreakCompletionsByDate.empty()) {
        // Older records kept no completion data: every started break counted as completed.
        out.totalBreaksCompleted = std::max(out.totalBreaksCompleted, out.totalBreaksStarted);
    }

    out.totalCompletedBreakSeconds = readCount(memberOrAbsent(value, "totalCompletedBreakSeconds"));

    // eyes 2, hydration 1, mobility 0 and manual 3 give kindsSum 6. The total becomes the largest
    // of that sum, the stored total and the sum of the daily routine map.
    const RoutineCompletions& kinds = out.routineCompletions;
    const std::int64_t kindsSum = saturatingAdd(
        saturatingAdd(saturatingAdd(kinds.eyes, kinds.hydration), kinds.mobility), kinds.manual);
    out.totalRoutinesCompleted =
        std::max({readCount(memberOrAbsent(value, "totalRoutinesCompleted")), kindsSum,
                  sumOf(out.dailyRoutineCompletionsByDate)});

    out.unlockedBadges = normalizeBadges(memberOrAbsent(value, "unlockedBadges"));

    out.lastBreakStartedAtEpochMs = readInstant(memberOrAbsent(value, "lastBreakStartedAtEpochMs"));
    const std::int64_t lastCompleted =
        readInstant(memberOrAbsent(value, "lastBreakCompletedAtEpochMs"));
    // A record with a last start but no last completion shows the start instant as the completion.
    out.lastBreakCompletedAtEpochMs =
        lastCompleted > 0 ? lastCompleted : out.lastBreakStartedAtEpochMs;
    out.lastRoutineCompletedAtEpochMs =
        readInstant(memberOrAbsent(value, "lastRoutineCompletedAtEpochMs"));
    return out;
}

// Goes through JSON so that a record built in code gets the same cleaning, including totals raised
// to the sums of its maps and per-kind counts.
StatsRecord normalizeStats(const StatsRecord& record) {
    return normalizeStats(toJson(record));
}

Json toJson(const StatsRecord& record) {
    const RoutineCompletions& kinds = record.routineCompletions;
    Json routines = Json::object();
    appendMember(routines, "eyes", kinds.eyes);
    appendMember(routines, "hydration", kinds.hydration);
    appendMember(routines, "mobility", kinds.mobility);
    appendMember(routines, "manual", kinds.manual);

    // findMember keeps only the first occurrence of a repeated badge key.
    Json badges = Json::object();
    for (const UnlockedBadge& badge : record.unlockedBadges) {
        if (findMember(badges, badge.key) == nullptr) {
            appendMember(badges, badge.key, badge.unlockedAtEpochMs);
        }
    }

    Json out = Json::object();
    appendMember(out, "totalBreaksStarted", record.totalBreaksStarted);
    appendMember(out, "totalBreaksCompleted", record.totalBreaksCompleted);
    appendMember(out, "totalCompletedBreakSeconds", record.totalCompletedBreakSeconds);
    appendMember(out, "totalRoutinesCompleted", record.totalRoutinesCompleted);
    appendMember(out, "routineCompletions", std::move(routines));
    appendMember(out, "dailyBreakCompletionsByDate",
                 dateCountsToJson(record.dailyBreakCompletionsByDate));
    appendMember(out, "dailyRoutineCompletionsByDate",
                 dateCountsToJson(record.dailyRoutineCompletionsByDate));
    appendMember(out, "breakStartsByHour", hourCountsToJson(record.breakStartsByHour));
    appendMember(out, "breakCompletionsByHour", hourCountsToJson(record.breakCompletionsByHour));
    appendMember(out, "unlockedBadges", std::move(badges));
    appendMember(out, "lastBreakStartedAtEpochMs", record.lastBreakStartedAtEpochMs);
    appendMember(out, "lastBreakCompletedAtEpochMs", record.lastBreakCompletedAtEpochMs);
    appendMember(out, "lastRoutineCompletedAtEpochMs", record.lastRoutineCompletedAtEpochMs);
    return out;
}

std::string hourKey(int hour) {
    return std::to_string(hour);
}

// "  07x" gives 7, "+5" gives 5 and "-0" gives 0, while "24", "-3" and "abc" give nothing.
std::optional<int> parseHourKey(std::string_view key) {
    // The leading digits as a decimal whole number; whatever follows them is ignored.
    const std::string_view text = trimTextStart(key);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int value = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Accumulation stops once value reaches 1000, so long digit runs cannot overflow int.
        // "99999999999" stops at 9999 and is then rejected by the range check.
        if (value < 1000) value = value * 10 + (text[i] - '0');
        ++digits;
        ++i;
    }
    if (digits == 0) return std::nullopt;
    if (negative) value = -value;
    if (value < 0 || value > 23) return std::nullopt;
    return value;
}

void incrementCounter(DateCounts& map, const std::string& key) {
    // try_emplace stores 1 for a new key. An existing entry that is negative restarts at 1 instead
    // of being incremented.
    auto [it, inserted] = map.try_emplace(key, 1);
    if (!inserted) it->second = it->second < 0 ? 1 : saturatingAdd(it->second, 1);
}

void incrementCounter(HourCounts& map, int hour) {
    if (hour < 0 || hour > 23) return;
    std::int64_t& entry = map[static_cast<std::size_t>(hour)];
    entry = entry < 0 ? 1 : saturatingAdd(entry, 1);
}

std::optional<int> recordBreakStarted(StatsRecord& record, EpochMs now) {
    // The hour is looked up only for a positive instant. The total and the last-start instant are
    // updated in either case, with a negative `now` clamped to 0.
    const std::optional<int> hour = now > 0 ? std::optional<int>(localHourAt(now)) : std::nullopt;
    record.totalBreaksStarted = saturatingAdd(record.totalBreaksStarted, 1);
    record.lastBreakStartedAtEpochMs = clampInstant(now);
    if (hour) incrementCounter(record.breakStartsByHour, *hour);
    // The caller passes this hour on to recordBreakCompleted, so a break started at 10:58 and
    // finished at 11:03 counts under hour 10 in both hourly maps.
    return hour;
}

void recordBreakCompleted(StatsRecord& record, EpochMs now, std::int64_t creditedSeconds,
                          std::optional<int> hour) {
    record.totalBreaksCompleted = saturatingAdd(record.totalBreaksCompleted, 1);
    record.totalCompletedBreakSeconds = saturatingAdd(record.totalCompletedBreakSeconds,
                                                      std::max<std::int64_t>(0, creditedSeconds));
    record.lastBreakCompletedAtEpochMs = clampInstant(now);
    if (hour) incrementCounter(record.breakCompletionsByHour, *hour);
    incrementCounter(record.dailyBreakCompletionsByDate, dateKey(now));
    // The counters are updated first, so unlockBadges receives the record with this completion
    // already counted.
    unlockBadges(record, now);
}

bool recordRoutineCompleted(StatsRecord& record, std::string_view kind, EpochMs now) {
    std::int64_t* counter = nullptr;
    if (kind == "eyes") counter = &record.routineCompletions.eyes;
    if (kind == "hydration") counter = &record.routineCompletions.hydration;
    if (kind == "mobility") counter = &record.routineCompletions.mobility;
    // Any other kind, including "manual", returns here before the record is touched.
    if (counter == nullptr) return false;
    *counter = saturatingAdd(*counter, 1);
    record.totalRoutinesCompleted = saturatingAdd(record.totalRoutinesCompleted, 1);
    record.lastRoutineCompletedAtEpochMs = clampInstant(now);
    incrementCounter(record.dailyRoutineCompletionsByDate, dateKey(now));
    unlockBadges(record, now);
    return true;
}

}  // namespace quorvel::model
