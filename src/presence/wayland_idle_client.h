#pragma once

#include "presence/wayland_idle_backend.h"

// The compositor's idle notifications through libwayland-client, on a Wayland connection of the
// app's own read through a socket notifier: no thread, no polling. Built into the module
// "quorvel-wayland-idle" (WaylandIdleBackend::open).
namespace quorvel::presence {

std::unique_ptr<WaylandIdleWatch> openWaylandIdleWatch(const QByteArray& socketName,
                                                       qint64 thresholdMs,
                                                       std::function<void(bool idle)> changed);

}  // namespace quorvel::presence
