/*
 * Tests the command-line parser and the line-based protocol that a second launch uses to speak to
 * the running copy. parseCommandLine picks at most one remote request, and formatRequest and
 * parseRequest carry requests over the wire, refusing anything else with a fixed reason.
 * sessionStatus turns a view model and a due instant into a SessionStatus, which statusLine and
 * statusJson render; formatStatusReply and parseReply must carry that status across unchanged.
 * dueEpochMs and breakNowRefusal are checked as pure functions through tables of cases. No state
 * is shared between tests, and modelOf is the only helper.
 */
#include "app/remote_protocol.h"
#include "app/command_line.h"

#include <gtest/gtest.h>

using namespace quorvel::app;
using quorvel::Json;
using quorvel::main_window::MainViewModel;
using quorvel::main_window::Phase;

namespace {

// 2026-12-16T05:00:00Z
constexpr std::int64_t kFive = 1'797'397'200'000;

// Each row gives an argument list and the whole outcome expected for it; a refusal always has run
// false, exit code 2, no remote command and json false.
TEST(RemoteCommandLine, ChoosesOneRequestAndRefusesWhatDoesNotGoTogether) {
    struct Case {
        QStringList arguments;
        bool run;
        int exitCode;
        std::optional<RemoteCommand> remote;
        bool json;
        bool autostart;
        const char* errorPart;
    };
    // --status and --follow together give Follow in either order, and =json sets the json flag
    // whichever of the two carries it; an empty format after the equals sign is refused like any
    // unknown one.
    const std::vector<Case> cases = {
        {{"quorvel"}, true, 0, std::nullopt, false, false, ""},
        {{"quorvel", "--status"}, true, 0, RemoteCommand::Status, false, false, ""},
        {{"quorvel", "--status=json"}, true, 0, RemoteCommand::Status, true, false, ""},
        {{"quorvel", "--status", "--follow"}, true, 0, RemoteCommand::Follow, false, false, ""},
        {{"quorvel", "--follow", "--status=json"}, true, 0, RemoteCommand::Follow, true, false, ""},
        {{"quorvel", "--break-now"}, true, 0, RemoteCommand::BreakNow, false, false, ""},
        {{"quorvel", "--quit"}, true, 0, RemoteCommand::Quit, false, false, ""},
        // --show is a plain launch made explicit: it runs, and the lock decides.
        {{"quorvel", "--show"}, true, 0, std::nullopt, false, false, ""},
        {{"quorvel", "--autostart"}, true, 0, std::nullopt, false, true, ""},
        {{"quorvel", "--status=xml"},
         false,
         2,
         std::nullopt,
         false,
         false,
         "unknown status format 'xml'"},
        {{"quorvel", "--status="},
         false,
         2,
         std::nullopt,
         false,
         false,
         "unknown status format ''"},
        {{"quorvel", "--follow"},
         false,
         2,
         std::nullopt,
         false,
         false,
         "--follow goes with --status"},
        {{"quorvel", "--status", "--quit"}, false, 2, std::nullopt, false, false, "choose one of"},
        {{"quorvel", "--break-now", "--show"},
         false,
         2,
         std::nullopt,
         false,
         false,
         "choose one of"},
        {{"quorvel", "--autostart", "--status"},
         false,
         2,
         std::nullopt,
         false,
         false,
         "choose one of"},
        {{"quorvel", "--json"}, false, 2, std::nullopt, false, false, "Unknown option 'json'"},
    };
    for (const Case& c : cases) {
        // The trace labels a failure with the arguments joined by spaces, so the failing row among
        // the sixteen can be found.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLineOutcome outcome = parseCommandLine(c.arguments);
        EXPECT_EQ(outcome.run, c.run);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.remote, c.remote);
        EXPECT_EQ(outcome.json, c.json);
        EXPECT_EQ(outcome.autostart, c.autostart);
        // An empty errorPart means the outcome must carry no error at all; otherwise the part only
        // has to appear somewhere in the message, so the wording around it may change.
        if (*c.errorPart) {
            EXPECT_TRUE(outcome.error.contains(QLatin1String(c.errorPart)))
                << outcome.error.toStdString();
        } else {
            EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
        }
    }
    // Only the presence of each option's name in the help output is checked, not its layout or its
    // description.
    const QString help = parseCommandLine({"quorvel", "--help"}).output;
    for (const char* option :
         {"--status", "--follow", "--break-now", "--show", "--quit", "--autostart"}) {
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    }
}

