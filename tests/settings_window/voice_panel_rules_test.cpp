// The voice guidance group's rules: friendly names, the voice choice, availability and notes.

#include "settings_window/voice_panel_rules.h"
#include "model/preferences.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <ostream>

using namespace quorvel;
using namespace quorvel::settings_window;
using guidance::SystemVoice;
using guidance::VoiceDescription;

namespace {

// Builds a described voice. The fifth SystemVoice field is true for every voice in these tests.
VoiceDescription voice(const QString& uri, const QString& name, const QString& lang,
                       const QString& gender, bool isDefault = false, bool natural = false) {
    return {SystemVoice{uri, name, lang, isDefault, true}, natural, gender};
}

// The key the friendly name hash is taken over: uri, name and language joined by '|'.
QString keyOf(const VoiceDescription& v) {
    return v.voice.uri + QLatin1Char('|') + v.voice.name + QLatin1Char('|') + v.voice.lang;
}

// A voice whose key lands on `index` of its gender's list: the uri is searched for.
VoiceDescription voiceAtIndex(quint32 index, const QString& name, const QString& gender) {
    // Tries uris numbered 0, 1, 2, … until the key's hash modulo 8 equals `index`. Only the uri
    // changes, so the name, language and gender stay as given.
    for (int n = 0;; ++n) {
        VoiceDescription v = voice(QStringLiteral("urn:voice:%1:%2").arg(name).arg(n), name,
                                   QStringLiteral("en-US"), gender);
        if (friendlyNameHash(keyOf(v)) % 8 == index) return v;
    }
}

// ---- the hash -----------------------------------------------------------------------------------

struct HashCase {
    // A key and the hash it must produce.
    QString key;
    quint32 hash;
};

// Names each parameter by its key in gtest output.
void PrintTo(const HashCase& c, std::ostream* os) {
    *os << c.key.toStdString();
}

class FriendlyNameHashTest : public ::testing::TestWithParam<HashCase> {};

TEST_P(FriendlyNameHashTest, Is31HashOverCodePointsAtEachUnit) {
    EXPECT_EQ(friendlyNameHash(GetParam().key), GetParam().hash);
}

// The hash multiplies by 31 and adds each UTF-16 unit in 32-bit unsigned arithmetic: "ab" is 97·31
// + 98 = 3105. At the first unit of a surrogate pair the whole code point is added, and at the
// second unit its own value.
INSTANTIATE_TEST_SUITE_P(
    Keys, FriendlyNameHashTest,
    ::testing::Values(
        HashCase{QString(), 0u}, HashCase{QStringLiteral("a"), 97u},
        HashCase{QStringLiteral("ab"), 97u * 31 + 98},
        // Wraps around modulo 2^32.
        HashCase{
            QStringLiteral("urn:moz-tts:speechd:English%20(America)?en|English (America)|en-US"),
            3836125426u},
        // U+1F600: the whole code point at the first unit, 0xDE00 at the second.
        HashCase{QString::fromUtf8("\xF0\x9F\x98\x80"), 0x1F600u * 31 + 0xDE00},
        HashCase{QString::fromUtf8("voice|Nova \xF0\x9F\x98\x80|en"), 3666962011u},
        // A lone surrogate counts as its own value.
        HashCase{QString(QChar(0xD83D)), 0xD83Du},
        HashCase{QString(QChar(0xDE00)) + QChar(0xD83D), 0xDE00u * 31 + 0xD83D}));

// ---- friendly names -----------------------------------------------------------------------------

TEST(FriendlyVoiceNames, VoicesOnTheSameNameAreNumberedInListOrder) {
    // All six land on index 2, so each gender picks the same entry and the names clash.
    const VoiceDescription first = voiceAtIndex(2, QStringLiteral("Zira"), "female");
    const VoiceDescription second = voiceAtIndex(2, QStringLiteral("Hazel"), "female");
    const VoiceDescription third = voiceAtIndex(2, QStringLiteral("Susan"), "female");
    const VoiceDescription male = voiceAtIndex(2, QStringLiteral("David"), "male");
    const VoiceDescription other = voiceAtIndex(2, QStringLiteral("Narrator"), "unknown");
    // An empty gender goes to the same list as "unknown", which is why it becomes "Jamie 2".
    const VoiceDescription otherTwo = voiceAtIndex(2, QStringLiteral("Robot"), "");

    // The genders are interleaved, yet each name is numbered by its order in this list: Zira, then
    // Hazel, then Susan for Emma.
    const auto names = friendlyVoiceNames({first, male, second, other, third, otherTwo});
    // The result is keyed by voice uri.
    const std::map<QString, QString> expected = {
        {first.voice.uri, "Emma"}, {second.voice.uri, "Emma 2"}, {third.voice.uri, "Emma 3"},
        {male.voice.uri, "Liam"},  {other.voice.uri, "Jamie"},   {otherTwo.voice.uri, "Jamie 2"},
    };
    EXPECT_EQ(names, expected);
}

TEST(FriendlyVoiceNames, TheNameIsTheEntryAtTheHashOfUriNameAndLanguage) {
    // The uris are searched for the documented key landing on each list's last entry; a key
    // formed otherwise would most likely land elsewhere.
    const VoiceDescription female = voiceAtIndex(7, QStringLiteral("Zira"), "female");
    // Index 7 is the last entry of each gender's list.
    const VoiceDescription male = voiceAtIndex(7, QStringLiteral("David"), "male");
    const VoiceDescription other = voiceAtIndex(7, QStringLiteral("Narrator"), "unknown");
    const auto names = friendlyVoiceNames({female, male, other});
    EXPECT_EQ(names.at(female.voice.uri), "Sofia");
    EXPECT_EQ(names.at(male.voice.uri), "Ryan");
    EXPECT_EQ(names.at(other.voice.uri), "Taylor");

    // A known voice key, pinned.
    const VoiceDescription speechd =
        voice("urn:moz-tts:speechd:English%20(America)?en", "English (America)", "en-US", "male");
    EXPECT_EQ(friendlyVoiceNames({speechd}).at(speechd.voice.uri), "Liam");  // 3836125426 % 8 == 2
}

// ---- the voice choice ---------------------------------------------------------------------------

QStringList values(const VoiceChoice& choice) {
    // Collects each entry's value in order; the first entry, the system default, has an empty
    // value.
    QStringList out;
    for (const VoiceChoiceEntry& e : choice.entries) out << e.value;
    return out;
}

// A caption is the friendly name, then " (language)" when the language is not empty, then "
// [Natural]", then " (Default)". The fourth entry field holds "System voice: " and the voice's own
// name.
TEST(VoiceChoiceCaptions, ShowLanguageNaturalAndDefaultMarks) {
    const std::vector<VoiceDescription> voices = {
        voice("v-natural", "Aria Online (Natural)", "en-US", "female", true, true),
        voice("v-nolang", "Zira", "", "female"),
        voice("v-plain", "Hazel", "en-GB", "female"),
        voice("v-default", "David", "", "male", true),
    };
    // The names are computed separately so the captions can be checked without pinning which name
    // the hash chooses.
    const auto names = friendlyVoiceNames(voices);
    const VoiceChoice choice = rebuildVoiceChoice(voices, QString(), "any", true);
    ASSERT_EQ(choice.entries.size(), 5u);
    // With no wanted voice, the default entry comes first and stays selected.
    EXPECT_EQ(choice.entries[0], (VoiceChoiceEntry{"", "System default voice", "Ari", QString()}));
    const auto n = [&](const char* uri) { return names.at(QString::fromLatin1(uri)); };
    EXPECT_EQ(choice.entries[1],
              (VoiceChoiceEntry{"v-natural", n("v-natural") + " (en-US) [Natural] (Default)",
                                n("v-natural"), "System voice: Aria Online (Natural)"}));
    EXPECT_EQ(choice.entries[2],
              (VoiceChoiceEntry{"v-nolang", n("v-nolang"), n("v-nolang"), "System voice: Zira"}));
    EXPECT_EQ(choice.entries[3], (VoiceChoiceEntry{"v-plain", n("v-plain") + " (en-GB)",
                                                   n("v-plain"), "System voice: Hazel"}));
    EXPECT_EQ(choice.entries[4], (VoiceChoiceEntry{"v-default", n("v-default") + " (Default)",
                                                   n("v-default"), "System voice: David"}));
    EXPECT_EQ(choice.selected, 0);

    // Once guidance is unavailable, the first entry's caption changes. With no voices at all it is
    // the only entry.
    EXPECT_EQ(rebuildVoiceChoice(voices, QString(), "any", false).entries[0].caption,
              "Voice guidance unavailable");
    EXPECT_EQ(rebuildVoiceChoice({}, QString(), "any", false).entries.size(), 1u);
}

// Both voices land on Emma, so the clash numbering shows up in the captions and friendly names.
TEST(VoiceChoiceCaptions, TwoVoicesOnTheSameFemaleNameAreEmmaAndEmma2) {
    const std::vector<VoiceDescription> voices = {
        voiceAtIndex(2, QStringLiteral("Zira"), "female"),
        voiceAtIndex(2, QStringLiteral("Hazel"), "female")};
    const VoiceChoice choice = rebuildVoiceChoice(voices, QString(), "female", true);
    ASSERT_EQ(choice.entries.size(), 3u);
    EXPECT_EQ(choice.entries[1].caption, "Emma (en-US)");
    EXPECT_EQ(choice.entries[2].caption, "Emma 2 (en-US)");
    EXPECT_EQ(choice.entries[2].friendlyName, "Emma 2");
}

// One voice of each kind: female, male and unknown.
const std::vector<VoiceDescription> kMixedVoices = {
    voice("f1", "Zira", "en-US", "female"), voice("m1", "David", "en-US", "male"),
    voice("f2", "Hazel", "en-GB", "female"), voice("u1", "Narrator", "en-US", "unknown")};
const std::vector<VoiceDescription> kFemaleVoices = {voice("f1", "Zira", "en-US", "female"),
                                                     voice("f2", "Hazel", "en-GB", "female")};
// Voice lists are held by pointer in the cases below, so they must outlive the tests.
const std::vector<VoiceDescription> kNoVoices;

struct ChoiceCase {
    const char* label;
    const std::vector<VoiceDescription>* voices;
    const char* style;
    const char* wanted;
    // Never includes the leading system default entry; the test adds "" itself.
    QStringList shown;  // values after the system default entry
    // The value of the entry expected to be selected; "" is the system default.
    const char* selected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.label;
}

class VoiceChoiceSelectionTest : public ::testing::TestWithParam<ChoiceCase> {};

// The selected index is checked to be in range before it is used to index the entries.
TEST_P(VoiceChoiceSelectionTest, ShowsTheStyleAndKeepsTheWantedVoice) {
    const ChoiceCase& c = GetParam();
    const VoiceChoice choice =
        rebuildVoiceChoice(*c.voices, QString::fromLatin1(c.wanted), c.style, true);
    EXPECT_EQ(values(choice), QStringList{""} + c.shown);
    ASSERT_GE(choice.selected, 0);
    ASSERT_LT(choice.selected, static_cast<int>(choice.entries.size()));
    EXPECT_EQ(choice.entries[choice.selected].value, c.selected);
}

// A gender style keeps only that gender and selects its first voice, while "any" keeps the default
// entry. A wanted voice stays selected while it is listed, and otherwise the default wins. When no
// voice matches the style, all voices are listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceChoiceSelectionTest,
    ::testing::Values(
        ChoiceCase{
            "any lists all, default kept", &kMixedVoices, "any", "", {"f1", "m1", "f2", "u1"}, ""},
        ChoiceCase{"any keeps the wanted voice",
                   &kMixedVoices,
                   "any",
                   "m1",
                   {"f1", "m1", "f2", "u1"},
                   "m1"},
        ChoiceCase{
            "female filters and picks its first", &kMixedVoices, "female", "", {"f1", "f2"}, "f1"},
        ChoiceCase{"male filters and picks its first", &kMixedVoices, "male", "", {"m1"}, "m1"},
        ChoiceCase{
            "wanted voice of the style stays", &kMixedVoices, "female", "f2", {"f1", "f2"}, "f2"},
        ChoiceCase{"wanted voice filtered out falls back to default",
                   &kMixedVoices,
                   "male",
                   "f2",
                   {"m1"},
                   ""},
        ChoiceCase{"unknown wanted voice falls back to default",
                   &kMixedVoices,
                   "any",
                   "gone",
                   {"f1", "m1", "f2", "u1"},
                   ""},
        ChoiceCase{"an unknown style reads as any",
                   &kMixedVoices,
                   "robot",
                   "",
                   {"f1", "m1", "f2", "u1"},
                   ""},
        ChoiceCase{"only female voices: male lists all, picks the first",
                   &kFemaleVoices,
                   "male",
                   "",
                   {"f1", "f2"},
                   "f1"},
        ChoiceCase{"only female voices: male keeps the chosen voice",
                   &kFemaleVoices,
                   "male",
                   "f2",
                   {"f1", "f2"},
                   "f2"}));

