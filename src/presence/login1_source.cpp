/*
 * Connects to the system login manager over D-Bus to report screen lock, sleep and a playback idle
 * inhibitor. open makes blocking calls that first check the service, then resolve which session to
 * watch and keep it only if it answers a LockedHint read. The constructor subscribes to the
 * manager and session signals and reads the starting lock and BlockInhibited values. Lock changes
 * from three signals pass through setLocked, which emits only on a real change. The inhibitor is
 * polled asynchronously by refresh, with m_refreshing allowing one call in flight at a time.
 */
#include "presence/login1_source.h"

#include <unistd.h>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quorvel::presence {

namespace {

const QString kLogin1Service = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kUser = QStringLiteral("org.freedesktop.login1.User");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Start-up asks a few questions at once; a login manager that does not answer quickly is taken
// as absent rather than holding up the app.
constexpr int kLogin1CallTimeoutMs = 2000;

// Blocks the caller for up to the timeout. A failed or timed-out call comes back as an error
// message, which the helpers below check through its type.
QDBusMessage callBlocking(QDBusConnection& bus, const QString& path, const QString& interface,
                          const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogin1Service, path, interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kLogin1CallTimeoutMs);
}

// Returns an invalid QVariant when the call fails, so callers can use isValid to tell "no answer"
// from a false value; toBool on that result gives false.
QVariant readProperty(QDBusConnection& bus, const QString& path, const QString& interface,
                      const QString& name) {
    const QDBusMessage reply =
        callBlocking(bus, path, kProperties, QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QString pathReply(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

// The session object to watch, or empty.
QString findSession(QDBusConnection& bus, const QString& sessionId) {
    // An explicit id is looked up directly, with no fallback to the PID or user lookups when that
    // lookup fails.
    if (!sessionId.isEmpty()) {
        return pathReply(
            callBlocking(bus, kManagerPath, kManager, QStringLiteral("GetSession"), {sessionId}));
    }
    QString path =
        pathReply(callBlocking(bus, kManagerPath, kManager, QStringLiteral("GetSessionByPID"),
                               {static_cast<uint>(::getpid())}));
    if (!path.isEmpty()) return path;
    // Started outside a session (a user service): the user's graphical session.
    const QString user = pathReply(callBlocking(
        bus, kManagerPath, kManager, QStringLiteral("GetUser"), {static_cast<uint>(::getuid())}));
    if (user.isEmpty()) return {};
    const QVariant display = readProperty(bus, user, kUser, QStringLiteral("Display"));
    // Display is (so): the session's id and its object path.
    QString id;
    QDBusObjectPath object;
    const QDBusArgument argument = display.value<QDBusArgument>();
    // An invalid or non-structure property, for example when the user read failed, means no
    // session.
    if (argument.currentType() != QDBusArgument::StructureType) return {};
    argument.beginStructure();
    argument >> id >> object;
    argument.endStructure();
    // An empty id means the user has no graphical session.
    return id.isEmpty() ? QString() : object.path();
}

}  // namespace

std::unique_ptr<Login1Source> Login1Source::open(QDBusConnection systemBus,
                                                 const QString& sessionId, QObject* parent) {
    // QDBusReply gives false when the registration query itself fails, so a login manager that
    // cannot be asked counts as absent.
    if (!systemBus.isConnected() || !systemBus.interface() ||
        !systemBus.interface()->isServiceRegistered(kLogin1Service).value()) {
        return nullptr;
    }
    QString session = findSession(systemBus, sessionId);
    // Only a session that answers is watched.
    if (!session.isEmpty() &&
        !readProperty(systemBus, session, kSession, QStringLiteral("LockedHint")).isValid()) {
        session.clear();
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<Login1Source>(new Login1Source(systemBus, session, parent));
}

Login1Source::Login1Source(QDBusConnection bus, QString sessionPath, QObject* parent)
    : PresenceSource(parent), m_bus(std::move(bus)), m_sessionPath(std::move(sessionPath)) {
    // The sleep signal is subscribed whether or not a session was found, which is why provides
    // reports sleep unconditionally.
    m_bus.connect(kLogin1Service, kManagerPath, kManager, QStringLiteral("PrepareForSleep"), this,
                  SLOT(onPrepareForSleep(bool)));
    if (!m_sessionPath.isEmpty()) {
        m_bus.connect(kLogin1Service, m_sessionPath, kSession, QStringLiteral("Lock"), this,
                      SLOT(onLock()));
        m_bus.connect(kLogin1Service, m_sessionPath, kSession, QStringLiteral("Unlock"), this,
                      SLOT(onUnlock()));
        m_bus.connect(kLogin1Service, m_sessionPath, kProperties,
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
        // An unreadable hint starts the source as unlocked.
        m_locked =
            readProperty(m_bus, m_sessionPath, kSession, QStringLiteral("LockedHint")).toBool();
    }
    const QVariant blocked =
        readProperty(m_bus, kManagerPath, kManager, QStringLiteral("BlockInhibited"));
    // When the first read fails, refresh never polls again and playback is not offered as a
    // capability.
    m_inhibitReadable = blocked.isValid();
    // The value is a colon-separated list of what is blocked: "sleep:idle" counts as inhibited,
    // "handle-power-key" does not.
    m_inhibited = blocked.toString().split(QLatin1Char(':')).contains(QLatin1String("idle"));
}

Capabilities Login1Source::provides() const {
    return {.lock = !m_sessionPath.isEmpty(), .sleep = true, .playback = m_inhibitReadable};
}

void Login1Source::refresh() {
    // A refresh that arrives while the previous call is still pending is dropped rather than
    // queued.
    if (!m_inhibitReadable || m_refreshing) return;
    m_refreshing = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogin1Service, kManagerPath, kProperties,
                                                       QStringLiteral("Get"));
    call.setArguments({kManager, QStringLiteral("BlockInhibited")});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kLogin1CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // The flag is cleared before the error check, so a failed call does not block
                // later refreshes.
                m_refreshing = false;
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (reply.isError()) return;
                const bool inhibited = reply.value()
                                           .variant()
                                           .toString()
                                           .split(QLatin1Char(':'))
                                           .contains(QLatin1String("idle"));
                // An unchanged answer emits nothing, so polling alone produces no signals.
                if (inhibited == m_inhibited) return;
                m_inhibited = inhibited;
                emit idleInhibitedChanged(inhibited);
            });
}

// The signal carries true before suspend and false after resume.
void Login1Source::onPrepareForSleep(bool start) {
    emit sleepChanged(start);
}

void Login1Source::onLock() {
    setLocked(true);
}

void Login1Source::onUnlock() {
    setLocked(false);
}

void Login1Source::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                              const QStringList& invalidated) {
    // Changes to other interfaces on the same session object are ignored.
    if (interface != kSession) return;
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (hint != changed.constEnd()) {
        setLocked(hint->toBool());
    } else if (invalidated.contains(QStringLiteral("LockedHint"))) {
        readLockedHint();
    }
}

void Login1Source::readLockedHint() {
    setLocked(readProperty(m_bus, m_sessionPath, kSession, QStringLiteral("LockedHint")).toBool());
}

// The Lock signal and the LockedHint change can both report one lock, and this check keeps that to
// a single lockChanged.
void Login1Source::setLocked(bool locked) {
    if (locked == m_locked) return;
    m_locked = locked;
    emit lockChanged(locked);
}

}  // namespace quorvel::presence