// Every command has to survive formatRequest then parseRequest and produce exactly one
// newline-terminated line, so the reader can split the stream on newlines.
TEST(RemoteProtocol, RequestsRoundTripAndStrangersAreRefusedWithAReason) {
    for (RemoteCommand command : {RemoteCommand::Status, RemoteCommand::Follow,
                                  RemoteCommand::BreakNow, RemoteCommand::Quit}) {
        const QByteArray line = formatRequest(command);
        EXPECT_TRUE(line.endsWith('\n'));
        EXPECT_EQ(line.count('\n'), 1);
        EXPECT_EQ(parseRequest(line).command, command) << line.toStdString();
    }
    // Pins the exact bytes of one request, so a change to key order, key names or the command's
    // spelling fails here.
    EXPECT_EQ(formatRequest(RemoteCommand::BreakNow), "{\"v\":1,\"command\":\"break-now\"}\n");
    struct Case {
        QByteArray line;
        const char* error;
    };
    // Three reasons are expected: anything that is not a JSON object, a version that is missing or
    // not the number 1 (the string "1" is refused too), and a command that is missing, not a
    // string or unknown. A missing v is refused over the version even though the command itself is
    // valid.
    const std::vector<Case> refused = {
        {"activate", "not a request"},
        {"", "not a request"},
        {"[1,2]", "not a request"},
        {"{\"command\":\"status\"}", "unsupported protocol version"},
        {"{\"v\":2,\"command\":\"status\"}", "unsupported protocol version"},
        {"{\"v\":\"1\",\"command\":\"status\"}", "unsupported protocol version"},
        {"{\"v\":1,\"command\":\"reboot\"}", "unknown command"},
        {"{\"v\":1,\"command\":7}", "unknown command"},
        {"{\"v\":1}", "unknown command"},
    };
    for (const Case& c : refused) {
        const ParsedRequest parsed = parseRequest(c.line);
        // A refusal leaves command empty, and the reason is compared whole, not by part.
        EXPECT_FALSE(parsed.command) << c.line.toStdString();
        EXPECT_EQ(parsed.error, QString::fromLatin1(c.error)) << c.line.toStdString();
    }
}

// Every model built here has a 55-minute sitting interval; the ready row's 3300 remaining seconds
// match it.
MainViewModel modelOf(Phase phase, bool started, std::int64_t remaining, bool strict = false) {
    MainViewModel model;
    model.state = phase;
    model.hasStartedDay = started;
    model.remainingSeconds = remaining;
    model.preferences.strictMode = strict;
    model.preferences.sittingIntervalMinutes = 55;
    return model;
}

