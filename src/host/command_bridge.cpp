/*
 * Runs the request queue behind the command bridge. invoke() appends a request, and pump() posts
 * at most one runNext() to the event loop. runNext() checks that the command exists, that the
 * scope may use it and that decodeArguments() accepts the arguments, then calls the handler. Every
 * outcome goes through deliver(), which posts the reply and lowers the pending count there.
 * m_running blocks further runs until an in-turn command replies.
 */
#include "host/command_bridge.h"

#include <QMetaObject>
#include <cmath>
#include <limits>

namespace quorvel::host {

PermissionScope scopeForWindow(const QString& label) {
    // Only a label with this prefix is read-only; any other label, including an empty one, gets
    // Shared.
    return label.startsWith(QLatin1String("break-overlay-")) ? PermissionScope::ReadOnly
                                                              : PermissionScope::Shared;
}

namespace {
QString typeName(ArgType type) {
    switch (type) {
        case ArgType::Text: return QStringLiteral("a text");
        case ArgType::WholeNumber32: return QStringLiteral("a whole number that fits in 32 bits");
        case ArgType::Number: return QStringLiteral("a number");
        case ArgType::Boolean: return QStringLiteral("true or false");
        case ArgType::Object: return QStringLiteral("an object");
    }
    return {};
}

bool matches(const Json& value, ArgType type) {
    switch (type) {
        case ArgType::Text: return value.is_string();
        case ArgType::Number: return value.is_number();
        case ArgType::Boolean: return value.is_boolean();
        case ArgType::Object: return value.is_object();
        // Integers and integral floats inside the signed 32-bit range pass: 7 and 7.0 do, while
        // 7.5, 2147483648, NaN and infinity fail.
        case ArgType::WholeNumber32: {
            if (value.is_number_integer()) {
                if (value.is_number_unsigned()) {
                    return value.get<std::uint64_t>() <=
                           static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
                }
                const auto v = value.get<std::int64_t>();
                return v >= std::numeric_limits<std::int32_t>::min() &&
                       v <= std::numeric_limits<std::int32_t>::max();
            }
            if (value.is_number_float()) {
                const double v = value.get<double>();
                return std::isfinite(v) && std::floor(v) == v &&
                       v >= std::numeric_limits<std::int32_t>::min() &&
                       v <= std::numeric_limits<std::int32_t>::max();
            }
            return false;
        }
    }
    return false;
}
}  // namespace

CommandBridge::CommandBridge(QObject* parent) : QObject(parent) {}

void CommandBridge::registerCommand(const QString& name, std::vector<ArgSpec> args,
                                    Handler handler, bool readOnlyAllowed, Queueing queueing) {
    m_commands.insert(name,
                      Command{std::move(args), std::move(handler), readOnlyAllowed, queueing});
}

bool CommandBridge::hasCommand(const QString& name) const { return m_commands.contains(name); }

QStringList CommandBridge::commandNames() const {
    QStringList names = m_commands.keys();
    names.sort();
    return names;
}

QString CommandBridge::decodeArguments(const QString& name, const Json& args) const {
    const auto it = m_commands.constFind(name);
    if (it == m_commands.constEnd()) return QStringLiteral("unknown command ") + name;
    // Null stands for "no arguments" only for a command that declares none. Keys beyond the
    // declared list are not checked.
    if (!args.is_object() && !(args.is_null() && it->args.empty())) {
        return QStringLiteral("invalid args for command ") + name +
               QStringLiteral(": the arguments must be an object");
    }
    for (const ArgSpec& def : it->args) {
        const std::string key = def.name.toStdString();
        // The first missing or mistyped key ends the check, so one error is reported.
        if (!args.is_object() || !args.contains(key)) {
            return QStringLiteral("invalid args `") + def.name + QStringLiteral("` for command `") +
                   name + QStringLiteral("`: missing required key ") + def.name;
        }
        if (!matches(args.at(key), def.type)) {
            return QStringLiteral("invalid args `") + def.name + QStringLiteral("` for command `") +
                   name + QStringLiteral("`: expected ") + typeName(def.type);
        }
    }
    return {};
}

void CommandBridge::invoke(PermissionScope scope, const QString& name, const Json& args,
                           ReplyFn reply, QObject* context) {
    // Lowered only when deliver()'s posted call runs, so refused requests and dropped replies are
    // counted until then too.
    ++m_pending;
    m_queue.push_back(Request{scope, name, args, std::move(reply), context, context != nullptr});
    pump();
}

void CommandBridge::pump() {
    // While a run is already posted or an in-turn command holds the queue, nothing is posted; the
    // reply path calls pump() again.
    if (m_running || m_pumpScheduled || m_queue.empty()) return;
    m_pumpScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_pumpScheduled = false;
            runNext();
        },
        Qt::QueuedConnection);
}

void CommandBridge::runNext() {
    if (m_running || m_queue.empty()) return;
    Request request = std::move(m_queue.front());
    m_queue.pop_front();

    const auto it = m_commands.constFind(request.name);
    if (it == m_commands.constEnd()) {
        deliver(std::move(request), BridgeReply::failure(QStringLiteral("unknown command ") +
                                                         request.name));
        return;
    }
    if (request.scope == PermissionScope::ReadOnly && !it->readOnlyAllowed) {
        deliver(std::move(request),
                BridgeReply::failure(QStringLiteral("command ") + request.name +
                                     QStringLiteral(" not allowed in this window")));
        return;
    }
    const QString decodeError = decodeArguments(request.name, request.args);
    if (!decodeError.isEmpty()) {
        deliver(std::move(request), BridgeReply::failure(decodeError));
        return;
    }

    const bool inTurn = it->queueing == Queueing::InTurn;
    m_running = inTurn;
    auto shared = std::make_shared<Request>(std::move(request));
    // settled lets only the first reply take effect; a second call cannot clear m_running for a
    // later command.
    auto settled = std::make_shared<bool>(false);
    // A null argument value reaches the handler as an empty object.
    const Json args = shared->args.is_null() ? Json::object() : shared->args;
    // The handler may be replaced (or the bridge destroyed) only through the event loop, so a copy
    // keeps it alive while it runs.
    const Handler handler = it->handler;
    handler(args, [this, shared, settled, inTurn](BridgeReply reply) {
        if (*settled) return;
        *settled = true;
        if (inTurn) m_running = false;
        deliver(std::move(*shared), std::move(reply));
    });
    // A background command has started, so the next request may run now; an in-turn one waits for
    // its reply.
    if (!inTurn) pump();
}

void CommandBridge::deliver(Request request, BridgeReply reply) {
    auto payload = std::make_shared<std::pair<Request, BridgeReply>>(std::move(request),
                                                                     std::move(reply));
    QMetaObject::invokeMethod(
        this,
        [this, payload]() {
            Request& req = payload->first;
            --m_pending;
            // hasContext separates "no context given", where the reply always runs, from "context
            // given and since destroyed", where the QPointer is null and the reply is dropped.
            if (!req.hasContext || req.context) {
                if (req.reply) req.reply(std::move(payload->second));
            }
            pump();
        },
        Qt::QueuedConnection);
    // Called here as well as after delivery, so the next request can start while this reply is
    // still posted.
    pump();
}

}  // namespace quorvel::host
