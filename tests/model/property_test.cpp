// Generated documents with random types in every member: normalising never throws, and a
// normalised document is a fixed point of save and load.

#include <algorithm>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "model/achievements.h"
#include "model/calendar.h"
#include "model/serializer.h"
#include "model/state_document.h"

namespace quorvel::model {
namespace {

// Fixed instant passed as the current time to the first normalisation of each document; the reload
// in the test runs one day later, at kNow + 86'400'000 ms.
constexpr EpochMs kNow = 1717400000000;

// Keys that keyed() may fill with random values, each independently present with a 55% chance, so
// documents mix known preference members with missing ones.
const char* const kPreferenceKeys[] = {"sittingIntervalMinutes",
                                       "breakLengthMinutes",
                                       "minimumEnforcedBreakSeconds",
                                       "breakMotivationEnabled",
                                       "breakReminderEnabled",
                                       "breakReminderLeadMinutes",
                                       "breakReminderCount",
                                       "breakReminderRepeatCount",
                                       "breakReminderExtraLeadMinutes",
                                       "manualBreakStartEnabled",
                                       "manualBreakStartThresholdMinutes",
                                       "breakReminderVolumePercent",
                                       "breakReminderSound",
                                       "breakReminderCustomSoundDataUrl",
                                       "breakReminderCustomSoundFileName",
                                       "preferredBreakRoutine",
                                       "smartBreakPersonalizationEnabled",
                                       "smartBreakPersonalizationMode",
                                       "voiceGuidanceEnabled",
                                       "voiceGuidanceEngine",
                                       "voiceGuidanceOfflineVoicePack",
                                       "voiceGuidanceAutoReadBreakIntro",
                                       "voiceGuidancePreferredVoiceUri",
                                       "voiceGuidancePreferredGender",
                                       "voiceGuidanceRatePercent",
                                       "voiceGuidanceVolumePercent",
                                       "appTheme",
                                       "strictMode",
                                       "startOnStartup",
                                       "updateAutoCheckEnabled",
                                       "updateLastCheckedAtEpochMs",
                                       "updateSkippedVersion",
                                       "timerTextColor",
                                       "compactTimerTextColor"};

// Session members fed through keyed(), in the same way as the preference keys.
const char* const kSessionKeys[] = {
    "lastKnownState",          "stateStartedAtEpochMs",           "lastSavedAtEpochMs",
    "wasForceQuitDuringBreak", "strictModeBlockedBypassAttempts", "premiumOnboardingCompleted"};

// Scalar stats members, filled by keyed() before the map members are added.
const char* const kStatsScalarKeys[] = {
    "totalBreaksStarted",           "totalBreaksCompleted",      "totalCompletedBreakSeconds",
    "totalRoutinesCompleted",       "lastBreakStartedAtEpochMs", "lastBreakCompletedAtEpochMs",
    "lastRoutineCompletedAtEpochMs"};

// Stats members that stats() fills with objects of generated keys, or occasionally with an
// arbitrary value.
const char* const kStatsMapKeys[] = {
    "routineCompletions", "dailyBreakCompletionsByDate", "dailyRoutineCompletionsByDate",
    "breakStartsByHour",  "breakCompletionsByHour",      "unlockedBadges"};

// String pool used by text() in four of its six cases, both as values and as object keys: padded
// and non-finite number spellings, version-like and colour-like strings, data-URL prefixes,
// non-ASCII whitespace, invalid and unpadded dates, and badge and routine names.
const char* const kTexts[] = {"",
                              " ",
                              "12",
                              " 7.5 ",
                              "-3",
                              "0.1",
                              "54.5",
                              "1e3",
                              "1e999",
                              "-1e999",
                              "1e-999",
                              "NaN",
                              "Infinity",
                              "-Infinity",
                              "0x1A",
                              "true",
                              "null",
                              "break",
                              "Break",
                              "sitting",
                              "dark",
                              "light",
                              "bell",
                              "custom",
                              "soft-chime",
                              "routines.eyes",
                              "aurora",
                              "offline_piper",
                              "female",
                              "recovery",
                              "v1.2.3",
                              "V2.0",
                              " v0.5.1 ",
                              "1.2.3.4.5",
                              "1",
                              "v",
                              "#AbCdEf",
                              " #123456 ",
                              "#abc",
                              "red",
                              "data:audio/",
                              "data:audio/wav;base64,AAAA",
                              " data:audio/x \t",
                              "data:image/png;base64,AA",
                              "\u00a0 42 \u3000",
                              "caf\u00e9",
                              "\U0001F600",
                              "\"quoted\"",
                              "\\",
                              "\n\t",
                              "\ufeff",
                              "07",
                              "24",
                              "-0",
                              " 5",
                              "9h",
                              "2024-02-29",
                              "2024-02-30",
                              "2024-2-3",
                              "first_break_completed",
                              "weekly_dual_goal",
                              "perfect_week",
                              "eyes",
                              "hydration",
                              "mobility",
                              "manual"};

// Builds random JSON documents from one seeded mt19937_64; every helper draws from the same
// engine, so the sequence of documents depends on the exact order of calls, including the edit()
// call made after each document().
class DocumentGenerator {
public:
    explicit DocumentGenerator(std::uint64_t seed) : rng_(seed) {}

