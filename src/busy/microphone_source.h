#pragma once

#include "busy/busy_source.h"

#include <QByteArray>
#include <memory>

struct pa_context;
struct pa_threaded_mainloop;

// In a call: another application records from the microphone. Read from the sound server
// (PulseAudio, or PipeWire's PulseAudio service) through libpulse: a recording stream (a source
// output) that is running, belongs to another process and does not record a sink's monitor (what
// a level meter does). While watching, the server's subscription events for source outputs and
// sources tell of each change; no polling. The server runs on a thread of libpulse's own; what it
// finds reaches this object on its thread.
namespace quorvel::busy {

class MicrophoneSource final : public BusySource {
    Q_OBJECT
public:
    // A source for the sound server (`server` as PULSE_SERVER would name it; empty for the
    // default), or none when no server answers. It connects again each time it starts
    // watching, and disconnects when it stops.
    static std::unique_ptr<MicrophoneSource> open(const QByteArray& server = {},
                                                  QObject* parent = nullptr);
    ~MicrophoneSource() override;

    Kind kind() const override { return Kind::InCall; }
    QString name() const override { return QStringLiteral("microphone"); }

    // The streams found by the last read, for the log and the tests.
    int recordingStreams() const { return m_streams; }

protected:
    void watch(bool on) override;

private:
    struct Server;
    MicrophoneSource(QByteArray server, QObject* parent);
    // A connection whose server is ready; none when it did not answer in time.
    static std::unique_ptr<Server> connect(const QByteArray& server);
    void found(quint64 generation, int streams);

    QByteArray m_address;
    std::unique_ptr<Server> m_server;  // while watching
    quint64 m_watches = 0;
    int m_streams = 0;
};

}  // namespace quorvel::busy
