#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

// The sound-server side of the microphone signal. It links libpulse, so it is the module
// "quorvel-microphone", loaded the first time a break comes near: a day spent counting down does
// not keep the sound server's client library in memory.
namespace quorvel::busy {

inline constexpr char kMicrophoneModuleName[] = "quorvel-microphone";
inline constexpr char kMicrophoneModuleEntry[] = "quorvel_microphone_backend";

// Follows the recordings of one sound server for as long as it lives.
class RecordingWatch {
public:
    virtual ~RecordingWatch() = default;
};

struct MicrophoneBackend {
    // Connects to `server` (as PULSE_SERVER names it; empty for the default) and follows the
    // recording streams that other programs run from a real input (not a sink's monitor, not
    // paused); `found` gets each new count on `target`'s thread. None when no server answers
    // within two seconds.
    std::unique_ptr<RecordingWatch> (*watch)(const QByteArray& server, QObject* target,
                                             std::function<void(int streams)> found) = nullptr;
};

}  // namespace quorvel::busy