    Json document() {
        // In 10% of documents the whole input is an arbitrary value from value(0), which may be a
        // scalar, an array or an object with unrelated keys.
        if (chance(10)) return value(0);
        Json doc = Json::object();
        std::vector<std::string> order = {"preferences", "session", "stats"};
        // Shuffling varies the order in which the sections are inserted; each section is then
        // skipped 10% of the time or replaced by an arbitrary value 10% of the time.
        std::shuffle(order.begin(), order.end(), rng_);
        for (const std::string& section : order) {
            if (chance(10)) continue;
            if (section == "preferences") doc[section] = chance(10) ? value(0) : preferences();
            if (section == "session") doc[section] = chance(10) ? value(0) : keyed(kSessionKeys);
            if (section == "stats") doc[section] = chance(10) ? value(0) : stats();
        }
        // A stray top-level key with a random name is added to 30% of documents.
        if (chance(30)) doc[text()] = value(0);
        return doc;
    }

    Json preferences() {
        Json p = keyed(kPreferenceKeys);
        // In 40% of cases the extra lead list is replaced by an array of 0 to 6 entries, mostly
        // numbers but sometimes values of depth 2, which can still be small arrays or objects.
        if (chance(40)) {
            Json list = Json::array();
            const int n = pick(7);
            for (int i = 0; i < n; ++i) list.push_back(chance(70) ? number() : value(2));
            p["breakReminderExtraLeadMinutes"] = list;
        }
        return p;
    }

    // An edit is 10% an arbitrary value and otherwise a partial preference object shaped like the
    // generated ones.
    Json edit() { return chance(10) ? value(1) : keyed(kPreferenceKeys); }

private:
    bool chance(int percent) { return pick(100) < percent; }
    // Uniform over 0 to n - 1 inclusive, so n must be at least 1; chance(p) is therefore true with
    // probability p/100.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    template <std::size_t N>
    const char* any(const char* const (&items)[N]) {
        return items[pick(static_cast<int>(N))];
    }

    template <std::size_t N>
    Json keyed(const char* const (&keys)[N]) {
        Json object = Json::object();
        for (const char* key : keys) {
            // Values start at depth 1, so they nest at most two further levels before value() is
            // limited to scalars.
            if (chance(55)) object[key] = value(1);
        }
        if (chance(20)) object[text()] = value(1);
        return object;
    }

    Json stats() {
        Json s = keyed(kStatsScalarKeys);
        for (const char* key : kStatsMapKeys) {
            // Each map member is absent 15% of the time, and 10% of the remaining cases hold an
            // arbitrary value instead of an object.
            if (chance(15)) continue;
            if (chance(10)) {
                s[key] = value(1);
                continue;
            }
            Json map = Json::object();
            // In 5% of maps there are 900 draws to push the maps towards the kDaysKeptPerDateMap
            // limit; repeated keys overwrite, so a map may hold fewer than n entries.
            const int n = chance(5) ? 900 : pick(40);
            for (int i = 0; i < n; ++i) map[mapKey()] = chance(80) ? number() : value(2);
            s[key] = map;
        }
        return s;
    }

