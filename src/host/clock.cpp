/*
 * SystemClock reads the wall clock. QtScheduler maps its own ever-increasing TimerIds onto QObject
 * timer ids, with one map for lookup by TimerId on cancel and one for lookup by Qt id when a timer
 * event arrives.
 */
#include "host/clock.h"

#include <QDateTime>
#include <QTimerEvent>
#include <algorithm>
#include <limits>

namespace quorvel::host {

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler() {
    for (const auto& [id, timer] : m_timers) killTimer(timer.qtId);
}

TimerId QtScheduler::singleShot(qint64 delayMs, std::function<void()> callback) {
    return start(delayMs, false, std::move(callback));
}

TimerId QtScheduler::repeating(qint64 periodMs, std::function<void()> callback) {
    return start(periodMs, true, std::move(callback));
}

TimerId QtScheduler::start(qint64 ms, bool repeat, std::function<void()> callback) {
    // startTimer takes an int, so delays are clamped to 0..INT_MAX ms; a negative delay becomes 0.
    const int interval =
        static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
    const int qtId = startTimer(interval, Qt::PreciseTimer);
    // startTimer gives 0 on failure, and since own ids start at 1, a 0 result tells the caller
    // nothing was started.
    if (qtId == 0) return 0;
    // Own ids are never reused, so cancelling a stale id cannot stop a newer timer even when Qt
    // reuses its id.
    const TimerId id = m_nextId++;
    m_timers.emplace(id, Timer{qtId, repeat, std::move(callback)});
    m_byQtId.emplace(qtId, id);
    return id;
}

void QtScheduler::cancel(TimerId id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    killTimer(it->second.qtId);
    m_byQtId.erase(it->second.qtId);
    m_timers.erase(it);
}

void QtScheduler::timerEvent(QTimerEvent* event) {
    const auto byQt = m_byQtId.find(event->timerId());
    if (byQt == m_byQtId.end()) return;
    const TimerId id = byQt->second;
    const auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    if (!it->second.repeat) {
        // Gone before it runs: the callback may start a timer that gets the same Qt id.
        const std::function<void()> callback = std::move(it->second.callback);
        cancel(id);
        callback();
        return;
    }
    // A copy: the callback may cancel its own timer.
    const std::function<void()> callback = it->second.callback;
    callback();
}

}  // namespace quorvel::host
