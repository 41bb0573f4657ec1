#include "app/command_line.h"

#include <QCommandLineParser>

namespace quorvel::app {

namespace {
QString versionText() {
    return QStringLiteral("Quorvel ") + QStringLiteral(QUORVEL_VERSION_STRING);
}
}  // namespace

CommandLineOutcome parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorvel makes you stand up at regular intervals: a sitting countdown, reminders before "
        "each break and a full-screen break with guided routines."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    CommandLineOutcome outcome;
    if (!parser.parse(arguments)) {
        outcome.run = false;
        outcome.exitCode = 2;
        outcome.error = QStringLiteral("quorvel: ") + parser.errorText() +
                        QStringLiteral("\nTry 'quorvel --help' for the options.\n");
        return outcome;
    }
    // --help-all comes with the help option. The options Qt itself reads are not taken on this
    // command line, so the full help is the same list; like --help it only prints, before any
    // window (or display) is needed.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        outcome.run = false;
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("quorvel"));
        outcome.output = text;
        return outcome;
    }
    if (parser.isSet(version)) {
        outcome.run = false;
        outcome.output = versionText() + QLatin1Char('\n');
        return outcome;
    }
    if (!parser.positionalArguments().isEmpty()) {
        outcome.run = false;
        outcome.exitCode = 2;
        outcome.error = QStringLiteral("quorvel: unexpected argument '") +
                        parser.positionalArguments().first() +
                        QStringLiteral("'\nTry 'quorvel --help' for the options.\n");
    }
    return outcome;
}

PlatformChoice choosePlatform(const std::function<QByteArray(const char*)>& environment) {
    PlatformChoice choice;
    if (!environment("QT_QPA_PLATFORM").isEmpty()) return choice;
    const bool wayland = environment("XDG_SESSION_TYPE") == "wayland" ||
                         !environment("WAYLAND_DISPLAY").isEmpty();
    if (!wayland) return choice;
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
