/*
 * Checks two start-up steps, each as a table of cases run in a loop. parseCommandLine returns
 * whether to run, plus an exit code, output and error text. choosePlatform picks a Qt platform
 * from an environment lookup passed in as a function.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <map>

using namespace quorvel::app;

namespace {

TEST(CommandLine, AnswersHelpAndVersionAndRefusesTheUnknown) {
    struct Case {
        QStringList arguments;
        bool run;
        int exitCode;
        const char* outputStart;
        const char* errorPart;
    };
    // Only the bare program name runs. Help and version print to output and exit 0 without
    // running, and a refused command line exits with 2.
    const std::vector<Case> cases = {
        {{"quorvel"}, true, 0, "", ""},
        {{"quorvel", "--version"}, false, 0, "Quorvel 0.5.1", ""},
        {{"quorvel", "-v"}, false, 0, "Quorvel 0.5.1", ""},
        {{"quorvel", "--help"}, false, 0, "Usage: quorvel", ""},
        {{"quorvel", "-h"}, false, 0, "Usage: quorvel", ""},
        {{"quorvel", "--help-all"}, false, 0, "Usage: quorvel", ""},
        {{"quorvel", "--frobnicate"}, false, 2, "", "Unknown option 'frobnicate'"},
        {{"quorvel", "stray"}, false, 2, "", "unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLineOutcome outcome = parseCommandLine(c.arguments);
        EXPECT_EQ(outcome.run, c.run);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        // An empty expected string means the stream must be empty, not that it goes unchecked.
        if (*c.outputStart) {
            EXPECT_TRUE(outcome.output.startsWith(QLatin1String(c.outputStart)))
                << outcome.output.toStdString();
        } else {
            EXPECT_TRUE(outcome.output.isEmpty()) << outcome.output.toStdString();
        }
        if (*c.errorPart) {
            EXPECT_TRUE(outcome.error.contains(QLatin1String(c.errorPart)))
                << outcome.error.toStdString();
        } else {
            EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
        }
    }
    EXPECT_TRUE(parseCommandLine({"quorvel", "--help"}).output.contains(QStringLiteral("--version")));
}

TEST(PlatformChoice, WaylandSessionsRunThroughXWaylandWhenTheyCan) {
    struct Case {
        const char* label;
        std::map<std::string, QByteArray> env;
        QByteArray platform;
        bool logs;
    };
    // A Wayland session, found by WAYLAND_DISPLAY or XDG_SESSION_TYPE, chooses xcb when DISPLAY is
    // set. Without DISPLAY nothing is chosen, but a line is still logged. A QT_QPA_PLATFORM
    // already set wins and logs nothing.
    const std::vector<Case> cases = {
        {"X11 session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, "", false},
        {"Wayland with XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb", true},
        {"Wayland by session type", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, "xcb", true},
        {"Wayland without XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, "", true},
        {"the user's own choice", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"},
                                   {"QT_QPA_PLATFORM", "wayland"}}, "", false},
        {"nothing at all", {}, "", false},
    };
    for (const Case& c : cases) {
        // The lookup reads the case's map and answers an unset name with an empty QByteArray.
        const PlatformChoice choice = choosePlatform([&c](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? QByteArray() : it->second;
        });
        EXPECT_EQ(choice.platform, c.platform) << c.label;
        // Only whether a log line is produced is checked, not its wording.
        EXPECT_EQ(!choice.logLine.isEmpty(), c.logs) << c.label;
    }
}

}  // namespace