// With no voices only the default entry exists, so index 0 is the only choice.
TEST(VoiceChoiceSelection, NoVoicesSelectsTheDefaultEntryForAnyStyle) {
    EXPECT_EQ(rebuildVoiceChoice({}, QString(), "male", true).selected, 0);
    EXPECT_EQ(rebuildVoiceChoice({}, QStringLiteral("f1"), "any", true).selected, 0);
}

// ---- voice rules --------------------------------------------------------------------------------

const QString kFolder = QStringLiteral("C:\\Users\\me\\AppData\\Roaming\\Quorvel\\offline-voice");

// Every field is default: no folder, no answer yet and no check running, the state before the pack
// status is first known.
PackState unknownPack() {
    return {};
}
// The fields are the install folder, whether the pack is installed (empty until answered) and
// whether a check is running.
PackState installedPack() {
    return {kFolder, true, false};
}
PackState missingPack(const QString& folder = kFolder) {
    return {folder, false, false};
}

// The names of the result's flags that are on, in declaration order.
QString flags(const VoiceRulesResult& r) {
    QStringList on;
    const std::pair<bool, const char*> all[] = {
        {r.enabledChecked, "checked"},
        {r.enabledAvailable, "available"},
        {r.packRowVisible, "packRow"},
        {r.systemRowsVisible, "systemRows"},
        {r.packChoiceEnabled, "packChoice"},
        {r.autoReadEnabled, "autoRead"},
        {r.rateEnabled, "rate"},
        {r.volumeEnabled, "volume"},
        {r.calmPresetEnabled, "calm"},
        {r.systemPreviewEnabled, "systemTry"},
        {r.styleEnabled, "style"},
        {r.voiceEnabled, "voice"},
        {r.offlinePreviewEnabled, "offlineTry"},
        {r.downloadPackEnabled, "download"},
        {r.openFolderEnabled, "openFolder"},
        {r.refreshEnabled, "refresh"},
    };
    for (const auto& [value, name] : all) {
        if (value) on << QString::fromLatin1(name);
    }
    return on.join(QLatin1Char(' '));
}

