#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace quorvel::testing {

// Runs the event loop until `done` holds or `ms` of wall-clock time have passed; false on
// time-out. For waiting on sockets, buses and child processes, never on a timer of ours (those
// run on the virtual clock).
template <typename Pred>
bool waitUntil(Pred done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace quorvel::testing
