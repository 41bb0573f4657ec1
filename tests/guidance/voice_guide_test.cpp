/*
 * Tests the pure voice rules, such as gender guessing, voice ranking, spoken scripts and the
 * clamping of rate, volume and pitch, and then drives a VoiceGuide built over three fakes. The
 * fixture gives the guide a recording speech engine, a fake clip player and a synthesis function
 * whose requests stay pending until a test answers or fails them by index. That puts the arrival
 * order of offline answers under the test's control. System speech shows up in the recording fake
 * at once, while offline speech becomes audible only after an answer reaches the clip player, so
 * the tests can show which answers the guide drops.
 */
#include "guidance/voice_guide.h"
#include "host/logging.h"
#include "support/voice_fakes.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace quorvel::guidance;
using quorvel::host::LogCapture;
using quorvel::model::Preferences;
using quorvel::testing::FakeClipPlayer;
using quorvel::testing::PendingSynthesis;
using quorvel::testing::RecordingSpeech;

namespace {

// Builds a system voice whose address is "test:<lang>:<name>", so voice("Zira") has the address
// test:en-US:Zira. Tests below write such addresses out by hand, so this format must match them.
// Voices are local unless told otherwise.
SystemVoice voice(const char* name, bool isDefault = false, bool local = true,
                  const char* lang = "en-US") {
    return {QStringLiteral("test:%1:%2").arg(QLatin1String(lang), QLatin1String(name)),
            QLatin1String(name), QLatin1String(lang), isDefault, local};
}

// Preferences with guidance switched on for one engine; every other field keeps its Preferences
// default, and some expectations below rely on that.
Preferences voiceOn(const char* engine = kSystemEngine) {
    Preferences p;
    p.voiceGuidanceEnabled = true;
    p.voiceGuidanceEngine = engine;
    return p;
}

// ---- rules ----------------------------------------------------------------------------------

TEST(VoiceRules, GenderIsGuessedFromWholeWordsFemaleFirst) {
    // Besides the marked rows, matching ignores case and surrounding blanks. Commas, hyphens,
    // underscores and parentheses split words just as spaces do, so Hazel is found inside the
    // engine-style name.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Microsoft Zira Desktop", "female"},
        {"Google UK English Male", "male"},
        {"Anna and Mark", "female"},          // both lists match: the female list wins
        {"Mark, Anna", "female"},
        {"  MICHAEL  ", "male"},
        {"en-GB_Hazel-Online (Natural)", "female"},
        {"Markus", "unknown"},                // words match whole, not as prefixes
        {"tom2", "unknown"},                  // digits belong to the word
        {"Samantha's voice", "female"},       // the apostrophe splits words
        {"Zoë", "unknown"},
        {"   ", "unknown"},
        {"", "unknown"},
    };
    for (const auto& [name, gender] : cases) {
        // The raw name is streamed into the failure message so a failing row names itself.
        EXPECT_EQ(guessVoiceGender(QString::fromUtf8(name)), QLatin1String(gender)) << name;
    }
}

// Three markers are expected to count: a Neural name, an address holding ONLINE and the Studio-O
// name. A plain local engine voice with none of them does not count. The third field, the
// language, is left empty.
TEST(VoiceRules, NaturalStyleComesFromNameOrAddress) {
    EXPECT_TRUE(isNaturalStyleVoice({QStringLiteral("x"), QStringLiteral("Aria (Neural)"), {}}));
    EXPECT_TRUE(isNaturalStyleVoice({QStringLiteral("cloud:ONLINE:jenny"), QStringLiteral("J"), {}}));
    EXPECT_TRUE(isNaturalStyleVoice({QStringLiteral("x"), QStringLiteral("Studio-O"), {}}));
    EXPECT_FALSE(isNaturalStyleVoice({QStringLiteral("flite:en-US:slt"), QStringLiteral("slt"), {}}));
}