struct RulesCase {
    const char* label;
    bool checked;
    const char* engine;
    bool supported;
    PackState pack;
    const char* style;
    const std::vector<VoiceDescription>* voices;
    QString flags;
    QString status;
};

void PrintTo(const RulesCase& c, std::ostream* os) {
    *os << c.label;
}

class VoiceRulesTest : public ::testing::TestWithParam<RulesCase> {};

TEST_P(VoiceRulesTest, ComputeAvailabilityRowsAndStatus) {
    const RulesCase& c = GetParam();
    // The last input field turns on the download address, which keeps downloadPackEnabled on in
    // every case.
    const VoiceRulesResult r =
        runVoiceRules({c.checked, c.engine, c.supported, c.pack, c.style, c.voices, true});
    EXPECT_EQ(flags(r), c.flags);
    EXPECT_EQ(r.status, c.status);
}

const QString kOff =
    QStringLiteral("Voice guidance is off. Enable it above to use read-aloud during breaks.");
const QString kOfflineOn = QStringLiteral(
    "Offline voice is on. Breaks are read aloud with the chosen voice pack, without an internet "
    "connection.");
// The folder shown ends in "\\tts", following packFolderShown, because kFolder uses backslashes.
const QString kPackMissingAt =
    QStringLiteral("Offline pack not installed yet. Download it and extract to: ") + kFolder +
    QStringLiteral("\\tts");
