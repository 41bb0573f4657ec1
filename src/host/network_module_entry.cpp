// The entry point of the module "quorvel-network": HTTP on Qt Network.
#include "host/qt_http_client.h"

extern "C" Q_DECL_EXPORT const quorvel::host::NetworkBackend* quorvel_network_backend() {
    return quorvel::host::networkBackend();
}
