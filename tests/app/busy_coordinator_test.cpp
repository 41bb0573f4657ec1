/*
 * Drives the busy coordinator against a real session engine on virtual time. Three desktop
 * signals, one per kind, feed a busy monitor, and scripted steps switch them, change options or
 * turn on strict mode. Each case then checks when the due break began relative to its due instant,
 * how many reminder tones sounded, the reminder line, and whether the monitor is still watching.
 */
#include "app/busy_coordinator.h"
#include "session/session_engine_fixture.h"

#include <QTemporaryDir>

// A busy user against the running session: stand-in signals go on and off on virtual time, the
// options file says what may hold a break, and the engine shows what the user would see.
namespace {

using namespace quorvel;
using namespace quorvel::testing;
using busy::Kind;

constexpr qint64 kMinute = 60'000;

// A signal of the desktop: on or off whether anybody looks; read when watching begins.
class DesktopSignal final : public busy::BusySource {
public:
    // set() stores the state and passes it on through setBusy. When watching begins, watch()
    // passes the stored state on again, so a signal switched on before anyone watched is still
    // picked up.
    explicit DesktopSignal(Kind kind) : m_kind(kind) {}
    Kind kind() const override { return m_kind; }
    QString name() const override { return QStringLiteral("stand-in"); }
    void set(bool on) {
        m_on = on;
        setBusy(on);
    }
    // Counts how often watching began; the main test expects zero until the due instant is near.
    int watches = 0;

protected:
    void watch(bool on) override {
        if (!on) return;
        ++watches;
        setBusy(m_on);
    }

private:
    Kind m_kind;
    bool m_on = false;
};

enum class Do { Wait, On, Off, OptionOff, Strict, Longest, Unchoose };
struct Step {
    Do what;
    // Wait reads this as milliseconds and Longest as minutes; other steps ignore it.
    qint64 value = 0;  // milliseconds to wait, the minutes of the longest hold
    Kind kind = Kind::Presenting;
};

class BusyCoordinatorTest : public EngineTest {
protected:
    QTemporaryDir config;
    std::unique_ptr<host::AppOptions> options;
    std::unique_ptr<busy::BusyMonitor> monitor;
    std::map<Kind, DesktopSignal*> desktop;
    std::unique_ptr<app::BusyCoordinator> coordinator;
    // The instant the first interval ends: 30 minutes after the day started on the virtual clock.
    qint64 dueMs = 0;

    // A 30-minute sitting interval with 5-minute breaks, the day started.
    void startDay() {
        options = std::make_unique<host::AppOptions>(config.filePath(QStringLiteral("q.conf")));
        writeState(completedState(R"({"sittingIntervalMinutes": 30, "breakLengthMinutes": 5})"));
        makeEngine();
        monitor = std::make_unique<busy::BusyMonitor>();
        // The monitor owns the sources, while desktop keeps raw pointers to switch each kind
        // later.
        for (Kind kind : {Kind::Presenting, Kind::InCall, Kind::DoNotDisturb}) {
            auto source = std::make_unique<DesktopSignal>(kind);
            desktop[kind] = source.get();
            monitor->addSource(std::move(source));
        }
        coordinator = std::make_unique<app::BusyCoordinator>(*monitor, clock, *options, *engine,
                                                             clock);
        SessionEngine::Ports p = ports();
        p.busy = coordinator.get();
        engine->setPorts(p);
        engine->start();
        settle();
        engine->startDay();
        settle();
        dueMs = clock.nowMs() + 30 * kMinute;
    }

    // The coordinator, built on the monitor, options and engine, is reset before the fixture's
    // teardown; the monitor is reset after it.
    void TearDown() override {
        coordinator.reset();
        EngineTest::TearDown();
        monitor.reset();
    }