const QString kPackMissingNoFolder =
    QStringLiteral("Offline pack not installed yet. Use the download/open-folder actions below.");
// Every flag that applies to the system engine when guidance is on, supported and has voices.
const QString kSystemAll = QStringLiteral(
    "checked available systemRows autoRead rate volume calm systemTry style voice "
    "download openFolder refresh");

// With the offline engine the checkbox is cleared only once a check says the pack is missing. A
// missing folder turns off openFolder, and a running check turns off refresh. When guidance is
// off, only the availability, row and pack-action flags stay on, plus offlineTry when the pack is
// installed.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceRulesTest,
    ::testing::Values(
        // System engine.
        RulesCase{"system on", true, "system", true, installedPack(), "any", &kFemaleVoices,
                  kSystemAll, ""},
        RulesCase{"system on, male style, only female voices", true, "system", true,
                  installedPack(), "male", &kFemaleVoices, kSystemAll,
                  "No male voice matches were detected. A default voice will be used instead."},
        RulesCase{"system on, female style matched", true, "system", true, installedPack(),
                  "female", &kFemaleVoices, kSystemAll, ""},
        RulesCase{"system off, male style: only the off note", false, "system", true,
                  installedPack(), "male", &kFemaleVoices,
                  "available systemRows download openFolder refresh", kOff},
        RulesCase{"system without voices", true, "system", true, installedPack(), "male",
                  &kNoVoices, kSystemAll,
                  "No local voices detected yet. Open this panel again after voices finish "
                  "loading."},
        RulesCase{"system without a voice list", false, "system", true, installedPack(), "any",
                  nullptr, "available systemRows download openFolder refresh",
                  "No local voices detected yet. Open this panel again after voices finish "
                  "loading."},
        RulesCase{"system unsupported", true, "system", false, installedPack(), "any",
                  &kFemaleVoices, "checked systemRows download openFolder refresh",
                  "Voice guidance is unavailable on this system. Web Speech support was not "
                  "detected."},
        // The pack's state does not touch the system engine's checkbox.
        RulesCase{"an unknown engine is the system engine", true, "bogus", true, missingPack(),
                  "any", &kFemaleVoices, kSystemAll, ""},
        // Offline engine.
        RulesCase{"offline on, pack installed", true, "offline_piper", true, installedPack(),
                  "male", &kNoVoices,
                  "checked available packRow packChoice autoRead rate volume calm systemTry "
                  "offlineTry download openFolder refresh",
                  kOfflineOn},
        RulesCase{"offline off, pack installed: offline try stays", false, "offline_piper", true,
                  installedPack(), "any", &kFemaleVoices,
                  "available packRow packChoice offlineTry download openFolder refresh", kOff},
        RulesCase{"offline, pack missing: cleared and disabled", true, "offline_piper", true,
                  missingPack(), "any", &kFemaleVoices,
                  "packRow packChoice download openFolder refresh", kPackMissingAt},
        RulesCase{"offline, pack missing without folder", true, "offline_piper", true,
                  missingPack(QString()), "any", &kFemaleVoices,
                  "packRow packChoice download refresh", kPackMissingNoFolder},
        RulesCase{"offline before the first answer keeps the checkbox", true, "offline_piper", true,
                  unknownPack(), "any", &kFemaleVoices,
                  "checked packRow packChoice autoRead rate volume calm systemTry download "
                  "refresh",
                  kPackMissingNoFolder},
        RulesCase{"offline while a check runs", true, "offline_piper", true,
                  PackState{kFolder, true, true}, "any", &kFemaleVoices,
                  "checked available packRow packChoice autoRead rate volume calm systemTry "
                  "offlineTry download openFolder",
                  kOfflineOn},
        RulesCase{"offline unsupported", true, "offline_piper", false, installedPack(), "any",
                  &kFemaleVoices,
                  "checked packRow packChoice offlineTry download openFolder refresh",
                  "The offline voice engine is unavailable on this device. It needs the desktop "
                  "app and a working audio output."}));

