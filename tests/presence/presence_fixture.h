#pragma once

#include "fake_instants.h"
#include "fake_presence_source.h"
#include "presence/presence_monitor.h"
#include "presence/presence_rules.h"
#include "support/virtual_time.h"

#include <string>
#include <vector>

namespace quorvel::testing {

// A day at the computer on virtual time, told as steps. A fake source reports input (idle time
// once a second), lock and sleep to a PresenceMonitor; a small engine counts the sitting interval
// down on the wall clock, plays one reminder before its end, and applies what presence::decide
// answers. Everything that happens goes into log() as "m:ss what", the time being how long the
// story has run (boot clock).
class PresenceStory {
public:
    struct Step {
        enum Kind { Work, Wait, Input, Lock, Unlock, Sleep, SetClock } kind;
        qint64 ms = 0;
        bool announced = false;

        // During a Work step m_working is set, so every input-source tick inside the advance
        // counts as fresh input.
        static Step work(qint64 ms) { return {Work, ms}; }  // input all along
        static Step wait(qint64 ms) { return {Wait, ms}; }  // no input
        static Step input() { return {Input}; }
        static Step lock() { return {Lock}; }
        static Step unlock() { return {Unlock}; }
        // Asleep for `ms`; `announced` when the login manager says so before and after.
        static Step sleep(qint64 ms, bool announced) { return {Sleep, ms, announced}; }
        static Step setClock(qint64 deltaMs) { return {SetClock, deltaMs}; }
    };

    // Members are built in declaration order, so m_time and m_instants exist before m_startWall
    // and m_startBoot read them. m_lastInputBoot starts at the boot start, so the story opens with
    // the user just active.
    PresenceStory(bool countAwayAsBreak, qint64 intervalMs, qint64 reminderLeadMs, qint64 breakMs,
                  qint64 thresholdMs)
        : m_option(countAwayAsBreak),
          m_intervalMs(intervalMs),
          m_reminderLeadMs(reminderLeadMs),
          m_breakMs(breakMs),
          m_startWall(m_time.nowMs()),
          m_startBoot(m_instants.bootMs()),
          m_lastInputBoot(m_startBoot) {
        auto source = std::make_unique<FakePresenceSource>();
        m_source = source.get();
        m_monitor.addSource(std::move(source));
        // inputSourceTick compares against the fake source's thresholdMs, the field that
        // setIdleThreshold on the source fills.
        m_monitor.setIdleThreshold(thresholdMs);
        QObject::connect(&m_monitor, &presence::PresenceMonitor::away,
                         [this](const presence::Absence& absence) {
                             // Indexed by the enum's value, so these names assume AbsenceKind runs
                             // Idle, Locked, Asleep as 0, 1, 2.
                             static const char* const kinds[] = {"idle", "locked", "asleep"};
                             note(std::string("away ") + kinds[static_cast<int>(absence.kind)] +
                                  " since " + clock(absence.since.bootMs - m_startBoot));
                         });
        QObject::connect(&m_monitor, &presence::PresenceMonitor::back,
                         [this](const presence::Absence& ended, const presence::Instant& at) {
                             // The length is measured at the return instant; in the lunch story
                             // this logs "back after 60:00".
                             note("back after " + clock(ended.lengthAt(at)));
                             apply(presence::Event::Returned, ended);
                         });
        // The input source first, so a tick sees the absence it reports.
        m_time.repeating(1000, [this] { inputSourceTick(); });
        m_time.repeating(1000, [this] { engineTick(); });
        // The first interval starts at the story's start wall time; startInterval logs nothing for
        // it.
        startInterval(m_startWall, false);
    }

    void run(const Step& step) {
        // Taken before the step runs, so Input and Unlock stamp the boot time of the moment the
        // step begins.
        const presence::Instant now = m_instants.now();
        switch (step.kind) {
            case Step::Work:
                m_working = true;
                m_instants.advance(step.ms);
                m_working = false;
                break;
            case Step::Wait:
                m_instants.advance(step.ms);
                break;
            case Step::Input:
                m_lastInputBoot = now.bootMs;
                // Active is emitted only after idle was reported, so input before the threshold
                // passes leaves no trace in the log.
                if (m_idleReported) {
                    m_idleReported = false;
                    emit m_source->active();
                }
                break;
            case Step::Lock:
                emit m_source->lockChanged(true);
                break;
            case Step::Unlock:
                m_lastInputBoot = now.bootMs;  // typing the password
                // The idle flag is cleared without emitting active; the unlock itself ends the
                // absence.
                m_idleReported = false;
                emit m_source->lockChanged(false);
                break;
            case Step::Sleep:
                // Without the announcement only the clocks and the suspended time move, so the
                // monitor has to find the sleep from suspendedMs.
                if (step.announced) emit m_source->sleepChanged(true);
                m_instants.sleep(step.ms);
                if (step.announced) emit m_source->sleepChanged(false);
                break;
            case Step::SetClock:
                // Only the wall clock moves: the boot-based log times stay put, while the
                // wall-based reminder and due-time checks shift.
                m_instants.setWallClockBy(step.ms);
                break;
        }
    }

