/*
 * Checks how preferences are normalised. normalizePreferences takes a JSON candidate or a typed
 * record together with a fallback record. It returns a record whose members are all in range,
 * whose dependent members fit the sitting interval, and whose invalid members come from the
 * fallback. mergePreferences applies a partial edit to a current record, which serves as the
 * fallback. The derived timing helpers turn a record into seconds and reminder leads. A normalised
 * record must stay the same when normalised again and after a JSON round trip, and expected
 * records are written as overrides of the defaults' JSON form.
 */
#include "model/preferences.h"

#include <string>

#include <gtest/gtest.h>

#include "model/model_test_support.h"
#include "model/serializer.h"

namespace quorvel::model {
namespace {

using testing::parse;

// The JSON form of DEFAULT_PREFERENCES with some members replaced.
Json defaultsWith(const char* overrides) {
    // Starts from the serialized defaults, so each case lists only the members it expects to
    // differ.
    Json expected = toJson(DEFAULT_PREFERENCES);
    const Json replacements = parse(overrides);
    for (const auto& [key, value] : replacements.items()) {
        // A misspelt override key is reported, instead of quietly adding a member to the expected
        // JSON.
        EXPECT_NE(findMember(expected, key), nullptr) << "not a preference: " << key;
        expected[key] = value;
    }
    return expected;
}

struct NormalizeCase {
    const char* name;
    const char* candidate;
    const char* expectedOverrides;  // members that differ from the defaults
};

class NormalizePreferencesTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizePreferencesTest, AgainstDefaults) {
    const NormalizeCase& c = GetParam();
    // The whole record is compared through its JSON dump, so an unexpected change to a member the
    // case does not list also fails.
    const Preferences result = normalizePreferences(parse(c.candidate), DEFAULT_PREFERENCES);
    EXPECT_EQ(toJson(result).dump(), defaultsWith(c.expectedOverrides).dump()) << c.candidate;
}

// The sitting interval is 0.1 or a whole number of minutes from 1 to 120. Zero, negatives,
// non-numbers and values that round to 0 give 0.1; null keeps the fallback. The reminder count
// runs from 1 to 5 but is at most the sitting interval, and the lead is raised to at least the
// count, so count 3 lifts lead 1 to 3. The legacy repeat count is used only when the count is
// absent or null. Enumerations must match exactly, booleans come only from JSON booleans, and
// colors must be # followed by six hex digits.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizePreferencesTest,
    ::testing::Values(
        NormalizeCase{"EmptyObject", "{}", "{}"}, NormalizeCase{"NotAnObject", "[1, 2]", "{}"},
        NormalizeCase{"Text", R"("sittingIntervalMinutes")", "{}"},
        NormalizeCase{"UnknownAndLegacyMembersDropped",
                      R"({"foo": 1, "breakReminderRepeatCount": 1, "sittingIntervalMinutes": 55})",
                      "{}"},
        // Sitting interval: 0.1 or a whole number 1 to 120; the caps follow it.
        NormalizeCase{"SittingZero", R"({"sittingIntervalMinutes": 0})",
                      R"({"sittingIntervalMinutes": 0.1, "breakReminderLeadMinutes": 1,
                          "manualBreakStartThresholdMinutes": 1})"},
        NormalizeCase{"SittingNegative", R"({"sittingIntervalMinutes": -5})",
                      R"({"sittingIntervalMinutes": 0.1, "breakReminderLeadMinutes": 1,
                          "manualBreakStartThresholdMinutes": 1})"},
        NormalizeCase{"SittingRoundsToZero", R"({"sittingIntervalMinutes": 0.4})",
                      R"({"sittingIntervalMinutes": 0.1, "breakReminderLeadMinutes": 1,
                          "manualBreakStartThresholdMinutes": 1})"},
        NormalizeCase{"SittingNotANumber", R"({"sittingIntervalMinutes": "soon"})",
                      R"({"sittingIntervalMinutes": 0.1, "breakReminderLeadMinutes": 1,
                          "manualBreakStartThresholdMinutes": 1})"},
        NormalizeCase{"SittingHalfRoundsUp", R"({"sittingIntervalMinutes": 0.5})",
                      R"({"sittingIntervalMinutes": 1, "breakReminderLeadMinutes": 1,
                          "manualBreakStartThresholdMinutes": 1})"},
        NormalizeCase{"SittingHalfway", R"({"sittingIntervalMinutes": 54.5})", "{}"},
        NormalizeCase{"SittingText", R"({"sittingIntervalMinutes": " 45 "})",
                      R"({"sittingIntervalMinutes": 45})"},
        NormalizeCase{"SittingAboveRange", R"({"sittingIntervalMinutes": 500})",
                      R"({"sittingIntervalMinutes": 120})"},
        NormalizeCase{"SittingNullTakesFallback", R"({"sittingIntervalMinutes": null})", "{}"},
        NormalizeCase{"BreakLength", R"({"breakLengthMinutes": 30.4})",
                      R"({"breakLengthMinutes": 30})"},
        NormalizeCase{"BreakLengthZero", R"({"breakLengthMinutes": false})",
                      R"({"breakLengthMinutes": 0.1})"},
        // Reminder rules.
        NormalizeCase{"CountRaisesLead",
                      R"({"breakReminderCount": 3, "breakReminderLeadMinutes": 1})",
                      R"({"breakReminderCount": 3, "breakReminderLeadMinutes": 3,
                          "breakReminderExtraLeadMinutes": [2, 1]})"},
        NormalizeCase{
            "CountAboveFive", R"({"breakReminderCount": 7})",
            R"({"breakReminderCount": 5, "breakReminderExtraLeadMinutes": [4, 3, 2, 1]})"},
        NormalizeCase{"CountLimitedByShortSitting",
                      R"({"breakReminderCount": 7, "sittingIntervalMinutes": 3})",
                      R"({"sittingIntervalMinutes": 3, "breakReminderCount": 3,
                          "breakReminderLeadMinutes": 3, "breakReminderExtraLeadMinutes": [2, 1],
                          "manualBreakStartThresholdMinutes": 3})"},
        NormalizeCase{"LegacyRepeatCount", R"({"breakReminderRepeatCount": 2})",
                      R"({"breakReminderCount": 2, "breakReminderExtraLeadMinutes": [4]})"},
        NormalizeCase{"LegacyCountWhenCountIsNull",
                      R"({"breakReminderCount": null, "breakReminderRepeatCount": "3"})",
                      R"({"breakReminderCount": 3, "breakReminderExtraLeadMinutes": [4, 3]})"},
        NormalizeCase{"CountWinsOverLegacy",
                      R"({"breakReminderCount": 2, "breakReminderRepeatCount": 4})",
                      R"({"breakReminderCount": 2, "breakReminderExtraLeadMinutes": [4]})"},
        NormalizeCase{"CountNotANumberIsOne", R"({"breakReminderCount": "many"})", "{}"},
        NormalizeCase{"LeadAboveCap", R"({"breakReminderLeadMinutes": 45})",
                      R"({"breakReminderLeadMinutes": 30})"},
        NormalizeCase{"ExtraLeadsClampedAndFilled",
                      R"({"breakReminderCount": 3, "breakReminderExtraLeadMinutes": [10, 1]})",
                      R"({"breakReminderCount": 3, "breakReminderExtraLeadMinutes": [4, 1]})"},
        NormalizeCase{"ExtraLeadsNotAList",
                      R"({"breakReminderCount": 3, "breakReminderExtraLeadMinutes": "4,3"})",
                      R"({"breakReminderCount": 3, "breakReminderExtraLeadMinutes": [4, 3]})"},
        NormalizeCase{"ExtraLeadsDroppedForOneReminder",
                      R"({"breakReminderExtraLeadMinutes": [4, 3]})", "{}"},
        // Other numeric members.
        NormalizeCase{"EnforcedMinimumBelowRange", R"({"minimumEnforcedBreakSeconds": 10})", "{}"},
        NormalizeCase{"EnforcedMinimumAboveRange", R"({"minimumEnforcedBreakSeconds": 100000})",
                      R"({"minimumEnforcedBreakSeconds": 86400})"},
        NormalizeCase{"ThresholdAboveThirty", R"({"manualBreakStartThresholdMinutes": 99})",
                      R"({"manualBreakStartThresholdMinutes": 30})"},
        NormalizeCase{"Volumes", R"({"breakReminderVolumePercent": 100.5,
                                     "voiceGuidanceVolumePercent": -3, "voiceGuidanceRatePercent": 10})",
                      R"({"breakReminderVolumePercent": 100, "voiceGuidanceVolumePercent": 0,
                          "voiceGuidanceRatePercent": 60})"},
        // Enumerations and booleans keep the fallback for anything unlisted.
        NormalizeCase{
            "EnumerationsExact",
            R"({"breakReminderSound": "bell", "preferredBreakRoutine": "routines.mobility",
                          "smartBreakPersonalizationMode": "challenge", "voiceGuidanceEngine": "offline_piper",
                          "voiceGuidanceOfflineVoicePack": "cora", "voiceGuidancePreferredGender": "male",
                          "appTheme": "dark"})",
            R"({"breakReminderSound": "bell", "preferredBreakRoutine": "routines.mobility",
                          "smartBreakPersonalizationMode": "challenge", "voiceGuidanceEngine": "offline_piper",
                          "voiceGuidanceOfflineVoicePack": "cora", "voiceGuidancePreferredGender": "male",
                          "appTheme": "dark"})"},
        NormalizeCase{"EnumerationsCaseAndUnknown",
                      R"({"breakReminderSound": "Bell", "preferredBreakRoutine": "eyes",
                          "appTheme": " dark", "voiceGuidanceOfflineVoicePack": 3})",
                      "{}"},
        NormalizeCase{
            "BooleansOnlyFromBooleans",
            R"({"strictMode": "true", "breakReminderEnabled": 0, "voiceGuidanceEnabled": true,
                          "startOnStartup": true})",
            R"({"voiceGuidanceEnabled": true, "startOnStartup": true})"},
        // Texts.
        NormalizeCase{"VoiceUriTrimmed", R"({"voiceGuidancePreferredVoiceUri": "  urn:voice  "})",
                      R"({"voiceGuidancePreferredVoiceUri": "urn:voice"})"},
        NormalizeCase{"VersionPrefixRemoved", R"({"updateSkippedVersion": " v1.2.3 "})",
                      R"({"updateSkippedVersion": "1.2.3"})"},
        NormalizeCase{"VersionCapitalPrefix", R"({"updateSkippedVersion": "V2.0"})",
                      R"({"updateSkippedVersion": "2.0"})"},
        NormalizeCase{"VersionOneGroup", R"({"updateSkippedVersion": "1"})", "{}"},
        NormalizeCase{"VersionFiveGroups", R"({"updateSkippedVersion": "1.2.3.4.5"})", "{}"},
        NormalizeCase{"ColorTrimmedCaseKept", R"({"timerTextColor": " #AbCdEf "})",
                      R"({"timerTextColor": "#AbCdEf"})"},
        NormalizeCase{"ColorShortFormAndWord",
                      R"({"timerTextColor": "#abc", "compactTimerTextColor": "red"})", "{}"},
        NormalizeCase{"LastCheckedRoundedDown", R"({"updateLastCheckedAtEpochMs": 12.9})",
                      R"({"updateLastCheckedAtEpochMs": 12})"},
        NormalizeCase{"LastCheckedNegative", R"({"updateLastCheckedAtEpochMs": -5})", "{}"},
        NormalizeCase{"LastCheckedText", R"({"updateLastCheckedAtEpochMs": "1700000000000"})",
                      R"({"updateLastCheckedAtEpochMs": 1700000000000})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Invalid members fall back one at a time, and the fallback values are normalised themselves,
// which is why the file name comes out trimmed. The count of 3 is inherited but the list is not,
// so the list is filled below the default lead of 5.
TEST(NormalizePreferencesFallbackTest, MissingAndInvalidMembersTakeTheFallback) {
    Preferences fallback;
    fallback.sittingIntervalMinutes = 30;
    fallback.appTheme = "dark";
    fallback.updateLastCheckedAtEpochMs = 5000;
    fallback.updateSkippedVersion = "3.1";
    fallback.timerTextColor = "#000000";
    fallback.voiceGuidancePreferredVoiceUri = "urn:a";
    fallback.breakReminderCustomSoundFileName = "  chime.mp3 ";
    fallback.breakReminderExtraLeadMinutes = {2, 1};  // never used: the list is not inherited
    fallback.breakReminderCount = 3;

    const Preferences result = normalizePreferences(
        parse(
            R"({"sittingIntervalMinutes": null, "appTheme": "blue", "updateSkippedVersion": "latest",
                  "timerTextColor": 12, "voiceGuidancePreferredVoiceUri": false,
                  "breakReminderCustomSoundFileName": null})"),
        fallback);
    EXPECT_EQ(result.sittingIntervalMinutes, 30);
    EXPECT_EQ(result.appTheme, "dark");
    EXPECT_EQ(result.updateLastCheckedAtEpochMs, 5000);  // absent key
    EXPECT_EQ(result.updateSkippedVersion, "3.1");
    EXPECT_EQ(result.timerTextColor, "#000000");
    EXPECT_EQ(result.voiceGuidancePreferredVoiceUri, "urn:a");
    EXPECT_EQ(result.breakReminderCustomSoundFileName, "chime.mp3");
    EXPECT_EQ(result.breakReminderCount, 3);
    EXPECT_EQ(result.breakReminderExtraLeadMinutes, (std::vector<int>{4, 3}));  // largest allowed

    // null is 0 for the last check instant, not "missing".
    EXPECT_EQ(normalizePreferences(parse(R"({"updateLastCheckedAtEpochMs": null})"), fallback)
                  .updateLastCheckedAtEpochMs,
              0);
    // Unlike null, text that is not a number is rejected, so the fallback's 5000 is kept.
    EXPECT_EQ(normalizePreferences(parse(R"({"updateLastCheckedAtEpochMs": "soon"})"), fallback)
                  .updateLastCheckedAtEpochMs,
              5000);
    // An empty text clears the skipped version rather than falling back.
    EXPECT_EQ(normalizePreferences(parse(R"({"updateSkippedVersion": "  "})"), fallback)
                  .updateSkippedVersion,
              "");
}

// A data URL must start with data:audio/, be longer than that prefix, and have at most the limit
// in characters after trimming. A non-blank invalid value takes the fallback, and a blank one
// clears the sound. atLimit is the 11-character prefix plus the 12-character "mpeg;base64," plus
// filler up to the limit exactly.
TEST(NormalizePreferencesTextTest, CustomSoundDataUrlLimits) {
    const std::string prefix = "data:audio/";
    const std::string atLimit =
        prefix + "mpeg;base64," +
        std::string(kCustomSoundDataUrlMaxCharacters - prefix.size() - 12, 'A');
    ASSERT_EQ(atLimit.size(), kCustomSoundDataUrlMaxCharacters);
    const std::string overLimit = atLimit + "A";

    // The candidate holds only the data URL member, so every other member comes from the fallback.
    auto normalizeUrl = [](const std::string& url,
                           const Preferences& fallback = DEFAULT_PREFERENCES) {
        Json candidate = Json::object();
        candidate["breakReminderCustomSoundDataUrl"] = url;
        return normalizePreferences(candidate, fallback).breakReminderCustomSoundDataUrl;
    };
    EXPECT_EQ(normalizeUrl(prefix), "");  // exactly the prefix is too short
    EXPECT_EQ(normalizeUrl(prefix + "x"), prefix + "x");
    EXPECT_EQ(normalizeUrl(atLimit), atLimit);
    EXPECT_EQ(normalizeUrl(overLimit), "");
    EXPECT_EQ(normalizeUrl("  " + prefix + "wav;base64,AAAA \n"), prefix + "wav;base64,AAAA");
    EXPECT_EQ(normalizeUrl("data:image/png;base64,AAAA"), "");
    // Characters, not bytes, count towards the limit.
    const std::string multiByte = prefix + std::string(20, 'A') + "\u00e9";
    EXPECT_EQ(normalizeUrl(multiByte), multiByte);

    Preferences withSound;
    withSound.breakReminderCustomSoundDataUrl = prefix + "ogg;base64,BBBB";
    EXPECT_EQ(normalizeUrl("not a data url", withSound), withSound.breakReminderCustomSoundDataUrl);
    EXPECT_EQ(normalizeUrl(" \t ", withSound), "");  // an empty text removes the sound
}

// File names are trimmed and then cut to 160 characters.
TEST(NormalizePreferencesTextTest, CustomSoundFileNameIsCutToWholeCharacters) {
    auto normalizeName = [](const std::string& name) {
        Json candidate = Json::object();
        candidate["breakReminderCustomSoundFileName"] = name;
        return normalizePreferences(candidate, DEFAULT_PREFERENCES)
            .breakReminderCustomSoundFileName;
    };
    EXPECT_EQ(normalizeName(std::string(200, 'n')), std::string(160, 'n'));
    EXPECT_EQ(normalizeName("  song.mp3  "), "song.mp3");

    // 159 two-byte characters and then more: the cut never splits a character.
    std::string accented;
    // 170 two-byte characters: cutting at 160 characters keeps 320 bytes, not 160.
    for (int i = 0; i < 170; ++i) accented += "\u00e9";
    const std::string cut = normalizeName(accented);
    EXPECT_EQ(characterCount(cut), 160u);
    EXPECT_EQ(cut.size(), 320u);

    // A cut that ends in a space stays stable when normalised again.
    const std::string spaced = std::string(159, 'a') + " " + std::string(40, 'b');
    // Trimming also runs after the cut: 160 characters ending in a space lose that space, so
    // normalising again changes nothing.
    const std::string once = normalizeName(spaced);
    EXPECT_EQ(once, std::string(159, 'a'));
    EXPECT_EQ(normalizeName(once), once);
}

// One normalizeExtraLeads case: the raw list, the reminder count, the main lead in minutes, and
// the expected extras, of which there are count − 1.
struct ExtraLeadsCase {
    const char* list;
    int count;
    int lead;
    std::vector<int> expected;
};

class NormalizeExtraLeadsTest : public ::testing::TestWithParam<ExtraLeadsCase> {};

// Extras must be strictly decreasing, below the main lead, and leave one whole minute for each
// later reminder. Numbers are rounded and clamped into that window: with lead 5 and count 5, the
// first extra is always 4. A non-number element, or a list that is not an array, takes the largest
// allowed value, so [[3], {}] with lead 10 gives [9, 8]. Null reads as 0 and is raised to its
// floor.
TEST_P(NormalizeExtraLeadsTest, StrictlyDecreasingWithRoomForTheRest) {
    const ExtraLeadsCase& c = GetParam();
    EXPECT_EQ(normalizeExtraLeads(parse(c.list), c.count, c.lead), c.expected) << c.list;
}

INSTANTIATE_TEST_SUITE_P(Table, NormalizeExtraLeadsTest,
                         ::testing::Values(ExtraLeadsCase{"[]", 1, 5, {}},
                                           ExtraLeadsCase{"[]", 3, 5, {4, 3}},
                                           ExtraLeadsCase{"[10, 1]", 3, 5, {4, 1}},
                                           ExtraLeadsCase{"[1, 1, 1, 1]", 5, 5, {4, 3, 2, 1}},
                                           ExtraLeadsCase{"[9, 9, 9, 9]", 5, 5, {4, 3, 2, 1}},
                                           ExtraLeadsCase{"[null, \"x\"]", 3, 5, {2, 1}},
                                           ExtraLeadsCase{"[\"20\", 10.5, 2]", 4, 30, {20, 11, 2}},
                                           ExtraLeadsCase{"{\"0\": 3}", 3, 10, {9, 8}},
                                           ExtraLeadsCase{"[[3], {}]", 3, 10, {9, 8}},
                                           ExtraLeadsCase{"[-4, 0]", 3, 10, {2, 1}}));

// The typed overload applies the same window; an empty list with count 4 and lead 6 is filled with
// 5, 4, 3.
TEST(NormalizeExtraLeadsTest, TypedListFollowsTheSameRules) {
    EXPECT_EQ(normalizeExtraLeads(std::vector<int>{10, 1}, 3, 5), (std::vector<int>{4, 1}));
    EXPECT_EQ(normalizeExtraLeads(std::vector<int>{}, 4, 6), (std::vector<int>{5, 4, 3}));
}

// Halves round towards positive infinity, so −2.5 gives −2. The largest double below 0.5 stays 0,
// where adding 0.5 in double arithmetic would give 1. Bounds are doubles, and NaN or infinity
// gives the lower bound.
TEST(ClampRoundedTest, RoundsHalvesUpAndClamps) {
    EXPECT_EQ(clampRounded(2.5, 1, 5), 3);
    EXPECT_EQ(clampRounded(-2.5, -5, 5), -2);
    EXPECT_EQ(clampRounded(0.49999999999999994, 0, 5), 0);
    EXPECT_EQ(clampRounded(9, 1, 5), 5);
    EXPECT_EQ(clampRounded(0.4, 0.1, 120), 0.1);
    EXPECT_EQ(clampRounded(std::numeric_limits<double>::quiet_NaN(), 60, 140), 60);
    EXPECT_EQ(clampRounded(std::numeric_limits<double>::infinity(), 60, 140), 60);
}

// The defaults are 55 minutes of sitting, a 5-minute break, one reminder 5 minutes ahead and a
// 10-minute threshold. With a 0.1-minute interval, a request for 4 reminders becomes one, and the
// lead and threshold stay at one whole minute although the interval is 6 s.
TEST(DerivedTimingTest, DefaultsAndShortestInterval) {
    EXPECT_EQ(sittingSeconds(DEFAULT_PREFERENCES), 3300);
    EXPECT_EQ(breakSeconds(DEFAULT_PREFERENCES), 300);
    EXPECT_EQ(reminderLeadMinutes(DEFAULT_PREFERENCES), (std::vector<int>{5}));
    EXPECT_EQ(reminderLeadSeconds(DEFAULT_PREFERENCES), (std::vector<std::int64_t>{300}));
    EXPECT_EQ(manualBreakThresholdSeconds(DEFAULT_PREFERENCES), 600);

    const Preferences shortest =
        normalizePreferences(parse(R"({"sittingIntervalMinutes": 0.1, "breakLengthMinutes": 0.1,
                                       "breakReminderCount": 4, "manualBreakStartThresholdMinutes": 20})"),
                             DEFAULT_PREFERENCES);
    EXPECT_EQ(shortest.breakReminderCount, 1);
    EXPECT_EQ(shortest.breakReminderLeadMinutes, 1);
    EXPECT_TRUE(shortest.breakReminderExtraLeadMinutes.empty());
    EXPECT_EQ(shortest.manualBreakStartThresholdMinutes, 1);
    EXPECT_EQ(sittingSeconds(shortest), 6);
    EXPECT_EQ(breakSeconds(shortest), 6);
    EXPECT_EQ(reminderLeadSeconds(shortest), (std::vector<std::int64_t>{60}));
    EXPECT_EQ(manualBreakThresholdSeconds(shortest), 60);
}

// Relaxed enforcement switches the minimum off. Otherwise the stored value is used, but never less
// than 60 s.
TEST(DerivedTimingTest, EnforcedMinimumDependsOnRelaxedEnforcement) {
    for (const int seconds : {60, 61, 600, 86400}) {
        Preferences preferences;
        preferences.minimumEnforcedBreakSeconds = seconds;
        EXPECT_EQ(enforcedMinimumBreakSeconds(preferences, true), 0);
        EXPECT_EQ(enforcedMinimumBreakSeconds(preferences, false), seconds);
    }
    Preferences belowFloor;
    belowFloor.minimumEnforcedBreakSeconds = 5;  // not normalised: still at least a minute
    EXPECT_EQ(enforcedMinimumBreakSeconds(belowFloor, false), 60);
}

// The main lead comes first, followed by the extras in order.
TEST(DerivedTimingTest, ReminderLeadsFromTheRecord) {
    const Preferences three =
        normalizePreferences(parse(R"({"breakReminderCount": 3, "breakReminderLeadMinutes": 10,
                  "breakReminderExtraLeadMinutes": [8, 2]})"),
                             DEFAULT_PREFERENCES);
    EXPECT_EQ(reminderLeadMinutes(three), (std::vector<int>{10, 8, 2}));
    EXPECT_EQ(reminderLeadSeconds(three), (std::vector<std::int64_t>{600, 480, 120}));

    // A record edited in memory past its caps is re-derived against the sitting interval.
    Preferences stale = three;
    // The helpers clamp again instead of trusting the record. With a 3-minute interval, count 5
    // gives leads of 3, 2 and 1 minutes, and the 10-minute threshold becomes 3 minutes, or 180 s.
    stale.sittingIntervalMinutes = 3;
    stale.breakReminderCount = 5;
    stale.manualBreakStartThresholdMinutes = 10;
    EXPECT_EQ(reminderLeadMinutes(stale), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(manualBreakThresholdSeconds(stale), 180);
}

// A shorter sitting interval pulls the lead down from 5 and the threshold down from 10 to 3, while
// unrelated members such as the theme and volume are kept.
TEST(MergePreferencesTest, EditedSittingIntervalPullsDependentValues) {
    Preferences current = DEFAULT_PREFERENCES;
    current.appTheme = "dark";
    current.breakReminderVolumePercent = 40;
    const Preferences merged = mergePreferences(current, parse(R"({"sittingIntervalMinutes": 3})"));

    Preferences expected = current;
    expected.sittingIntervalMinutes = 3;
    expected.breakReminderLeadMinutes = 3;
    expected.manualBreakStartThresholdMinutes = 3;
    EXPECT_EQ(merged, expected);
}

// The current record is the fallback, so invalid values, null, unknown members, and a candidate
// that is not an object all leave it unchanged.
TEST(MergePreferencesTest, InvalidEditsKeepCurrentValues) {
    Preferences current = DEFAULT_PREFERENCES;
    current.appTheme = "dark";
    current.breakReminderCustomSoundDataUrl = "data:audio/wav;base64,AAAA";
    current.breakReminderCustomSoundFileName = "tone.wav";
    current.updateSkippedVersion = "1.4.0";
    current.breakLengthMinutes = 10;

    const Preferences merged = mergePreferences(
        current, parse(R"({"appTheme": "sepia", "breakReminderCustomSoundDataUrl": "hello",
                           "updateSkippedVersion": "latest", "breakLengthMinutes": null,
                           "unknownMember": 1})"));
    EXPECT_EQ(merged, current);
    EXPECT_EQ(mergePreferences(current, parse("[1]")), current);
    EXPECT_EQ(mergePreferences(current, parse("null")), current);
}

// For these three members an empty text is a valid edit and clears the value instead of falling
// back.
TEST(MergePreferencesTest, EmptyTextsClearSoundAndSkippedVersion) {
    Preferences current = DEFAULT_PREFERENCES;
    current.breakReminderCustomSoundDataUrl = "data:audio/wav;base64,AAAA";
    current.breakReminderCustomSoundFileName = "tone.wav";
    current.updateSkippedVersion = "1.4.0";

    const Preferences merged = mergePreferences(
        current,
        parse(R"({"breakReminderCustomSoundDataUrl": "", "breakReminderCustomSoundFileName": "",
                           "updateSkippedVersion": ""})"));
    EXPECT_EQ(merged.breakReminderCustomSoundDataUrl, "");
    EXPECT_EQ(merged.breakReminderCustomSoundFileName, "");
    EXPECT_EQ(merged.updateSkippedVersion, "");
}

// Raising the count keeps the existing extras and adds the next free value below them, here 2.
// Lowering it to 1 removes the extras.
TEST(MergePreferencesTest, ReminderScheduleEdits) {
    const Preferences three = mergePreferences(
        DEFAULT_PREFERENCES, parse(R"({"breakReminderCount": 3, "breakReminderLeadMinutes": 12,
                                       "breakReminderExtraLeadMinutes": [7, 3]})"));
    EXPECT_EQ(reminderLeadMinutes(three), (std::vector<int>{12, 7, 3}));
    // Only the count changes: the current list is laid under the edit and re-clamped.
    const Preferences four = mergePreferences(three, parse(R"({"breakReminderCount": 4})"));
    EXPECT_EQ(reminderLeadMinutes(four), (std::vector<int>{12, 7, 3, 2}));
    const Preferences one = mergePreferences(four, parse(R"({"breakReminderCount": 1})"));
    EXPECT_EQ(reminderLeadMinutes(one), (std::vector<int>{12}));
    EXPECT_TRUE(one.breakReminderExtraLeadMinutes.empty());
}

// Normalising a normalised record against itself, against the defaults, or after writing and
// reparsing its JSON text must return the same record. The instant 1e300 is stored as
// kMaxWholeNumber.
TEST(NormalizePreferencesTest, NormalisedRecordsAreFixedPoints) {
    const Preferences edited = normalizePreferences(
        parse(R"({"sittingIntervalMinutes": 0.1, "breakLengthMinutes": 0.1, "appTheme": "dark",
                  "breakReminderCustomSoundDataUrl": "data:audio/wav;base64,AAAA",
                  "updateSkippedVersion": "v9.9", "updateLastCheckedAtEpochMs": 1e300})"),
        DEFAULT_PREFERENCES);
    const Preferences many = normalizePreferences(
        parse(
            R"({"sittingIntervalMinutes": 120, "breakReminderCount": 5, "breakReminderLeadMinutes": 30,
                  "breakReminderExtraLeadMinutes": [20, 19, 5, 2], "manualBreakStartThresholdMinutes": 30})"),
        DEFAULT_PREFERENCES);
    for (const Preferences& p : {edited, many}) {
        EXPECT_EQ(normalizePreferences(p, p), p);
        EXPECT_EQ(normalizePreferences(p, DEFAULT_PREFERENCES), p);
        EXPECT_EQ(normalizePreferences(*parseJsonText(toJsonText(toJson(p))), DEFAULT_PREFERENCES),
                  p);
    }
    EXPECT_EQ(edited.updateLastCheckedAtEpochMs, kMaxWholeNumber);
    EXPECT_EQ(many.breakReminderExtraLeadMinutes, (std::vector<int>{20, 19, 5, 2}));
}

