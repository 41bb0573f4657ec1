/*
 * Implements the Wayland idle watch: a connection of its own to the compositor binds a seat and
 * the ext-idle-notify-v1 notifier, asks for one notification at the threshold, and reads the
 * connection through a QSocketNotifier on the Qt event loop. The notification's idled and resumed
 * events become changed(true) and changed(false). openWaylandIdleWatch connects, binds and then
 * starts, and the watch owns the display from then on, destroying every Wayland object before
 * disconnecting.
 */
#include "presence/wayland_idle_client.h"

#include "ext-idle-notify-v1-client-protocol.h"

#include <wayland-client.h>
#include <QSocketNotifier>
#include <cstring>

namespace quorvel::presence {

namespace {

// Owns the wl_display; every Wayland object here belongs to that one connection.
class WaylandIdleConnection final : public WaylandIdleWatch {
public:
    WaylandIdleConnection(wl_display* display, std::function<void(bool idle)> changed)
        : m_display(display), m_changed(std::move(changed)) {}
    ~WaylandIdleConnection() override;

    // Binds the seat and the idle notifier; false when the compositor offers either not.
    bool bind();
    // Asks for the first notification and starts reading the connection.
    void start(qint64 thresholdMs);
    void setThreshold(qint64 thresholdMs) override;

private:
    // Registry callback, run while bind() does its roundtrip; it fills m_seat and m_notifier as
    // the compositor announces them.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static void idled(void* data, ext_idle_notification_v1*);
    static void resumed(void* data, ext_idle_notification_v1*);

    void watch(qint64 thresholdMs);
    void readEvents();

    static const wl_registry_listener kRegistryListener;
    static const ext_idle_notification_v1_listener kNotificationListener;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    ext_idle_notifier_v1* m_notifier = nullptr;
    ext_idle_notification_v1* m_notification = nullptr;
    std::function<void(bool idle)> m_changed;
    std::unique_ptr<QSocketNotifier> m_socket;
};

const wl_registry_listener WaylandIdleConnection::kRegistryListener = {
    &WaylandIdleConnection::global, &WaylandIdleConnection::globalRemove};
const ext_idle_notification_v1_listener WaylandIdleConnection::kNotificationListener = {
    &WaylandIdleConnection::idled, &WaylandIdleConnection::resumed};

WaylandIdleConnection::~WaylandIdleConnection() {
    // The socket notifier goes first so no read can run during teardown; the protocol objects are
    // destroyed before the registry, and the flush sends those requests before the disconnect.
    m_socket.reset();
    if (m_notification) ext_idle_notification_v1_destroy(m_notification);
    if (m_notifier) ext_idle_notifier_v1_destroy(m_notifier);
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_registry) wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

void WaylandIdleConnection::global(void* data, wl_registry* registry, uint32_t name,
                                   const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandIdleConnection*>(data);
    Q_UNUSED(version);
    // Only the first seat announced is bound; any later seat is ignored.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
        self->m_seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        self->m_notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    }
}

void WaylandIdleConnection::idled(void* data, ext_idle_notification_v1*) {
    // `data` is the this pointer passed to add_listener in watch().
    static_cast<WaylandIdleConnection*>(data)->m_changed(true);
}

void WaylandIdleConnection::resumed(void* data, ext_idle_notification_v1*) {
    static_cast<WaylandIdleConnection*>(data)->m_changed(false);
}

bool WaylandIdleConnection::bind() {
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    // The roundtrip waits until the compositor has sent its globals, so both pointers are final
    // here; false on a broken connection or when either is missing.
    return wl_display_roundtrip(m_display) >= 0 && m_seat && m_notifier;
}

void WaylandIdleConnection::start(qint64 thresholdMs) {
    // The first request is flushed before reading starts, so the compositor gets it without
    // waiting for other traffic.
    watch(thresholdMs);
    wl_display_flush(m_display);
    m_socket = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display),
                                                 QSocketNotifier::Read);
    // The notifier is the context object, so resetting m_socket also ends this connection.
    QObject::connect(m_socket.get(), &QSocketNotifier::activated, m_socket.get(),
                     [this] { readEvents(); });
}

void WaylandIdleConnection::setThreshold(qint64 thresholdMs) {
    watch(thresholdMs);
    wl_display_flush(m_display);
}

void WaylandIdleConnection::watch(qint64 thresholdMs) {
    // The old notification is destroyed before the new one is asked for, so only one threshold is
    // watched at a time.
    if (m_notification) ext_idle_notification_v1_destroy(m_notification);
    // The threshold is cast to the protocol's uint32_t in milliseconds: 300000 stays 300000.
    m_notification = ext_idle_notifier_v1_get_idle_notification(
        m_notifier, static_cast<uint32_t>(thresholdMs), m_seat);
    ext_idle_notification_v1_add_listener(m_notification, &kNotificationListener, this);
}

void WaylandIdleConnection::readEvents() {
    // The socket is readable, so this reads without blocking; a broken connection stops here.
    if (wl_display_dispatch(m_display) < 0) m_socket->setEnabled(false);
    wl_display_flush(m_display);
}

}  // namespace

std::unique_ptr<WaylandIdleWatch> openWaylandIdleWatch(const QByteArray& socketName,
                                                       qint64 thresholdMs,
                                                       std::function<void(bool idle)> changed) {
    wl_display* display =
        wl_display_connect(socketName.isEmpty() ? nullptr : socketName.constData());
    if (!display) return nullptr;
    auto connection = std::make_unique<WaylandIdleConnection>(display, std::move(changed));
    // On failure the unique_ptr's destructor destroys the registry and disconnects the display.
    if (!connection->bind()) return nullptr;
    connection->start(thresholdMs);
    return connection;
}

}  // namespace quorvel::presence
