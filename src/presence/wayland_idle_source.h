#pragma once

#include "presence/presence_source.h"
#include "presence/wayland_idle_backend.h"

#include <QByteArray>
#include <functional>
#include <memory>

// Input idle time on Wayland compositors that offer ext-idle-notify-v1 (KDE, wlroots and
// others), on a Wayland connection of the app's own: the compositor says "idled" once no input
// came for the threshold and "resumed" at the next input. The app's windows may run through
// XWayland, whose idle time sees only X clients, so this is the source to use there. The
// connection is made by the module "quorvel-wayland-idle" (wayland_idle_backend.h), loaded with
// the first source opened.
namespace quorvel::presence {

class WaylandIdleSource final : public PresenceSource {
    Q_OBJECT
public:
    // Where the Wayland side comes from: the module by default.
    using Backend = std::function<const WaylandIdleBackend*()>;

    // Connects to the compositor `socketName` (empty for $WAYLAND_DISPLAY). None without a
    // compositor, when it lacks the idle notifier or a seat, or when the module is missing.
    static std::unique_ptr<WaylandIdleSource> open(const QByteArray& socketName, qint64 thresholdMs,
                                                   QObject* parent = nullptr,
                                                   Backend backend = {});
    ~WaylandIdleSource() override;

    Capabilities provides() const override { return {.idle = true}; }
    QString name() const override { return QStringLiteral("Wayland idle notification"); }
    void setIdleThreshold(qint64 ms) override;

private:
    WaylandIdleSource(qint64 thresholdMs, QObject* parent);
    void setIdle(bool idle);

    std::unique_ptr<WaylandIdleWatch> m_watch;
    qint64 m_thresholdMs = 0;
    bool m_idle = false;
};

// Whether the module has been loaded in this process, for tests.
bool waylandIdleModuleLoaded();

}  // namespace quorvel::presence
