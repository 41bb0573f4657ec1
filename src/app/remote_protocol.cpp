/*
 * Line-based JSON protocol between the command line and the running copy. Each message is one
 * object on one line, with "v" set to kRemoteProtocolVersion. Requests name a command from
 * kCommands. Replies carry "ok" plus a "message" or a "status" object. sessionStatus builds a
 * status from the main window's view model, and statusFromJson reads it back.
 */
#include "app/remote_protocol.h"

#include "model/preferences.h"

#include <QDateTime>

namespace quorvel::app {

namespace {

struct CommandName {
    RemoteCommand command;
    const char* name;
};
// These are the wire names. parseRequest matches them exactly, so "Status" is an unknown command.
constexpr CommandName kCommands[] = {
    {RemoteCommand::Status, "status"},
    {RemoteCommand::Follow, "follow"},
    {RemoteCommand::BreakNow, "break-now"},
    {RemoteCommand::Quit, "quit"},
};

// Ready, and any value outside the enum, reach the trailing return.
const char* phaseName(SessionStatus::Phase phase) {
    switch (phase) {
        case SessionStatus::Phase::Sitting:
            return "sitting";
        case SessionStatus::Phase::Break:
            return "break";
        case SessionStatus::Phase::Ready:
            break;
    }
    return "ready";
}

// A compact dump writes no line breaks, so the newline alone ends a message for readLine on the
// other side.
QByteArray line(const Json& json) {
    return QByteArray::fromStdString(json.dump()) + '\n';
}

std::optional<Json> parseLine(const QByteArray& text) {
    // Exceptions are off, so bad text gives a discarded value instead of throwing. Whitespace,
    // including the newline, is trimmed first. Non-object JSON is rejected too.
    const Json json = Json::parse(text.trimmed().toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

QString isoInstant(std::int64_t epochMs) {
    // Whole seconds, rounded to the nearest, in UTC.
    const std::int64_t seconds = (epochMs + 500) / 1000;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

std::optional<std::int64_t> epochMsOf(const std::string& iso) {
    const QDateTime when = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    if (!when.isValid()) return std::nullopt;
    return when.toMSecsSinceEpoch();
}

QString minutesPhrase(std::int64_t minutes) {
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

}  // namespace

QString remoteCommandName(RemoteCommand command) {
    for (const CommandName& entry : kCommands) {
        if (entry.command == command) return QString::fromLatin1(entry.name);
    }
    // A command missing from the table yields an empty name, which the receiver refuses as
    // unknown.
    return {};
}

QByteArray formatRequest(RemoteCommand command) {
    return line(
        Json{{"v", kRemoteProtocolVersion}, {"command", remoteCommandName(command).toStdString()}});
}

ParsedRequest parseRequest(const QByteArray& text) {
    ParsedRequest parsed;
    const std::optional<Json> json = parseLine(text);
    if (!json) {
        parsed.error = QStringLiteral("not a request");
        return parsed;
    }
    const auto version = json->find("v");
    // A version written as a float or a string is refused, even if its value matches.
    if (version == json->end() || !version->is_number_integer() ||
        version->get<int>() != kRemoteProtocolVersion) {
        parsed.error = QStringLiteral("unsupported protocol version");
        return parsed;
    }
    const auto command = json->find("command");
    if (command != json->end() && command->is_string()) {
        for (const CommandName& entry : kCommands) {
            if (command->get<std::string>() == entry.name) {
                parsed.command = entry.command;
                return parsed;
            }
        }
    }
    parsed.error = QStringLiteral("unknown command");
    return parsed;
}

std::int64_t dueEpochMs(std::int64_t nowMs, std::int64_t startedAtEpochMs,
                        std::int64_t remainingSeconds) {
    // Elapsed time is clamped at zero and cut to whole seconds; then the clamped remaining seconds
    // are added. For example, started at 10000, now 73500 and 30 left: elapsed is 63 s, so due is
    // 10000 + 93000 = 103000.
    const std::int64_t elapsedSeconds = std::max<std::int64_t>(0, nowMs - startedAtEpochMs) / 1000;
    return startedAtEpochMs + (elapsedSeconds + std::max<std::int64_t>(0, remainingSeconds)) * 1000;
}

SessionStatus sessionStatus(const main_window::MainViewModel& model, std::int64_t dueEpochMs) {
    SessionStatus status;
    status.strictMode = model.preferences.strictMode;
    const QString countdown = main_window::formatMinutesSeconds(model.remainingSeconds);
    // A break is reported even before the day starts; hasStartedDay decides Ready only outside a
    // break.
    if (model.state == main_window::Phase::Break) {
        status.phase = SessionStatus::Phase::Break;
        status.timerText = QStringLiteral("Break remaining: ") + countdown;
    } else if (!model.hasStartedDay) {
        status.phase = SessionStatus::Phase::Ready;
        status.timerText =
            QStringLiteral("Ready: ") +
            main_window::formatMinutesSeconds(model::sittingSeconds(model.preferences));
        return status;
    } else {
        status.phase = SessionStatus::Phase::Sitting;
        status.timerText = QStringLiteral("Next break in ") + countdown;
    }
    // A negative count is reported as 0, though timerText above formats the raw value.
    status.secondsLeft = std::max<std::int64_t>(0, model.remainingSeconds);
    status.dueEpochMs = dueEpochMs;
    return status;
}

QString statusLine(const SessionStatus& status) {
    const QString left = main_window::formatMinutesSeconds(status.secondsLeft);
    switch (status.phase) {
        case SessionStatus::Phase::Sitting:
            return QStringLiteral("Sitting: next break in ") + left;
        case SessionStatus::Phase::Break:
            return QStringLiteral("Break: ") + left + QStringLiteral(" left");
        case SessionStatus::Phase::Ready:
            break;
    }
    return QStringLiteral("Ready: the day has not started");
}

Json statusJson(const SessionStatus& status) {
    const bool ready = status.phase == SessionStatus::Phase::Ready;
    Json json;
    json["running"] = true;
    json["phase"] = phaseName(status.phase);
    // Ready sends null for both fields, and statusFromJson skips them for that phase.
    json["secondsLeft"] = ready ? Json(nullptr) : Json(status.secondsLeft);
    json["due"] = ready ? Json(nullptr) : Json(isoInstant(status.dueEpochMs).toStdString());
    json["strictMode"] = status.strictMode;
    json["text"] = status.timerText.toStdString();
    return json;
}

std::optional<SessionStatus> statusFromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto phase = json.find("phase");
    const auto strict = json.find("strictMode");
    const auto text = json.find("text");
    // phase, strictMode and text are required in every phase; secondsLeft and due only in sitting
    // and break.
    if (phase == json.end() || !phase->is_string() || strict == json.end() ||
        !strict->is_boolean() || text == json.end() || !text->is_string()) {
        return std::nullopt;
    }
    SessionStatus status;
    const std::string name = phase->get<std::string>();
    if (name == "sitting") {
        status.phase = SessionStatus::Phase::Sitting;
    } else if (name == "break") {
        status.phase = SessionStatus::Phase::Break;
    } else if (name != "ready") {
        return std::nullopt;
    }
    status.strictMode = strict->get<bool>();
    status.timerText = QString::fromStdString(text->get<std::string>());
    if (status.phase == SessionStatus::Phase::Ready) return status;
    const auto seconds = json.find("secondsLeft");
    const auto due = json.find("due");
    if (seconds == json.end() || !seconds->is_number_integer() || due == json.end() ||
        !due->is_string()) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> dueMs = epochMsOf(due->get<std::string>());
    if (!dueMs) return std::nullopt;
    // The value is taken as sent, without the clamp that sessionStatus applies.
    status.secondsLeft = seconds->get<std::int64_t>();
    status.dueEpochMs = *dueMs;
    return status;
}

Json notRunningJson() {
    // Carries no "v" or "ok"; the client prints it itself when no copy answers.
    return Json{{"running", false}, {"text", kNotRunning}};
}

// The checks run in order and the first match wins, so quitting is reported even during a break.
// With a threshold of 300 s, 420 s left is refused and 300 s left is accepted.
QString breakNowRefusal(const main_window::MainViewModel& model, std::int64_t thresholdSeconds) {
    if (model.isQuitting) return QStringLiteral("Quorvel is quitting.");
    if (model.state == main_window::Phase::Break)
        return QStringLiteral("A break is already running.");
    if (!model.hasStartedDay) return QStringLiteral("The day has not started yet.");
    if (!model.preferences.manualBreakStartEnabled) {
        return QStringLiteral("Starting a break early is turned off in Settings.");
    }
    if (model.remainingSeconds <= 0) return QStringLiteral("The break is about to start.");
    if (model.remainingSeconds > thresholdSeconds) {
        return QStringLiteral(
                   "\"Start break now\" is offered in the last %1 before a break; the "
                   "next break is in %2.")
            .arg(minutesPhrase(thresholdSeconds / 60),
                 main_window::formatMinutesSeconds(model.remainingSeconds));
    }
    return {};
}

QByteArray formatStatusReply(const SessionStatus& status) {
    return line(Json{{"v", kRemoteProtocolVersion}, {"ok", true}, {"status", statusJson(status)}});
}

QByteArray formatDoneReply(const QString& message) {
    return line(
        Json{{"v", kRemoteProtocolVersion}, {"ok", true}, {"message", message.toStdString()}});
}

QByteArray formatRefusedReply(const QString& reason) {
    return line(
        Json{{"v", kRemoteProtocolVersion}, {"ok", false}, {"message", reason.toStdString()}});
}

ParsedReply parseReply(const QByteArray& text) {
    ParsedReply reply;
    const std::optional<Json> json = parseLine(text);
    if (!json) return reply;
    const auto version = json->find("v");
    const auto ok = json->find("ok");
    // Without a matching integer version and a boolean ok, valid stays false and the client
    // reports an unknown answer.
    if (version == json->end() || !version->is_number_integer() ||
        version->get<int>() != kRemoteProtocolVersion || ok == json->end() || !ok->is_boolean()) {
        return reply;
    }
    reply.ok = ok->get<bool>();
    // A non-string message is ignored; the reply is not rejected for it.
    if (const auto message = json->find("message");
        message != json->end() && message->is_string()) {
        reply.message = QString::fromStdString(message->get<std::string>());
    }
    // A malformed status makes the whole reply invalid; an absent status is allowed.
    if (const auto status = json->find("status"); status != json->end()) {
        reply.status = statusFromJson(*status);
        if (!reply.status) return reply;
    }
    reply.valid = true;
    return reply;
}

}  // namespace quorvel::app
