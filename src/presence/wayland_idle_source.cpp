#include "presence/wayland_idle_source.h"

#include "host/module_loader.h"

namespace quorvel::presence {

namespace {

host::LazyModule<WaylandIdleBackend>& module() {
    static host::LazyModule<WaylandIdleBackend> instance([] {
        return host::loadBackend<WaylandIdleBackend>(QString::fromLatin1(kWaylandIdleModuleName),
                                                     kWaylandIdleModuleEntry);
    });
    return instance;
}

const WaylandIdleBackend* moduleBackend() {
    return module().get();
}

}  // namespace

std::unique_ptr<WaylandIdleSource> WaylandIdleSource::open(const QByteArray& socketName,
                                                           qint64 thresholdMs, QObject* parent,
                                                           Backend backend) {
    const WaylandIdleBackend* wayland = backend ? backend() : moduleBackend();
    if (!wayland || !wayland->open) return nullptr;
    auto source = std::unique_ptr<WaylandIdleSource>(new WaylandIdleSource(thresholdMs, parent));
    source->m_watch = wayland->open(socketName, thresholdMs,
                                    [raw = source.get()](bool idle) { raw->setIdle(idle); });
    if (!source->m_watch) return nullptr;
    return source;
}

WaylandIdleSource::WaylandIdleSource(qint64 thresholdMs, QObject* parent)
    : PresenceSource(parent), m_thresholdMs(thresholdMs) {}

// The connection closes before this object.
WaylandIdleSource::~WaylandIdleSource() { m_watch.reset(); }

void WaylandIdleSource::setIdleThreshold(qint64 ms) {
    if (ms == m_thresholdMs) return;
    m_thresholdMs = ms;
    // A new notification starts from the current state: the compositor sends "idled" at once if
    // the user has been idle that long. Until then the user counts as present.
    setIdle(false);
    m_watch->setThreshold(ms);
}

void WaylandIdleSource::setIdle(bool idle) {
    if (idle == m_idle) return;
    m_idle = idle;
    if (idle) {
        emit this->idle(m_thresholdMs);
    } else {
        emit active();
    }
}

bool waylandIdleModuleLoaded() {
    return module().isLoaded();
}

}  // namespace quorvel::presence
