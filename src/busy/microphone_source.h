#pragma once

#include "busy/busy_source.h"
#include "busy/microphone_backend.h"

#include <QByteArray>
#include <functional>
#include <memory>

// In a call: another application records from the microphone, as the sound server (PulseAudio,
// or PipeWire's PulseAudio service) tells it: a recording stream that is running, belongs to
// another process and does not record a sink's monitor (what a level meter does). The server is
// connected to, through the module "quorvel-microphone", only while watching; at other times
// neither a connection nor libpulse is held.
namespace quorvel::busy {

class MicrophoneSource final : public BusySource {
    Q_OBJECT
public:
    // Where the sound-server side comes from: the module by default.
    using Backend = std::function<const MicrophoneBackend*()>;

    // A source for the sound server `server` (as PULSE_SERVER would name it; empty for the
    // default), or none when there is no server: judged from its socket, without connecting.
    static std::unique_ptr<MicrophoneSource> open(const QByteArray& server = {},
                                                  QObject* parent = nullptr, Backend backend = {});
    ~MicrophoneSource() override;

    Kind kind() const override { return Kind::InCall; }
    QString name() const override { return QStringLiteral("microphone"); }

    // The streams found by the last read, for the log and the tests.
    int recordingStreams() const { return m_streams; }

protected:
    void watch(bool on) override;

private:
    MicrophoneSource(QByteArray server, Backend backend, QObject* parent);

    QByteArray m_address;
    Backend m_backend;
    std::unique_ptr<RecordingWatch> m_watch;  // while watching
    quint64 m_watches = 0;
    int m_streams = 0;
};

}  // namespace quorvel::busy
