/*
 * Exercises QtClipPlayer against a virtual clock, a ManualDecoder whose pending decodes the test
 * completes or fails by their index, and a FakeSoundOutput that records plays, gain and close
 * calls. Each clip gets handlers that append "name started", "ended", "failed" or "refused:
 * reason" to one list, so whole event sequences can be compared. Decodes are indexed in the order
 * play() was called. The last two tests cover QtSpeechService: the mapping of rate and pitch onto
 * Qt's scale, and the voices of a real engine when one exists.
 */
#include "guidance/clip_player.h"
#include "guidance/fake_sound.h"
#include "guidance/system_speech.h"
#include "support/virtual_time.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quorvel::guidance;
using namespace quorvel::guidance::testing;
using quorvel::testing::VirtualTime;

namespace {

// A clip player over a decoder the test completes and an output that records.
struct ClipPlayerFixture : ::testing::Test {
    // Declared before the player, so the clock, decoder and output exist when the player is built;
    // the player then owns decoder and output, and the raw pointers only give the test access to
    // them.
    VirtualTime time;
    ManualDecoder* decoder = new ManualDecoder;
    FakeSoundOutput* output = new FakeSoundOutput;
    QtClipPlayer player{time, std::unique_ptr<ClipDecoder>(decoder),
                        std::unique_ptr<SoundOutput>(output)};
    QStringList events;

    ClipPlayer::Handlers recording(const QString& name) {
        ClipPlayer::Handlers h;
        h.started = [this, name]() { events << name + QStringLiteral(" started"); };
        h.ended = [this, name]() { events << name + QStringLiteral(" ended"); };
        h.failed = [this, name]() { events << name + QStringLiteral(" failed"); };
        h.refused = [this, name](const QString& reason) {
            events << name + QStringLiteral(" refused: ") + reason;
        };
        return h;
    }
    // One sample per millisecond at 1000 Hz, so seconds(2) holds 2000 samples of a constant 0.25.
    static PcmBuffer seconds(double length) {
        PcmBuffer pcm;
        pcm.sampleRate = 1000;
        pcm.samples.assign(static_cast<size_t>(length * 1000), 0.25f);
        return pcm;
    }
};

TEST_F(ClipPlayerFixture, AClipStartsWhenDecodedAndEndsAfterItsLength) {
    player.play(QByteArrayLiteral("wav"), 0.4, recording("a"));
    EXPECT_TRUE(events.isEmpty()) << "nothing happens inside play()";
    // Completing pending decode 0 is what starts the clip, so "started" fires here rather than
    // inside play().
    decoder->succeed(0, seconds(2));
    EXPECT_EQ(events, QStringList{"a started"});
    ASSERT_EQ(output->plays.size(), 1u);
    EXPECT_DOUBLE_EQ(output->plays[0].gain, 0.4);
    // For a 2 s clip the end is reported only after a further margin, somewhere between 2000 and
    // 2200 virtual milliseconds.
    time.advance(2000);
    EXPECT_EQ(events, QStringList{"a started"}) << "the output still holds the clip's end";
    time.advance(200);
    EXPECT_EQ(events, (QStringList{"a started", "a ended"}));
    EXPECT_EQ(player.activeClips(), 0);
}

TEST_F(ClipPlayerFixture, UndecodableAudioFailsAndAMissingOutputRefuses) {
    player.play(QByteArrayLiteral("junk"), 1, recording("junk"));
    // std::exchange takes the completion out of the pending entry and leaves it null before
    // calling it with a failure, so that decode cannot be completed twice.
    std::exchange(decoder->pending[0].done, nullptr)(
        quorvel::host::Result<SharedPcm>::failure(QStringLiteral("not audio")));
    output->deviceAvailable = false;
    player.play(QByteArrayLiteral("wav"), 1, recording("mute"));
    decoder->succeed(1, seconds(1));
    output->deviceAvailable = true;
    // The output's failure text is passed through unchanged as the refusal reason.
    output->playFailure = QStringLiteral("audio output failed");
    player.play(QByteArrayLiteral("wav"), 1, recording("broken"));
    decoder->succeed(2, seconds(1));
    EXPECT_EQ(events, (QStringList{"junk failed", "mute refused: no audio output is available",
                                   "broken refused: audio output failed"}));
    EXPECT_EQ(player.activeClips(), 0);
}

TEST_F(ClipPlayerFixture, StoppingSilencesTheOutputAndCallsNothingMore) {
    const auto playing = player.play(QByteArrayLiteral("one"), 1, recording("one"));
    decoder->succeed(0, seconds(1));
    const auto decoding = player.play(QByteArrayLiteral("two"), 1, recording("two"));
    // Stopping a clip that is playing closes the output once, and later time advances bring no
    // "ended".
    player.stop(playing);
    EXPECT_EQ(output->closeCalls, 1);
    time.advance(5000);
    EXPECT_EQ(events, QStringList{"one started"}) << "a stopped clip never reports its end";

    player.stop(decoding);
    // Stopping a clip that is still decoding cancels that pending decode instead of touching the
    // output.
    EXPECT_TRUE(decoder->pending[1].cancelled);
    EXPECT_EQ(output->closeCalls, 1) << "stopping a clip that is not playing leaves the output";
    player.stop(999);  // unknown ids are ignored
    EXPECT_EQ(player.activeClips(), 0);
}

// Values map by base-2 logarithm, clamped to [-1, 1], with zero and negatives giving -1; for
// example log2(0.96) is about -0.0589.
TEST(SystemSpeech, RateAndPitchMapOntoQtsScale) {
    const std::vector<std::pair<double, double>> cases = {
        {1, 0}, {2, 1}, {0.5, -1}, {4, 1}, {0.1, -1}, {0, -1}, {-3, -1}};
    for (const auto& [value, qt] : cases) {
        EXPECT_DOUBLE_EQ(QtSpeechService::toQtScale(value), qt) << value;
    }
    EXPECT_NEAR(QtSpeechService::toQtScale(0.96), -0.0589, 1e-4);
}

TEST(SystemSpeech, ListsEveryVoiceOfTheEngineWithDistinctAddresses) {
    QtSpeechService speech;
    // Depends on a real speech engine, so the test is skipped rather than failed where none
    // exists.
    if (!speech.isAvailable()) GTEST_SKIP() << "no speech engine on this machine";
    const std::vector<SystemVoice> voices = speech.voices();
    ASSERT_FALSE(voices.empty());
    QSet<QString> uris;
    int defaults = 0;
    for (const SystemVoice& v : voices) {
        EXPECT_FALSE(v.name.isEmpty());
        // Each address ends in a colon and the voice's name; the set below catches duplicate
        // addresses.
        EXPECT_TRUE(v.uri.endsWith(QLatin1Char(':') + v.name)) << v.uri.toStdString();
        uris.insert(v.uri);
        defaults += v.isDefault ? 1 : 0;
    }
    EXPECT_EQ(uris.size(), static_cast<qsizetype>(voices.size()));
    // An engine may report no default voice, but never more than one.
    EXPECT_LE(defaults, 1);
}

}  // namespace
