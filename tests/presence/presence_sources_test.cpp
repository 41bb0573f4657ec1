// The sources against private stand-ins: an X server of their own for the idle time, a message
// bus of their own with mocked login manager, GNOME idle monitor and screen saver services.
#include "presence/login1_source.h"
#include "presence/mutter_idle_source.h"
#include "presence/presence_monitor.h"
#include "presence/screensaver_source.h"
#include "presence/wayland_idle_source.h"
#include "presence/x11_idle_source.h"
#include "private_services.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

// Inside Qt's namespace so that gtest finds these PrintTo overloads by argument-dependent lookup
// and prints failures as text.
QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << texts.join(QStringLiteral(" | ")).toStdString();
}
QT_END_NAMESPACE

using namespace quorvel::presence;
using quorvel::testing::callMock;
using quorvel::testing::PrivateServices;

namespace {

// Waits end as soon as what they wait for has happened.
constexpr int kWaitMs = 30'000;

// True as soon as the spy has at least count signals; false after kWaitMs.
bool waitForCount(QSignalSpy& spy, int count) {
    return QTest::qWaitFor([&] { return spy.count() >= count; }, kWaitMs);
}

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
// The object path the mock login manager gives the session added as "c7".
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

TEST(X11IdleSource, ReportsIdleOnceTheThresholdPassesAndActiveAtTheNextInput) {
    PrivateServices services;
    const QString display = services.startDisplay();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";

    // Opens on the private display with a one-second idle threshold.
    auto source = X11IdleSource::open(display.toLocal8Bit(), 1000);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->provides().idle);
    QSignalSpy idle(source.get(), &PresenceSource::idle);
    QSignalSpy active(source.get(), &PresenceSource::active);

    // Without input the idle time grows until the alarm reports it.
    const qint64 first = source->idleTimeMs();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->idleTimeMs() > first; }, kWaitMs));
    ASSERT_TRUE(waitForCount(idle, 1));
    // The reported idle time is at least the threshold.
    EXPECT_GE(idle.at(0).at(0).toLongLong(), 1000);
    EXPECT_EQ(active.count(), 0);

    // Input brings it down, once.
    ASSERT_TRUE(services.runOnDisplay(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("120")}));
    ASSERT_TRUE(waitForCount(active, 1));
    // The upper bound leaves five seconds of slack for slow waits.
    EXPECT_LT(source->idleTimeMs(), 1000 + 5000);
    EXPECT_EQ(idle.count(), 1);

    // And the next pause is reported again, at the new threshold.
    source->setIdleThreshold(1500);
    ASSERT_TRUE(waitForCount(idle, 2));
    EXPECT_GE(idle.at(1).at(0).toLongLong(), 1500);
    EXPECT_EQ(active.count(), 1);
}

TEST(X11IdleSource, NoServerNoSource) {
    // No X server listens on this display, so open returns nothing.
    EXPECT_FALSE(X11IdleSource::open(QByteArrayLiteral(":4321"), 1000));
}

class LoginManagerTest : public ::testing::Test {
protected:
    PrivateServices services;
    // services is declared first, so it exists when this member starts the bus.
    QDBusConnection bus = services.startBus(QStringLiteral("presence-system"));

    void SetUp() override {
        ASSERT_TRUE(bus.isConnected()) << "no private bus";
        ASSERT_TRUE(services.startMock(
            bus,
            {QStringLiteral("--system"), QStringLiteral("--template"), QStringLiteral("logind")},
            kLogin));
        // Adds session "c7" on seat0 for the current user, so Login1Source can find it.
        ASSERT_TRUE(callMock(bus, kLogin, kManagerPath, QStringLiteral("AddSession"),
                             {QStringLiteral("c7"), QStringLiteral("seat0"),
                              static_cast<uint>(::getuid()), QStringLiteral("someone"), true}));
        // Playback holding an idle inhibitor shows in BlockInhibited, which the template lacks.
        ASSERT_TRUE(callMock(
            bus, kLogin, kManagerPath, QStringLiteral("AddProperty"),
            {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("BlockInhibited"),
             QVariant::fromValue(QDBusVariant(QStringLiteral("sleep")))}));
    }

