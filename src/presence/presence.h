#pragma once

#include <QtGlobal>
#include <optional>

// What the app knows about whether the user is at the computer. The sources only report facts
// (input idle, session locked, machine asleep); PresenceTracker merges them into one absence and
// the rules in presence_rules.h decide what the sitting countdown does about it.
namespace quorvel::presence {

// One instant on two clocks: the wall clock the session's schedule is written in, and the boot
// clock (CLOCK_BOOTTIME: steady, and counting time asleep) that every length of absence is
// measured on, so a clock set back or forward while the user is away changes nothing.
struct Instant {
    qint64 wallMs = 0;
    qint64 bootMs = 0;

    Instant minus(qint64 ms) const { return {wallMs - ms, bootMs - ms}; }
    friend bool operator==(const Instant&, const Instant&) = default;
};

// Ordered by weight: a locked session outranks idle input, sleep outranks both.
enum class AbsenceKind { Idle, Locked, Asleep };

struct Absence {
    AbsenceKind kind = AbsenceKind::Idle;
    // For idle input, the last input; for lock and sleep, the instant they began.
    Instant since;

    qint64 lengthAt(const Instant& now) const { return now.bootMs - since.bootMs; }
    friend bool operator==(const Absence&, const Absence&) = default;
};

// Reads the two clocks at once. Production reads the system; tests move a fake.
class InstantSource {
public:
    virtual ~InstantSource() = default;
    virtual Instant now() const = 0;
    // CLOCK_BOOTTIME − CLOCK_MONOTONIC: the total time the machine has been suspended.
    virtual qint64 suspendedMs() const = 0;
};

class SystemInstantSource final : public InstantSource {
public:
    Instant now() const override;
    qint64 suspendedMs() const override;
};

}  // namespace quorvel::presence
