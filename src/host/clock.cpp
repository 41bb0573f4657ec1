#include "host/clock.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace quorvel::host {

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : m_timers) delete timer;
}

TimerId QtScheduler::singleShot(qint64 delayMs, std::function<void()> callback) {
    return start(delayMs, false, std::move(callback));
}

TimerId QtScheduler::repeating(qint64 periodMs, std::function<void()> callback) {
    return start(periodMs, true, std::move(callback));
}

TimerId QtScheduler::start(qint64 ms, bool repeat, std::function<void()> callback) {
    const TimerId id = m_nextId++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeat);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    connect(timer, &QTimer::timeout, this, [this, id, repeat, cb = std::move(callback)]() {
        if (!repeat) cancel(id);
        cb();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void QtScheduler::cancel(TimerId id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

}  // namespace quorvel::host
