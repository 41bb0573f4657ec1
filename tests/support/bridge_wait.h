#pragma once

#include "host/command_bridge.h"

#include <QEventLoop>
#include <optional>

namespace quorvel::testing {

// Sends one command and runs the event loop until its reply arrives.
inline host::BridgeReply invokeAndWait(host::CommandBridge& bridge, host::PermissionScope scope,
                                       const QString& name, const Json& args) {
    std::optional<host::BridgeReply> reply;
    QEventLoop loop;
    bridge.invoke(scope, name, args, [&](host::BridgeReply r) {
        reply = std::move(r);
        loop.quit();
    });
    if (!reply) loop.exec();
    return *reply;
}

}  // namespace quorvel::testing