    const std::vector<std::string>& log() const { return m_log; }

private:
    // Formats as m:ss with minutes unbounded and sub-seconds dropped, for example 4'200'000 gives
    // "70:00", -2'700'000 gives "-45:00" and 59'999 gives "0:59".
    static std::string clock(qint64 ms) {
        const std::string sign = ms < 0 ? "-" : "";
        const qint64 seconds = (ms < 0 ? -ms : ms) / 1000;
        const qint64 rest = seconds % 60;
        return sign + std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") +
               std::to_string(rest);
    }
    void note(const std::string& what) {
        // Log times are boot-clock offsets from the start, so a wall-clock jump never changes
        // them, while a sleep does.
        m_log.push_back(clock(m_instants.bootMs() - m_startBoot) + " " + what);
    }

    // Emits idle once per pause, with its length so far; after ten minutes of work followed by
    // waiting, it fires at 13:00 with 180'000.
    void inputSourceTick() {
        const qint64 now = m_instants.bootMs();
        if (m_working) m_lastInputBoot = now;
        if (!m_idleReported && now - m_lastInputBoot >= m_source->thresholdMs) {
            m_idleReported = true;
            emit m_source->idle(now - m_lastInputBoot);
        }
    }

    // The monitor is ticked first so absence() is current. The reminder is checked before the
    // interval end, so when both fall on the same tick the reminder is logged first.
    void engineTick() {
        m_monitor.tick();
        const qint64 wall = m_instants.now().wallMs;
        if (m_phase == presence::Phase::Sitting && !m_reminderFired &&
            wall >= m_dueWall - m_reminderLeadMs) {
            m_reminderFired = true;
            apply(presence::Event::ReminderDue, m_monitor.absence());
        }
        if (m_phase == presence::Phase::Sitting && wall >= m_dueWall) {
            apply(presence::Event::IntervalEnded, m_monitor.absence());
        } else if (m_phase == presence::Phase::BreakHeld) {
            apply(presence::Event::Tick, m_monitor.absence());
        }
    }

    void apply(presence::Event event, const std::optional<presence::Absence>& absence) {
        const presence::Situation situation{m_option, m_phase, m_breakMs};
        const presence::Action action =
            presence::decide(situation, absence, event, m_instants.now());
        switch (action.kind) {
            case presence::ActionKind::None:
                // None is logged only for reminder and interval-end events; None on Returned or
                // Tick leaves nothing in the log.
                if (event == presence::Event::ReminderDue) note("reminder sounds");
                if (event == presence::Event::IntervalEnded) note("interval ended, nothing done");
                break;
            case presence::ActionKind::MuteReminder:
                note("reminder muted");
                break;
            case presence::ActionKind::StartBreak:
                // Nothing in this engine ends a break, so the phase stays OnBreak for the rest of
                // the story.
                m_phase = presence::Phase::OnBreak;
                note("break");
                break;
            case presence::ActionKind::HoldBreakUntilReturn:
                // Logged only when the hold begins, since every Tick during the hold answers hold
                // again.
                if (m_phase != presence::Phase::BreakHeld) note("break held");
                m_phase = presence::Phase::BreakHeld;
                break;
            case presence::ActionKind::StartFreshInterval:
                // decide chooses the start; a return at 70:00 with a 45-minute interval gives a
                // due time of 115:00.
                startInterval(action.atWallMs, action.welcomeBack);
                break;
        }
    }

    void startInterval(qint64 startWall, bool welcome) {
        m_phase = presence::Phase::Sitting;
        m_dueWall = startWall + m_intervalMs;
        m_reminderFired = false;
        // Every interval except the story's opening one is logged.
        if (startWall != m_startWall || welcome) {
            note("fresh interval until " + clock(m_dueWall - m_startWall) +
                 (welcome ? ", welcome back" : ""));
        }
    }

    bool m_option;
    qint64 m_intervalMs;
    qint64 m_reminderLeadMs;
    qint64 m_breakMs;
    VirtualTime m_time;
    FakeInstants m_instants{m_time};
    // Built with a zero threshold; the constructor sets the real one.
    presence::PresenceMonitor m_monitor{m_instants, 0};
    // Not owning; the monitor holds the source after addSource.
    FakePresenceSource* m_source = nullptr;
    qint64 m_startWall;
    qint64 m_startBoot;
    qint64 m_lastInputBoot;
    bool m_working = false;
    bool m_idleReported = false;
    presence::Phase m_phase = presence::Phase::NotSitting;
    qint64 m_dueWall = 0;
    bool m_reminderFired = false;
    std::vector<std::string> m_log;
};

}  // namespace quorvel::testing
