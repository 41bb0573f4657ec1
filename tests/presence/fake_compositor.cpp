/*
 * Runs a minimal Wayland server on a thread of its own, listening on a named socket in a chosen
 * folder and offering a seat and, when asked, the ext-idle-notify-v1 notifier. Each idle
 * notification a client creates is recorded with its timeout through added(), and dropped through
 * removed() when its resource is destroyed; both take the mutex because the test thread reads the
 * same list through activeTimeouts(). The test thread never touches Wayland objects itself:
 * command() writes one byte into a pipe, and the event loop reads it and calls handle() on the
 * compositor thread, which sends idled or resumed to every notification, or stops the loop on 'q'.
 */
#include "fake_compositor.h"

#include "ext-idle-notify-v1-server-protocol.h"

#include <unistd.h>
#include <wayland-server.h>
#include <QFile>

namespace quorvel::testing {

namespace {

// The socket file gets this name inside runtimeDir, and socketName() hands it back for clients to
// use as WAYLAND_DISPLAY.
constexpr char kSocketName[] = "quorvel-test-compositor";

void destroyResource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

void seatGetDevice(wl_client* client, wl_resource*, uint32_t id) {
    // Nobody here asks for input devices; hand back an object that never sends anything.
    Q_UNUSED(client);
    Q_UNUSED(id);
}

const struct wl_seat_interface kSeat = {&seatGetDevice, &seatGetDevice, &seatGetDevice,
                                        &destroyResource};

// Runs once per client bind; the capabilities go out at once, so a client's first round trip
// already sees a seat with pointer and keyboard.
void bindSeat(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* seat = wl_resource_create(client, &wl_seat_interface, version, id);
    wl_resource_set_implementation(seat, &kSeat, nullptr, nullptr);
    wl_seat_send_capabilities(seat, WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD);
}

const struct ext_idle_notification_v1_interface kNotification = {&destroyResource};

// Destructor of a notification resource: it runs on the destroy request and also when its client
// goes away, including during wl_display_destroy_clients. The user data is the compositor that
// getIdleNotification stored.
void notificationGone(wl_resource* resource) {
    static_cast<FakeCompositor*>(wl_resource_get_user_data(resource))->removed(resource);
}

// The notifier's user data is the compositor, passed down from the global in bindNotifier. The
// notification takes the notifier's version, the timeout is recorded unchanged, and the seat
// argument is ignored.
void getIdleNotification(wl_client* client, wl_resource* notifier, uint32_t id, uint32_t timeout,
                         wl_resource*) {
    auto* compositor = static_cast<FakeCompositor*>(wl_resource_get_user_data(notifier));
    wl_resource* notification = wl_resource_create(client, &ext_idle_notification_v1_interface,
                                                   wl_resource_get_version(notifier), id);
    wl_resource_set_implementation(notification, &kNotification, compositor, &notificationGone);
    compositor->added(notification, timeout);
}

const struct ext_idle_notifier_v1_interface kNotifier = {&destroyResource, &getIdleNotification};

void bindNotifier(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* notifier =
        wl_resource_create(client, &ext_idle_notifier_v1_interface, version, id);
    wl_resource_set_implementation(notifier, &kNotifier, data, nullptr);
}

// One command byte is read per call; a failed read is ignored, and 0 is returned to the loop in
// every case.
int onCommand(int fd, uint32_t, void* data) {
    char what = 0;
    if (::read(fd, &what, 1) == 1) static_cast<FakeCompositor*>(data)->handle(what);
    return 0;
}

}  // namespace

FakeCompositor::FakeCompositor(const QString& runtimeDir, bool withIdleNotifier) {
    m_display = wl_display_create();
    // The socket goes into the given folder whatever XDG_RUNTIME_DIR says.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
    const bool listening = wl_display_add_socket(m_display, kSocketName) == 0;
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    // On failure m_socketName stays empty, which is how socketName() reports it, and no thread
    // starts; the destructor still destroys the display.
    if (!listening || ::pipe(m_pipe) != 0) return;
    m_socketName = QString::fromLatin1(kSocketName);
    wl_global_create(m_display, &wl_seat_interface, 1, this, &bindSeat);
    if (withIdleNotifier) {
        wl_global_create(m_display, &ext_idle_notifier_v1_interface, 1, this, &bindNotifier);
    }
    wl_event_loop_add_fd(wl_display_get_event_loop(m_display), m_pipe[0], WL_EVENT_READABLE,
                         &onCommand, this);
    // The thread captures only the display pointer. wl_display_run blocks until handle('q')
    // terminates it, and from here on every Wayland callback runs on this thread.
    m_thread = std::thread([display = m_display] { wl_display_run(display); });
}

// The loop is stopped and joined first, so clients and the display are torn down while no other
// thread is using them. Destroying clients calls removed() for each notification they still hold,
// which needs the mutex and the list; both are members, so they outlive this body.
FakeCompositor::~FakeCompositor() {
    if (m_thread.joinable()) {
        command('q');
        m_thread.join();
    }
    wl_display_destroy_clients(m_display);
    wl_display_destroy(m_display);
    if (m_pipe[0] >= 0) ::close(m_pipe[0]);
    if (m_pipe[1] >= 0) ::close(m_pipe[1]);
}

std::vector<quint32> FakeCompositor::activeTimeouts() const {
    std::lock_guard lock(m_mutex);
    std::vector<quint32> timeouts;
    for (const auto& [resource, timeout] : m_notifications) timeouts.push_back(timeout);
    return timeouts;
}

void FakeCompositor::command(char what) {
    if (m_pipe[1] >= 0) (void)::write(m_pipe[1], &what, 1);
}

void FakeCompositor::added(wl_resource* notification, quint32 timeoutMs) {
    std::lock_guard lock(m_mutex);
    m_notifications.emplace_back(notification, timeoutMs);
}

void FakeCompositor::removed(wl_resource* notification) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_notifications,
                  [notification](const auto& entry) { return entry.first == notification; });
}

void FakeCompositor::handle(char what) {
    if (what == 'q') {
        wl_display_terminate(m_display);
        return;
    }
    // Resources are copied out under the lock and the events are sent after it is released, so the
    // mutex is not held during the protocol sends.
    std::vector<wl_resource*> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [resource, timeout] : m_notifications) targets.push_back(resource);
    }
    for (wl_resource* notification : targets) {
        if (what == 'i') ext_idle_notification_v1_send_idled(notification);
        if (what == 'r') ext_idle_notification_v1_send_resumed(notification);
    }
    // Pushes the queued events to the clients now. Any byte other than 'i' or 'r' sends nothing
    // but still reaches this flush.
    wl_display_flush_clients(m_display);
}

}  // namespace quorvel::testing