// The rows imply a strict ranking: natural style outranks being local, being local outranks being
// the default, and among equal voices the earliest in the list wins. In the second row, c Natural
// is natural, local and default, so index 2 beats b Natural, which lacks only the default flag.
TEST(VoiceRules, BestVoiceFollowsTheOrderOfPreference) {
    struct Case {
        const char* label;
        std::vector<SystemVoice> voices;
        // An index into voices, or nullopt when there is nothing to choose, as for the empty list.
        std::optional<std::size_t> best;
    };
    const std::vector<Case> cases = {
        {"empty", {}, std::nullopt},
        {"natural local default beats all",
         {voice("a", true), voice("b Natural", false), voice("c Natural", true)}, 2},
        {"natural local beats natural default",
         {voice("n Natural", true, false), voice("m Natural", false, true)}, 1},
        {"natural default beats natural",
         {voice("n Natural", false, false), voice("m Natural", true, false)}, 1},
        {"natural beats default local", {voice("d", true, true), voice("n Natural", false, false)}, 1},
        {"default local beats local", {voice("l", false, true), voice("d", true, true)}, 1},
        {"local beats default", {voice("d", true, false), voice("l", false, true)}, 1},
        {"default beats plain", {voice("p", false, false), voice("d", true, false)}, 1},
        {"first of plain voices", {voice("p", false, false), voice("q", false, false)}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bestVoice(c.voices), c.best) << c.label;
    }
}

// A preferred address is tried first, then the preferred gender, then the ranking; each step is
// reached only when the one before finds no voice.
TEST(VoiceRules, ChoosingAVoiceTriesAddressThenGenderThenBest) {
    const std::vector<SystemVoice> voices = {voice("Guy", true), voice("Zira"), voice("David"),
                                             voice("Jenny")};
    Preferences p = voiceOn();
    // With no wishes the ranking decides, and Guy carries the only default flag. The result is an
    // optional, so -> here relies on a non-empty list.
    EXPECT_EQ(chooseSystemVoice(voices, p)->name, "Guy") << "no wishes: the default voice";

    p.voiceGuidancePreferredVoiceUri = " test:en-US:Jenny ";
    EXPECT_EQ(chooseSystemVoice(voices, p)->name, "Jenny") << "the address, trimmed";

    p.voiceGuidancePreferredVoiceUri = "test:en-US:Gone";
    p.voiceGuidancePreferredGender = "female";
    // The address matches no voice, so the gender step picks Zira, which comes before Jenny in the
    // list.
    EXPECT_EQ(chooseSystemVoice(voices, p)->name, "Zira")
        << "a voice that no longer exists falls back to the gender";

    p.voiceGuidancePreferredGender = "male";
    // Both Guy and David are candidates here; Guy is expected, being first in the list and the
    // default.
    EXPECT_EQ(chooseSystemVoice(voices, p)->name, "Guy");

    p.voiceGuidancePreferredGender = "female";
    // No listed voice is expected to guess female, so the ranking picks Robot for its default
    // flag.
    EXPECT_EQ(chooseSystemVoice({voice("David"), voice("Robot", true)}, p)->name, "Robot")
        << "no voice of that gender: the best of all";
    // With no voices every step fails and the result is empty.
    EXPECT_FALSE(chooseSystemVoice({}, p).has_value());
}

// kal's default flag places it second, after the natural voice. The rest sort by language first,
// so both en-US voices come before zed in fr-FR, and then by name, so amy comes before bob.
TEST(VoiceRules, ListingPutsNaturalThenDefaultFirstThenSortsByLanguageAndName) {
    const std::vector<VoiceDescription> listed =
        describeVoices({voice("zed", false, true, "fr-FR"), voice("bob", false, true, "en-US"),
                        voice("amy", false, true, "en-US"), voice("kal", true, true, "en-US"),
                        voice("Aria Natural", false, false, "en-US")});
    QStringList names;
    for (const VoiceDescription& d : listed) names << d.voice.name;
    EXPECT_EQ(names, (QStringList{"Aria Natural", "kal", "amy", "bob", "zed"}));
    EXPECT_TRUE(listed[0].isNaturalStyle);
    // Aria is guessed female; listed[3] is bob, which matches neither list.
    EXPECT_EQ(listed[0].inferredGender, "female");
    EXPECT_EQ(listed[3].inferredGender, "unknown");
}

