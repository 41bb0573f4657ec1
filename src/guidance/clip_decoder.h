#pragma once

#include "guidance/pcm_buffer.h"
#include "host/window_system.h"

#include <QByteArray>
#include <QObject>
#include <functional>

// Turns the bytes of a compressed or plain audio file into samples.
namespace quorvel::guidance {

/// The text of every decoding failure: the clip is not audio this machine can decode, or it
/// holds no sound at all.
inline constexpr char kUndecodableClipMessage[] = "Custom reminder sound could not be decoded.";

class ClipDecoder {
public:
    using Done = std::function<void(host::Result<SharedPcm>)>;

    virtual ~ClipDecoder() = default;

    /// Decodes `bytes` and calls `done` exactly once, later, on the calling thread: with the
    /// clip, or with a failure whose text starts with kUndecodableClipMessage. A clip always has
    /// at least one frame. `done` is dropped unheard when the decoder is destroyed first.
    virtual void decode(QByteArray bytes, Done done) = 0;
};

/// Decoding with QAudioDecoder, reading from memory. Several decodes may run at once.
class QtClipDecoder final : public QObject, public ClipDecoder {
public:
    explicit QtClipDecoder(QObject* parent = nullptr);

    void decode(QByteArray bytes, Done done) override;
};

}  // namespace quorvel::guidance
