#pragma once

#include "guidance/sound_output.h"

#include <QAudioFormat>
#include <QObject>

class QAudioSink;
class QTimer;

namespace quorvel::guidance {

class VoiceMixer;

/// The output on the default audio device: one QAudioSink and the VoiceMixer that feeds it, both
/// created on the first open() and kept until close(). The mixer's output is written to the
/// sink every few milliseconds while sounds play; between sounds nothing runs and the sink
/// idles.
class QtSoundOutput final : public QObject, public SoundOutput {
public:
    explicit QtSoundOutput(QObject* parent = nullptr);
    ~QtSoundOutput() override;

    bool open() override;
    int sampleRate() const override;
    host::Status play(SharedPcm clip, double gain, double startDelaySeconds) override;
    void close() override;

private:
    host::Status ensureRunning();
    // Writes as much of the mix as the sink takes; stops the pump once every sound has been
    // written out.
    void pump();

    QAudioSink* m_sink = nullptr;
    QIODevice* m_device = nullptr;
    VoiceMixer* m_mixer = nullptr;
    QTimer* m_pump = nullptr;
    QAudioFormat m_format;
};

}  // namespace quorvel::guidance