// Each sentence of a script gets its own full stop even when its text already ends with one, which
// yields the doubled stops. Steps are numbered from 1 after the title and description.
TEST(VoiceRules, ScriptsKeepTheDoubledFullStops) {
    EXPECT_EQ(routineScript(getRoutine("routines.hydration")),
              "Hydration. Refuel and reset with water and breathing.. Step 1: Drink a full glass "
              "of water.. Step 2: Stay standing while you drink.. Step 3: Take 3 slow deep "
              "breaths before returning..");
    const QString fixed = QStringLiteral(
        "Time to stand up. You've been sitting for a while. Take a short break and move.");
    // The quote gets a second full stop like every script sentence, and a null author adds no
    // attribution.
    EXPECT_EQ(breakScript(QStringLiteral("Good work includes good breaks."), QString()),
              fixed + QStringLiteral(" Good work includes good breaks.."));
    // Both quote and author are trimmed, and the author is spoken after "Quote by".
    EXPECT_EQ(breakScript(QStringLiteral(" Well done is better than well said. "),
                          QStringLiteral(" Benjamin Franklin ")),
              fixed + QStringLiteral(" Well done is better than well said.. Quote by Benjamin "
                                     "Franklin."));
    EXPECT_EQ(breakScript(QStringLiteral("  "), QStringLiteral("Nobody")), fixed)
        << "no quote: no attribution either";
}

// Each row gives the two preference percents, the two multipliers and the values expected for both
// engines. The system rate is the offline percent over 100, held between 0.5 and 2, so the 280 of
// the fastest row becomes 2.0 while the offline rate stays uncapped.
TEST(VoiceRules, RateAndVolumeAreClampedAndScaled) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        int rate;
        int volume;
        double rateMultiplier;
        double volumeMultiplier;
        int offlineRate;
        double clipVolume;
        double systemRate;
        double systemVolume;
    };
    // Traced rows: 500 percent is capped at 140 and -4 is floored at 0. In the slow row 60 x 0.1
    // would be 6, yet 30 is expected, as for 60 x 0.5, and 0.8 x 5 is capped at 1. NaN multipliers
    // give the lowest rate, 100 x 0.5 = 50, and silence. 97 x 0.5 = 48.5 rounds up to 49.
    const std::vector<Case> cases = {
        {"defaults", 96, 85, 1, 1, 96, 0.85, 0.96, 0.85},
        {"step started", 96, 85, 1, 0.95, 96, 0.8075, 0.96, 0.8075},
        {"step complete", 96, 85, 1, 0.9, 96, 0.765, 0.96, 0.765},
        {"fastest, doubled", 140, 100, 2, 1, 280, 1.0, 2.0, 1.0},
        {"out-of-range preferences", 500, -4, 1, 1, 140, 0.0, 1.4, 0.0},
        {"slow and loud multiplier", 60, 80, 0.1, 5, 30, 1.0, 0.5, 1.0},
        {"multipliers not numbers", 100, 80, nan, nan, 50, 0.0, 0.5, 0.0},
        {"half rate rounds", 97, 50, 0.5, 1, 49, 0.5, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Preferences p = voiceOn();
        p.voiceGuidanceRatePercent = c.rate;
        p.voiceGuidanceVolumePercent = c.volume;
        SpeakOptions options;
        options.rateMultiplier = c.rateMultiplier;
        options.volumeMultiplier = c.volumeMultiplier;
        const OfflineRequest offline = offlineRequest(p, options);
        EXPECT_EQ(offline.ratePercent, c.offlineRate);
        EXPECT_NEAR(offline.clipVolume, c.clipVolume, 1e-9);
        const Utterance system = systemUtterance(QStringLiteral("x"), p, options);
        EXPECT_NEAR(system.rate, c.systemRate, 1e-9);
        EXPECT_NEAR(system.volume, c.systemVolume, 1e-9);
    }
    SpeakOptions pitched;
    pitched.pitch = 9;
    // Pitch is expected to stay between 0.5 and 2: 9 gives 2, and NaN gives the lower bound.
    EXPECT_EQ(systemUtterance(QStringLiteral("x"), voiceOn(), pitched).pitch, 2);
    pitched.pitch = nan;
    EXPECT_EQ(systemUtterance(QStringLiteral("x"), voiceOn(), pitched).pitch, 0.5);
}

