/*
 * Implements the `VirtualTime` timer queue. `singleShot` and `repeating` file entries under rising
 * ids, each with a due time on steady time and an insertion order. `advance` keeps taking the
 * earliest entry due by the target, with ties going to the lower order. For each one it sets
 * steady time to that entry's due time, then reschedules or erases the entry before running its
 * callback.
 */
#include "support/virtual_time.h"

#include <algorithm>

namespace quorvel::testing {

host::TimerId VirtualTime::singleShot(qint64 delayMs, std::function<void()> callback) {
    const host::TimerId id = m_nextId++;
    // A negative delay is clamped to zero, so the timer is due now and `runDue()` fires it.
    m_timers.emplace(id, Timer{m_now + std::max<qint64>(0, delayMs), 0, m_order++,
                               std::move(callback)});
    return id;
}

host::TimerId VirtualTime::repeating(qint64 periodMs, std::function<void()> callback) {
    const host::TimerId id = m_nextId++;
    // A period of at least 1 keeps the timer repeating; a stored period of 0 would be treated as
    // one-shot below.
    const qint64 period = std::max<qint64>(1, periodMs);
    m_timers.emplace(id, Timer{m_now + period, period, m_order++, std::move(callback)});
    return id;
}

void VirtualTime::cancel(host::TimerId id) { m_timers.erase(id); }

void VirtualTime::advance(qint64 ms) {
    const qint64 target = m_now + std::max<qint64>(0, ms);
    // The scan restarts after every callback because a callback may add or cancel timers; a new
    // timer due by the target fires within this same call.
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due > target) continue;
            if (next == m_timers.end() || it->second.due < next->second.due ||
                (it->second.due == next->second.due && it->second.order < next->second.order)) {
                next = it;
            }
        }
        if (next == m_timers.end()) break;
        m_now = std::max(m_now, next->second.due);
        const host::TimerId id = next->first;
        // The callback is copied before its entry is erased, since erasing destroys the stored
        // function.
        std::function<void()> callback = next->second.callback;
        if (next->second.period > 0) {
            next->second.due += next->second.period;
            // A fresh order puts the rescheduled timer after others due at the same time. Example:
            // a timer repeating every 10 (order 0) and a single shot at 20 (order 1). After the
            // first fire at 10, the repeat gets order 2, so at 20 the single shot runs first.
            next->second.order = m_order++;
        } else {
            m_timers.erase(next);
        }
        callback();
        (void)id;
    }
    // Time ends at the target even when no timer was due there.
    m_now = target;
}

}  // namespace quorvel::testing
