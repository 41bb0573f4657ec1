/*
 * Keeps listeners keyed by an increasing id and, when an event is sent to a window label, queues
 * each matching listener's handler onto its context object's event loop. emitTo first checks the
 * label against the window system, while emitAll delivers to each label the window system lists. A
 * listener is dropped when its context is destroyed, and each queued call looks its id up again
 * before running.
 */
#include "host/event_bus.h"

#include <QMetaObject>

namespace quorvel::host {

EventBus::EventBus(const WindowSystem* windows, QObject* parent)
    : QObject(parent), m_windows(windows) {}

ListenerId EventBus::listen(const QString& label, const QString& event, QObject* context,
                            Handler handler) {
    const ListenerId id = m_nextId++;
    m_listeners.emplace(id, Listener{label, event, context, std::move(handler)});
    if (context) {
        // Capturing the id rather than the listener means a listener already removed by unlisten
        // is simply not found, because erasing an unknown id does nothing.
        connect(context, &QObject::destroyed, this, [this, id]() { unlisten(id); });
    }
    return id;
}

void EventBus::unlisten(ListenerId id) { m_listeners.erase(id); }

Status EventBus::emitTo(const QString& label, const QString& event, const Json& payload) {
    if (!m_windows || !m_windows->exists(label)) {
        return Status::failure(QStringLiteral("no window with label ") + label);
    }
    deliver(label, event, payload);
    return Status::success();
}

void EventBus::emitAll(const QString& event, const Json& payload) {
    if (!m_windows) return;
    for (const QString& label : m_windows->labels()) deliver(label, event, payload);
}

void EventBus::deliver(const QString& label, const QString& event, const Json& payload) {
    for (const auto& [id, listener] : m_listeners) {
        // A listener whose context is already gone is skipped, since there is no object left to
        // queue the call on.
        if (listener.label != label || listener.event != event || !listener.context) continue;
        // Copied out because the queued lambda may run after this loop's map iterators are
        // invalid.
        const ListenerId listenerId = id;
        QMetaObject::invokeMethod(
            listener.context.data(),
            [this, listenerId, payload]() {
                // The listener may have stopped listening since the event was queued.
                const auto it = m_listeners.find(listenerId);
                if (it != m_listeners.end() && it->second.handler) it->second.handler(payload);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace quorvel::host
