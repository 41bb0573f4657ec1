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
    // Connects to the sound server (`server` as PULSE_SERVER would name it; empty for the
    // default). None when no server answers.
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
    MicrophoneSource(std::unique_ptr<Server> server, QObject* parent);
    void found(quint64 generation, int streams);

    std::unique_ptr<Server> m_server;
    int m_streams = 0;
};

}  // namespace quorvel::busy
