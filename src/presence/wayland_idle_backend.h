#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

// The Wayland side of the input idle time. It links libwayland-client, so it is the module
// "quorvel-wayland-idle", loaded the first time a Wayland idle watch is opened: on X11, and on
// GNOME's Wayland sessions, neither the module nor the Wayland client library is ever loaded.
namespace quorvel::presence {

inline constexpr char kWaylandIdleModuleName[] = "quorvel-wayland-idle";
inline constexpr char kWaylandIdleModuleEntry[] = "quorvel_wayland_idle_backend";

// A connection of its own to the compositor and its ext-idle-notify-v1 notification, read on
// the thread that opened it; for as long as it lives.
class WaylandIdleWatch {
public:
    virtual ~WaylandIdleWatch() = default;
    // Replaces the notification with one for `thresholdMs` of no input; the compositor tells
    // "idled" at once when the user has already been idle that long.
    virtual void setThreshold(qint64 thresholdMs) = 0;
};

struct WaylandIdleBackend {
    // Connects to the compositor `socketName` (empty for $WAYLAND_DISPLAY) and asks to be told
    // when no input came for `thresholdMs` (`changed(true)`) and at the next input
    // (`changed(false)`). None without a compositor, or when it lacks the idle notifier or a seat.
    std::unique_ptr<WaylandIdleWatch> (*open)(const QByteArray& socketName, qint64 thresholdMs,
                                              std::function<void(bool idle)> changed) = nullptr;
};

}  // namespace quorvel::presence
