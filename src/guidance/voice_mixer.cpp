/*
 * Mixes any number of PCM clips into one endless read-only stream for an audio sink. addVoice
 * turns a clip's start delay and sample rate into output-frame terms and queues it under the
 * mutex. readData, under the same mutex, zeroes a float scratch buffer and lets mixVoice add each
 * voice's interpolated, channel-mapped frames, dropping voices that have ended. It then encodes
 * the sum into the output's sample format, so silence comes out when no voice is left.
 */
#include "guidance/voice_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvel::guidance {

namespace {

// Several voices summed together can exceed full scale; clamping keeps the integer conversions
// below from overflowing.
float clampSample(float value) {
    return std::clamp(value, -1.0f, 1.0f);
}

// Writes `count` float samples into `out` in the output's sample format.
void encodeSamples(const float* samples, qint64 count, QAudioFormat::SampleFormat format,
                   char* out) {
    switch (format) {
        case QAudioFormat::Float:
            for (qint64 i = 0; i < count; ++i) {
                const float value = clampSample(samples[i]);
                std::memcpy(out + i * sizeof(float), &value, sizeof(float));
            }
            break;
        case QAudioFormat::Int16:
            for (qint64 i = 0; i < count; ++i) {
                const auto value =
                    static_cast<qint16>(std::lround(clampSample(samples[i]) * 32767.0f));
                std::memcpy(out + i * sizeof(qint16), &value, sizeof(qint16));
            }
            break;
        case QAudioFormat::Int32:
            for (qint64 i = 0; i < count; ++i) {
                const auto value = static_cast<qint32>(
                    std::llround(double(clampSample(samples[i])) * 2147483647.0));
                std::memcpy(out + i * sizeof(qint32), &value, sizeof(qint32));
            }
            break;
        case QAudioFormat::UInt8:
            for (qint64 i = 0; i < count; ++i) {
                // Unsigned 8-bit centres silence on 128: 0.0 gives 128, 1.0 gives 255 and -1.0
                // gives 1.
                out[i] = static_cast<char>(
                    static_cast<quint8>(std::lround(clampSample(samples[i]) * 127.0f + 128.0f)));
            }
            break;
        default:
            std::memset(out, 0, static_cast<size_t>(count));
            break;
    }
}

}  // namespace

VoiceMixer::VoiceMixer(const QAudioFormat& format, QObject* parent)
    : QIODevice(parent), m_format(format) {
    // Unbuffered: QIODevice would otherwise read ahead, and a sound would wait for that
    // read-ahead to drain before it is heard.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void VoiceMixer::addVoice(SharedPcm clip, double gain, double startDelaySeconds) {
    // A null clip, a clip without frames or one with no valid rate is dropped here, so mixVoice
    // never divides by or indexes into nothing.
    if (!clip || clip->frameCount() <= 0 || clip->sampleRate <= 0) return;
    Voice voice;
    voice.gain = static_cast<float>(gain);
    // Negative delays become zero; 0.5 s on a 48000 Hz output gives 24000 frames of silence.
    voice.delayFrames =
        std::max<qint64>(0, std::llround(startDelaySeconds * m_format.sampleRate()));
    // A 22050 Hz clip on a 44100 Hz output gives 0.5, so each clip frame spans two output frames.
    voice.step = static_cast<double>(clip->sampleRate) / m_format.sampleRate();
    voice.clip = std::move(clip);
    QMutexLocker lock(&m_mutex);
    m_voices.push_back(std::move(voice));
}

int VoiceMixer::activeVoices() const {
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_voices.size());
}

void VoiceMixer::clear() {
    QMutexLocker lock(&m_mutex);
    m_voices.clear();
}

qint64 VoiceMixer::bytesAvailable() const {
    // The stream never runs dry: one second is always ready.
    return QIODevice::bytesAvailable() + m_format.bytesForDuration(1'000'000);
}

bool VoiceMixer::mixVoice(Voice& voice, float* mix, qint64 frames) const {
    const PcmBuffer& clip = *voice.clip;
    const int outChannels = m_format.channelCount();
    const int clipChannels = clip.channels;
    const qint64 clipFrames = clip.frameCount();
    const float* samples = clip.samples.data();

    // The delay is spent first: with 300 frames of delay and a 256-frame read, nothing is mixed
    // and 44 frames carry over to the next read.
    qint64 frame = std::min(frames, voice.delayFrames);
    voice.delayFrames -= frame;
    for (; frame < frames; ++frame) {
        const auto index = static_cast<qint64>(voice.position);
        if (index >= clipFrames) return false;
        const auto fraction = static_cast<float>(voice.position - static_cast<double>(index));
        // On the last clip frame the next index stays on it, so interpolation never reads past the
        // buffer.
        const qint64 nextIndex = index + 1 < clipFrames ? index + 1 : index;
        auto sampleAt = [&](int channel) {
            const float a = samples[index * clipChannels + channel];
            const float b = samples[nextIndex * clipChannels + channel];
            return a + (b - a) * fraction;
        };
        float* out = mix + frame * outChannels;
        // Multi-channel clips are averaged into a mono output. Otherwise a mono clip feeds every
        // channel, and output channels beyond the clip's count get nothing.
        if (outChannels == 1 && clipChannels > 1) {
            float sum = 0.0f;
            for (int c = 0; c < clipChannels; ++c) sum += sampleAt(c);
            out[0] += voice.gain * sum / static_cast<float>(clipChannels);
        } else {
            for (int c = 0; c < outChannels; ++c) {
                if (clipChannels == 1) {
                    out[c] += voice.gain * sampleAt(0);
                } else if (c < clipChannels) {
                    out[c] += voice.gain * sampleAt(c);
                }
            }
        }
        voice.position += voice.step;
    }
    // Reports the end as soon as the position passes the last frame, so the voice is dropped in
    // this read rather than the next.
    return static_cast<qint64>(voice.position) < clipFrames;
}

qint64 VoiceMixer::readData(char* data, qint64 maxSize) {
    const int bytesPerFrame = m_format.bytesPerFrame();
    if (bytesPerFrame <= 0) return 0;
    // A trailing partial frame of maxSize is left unwritten; the returned size is always whole
    // frames.
    const qint64 frames = maxSize / bytesPerFrame;
    if (frames <= 0) return 0;
    const qint64 sampleCount = frames * m_format.channelCount();

    QMutexLocker lock(&m_mutex);
    m_scratch.assign(static_cast<size_t>(sampleCount), 0.0f);
    // Mixing and removal happen in one pass: a voice whose mixVoice returns false is erased after
    // contributing its last frames.
    std::erase_if(m_voices,
                  [&](Voice& voice) { return !mixVoice(voice, m_scratch.data(), frames); });
    encodeSamples(m_scratch.data(), sampleCount, m_format.sampleFormat(), data);
    return frames * bytesPerFrame;
}

qint64 VoiceMixer::writeData(const char*, qint64) {
    // The device only produces audio; any write reports an error.
    return -1;
}

}  // namespace quorvel::guidance
