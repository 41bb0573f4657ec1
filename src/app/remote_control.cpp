/*
 * Answers command-line requests using the session callbacks. Status gets one reply and the
 * connection closes. Follow keeps the connection in m_followers, and the first follower starts a
 * repeating one-second timer that all followers share. Break-now and quit reply and close before
 * they act. The timer is cancelled on the first tick that finds no followers left, and in the
 * destructor.
 */
#include "app/remote_control.h"

#include "host/logging.h"
#include "session/strict_mode_guard.h"

#include <algorithm>

namespace quorvel::app {

RemoteControl::RemoteControl(host::SingleInstance& instance, const host::Clock& clock,
                             host::Scheduler& scheduler, Session session, QObject* parent)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler), m_session(std::move(session)) {
    connect(&instance, &host::SingleInstance::requestReceived, this, &RemoteControl::handle);
}

RemoteControl::~RemoteControl() {
    if (m_followTimer != 0) m_scheduler.cancel(m_followTimer);
}

SessionStatus RemoteControl::status() const {
    const main_window::MainViewModel model = m_session.model();
    return sessionStatus(model, dueEpochMs(m_clock.nowMs(), m_session.phaseStartedAtEpochMs(),
                                           model.remainingSeconds));
}

void RemoteControl::handle(const QByteArray& line, host::InstanceConnection* connection) {
    const ParsedRequest request = parseRequest(line);
    // The refused reply has ok false, so the client prints the parse error and exits with 2.
    if (!request.command) {
        connection->send(formatRefusedReply(request.error));
        connection->close();
        return;
    }
    qCDebug(lcApp).noquote() << "command line asks:" << remoteCommandName(*request.command);
    switch (*request.command) {
        case RemoteCommand::Status:
            connection->send(formatStatusReply(status()));
            connection->close();
            return;
        case RemoteCommand::Follow: {
            const SessionStatus now = status();
            connection->send(formatStatusReply(now));
            // The QPointer turns null once the connection object is destroyed; followTick then
            // drops the entry.
            m_followers.push_back({connection, now});
            // A timer id of 0 means no timer is running, so later followers reuse the one already
            // started.
            if (m_followTimer == 0) {
                m_followTimer = m_scheduler.repeating(kFollowPeriodMs, [this]() { followTick(); });
            }
            return;
        }
        case RemoteCommand::BreakNow: {
            const QString refusal =
                breakNowRefusal(m_session.model(), m_session.breakNowThresholdSeconds());
            if (!refusal.isEmpty()) {
                connection->send(formatRefusedReply(refusal));
                connection->close();
                return;
            }
            // The answer goes out before the break screens are built, so it arrives at once.
            connection->send(formatDoneReply(QStringLiteral("Break started.")));
            connection->close();
            m_session.startBreakNow();
            return;
        }
        case RemoteCommand::Quit: {
            const bool strict = m_session.isStrictBreak();
            // The answer goes out first: the quit question may end the process before long.
            connection->send(
                strict
                    ? formatRefusedReply(QString::fromLatin1(session::StrictModeGuard::kQuitting))
                    : formatDoneReply(QStringLiteral("Quorvel asks to confirm in its window.")));
            connection->close();
            // In a strict break the procedure refuses and counts the attempt, as the tray's does.
            m_session.quit();
            return;
        }
    }
}

void RemoteControl::followTick() {
    // Entries whose connection is gone are removed before sending, so send is never called through
    // a null pointer.
    std::erase_if(m_followers, [](const Follower& follower) { return !follower.connection; });
    if (m_followers.empty()) {
        m_scheduler.cancel(m_followTimer);
        m_followTimer = 0;
        return;
    }
    const SessionStatus now = status();
    for (Follower& follower : m_followers) {
        // Each follower keeps the last status it was sent. A follower that joined between ticks
        // therefore gets nothing until something changes.
        if (now == follower.last) continue;
        follower.last = now;
        follower.connection->send(formatStatusReply(now));
    }
}

}  // namespace quorvel::app
