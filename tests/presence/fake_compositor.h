#pragma once

#include <QString>
#include <mutex>
#include <thread>
#include <vector>

struct wl_display;
struct wl_resource;

// A stand-in Wayland compositor that offers a seat and ext-idle-notify-v1 on a socket of its
// own, on a thread of its own (a client's first round trip blocks until the compositor
// answers). The test tells it when the user went idle or came back.
namespace quorvel::testing {

class FakeCompositor {
public:
    // Listens in `runtimeDir` (a private XDG_RUNTIME_DIR).
    explicit FakeCompositor(const QString& runtimeDir, bool withIdleNotifier = true);
    ~FakeCompositor();
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    // The socket's name in that folder (WAYLAND_DISPLAY); empty when it could not start.
    QString socketName() const { return m_socketName; }

    // The timeouts of the idle notifications clients hold now, oldest first.
    std::vector<quint32> activeTimeouts() const;
    // Sends "idled" or "resumed" on every idle notification.
    void sendIdled() { command('i'); }
    void sendResumed() { command('r'); }

    // Called on the compositor's thread.
    void added(wl_resource* notification, quint32 timeoutMs);
    void removed(wl_resource* notification);
    void handle(char what);

private:
    void command(char what);

    wl_display* m_display = nullptr;
    QString m_socketName;
    int m_pipe[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::pair<wl_resource*, quint32>> m_notifications;
};

}  // namespace quorvel::testing