TEST(VoiceRules, ReasonTextFallsBackToUnknownError) {
    // The reason is trimmed of spaces and newlines; a blank one becomes the fixed fallback text.
    EXPECT_EQ(reasonText(QStringLiteral("  bad model \n")), "bad model");
    EXPECT_EQ(reasonText(QStringLiteral("  ")), "Unknown error");
}

// ---- the guide ------------------------------------------------------------------------------

struct VoiceGuideFixture : ::testing::Test {
    // Fakes for the three services the guide uses. Tests inspect them directly, reading spoken
    // utterances and cancel counts, clips by id and pending synthesis requests by index.
    RecordingSpeech speech;
    FakeClipPlayer clips;
    PendingSynthesis synthesis;
    // Held by pointer so a test can destroy the guide while a synthesis answer is still pending.
    std::unique_ptr<VoiceGuide> guide;
    QStringList errors;
    int playbackStarts = 0;

    void SetUp() override {
        // kal is the default voice, so picking Zira shows the gender preference at work.
        speech.voiceList = {voice("kal", true), voice("Zira")};
        // Services is filled in order: speech engine, clip player, synthesis function.
        guide = std::make_unique<VoiceGuide>(
            VoiceGuide::Services{&speech, &clips, synthesis.function()});
    }
    // Options whose callbacks append each error message to errors and count playback starts.
    SpeakOptions recording() {
        SpeakOptions options;
        options.onError = [this](const QString& message) { errors << message; };
        options.onPlaybackStart = [this]() { ++playbackStarts; };
        return options;
    }
};

// Every refusal is a false return with nothing sent to either engine, which the last two checks
// confirm.
TEST_F(VoiceGuideFixture, RefusesAtOnceWhenOffEmptyOrUnsupported) {
    Preferences off = voiceOn();
    off.voiceGuidanceEnabled = false;
    EXPECT_FALSE(guide->speakGuidance(QStringLiteral("Hello"), off));
    // Text made only of whitespace counts as empty for both engines.
    EXPECT_FALSE(guide->speakGuidance(QStringLiteral(" \t "), voiceOn()));
    EXPECT_FALSE(guide->speakGuidance(QStringLiteral(" \t "), voiceOn(kOfflineEngine)));

    // Once speech is unavailable, the voice list is empty as well.
    speech.available = false;
    EXPECT_FALSE(guide->isVoiceGuidanceSupported(kSystemEngine));
    EXPECT_FALSE(guide->speakGuidance(QStringLiteral("Hello"), voiceOn()));
    EXPECT_TRUE(guide->listSystemVoices().empty());

    clips.canPlay = false;
    EXPECT_FALSE(guide->isVoiceGuidanceSupported(kOfflineEngine));
    EXPECT_FALSE(guide->speakGuidance(QStringLiteral("Hello"), voiceOn(kOfflineEngine)));

    // Built with an empty synthesis function. clips.canPlay is switched back on afterwards, so the
    // missing function is the only reason offline guidance is unsupported.
    VoiceGuide outsideTheApp({&speech, &clips, {}});
    clips.canPlay = true;
    EXPECT_FALSE(outsideTheApp.isVoiceGuidanceSupported(kOfflineEngine))
        << "offline voices need the host";
    EXPECT_TRUE(speech.spoken.empty());
    EXPECT_TRUE(synthesis.requests.empty());
}

