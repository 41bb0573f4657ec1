#include "presence/mutter_idle_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorvel::presence {

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

}  // namespace

std::unique_ptr<MutterIdleSource> MutterIdleSource::open(QDBusConnection sessionBus,
                                                         qint64 thresholdMs, QObject* parent) {
    if (!sessionBus.isConnected() || !sessionBus.interface() ||
        !sessionBus.interface()->isServiceRegistered(kService).value()) {
        return nullptr;
    }
    return std::unique_ptr<MutterIdleSource>(
        new MutterIdleSource(std::move(sessionBus), thresholdMs, parent));
}

MutterIdleSource::MutterIdleSource(QDBusConnection bus, qint64 thresholdMs, QObject* parent)
    : PresenceSource(parent), m_bus(std::move(bus)), m_thresholdMs(thresholdMs) {
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("WatchFired"), this,
                  SLOT(onWatchFired(uint)));
    setIdleThreshold(thresholdMs);
}

MutterIdleSource::~MutterIdleSource() {
    removeWatch(m_idleWatch);
    removeWatch(m_activeWatch);
}

void MutterIdleSource::setIdleThreshold(qint64 ms) {
    m_thresholdMs = ms;
    ++m_generation;
    removeWatch(m_idleWatch);
    m_idleWatch = 0;
    // The idle watch stays: it fires each time the idle time reaches the threshold.
    addWatch(QStringLiteral("AddIdleWatch"), {static_cast<qulonglong>(ms)}, true,
             [this](uint id) { m_idleWatch = id; });
}

void MutterIdleSource::onWatchFired(uint id) {
    if (id == 0) return;
    if (id == m_idleWatch && !m_idle) {
        m_idle = true;
        // A user-active watch fires once, at the next input.
        addWatch(QStringLiteral("AddUserActiveWatch"), {}, false,
                 [this](uint watch) { m_activeWatch = watch; });
        emit idle(m_thresholdMs);
    } else if (id == m_activeWatch) {
        m_activeWatch = 0;
        m_idle = false;
        emit active();
    }
}

void MutterIdleSource::addWatch(const QString& method, const QVariantList& arguments,
                                bool idleWatch, std::function<void(uint)> store) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    // A watch is asked for once, so its answer may take as long as the bus allows: nothing waits
    // for it, and a watch given up on would leave the user never idle, or idle for good, on a
    // desktop too busy to answer within a second or two.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const quint64 generation = m_generation;
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, generation, idleWatch, store = std::move(store)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            if (reply.isError()) return;
            if (idleWatch && generation != m_generation) {
                removeWatch(reply.value());
                return;
            }
            store(reply.value());
        });
}

void MutterIdleSource::removeWatch(uint id) {
    if (id == 0) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("RemoveWatch"));
    call.setArguments({id});
    m_bus.call(call, QDBus::NoBlock);
}

}  // namespace quorvel::presence
