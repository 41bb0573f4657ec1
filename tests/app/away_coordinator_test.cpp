#include "app/away_coordinator.h"
#include "presence/fake_instants.h"
#include "presence/fake_presence_source.h"
#include "session/session_engine_fixture.h"

#include <QTemporaryDir>

// Time away from the computer against the running session: a fake desktop reports input, lock
// and sleep, virtual time moves the wall and boot clocks, and the engine shows what the user
// would see.
namespace {

using namespace quorvel;
using namespace quorvel::testing;

constexpr qint64 kMinute = 60'000;

enum class Do { Wait, Idle, Active, Lock, Unlock, Sleep, SleepUnannounced, SetClockBy, OptionOff };
struct Step {
    Do what;
    qint64 ms = 0;
};

// Counts how often the timers made through it fire: the wake-ups they cost.
class CountingScheduler final : public host::Scheduler {
public:
    explicit CountingScheduler(host::Scheduler& inner) : m_inner(inner) {}
    int fired = 0;

    host::TimerId singleShot(qint64 delayMs, std::function<void()> callback) override {
        return m_inner.singleShot(delayMs, counted(std::move(callback)));
    }
    host::TimerId repeating(qint64 periodMs, std::function<void()> callback) override {
        return m_inner.repeating(periodMs, counted(std::move(callback)));
    }
    void cancel(host::TimerId id) override { m_inner.cancel(id); }

private:
    std::function<void()> counted(std::function<void()> callback) {
        return [this, callback = std::move(callback)] {
            ++fired;
            callback();
        };
    }
    host::Scheduler& m_inner;
};

class AwayCoordinatorTest : public EngineTest {
protected:
    FakeInstants instants{clock};
    QTemporaryDir config;
    std::unique_ptr<host::AppOptions> options;
    std::unique_ptr<presence::PresenceMonitor> monitor;
    FakePresenceSource* desktop = nullptr;
    std::unique_ptr<app::AwayCoordinator> away;
    // The coordinator's timers, counted.
    CountingScheduler timers{clock};

    // A 30-minute sitting interval with 5-minute breaks, the day started; away after 3 minutes.
    void startDay(bool countAwayAsBreak = true) {
        open(countAwayAsBreak);
        engine->startDay();
        settle();
    }

    // The same, the day not started yet.
    void open(bool countAwayAsBreak = true) {
        options = std::make_unique<host::AppOptions>(config.filePath(QStringLiteral("q.conf")));
        ASSERT_TRUE(options->setCountAwayAsBreak(countAwayAsBreak));
        writeState(completedState(R"({"sittingIntervalMinutes": 30, "breakLengthMinutes": 5})"));
        makeEngine();
        monitor = std::make_unique<presence::PresenceMonitor>(instants, 3 * kMinute);
        auto source = std::make_unique<FakePresenceSource>();
        desktop = source.get();
        monitor->addSource(std::move(source));
        away =
            std::make_unique<app::AwayCoordinator>(*monitor, instants, *options, *engine, timers);
        SessionEngine::Ports p = ports();
        p.away = away.get();
        engine->setPorts(p);
        engine->start();
        settle();
    }

    void TearDown() override {
        away.reset();
        EngineTest::TearDown();
    }

    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            switch (step.what) {
                case Do::Wait:
                    instants.advance(step.ms);
                    break;
                case Do::Idle:  // no input for the last `ms`
                    emit desktop->idle(step.ms);
                    break;
                case Do::Active:
                    emit desktop->active();
                    break;
                case Do::Lock:
                    emit desktop->lockChanged(true);
                    break;
                case Do::Unlock:
                    emit desktop->lockChanged(false);
                    break;
                case Do::Sleep:
                    emit desktop->sleepChanged(true);
                    instants.sleep(step.ms);
                    emit desktop->sleepChanged(false);
                    break;
                case Do::SleepUnannounced:
                    instants.sleep(step.ms);
                    break;
                case Do::SetClockBy:
                    instants.setWallClockBy(step.ms);
                    break;
                case Do::OptionOff:
                    ASSERT_TRUE(options->setCountAwayAsBreak(false));
                    break;
            }
            settle();
        }
        // A moment after the last step, as the engine's tick would see it.
        instants.advance(1000);
        settle();
    }
};

