#pragma once

#include "busy/busy_monitor.h"
#include "busy/busy_rules.h"
#include "host/app_options.h"
#include "host/clock.h"
#include "session/session_engine.h"
#include "session/session_ports.h"

#include <QObject>

// Brings the busy signals to the sitting countdown: has the monitor watch from a few seconds
// before a break is due until it begins, asks the rules (busy::decide) when the interval ends,
// when a signal changes, when the options change and when the longest hold has passed, and
// applies their answer to the engine. Nothing is read at other times.
namespace quorvel::app {

class BusyCoordinator final : public QObject, public session::BusyPort {
    Q_OBJECT
public:
    BusyCoordinator(busy::BusyMonitor& monitor, const host::Clock& clock, host::AppOptions& options,
                    session::SessionEngine& engine, host::Scheduler& scheduler,
                    QObject* parent = nullptr);
    ~BusyCoordinator() override;

    void breakNear() override;
    std::optional<Wait> atIntervalEnd(std::int64_t dueMs) override;
    void waitOver() override;

    bool isHolding() const { return m_holding; }

private:
    bool enabled() const;
    busy::Situation situation() const;
    // Looks again while the break waits.
    void reconsider(busy::Event event);
    void armLongestHold();

    busy::BusyMonitor& m_monitor;
    const host::Clock& m_clock;
    host::AppOptions& m_options;
    session::SessionEngine& m_engine;
    host::Scheduler& m_scheduler;
    bool m_holding = false;
    qint64 m_dueMs = 0;
    qint64 m_holdingSinceMs = 0;
    host::TimerId m_longestHold = 0;
};

}  // namespace quorvel::app