    std::string mapKey() {
        // Five cases with the default covering two, so 40% of keys are free text and 20% each are
        // dates, small numbers or badge keys.
        switch (pick(5)) {
            case 0: {
                // Offsets of 0 to 1199 days from a fixed start give well-formed date keys spread
                // over more than three years.
                const LocalDate date = addDays({2022, 1, 1}, pick(1200));
                return dateKey(date);
            }
            case 1:
                // Numeric keys from 0 to 29.
                return std::to_string(pick(30));
            case 2:
                // Indices 0 to 8, so this relies on the catalogue holding at least nine badges.
                return BadgeCatalogue::all()[static_cast<std::size_t>(pick(9))].key.data();
            default:
                return text();
        }
    }

    Json number() {
        switch (pick(12)) {
            case 0:
                // Integers from -50 to 149, including negatives and zero.
                return pick(200) - 50;
            case 1:
                return std::uniform_real_distribution<double>(-200, 200)(rng_);
            case 2:
                // Values from 0 to 99.75 in steps of 0.25; for example pick returning 30 gives
                // 7.5.
                return static_cast<double>(pick(400)) / 4.0;  // halves and quarters
            case 3:
                return 0.1;
            case 4:
                return 1e300 * (chance(50) ? 1 : -1);
            case 5:
                return 1e-300;
            case 6:
                // The smallest positive subnormal double.
                return 5e-324;
            case 7:
                // Above the int64 range, so it can only be held as an unsigned integer.
                return std::numeric_limits<std::uint64_t>::max();
            case 8:
                return std::numeric_limits<std::int64_t>::min();
            case 9:
                // Instants within 1e12 ms of a fixed value near kNow, which can land before or
                // after the current time.
                return 1717400000000.0 + std::uniform_real_distribution<double>(-1e12, 1e12)(rng_);
            case 10:
                // Whole numbers at kMaxWholeNumber and up to three above it.
                return static_cast<double>(kMaxWholeNumber) + pick(4);
            default:
                return pick(10);
        }
    }

    std::string text() {
        switch (pick(6)) {
            case 0: {
                std::string s;
                const int n = pick(40);
                // Printable ASCII only, from 0x20 (space) to 0x7E.
                for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(0x20 + pick(95)));
                return s;
            }
            case 1: {
                static const char* const pieces[] = {
                    "a", "\u00e9", "\u20ac", "\U0001F600", " ", "\u2003", "\x01", "\"", "\\", "\n"};
                std::string s;
                // Mixes one- to four-byte UTF-8 sequences with control, quote, backslash and
                // newline characters; 3% of strings have 20000 pieces to exceed length limits such
                // as the 160-character file name.
                const int n = chance(3) ? 20000 : pick(300);
                for (int i = 0; i < n; ++i) s += any(pieces);
                return s;
            }
            default:
                return any(kTexts);
        }
    }

    Json value(int depth) {
        // From depth 3 on only the four scalar kinds can be chosen, which bounds recursion.
        const int kind = pick(depth >= 3 ? 4 : 6);
        switch (kind) {
            case 0:
                return nullptr;
            case 1:
                return chance(50);
            case 2:
                return number();
            case 3:
                return text();
            case 4: {
                Json array = Json::array();
                const int n = pick(4);
                for (int i = 0; i < n; ++i) array.push_back(value(depth + 1));
                return array;
            }
            default: {
                Json object = Json::object();
                const int n = pick(4);
                // Repeated random keys overwrite, so an object may end up with fewer than n
                // members.
                for (int i = 0; i < n; ++i) object[text()] = value(depth + 1);
                return object;
            }
        }
    }