TEST(VoiceRules, PackActionsFollowTheDownloadAddressAndTheFolder) {
    // The last field is false here, so downloading the pack starts out disabled.
    VoiceRulesInput input{true,  "offline_piper", true, installedPack(),
                          "any", &kFemaleVoices,  false};
    EXPECT_FALSE(runVoiceRules(input).downloadPackEnabled);
    input.downloadConfigured = true;
    EXPECT_TRUE(runVoiceRules(input).downloadPackEnabled);
    // Opening the folder needs a non-empty install folder.
    input.pack.installFolder.clear();
    EXPECT_FALSE(runVoiceRules(input).openFolderEnabled);
}

TEST(VoiceRules, TheSameChoiceIsClearedOnlyOnceAnAnswerSaysThePackIsMissing) {
    // With no answer yet the checkbox stays checked, and it still does while a check runs. Only a
    // "not installed" answer clears it.
    VoiceRulesInput input{true, "offline_piper", true, unknownPack(), "any", &kFemaleVoices, true};
    EXPECT_TRUE(runVoiceRules(input).enabledChecked);
    input.pack.checking = true;
    EXPECT_TRUE(runVoiceRules(input).enabledChecked);
    input.pack = missingPack();
    EXPECT_FALSE(runVoiceRules(input).enabledChecked);
}

