#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>
#include <map>

class QTimerEvent;

// Time seams. Code that depends on time reads the wall clock through Clock and arms timers
// through Scheduler, so tests can drive both with a virtual clock instead of waiting.
namespace quorvel::host {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time in milliseconds since the Unix epoch.
    virtual qint64 nowMs() const = 0;
};

using TimerId = quint64;

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `callback` once after `delayMs`. Returns a non-zero id for cancel().
    virtual TimerId singleShot(qint64 delayMs, std::function<void()> callback) = 0;
    // Runs `callback` every `periodMs` until cancelled.
    virtual TimerId repeating(qint64 periodMs, std::function<void()> callback) = 0;
    // Cancels a pending timer; unknown or already finished ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
};

// Scheduler on Qt's timers, firing on the thread that owns this object. Each timer is a timer id
// of this one object: starting, firing and cancelling one allocate nothing and post no event,
// which matters for the countdown that starts a timer every second all day.
class QtScheduler final : public QObject, public Scheduler {
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerId singleShot(qint64 delayMs, std::function<void()> callback) override;
    TimerId repeating(qint64 periodMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Timer {
        int qtId = 0;
        bool repeat = false;
        std::function<void()> callback;
    };
    TimerId start(qint64 ms, bool repeat, std::function<void()> callback);

    TimerId m_nextId = 1;
    std::map<TimerId, Timer> m_timers;
    std::map<int, TimerId> m_byQtId;
};

}  // namespace quorvel::host
