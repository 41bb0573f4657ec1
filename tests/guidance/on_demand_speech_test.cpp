/*
 * Tests OnDemandSpeechService, which builds its speech backend lazily through a factory and asks a
 * separate probe whether any engine is installed. The fixture's factory hands out a TracedSpeech
 * with one voice, writes "made" to a shared log and keeps a raw pointer to the newest one in
 * `latest`, while the probe counts its calls and answers with `installed`. Each test then drives
 * the service and checks when a backend gets built, kept or dropped: on a voice list request, on
 * speaking, with the voice guidance switch and when the voice list is let go. The log's order
 * shows creation, cancel and destruction in sequence.
 */
#include "guidance/on_demand_speech.h"
#include "guidance/voice_guide.h"
#include "support/voice_fakes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel::guidance;
using quorvel::testing::FakeClipPlayer;
using quorvel::testing::RecordingSpeech;

namespace {

// A speech service that notes when it is stopped and when it goes.
struct TracedSpeech : RecordingSpeech {
    explicit TracedSpeech(std::vector<std::string>& log) : log(log) {}
    // The "dropped" entry written here is what lets a test see that cancel came before the backend
    // was destroyed.
    ~TracedSpeech() override { log.push_back("dropped"); }
    // Runs RecordingSpeech's own cancel before logging, so the base class sees the call as it
    // would without tracing.
    void cancel() override {
        RecordingSpeech::cancel();
        log.push_back("cancel");
    }
    std::vector<std::string>& log;
};

class OnDemandSpeechTest : public ::testing::Test {
protected:
    // Before the service, which outlives its last note.
    std::vector<std::string> log;
    // Points at the newest backend only while the service still holds it; after release or a
    // switch-off it names a destroyed object, so tests read it only after something has just built
    // a new one.
    TracedSpeech* latest = nullptr;
    int probes = 0;
    // The probe's answer; a test must set it before the first availability question to have any
    // effect.
    bool installed = true;
    // Each factory call builds a fresh TracedSpeech with a single voice and logs "made", so the
    // count of builds survives the backends themselves.
    OnDemandSpeechService speech{[this]() {
                                     auto made = std::make_unique<TracedSpeech>(log);
                                     made->voiceList = {{QStringLiteral("test:en:Alan"),
                                                         QStringLiteral("Alan"),
                                                         QStringLiteral("en"), true, true}};
                                     latest = made.get();
                                     log.push_back("made");
                                     return made;
                                 },
                                 [this]() {
                                     // Counting calls shows whether the service caches the probe's
                                     // answer or asks again.
                                     ++probes;
                                     return installed;
                                 }};

