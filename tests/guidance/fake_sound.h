#pragma once

// Test doubles for the sound seams, and helpers that make audio files and measure signals.

#include "guidance/clip_decoder.h"
#include "guidance/pcm_buffer.h"
#include "guidance/sound_output.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel::guidance::testing {

// Records every sound handed to it; can pretend there is no device, or fail every play.
class FakeSoundOutput final : public SoundOutput {
public:
    struct Play {
        SharedPcm clip;
        double gain;
        double startDelaySeconds;
    };

    bool deviceAvailable = true;
    int rate = 48'000;
    std::optional<QString> playFailure;

    int openCalls = 0;
    int closeCalls = 0;
    std::vector<Play> plays;

    bool open() override {
        ++openCalls;
        return deviceAvailable;
    }
    int sampleRate() const override { return rate; }
    host::Status play(SharedPcm clip, double gain, double startDelaySeconds) override {
        if (playFailure) return host::Status::failure(*playFailure);
        plays.push_back({std::move(clip), gain, startDelaySeconds});
        return host::Status::success();
    }
    void close() override { ++closeCalls; }
};

// Passes decodes on to another decoder and counts them.
class CountingDecoder final : public ClipDecoder {
public:
    explicit CountingDecoder(ClipDecoder& inner) : m_inner(inner) {}
    DecodeId decode(QByteArray bytes, Done done) override {
        ++decodes;
        return m_inner.decode(std::move(bytes), std::move(done));
    }
    void cancel(DecodeId id) override {
        ++cancels;
        m_inner.cancel(id);
    }
    int decodes = 0;
    int cancels = 0;

private:
    ClipDecoder& m_inner;
};

// Holds every decode until the test completes it; never answers on its own. Decode ids are
// the index in `pending` plus one. A cancelled decode is only marked: completing it anyway shows
// whether the caller still listens.
class ManualDecoder final : public ClipDecoder {
public:
    struct Pending {
        QByteArray bytes;
        Done done;
        bool cancelled = false;
    };
    DecodeId decode(QByteArray bytes, Done done) override {
        pending.push_back({std::move(bytes), std::move(done)});
        return pending.size();
    }
    void cancel(DecodeId id) override {
        if (id >= 1 && id <= pending.size()) pending[id - 1].cancelled = true;
    }
    // Decodes neither completed by the test nor cancelled.
    int running() const {
        int count = 0;
        for (const Pending& p : pending) count += p.done && !p.cancelled ? 1 : 0;
        return count;
    }
    void succeed(size_t index, PcmBuffer clip) {
        Done done = std::exchange(pending.at(index).done, nullptr);
        done(host::Result<SharedPcm>::of(std::make_shared<const PcmBuffer>(std::move(clip))));
    }
    std::vector<Pending> pending;
};

// A 16-bit PCM WAV file holding `samples` (interleaved, -1..1).
inline QByteArray makeWav(int sampleRate, int channels, const std::vector<double>& samples) {
    auto u32 = [](QByteArray& out, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [](QByteArray& out, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    const auto dataBytes = static_cast<quint32>(samples.size() * 2);
    QByteArray wav("RIFF");
    u32(wav, 36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(wav, 16);
    u16(wav, 1);
    u16(wav, static_cast<quint16>(channels));
    u32(wav, static_cast<quint32>(sampleRate));
    u32(wav, static_cast<quint32>(sampleRate * channels * 2));
    u16(wav, static_cast<quint16>(channels * 2));
    u16(wav, 16);
    wav.append("data");
    u32(wav, dataBytes);
    for (double s : samples) {
        u16(wav, static_cast<quint16>(static_cast<qint16>(std::lround(s * 32767.0))));
    }
    return wav;
}

// `seconds` of a mono sine at `frequencyHz`, amplitude 0.5.
inline QByteArray makeSineWav(int sampleRate, double frequencyHz, double seconds) {
    std::vector<double> samples(static_cast<size_t>(std::lround(seconds * sampleRate)));
    for (size_t n = 0; n < samples.size(); ++n) {
        samples[n] = 0.5 * std::sin(2.0 * std::numbers::pi * frequencyHz * double(n) / sampleRate);
    }
    return makeWav(sampleRate, 1, samples);
}

inline std::string audioDataUrl(const QByteArray& bytes, const char* mime = "audio/wav") {
    return std::string("data:") + mime + ";base64," + bytes.toBase64().toStdString();
}

// Signal power at one frequency over samples [begin, end) of one channel (Goertzel filter over
// a Hann window, so that a sound cut off at the window's edges does not leak into every
// frequency).
inline double powerAt(const std::vector<float>& samples, size_t begin, size_t end,
                      double frequencyHz, int sampleRate, int channels = 1, int channel = 0) {
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequencyHz / sampleRate);
    const double length = static_cast<double>(end - begin);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t frame = begin; frame < end; ++frame) {
        const double window =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(frame - begin) / length);
        const double s0 = window * samples[frame * channels + channel] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double frames = static_cast<double>(end - begin);
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (frames * frames);
}

// The frequency between `low` and `high` carrying the most power, to within half a hertz: a
// coarse scan in 10 Hz steps, then a fine one around its best.
inline double dominantFrequency(const std::vector<float>& samples, size_t begin, size_t end,
                                int sampleRate, int channels = 1, int channel = 0,
                                double low = 100.0, double high = 4000.0) {
    auto scan = [&](double from, double to, double step) {
        double best = from;
        double bestPower = -1.0;
        for (double f = from; f <= to; f += step) {
            const double power = powerAt(samples, begin, end, f, sampleRate, channels, channel);
            if (power > bestPower) {
                bestPower = power;
                best = f;
            }
        }
        return best;
    };
    const double coarse = scan(low, high, 10.0);
    return scan(std::max(low, coarse - 10.0), std::min(high, coarse + 10.0), 0.5);
}

inline double peakAmplitude(const std::vector<float>& samples, size_t begin = 0,
                            size_t end = SIZE_MAX) {
    double peak = 0.0;
    for (size_t i = begin; i < std::min(end, samples.size()); ++i) {
        peak = std::max(peak, std::abs(double(samples[i])));
    }
    return peak;
}

}  // namespace quorvel::guidance::testing