    std::mt19937_64 rng_;
};

// Checks the lead-time invariants: the list is the main lead followed by the extras, its length
// equals breakReminderCount, it is strictly decreasing, and it ends at 1 or more. The first lead
// is at most the sitting interval clamped to [1, 30]; for example an interval of 45 gives a bound
// of 30, and 0.5 gives 1.
void expectValidPreferences(const Preferences& p) {
    const std::vector<int> leads = reminderLeadMinutes(p);
    EXPECT_EQ(leads.size(), static_cast<std::size_t>(p.breakReminderCount));
    EXPECT_EQ(leads.front(), p.breakReminderLeadMinutes);
    EXPECT_TRUE(std::equal(leads.begin() + 1, leads.end(), p.breakReminderExtraLeadMinutes.begin(),
                           p.breakReminderExtraLeadMinutes.end()));
    for (std::size_t i = 1; i < leads.size(); ++i) EXPECT_LT(leads[i], leads[i - 1]);
    EXPECT_GE(leads.back(), 1);
    EXPECT_LE(leads.front(), std::max(1.0, std::min(30.0, p.sittingIntervalMinutes)));
    // The limit is counted with characterCount rather than in bytes.
    EXPECT_LE(characterCount(p.breakReminderCustomSoundFileName), 160u);
}

// Every date key must parse, every daily count must be positive, both date maps must stay within
// kDaysKeptPerDateMap, and each unlocked badge must exist in the catalogue with a positive unlock
// time.
void expectValidStats(const StatsRecord& s) {
    EXPECT_LE(s.dailyBreakCompletionsByDate.size(), kDaysKeptPerDateMap);
    EXPECT_LE(s.dailyRoutineCompletionsByDate.size(), kDaysKeptPerDateMap);
    std::int64_t dailySum = 0;
    for (const auto& [key, count] : s.dailyBreakCompletionsByDate) {
        EXPECT_TRUE(parseDateKey(key)) << key;
        EXPECT_GT(count, 0);
        dailySum += count;
    }
    // The sum is capped with kMaxWholeNumber because many large daily counts can add up to more
    // than the capped total.
    EXPECT_GE(s.totalBreaksCompleted, std::min(dailySum, kMaxWholeNumber));
    for (const UnlockedBadge& badge : s.unlockedBadges) {
        EXPECT_NE(BadgeCatalogue::find(badge.key), nullptr);
        EXPECT_GT(badge.unlockedAtEpochMs, 0);
    }
}

TEST(StateDocumentPropertyTest, NormalisedDocumentsAreFixedPointsOfSaveAndLoad) {
    // The fixed seed makes runs repeatable, and SCOPED_TRACE reports the failing document index.
    DocumentGenerator generator(0x51A7E5EEDULL);
    constexpr int kDocuments = 3000;
    for (int i = 0; i < kDocuments; ++i) {
        const Json input = generator.document();
        SCOPED_TRACE("document " + std::to_string(i));

        StateDocument first;
        // A throw stops the whole test here, because ASSERT returns from the test body.
        ASSERT_NO_THROW(first = normalizeStateDocument(input, kNow));
        expectValidPreferences(first.preferences);
        expectValidStats(first.stats);

        const std::string text = serializeStateDocument(first);
        const std::optional<Json> reread = parseJsonText(text);
        // Serialised output must always parse back; the first 500 characters are shown on failure.
        ASSERT_TRUE(reread.has_value()) << text.substr(0, 500);
        // A later load at a different instant changes nothing: every instant was already valid.
        const StateDocument second = normalizeStateDocument(*reread, kNow + 86'400'000);
        ASSERT_EQ(second, first) << text.substr(0, 2000);
        // Reserialising the reloaded document must reproduce the text byte for byte, not just an
        // equal value.
        ASSERT_EQ(serializeStateDocument(second), text);
        // Normalising an already normalised document at the original instant must change nothing.
        ASSERT_EQ(normalizeStateDocument(first, kNow), first);

        Preferences merged;
        // The edit is drawn after the document, so it also advances the generator that later
        // documents come from.
        const Json edit = generator.edit();
        ASSERT_NO_THROW(merged = mergePreferences(first.preferences, edit));
        expectValidPreferences(merged);
        // Normalising the merged preferences must return them unchanged, whether the second
        // argument is the merged preferences themselves or DEFAULT_PREFERENCES.
        ASSERT_EQ(normalizePreferences(merged, merged), merged);
        ASSERT_EQ(normalizePreferences(merged, DEFAULT_PREFERENCES), merged);
    }
}

}  // namespace
}  // namespace quorvel::model
