// The four built-in sounds as rendered samples: pitch, loudness, envelope, timing and mixing.

#include "guidance/fake_sound.h"
#include "guidance/tone_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quorvel::guidance {
namespace {

using testing::dominantFrequency;
using testing::peakAmplitude;
using testing::powerAt;

constexpr int kRate = 48'000;

size_t frameAt(double seconds, int rate = kRate) {
    return static_cast<size_t>(std::llround(seconds * rate));
}

TEST(ToneEnvelope, RisesAndFallsAlongExponentialRampsBetweenSilenceAndPeak) {
    const double peak = 0.2;
    const double duration = 0.14;
    EXPECT_DOUBLE_EQ(toneGain(peak, duration, 0.0), kSilentGain);
    // Halfway along an exponential ramp the gain is the geometric mean of its ends (a linear
    // ramp would be at the arithmetic mean, a hundred times louder).
    EXPECT_NEAR(toneGain(peak, duration, 0.005), std::sqrt(kSilentGain * peak), 1e-9);
    EXPECT_NEAR(toneGain(peak, duration, 0.01), peak, 1e-12);
    EXPECT_NEAR(toneGain(peak, duration, 0.075), std::sqrt(kSilentGain * peak), 1e-9);
    EXPECT_NEAR(toneGain(peak, duration, duration), kSilentGain, 1e-12);
    // The oscillator runs only from start to end.
    EXPECT_EQ(toneGain(peak, duration, -0.001), 0.0);
    EXPECT_EQ(toneGain(peak, duration, duration + 0.001), 0.0);
}

struct PeakCase {
    const char* sound;
    size_t tone;
    double volume;
    double peak;
};

class TonePeak : public ::testing::TestWithParam<PeakCase> {};

// Peak gain law: min(0.4, (0.02 + v * 0.24) * gainFactor), checked on the gain and on the
// rendered samples (which reach just under the peak, where an oscillator crest meets it).
TEST_P(TonePeak, FollowsTheGainLaw) {
    const PeakCase c = GetParam();
    const Tone& tone = builtInTones(c.sound)[c.tone];
    EXPECT_NEAR(tonePeakGain(c.volume, tone.gainFactor), c.peak, 1e-12);

    const std::vector<float> samples = renderTone(tone, c.volume, kRate);
    const double measured = peakAmplitude(samples);
    EXPECT_LE(measured, c.peak * 1.0001);
    EXPECT_GE(measured, c.peak * 0.92);
}

INSTANTIATE_TEST_SUITE_P(
    BuiltInSounds, TonePeak,
    ::testing::Values(PeakCase{"double-ping", 0, 0.7, 0.188}, PeakCase{"double-ping", 1, 1.0, 0.26},
                      PeakCase{"single-ping", 0, 0.7, 0.188}, PeakCase{"bell", 0, 0.7, 0.2068},
                      PeakCase{"bell", 1, 0.7, 0.13536}, PeakCase{"bell", 0, 1.0, 0.286},
                      PeakCase{"soft-chime", 0, 1.0, 0.195},
                      PeakCase{"soft-chime", 1, 0.7, 0.12784}));

TEST(TonePeak, IsCappedPerTone) {
    EXPECT_DOUBLE_EQ(tonePeakGain(1.0, 2.0), kMaxPeakGain);
    const Tone loud{0.0, 0.1, 500.0, Waveform::Sine, 3.0};
    EXPECT_LE(peakAmplitude(renderTone(loud, 1.0, kRate)), kMaxPeakGain);
}

TEST(TonePeak, LouderVolumeScalesTheWholeToneByTheBaseRatio) {
    // Same envelope shape near the crest, so the measured peaks keep the ratio 0.26 / 0.188.
    const Tone& ping = builtInTones("double-ping")[0];
    const double at70 = peakAmplitude(renderTone(ping, 0.7, kRate));
    const double at100 = peakAmplitude(renderTone(ping, 1.0, kRate));
    EXPECT_NEAR(at100 / at70, 0.26 / 0.188, 0.01);
}

struct LengthCase {
    const char* sound;
    double seconds;
};

class SoundLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SoundLength, EndsWhenTheLastToneStops) {
    for (int rate : {44'100, 48'000}) {
        const std::optional<PcmBuffer> sound = renderSound(GetParam().sound, 0.7, rate);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->sampleRate, rate);
        EXPECT_EQ(sound->channels, 1);
        EXPECT_EQ(sound->frameCount(), std::llround(GetParam().seconds * rate)) << rate;
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltInSounds, SoundLength,
                         ::testing::Values(LengthCase{"double-ping", 0.37},
                                           LengthCase{"single-ping", 0.15},
                                           LengthCase{"bell", 0.24},
                                           LengthCase{"soft-chime", 0.36}));

