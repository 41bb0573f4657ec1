#include "busy/microphone_source.h"

#include "busy/busy_logging.h"
#include "host/module_loader.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel::busy {

namespace {

// Whether a sound server is there to ask: a socket path that exists, or an address of another
// kind (a network server answers or not when asked).
bool serverThere(const QByteArray& server) {
    if (server.isEmpty()) {
        const QByteArray named = qgetenv("PULSE_SERVER");
        if (!named.isEmpty()) return serverThere(named);
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
    }
    if (server.startsWith("unix:")) return QFileInfo::exists(QString::fromLocal8Bit(server.mid(5)));
    if (server.startsWith('/')) return QFileInfo::exists(QString::fromLocal8Bit(server));
    return true;
}

const MicrophoneBackend* moduleBackend() {
    static host::LazyModule<MicrophoneBackend> module([] {
        return host::loadBackend<MicrophoneBackend>(QString::fromLatin1(kMicrophoneModuleName),
                                                    kMicrophoneModuleEntry);
    });
    return module.get();
}

}  // namespace

std::unique_ptr<MicrophoneSource> MicrophoneSource::open(const QByteArray& server,
                                                         QObject* parent, Backend backend) {
    if (!serverThere(server)) return nullptr;
    return std::unique_ptr<MicrophoneSource>(
        new MicrophoneSource(server, backend ? std::move(backend) : Backend(&moduleBackend),
                             parent));
}

MicrophoneSource::MicrophoneSource(QByteArray server, Backend backend, QObject* parent)
    : BusySource(parent), m_address(std::move(server)), m_backend(std::move(backend)) {}

// The watch ends (its thread with it) before this object.
MicrophoneSource::~MicrophoneSource() { m_watch.reset(); }

void MicrophoneSource::watch(bool on) {
    m_watch.reset();
    m_streams = 0;
    ++m_watches;
    if (!on) return;
    const MicrophoneBackend* backend = m_backend();
    if (!backend || !backend->watch) return;
    // A finding of an earlier watch that arrives late is told apart by its number.
    m_watch = backend->watch(m_address, this, [this, watch = m_watches](int streams) {
        if (watch != m_watches) return;
        m_streams = streams;
        setBusy(streams > 0);
    });
    if (!m_watch) qCInfo(lcBusy) << "the sound server did not answer";
}

}  // namespace quorvel::busy
