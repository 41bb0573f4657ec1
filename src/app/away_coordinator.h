#pragma once

#include "host/app_options.h"
#include "host/clock.h"
#include "presence/presence_monitor.h"
#include "presence/presence_rules.h"
#include "session/session_engine.h"
#include "session/session_ports.h"

#include <QObject>

// Brings what the desktop says about the user's presence to the sitting countdown: asks the
// rules (presence::decide) at the end of an interval, when a reminder is due, when the user comes
// back and at a regular tick, and applies their answer to the engine. The options "Count time
// away from the computer as a break" and "Away after N minutes without input" are followed live.
namespace quorvel::app {

class AwayCoordinator final : public QObject, public session::AwayPort {
    Q_OBJECT
public:
    // How often a sleep nobody announced is looked for, and a break held for nobody released:
    // every kTickMs, give or take kTickSlackMs. While the session redraws every second (a
    // countdown runs), the first redraw once kTickMs less the slack have passed is the tick, and
    // the app wakes for nothing else; a timer of kTickMs and the slack fills in when it does not.
    static constexpr qint64 kTickMs = 5000;
    static constexpr qint64 kTickSlackMs = 500;

    AwayCoordinator(presence::PresenceMonitor& monitor, const presence::InstantSource& clock,
                    host::AppOptions& options, session::SessionEngine& engine,
                    host::Scheduler& scheduler, QObject* parent = nullptr);
    ~AwayCoordinator() override;

    AtIntervalEnd atIntervalEnd(std::int64_t breakLengthMs) override;
    bool reminderMuted() override;

private:
    presence::Situation situation() const;
    void apply(const presence::Action& action);
    void onBack(const presence::Absence& ended, const presence::Instant& at);
    void onTick();
    void onRedraw();
    void armTick();
    void followOptions();

    presence::PresenceMonitor& m_monitor;
    const presence::InstantSource& m_clock;
    host::AppOptions& m_options;
    session::SessionEngine& m_engine;
    host::Scheduler& m_scheduler;
    host::TimerId m_tick = 0;
    // The boot clock at the last tick.
    qint64 m_lastTickBootMs = 0;
    // Set while the engine waits for an answer: a return found meanwhile is answered there.
    bool m_deciding = false;
    std::optional<presence::Absence> m_endedWhileDeciding;
};

}  // namespace quorvel::app
