/*
 * Watches the screen lock through the first screen saver service registered on the session bus,
 * subscribing to its ActiveChanged signal and reading the current state with one blocking
 * GetActive call.
 */
#include "presence/screensaver_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace quorvel::presence {

namespace {

struct Service {
    const char* name;
    const char* path;
};

// The freedesktop name first (KDE and others), then GNOME's.
constexpr Service kServices[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

}  // namespace

std::unique_ptr<ScreenSaverSource> ScreenSaverSource::open(QDBusConnection sessionBus,
                                                           QObject* parent) {
    if (!sessionBus.isConnected() || !sessionBus.interface()) return nullptr;
    // The services are tried in order and the first registered one is used, so the GNOME name
    // counts only when the freedesktop one is absent.
    for (const Service& service : kServices) {
        const QString name = QString::fromLatin1(service.name);
        if (!sessionBus.interface()->isServiceRegistered(name).value()) continue;
        // The service name is also used as the interface name.
        return std::unique_ptr<ScreenSaverSource>(new ScreenSaverSource(
            sessionBus, name, QString::fromLatin1(service.path), name, parent));
    }
    return nullptr;
}

ScreenSaverSource::ScreenSaverSource(QDBusConnection bus, QString service, QString path,
                                     QString interface, QObject* parent)
    : PresenceSource(parent), m_bus(std::move(bus)) {
    m_bus.connect(service, path, interface, QStringLiteral("ActiveChanged"), this,
                  SLOT(onActiveChanged(bool)));
    // Blocks for up to 2000 ms; on an error reply or an empty one m_active stays false, so the
    // session counts as unlocked.
    const QDBusMessage reply = m_bus.call(
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetActive")),
        QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        m_active = reply.arguments().constFirst().toBool();
    }
}

void ScreenSaverSource::onActiveChanged(bool active) {
    // A repeated signal with the same value is dropped, so lockChanged fires only when the state
    // really changes.
    if (active == m_active) return;
    m_active = active;
    emit lockChanged(active);
}

}  // namespace quorvel::presence
