#pragma once

#include "host/json.h"
#include "host/window_system.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>

// Named events with a JSON payload between windows. An event is sent to the window with a given
// label and handed to that window's listeners on their own event loop, never from inside emitTo.
namespace quorvel::host {

using ListenerId = quint64;

class EventBus : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Json& payload)>;

    // `windows` tells which labels have a window; it must outlive the bus.
    explicit EventBus(const WindowSystem* windows, QObject* parent = nullptr);

    // Listens for `event` sent to the window `label`. The handler runs on `context`'s thread and
    // stops when `context` is destroyed.
    ListenerId listen(const QString& label, const QString& event, QObject* context,
                      Handler handler);
    void unlisten(ListenerId id);

    // Sends to the window with the label; fails when no such window is open.
    Status emitTo(const QString& label, const QString& event, const Json& payload = nullptr);
    // Sends to every open window.
    void emitAll(const QString& event, const Json& payload = nullptr);

private:
    struct Listener {
        QString label;
        QString event;
        QPointer<QObject> context;
        Handler handler;
    };
    void deliver(const QString& label, const QString& event, const Json& payload);

    const WindowSystem* m_windows;
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextId = 1;
};

}  // namespace quorvel::host