    // Counts every backend the factory has built over the fixture's life, including ones already
    // dropped.
    int made() const { return static_cast<int>(std::count(log.begin(), log.end(), "made")); }
};

TEST_F(OnDemandSpeechTest, AskingWhetherSpeechExistsLoadsNothingUntilAVoiceIsWanted) {
    // Two availability questions, a cancel with nothing loaded and a watcher registration: none of
    // them may build a backend, and the probe is consulted only once.
    EXPECT_TRUE(speech.isAvailable());
    EXPECT_TRUE(speech.isAvailable());
    speech.cancel();  // nothing to stop: still nothing made
    const auto stop = speech.watchVoices([] {});
    EXPECT_EQ(made(), 0);
    EXPECT_EQ(probes, 1) << "the probe is asked once";
    EXPECT_FALSE(speech.isLoaded());

    // The voice list is the first request that needs a real backend, so it builds the first one.
    ASSERT_EQ(speech.voices().size(), 1u);  // the Sound tab's voice list
    EXPECT_EQ(made(), 1);
    Utterance utterance;
    utterance.text = QStringLiteral("Stand up");
    speech.speak(utterance);
    EXPECT_EQ(made(), 1) << "one service serves every request";
    ASSERT_EQ(latest->spoken.size(), 1u);
    EXPECT_EQ(latest->spoken[0].text, QStringLiteral("Stand up"));
    // Unregisters the watcher before the fixture and its service go away.
    stop();
}

TEST_F(OnDemandSpeechTest, WithNoEngineInstalledTheVoiceListIsEmptyAndNothingLoads) {
    // Set before the first isAvailable call, which is the one that consults the probe.
    installed = false;
    EXPECT_FALSE(speech.isAvailable());
    EXPECT_TRUE(speech.voices().empty());
    EXPECT_EQ(made(), 0);
}

TEST_F(OnDemandSpeechTest, FollowsTheVoiceGuidanceSwitch) {
    struct Step {
        bool systemVoiceOn;
        bool loaded;
        int made;
    };
    // At start-up with voice guidance off, a preference changed while on, off, on again.
    const std::vector<Step> steps = {
        {false, false, 0}, {false, false, 0}, {true, true, 1},
        {true, true, 1},   {false, false, 1}, {true, true, 2},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        speech.followVoiceGuidance(steps[i].systemVoiceOn);
        EXPECT_EQ(speech.isLoaded(), steps[i].loaded) << "step " << i;
        EXPECT_EQ(made(), steps[i].made) << "step " << i;
    }
    // Turning it off stopped what was being said before the service went.
    const std::vector<std::string> firstLife(log.begin(), log.begin() + 3);
    // The first three log entries belong to the first backend: built at row 2, then cancelled and
    // destroyed at row 4, in that order.
    EXPECT_EQ(firstLife, (std::vector<std::string>{"made", "cancel", "dropped"}));
}

TEST_F(OnDemandSpeechTest, AServiceMadeForTheVoiceListGoesWithItsWindowUnlessGuidanceIsOn) {
    speech.followVoiceGuidance(false);
    (void)speech.voices();
    // A repeated "off" from an unrelated preference change must not drop a backend that the voice
    // list loaded.
    speech.followVoiceGuidance(false);  // another preference changed while the tab is open
    EXPECT_TRUE(speech.isLoaded());
    speech.releaseUnlessFollowing();
    EXPECT_FALSE(speech.isLoaded());

    // Turning guidance on builds a backend again, and releaseUnlessFollowing then leaves it in
    // place.
    speech.followVoiceGuidance(true);
    speech.releaseUnlessFollowing();
    EXPECT_TRUE(speech.isLoaded()) << "voice guidance is on: the voice stays ready";
}

TEST_F(OnDemandSpeechTest, VoiceWatchersFollowEveryServiceUntilTheyStop) {
    int calls = 0;
    // The watcher is registered before any backend exists, yet it must reach every backend built
    // later.
    const auto stop = speech.watchVoices([&] { ++calls; });
    (void)speech.voices();
    latest->reportVoicesChanged();
    EXPECT_EQ(calls, 1);

    // Drops the first backend; the next voices() call builds a second one and `latest` moves to
    // it.
    speech.release();
    (void)speech.voices();
    latest->reportVoicesChanged();
    EXPECT_EQ(calls, 2);

    stop();
    // After stop() the still-loaded backend's change report no longer reaches the callback.
    latest->reportVoicesChanged();
    EXPECT_EQ(calls, 2);
}

// The break screen asks on every redraw whether voice guidance can work: with it off, that
// must not load the engine; reading aloud does.
TEST_F(OnDemandSpeechTest, TheVoiceGuideLoadsTheEngineOnlyToSpeak) {
    FakeClipPlayer clips;
    VoiceGuide::Services services;
    services.speech = &speech;
    services.clips = &clips;
    // The guide reaches speech only through this on-demand service, so `made()` shows whether it
    // loaded the engine.
    VoiceGuide guide(std::move(services));
    quorvel::model::Preferences off;

    // The support question is answered without building a backend; with preferences left at their
    // defaults, named `off` here, speakGuidance returns false.
    EXPECT_TRUE(guide.isVoiceGuidanceSupported(kSystemEngine));
    EXPECT_FALSE(guide.speakGuidance(QStringLiteral("Break time"), off));
    guide.stopVoiceGuidance();
    EXPECT_EQ(made(), 0);

    quorvel::model::Preferences on;
    on.voiceGuidanceEnabled = true;
    // With voice guidance enabled, speaking builds exactly one backend and the text reaches it.
    EXPECT_TRUE(guide.speakGuidance(QStringLiteral("Break time"), on));
    EXPECT_EQ(made(), 1);
    ASSERT_EQ(latest->spoken.size(), 1u);
}

}  // namespace
