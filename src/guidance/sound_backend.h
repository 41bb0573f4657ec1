#pragma once

#include "guidance/clip_decoder.h"
#include "guidance/sound_output.h"
#include "host/module_loader.h"

#include <QString>
#include <functional>
#include <memory>

// Sound output and decoding live in the module "quorvel-sound", which links Qt Multimedia and
// the sound server's client; the rest of the application reaches them through the interfaces
// here, and the module is loaded the first time a sound is played, decoded or measured.
namespace quorvel::guidance {

// Reads how long the audio file at a path plays.
class AudioDurationProbe {
public:
    using Answer = std::function<void(host::Result<double>)>;
    virtual ~AudioDurationProbe() = default;
    // Starts reading `path`; `answer` is called once, later. Returns the id for cancel().
    virtual quint64 start(const QString& path, Answer answer) = 0;
    // Ends a read without an answer. Unknown and finished ids are ignored.
    virtual void cancel(quint64 id) = 0;
};

// What the sound module makes.
struct SoundBackend {
    std::unique_ptr<SoundOutput> (*makeOutput)();
    std::unique_ptr<ClipDecoder> (*makeDecoder)();
    std::unique_ptr<AudioDurationProbe> (*makeDurationProbe)();
    // The machine has at least one audio output.
    bool (*hasAudioOutput)();
};

inline constexpr char kSoundModuleName[] = "quorvel-sound";
inline constexpr char kSoundModuleEntry[] = "quorvel_sound_backend";

using SoundModule = host::LazyModule<SoundBackend>;

// The process' sound module, loaded from disk on first use.
SoundModule& processSoundModule();

// An output that asks `module` for the real one on the first open(); with no module there is no
// audio output (open() is false), as on a machine without a sound device.
std::unique_ptr<SoundOutput> makeOnDemandSoundOutput(SoundModule& module);
// A decoder that asks `module` for the real one on the first decode; with no module every decode
// fails with kUndecodableClipMessage, from the event loop.
std::unique_ptr<ClipDecoder> makeOnDemandClipDecoder(SoundModule& module);
// The duration reader of `module`, loading it now; with no module every read fails, from the
// event loop.
std::unique_ptr<AudioDurationProbe> makeDurationProbe(SoundModule& module);

}  // namespace quorvel::guidance
