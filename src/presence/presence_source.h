#pragma once

#include "presence/presence_status.h"

#include <QObject>
#include <QString>

// One source of facts about presence (an X server, a compositor, the login manager...). A
// source only reports what it sees; PresenceTracker makes one absence of them all.
namespace quorvel::presence {

class PresenceSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // What this source reports, once it is connected.
    virtual Capabilities provides() const = 0;
    // For the log: "X11 idle time", "login manager", ...
    virtual QString name() const = 0;
    // Sources of idle time report idle() once no input has come for this long.
    virtual void setIdleThreshold(qint64 ms) { Q_UNUSED(ms); }
    // Called at the engine's tick: re-reads what announces no change by itself.
    virtual void refresh() {}
    // The state found on connecting; later changes come as signals.
    virtual bool isLocked() const { return false; }
    virtual bool isIdleInhibited() const { return false; }

signals:
    void idle(qint64 idleMs);  // no input for idleMs (at least the threshold)
    void active();             // input after idle()
    void lockChanged(bool locked);
    void sleepChanged(bool asleep);  // true before sleep, false on wake
    void idleInhibitedChanged(bool inhibited);
};

}  // namespace quorvel::presence