    // True only for a real reply; an error or a timeout counts as failure.
    bool call(const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kLogin, path, interface, method);
        message.setArguments(arguments);
        return bus.call(message, QDBus::Block, kWaitMs).type() == QDBusMessage::ReplyMessage;
    }
    // Emits the manager's PrepareForSleep signal with one boolean: true before sleep, false after
    // waking.
    bool emitSleep(bool start) {
        return callMock(
            bus, kLogin, kManagerPath, QStringLiteral("EmitSignal"),
            {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
             QStringLiteral("b"), QVariantList{start}});
    }
    // Sets the mock property directly; the source sees the new value only when it reads it again.
    bool setBlockInhibited(const QString& what) {
        return call(kManagerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("Set"),
                    {QStringLiteral("org.freedesktop.login1.Manager"),
                     QStringLiteral("BlockInhibited"), QVariant::fromValue(QDBusVariant(what))});
    }
};

TEST_F(LoginManagerTest, LockUnlockLockedHintAndSleepReachTheSource) {
    auto source = Login1Source::open(bus, QStringLiteral("c7"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->sessionPath(), kSessionPath);
    // The login manager offers lock, sleep and playback, but not idle time.
    EXPECT_EQ(source->provides(), (Capabilities{.lock = true, .sleep = true, .playback = true}));
    EXPECT_FALSE(source->isLocked());
    QSignalSpy lock(source.get(), &PresenceSource::lockChanged);
    QSignalSpy sleep(source.get(), &PresenceSource::sleepChanged);
    const QString session = QStringLiteral("org.freedesktop.login1.Session");

    // The Lock and Unlock signals.
    ASSERT_TRUE(call(kSessionPath, session, QStringLiteral("Lock")));
    ASSERT_TRUE(waitForCount(lock, 1));
    ASSERT_TRUE(call(kSessionPath, session, QStringLiteral("Unlock")));
    ASSERT_TRUE(waitForCount(lock, 2));
    // LockedHint and its change signal.
    ASSERT_TRUE(call(kSessionPath, session, QStringLiteral("SetLockedHint"), {true}));
    ASSERT_TRUE(waitForCount(lock, 3));
    ASSERT_TRUE(call(kSessionPath, session, QStringLiteral("SetLockedHint"), {false}));
    ASSERT_TRUE(waitForCount(lock, 4));
    QList<bool> locks;
    for (const auto& arguments : lock) locks << arguments.at(0).toBool();
    // The Lock and Unlock signals and the LockedHint changes all arrive as lockChanged, in the
    // order they were made.
    EXPECT_EQ(locks, (QList<bool>{true, false, true, false}));

    ASSERT_TRUE(emitSleep(true));
    ASSERT_TRUE(waitForCount(sleep, 1));
    ASSERT_TRUE(emitSleep(false));
    ASSERT_TRUE(waitForCount(sleep, 2));
    EXPECT_TRUE(sleep.at(0).at(0).toBool());
    EXPECT_FALSE(sleep.at(1).at(0).toBool());
}

TEST_F(LoginManagerTest, AnIdleInhibitorIsReadAtEachRefresh) {
    auto source = Login1Source::open(bus, QStringLiteral("c7"));
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->isIdleInhibited());
    QSignalSpy inhibited(source.get(), &PresenceSource::idleInhibitedChanged);

    // The list names idle among its colon-separated entries, so refresh reads the source as
    // inhibited.
    ASSERT_TRUE(setBlockInhibited(QStringLiteral("sleep:idle:handle-lid-switch")));
    source->refresh();
    ASSERT_TRUE(waitForCount(inhibited, 1));
    EXPECT_TRUE(inhibited.at(0).at(0).toBool());

    // Without idle in the list, refresh reads the source as no longer inhibited.
    ASSERT_TRUE(setBlockInhibited(QStringLiteral("handle-lid-switch")));
    source->refresh();
    ASSERT_TRUE(waitForCount(inhibited, 2));
    EXPECT_FALSE(inhibited.at(1).at(0).toBool());
}

TEST_F(LoginManagerTest, WithoutItsSessionOnlySleepIsReported) {
    // No session "c99" exists in the mock, yet open still returns a source, one that offers sleep
    // but not lock.
    auto source = Login1Source::open(bus, QStringLiteral("c99"));
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->provides().lock);
    EXPECT_TRUE(source->provides().sleep);
}

