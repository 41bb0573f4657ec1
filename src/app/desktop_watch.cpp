/*
 * Builds two chains in order: a presence monitor feeding AwayCoordinator, then a busy monitor
 * feeding BusyCoordinator. Each coordinator is given its monitor, the options, the engine and the
 * scheduler. The destructor drops the coordinators before the monitors, because the coordinators
 * were built from them. focusSignals reads the busy monitor's current capabilities for the
 * settings page.
 */
#include "app/desktop_watch.h"

#include "busy/busy_logging.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace quorvel::app {

DesktopWatch::DesktopWatch(host::AppOptions& options, session::SessionEngine& engine,
                           const host::Clock& clock, host::Scheduler& scheduler) {
    // The threshold is in minutes and is widened to qint64 before multiplying, so 5 minutes
    // becomes 300000 ms.
    m_presence = std::make_unique<presence::PresenceMonitor>(
        m_instants, qint64{options.awayThresholdMinutes()} * 60'000);
    m_presence->start(presence::DesktopEnvironment::fromProcess(), QDBusConnection::sessionBus(),
                      QDBusConnection::systemBus());
    m_away = std::make_unique<AwayCoordinator>(*m_presence, m_instants, options, engine, scheduler);

    const QString platform = QGuiApplication::platformName();
    m_busy = std::make_unique<busy::BusyMonitor>();
    // Only the xcb plugin passes DISPLAY; other platforms pass an empty value. Any platform name
    // beginning with "wayland" counts as Wayland.
    m_busy->start(platform == QLatin1String("xcb") ? qgetenv("DISPLAY") : QByteArray(),
                  platform.startsWith(QLatin1String("wayland")), QDBusConnection::sessionBus());
    qCInfo(lcBusy).noquote() << "busy signals:"
                             << (m_busy->sourceNames().isEmpty()
                                     ? QStringLiteral("none")
                                     : m_busy->sourceNames().join(QStringLiteral(", ")));
    m_busyHolds = std::make_unique<BusyCoordinator>(*m_busy, clock, options, engine, scheduler);
}

// The coordinators before the monitors they listen to.
DesktopWatch::~DesktopWatch() {
    m_away.reset();
    m_busyHolds.reset();
}

settings_window::FocusSignals DesktopWatch::focusSignals() const {
    const busy::Capabilities offered = m_busy->capabilities();
    return {offered.presenting, offered.inCall, offered.doNotDisturb, m_busy->statusText()};
}

}  // namespace quorvel::app
