/*
 * Runs one request against the running copy under a single deadline: connect, write one line, read
 * one reply line. It then prints a status (text or JSON), a message or an error, and returns the
 * exit code. For follow, it keeps reading lines with no deadline until the server closes the
 * stream.
 */
#include "app/remote_client.h"

#include "host/local_channel.h"

#include <QDeadlineTimer>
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

// For status and follow, "not running" is the answer, so it goes to standard output, as JSON when
// asked. Other commands report it on standard error. Both return 1.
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

// Prints each status the running copy sends that reads differently from the one before, until
// it closes the stream.
int follow(host::LocalClient& client, bool json, const QString& first, std::FILE* out,
           std::FILE* err) {
    QString last = first;
    while (const std::optional<QByteArray> line = client.readLine(QDeadlineTimer::Forever)) {
        const ParsedReply reply = parseReply(*line);
        if (!reply.valid || !reply.status) {
            print(err, QStringLiteral("quorvel: the running copy sent an unknown answer"));
            return 1;
        }
        const QString text = statusText(*reply.status, json);
        // The comparison is on the printed text, not the status. In text mode, a change that only
        // JSON shows, such as strictMode, prints nothing.
        if (text == last) continue;
        last = text;
        print(out, text);
    }
    // The running copy quit: the stream ends with it.
    return 0;
}

}  // namespace

int runRemoteCommand(RemoteCommand command, bool json, const QString& serverName, std::FILE* out,
                     std::FILE* err) {
    // One deadline is shared by the connect, the write and the first read, so kRemoteAnswerMs
    // bounds all three together.
    const QDeadlineTimer deadline(kRemoteAnswerMs);
    host::LocalClient client;
    if (!client.connectTo(serverName, deadline)) return notRunning(command, json, out, err);
    // A request that could not be written gets no answer, which is said below.
    client.write(formatRequest(command), deadline);

    const std::optional<QByteArray> line = client.readLine(deadline);
    if (!line) {
        print(err, QStringLiteral("quorvel: the running copy did not answer"));
        return 1;
    }
    const ParsedReply reply = parseReply(*line);
    if (!reply.valid) {
        print(err, QStringLiteral("quorvel: the running copy sent an unknown answer"));
        return 1;
    }
    // A refusal prints the reason and returns 2, matching the exit codes in the header.
    if (!reply.ok) {
        print(err, reply.message);
        return 2;
    }
    if (command == RemoteCommand::Follow) {
        // A follow answer with no status ends with 1 and prints nothing.
        if (!reply.status) return 1;
        const QString first = statusText(*reply.status, json);
        print(out, first);
        return follow(client, json, first, out, err);
    }
    if (reply.status) {
        print(out, statusText(*reply.status, json));
    } else {
        print(out, reply.message);
    }
    return 0;
}

}  // namespace quorvel::app
