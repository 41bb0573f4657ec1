#pragma once

#include "presence/presence_source.h"

#include <QByteArray>
#include <memory>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;

// Input idle time on Wayland compositors that offer ext-idle-notify-v1 (KDE, wlroots and
// others), on a Wayland connection of the app's own: the compositor says "idled" once no input
// came for the threshold and "resumed" at the next input. The app's windows may run through
// XWayland, whose idle time sees only X clients, so this is the source to use there.
namespace quorvel::presence {

class WaylandIdleSource final : public PresenceSource {
    Q_OBJECT
public:
    // Connects to the compositor `socketName` (empty for $WAYLAND_DISPLAY). None without a
    // compositor, or when it lacks the idle notifier or a seat.
    static std::unique_ptr<WaylandIdleSource> open(const QByteArray& socketName, qint64 thresholdMs,
                                                   QObject* parent = nullptr);
    ~WaylandIdleSource() override;

    Capabilities provides() const override { return {.idle = true}; }
    QString name() const override { return QStringLiteral("Wayland idle notification"); }
    void setIdleThreshold(qint64 ms) override;

    // Called by the protocol listeners.
    void notifyIdled();
    void notifyResumed();

private:
    WaylandIdleSource(wl_display* display, QObject* parent);
    void watch();
    void readEvents();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    ext_idle_notifier_v1* m_notifier = nullptr;
    ext_idle_notification_v1* m_notification = nullptr;
    qint64 m_thresholdMs = 0;
    bool m_idle = false;
    QSocketNotifier* m_socket = nullptr;

    friend struct WaylandRegistryListener;
};

}  // namespace quorvel::presence