// The whole chain: the monitor picks the sources of an X11 desktop and turns their facts into
// an absence.
TEST_F(LoginManagerTest, MonitorOnAnX11DesktopSeesEverythingAndTurnsFactsIntoAbsences) {
    const QString display = services.startDisplay();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    QDBusConnection sessionBus = services.startBus(QStringLiteral("presence-session"));
    ASSERT_TRUE(sessionBus.isConnected());

    SystemInstantSource clock;
    // A one-hour threshold keeps X11 idle time from firing during the test, leaving only lock and
    // sleep.
    PresenceMonitor monitor(clock, 60 * 60'000);
    // Session type, X display, Wayland display and login session id.
    monitor.start({"x11", display.toLocal8Bit(), {}, QStringLiteral("c7")}, sessionBus, bus);
    EXPECT_EQ(monitor.sourceNames(),
              (QStringList{QStringLiteral("X11 idle time"), QStringLiteral("login manager")}));
    EXPECT_EQ(monitor.statusText(), QStringLiteral("Detecting idle time, screen lock and sleep."));
    EXPECT_FALSE(waylandIdleModuleLoaded()) << "the Wayland client library is loaded on X11";

    QSignalSpy away(&monitor, &PresenceMonitor::away);
    QSignalSpy back(&monitor, &PresenceMonitor::back);
    ASSERT_TRUE(call(kSessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                     QStringLiteral("Lock")));
    ASSERT_TRUE(waitForCount(away, 1));
    EXPECT_EQ(away.at(0).at(0).value<Absence>().kind, AbsenceKind::Locked);
    ASSERT_TRUE(emitSleep(true));
    // Sleep during a lock gives a second away, and the absence becomes Asleep.
    ASSERT_TRUE(waitForCount(away, 2));
    EXPECT_EQ(monitor.absence()->kind, AbsenceKind::Asleep);
    // Waking with the session still locked keeps the user away.
    ASSERT_TRUE(emitSleep(false));
    // Waking while locked reports away again, now as Locked, and never back.
    ASSERT_TRUE(waitForCount(away, 3));
    EXPECT_EQ(monitor.absence()->kind, AbsenceKind::Locked);
    EXPECT_EQ(back.count(), 0);
    ASSERT_TRUE(call(kSessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                     QStringLiteral("Unlock")));
    ASSERT_TRUE(waitForCount(back, 1));
    // After the unlock the monitor holds no absence.
    EXPECT_FALSE(monitor.absence());
}

TEST(PresenceMonitor, NothingToTalkToLeavesOnlySleep) {
    SystemInstantSource clock;
    PresenceMonitor monitor(clock, 3 * 60'000);
    // The display has no server and neither bus is connected, so no source opens.
    monitor.start({"x11", QByteArrayLiteral(":4321"), {}, {}},
                  QDBusConnection(QStringLiteral("not-connected")),
                  QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_TRUE(monitor.sourceNames().isEmpty());
    // Sleep is still reported with no source at all.
    EXPECT_EQ(monitor.capabilities(), (Capabilities{.sleep = true}));
    EXPECT_EQ(monitor.statusText(), QStringLiteral("Detecting sleep."));
}

TEST(MutterIdleSource, IdleAndUserActiveWatchesReachTheSource) {
    PrivateServices services;
    QDBusConnection bus = services.startBus(QStringLiteral("presence-gnome"));
    ASSERT_TRUE(bus.isConnected());
    const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
    const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
    ASSERT_TRUE(services.startMock(bus, {service, path, service}, service));
    // Mock methods run the given code, so the watch ids are fixed: 41 for the idle watch, 42 for
    // the user-active watch.
    auto addMethod = [&](const char* name, const char* in, const char* out, const char* code) {
        return callMock(bus, service, path, QStringLiteral("AddMethod"),
                        {service, QString::fromLatin1(name), QString::fromLatin1(in),
                         QString::fromLatin1(out), QString::fromLatin1(code)});
    };
    ASSERT_TRUE(addMethod("AddIdleWatch", "t", "u", "ret = 41"));
    ASSERT_TRUE(addMethod("AddUserActiveWatch", "", "u", "ret = 42"));
    ASSERT_TRUE(addMethod("RemoveWatch", "u", "", ""));
    // Emits WatchFired with the given watch id, the way the idle monitor reports that a watch has
    // fired.
    auto fire = [&](uint watch) {
        return callMock(
            bus, service, path, QStringLiteral("EmitSignal"),
            {service, QStringLiteral("WatchFired"), QStringLiteral("u"), QVariantList{watch}});
    };
    // The calls the mock received, as "Method arguments" text.
    auto calls = [&] {
        // GetCalls answers an array of (timestamp, method, arguments) structures; each becomes
        // "Method a,b" with variants unwrapped, trimmed so a call without arguments reads as the
        // bare method name.
        QDBusMessage message = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
        const QDBusMessage reply = bus.call(message, QDBus::Block, kWaitMs);
        QStringList names;
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            qulonglong stamp = 0;
            QString method;
            QVariantList arguments;
            list.beginStructure();
            list >> stamp >> method >> arguments;
            list.endStructure();
            QStringList texts;
            for (const QVariant& argument : arguments) {
                const QVariant inner = argument.canConvert<QDBusVariant>()
                                           ? argument.value<QDBusVariant>().variant()
                                           : argument;
                texts << inner.toString();
            }
            names << (method + QLatin1Char(' ') + texts.join(QLatin1Char(','))).trimmed();
        }
        list.endArray();
        return names;
    };

    auto source = MutterIdleSource::open(bus, 180'000);
    ASSERT_TRUE(source);
    QSignalSpy idle(source.get(), &PresenceSource::idle);
    QSignalSpy active(source.get(), &PresenceSource::active);
    // Waits until the source has registered its idle watch at the 180-second threshold.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return calls().contains(QStringLiteral("AddIdleWatch 180000")); }, kWaitMs));

    // The signal is fired again on each try until the first idle arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fire(41) && idle.count() == 1; }, kWaitMs));
    // The idle length reported is the watch's threshold.
    EXPECT_EQ(idle.at(0).at(0).toLongLong(), 180'000);
    // After idle, the source waits for the user's return through a user-active watch.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return calls().contains(QStringLiteral("AddUserActiveWatch")); }, kWaitMs));
    ASSERT_TRUE(fire(42));
    ASSERT_TRUE(waitForCount(active, 1));

    // A new threshold replaces the idle watch.
    source->setIdleThreshold(600'000);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList seen = calls();
            return seen.contains(QStringLiteral("RemoveWatch 41")) &&
                   seen.contains(QStringLiteral("AddIdleWatch 600000"));
        },
        kWaitMs));
    EXPECT_EQ(idle.count(), 1);
    EXPECT_EQ(active.count(), 1);

    // On a GNOME Wayland session this is the source of idle time.
    SystemInstantSource clock;
    PresenceMonitor monitor(clock, 180'000);
    // A Wayland session with this bus as the session bus: the GNOME idle monitor is the only
    // source picked, and the Wayland client library stays unloaded.
    monitor.start({"wayland", {}, QByteArrayLiteral("wayland-0"), {}}, bus,
                  QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_EQ(monitor.sourceNames(), QStringList{QStringLiteral("GNOME idle monitor")});
    EXPECT_EQ(monitor.statusText(), QStringLiteral("Detecting idle time and sleep."));
    EXPECT_FALSE(waylandIdleModuleLoaded()) << "the Wayland client library is loaded on GNOME";
}

TEST(ScreenSaverSource, ActiveChangedIsTheLock) {
    PrivateServices services;
    QDBusConnection bus = services.startBus(QStringLiteral("presence-screensaver"));
    ASSERT_TRUE(bus.isConnected());
    const QString service = QStringLiteral("org.gnome.ScreenSaver");
    ASSERT_TRUE(services.startMock(
        bus, {QStringLiteral("--template"), QStringLiteral("gnome_screensaver")}, service));

    auto source = ScreenSaverSource::open(bus);
    ASSERT_TRUE(source);
    // The screen saver offers lock only.
    EXPECT_EQ(source->provides(), (Capabilities{.lock = true}));
    QSignalSpy lock(source.get(), &PresenceSource::lockChanged);
    // SetActive on the mock changes the active state, and the source reports each change as
    // lockChanged.
    auto setActive = [&](bool on) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, QStringLiteral("/org/gnome/ScreenSaver"),
                                           service, QStringLiteral("SetActive"));
        message.setArguments({on});
        return bus.call(message, QDBus::Block, kWaitMs).type() == QDBusMessage::ReplyMessage;
    };
    ASSERT_TRUE(setActive(true));
    ASSERT_TRUE(waitForCount(lock, 1));
    ASSERT_TRUE(setActive(false));
    ASSERT_TRUE(waitForCount(lock, 2));
    // The two changes arrive in order: on, then off.
    EXPECT_TRUE(lock.at(0).at(0).toBool());
    EXPECT_FALSE(lock.at(1).at(0).toBool());
}

}  // namespace
