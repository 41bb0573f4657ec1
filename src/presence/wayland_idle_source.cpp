#include "presence/wayland_idle_source.h"

#include "ext-idle-notify-v1-client-protocol.h"

#include <wayland-client.h>
#include <QSocketNotifier>
#include <cstring>

namespace quorvel::presence {

struct WaylandRegistryListener {
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* source = static_cast<WaylandIdleSource*>(data);
        Q_UNUSED(version);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !source->m_seat) {
            source->m_seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
            source->m_notifier = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        }
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}
};

namespace {

const wl_registry_listener kRegistryListener = {&WaylandRegistryListener::global,
                                                &WaylandRegistryListener::globalRemove};

void onIdled(void* data, ext_idle_notification_v1*) {
    static_cast<WaylandIdleSource*>(data)->notifyIdled();
}

void onResumed(void* data, ext_idle_notification_v1*) {
    static_cast<WaylandIdleSource*>(data)->notifyResumed();
}

const ext_idle_notification_v1_listener kNotificationListener = {&onIdled, &onResumed};

}  // namespace

std::unique_ptr<WaylandIdleSource> WaylandIdleSource::open(const QByteArray& socketName,
                                                           qint64 thresholdMs, QObject* parent) {
    wl_display* display =
        wl_display_connect(socketName.isEmpty() ? nullptr : socketName.constData());
    if (!display) return nullptr;
    auto source = std::unique_ptr<WaylandIdleSource>(new WaylandIdleSource(display, parent));
    source->m_registry = wl_display_get_registry(display);
    wl_registry_add_listener(source->m_registry, &kRegistryListener, source.get());
    if (wl_display_roundtrip(display) < 0 || !source->m_seat || !source->m_notifier) {
        return nullptr;
    }
    source->m_thresholdMs = thresholdMs;
    source->watch();
    wl_display_flush(display);
    source->m_socket =
        new QSocketNotifier(wl_display_get_fd(display), QSocketNotifier::Read, source.get());
    connect(source->m_socket, &QSocketNotifier::activated, source.get(),
            &WaylandIdleSource::readEvents);
    return source;
}

WaylandIdleSource::WaylandIdleSource(wl_display* display, QObject* parent)
    : PresenceSource(parent), m_display(display) {}

WaylandIdleSource::~WaylandIdleSource() {
    if (m_notification) ext_idle_notification_v1_destroy(m_notification);
    if (m_notifier) ext_idle_notifier_v1_destroy(m_notifier);
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_registry) wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

void WaylandIdleSource::setIdleThreshold(qint64 ms) {
    if (ms == m_thresholdMs) return;
    m_thresholdMs = ms;
    // A new notification starts from the current state: the compositor sends "idled" at once if
    // the user has been idle that long. Until then the user counts as present.
    if (m_idle) {
        m_idle = false;
        emit active();
    }
    watch();
    wl_display_flush(m_display);
}

void WaylandIdleSource::watch() {
    if (m_notification) ext_idle_notification_v1_destroy(m_notification);
    m_notification = ext_idle_notifier_v1_get_idle_notification(
        m_notifier, static_cast<uint32_t>(m_thresholdMs), m_seat);
    ext_idle_notification_v1_add_listener(m_notification, &kNotificationListener, this);
}

void WaylandIdleSource::notifyIdled() {
    if (m_idle) return;
    m_idle = true;
    emit idle(m_thresholdMs);
}

void WaylandIdleSource::notifyResumed() {
    if (!m_idle) return;
    m_idle = false;
    emit active();
}

void WaylandIdleSource::readEvents() {
    // The socket is readable, so this reads without blocking; a broken connection stops here.
    if (wl_display_dispatch(m_display) < 0) m_socket->setEnabled(false);
    wl_display_flush(m_display);
}

}  // namespace quorvel::presence
