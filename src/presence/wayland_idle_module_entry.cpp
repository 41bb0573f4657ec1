// The entry point of the module "quorvel-wayland-idle": the compositor's idle notifications.
#include "presence/wayland_idle_client.h"

extern "C" Q_DECL_EXPORT const quorvel::presence::WaylandIdleBackend*
quorvel_wayland_idle_backend() {
    static const quorvel::presence::WaylandIdleBackend backend{
        .open = &quorvel::presence::openWaylandIdleWatch};
    return &backend;
}
