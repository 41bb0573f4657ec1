/*
 * Reads the process arguments into a CommandLineOutcome and picks a Qt platform plugin before the
 * application starts. For help and version, parseCommandLine returns the text to print with run
 * set to false. Bad input is refused with exit code 2 and an error message. Otherwise it reports
 * which remote command, if any, was asked for, and whether to start as at login. choosePlatform
 * reads the environment only through the callback it is given, so any environment can be fed to
 * it.
 */
#include "app/command_line.h"

#include <QCommandLineParser>

namespace quorvel::app {

namespace {
QString versionText() {
    // QStringLiteral needs a string literal, so QUORVEL_VERSION_STRING has to expand to one at
    // build time.
    return QStringLiteral("Quorvel ") + QStringLiteral(QUORVEL_VERSION_STRING);
}

CommandLineOutcome refused(const QString& message) {
    CommandLineOutcome outcome;
    outcome.run = false;
    // Every refused command line exits with 2 and does not run the application.
    outcome.exitCode = 2;
    outcome.error = QStringLiteral("quorvel: ") + message +
                    QStringLiteral("\nTry 'quorvel --help' for the options.\n");
    return outcome;
}
}  // namespace

CommandLineOutcome parseCommandLine(const QStringList& given) {
    // --status takes an optional format, which QCommandLineParser has no place for: "=json" is
    // taken off here.
    QStringList arguments;
    bool json = false;
    for (const QString& argument : given) {
        if (argument.startsWith(QLatin1String("--status="))) {
            // Nine characters is the length of "--status=", so "--status=json" leaves "json"; an
            // empty format, as in "--status=", is refused like any other.
            const QString format = argument.mid(9);
            if (format != QLatin1String("json")) {
                return refused(
                    QStringLiteral("unknown status format '%1' (json is known)").arg(format));
            }
            json = true;
            // The bare option replaces the argument so the parser sees a plain flag; the format
            // survives only in the json flag.
            arguments << QStringLiteral("--status");
        } else {
            arguments << argument;
        }
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorvel makes you stand up at regular intervals: a sitting countdown, reminders before "
        "each break and a full-screen break with guided routines."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption status(
        QStringLiteral("status"),
        QStringLiteral("Print what the running copy is doing and exit (1 when none runs); "
                       "--status=json prints it as JSON."));
    const QCommandLineOption follow(
        QStringLiteral("follow"),
        QStringLiteral("With --status: print a new line whenever the status changes, until "
                       "Quorvel quits."));
    const QCommandLineOption breakNow(
        QStringLiteral("break-now"),
        QStringLiteral("Start the break now, as the \"Start break now\" button does."));
    const QCommandLineOption show(QStringLiteral("show"),
                                  QStringLiteral("Bring the window forward (or start Quorvel)."));
    const QCommandLineOption quit(
        QStringLiteral("quit"), QStringLiteral("Quit the running copy, as the tray's Quit does."));
    const QCommandLineOption autostart(
        QStringLiteral("autostart"),
        QStringLiteral("Start as at login: minimised to the tray when there is one."));
    parser.addOptions({status, follow, breakNow, show, quit, autostart});
    CommandLineOutcome outcome;
    // Unknown options and other parse failures come back as the parser's own error text, with the
    // same exit code 2.
    if (!parser.parse(arguments)) return refused(parser.errorText());
    // --help-all comes with the help option. The options Qt itself reads are not taken on this
    // command line, so the full help is the same list; like --help it only prints, before any
    // window (or display) is needed.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        outcome.run = false;
        QString text = parser.helpText();
        // Any literal "<executable_name>" in the help text is replaced by the command name.
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("quorvel"));
        outcome.output = text;
        return outcome;
    }
    if (parser.isSet(version)) {
        outcome.run = false;
        outcome.output = versionText() + QLatin1Char('\n');
        return outcome;
    }
    // Positional arguments are checked only after help and version, so "quorvel --help extra"
    // still prints the help.
    if (!parser.positionalArguments().isEmpty()) {
        return refused(QStringLiteral("unexpected argument '") +
                       parser.positionalArguments().first() + QLatin1Char('\''));
    }
    int chosen = 0;
    // --follow is left out of the count because it only qualifies --status, which is checked
    // below.
    for (const QCommandLineOption* option : {&status, &breakNow, &show, &quit, &autostart}) {
        if (parser.isSet(*option)) ++chosen;
    }
    // For example, "--show --quit" counts 2 and is refused.
    if (chosen > 1) {
        return refused(
            QStringLiteral("choose one of --status, --break-now, --show, --quit, --autostart"));
    }
    if (parser.isSet(follow) && !parser.isSet(status)) {
        return refused(QStringLiteral("--follow goes with --status"));
    }
    // Only --status, --break-now and --quit set a remote command; --show and --autostart leave
    // outcome.remote as it was constructed.
    if (parser.isSet(status)) {
        outcome.remote = parser.isSet(follow) ? RemoteCommand::Follow : RemoteCommand::Status;
        outcome.json = json;
    } else if (parser.isSet(breakNow)) {
        outcome.remote = RemoteCommand::BreakNow;
    } else if (parser.isSet(quit)) {
        outcome.remote = RemoteCommand::Quit;
    }
    outcome.autostart = parser.isSet(autostart);
    return outcome;
}

PlatformChoice choosePlatform(const std::function<QByteArray(const char*)>& environment) {
    PlatformChoice choice;
    // A platform the user set explicitly wins, and the choice is returned untouched.
    if (!environment("QT_QPA_PLATFORM").isEmpty()) return choice;
    // Either variable marks a Wayland session; with neither, the default choice stands.
    const bool wayland = environment("XDG_SESSION_TYPE") == "wayland" ||
                         !environment("WAYLAND_DISPLAY").isEmpty();
    if (!wayland) return choice;
    // A set DISPLAY selects xcb; without it no platform is set, and only a log line comes back.
    if (!environment("DISPLAY").isEmpty()) {
        choice.platform = "xcb";
        choice.logLine = QStringLiteral(
            "Wayland session: running through XWayland so the compact timer can stay on top and "
            "breaks can cover every monitor");
    } else {
        choice.logLine = QStringLiteral(
            "Wayland session without XWayland: running natively; window placement and "
            "always-on-top are best effort");
    }
    return choice;
}

}  // namespace quorvel::app
