#pragma once

#include "host/json.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

// The command bridge: named commands with a JSON object of named arguments and one
// asynchronous reply, a JSON result or an error text. Commands run one at a time on the
// event-loop thread in the order they arrive; a reply is always delivered later, never from
// inside invoke().
namespace quorvel::host {

enum class ArgType { Text, WholeNumber32, Number, Boolean, Object };

struct ArgSpec {
    QString name;
    ArgType type;
};

struct BridgeReply {
    bool ok = true;
    Json result;  // null for commands with no result
    QString error;

    static BridgeReply success(Json value = nullptr) { return {true, std::move(value), {}}; }
    static BridgeReply failure(QString message) { return {false, nullptr, std::move(message)}; }
};

// What a window's page may ask of the host. Overlay windows may only read the state document.
enum class PermissionScope { Shared, ReadOnly };

// How a command takes its turn. An in-turn command holds the queue until it replies; a
// background command (one that waits on something slow outside the process, such as a child
// program) only starts in its turn and lets the commands behind it run while it works.
enum class Queueing { InTurn, InBackground };

// The scope of the window with this label: "break-overlay-…" windows are read-only.
PermissionScope scopeForWindow(const QString& label);

class CommandBridge : public QObject {
    Q_OBJECT
public:
    using ReplyFn = std::function<void(BridgeReply)>;
    // A handler receives arguments that have passed decoding and must call `reply` exactly once,
    // now or later.
    using Handler = std::function<void(const Json& args, ReplyFn reply)>;

    explicit CommandBridge(QObject* parent = nullptr);

    // Adds a command. `readOnlyAllowed` marks the commands a read-only scope may use.
    void registerCommand(const QString& name, std::vector<ArgSpec> args, Handler handler,
                         bool readOnlyAllowed = false, Queueing queueing = Queueing::InTurn);
    bool hasCommand(const QString& name) const;
    QStringList commandNames() const;

    // Queues a request. `reply` runs on the event loop once the command has finished; it is
    // skipped when `context` is given and has been destroyed meanwhile.
    void invoke(PermissionScope scope, const QString& name, const Json& args, ReplyFn reply,
                QObject* context = nullptr);

    // Requests sent whose reply has not been delivered yet.
    int pendingRequests() const { return m_pending; }

    // Checks `args` against the command's argument list; returns an empty text when they pass.
    QString decodeArguments(const QString& name, const Json& args) const;

private:
    struct Command {
        std::vector<ArgSpec> args;
        Handler handler;
        bool readOnlyAllowed = false;
        Queueing queueing = Queueing::InTurn;
    };
    struct Request {
        PermissionScope scope;
        QString name;
        Json args;
        ReplyFn reply;
        QPointer<QObject> context;
        bool hasContext;
    };

    void pump();
    void runNext();
    void deliver(Request request, BridgeReply reply);

    QHash<QString, Command> m_commands;
    std::deque<Request> m_queue;
    bool m_running = false;
    bool m_pumpScheduled = false;
    int m_pending = 0;
};

// A window's handle on the bridge, bound to the scope of its label when the window is made.
class BridgeClient {
public:
    BridgeClient(CommandBridge* bridge, const QString& windowLabel)
        : m_bridge(bridge), m_scope(scopeForWindow(windowLabel)) {}

    void invoke(const QString& name, const Json& args, CommandBridge::ReplyFn reply,
                QObject* context = nullptr) const {
        m_bridge->invoke(m_scope, name, args, std::move(reply), context);
    }
    PermissionScope scope() const { return m_scope; }
    CommandBridge* bridge() const { return m_bridge; }

private:
    CommandBridge* m_bridge;
    PermissionScope m_scope;
};

}  // namespace quorvel::host
