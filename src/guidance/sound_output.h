#pragma once

#include "guidance/pcm_buffer.h"
#include "host/window_system.h"

// Where sounds go. One output serves the whole main window; every sound played through it mixes
// with whatever is already playing.
namespace quorvel::guidance {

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

}  // namespace quorvel::guidance
