#include "presence/presence_tracker.h"

#include <algorithm>

namespace quorvel::presence {

PresenceTracker::PresenceTracker(const InstantSource& clock)
    : m_clock(clock), m_suspendedBase(clock.suspendedMs()) {}

void PresenceTracker::idleFor(qint64 idleMs) {
    const Instant now = m_clock.now();
    const Instant lastInput = now.minus(std::max<qint64>(0, idleMs));
    if (!m_idleSince || lastInput.bootMs < m_idleSince->bootMs) m_idleSince = lastInput;
    update(now);
}

void PresenceTracker::inputResumed() {
    m_idleSince.reset();
    update(m_clock.now());
}

void PresenceTracker::setLocked(bool locked) {
    const Instant now = m_clock.now();
    if (locked && !m_lockedSince) m_lockedSince = now;
    if (!locked) {
        m_lockedSince.reset();
        m_idleSince.reset();  // unlocking takes input
    }
    update(now);
}

void PresenceTracker::setAsleep(bool asleep) {
    const Instant now = m_clock.now();
    if (asleep) {
        if (!m_asleepSince) m_asleepSince = now;
    } else {
        m_asleepSince.reset();
        m_idleSince.reset();
        // The sleep that just ended is accounted for; the gap check starts again from here.
        m_suspendedBase = m_clock.suspendedMs();
    }
    update(now);
}

void PresenceTracker::setIdleInhibited(bool inhibited) {
    if (inhibited == m_inhibited) return;
    m_inhibited = inhibited;
    const Instant now = m_clock.now();
    // The user was watching until now: idle time counts from the end of the playback at most.
    if (!inhibited && m_idleSince && m_idleSince->bootMs < now.bootMs) m_idleSince = now;
    update(now);
}

qint64 PresenceTracker::checkSuspendGap() {
    const qint64 suspended = m_clock.suspendedMs();
    const qint64 gap = suspended - m_suspendedBase;
    if (gap < kSleepGapToleranceMs) return 0;
    const Instant now = m_clock.now();
    // Asleep from `gap` ago until now, unless the announcement before sleep said when.
    if (!m_asleepSince) m_asleepSince = now.minus(gap);
    update(now);
    setAsleep(false);
    return gap;
}

void PresenceTracker::update(const Instant& now) {
    std::optional<Absence> merged;
    auto add = [&merged](const std::optional<Instant>& since, AbsenceKind kind) {
        if (!since) return;
        if (!merged) {
            merged = Absence{kind, *since};
            return;
        }
        merged->kind = std::max(merged->kind, kind);  // the weightiest fact names it
        if (since->bootMs < merged->since.bootMs) merged->since = *since;
    };
    if (!m_inhibited) add(m_idleSince, AbsenceKind::Idle);
    add(m_lockedSince, AbsenceKind::Locked);
    add(m_asleepSince, AbsenceKind::Asleep);

    if (!merged) {
        if (!m_absence) return;
        const Absence ended = *m_absence;
        m_absence.reset();
        if (onBack) onBack(ended, now);
        return;
    }
    if (m_absence) {
        // One absence goes on until the user is back: it keeps its start.
        if (m_absence->since.bootMs < merged->since.bootMs) merged->since = m_absence->since;
        if (*merged == *m_absence) return;
    }
    m_absence = merged;
    if (onAway) onAway(*m_absence);
}

}  // namespace quorvel::presence