TEST_F(VoiceGuideFixture, SystemSpeechQueuesWithTheChosenVoiceAndInterruptsByDefault) {
    Preferences p = voiceOn();
    p.voiceGuidancePreferredGender = "female";
    // The text is trimmed, and Zira is used because of the female preference rather than the
    // default kal.
    EXPECT_TRUE(guide->speakGuidance(QStringLiteral("  Stand up.  "), p, recording()));
    ASSERT_EQ(speech.spoken.size(), 1u);
    EXPECT_EQ(speech.spoken[0].text, "Stand up.");
    EXPECT_EQ(speech.spoken[0].voiceUri, QStringLiteral("test:en-US:Zira"));
    // interrupt is on by default, so one cancel of queued speech comes before the new utterance.
    EXPECT_EQ(speech.cancels, 1);
    EXPECT_EQ(playbackStarts, 1) << "system speech reports its start at once";

    SpeakOptions alongside = recording();
    alongside.interrupt = false;
    EXPECT_TRUE(guide->speakGuidance(QStringLiteral("Then walk."), p, alongside));
    EXPECT_EQ(speech.cancels, 1) << "without interruption the queue is kept";
    EXPECT_EQ(speech.spoken.size(), 2u);
}

TEST_F(VoiceGuideFixture, OfflineRequestCarriesTrimmedTextPackAndRate) {
    Preferences p = voiceOn(kOfflineEngine);
    p.voiceGuidanceOfflineVoicePack = "cora";
    p.voiceGuidanceRatePercent = 140;
    SpeakOptions options = recording();
    options.rateMultiplier = 2;
    EXPECT_TRUE(guide->speakGuidance(QStringLiteral("  Move now. "), p, options));
    ASSERT_EQ(synthesis.requests.size(), 1u);
    EXPECT_EQ(synthesis.requests[0].text, "Move now.");
    EXPECT_EQ(synthesis.requests[0].voicePack, "cora");
    // 140 x 2 = 280 is passed on as it is; the guide does not cap it for the offline engine.
    EXPECT_EQ(synthesis.requests[0].ratePercent, 280) << "the host clamps the rate";
    EXPECT_TRUE(speech.spoken.empty());
    EXPECT_EQ(playbackStarts, 0) << "nothing plays before the answer";

    // Answering request 0 hands its WAV bytes to the clip player; clip ids start at 1.
    synthesis.answer(0, QByteArrayLiteral("RIFF-one"));
    ASSERT_EQ(clips.clips.size(), 1u);
    EXPECT_EQ(clips.clips.at(1).wav, "RIFF-one");
    // The volume percent was left at its Preferences default; 0.85 is what an 85 percent volume
    // with a multiplier of 1 gives in the rules above.
    EXPECT_DOUBLE_EQ(clips.clips.at(1).volume, 0.85);
    EXPECT_EQ(guide->currentClip(), 1u);
    // The playback start is reported by the clip's started handler, not by the answer.
    clips.clips.at(1).handlers.started();
    EXPECT_EQ(playbackStarts, 1);
    clips.clips.at(1).handlers.ended();
    EXPECT_FALSE(guide->currentClip().has_value()) << "an ended clip is released";
    EXPECT_TRUE(errors.isEmpty());
}

// Answers count by the order of their requests, not by arrival. The answer to request 0 comes last
// and is still dropped because request 1 superseded it.
TEST_F(VoiceGuideFixture, OnlyTheNewestOfflineRequestIsHeard) {
    const Preferences p = voiceOn(kOfflineEngine);
    guide->speakGuidance(QStringLiteral("first"), p);
    guide->speakGuidance(QStringLiteral("second"), p);
    synthesis.answer(1, QByteArrayLiteral("second"));
    synthesis.answer(0, QByteArrayLiteral("first"));  // arrives last, but is older
    EXPECT_EQ(clips.audible(), (std::vector<QByteArray>{"second"}));

    // A third request interrupts the clip now playing.
    guide->speakGuidance(QStringLiteral("third"), p);
    EXPECT_TRUE(clips.audible().empty());
    synthesis.answer(2, QByteArrayLiteral("third"));
    EXPECT_EQ(clips.audible(), (std::vector<QByteArray>{"third"}));
}

TEST_F(VoiceGuideFixture, StopDropsTheAnswerStillOnItsWay) {
    const Preferences p = voiceOn(kOfflineEngine);
    guide->speakGuidance(QStringLiteral("intro"), p);
    // generation() is only checked to grow, not by how much.
    const auto before = guide->generation();
    const int cancelsBefore = speech.cancels;
    guide->stopVoiceGuidance();
    EXPECT_GT(guide->generation(), before);
    // Stopping cancels system speech even though only offline speech was requested.
    EXPECT_EQ(speech.cancels, cancelsBefore + 1) << "system speech is cancelled too";
    synthesis.answer(0, QByteArrayLiteral("intro"));
    // The answer to the stopped request creates no clip at all.
    EXPECT_TRUE(clips.clips.empty());
}