TEST(SoundLength, UnknownNamesHaveNoSound) {
    EXPECT_FALSE(renderSound("custom", 0.7, kRate));
    EXPECT_FALSE(renderSound("Bell", 0.7, kRate));
    EXPECT_FALSE(renderSound("", 0.7, kRate));
}

struct PitchCase {
    const char* sound;
    double from;
    double to;
    double frequencyHz;
};

class SoundPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(SoundPitch, DominantFrequencyMatchesTheTone) {
    const PitchCase c = GetParam();
    const std::optional<PcmBuffer> sound = renderSound(c.sound, 0.7, kRate);
    ASSERT_TRUE(sound);
    const double found = dominantFrequency(sound->samples, frameAt(c.from), frameAt(c.to), kRate);
    EXPECT_NEAR(found, c.frequencyHz, 3.0);
}

INSTANTIATE_TEST_SUITE_P(BuiltInSounds, SoundPitch,
                         ::testing::Values(PitchCase{"double-ping", 0.0, 0.14, 1046},
                                           PitchCase{"double-ping", 0.23, 0.37, 1046},
                                           PitchCase{"single-ping", 0.0, 0.15, 920},
                                           PitchCase{"bell", 0.0, 0.04, 840},
                                           PitchCase{"bell", 0.05, 0.24, 1260},
                                           PitchCase{"soft-chime", 0.0, 0.18, 740},
                                           PitchCase{"soft-chime", 0.2, 0.36, 988}));

TEST(Triangle, CarriesOddHarmonicsAtOneNinthOfTheFundamental) {
    // A sine in place of the triangle would have no third harmonic at all.
    const Tone& ping = builtInTones("single-ping")[0];
    const std::vector<float> samples = renderTone(ping, 1.0, kRate);
    const size_t end = samples.size();
    const double fundamental = powerAt(samples, 0, end, 920, kRate);
    const double third = powerAt(samples, 0, end, 2760, kRate);
    const double second = powerAt(samples, 0, end, 1840, kRate);
    EXPECT_NEAR(std::sqrt(third / fundamental), 1.0 / 9.0, 0.01);
    EXPECT_LT(second, third / 100.0);
}

TEST(Triangle, HasNoHarmonicsAboveHalfTheSampleRate) {
    // At 8 kHz only the fundamental and third harmonic (2760 Hz) fit below 4 kHz; the fifth would
    // fold back to 8000 - 4600 = 3400 Hz if it were synthesised.
    const Tone& ping = builtInTones("single-ping")[0];
    const std::vector<float> samples = renderTone(ping, 1.0, 8'000);
    const double fundamental = powerAt(samples, 0, samples.size(), 920, 8'000);
    const double folded = powerAt(samples, 0, samples.size(), 3400, 8'000);
    EXPECT_LT(folded, fundamental * 1e-4);
}

TEST(DoublePing, TwoIdenticalPingsWithSilenceBetween) {
    const PcmBuffer sound = *renderSound("double-ping", 0.7, kRate);
    const std::vector<float>& s = sound.samples;
    // Nothing sounds between the end of the first ping and the start of the second.
    EXPECT_EQ(peakAmplitude(s, frameAt(0.14), frameAt(0.23)), 0.0);
    EXPECT_GT(peakAmplitude(s, frameAt(0.23), frameAt(0.25)), 0.1);
    // The second ping repeats the first exactly, 0.23 s later.
    const size_t ping = frameAt(0.14);
    const size_t shift = frameAt(0.23);
    for (size_t i = 0; i < ping; ++i) ASSERT_EQ(s[i], s[shift + i]) << i;
}

TEST(Overlap, BellTonesBothSoundWhereTheyOverlap) {
    const PcmBuffer bell = *renderSound("bell", 1.0, kRate);
    // From 0.04 s to 0.22 s both tones play; a tone in between is far weaker than either.
    const size_t from = frameAt(0.05);
    const size_t to = frameAt(0.15);
    const double low = powerAt(bell.samples, from, to, 840, kRate);
    const double high = powerAt(bell.samples, from, to, 1260, kRate);
    const double between = powerAt(bell.samples, from, to, 1050, kRate);
    EXPECT_GT(low, 100 * between);
    EXPECT_GT(high, 100 * between);
    // Before the second tone starts only the first sounds.
    EXPECT_LT(powerAt(bell.samples, 0, frameAt(0.04), 1260, kRate),
              powerAt(bell.samples, 0, frameAt(0.04), 840, kRate) / 20);
}

}  // namespace
}  // namespace quorvel::guidance
