#pragma once

#include "presence/presence_source.h"

#include <QDBusConnection>
#include <functional>
#include <memory>

// Input idle time on GNOME (X11 or Wayland), from the compositor's org.gnome.Mutter.IdleMonitor
// on the session bus: an idle watch at the threshold, then a user-active watch until input.
namespace quorvel::presence {

class MutterIdleSource final : public PresenceSource {
    Q_OBJECT
public:
    // None when the idle monitor is not on `sessionBus`.
    static std::unique_ptr<MutterIdleSource> open(QDBusConnection sessionBus, qint64 thresholdMs,
                                                  QObject* parent = nullptr);
    ~MutterIdleSource() override;

    Capabilities provides() const override { return {.idle = true}; }
    QString name() const override { return QStringLiteral("GNOME idle monitor"); }
    void setIdleThreshold(qint64 ms) override;

private slots:
    void onWatchFired(uint id);

private:
    MutterIdleSource(QDBusConnection bus, qint64 thresholdMs, QObject* parent);
    // Calls `method` and hands the watch id it returns to `store`. An idle watch asked for before
    // the threshold changed again is removed instead.
    void addWatch(const QString& method, const QVariantList& arguments, bool idleWatch,
                  std::function<void(uint)> store);
    void removeWatch(uint id);

    QDBusConnection m_bus;
    qint64 m_thresholdMs;
    uint m_idleWatch = 0;
    uint m_activeWatch = 0;
    bool m_idle = false;
    quint64 m_generation = 0;  // counts threshold changes
};

}  // namespace quorvel::presence