TEST_F(AwayCoordinatorTest, TimeAwayAgainstTheSittingInterval) {
    struct Case {
        const char* name;
        bool countAwayAsBreak;
        std::vector<Step> steps;
        bool onBreak;
        qint64 remainingMinutes;  // of the sitting interval, when not on break
        bool welcomeBack;
    };
    const Case cases[] = {
        {"idle shorter than a break changes nothing", true,
         {{Do::Wait, 10 * kMinute}, {Do::Idle, 3 * kMinute}, {Do::Wait, kMinute}, {Do::Active}},
         false, 19, false},
        {"idle a break's length: a fresh interval", true,
         {{Do::Wait, 10 * kMinute}, {Do::Idle, 3 * kMinute}, {Do::Wait, 3 * kMinute}, {Do::Active}},
         false, 30, true},
        {"locked through the end for longer than a break: no break, a fresh interval", true,
         {{Do::Wait, 28 * kMinute}, {Do::Lock}, {Do::Wait, 6 * kMinute}, {Do::Unlock}},
         false, 30, true},
        {"locked through the end for less than a break: the break on unlock", true,
         {{Do::Wait, 29 * kMinute}, {Do::Lock}, {Do::Wait, 2 * kMinute}, {Do::Unlock}},
         true, 0, false},
        {"asleep through the end: a fresh interval on wake", true,
         {{Do::Wait, 29 * kMinute}, {Do::Sleep, 20 * kMinute}},
         false, 30, true},
        {"asleep through the end, the sleep not announced", true,
         {{Do::Wait, 29 * kMinute}, {Do::SleepUnannounced, 20 * kMinute}},
         false, 30, true},
        {"option off: the break begins at once on wake", false,
         {{Do::Wait, 29 * kMinute}, {Do::Sleep, 20 * kMinute}, {Do::Wait, 10'000}},
         true, 0, false},
        {"option off: a long absence changes nothing", false,
         {{Do::Wait, 10 * kMinute}, {Do::Idle, 3 * kMinute}, {Do::Wait, 10 * kMinute}, {Do::Active}},
         false, 10, false},
        {"option turned off while a break is held: the break begins", true,
         {{Do::Wait, 29 * kMinute}, {Do::Lock}, {Do::Wait, 2 * kMinute}, {Do::OptionOff}},
         true, 0, false},
        {"input during a break changes nothing", true,
         {{Do::Wait, 30 * kMinute}, {Do::Idle, 3 * kMinute}, {Do::Wait, 3 * kMinute}, {Do::Active}},
         true, 0, false},
        {"a clock set back while away: the absence is measured on the boot clock", true,
         {{Do::Wait, 10 * kMinute}, {Do::Idle, 3 * kMinute}, {Do::Wait, 3 * kMinute},
          {Do::SetClockBy, -60 * kMinute}, {Do::Active}},
         false, 30, true},
        {"a clock set forward during a short absence: no natural break", true,
         {{Do::Wait, 10 * kMinute}, {Do::Idle, 3 * kMinute}, {Do::Wait, kMinute},
          {Do::SetClockBy, 5 * kMinute}, {Do::Active}},
         false, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDay(c.countAwayAsBreak);
        run(c.steps);
        EXPECT_EQ(engine->isBreak(), c.onBreak);
        EXPECT_FALSE(engine->isBreakHeld());
        EXPECT_EQ(engine->stats().totalBreaksStarted, c.onBreak ? 1 : 0)
            << "a natural break is not counted as a break";
        if (!c.onBreak) {
            // One second of the last step has gone by; whole minutes are shown rounded up.
            EXPECT_EQ((engine->remainingSeconds() + 59) / 60, c.remainingMinutes);
        }
        EXPECT_EQ(engine->upcomingBreakReminderMessage() ==
                      QString::fromLatin1(SessionEngine::kWelcomeBackText),
                  c.welcomeBack);
    }
}

TEST_F(AwayCoordinatorTest, AReminderWhileAwayIsSilentAndABreakHeldForNobodyIsNotKept) {
    startDay();
    run({{Do::Wait, 24 * kMinute}, {Do::Idle, 3 * kMinute}, {Do::Wait, kMinute}});
    EXPECT_EQ(engine->upcomingBreakReminderMessage(), QStringLiteral("Break in 5 minutes"));
    EXPECT_EQ(tones.reminders, 0);

    // Locked through the end of the next interval; the unlock goes unnoticed (no signal), but
    // the input idle source says the user is active: the held break begins at the next tick.
    startDay();
    run({{Do::Wait, 29 * kMinute}, {Do::Lock}, {Do::Wait, 2 * kMinute}});
    ASSERT_TRUE(engine->isBreakHeld());
    EXPECT_EQ(tones.reminders, 1) << "the user was there when this interval's reminder came";
    emit desktop->lockChanged(false);
    run({{Do::Wait, app::AwayCoordinator::kTickMs}});
    EXPECT_TRUE(engine->isBreak());
}

// While a countdown runs, the session's redraw each second is the time-away check's tick: the
// app wakes for nothing else, and a sleep nobody announced is still found. When nothing is
// counted, the check keeps a timer of its own.
TEST_F(AwayCoordinatorTest, TheChecksRideOnTheSecondsWhileACountdownRuns) {
    open();
    timers.fired = 0;
    instants.advance(3 * (app::AwayCoordinator::kTickMs + app::AwayCoordinator::kTickSlackMs));
    EXPECT_EQ(timers.fired, 3) << "before the day starts, its own timer";

    engine->startDay();
    settle();
    timers.fired = 0;
    instants.advance(10 * kMinute);
    EXPECT_EQ(timers.fired, 0) << "no wake-up of its own while the countdown runs";

    instants.sleep(20 * kMinute);
    instants.advance(1000);
    settle();
    EXPECT_EQ(engine->upcomingBreakReminderMessage(),
              QString::fromLatin1(SessionEngine::kWelcomeBackText))
        << "the sleep is found at the next second";
    EXPECT_EQ((engine->remainingSeconds() + 59) / 60, 30);
    EXPECT_EQ(timers.fired, 0);
}

TEST_F(AwayCoordinatorTest, TheAwayThresholdFollowsTheOptionLive) {
    startDay();
    EXPECT_EQ(desktop->thresholdMs, 3 * kMinute);
    ASSERT_TRUE(options->setAwayThresholdMinutes(10));
    EXPECT_EQ(desktop->thresholdMs, 10 * kMinute);
}

}  // namespace
