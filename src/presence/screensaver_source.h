#pragma once

#include "presence/presence_source.h"

#include <QDBusConnection>
#include <memory>

// The screen lock where the login manager does not tell: the desktop's screen saver service on
// the session bus (org.freedesktop.ScreenSaver, or org.gnome.ScreenSaver) and its ActiveChanged
// signal.
namespace quorvel::presence {

class ScreenSaverSource final : public PresenceSource {
    Q_OBJECT
public:
    // None when neither service is on `sessionBus`.
    static std::unique_ptr<ScreenSaverSource> open(QDBusConnection sessionBus,
                                                   QObject* parent = nullptr);

    Capabilities provides() const override { return {.lock = true}; }
    QString name() const override { return QStringLiteral("screen saver service"); }
    bool isLocked() const override { return m_active; }

private slots:
    void onActiveChanged(bool active);

private:
    ScreenSaverSource(QDBusConnection bus, QString service, QString path, QString interface,
                      QObject* parent);

    QDBusConnection m_bus;
    bool m_active = false;
};

}  // namespace quorvel::presence
