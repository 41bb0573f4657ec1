#include "busy/busy_rules.h"

#include <algorithm>

namespace quorvel::busy {

QString reasonText(Kind kind) {
    switch (kind) {
        case Kind::Presenting:
            return QStringLiteral("Break waiting: you are presenting.");
        case Kind::InCall:
            return QStringLiteral("Break waiting: you are in a call.");
        case Kind::DoNotDisturb:
            return QStringLiteral("Break waiting: you are in do-not-disturb.");
    }
    return {};
}

bool enabled(const Situation& situation, Kind kind) {
    switch (kind) {
        case Kind::Presenting:
            return situation.presentingEnabled;
        case Kind::InCall:
            return situation.inCallEnabled;
        case Kind::DoNotDisturb:
            return situation.doNotDisturbEnabled;
    }
    return false;
}

qint64 boundedLongestHold(qint64 ms) {
    return std::clamp(ms, kMinLongestHoldMs, kMaxLongestHoldMs);
}

Action decide(const Situation& situation, Event event) {
    const Action startBreak{};
    if (!situation.holdWhenBusy || situation.strictMode) return startBreak;
    const bool holding = situation.holding && event != Event::IntervalEnded;
    // The wait is counted from its start; a wait not begun yet would start at the due instant.
    const qint64 since = holding ? situation.holdingSinceMs : situation.dueMs;
    if (situation.nowMs - since >= boundedLongestHold(situation.longestHoldMs)) return startBreak;
    if (!situation.busy || !enabled(situation, *situation.busy)) return startBreak;
    const Kind kind = *situation.busy;
    if (holding) return {ActionKind::KeepHolding, kind, reasonText(kind), false};
    // The soft tone tells that the break waits, except to someone who asked for quiet.
    return {ActionKind::Hold, kind, reasonText(kind), kind != Kind::DoNotDisturb};
}

}  // namespace quorvel::busy