TEST_F(VoiceGuideFixture, WithoutInterruptionTheEarlierClipKeepsPlaying) {
    const Preferences p = voiceOn(kOfflineEngine);
    guide->speakGuidance(QStringLiteral("one"), p);
    synthesis.answer(0, QByteArrayLiteral("one"));
    SpeakOptions alongside;
    alongside.interrupt = false;
    // With interrupt off, the first clip is still playing when the second one starts.
    guide->speakGuidance(QStringLiteral("two"), p, alongside);
    synthesis.answer(1, QByteArrayLiteral("two"));
    EXPECT_EQ(clips.audible(), (std::vector<QByteArray>{"one", "two"}));
}

TEST_F(VoiceGuideFixture, OfflineFailuresReachTheErrorHandlerAndTheLog) {
    LogCapture log;
    const Preferences p = voiceOn(kOfflineEngine);

    guide->speakGuidance(QStringLiteral("a"), p, recording());
    // Each failure message gets the synthesis prefix; the blank reason in the next failure turns
    // into Unknown error.
    synthesis.fail(0, QStringLiteral("Offline voice engine error: bad model"));
    guide->speakGuidance(QStringLiteral("b"), p, recording());
    synthesis.fail(1, QStringLiteral(" "));
    guide->speakGuidance(QStringLiteral("c"), p, recording());
    synthesis.answer(2, QByteArrayLiteral("c"));
    // rbegin is the highest id, the clip just made for answer 2. A failure without a message
    // releases it.
    clips.clips.rbegin()->second.handlers.failed();
    EXPECT_FALSE(guide->currentClip().has_value());
    guide->speakGuidance(QStringLiteral("d"), p, recording());
    synthesis.answer(3, QByteArrayLiteral("d"));
    // A refusal carries a reason, which is appended to the error text.
    clips.clips.rbegin()->second.handlers.refused(QStringLiteral("no audio output is available"));
    EXPECT_FALSE(guide->currentClip().has_value());

    EXPECT_EQ(errors, (QStringList{
                          "Offline synthesis failed: Offline voice engine error: bad model",
                          "Offline synthesis failed: Unknown error",
                          "Offline audio playback failed.",
                          "Offline audio playback failed: no audio output is available",
                      }));
    // Both synthesis failures are logged, while the playback log line is counted once for the two
    // playback problems.
    EXPECT_EQ(log.count(QStringLiteral("[voice-guidance] offline synthesis failed")), 2);
    EXPECT_EQ(log.count(QStringLiteral("[voice-guidance] offline audio playback failed")), 1);
}

TEST_F(VoiceGuideFixture, AnswersAfterTheGuideIsGoneAreIgnored) {
    guide->speakGuidance(QStringLiteral("late"), voiceOn(kOfflineEngine), recording());
    // The guide is destroyed while request 0 is pending; its later answer is expected to create no
    // clip.
    guide.reset();
    synthesis.answer(0, QByteArrayLiteral("late"));
    EXPECT_TRUE(clips.clips.empty());
}

TEST_F(VoiceGuideFixture, VoiceListWatchStopsWhenAsked) {
    int calls = 0;
    // The watch returns a stop function; after stop() has run, voice list changes no longer reach
    // the callback.
    const auto stop = guide->onSystemVoicesChanged([&calls]() { ++calls; });
    speech.reportVoicesChanged();
    stop();
    speech.reportVoicesChanged();
    EXPECT_EQ(calls, 1);
    // Without a speech service there is nothing to watch, yet a stop function is still returned,
    // and calling it must be harmless.
    VoiceGuide withoutSpeech({nullptr, &clips, {}});
    withoutSpeech.onSystemVoicesChanged([&calls]() { ++calls; })();  // a stop that does nothing
}

}  // namespace
