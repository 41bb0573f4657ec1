#pragma once

#include "guidance/pcm_buffer.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QMutex>
#include <vector>

// The endless stream an audio sink reads from: the sum of every sound currently playing, and
// silence when nothing plays. Sounds started while others play simply mix with them.
namespace quorvel::guidance {

class VoiceMixer final : public QIODevice {
public:
    /// `format` is the output's format: any channel count and rate; samples as unsigned 8-bit,
    /// signed 16-bit, signed 32-bit or float. The device is opened for reading at once.
    explicit VoiceMixer(const QAudioFormat& format, QObject* parent = nullptr);

    /// Starts a voice: `clip` plays once from its start, `startDelaySeconds` after the next
    /// frame read, scaled by `gain`. Clips of any rate and channel count are converted on the
    /// fly (linear interpolation; a mono clip feeds every channel, a multi-channel clip is
    /// averaged into a mono output). Empty clips are ignored.
    void addVoice(SharedPcm clip, double gain, double startDelaySeconds);

    /// Voices that have not finished yet.
    int activeVoices() const;

    /// Stops every voice.
    void clear();

    const QAudioFormat& format() const { return m_format; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    struct Voice {
        SharedPcm clip;
        float gain = 1.0f;
        qint64 delayFrames = 0;  // output frames of silence before the clip starts
        double position = 0.0;   // next frame of the clip, in clip frames
        double step = 1.0;       // clip frames per output frame
    };

    // Adds `frames` output frames of `voice` into `mix`; false once the voice has ended.
    bool mixVoice(Voice& voice, float* mix, qint64 frames) const;

    QAudioFormat m_format;
    mutable QMutex m_mutex;
    std::vector<Voice> m_voices;
    std::vector<float> m_scratch;
};

}  // namespace quorvel::guidance