    // Each step is followed by settle() so the engine and coordinator react before the next step.
    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            switch (step.what) {
                case Do::Wait:
                    clock.advance(step.value);
                    break;
                case Do::On:
                    desktop[step.kind]->set(true);
                    break;
                case Do::Off:
                    desktop[step.kind]->set(false);
                    break;
                case Do::OptionOff:
                    ASSERT_TRUE(options->setHoldWhenBusy(false));
                    break;
                case Do::Strict: {
                    // Strict mode is turned on by sending the engine its current preferences with
                    // strictMode set, as an outside update would.
                    model::Json update = model::toJson(engine->preferences());
                    update["strictMode"] = true;
                    engine->onPreferencesUpdated(update);
                    break;
                }
                case Do::Longest:
                    ASSERT_TRUE(options->setLongestHoldMinutes(static_cast<int>(step.value)));
                    break;
                case Do::Unchoose:
                    // Only Presenting picks the presenting option; any other kind turns off the
                    // in-call option.
                    ASSERT_TRUE(step.kind == Kind::Presenting
                                    ? options->setHoldWhilePresenting(false)
                                    : options->setHoldInCall(false));
                    break;
            }
            settle();
        }
    }
    qint64 breakBeganAfterDue() const {
        // Milliseconds from the due instant to the start of the running break, or -1 while no
        // break runs. For example, a break begun 10 minutes late gives 600000.
        return engine->isBreak() ? engine->stateStartedAtEpochMs() - dueMs : -1;
    }
};

