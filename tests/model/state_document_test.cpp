/*
 * Checks state documents from end to end: normalising the session record member by member, the
 * default first-run document, repairing any input into a complete document, the outcomes of
 * stateDocumentFromText, and the text from stateDocumentSaveText. Fixture files hold the exact
 * expected texts, so any change of layout shows up as a text difference. Loading and saving are
 * tested as a round trip: saved text must read back to the same document and to the same text.
 */
#include "model/state_document.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "model/model_test_support.h"
#include "model/serializer.h"

namespace quorvel::model {
namespace {

using testing::parse;

// The fixed instant passed as now; every fallback timestamp in the expected values equals it.
constexpr EpochMs kDocumentNow = 1717400000000;

// Reads in binary so that bytes compare exactly. A missing file is reported but yields an empty
// string, and the later comparison then fails.
std::string readFixture(const std::string& name) {
    std::ifstream file(std::string(QUORVEL_MODEL_FIXTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing fixture " << name;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

TEST(SessionRecordTest, NormalisationTable) {
    struct Case {
        const char* json;
        SessionRecord expected;
    };
    const double now = static_cast<double>(kDocumentNow);
    // Fields in order: state, start, save stamp, force-quit flag, bypass attempts, onboarding.
    // Only the exact lowercase break is kept, and a break with no flag implies a force quit. An
    // attempt count of 2.9 becomes 2 and -1 becomes 0, and numeric strings such as 7 or a padded
    // 123.25 are read. Timestamps that are not positive numbers fall back to now. Onboarding turns
    // false only for a boolean false.
    const Case cases[] = {
        {"{}", {"sitting", now, now, false, 0, true}},
        {"null", {"sitting", now, now, false, 0, true}},
        {R"({"lastKnownState": "break"})", {"break", now, now, true, 0, true}},
        {R"({"lastKnownState": "break", "wasForceQuitDuringBreak": false})",
         {"break", now, now, false, 0, true}},
        {R"({"lastKnownState": "Break", "wasForceQuitDuringBreak": "yes"})",
         {"sitting", now, now, false, 0, true}},
        {R"({"lastKnownState": "sitting", "wasForceQuitDuringBreak": true})",
         {"sitting", now, now, true, 0, true}},
        {R"({"strictModeBlockedBypassAttempts": 2.9})", {"sitting", now, now, false, 2, true}},
        {R"({"strictModeBlockedBypassAttempts": -1})", {"sitting", now, now, false, 0, true}},
        {R"({"strictModeBlockedBypassAttempts": "lots"})", {"sitting", now, now, false, 0, true}},
        {R"({"strictModeBlockedBypassAttempts": "7"})", {"sitting", now, now, false, 7, true}},
        {R"({"stateStartedAtEpochMs": 0, "lastSavedAtEpochMs": -5})",
         {"sitting", now, now, false, 0, true}},
        {R"({"stateStartedAtEpochMs": "soon", "lastSavedAtEpochMs": [1]})",
         {"sitting", now, now, false, 0, true}},
        {R"({"stateStartedAtEpochMs": 1.5, "lastSavedAtEpochMs": " 123.25 "})",
         {"sitting", 1.5, 123.25, false, 0, true}},
        {R"({"premiumOnboardingCompleted": false})", {"sitting", now, now, false, 0, false}},
        {R"({"premiumOnboardingCompleted": "false"})", {"sitting", now, now, false, 0, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeSessionRecord(parse(c.json), kDocumentNow), c.expected) << c.json;
}

TEST(StateDocumentTest, DefaultDocumentIsAFirstRun) {
    // A created document differs from a normalised one: onboarding is false, marking a first run.
    const StateDocument document = createDefaultStateDocument(kDocumentNow);
    EXPECT_EQ(document.preferences, DEFAULT_PREFERENCES);
    EXPECT_EQ(document.stats, EMPTY_STATS);
    EXPECT_EQ(document.session, (SessionRecord{"sitting", double(kDocumentNow),
                                               double(kDocumentNow), false, 0, false}));
    EXPECT_EQ(serializeStateDocument(document), readFixture("default_state.json"));
}

TEST(StateDocumentTest, AnyShapeNormalisesToACompleteDocument) {
    StateDocument expected = createDefaultStateDocument(kDocumentNow);
    expected.session.premiumOnboardingCompleted = true;  // an existing file is not a first run
    // Non-object roots, an array that wraps a valid object, and sections of the wrong type all
    // fall back to the defaults. The wrapped case shows that the reader does not search inside a
    // wrapper.
    for (const char* text :
         {"{}", "null", "[]", "[{\"preferences\": {\"appTheme\": \"dark\"}}]", "42", R"("state")",
          R"({"preferences": [], "session": "break", "stats": 5})"}) {
        EXPECT_EQ(normalizeStateDocument(parse(text), kDocumentNow), expected) << text;
    }
}

TEST(StateDocumentTest, UnknownTopLevelMembersAreGoneAfterSaving) {
    const StateDocument document = normalizeStateDocument(
        parse(R"({"legacyNotes": "keep me?", "preferences": {"appTheme": "dark"}})"), kDocumentNow);
    const std::string text = stateDocumentSaveText(document, kDocumentNow + 1);
    EXPECT_EQ(text.find("legacyNotes"), std::string::npos);
    const Json saved = parse(text.c_str());
    // Only the three known sections are saved, in the order preferences, session, stats.
    std::vector<std::string> sections;
    for (const auto& [key, value] : saved.items()) sections.push_back(key);
    EXPECT_EQ(sections, (std::vector<std::string>{"preferences", "session", "stats"}));
    EXPECT_EQ(saved["preferences"]["appTheme"], "dark");
}

TEST(StateDocumentTextTest, MessyFileIsRepairedToTheExactTextForm) {
    const StateTextLoad load = stateDocumentFromText(readFixture("messy_state.json"), kDocumentNow);
    ASSERT_EQ(load.status, StateTextStatus::Parsed) << load.error;
    const std::string expected = readFixture("messy_state.normalized.json");
    EXPECT_EQ(serializeStateDocument(load.document), expected);

    // The written form reads back to the same document and text.
    const StateTextLoad reloaded = stateDocumentFromText(expected, kDocumentNow + 5000);
    ASSERT_EQ(reloaded.status, StateTextStatus::Parsed);
    EXPECT_EQ(reloaded.document, load.document);
    EXPECT_EQ(serializeStateDocument(reloaded.document), expected);
}

TEST(StateDocumentTextTest, LoadOutcomes) {
    struct Case {
        std::string text;
        StateTextStatus status;
        bool onboardingCompleted;
    };
    // Empty input and input holding only a byte order mark count as Empty, a first run with
    // onboarding false. Whitespace only, truncated or trailing text and non-UTF-8 bytes are
    // Invalid. Any parsed input, even null, counts as an existing file and sets onboarding true.
    const Case cases[] = {
        {"", StateTextStatus::Empty, false},
        {"\xEF\xBB\xBF", StateTextStatus::Empty, false},
        {"   ", StateTextStatus::Invalid, false},
        {"{", StateTextStatus::Invalid, false},
        {"{\"preferences\": {}} trailing", StateTextStatus::Invalid, false},
        {"{\"session\": \"\xFF\"}", StateTextStatus::Invalid, false},  // not UTF-8
        {"null", StateTextStatus::Parsed, true},
        {"\xEF\xBB\xBF{}", StateTextStatus::Parsed, true},
        {"{}\n", StateTextStatus::Parsed, true},
    };
    for (const Case& c : cases) {
        const StateTextLoad load = stateDocumentFromText(c.text, kDocumentNow);
        EXPECT_EQ(load.status, c.status) << c.text;
        // An error message is set exactly when the status is Invalid.
        EXPECT_EQ(load.error.empty(), c.status != StateTextStatus::Invalid) << c.text;
        EXPECT_EQ(load.document.session.premiumOnboardingCompleted, c.onboardingCompleted)
            << c.text;
        // Every outcome still yields a usable document, with default preferences and the load
        // instant as its save stamp.
        EXPECT_EQ(load.document.preferences, DEFAULT_PREFERENCES) << c.text;
        EXPECT_EQ(load.document.session.lastSavedAtEpochMs, double(kDocumentNow)) << c.text;
    }
}

TEST(StateDocumentTextTest, OverflowingNumbersAreRepairedMemberByMember) {
    // Each non-finite member is repaired on its own and its neighbours stay intact. The infinite
    // interval reads as 0.1, the infinite start falls back to now, and the overflowing date entry
    // is dropped while the finite one stays.
    const StateTextLoad load = stateDocumentFromText(
        R"({"preferences": {"sittingIntervalMinutes": 1e999, "appTheme": "dark"},
            "session": {"stateStartedAtEpochMs": 1e999, "strictModeBlockedBypassAttempts": 4},
            "stats": {"totalBreaksStarted": 12, "totalBreaksCompleted": -1e999,
                      "dailyRoutineCompletionsByDate": {"2024-06-03": 1e400, "2024-06-04": 2}}})",
        kDocumentNow);
    ASSERT_EQ(load.status, StateTextStatus::Parsed) << load.error;
    EXPECT_EQ(load.document.preferences.sittingIntervalMinutes, 0.1);
    EXPECT_EQ(load.document.preferences.appTheme, "dark");
    EXPECT_EQ(load.document.session.stateStartedAtEpochMs, double(kDocumentNow));
    EXPECT_EQ(load.document.session.strictModeBlockedBypassAttempts, 4);
    EXPECT_EQ(load.document.stats.totalBreaksStarted, 12);
    // A number, although not a finite one: the started breaks are not taken as completed.
    EXPECT_EQ(load.document.stats.totalBreaksCompleted, 0);
    EXPECT_EQ(load.document.stats.dailyRoutineCompletionsByDate, (DateCounts{{"2024-06-04", 2}}));
}

TEST(StateDocumentSaveTest, SavingStampsTheSaveInstantAndNormalises) {
    StateDocument document = createDefaultStateDocument(1000);
    document.preferences.sittingIntervalMinutes = 500;  // out of range in memory
    document.preferences.appTheme = "neon";
    document.session.lastKnownState = "paused";
    // Kept to show that saving leaves the caller's document unchanged.
    const StateDocument before = document;

    const std::string first = stateDocumentSaveText(document, kDocumentNow);
    const std::string second = stateDocumentSaveText(document, kDocumentNow + 10000);
    EXPECT_EQ(document, before);

    // The saved text was normalised. The stamp is the save instant and the start 1000 is kept. The
    // unknown state becomes sitting, 500 minutes reads back as 120, and the unknown theme as
    // light.
    const StateTextLoad load = stateDocumentFromText(first, kDocumentNow + 20000);
    ASSERT_EQ(load.status, StateTextStatus::Parsed);
    EXPECT_EQ(load.document.session.lastSavedAtEpochMs, double(kDocumentNow));
    EXPECT_EQ(load.document.session.stateStartedAtEpochMs, 1000);
    EXPECT_EQ(load.document.session.lastKnownState, "sitting");
    EXPECT_EQ(load.document.preferences.sittingIntervalMinutes, 120);
    EXPECT_EQ(load.document.preferences.appTheme, "light");

    // Two saves of the same document differ only in the save instant.
    std::string secondAsFirst = second;
    const std::string laterStamp =
        "\"lastSavedAtEpochMs\": " + std::to_string(kDocumentNow + 10000);
    const std::string earlierStamp = "\"lastSavedAtEpochMs\": " + std::to_string(kDocumentNow);
    // Replacing the later stamp's text with the earlier one must give the first text exactly, with
    // the stamp written as the plain integer std::to_string prints.
    const std::size_t at = secondAsFirst.find(laterStamp);
    ASSERT_NE(at, std::string::npos);
    secondAsFirst.replace(at, laterStamp.size(), earlierStamp);
    EXPECT_EQ(secondAsFirst, first);
}

TEST(StateDocumentSaveTest, LargeCustomSoundSurvivesARoundTrip) {
    StateDocument document = createDefaultStateDocument(kDocumentNow);
    // A data URL of about 3.2 million characters must survive merging, saving and loading without
    // being cut.
    const std::string url = "data:audio/mpeg;base64," + std::string(3'199'000, 'Q');
    document.preferences = mergePreferences(document.preferences,
                                            Json{{"breakReminderCustomSoundDataUrl", url},
                                                 {"breakReminderCustomSoundFileName", "long.mp3"},
                                                 {"breakReminderSound", "custom"}});
    ASSERT_EQ(document.preferences.breakReminderCustomSoundDataUrl, url);
    const StateTextLoad load =
        stateDocumentFromText(stateDocumentSaveText(document, kDocumentNow), kDocumentNow);
    ASSERT_EQ(load.status, StateTextStatus::Parsed);
    EXPECT_EQ(load.document.preferences, document.preferences);
}

}  // namespace
}  // namespace quorvel::model