// The typed and JSON paths must agree for each record, whether it is passed as an lvalue, as a
// temporary copy, or through toJson.
TEST(NormalizePreferencesTest, TypedRecordsFollowTheJsonRules) {
    Preferences fallback;
    fallback.breakReminderCustomSoundDataUrl = "data:audio/ogg;base64,FALLBACK";
    fallback.updateSkippedVersion = "2.0";
    auto with = [](auto change) {
        Preferences p;
        change(p);
        return p;
    };
    const Preferences records[] = {
        with([](Preferences& p) {
            p.breakReminderCustomSoundDataUrl = "data:audio/wav;base64,AAAA";
        }),
        with([](Preferences& p) {
            p.breakReminderCustomSoundDataUrl = " data:audio/wav;base64,AA \n";
        }),
        with([](Preferences& p) { p.breakReminderCustomSoundDataUrl = "not a data url"; }),
        with([](Preferences& p) { p.breakReminderCustomSoundDataUrl = "   "; }),
        with([](Preferences& p) {
            p.sittingIntervalMinutes = 500;
            p.breakReminderCount = 9;
            p.breakReminderLeadMinutes = 0;
            p.breakReminderExtraLeadMinutes = {9, 9, 9, 9, 9, 9};
            p.appTheme = "sepia";
            p.timerTextColor = " #abcdef ";
            p.updateSkippedVersion = "v1.0";
            p.breakReminderCustomSoundFileName = std::string(200, 'x');
            p.updateLastCheckedAtEpochMs = -4;
        }),
    };
    for (const Preferences& record : records) {
        const Preferences typed = normalizePreferences(record, fallback);
        EXPECT_EQ(typed, normalizePreferences(toJson(record), fallback));
        EXPECT_EQ(normalizePreferences(Preferences(record), fallback), typed);
    }
    // The leading space and trailing newline are trimmed, and the base64 body is kept.
    EXPECT_EQ(normalizePreferences(records[1], fallback).breakReminderCustomSoundDataUrl,
              "data:audio/wav;base64,AA");
    EXPECT_EQ(normalizePreferences(records[2], fallback).breakReminderCustomSoundDataUrl,
              fallback.breakReminderCustomSoundDataUrl);
    EXPECT_EQ(normalizePreferences(records[3], fallback).breakReminderCustomSoundDataUrl, "");
}

// Only the exact text "dark" gives the dark class; "Dark", empty text and anything else give
// light. The inactive class is always the opposite one.
TEST(ThemeTest, OnlyDarkIsDark) {
    EXPECT_EQ(themeClassName("dark"), "theme-dark");
    EXPECT_EQ(inactiveThemeClassName("dark"), "theme-light");
    for (const char* other : {"light", "Dark", "", "sepia"}) {
        EXPECT_EQ(themeClassName(other), "theme-light") << other;
        EXPECT_EQ(inactiveThemeClassName(other), "theme-dark") << other;
    }
}

}  // namespace
}  // namespace quorvel::model
