// The platform decoder on clips held in memory.

#include "guidance/clip_decoder.h"
#include "guidance/fake_sound.h"

#include <gtest/gtest.h>
#include <QTest>

#include <cmath>
#include <numbers>

namespace quorvel::guidance {
namespace {

using testing::dominantFrequency;
using testing::makeWav;

// Runs the real platform decoder, so results arrive through the Qt event loop and each test must
// pump events.
class QtClipDecoderTest : public ::testing::Test {
protected:
    // Decodes one clip and checks the delivery contract: no answer during decode(), exactly one
    // answer within 10 s of event pumping, and no decode left running afterwards.
    host::Result<SharedPcm> decode(QByteArray bytes) {
        std::optional<host::Result<SharedPcm>> result;
        int calls = 0;
        decoder.decode(std::move(bytes), [&](host::Result<SharedPcm> r) {
            ++calls;
            result = std::move(r);
        });
        EXPECT_FALSE(result) << "the result arrives later, never during the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));
        // One more pass of the event loop after the first answer lets a second, duplicate callback
        // land before calls is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(decoder.runningDecodes(), 0);
        // A missing answer becomes a "timed out" failure, so callers' assertions fail instead of
        // reading an empty optional.
        return result.value_or(host::Result<SharedPcm>::failure(QStringLiteral("timed out")));
    }

    QtClipDecoder decoder;
};

TEST_F(QtClipDecoderTest, DecodesAStereoWavWithItsChannelsApart) {
    const int rate = 22'050;
    std::vector<double> samples;
    // Interleaved frames, 440 Hz on the left and 660 Hz on the right; rate / 4 gives 5512 frames,
    // about 0.24997 s.
    for (int n = 0; n < rate / 4; ++n) {
        const double t = static_cast<double>(n) / rate;
        samples.push_back(0.5 * std::sin(2 * std::numbers::pi * 440 * t));
        samples.push_back(0.5 * std::sin(2 * std::numbers::pi * 660 * t));
    }
    const host::Result<SharedPcm> result = decode(makeWav(rate, 2, samples));
    ASSERT_TRUE(result) << result.error.toStdString();
    const PcmBuffer& clip = **result.value;
    ASSERT_EQ(clip.channels, 2);
    ASSERT_GT(clip.sampleRate, 0);
    // Checking duration instead of frame count tolerates a decoded sample rate that differs from
    // 22050.
    EXPECT_NEAR(clip.durationSeconds(), 0.25, 0.002);
    const auto frames = static_cast<size_t>(clip.frameCount());
    // The two channels must keep their own tones, so mixed or swapped channels fail here.
    EXPECT_NEAR(dominantFrequency(clip.samples, 0, frames, clip.sampleRate, 2, 0), 440, 3);
    EXPECT_NEAR(dominantFrequency(clip.samples, 0, frames, clip.sampleRate, 2, 1), 660, 3);
}

TEST_F(QtClipDecoderTest, BytesThatAreNotAudioFail) {
    const host::Result<SharedPcm> result = decode(QByteArray("not a sound file at all"));
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.error.startsWith(QLatin1String(kUndecodableClipMessage)));
}

TEST_F(QtClipDecoderTest, AFileWithoutFramesFails) {
    // A valid WAV header with no samples must still count as undecodable.
    const host::Result<SharedPcm> result = decode(makeWav(8000, 1, {}));
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.error.startsWith(QLatin1String(kUndecodableClipMessage)));
}

TEST_F(QtClipDecoderTest, ACancelledDecodeNeverAnswersAndLetsGoOfItsPlatformDecoder) {
    bool called = false;
    const ClipDecoder::DecodeId id =
        decoder.decode(testing::makeSineWav(8000, 440, 0.1), [&](auto) { called = true; });
    EXPECT_EQ(decoder.runningDecodes(), 1);
    decoder.cancel(id);
    // Cancelling frees the running slot at once, without waiting for the platform decoder.
    EXPECT_EQ(decoder.runningDecodes(), 0);

    // A decode of the same clip started afterwards finishes; by then the first would have too.
    EXPECT_TRUE(decode(testing::makeSineWav(8000, 440, 0.1)));
    // Flushes deferred deletions, so an empty child list proves the cancelled decode's platform
    // object was released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(called);
    EXPECT_TRUE(decoder.children().isEmpty());
    decoder.cancel(id);  // no longer known: ignored
}

TEST(QtClipDecoderLifetime, DestroyingTheDecoderDropsPendingResults) {
    bool called = false;
    {
        QtClipDecoder decoder;
        // The decoder is destroyed at the end of this block while the decode is still running.
        decoder.decode(testing::makeSineWav(8000, 440, 0.1), [&](auto) { called = true; });
    }
    // Pumps events after destruction so any queued result would surface; the callback must stay
    // silent.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace quorvel::guidance