// Each case: steps before the interval ends (at the start of the day), steps after it ends, and
// when the break began, counted from its due instant (-1: it still waits).
TEST_F(BusyCoordinatorTest, HoldingRulesOverVirtualTime) {
    const QString presenting = QStringLiteral("Break waiting: you are presenting.");
    const QString inCall = QStringLiteral("Break waiting: you are in a call.");
    const QString quiet = QStringLiteral("Break waiting: you are in do-not-disturb.");
    struct Case {
        const char* name;
        std::vector<Step> before;
        std::vector<Step> after;
        qint64 beganAfterDue;
        int tones;
        QString line;  // the reminder line at the end, up to the time held
    };
    // The longest hold is 30 minutes unless changed. Still presenting 29 minutes after the due
    // instant keeps the break waiting; at 31 minutes it has begun, 30 minutes late.
    const Case cases[] = {
        {"nobody busy: the break on time", {}, {{Do::Wait, kMinute}}, 0, 0, {}},
        {"presenting until 10 minutes past: the break then",
         {{Do::On, 0, Kind::Presenting}},
         {{Do::Wait, 10 * kMinute}, {Do::Off, 0, Kind::Presenting}, {Do::Wait, kMinute}},
         10 * kMinute, 1, {}},
        {"still presenting: the break after the longest hold",
         {{Do::On, 0, Kind::Presenting}},
         {{Do::Wait, 29 * kMinute}},
         -1, 1, presenting},
        {"... which is 30 minutes",
         {{Do::On, 0, Kind::Presenting}},
         {{Do::Wait, 31 * kMinute}},
         30 * kMinute, 1, {}},
        {"a 5-minute limit",
         {{Do::Longest, 5}, {Do::On, 0, Kind::InCall}},
         {{Do::Wait, 6 * kMinute}},
         5 * kMinute, 1, {}},
        {"the limit lowered while waiting: the break at once",
         {{Do::On, 0, Kind::InCall}},
         {{Do::Wait, 7 * kMinute}, {Do::Longest, 5}},
         7 * kMinute, 1, {}},
        {"in a call", {{Do::On, 0, Kind::InCall}}, {{Do::Wait, 3 * kMinute}}, -1, 1, inCall},
        {"do-not-disturb: no tone",
         {{Do::On, 0, Kind::DoNotDisturb}},
         {{Do::Wait, 3 * kMinute}},
         -1, 0, quiet},
        {"the presentation ends, the call goes on: the reason changes",
         {{Do::On, 0, Kind::Presenting}, {Do::On, 0, Kind::InCall}},
         {{Do::Wait, 2 * kMinute}, {Do::Off, 0, Kind::Presenting}, {Do::Wait, kMinute}},
         -1, 1, inCall},
        {"a signal the user does not let hold",
         {{Do::Unchoose, 0, Kind::Presenting}, {Do::On, 0, Kind::Presenting}},
         {{Do::Wait, kMinute}},
         0, 0, {}},
        {"the option off: the break on time",
         {{Do::OptionOff}, {Do::On, 0, Kind::Presenting}},
         {{Do::Wait, kMinute}},
         0, 0, {}},
        {"the option turned off while waiting: the break at once",
         {{Do::On, 0, Kind::Presenting}},
         {{Do::Wait, 4 * kMinute}, {Do::OptionOff}},
         4 * kMinute, 1, {}},
        {"strict mode: the break on time",
         {{Do::Strict}, {Do::On, 0, Kind::Presenting}},
         {{Do::Wait, kMinute}},
         0, 0, {}},
        {"strict mode turned on while waiting: the break at once",
         {{Do::On, 0, Kind::InCall}},
         {{Do::Wait, 2 * kMinute}, {Do::Strict}},
         2 * kMinute, 1, {}},
        {"busy only once the break runs: it goes on",
         {},
         {{Do::Wait, 10'000}, {Do::On, 0, Kind::Presenting}, {Do::Wait, kMinute}},
         0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tones are cleared before each case so counts from an earlier case don't carry over.
        tones = RecordingTones{};
        startDay();
        run(c.before);
        // The before-steps ran at the very start of the day; the clock then stops 20 seconds short
        // of the due instant.
        clock.advance(30 * kMinute - 20'000);
        settle();
        for (const auto& [kind, signal] : desktop) {
            EXPECT_EQ(signal->watches, 0) << "nothing is read until the break is near";
        }
        // Cleared again so that only tones from the due instant on are counted, such as the tone
        // of a held wait.
        tones = RecordingTones{};  // the reminders of the interval
        clock.advance(20'000);
        settle();
        run(c.after);
        EXPECT_EQ(breakBeganAfterDue(), c.beganAfterDue);
        EXPECT_EQ(tones.reminders, c.tones);
        // An empty expected line compares zero characters, so it checks nothing.
        EXPECT_EQ(engine->upcomingBreakReminderMessage().left(c.line.size()), c.line);
        // While a break is held, the monitor watches and the coordinator holds; once the break
        // runs, both stop and exactly one break is counted.
        EXPECT_EQ(monitor->isWatching(), c.beganAfterDue < 0) << "read only while the break waits";
        EXPECT_EQ(coordinator->isHolding(), c.beganAfterDue < 0);
        EXPECT_EQ(engine->stats().totalBreaksStarted, c.beganAfterDue < 0 ? 0 : 1);
    }
}

// The next interval starts afresh: its break waits again, with a tone of its own.
TEST_F(BusyCoordinatorTest, EachIntervalIsHeldOnItsOwn) {
    // The presenting signal is on before the first interval ends, so its break is held at the due
    // instant.
    startDay();
    desktop[Kind::Presenting]->set(true);
    clock.advance(30 * kMinute);
    settle();
    ASSERT_TRUE(coordinator->isHolding());
    desktop[Kind::Presenting]->set(false);
    settle();
    ASSERT_TRUE(engine->isBreak());
    EXPECT_FALSE(monitor->isWatching());

    // After the five-minute break work resumes, and the signal goes on again before the second
    // interval ends.
    clock.advance(5 * kMinute);
    engine->resumeWork();
    settle();
    desktop[Kind::Presenting]->set(true);
    const int tonesBefore = tones.reminders;
    clock.advance(30 * kMinute);
    settle();
    EXPECT_TRUE(coordinator->isHolding());
    EXPECT_FALSE(engine->isBreak());
    EXPECT_EQ(tones.reminders, tonesBefore + 2) << "the reminder and the tone of the wait";
    clock.advance(30 * kMinute);
    settle();
    EXPECT_TRUE(engine->isBreak()) << "the longest hold counts from this interval's end";
}

}  // namespace
