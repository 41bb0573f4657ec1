#pragma once

#include "guidance/pcm_buffer.h"
#include "host/window_system.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <map>

// Turns the bytes of a compressed or plain audio file into samples.
namespace quorvel::guidance {

/// The text of every decoding failure: the clip is not audio this machine can decode, or it
/// holds no sound at all.
inline constexpr char kUndecodableClipMessage[] = "Custom reminder sound could not be decoded.";

class ClipDecoder {
public:
    using Done = std::function<void(host::Result<SharedPcm>)>;
    using DecodeId = quint64;

    virtual ~ClipDecoder() = default;

    /// Decodes `bytes` and calls `done` exactly once, later, on the calling thread: with the
    /// clip, or with a failure whose text starts with kUndecodableClipMessage. A clip always has
    /// at least one frame. `done` is dropped unheard when the decoder is destroyed first. Returns
    /// a non-zero id for cancel().
    virtual DecodeId decode(QByteArray bytes, Done done) = 0;

    /// Stops a decode that is still running and releases what it holds; its `done` is never
    /// called. Unknown and finished ids are ignored.
    virtual void cancel(DecodeId id) = 0;
};

class DecodeJob;

/// Decoding with QAudioDecoder, reading from memory. Several decodes may run at once.
class QtClipDecoder final : public QObject, public ClipDecoder {
public:
    explicit QtClipDecoder(QObject* parent = nullptr);
    ~QtClipDecoder() override;

    DecodeId decode(QByteArray bytes, Done done) override;
    void cancel(DecodeId id) override;

    /// Decodes started and neither finished nor cancelled.
    int runningDecodes() const { return static_cast<int>(m_jobs.size()); }

private:
    DecodeId m_nextId = 1;
    std::map<DecodeId, DecodeJob*> m_jobs;
};

}  // namespace quorvel::guidance
