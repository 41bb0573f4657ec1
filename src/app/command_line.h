#pragma once

#include "app/remote_protocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// What the command line asks for, and the platform the windows run on. Both are decided before
// any window exists.
namespace quorvel::app {

struct CommandLineOutcome {
    bool run = true;    // false: print and end with exitCode, nothing started
    int exitCode = 0;
    QString output;     // for standard output
    QString error;      // for standard error
    // --status, --break-now, --quit: a request to the running copy; nothing of the app starts.
    std::optional<RemoteCommand> remote;
    bool json = false;       // --status=json
    bool autostart = false;  // --autostart: started by the desktop at login
};

// `arguments` includes the program name first. --help, --help-all and --version answer and end,
// before anything needs a display; an unknown option ends with a message on standard error and
// exit code 2. --status (--status=json, with --follow a stream), --break-now and --quit ask the
// running copy; --show and a plain launch bring its window forward (or start it); --autostart
// is the start at login. At most one of them is taken.
CommandLineOutcome parseCommandLine(const QStringList& arguments);

// The windows' platform plugin for the session: on a Wayland session with XWayland the X11
// plugin (a Wayland client may not place an always-on-top timer in a corner or cover every
// monitor itself); without XWayland the native plugin, placement best effort. A platform the user
// chose with QT_QPA_PLATFORM is kept.
struct PlatformChoice {
    QByteArray platform;  // empty: leave Qt's own choice
    QString logLine;      // said once at start-up; empty when there is nothing to say
};
PlatformChoice choosePlatform(const std::function<QByteArray(const char*)>& environment);

}  // namespace quorvel::app
