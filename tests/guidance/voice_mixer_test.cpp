// The mixer the audio sink reads: delays, gains, mixing, format conversion and voice ends.

#include "guidance/voice_mixer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace quorvel::guidance {
namespace {

QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat) {
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

// A shared, read-only clip of interleaved float samples at its own rate and channel count.
SharedPcm clip(int rate, int channels, std::vector<float> samples) {
    return std::make_shared<const PcmBuffer>(PcmBuffer{rate, channels, std::move(samples)});
}

// The buffer starts filled with 0x7f bytes, so any byte the mixer leaves unwritten shows up as a
// wrong sample. read must report the whole request as filled.
template <typename T>
std::vector<T> readSamples(VoiceMixer& mixer, int frames) {
    const int count = frames * mixer.format().channelCount();
    QByteArray bytes(count * static_cast<int>(sizeof(T)), '\x7f');
    EXPECT_EQ(mixer.read(bytes.data(), bytes.size()), bytes.size());
    std::vector<T> samples(static_cast<size_t>(count));
    std::memcpy(samples.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return samples;
}

// Element-wise float comparison with a 1e-6 tolerance that fails on a length mismatch.
MATCHER_P(FloatsNear, expected, "") {
    if (arg.size() != expected.size()) return false;
    for (size_t i = 0; i < arg.size(); ++i) {
        if (std::abs(arg[i] - expected[i]) > 1e-6f) return false;
    }
    return true;
}

using Floats = std::vector<float>;

TEST(VoiceMixer, PlaysEachVoiceOnceAfterItsDelayAndMixesThem) {
    VoiceMixer mixer(format(1000, 1, QAudioFormat::Float));
    // Gain 0.5 after 0.002 s, which at 1000 Hz is a delay of 2 frames.
    mixer.addVoice(clip(1000, 1, {0.1f, 0.2f, 0.3f, 0.4f}), 0.5, 0.002);
    mixer.addVoice(clip(1000, 1, {0.5f, 0.5f}), 1.0, 0.0);
    EXPECT_EQ(mixer.activeVoices(), 2);
    // Read in two pieces: voices carry on across reads.
    EXPECT_THAT(readSamples<float>(mixer, 3), FloatsNear(Floats{0.5f, 0.5f, 0.05f}));
    // The first read gave voice two's 0.5 and 0.5, then 0.1 x 0.5 = 0.05. Voice two has ended, so
    // one voice remains.
    EXPECT_EQ(mixer.activeVoices(), 1);
    // Voice one continues with 0.2 x 0.5 = 0.1, 0.15 and 0.2, then ends and silence follows.
    EXPECT_THAT(readSamples<float>(mixer, 5), FloatsNear(Floats{0.1f, 0.15f, 0.2f, 0, 0}));
    EXPECT_EQ(mixer.activeVoices(), 0);
    // With nothing playing the stream is silence, never the end of data.
    EXPECT_THAT(readSamples<float>(mixer, 2), FloatsNear(Floats{0, 0}));
}

TEST(VoiceMixer, ConvertsRateAndChannels) {
    VoiceMixer stereo(format(1000, 2, QAudioFormat::Float));
    // A mono clip at half the rate: every channel, interpolated between its frames.
    stereo.addVoice(clip(500, 1, {0.0f, 0.4f, 0.8f}), 1.0, 0.0);
    // Output frame i reads the source at position i / 2, so frame 3 lands halfway between 0.4 and
    // 0.8 and gives 0.6.
    EXPECT_THAT(readSamples<float>(stereo, 4),
                FloatsNear(Floats{0, 0, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.6f}));

    VoiceMixer mono(format(1000, 1, QAudioFormat::Float));
    mono.addVoice(clip(1000, 2, {0.2f, 0.4f, -0.2f, 0.0f}), 1.0, 0.0);
    // Stereo to mono averages the channels: (0.2 + 0.4) / 2 = 0.3, (-0.2 + 0) / 2 = -0.1, then
    // silence.
    EXPECT_THAT(readSamples<float>(mono, 3), FloatsNear(Floats{0.3f, -0.1f, 0}));
}

TEST(VoiceMixer, IntegerOutputIsScaledAndClipped) {
    VoiceMixer mixer(format(1000, 1, QAudioFormat::Int16));
    mixer.addVoice(clip(1000, 1, {0.8f, 0.5f, -0.8f}), 1.0, 0.0);
    mixer.addVoice(clip(1000, 1, {0.8f, 0.0f, -0.8f}), 1.0, 0.0);
    // 0.8 + 0.8 = 1.6 clips to full scale 32767, 0.5 alone scales to 16384, and -1.6 clips to
    // -32767, not -32768.
    EXPECT_EQ(readSamples<qint16>(mixer, 3), (std::vector<qint16>{32767, 16384, -32767}));
}

TEST(VoiceMixer, ClearStopsEveryVoice) {
    VoiceMixer mixer(format(1000, 1, QAudioFormat::Float));
    mixer.addVoice(clip(1000, 1, {0.5f, 0.5f, 0.5f}), 1.0, 0.0);
    mixer.addVoice(clip(1000, 1, {}), 1.0, 0.0);  // nothing to play: not a voice
    EXPECT_EQ(mixer.activeVoices(), 1);
    mixer.clear();
    EXPECT_THAT(readSamples<float>(mixer, 2), FloatsNear(Floats{0, 0}));
}

}  // namespace
}  // namespace quorvel::guidance
