#pragma once

#include "app/away_coordinator.h"
#include "app/busy_coordinator.h"
#include "busy/busy_monitor.h"
#include "host/app_options.h"
#include "host/clock.h"
#include "presence/presence_monitor.h"
#include "session/session_engine.h"
#include "settings_window/focus_section.h"

#include <memory>

// What the desktop tells about the user, brought to the session: whether they are away (idle,
// a locked screen, a sleeping machine; AwayCoordinator) and whether they are busy (presenting,
// in a call, in do-not-disturb; BusyCoordinator), with what this desktop offers of each.
namespace quorvel::app {

class DesktopWatch {
public:
    // Opens what this desktop offers; nothing is followed before the engine asks.
    DesktopWatch(host::AppOptions& options, session::SessionEngine& engine,
                 const host::Clock& clock, host::Scheduler& scheduler);
    ~DesktopWatch();

    session::AwayPort* away() { return m_away.get(); }
    session::BusyPort* busy() { return m_busyHolds.get(); }
    // For Settings › General: "Time away" and "Focus".
    QString awayStatus() const { return m_presence->statusText(); }
    settings_window::FocusSignals focusSignals() const;

private:
    presence::SystemInstantSource m_instants;
    std::unique_ptr<presence::PresenceMonitor> m_presence;
    std::unique_ptr<AwayCoordinator> m_away;
    std::unique_ptr<busy::BusyMonitor> m_busy;
    std::unique_ptr<BusyCoordinator> m_busyHolds;
};

}  // namespace quorvel::app
