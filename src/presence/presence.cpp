#include "presence/presence.h"

#include <QDateTime>
#include <ctime>

namespace quorvel::presence {

namespace {

qint64 readMs(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

Instant SystemInstantSource::now() const {
    return {QDateTime::currentMSecsSinceEpoch(), readMs(CLOCK_BOOTTIME)};
}

qint64 SystemInstantSource::suspendedMs() const {
    // The two reads are a few microseconds apart; whoever watches the difference ignores growth
    // below a small tolerance.
    const qint64 monotonic = readMs(CLOCK_MONOTONIC);
    const qint64 boot = readMs(CLOCK_BOOTTIME);
    return boot - monotonic;
}

}  // namespace quorvel::presence
