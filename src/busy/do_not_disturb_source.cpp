/*
 * Reports the desktop's do-not-disturb state from the session bus through one of two backends: the
 * settings portal's notification banner setting, or the notification server's Inhibited property.
 * open probes the portal first, then the notification server, and keeps the first one that is
 * registered and answers a blocking read with a boolean. While watched, the source subscribes to
 * that backend's change signal and starts one asynchronous read. Replies and signals are unwrapped
 * the same way before reaching setBusy. A generation counter, bumped by every watch call, lets a
 * reply from an earlier watch be dropped.
 */
#include "busy/do_not_disturb_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quorvel::busy {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.gnome.desktop.notifications");
const QString kKey = QStringLiteral("show-banners");
const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kInhibited = QStringLiteral("Inhibited");
// Both the blocking probe in open and the asynchronous reads give up after two seconds. A service
// that never answers therefore holds open up for at most that long per backend.
constexpr int kCallTimeoutMs = 2000;

// Builds the same question for probing and for reading: Read(group, key) on the portal, or
// Properties.Get on the notification server. For the notification server, the interface argument
// equals its service name.
QDBusMessage readCall(DoNotDisturbSource::Backend backend) {
    if (backend == DoNotDisturbSource::Backend::Portal) {
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                           kPortalSettings, QStringLiteral("Read"));
        call.setArguments({kGroup, kKey});
        return call;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                       kProperties, QStringLiteral("Get"));
    call.setArguments({kNotificationsService, kInhibited});
    return call;
}

// The value inside however many variants wrap it: the portal's Read answers a variant in a
// variant.
QVariant unwrap(QVariant value) {
    // Loops until the value is no longer a QDBusVariant, so any depth of wrapping unwraps like a
    // single one. A plain bool stops the loop at once.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// The value a reply carries, invalid when it is an error or not a boolean.
QVariant boolReply(const QDBusMessage& reply) {
    // An error reply, including the one Qt delivers for a timeout, yields an invalid QVariant
    // here.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    const QVariant value = unwrap(reply.arguments().constFirst());
    // Only a real boolean counts. An int or a string is not converted, so a backend answering with
    // another type is treated as not answering.
    if (value.userType() != QMetaType::Bool) return {};
    return value;
}

// With the portal, show-banners false gives busy true. With the notification server, Inhibited
// true gives busy true.
bool busyFrom(DoNotDisturbSource::Backend backend, bool value) {
    // Banners hidden is do-not-disturb; notifications inhibited is too.
    return backend == DoNotDisturbSource::Backend::Portal ? !value : value;
}

}  // namespace

std::unique_ptr<DoNotDisturbSource> DoNotDisturbSource::open(QDBusConnection sessionBus,
                                                             QObject* parent) {
    // Without a connection or a bus interface, neither backend can be asked.
    if (!sessionBus.isConnected() || !sessionBus.interface()) return nullptr;
    // The order sets the preference: when both services answer, the portal is used.
    for (const Backend backend : {Backend::Portal, Backend::Notifications}) {
        const QString service = backend == Backend::Portal ? kPortalService : kNotificationsService;
        // QDBusReply's value() is false when the registration query itself fails, so that backend
        // is skipped.
        if (!sessionBus.interface()->isServiceRegistered(service).value()) continue;
        // Only a desktop that answers the question has the signal.
        if (!boolReply(sessionBus.call(readCall(backend), QDBus::Block, kCallTimeoutMs))
                 .isValid()) {
            continue;
        }
        // The constructor is private, so std::make_unique cannot reach it.
        return std::unique_ptr<DoNotDisturbSource>(
            new DoNotDisturbSource(sessionBus, backend, parent));
    }
    return nullptr;
}

DoNotDisturbSource::DoNotDisturbSource(QDBusConnection bus, Backend backend, QObject* parent)
    : BusySource(parent), m_bus(std::move(bus)), m_backend(backend) {}

QString DoNotDisturbSource::name() const {
    return m_backend == Backend::Portal ? QStringLiteral("do-not-disturb (settings portal)")
                                        : QStringLiteral("do-not-disturb (notification server)");
}

void DoNotDisturbSource::watch(bool on) {
    // The counter is bumped on both on and off. A read started under an earlier watch is then
    // recognised as stale when its reply arrives.
    ++m_generation;
    if (m_backend == Backend::Portal) {
        if (on) {
            m_bus.connect(kPortalService, kPortalPath, kPortalSettings,
                          QStringLiteral("SettingChanged"), this,
                          SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        } else {
            m_bus.disconnect(kPortalService, kPortalPath, kPortalSettings,
                             QStringLiteral("SettingChanged"), this,
                             SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        }
    } else {
        if (on) {
            m_bus.connect(kNotificationsService, kNotificationsPath, kProperties,
                          QStringLiteral("PropertiesChanged"), this,
                          SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
        } else {
            m_bus.disconnect(kNotificationsService, kNotificationsPath, kProperties,
                             QStringLiteral("PropertiesChanged"), this,
                             SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
        }
    }
    // The current value is asked for only after subscribing, so a change between the subscription
    // and the read is not missed.
    if (on) read();
}

// Asked without blocking: the answer comes back on the event loop, like a change.
void DoNotDisturbSource::read() {
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(readCall(m_backend), kCallTimeoutMs), this);
    // The lambda keeps the generation current at the time of asking. Comparing it with
    // m_generation on arrival discards answers from a watch that has since ended.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation = m_generation](QDBusPendingCallWatcher* finished) {
                // The watcher is deleted even when its reply is dropped. Being parented to this
                // source, any still pending go away with it.
                finished->deleteLater();
                if (generation != m_generation) return;
                readReply(finished->reply());
            });
}

void DoNotDisturbSource::readReply(const QDBusMessage& reply) {
    const QVariant value = boolReply(reply);
    // An unusable reply leaves the last busy state as it was.
    if (value.isValid()) setBusy(busyFrom(m_backend, value.toBool()));
}

void DoNotDisturbSource::onSettingChanged(const QString& group, const QString& key,
                                          const QDBusVariant& value) {
    // SettingChanged fires for every portal setting; only show-banners in the notifications group
    // matters.
    if (group != kGroup || key != kKey) return;
    const QVariant setting = unwrap(value.variant());
    if (setting.userType() == QMetaType::Bool) setBusy(busyFrom(m_backend, setting.toBool()));
}

void DoNotDisturbSource::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated) {
    // PropertiesChanged on this path may concern other interfaces.
    if (interface != kNotificationsService) return;
    const auto inhibited = changed.constFind(kInhibited);
    if (inhibited != changed.constEnd()) {
        const QVariant value = unwrap(*inhibited);
        // Only the notification-server backend connects this slot, so Inhibited true means busy
        // directly.
        if (value.userType() == QMetaType::Bool) setBusy(value.toBool());
    } else if (invalidated.contains(kInhibited)) {
        read();
    }
}

}  // namespace quorvel::busy
