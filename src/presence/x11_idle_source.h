#pragma once

#include "presence/presence_source.h"

#include <QByteArray>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

// Input idle time of an X11 session, from the X server's IDLETIME counter (X Sync extension). No
// polling: the server raises an alarm when the idle time reaches the threshold, and another one
// when input brings it back down. On a Wayland session this sees only X clients' input, so it is
// never used there.
namespace quorvel::presence {

class X11IdleSource final : public PresenceSource {
    Q_OBJECT
public:
    // Connects to `display` (":0"; empty for $DISPLAY). None when there is no X server or it
    // lacks the IDLETIME counter.
    static std::unique_ptr<X11IdleSource> open(const QByteArray& display, qint64 thresholdMs,
                                               QObject* parent = nullptr);
    ~X11IdleSource() override;

    Capabilities provides() const override { return {.idle = true}; }
    QString name() const override { return QStringLiteral("X11 idle time"); }
    void setIdleThreshold(qint64 ms) override;

    // The server's idle time now (ms), read directly; -1 when the connection broke.
    qint64 idleTimeMs() const;

private:
    X11IdleSource(xcb_connection_t* connection, quint32 counter, quint8 alarmEvent,
                  qint64 thresholdMs, QObject* parent);
    void arm();
    void readEvents();

    xcb_connection_t* m_connection;
    quint32 m_counter;
    quint8 m_alarmEvent;
    qint64 m_thresholdMs;
    quint32 m_alarm = 0;
    bool m_idle = false;  // waiting for input (true) or for the threshold (false)
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace quorvel::presence
