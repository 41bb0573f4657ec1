#pragma once

#include "guidance/pcm_buffer.h"
#include "host/window_system.h"

#include <QAudioFormat>
#include <QObject>

class QAudioSink;
class QTimer;

// Where sounds go. One output serves the whole main window; every sound played through it mixes
// with whatever is already playing.
namespace quorvel::guidance {

class VoiceMixer;

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    /// Makes the output ready, creating it on first use and keeping it afterwards. False when the
    /// machine offers no audio output at all: then nothing can play, and that is not an error.
    virtual bool open() = 0;

    /// Frame rate sounds should be rendered at; meaningful after a successful open().
    virtual int sampleRate() const = 0;

    /// Starts `clip` once, `startDelaySeconds` from now, scaled by `gain`. Returns at once; a
    /// failure describes why the output could not take the sound.
    virtual host::Status play(SharedPcm clip, double gain, double startDelaySeconds) = 0;

    /// Stops everything and closes the output; the next open() creates it again.
    virtual void close() = 0;
};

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