// Each row fixes both renderings exactly. For example, sitting with 23*60+41 = 1421 s left and due
// 1421000 ms past kFive gives 23:41 in both. A negative remaining of -4 shows as 0 and 00:00. 3659
// s shows as 60:59, so minutes are not rolled into hours. In the ready phase secondsLeft and due
// are null whatever due is passed. A due 60499 ms past kFive rounds to one minute past it, while
// 60500 rounds up to one second later.
TEST(RemoteProtocol, StatusReadsAsThePhaseAndTheCompactTimerInEachPhase) {
    struct Case {
        const char* label;
        MainViewModel model;
        std::int64_t due;
        const char* line;
        const char* json;
    };
    const std::vector<Case> cases = {
        {"ready", modelOf(Phase::Sitting, false, 3300), kFive, "Ready: the day has not started",
         R"({"running":true,"phase":"ready","secondsLeft":null,"due":null,"strictMode":false,"text":"Ready: 55:00"})"},
        {"sitting", modelOf(Phase::Sitting, true, 23 * 60 + 41), kFive + 1421'000,
         "Sitting: next break in 23:41",
         R"({"running":true,"phase":"sitting","secondsLeft":1421,"due":"2026-12-16T05:23:41Z","strictMode":false,"text":"Next break in 23:41"})"},
        {"break, strict", modelOf(Phase::Break, true, 192, true), kFive + 192'000,
         "Break: 03:12 left",
         R"({"running":true,"phase":"break","secondsLeft":192,"due":"2026-12-16T05:03:12Z","strictMode":true,"text":"Break remaining: 03:12"})"},
        {"an hour and more", modelOf(Phase::Sitting, true, 3600 + 59), kFive,
         "Sitting: next break in 60:59",
         R"({"running":true,"phase":"sitting","secondsLeft":3659,"due":"2026-12-16T05:00:00Z","strictMode":false,"text":"Next break in 60:59"})"},
        {"the last second", modelOf(Phase::Break, true, 1), kFive + 1'000, "Break: 00:01 left",
         R"({"running":true,"phase":"break","secondsLeft":1,"due":"2026-12-16T05:00:01Z","strictMode":false,"text":"Break remaining: 00:01"})"},
        {"past due", modelOf(Phase::Sitting, true, -4), kFive, "Sitting: next break in 00:00",
         R"({"running":true,"phase":"sitting","secondsLeft":0,"due":"2026-12-16T05:00:00Z","strictMode":false,"text":"Next break in 00:00"})"},
        // The instant is rounded to the nearest whole second.
        {"due rounds down", modelOf(Phase::Sitting, true, 60), kFive + 60'499,
         "Sitting: next break in 01:00",
         R"({"running":true,"phase":"sitting","secondsLeft":60,"due":"2026-12-16T05:01:00Z","strictMode":false,"text":"Next break in 01:00"})"},
        {"due rounds up", modelOf(Phase::Sitting, true, 60), kFive + 60'500,
         "Sitting: next break in 01:00",
         R"({"running":true,"phase":"sitting","secondsLeft":60,"due":"2026-12-16T05:01:01Z","strictMode":false,"text":"Next break in 01:00"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SessionStatus status = sessionStatus(c.model, c.due);
        EXPECT_EQ(statusLine(status), QString::fromLatin1(c.line));
        // The dump is compared as a string, so key order and the null forms are part of what is
        // checked.
        EXPECT_EQ(statusJson(status).dump(), c.json);
        // What the running copy sends is what the command line prints.
        const ParsedReply reply = parseReply(formatStatusReply(status));
        // valid and status are asserted before status is dereferenced, because a failed parse
        // would leave status empty.
        ASSERT_TRUE(reply.valid);
        ASSERT_TRUE(reply.status);
        EXPECT_EQ(statusLine(*reply.status), QString::fromLatin1(c.line));
        EXPECT_EQ(statusJson(*reply.status).dump(), c.json);
    }
    // The not-running JSON has only running false and a text, with none of the phase or timer
    // fields.
    EXPECT_EQ(notRunningJson().dump(), R"({"running":false,"text":"Quorvel is not running"})");
}

// Every row expects the same instant: the whole seconds gone since started plus the remaining
// seconds. For example, 1000 ms in with 599 left gives 1 + 599 = 600 s past started. Because 250
// ms offsets started, the rows show that the sub-second part comes from started and not from now.
TEST(RemoteProtocol, TheDueInstantStaysPutWhileTheCountdownRuns) {
    const std::int64_t started = kFive + 250;  // a phase that began a quarter second past
    struct Case {
        std::int64_t now;
        std::int64_t remaining;
        std::int64_t due;
    };
    // A 600 s phase: its countdown drops by one each whole second gone.
    const std::vector<Case> cases = {
        {started, 600, started + 600'000},
        {started + 999, 600, started + 600'000},
        {started + 1'000, 599, started + 600'000},
        {started + 599'999, 1, started + 600'000},
        // A clock read before the phase began counts no time gone.
        {started - 5'000, 600, started + 600'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dueEpochMs(c.now, started, c.remaining), c.due) << c.now - started;
    }
}

// An empty string means the button is offered. With a 600 s threshold, 600 and 1 are offered, 601
// is refused and shows 10:01, and 0 is refused as a break about to start. A 60 s threshold reads
// as the singular "1 minute".
TEST(RemoteProtocol, BreakNowIsRefusedWithTheReasonTheButtonIsNotOffered) {
    const std::int64_t threshold = 10 * 60;
    auto sitting = [](std::int64_t remaining) { return modelOf(Phase::Sitting, true, remaining); };
    MainViewModel disabled = sitting(60);
    disabled.preferences.manualBreakStartEnabled = false;
    MainViewModel quitting = sitting(60);
    quitting.isQuitting = true;
    struct Case {
        const char* label;
        MainViewModel model;
        std::int64_t threshold;
        const char* reason;  // empty: offered
    };
    const std::vector<Case> cases = {
        {"offered at the threshold", sitting(600), threshold, ""},
        {"offered in the last second", sitting(1), threshold, ""},
        {"one second too early", sitting(601), threshold,
         "\"Start break now\" is offered in the last 10 minutes before a break; the next break is "
         "in 10:01."},
        {"a one-minute threshold", sitting(3000), 60,
         "\"Start break now\" is offered in the last 1 minute before a break; the next break is "
         "in 50:00."},
        {"not started", modelOf(Phase::Sitting, false, 3300), threshold,
         "The day has not started yet."},
        {"in a break", modelOf(Phase::Break, true, 100), threshold, "A break is already running."},
        {"turned off", disabled, threshold, "Starting a break early is turned off in Settings."},
        {"due now", sitting(0), threshold, "The break is about to start."},
        {"quitting", quitting, threshold, "Quorvel is quitting."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(breakNowRefusal(c.model, c.threshold), QString::fromLatin1(c.reason)) << c.label;
    }
}

// Done and refused replies carry only ok and the message. A status reply counts only if the
// version is 1, ok is present and every status field is well formed; an unknown phase or a due
// that is not an instant makes the whole line invalid.
TEST(RemoteProtocol, RepliesRoundTripAndForeignLinesAreNotReplies) {
    const ParsedReply done = parseReply(formatDoneReply(QStringLiteral("Break started.")));
    EXPECT_TRUE(done.valid);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.message, QStringLiteral("Break started."));
    EXPECT_FALSE(done.status);
    const ParsedReply refused = parseReply(formatRefusedReply(QStringLiteral("No.")));
    EXPECT_TRUE(refused.valid);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, QStringLiteral("No."));
    for (const QByteArray& line :
         {QByteArray("activate\n"), QByteArray("{\"v\":2,\"ok\":true}\n"),
          QByteArray("{\"v\":1}\n"),
          QByteArray("{\"v\":1,\"ok\":true,\"status\":{\"phase\":\"lunch\",\"strictMode\":false,"
                     "\"text\":\"\"}}\n"),
          QByteArray("{\"v\":1,\"ok\":true,\"status\":{\"phase\":\"sitting\",\"strictMode\":false,"
                     "\"text\":\"x\",\"secondsLeft\":5,\"due\":\"soon\"}}\n")}) {
        EXPECT_FALSE(parseReply(line).valid) << line.toStdString();
    }
}

}  // namespace
