#pragma once

#include "host/json.h"
#include "main_window/main_view_model.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The line protocol between `quorvel --status` (and the other commands) and the running copy,
// over the single-instance socket. Each request is one line of JSON, {"v":1,"command":"status"};
// each reply is one line of JSON, {"v":1,"ok":true,...}. "follow" is answered with one status line
// now and one each time the status text changes, until either side closes. The older plain
// "activate" line of a second launch is still understood by the socket's owner. Plain functions,
// no I/O.
namespace quorvel::app {

inline constexpr int kRemoteProtocolVersion = 1;

enum class RemoteCommand { Status, Follow, BreakNow, Quit };

// "status", "follow", "break-now", "quit".
QString remoteCommandName(RemoteCommand command);

// One request line, newline included.
QByteArray formatRequest(RemoteCommand command);

struct ParsedRequest {
    std::optional<RemoteCommand> command;  // empty: refused, see error
    QString error;
};
// A request line (with or without its newline). Refuses what is not JSON, another protocol
// version and an unknown command, each with a reason for the reply.
ParsedRequest parseRequest(const QByteArray& line);

// The running session as the commands report it.
struct SessionStatus {
    enum class Phase { Ready, Sitting, Break };
    Phase phase = Phase::Ready;
    std::int64_t secondsLeft = 0;  // of the sitting interval or break; 0 when ready
    std::int64_t dueEpochMs = 0;   // when the countdown reaches zero; 0 when ready
    bool strictMode = false;
    QString timerText;  // what the compact timer shows: "Next break in 23:41", "Ready: 55:00"
    bool operator==(const SessionStatus&) const = default;
};

// When the running phase's countdown reaches zero: its start plus the whole seconds gone and
// the seconds left, so the instant stays put while the countdown runs.
std::int64_t dueEpochMs(std::int64_t nowMs, std::int64_t startedAtEpochMs,
                        std::int64_t remainingSeconds);

// The status of a view model: `dueEpochMs` is when the running phase ends on the wall clock.
SessionStatus sessionStatus(const main_window::MainViewModel& model, std::int64_t dueEpochMs);

// "Sitting: next break in 23:41", "Break: 03:12 left", "Ready: the day has not started".
QString statusLine(const SessionStatus& status);
// {"phase":"sitting","secondsLeft":1421,"due":"2026-12-16T05:30:00Z","strictMode":false,
//  "text":"Next break in 23:41"}; "secondsLeft" and "due" are null when ready.
Json statusJson(const SessionStatus& status);
// The other way round; empty when `json` is not a status.
std::optional<SessionStatus> statusFromJson(const Json& json);

// What the command line prints when no copy runs.
inline constexpr char kNotRunning[] = "Quorvel is not running";
// --status=json's object when no copy runs.
Json notRunningJson();

// Why "Start break now" would not be offered now; empty when it would be (the button's rule:
// SessionEngine::isManualBreakAvailable). `thresholdSeconds` is how close to the break it is
// offered.
QString breakNowRefusal(const main_window::MainViewModel& model, std::int64_t thresholdSeconds);

// Reply lines, newline included.
QByteArray formatStatusReply(const SessionStatus& status);
QByteArray formatDoneReply(const QString& message);
QByteArray formatRefusedReply(const QString& reason);

struct ParsedReply {
    bool valid = false;  // false: not a reply of this protocol
    bool ok = false;
    QString message;  // the answer, or the reason for a refusal
    std::optional<SessionStatus> status;
};
ParsedReply parseReply(const QByteArray& line);

}  // namespace quorvel::app
