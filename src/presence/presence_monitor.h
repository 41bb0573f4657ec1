#pragma once

#include "presence/presence.h"
#include "presence/presence_source.h"
#include "presence/presence_status.h"
#include "presence/presence_tracker.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

// The one object the app holds for presence: it starts the sources this desktop has, merges
// their facts (PresenceTracker) and tells when the user goes away and comes back. The engine
// asks absence() when an interval ends or a reminder is due, hands the answer to
// presence::decide(), and calls tick() at its own tick so a sleep nobody announced is found.
namespace quorvel::presence {

// What decides which sources to use, read from the process environment.
struct DesktopEnvironment {
    QByteArray sessionType;     // XDG_SESSION_TYPE: "x11", "wayland", ...
    QByteArray x11Display;      // DISPLAY
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY
    QString sessionId;          // XDG_SESSION_ID

    static DesktopEnvironment fromProcess();
    // A Wayland session: the X server there is XWayland, whose idle time sees only X clients.
    bool isWayland() const;
};

class PresenceMonitor final : public QObject {
    Q_OBJECT
public:
    PresenceMonitor(const InstantSource& clock, qint64 idleThresholdMs, QObject* parent = nullptr);
    ~PresenceMonitor() override;

    // Starts the sources of this desktop. Idle time: on Wayland GNOME's idle monitor, else the
    // compositor's idle notifier; on X11 the X server's idle time, else GNOME's idle monitor.
    // Lock: the login manager's session, else the screen saver service. Sleep: the login
    // manager, and always the suspended time.
    void start(const DesktopEnvironment& environment, QDBusConnection sessionBus,
               QDBusConnection systemBus);
    // Adds one source (start() uses it; tests add fakes).
    void addSource(std::unique_ptr<PresenceSource> source);

    Capabilities capabilities() const;
    // The sentence for Settings › General.
    QString statusText() const { return presence::statusText(capabilities()); }
    // The names of the sources in use, for the log.
    QStringList sourceNames() const;

    std::optional<Absence> absence() const { return m_tracker.absence(); }
    void setIdleThreshold(qint64 ms);
    // At the engine's tick: looks for a sleep nobody announced and, while the user is idle,
    // re-reads what sends no change signals.
    void tick();

signals:
    void away(const quorvel::presence::Absence& absence);
    void back(const quorvel::presence::Absence& ended, const quorvel::presence::Instant& at);

private:
    void refreshSources();

    qint64 m_thresholdMs;
    PresenceTracker m_tracker;
    std::vector<std::unique_ptr<PresenceSource>> m_sources;
};

}  // namespace quorvel::presence
