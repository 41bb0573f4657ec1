#include "app/remote_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <optional>

namespace quorvel::app {

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString statusText(const SessionStatus& status, bool json) {
    return json ? QString::fromStdString(statusJson(status).dump()) : statusLine(status);
}

int notRunning(RemoteCommand command, bool json, std::FILE* out, std::FILE* err) {
    const bool status = command == RemoteCommand::Status || command == RemoteCommand::Follow;
    if (!status) {
        print(err, QString::fromLatin1(kNotRunning));
    } else {
        print(out, json ? QString::fromStdString(notRunningJson().dump())
                        : QString::fromLatin1(kNotRunning));
    }
    return 1;
}

// Reads one reply line before the deadline.
std::optional<QByteArray> readLine(QLocalSocket& socket, const QDeadlineTimer& deadline) {
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState) {
            return std::nullopt;
        }
        socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return socket.readLine();
}

// Prints each status the running copy sends that reads differently from the one before, until
// it closes the stream.
int follow(QLocalSocket& socket, bool json, const QString& first, std::FILE* out, std::FILE* err) {
    QString last = first;
    int exitCode = 0;
    const auto readReplies = [&]() {
        while (socket.canReadLine()) {
            const ParsedReply reply = parseReply(socket.readLine());
            if (!reply.valid || !reply.status) {
                print(err, QStringLiteral("quorvel: the running copy sent an unknown answer"));
                exitCode = 1;
                QCoreApplication::exit(1);
                return;
            }
            const QString text = statusText(*reply.status, json);
            if (text == last) continue;
            last = text;
            print(out, text);
        }
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &socket, readReplies);
    // The running copy quit: the stream ends with it.
    QObject::connect(&socket, &QLocalSocket::disconnected, &socket,
                     [&]() { QCoreApplication::exit(exitCode); });
    readReplies();
    if (exitCode != 0 || socket.state() != QLocalSocket::ConnectedState) return exitCode;
    return QCoreApplication::exec();
}

}  // namespace

int runRemoteCommand(RemoteCommand command, bool json, const QString& serverName, std::FILE* out,
                     std::FILE* err) {
    const QDeadlineTimer deadline(kRemoteAnswerMs);
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        return notRunning(command, json, out, err);
    }
    socket.write(formatRequest(command));
    socket.flush();

    const std::optional<QByteArray> line = readLine(socket, deadline);
    if (!line) {
        print(err, QStringLiteral("quorvel: the running copy did not answer"));
        return 1;
    }
    const ParsedReply reply = parseReply(*line);
    if (!reply.valid) {
        print(err, QStringLiteral("quorvel: the running copy sent an unknown answer"));
        return 1;
    }
    if (!reply.ok) {
        print(err, reply.message);
        return 2;
    }
    if (command == RemoteCommand::Follow) {
        if (!reply.status) return 1;
        const QString first = statusText(*reply.status, json);
        print(out, first);
        return follow(socket, json, first, out, err);
    }
    if (reply.status) {
        print(out, statusText(*reply.status, json));
    } else {
        print(out, reply.message);
    }
    return 0;
}

}  // namespace quorvel::app
