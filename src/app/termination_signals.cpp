/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal through a socket pair. The handler writes the
 * signal number as one byte to one end, and a notifier on the event loop reads it from the other
 * end and emits terminationRequested.
 */
#include "app/termination_signals.h"

#include "host/logging.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::app {

namespace {
int g_signalPipe[2] = {-1, -1};

void onSignal(int signalNumber) {
    const char byte = static_cast<char>(signalNumber);
    // Only async-signal-safe work here: hand the number to the event loop.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}
}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // If the pair cannot be made, no handler is installed, m_notifier stays null and isActive()
    // reports false.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        qCWarning(lcApp) << "termination signals cannot be watched";
        return;
    }
    m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this]() {
        char byte = 0;
        if (::read(g_signalPipe[1], &byte, 1) == 1) emit terminationRequested(byte);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by one of these signals resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    // SIGHUP: the terminal that started the app went away.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // After this, the signals end the process by default again.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) ::signal(signalNumber, SIG_DFL);
}

}  // namespace quorvel::app
