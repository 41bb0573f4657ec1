#pragma once

#include "busy/busy_source.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class QDBusMessage;
class QDBusVariant;

// The desktop's do-not-disturb, on the session bus. GNOME: `show-banners` false in
// org.gnome.desktop.notifications, read through the settings portal
// (org.freedesktop.portal.Settings: Read, and SettingChanged). Other desktops: the Inhibited
// property of the notification server (org.freedesktop.Notifications, PropertiesChanged). Only
// one the desktop answers is used; with neither there is no source.
namespace quorvel::busy {

class DoNotDisturbSource final : public BusySource {
    Q_OBJECT
public:
    enum class Backend { Portal, Notifications };

    static std::unique_ptr<DoNotDisturbSource> open(QDBusConnection sessionBus,
                                                    QObject* parent = nullptr);

    Kind kind() const override { return Kind::DoNotDisturb; }
    QString name() const override;
    Backend backend() const { return m_backend; }

protected:
    void watch(bool on) override;

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    DoNotDisturbSource(QDBusConnection bus, Backend backend, QObject* parent);
    void read();
    void readReply(const QDBusMessage& reply);

    QDBusConnection m_bus;
    Backend m_backend;
    quint64 m_generation = 0;  // a reply to a read from an earlier watch is dropped
};

}  // namespace quorvel::busy