// ---- the pack folder and pack notes -------------------------------------------------------------

TEST(PackFolderShown, JoinsTtsWithTheFoldersOwnSeparator) {
    // The separator put before "tts" follows the folder's own style: a slash path gains "/tts" and
    // a backslash path gains "\\tts". In the mixed case it is the backslash. An empty folder stays
    // empty.
    EXPECT_EQ(packFolderShown(QString()), QString());
    EXPECT_EQ(packFolderShown("/home/me/.local/share/quorvel/offline-voice"),
              "/home/me/.local/share/quorvel/offline-voice/tts");
    EXPECT_EQ(packFolderShown("C:\\Quorvel\\voice"), "C:\\Quorvel\\voice\\tts");
    EXPECT_EQ(packFolderShown("C:/mixed\\path"), "C:/mixed\\path\\tts");
}

// A pack state and the note it should show.
struct PackNoteCase {
    PackState pack;
    QString note;
};

class PackStatusNoteTest : public ::testing::TestWithParam<PackNoteCase> {};

TEST_P(PackStatusNoteTest, NamesThePackFolder) {
    EXPECT_EQ(packStatusNote(GetParam().pack), GetParam().note);
}

// A running check wins over any answer. An installed or missing pack names its "tts" folder only
// when a folder is known, and a state with no answer shows the status as unavailable.
INSTANTIATE_TEST_SUITE_P(
    Answers, PackStatusNoteTest,
    ::testing::Values(
        PackNoteCase{{}, "Optional offline voice pack status unavailable."},
        PackNoteCase{{kFolder, std::nullopt, true}, "Checking optional offline voice pack..."},
        PackNoteCase{{kFolder, true, true}, "Checking optional offline voice pack..."},
        PackNoteCase{{"/opt/q", true, false},
                     "Offline voice pack detected. Install path: /opt/q/tts"},
        PackNoteCase{{QString(), true, false}, "Offline voice pack detected."},
        PackNoteCase{{kFolder, false, false},
                     "Offline voice pack not installed. Download the pack and extract it into: " +
                         kFolder + "\\tts"},
        PackNoteCase{{QString(), false, false}, "Offline voice pack not installed yet."}));

TEST(PackStatusFailureNote, UsesTheErrorTextRule) {
    // An empty error text is replaced by a generic retry message.
    EXPECT_EQ(packStatusFailureNote("bridge closed"),
              "Offline voice pack status unavailable: bridge closed");
    EXPECT_EQ(packStatusFailureNote(QString()),
              "Offline voice pack status unavailable: Unexpected error. Please retry.");
}

// ---- packs, test phrase and preview notes -------------------------------------------------------

TEST(OfflineVoicePacks, CoverThePreferenceValuesInOrder) {
    const auto& packs = offlineVoicePacks();
    // The packs must line up with the preference model's list, both in count and in order.
    ASSERT_EQ(packs.size(), model::kOfflineVoicePacks.size());
    for (std::size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(std::string_view(packs[i].value), model::kOfflineVoicePacks[i]);
    }
    QStringList table;
    for (const OfflineVoicePack& p : packs) {
        table << QStringLiteral("%1=%2=%3").arg(p.value, p.caption, p.displayName);
    }
    EXPECT_EQ(
        table,
        (QStringList{
            "aurora=Aurora (calm support voice)=Aurora", "atlas=Atlas (steady support voice)=Atlas",
            "sage=Sage (US neutral, lessac high)=Sage", "luna=Luna (US female, ljspeech high)=Luna",
            "ivy=Ivy (US female, hfc medium)=Ivy", "oak=Oak (US male, hfc medium)=Oak",
            "cora=Cora (UK female, cori high)=Cora"}));
    // Pack values are case-sensitive: an unknown one, such as "Oak", falls back to "aurora", and
    // an empty one shows Aurora.
    EXPECT_EQ(offlineVoicePack("oak"), "oak");
    EXPECT_EQ(offlineVoicePack("Oak"), "aurora");
    EXPECT_EQ(offlinePackDisplayName("cora"), "Cora");
    EXPECT_EQ(offlinePackDisplayName(""), "Aurora");
}

