#pragma once

#include "presence/presence_source.h"

#include <QDBusConnection>
#include <QString>
#include <memory>

class QDBusPendingCallWatcher;

// The login manager (org.freedesktop.login1, system bus): the session's screen lock (LockedHint
// and its change signal, and the Lock/Unlock signals), sleep (PrepareForSleep) and an idle
// inhibitor taken by playback (BlockInhibited containing "idle", read at each refresh because the
// login manager announces no change of it).
namespace quorvel::presence {

class Login1Source final : public PresenceSource {
    Q_OBJECT
public:
    // None when the login manager is not on `systemBus`. The session is `sessionId` (normally
    // $XDG_SESSION_ID); when that is empty, the login session this process runs in, else the
    // user's graphical session. Without a session only sleep is reported.
    static std::unique_ptr<Login1Source> open(QDBusConnection systemBus, const QString& sessionId,
                                              QObject* parent = nullptr);

    Capabilities provides() const override;
    QString name() const override { return QStringLiteral("login manager"); }
    void refresh() override;
    bool isLocked() const override { return m_locked; }
    bool isIdleInhibited() const override { return m_inhibited; }

    QString sessionPath() const { return m_sessionPath; }

private slots:
    void onPrepareForSleep(bool start);
    void onLock();
    void onUnlock();
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

private:
    Login1Source(QDBusConnection bus, QString sessionPath, QObject* parent);
    void readLockedHint();
    void setLocked(bool locked);

    QDBusConnection m_bus;
    QString m_sessionPath;
    bool m_locked = false;
    bool m_inhibited = false;
    bool m_inhibitReadable = true;
    bool m_refreshing = false;
};

}  // namespace quorvel::presence
