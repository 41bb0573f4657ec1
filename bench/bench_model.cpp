// Costs of the state document's save path (normalise + serialise) and load path (parse +
// normalise), and of the achievement summary, for a fresh document and for a large one: two
// years of daily history, every hour, every badge and a custom sound at its size limit. Also
// the load path for a file whose daily history holds far more entries than the app ever keeps.

#include <benchmark/benchmark.h>

#include <string>

#include "model/achievements.h"
#include "model/calendar.h"
#include "model/preferences.h"
#include "model/state_document.h"

namespace quorvel::model {
namespace {

// The single instant every benchmark passes as "now", so the documents built here, their
// normalisation, their loads and the achievement summary all agree on which day is today.
constexpr EpochMs kNow = 1717400000000;  // 2024-06-03

// The edit goes through mergePreferences, the path a user's edit takes. The returned document is
// the normalised one, so the save and load benchmarks start from the form a load would give.
StateDocument largeDocument() {
    StateDocument document = createDefaultStateDocument(kNow);
    const std::string prefix = "data:audio/mpeg;base64,";
    Json edit = Json::object();
    // The prefix "data:audio/mpeg;base64," is 23 characters, so the padding is the limit minus 23
    // 'A's and the whole URL is exactly kCustomSoundDataUrlMaxCharacters long.
    edit["breakReminderCustomSoundDataUrl"] =
        prefix + std::string(kCustomSoundDataUrlMaxCharacters - prefix.size(), 'A');
    edit["breakReminderCustomSoundFileName"] = "a-rather-long-reminder-sound-name.mp3";
    edit["breakReminderSound"] = "custom";
    edit["breakReminderCount"] = 5;
    edit["breakReminderLeadMinutes"] = 15;
    edit["breakReminderExtraLeadMinutes"] = Json::array({12, 9, 5, 2});
    document.preferences = mergePreferences(document.preferences, edit);

    StatsRecord& stats = document.stats;
    const LocalDate today = localDateAt(kNow);
    // i from 0 to 729 walks back 730 days from today, today included. Break counts cycle through
    // 3..7 and routine counts through 2..5, so the entries are not all equal; for example, i = 7
    // gives 5 and 5.
    for (int i = 0; i < 730; ++i) {
        const std::string key = dateKey(addDays(today, -i));
        stats.dailyBreakCompletionsByDate[key] = 3 + i % 5;
        stats.dailyRoutineCompletionsByDate[key] = 2 + i % 4;
    }
    for (int hour = 0; hour < 24; ++hour) {
        stats.breakStartsByHour[static_cast<std::size_t>(hour)] = 100 + hour;
        stats.breakCompletionsByHour[static_cast<std::size_t>(hour)] = 90 + hour;
    }
    stats.totalBreaksStarted = 5000;
    stats.totalBreaksCompleted = 3650;
    stats.totalCompletedBreakSeconds = 3650 * 300;
    stats.routineCompletions = {900, 800, 700, 10};
    stats.totalRoutinesCompleted = 2410;
    // Every catalogue badge is unlocked one second before kNow.
    for (const BadgeDefinition& badge : BadgeCatalogue::all()) {
        stats.unlockedBadges.push_back({std::string(badge.key), kNow - 1000});
    }
    // The last break start, break completion and routine completion fall 10 minutes, 5 minutes and
    // about 3.3 minutes before kNow.
    stats.lastBreakStartedAtEpochMs = kNow - 600'000;
    stats.lastBreakCompletedAtEpochMs = kNow - 300'000;
    stats.lastRoutineCompletedAtEpochMs = kNow - 200'000;
    return normalizeStateDocument(document, kNow);
}

// The length of one serialised text is measured once, after the timed loop, and multiplied by the
// iteration count for the bytes-per-second figure. DoNotOptimize keeps each result from being
// discarded.
void savePath(benchmark::State& state, const StateDocument& document) {
    for (auto _ : state) {
        std::string text = stateDocumentSaveText(document, kNow);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(serializeStateDocument(document).size()));
}

void loadPath(benchmark::State& state, const StateDocument& document) {
    // The text is serialised once before the loop, so only parsing and normalising are timed.
    const std::string text = serializeStateDocument(document);
    for (auto _ : state) {
        StateTextLoad load = stateDocumentFromText(text, kNow);
        benchmark::DoNotOptimize(load);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// A stored text whose stats.dailyBreakCompletionsByDate has `members` distinct dates, written
// compactly so that a million of them stay below the size limit of a readable file.
std::string manyDailyEntriesText(int members) {
    std::string text = R"({"session":{"lastKnownState":"sitting"},"stats":{)"
                       R"("dailyBreakCompletionsByDate":{)";
    // Reserves an estimated 15 characters per entry plus 64 spare, so building a million entries
    // does not keep regrowing the string.
    text.reserve(text.size() + static_cast<std::size_t>(members) * 15 + 64);
    LocalDate date{2000, 1, 1};
    for (int i = 0; i < members; ++i) {
        if (i > 0) text.push_back(',');
        text.push_back('"');
        text.append(dateKey(date));
        text.append("\":");
        // The value cycles '1' to '9' (i = 9 gives '1' again), always a single nonzero digit.
        text.push_back(static_cast<char>('1' + i % 9));
        // Each key is one day after the previous one, so every member is a distinct date.
        date = addDays(date, 1);
    }
    // Closes the daily map, the stats object and the outer object.
    text.append("}}}");
    return text;
}

void BM_LoadPathManyDailyEntries(benchmark::State& state) {
    // state.range(0) is the member count registered below, either 100,000 or 1,000,000.
    const std::string text = manyDailyEntriesText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        StateTextLoad load = stateDocumentFromText(text, kNow);
        benchmark::DoNotOptimize(load);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_SavePathDefault(benchmark::State& state) {
    savePath(state, createDefaultStateDocument(kNow));
}
void BM_SavePathLarge(benchmark::State& state) {
    savePath(state, largeDocument());
}
void BM_LoadPathDefault(benchmark::State& state) {
    loadPath(state, createDefaultStateDocument(kNow));
}
void BM_LoadPathLarge(benchmark::State& state) {
    loadPath(state, largeDocument());
}

// Times normalisation alone, on a document that largeDocument has already normalised once.
void BM_NormalizeLarge(benchmark::State& state) {
    const StateDocument document = largeDocument();
    for (auto _ : state) {
        StateDocument normalized = normalizeStateDocument(document, kNow);
        benchmark::DoNotOptimize(normalized);
    }
}

void BM_SerializeLarge(benchmark::State& state) {
    const StateDocument document = largeDocument();
    for (auto _ : state) {
        std::string text = serializeStateDocument(document);
        benchmark::DoNotOptimize(text);
    }
}

// Times the summary alone over the 730 days of history built in largeDocument.
void BM_AchievementSummary730Days(benchmark::State& state) {
    const StateDocument document = largeDocument();
    for (auto _ : state) {
        AchievementSummary summary = computeAchievementSummary(document.stats, kNow);
        benchmark::DoNotOptimize(summary);
    }
}

BENCHMARK(BM_SavePathDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePathLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPathDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPathLarge)->Unit(benchmark::kMillisecond);
// Registers two runs of the same benchmark, one for each member count.
BENCHMARK(BM_LoadPathManyDailyEntries)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AchievementSummary730Days)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel::model

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
