// The sound and speech modules: loaded the first time a sound plays or a voice speaks, once, and
// found in the build tree; without them sound and speech are simply not there.

#include "guidance/fake_sound.h"
#include "guidance/on_demand_speech.h"
#include "guidance/sound_backend.h"
#include "guidance/speech_backend.h"
#include "guidance/tone_synth.h"

#include <gtest/gtest.h>
#include <QTemporaryFile>
#include <QTest>
#include <QTextToSpeech>

namespace quorvel::guidance {
namespace {

using testing::FakeSoundOutput;
using testing::makeSineWav;
using testing::ManualDecoder;

// The backend a fake sound module offers: what it made last, for the test to look at.
struct FakeSoundParts {
    // Static, so that the captureless lambdas inside the constexpr backend can record what they
    // made; these raw pointers point into objects owned by whoever called the factory. They keep
    // their values from one test to the next, so each test resets the one it reads.
    static inline FakeSoundOutput* output = nullptr;
    static inline ManualDecoder* decoder = nullptr;
    static constexpr SoundBackend backend{
        .makeOutput = []() -> std::unique_ptr<SoundOutput> {
            auto made = std::make_unique<FakeSoundOutput>();
            output = made.get();
            return made;
        },
        .makeDecoder = []() -> std::unique_ptr<ClipDecoder> {
            auto made = std::make_unique<ManualDecoder>();
            decoder = made.get();
            return made;
        },
        .makeDurationProbe = []() -> std::unique_ptr<AudioDurationProbe> { return nullptr; },
        .hasAudioOutput = []() { return true; },
    };
};

// A sound module whose loads are counted; `installed` false: the module is missing.
struct CountedSoundModule {
    // The loader lambda captures this, which ties the count to this object; loads counts calls of
    // the loader, so the tests can see whether SoundModule calls it lazily and at most once.
    explicit CountedSoundModule(bool installed)
        : module([this, installed]() -> const SoundBackend* {
              // Counted before the answer is known, so a missing module also counts as one load.
              ++loads;
              return installed ? &FakeSoundParts::backend : nullptr;
          }) {}
    // Declared before module, so it is already zero when module is built.
    int loads = 0;
    SoundModule module;
};

// Members are built in declaration order: the counted module first, then the on-demand output and
// decoder wrapping it, then the synth holding references to both; reordering them would pass on
// objects not yet built.
struct ToneFixture {
    explicit ToneFixture(bool installed) : sound(installed) {}
    CountedSoundModule sound;
    std::unique_ptr<SoundOutput> output = makeOnDemandSoundOutput(sound.module);
    std::unique_ptr<ClipDecoder> decoder = makeOnDemandClipDecoder(sound.module);
    ToneSynth synth{*output, *decoder};
};

TEST(SoundModule, IsLoadedWithTheFirstSoundAndOnlyOnce) {
    // Reset so that the ASSERT_NE below sees a pointer made in this test rather than one left by
    // an earlier test.
    FakeSoundParts::output = nullptr;
    ToneFixture f(true);
    // Building the on-demand output and decoder must not load the module.
    EXPECT_EQ(f.sound.loads, 0) << "loaded before any sound";
    EXPECT_FALSE(f.sound.module.isLoaded());

    // The first play runs the loader, and the output it makes receives the play.
    f.synth.playReminder(model::Preferences{});
    EXPECT_EQ(f.sound.loads, 1);
    ASSERT_NE(FakeSoundParts::output, nullptr);
    EXPECT_EQ(FakeSoundParts::output->plays.size(), 1u);

    // The second play reuses the loaded backend: loads stays 1 while plays grows to 2.
    f.synth.playReminder(model::Preferences{});
    EXPECT_EQ(f.sound.loads, 1);
    EXPECT_EQ(FakeSoundParts::output->plays.size(), 2u);
}

TEST(SoundModule, ADecodeLoadsItAndGoesToItsDecoder) {
    FakeSoundParts::decoder = nullptr;
    CountedSoundModule sound(true);
    const auto decoder = makeOnDemandClipDecoder(sound.module);
    EXPECT_EQ(sound.loads, 0);
    // The answer is ignored; the manual decoder keeps the decode running until a test completes
    // it, hence running() is 1.
    decoder->decode(makeSineWav(8000, 440, 0.1), [](host::Result<SharedPcm>) {});
    EXPECT_EQ(sound.loads, 1);
    ASSERT_NE(FakeSoundParts::decoder, nullptr);
    EXPECT_EQ(FakeSoundParts::decoder->running(), 1);
}

TEST(SoundModule, MissingMeansSilenceAndFailedDecodesNeverACrash) {
    ToneFixture f(false);
    f.synth.playReminder(model::Preferences{});  // nothing to play on, nothing to report
    EXPECT_EQ(f.sound.loads, 1);
    // open() reports no output and does not call the loader again.
    EXPECT_FALSE(f.output->open());
    EXPECT_EQ(f.sound.loads, 1) << "a missing module is looked for once";

    std::vector<QString> answers;
    // Builds a callback tagged with a name, which records "name: clip" on success or "name: "
    // followed by the error.
    const auto record = [&answers](const QString& name) {
        return [&answers, name](host::Result<SharedPcm> clip) {
            answers.push_back(name + (clip ? QStringLiteral(": clip") : QStringLiteral(": ") + clip.error));
        };
    };
    // Its handle is kept so the decode can be cancelled before the event loop delivers anything;
    // only "kept" then answers.
    const auto cancelled = f.decoder->decode(makeSineWav(8000, 440, 0.1), record("cancelled"));
    f.decoder->decode(makeSineWav(8000, 440, 0.1), record("kept"));
    EXPECT_TRUE(answers.empty()) << "answers come from the event loop";
    f.decoder->cancel(cancelled);
    // Spins the event loop until the one answer arrives or the wait runs out.
    QTRY_COMPARE(answers.size(), 1u);
    EXPECT_EQ(answers[0], QStringLiteral("kept: ") + QString::fromLatin1(kUndecodableClipMessage));

    // The custom sound import's duration reader fails the same way.
    const auto probe = makeDurationProbe(f.sound.module);
    std::optional<host::Result<double>> duration;
    // The module is missing, so the probe answers with no value whatever the path.
    probe->start(QStringLiteral("/nowhere/ding.wav"),
                 [&duration](host::Result<double> answer) { duration = answer; });
    QTRY_VERIFY(duration.has_value());
    EXPECT_FALSE(duration->value.has_value());
}

// The real modules, as the build tree lays them out beside the test programs.
TEST(SoundModule, TheBuiltModuleIsFoundAndDecodes) {
    // A failure message lists the directories that were searched.
    const SoundBackend* backend = host::loadBackend<SoundBackend>(kSoundModuleName, kSoundModuleEntry);
    ASSERT_NE(backend, nullptr) << "looked in " << host::moduleDirectories().join(", ").toStdString();
    const auto decoder = backend->makeDecoder();
    std::optional<host::Result<SharedPcm>> decoded;
    decoder->decode(makeSineWav(8000, 440, 0.25),
                    [&decoded](host::Result<SharedPcm> clip) { decoded = std::move(clip); });
    // A generous 20 s limit, since a real decode runs asynchronously.
    QTRY_VERIFY_WITH_TIMEOUT(decoded.has_value(), 20000);
    ASSERT_TRUE(decoded->value.has_value()) << decoded->error.toStdString();
    // 0.25 s at 8000 Hz is 2000 frames.
    EXPECT_EQ((*decoded->value)->frameCount(), 2000);

    // An unknown module name yields nullptr rather than a crash.
    EXPECT_EQ(host::loadModuleEntry(QStringLiteral("quorvel-no-such-module"), "entry"), nullptr);
}

TEST(SpeechModule, IsLoadedWithTheFirstUtteranceNotWithTheQuestionWhetherThereIsSpeech) {
    int loads = 0;
    SpeechModule module([&loads]() -> const SpeechBackend* {
        ++loads;
        return nullptr;  // not installed
    });
    // Availability first comes from the second lambda; the first, which loads the module, runs
    // only when speech is needed.
    OnDemandSpeechService speech([&module]() { return makeSystemSpeech(module); },
                                 []() { return true; });
    EXPECT_TRUE(speech.isAvailable());
    EXPECT_EQ(loads, 0);
    // Speaking runs the factory, which calls the loader once and finds nothing.
    speech.speak(Utterance{});
    EXPECT_EQ(loads, 1);
    // Without the module there is no speech, and nothing fails.
    EXPECT_FALSE(speech.isAvailable());
    EXPECT_TRUE(speech.voices().empty());
}

TEST(SpeechModule, TheBuiltModuleIsFoundAndAnEngineIsSeenWithoutLoadingIt) {
    EXPECT_NE(host::loadBackend<SpeechBackend>(kSpeechModuleName, kSpeechModuleEntry), nullptr);
    // Engine detection must agree with Qt's own engine list, without loading the speech module.
    EXPECT_EQ(systemSpeechEngineInstalled(), !QTextToSpeech::availableEngines().isEmpty());
}

}  // namespace
}  // namespace quorvel::guidance
