#pragma once

#include "app/remote_protocol.h"
#include "host/clock.h"
#include "host/single_instance.h"
#include "main_window/main_view_model.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

// The running copy's side of the command line: answers the requests that reach the
// single-instance socket (remote_protocol.h) from the session as the main window shows it.
namespace quorvel::app {

class RemoteControl : public QObject {
    Q_OBJECT
public:
    struct Session {
        // The session as the main window shows it now.
        std::function<main_window::MainViewModel()> model;
        // When the running phase began (epoch ms).
        std::function<std::int64_t()> phaseStartedAtEpochMs;
        // How close to the break "Start break now" is offered, in seconds.
        std::function<std::int64_t()> breakNowThresholdSeconds;
        // What the "Start break now" button does.
        std::function<void()> startBreakNow;
        // Strict mode holds the running break.
        std::function<bool()> isStrictBreak;
        // What the tray's Quit does (asks in the main window; refused in a strict break).
        std::function<void()> quit;
    };

    static constexpr qint64 kFollowPeriodMs = 1000;

    RemoteControl(host::SingleInstance& instance, const host::Clock& clock,
                  host::Scheduler& scheduler, Session session, QObject* parent = nullptr);
    ~RemoteControl() override;

    // Answers one request line on `connection`.
    void handle(const QByteArray& line, host::InstanceConnection* connection);

    SessionStatus status() const;

private:
    void followTick();

    const host::Clock& m_clock;
    host::Scheduler& m_scheduler;
    Session m_session;
    struct Follower {
        QPointer<host::InstanceConnection> connection;
        SessionStatus last;
    };
    std::vector<Follower> m_followers;
    host::TimerId m_followTimer = 0;
};

}  // namespace quorvel::app