TEST(TestPhrase, NamesTheVoice) {
    // The phrase puts the name in as given, including a clash number.
    EXPECT_EQ(testPhrase("Emma 2"),
              "Hi, my name is Emma 2, and I am here to support you with this app.");
    EXPECT_EQ(testPhraseNote(),
              "Test phrase: \"Hi, my name is [voice name], and I am here to support you with this "
              "app.\"");
}

TEST(PreviewVoiceName, PackNameOfflineElseTheSelectedEntry) {
    // For the offline engine the name is the pack's display name, with Aurora for an unknown pack.
    // For the system engine it is the entry's friendly name, then the name mapped to the entry's
    // value, then "Ari", which also covers a null entry.
    const std::map<QString, QString> names = {{"f1", "Mia"}};
    const VoiceChoiceEntry named{"f1", "Nora (en-US)", "Nora", ""};
    const VoiceChoiceEntry unnamed{"f1", "x", "", ""};
    const VoiceChoiceEntry unknown{"zz", "x", "", ""};
    EXPECT_EQ(previewVoiceName("offline_piper", "luna", &named, names), "Luna");
    EXPECT_EQ(previewVoiceName("offline_piper", "nope", &named, names), "Aurora");
    EXPECT_EQ(previewVoiceName("system", "luna", &named, names), "Nora");
    EXPECT_EQ(previewVoiceName("system", "luna", &unnamed, names), "Mia");
    EXPECT_EQ(previewVoiceName("system", "luna", &unknown, names), "Ari");
    EXPECT_EQ(previewVoiceName("system", "luna", nullptr, names), "Ari");
}

// An engine and pack state with the note that explains a refused preview.
struct RefusedCase {
    const char* engine;
    PackState pack;
    QString note;
};

class PreviewRefusedNoteTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PreviewRefusedNoteTest, ExplainsWhyNothingPlays) {
    EXPECT_EQ(previewRefusedNote(GetParam().engine, GetParam().pack), GetParam().note);
}

// Offline refusals depend on the pack: installed gives a generic note, missing names the "tts"
// folder, and unknown asks for the pack to be installed. The system engine gets one note whatever
// the pack.
INSTANTIATE_TEST_SUITE_P(
    Refusals, PreviewRefusedNoteTest,
    ::testing::Values(
        RefusedCase{"offline_piper", installedPack(),
                    "Unable to preview offline voice guidance right now."},
        RefusedCase{"offline_piper", missingPack(),
                    "Offline voice pack not detected. Extract the pack into: " + kFolder + "\\tts"},
        RefusedCase{"offline_piper", unknownPack(),
                    "Offline voice pack not detected. Download and install the optional pack "
                    "first."},
        RefusedCase{"system", installedPack(),
                    "Unable to preview voice guidance. Enable it and ensure a local voice is "
                    "available."}));

TEST(PreviewNotes, FollowTheEngine) {
    // Only the preparing note depends on the engine. An empty failure text is replaced by a
    // generic retry message.
    EXPECT_EQ(previewPreparingNote("offline_piper"), "Preparing offline voice preview...");
    EXPECT_EQ(previewPreparingNote("system"), "Preparing voice preview...");
    EXPECT_EQ(previewPlayingNote(), "Playing voice preview...");
    EXPECT_EQ(previewFailedNote("no audio device"), "Voice preview failed: no audio device");
    EXPECT_EQ(previewFailedNote(""), "Voice preview failed: Unexpected error. Please retry.");
}

TEST(VoiceEngineAndStyle, UnknownValuesReadAsTheDefaults) {
    // Engine and style values are matched case-sensitively, so "Male" becomes "any" and any
    // unknown engine becomes "system".
    EXPECT_EQ(voiceEngine("offline_piper"), "offline_piper");
    EXPECT_EQ(voiceEngine("piper"), "system");
    EXPECT_EQ(voiceStyle("male"), "male");
    EXPECT_EQ(voiceStyle("Male"), "any");
    EXPECT_EQ(voiceStyle(""), "any");
}

}  // namespace
