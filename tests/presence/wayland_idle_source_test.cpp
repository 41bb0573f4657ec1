// The Wayland idle source against a stand-in compositor of its own.
#include "presence/wayland_idle_source.h"

#include "host/module_loader.h"
#include "presence/presence_monitor.h"

#include "fake_compositor.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using quorvel::presence::PresenceSource;
using quorvel::presence::WaylandIdleBackend;
using quorvel::presence::WaylandIdleSource;
using quorvel::presence::waylandIdleModuleLoaded;
using quorvel::testing::FakeCompositor;

namespace {

constexpr int kWaitMs = 30'000;

class WaylandIdleSourceTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");

    // The client finds the socket by name in XDG_RUNTIME_DIR.
    WaylandIdleSourceTest() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())); }
    ~WaylandIdleSourceTest() override { qputenv("XDG_RUNTIME_DIR", oldRuntime); }
};

// First in this file, so that no source has been opened in the process yet.
TEST_F(WaylandIdleSourceTest, TheModuleIsLoadedWithTheFirstWaylandSource) {
    FakeCompositor compositor(runtime.path());
    ASSERT_FALSE(compositor.socketName().isEmpty());
    // A monitor on an X11 desktop (here with no X server and no buses to ask) has no use for it.
    quorvel::presence::SystemInstantSource clock;
    quorvel::presence::PresenceMonitor monitor(clock, 180'000);
    const QDBusConnection noBus(QStringLiteral("not-connected"));
    monitor.start({"x11", QByteArrayLiteral(":4321"), compositor.socketName().toUtf8(), {}}, noBus,
                  noBus);
    EXPECT_FALSE(waylandIdleModuleLoaded());

    auto source = WaylandIdleSource::open(compositor.socketName().toUtf8(), 180'000);
    EXPECT_TRUE(source);
    EXPECT_TRUE(waylandIdleModuleLoaded());
}

TEST_F(WaylandIdleSourceTest, IdledAndResumedFromTheCompositorReachTheSource) {
    FakeCompositor compositor(runtime.path());
    ASSERT_FALSE(compositor.socketName().isEmpty());
    auto source = WaylandIdleSource::open(compositor.socketName().toUtf8(), 180'000);
    ASSERT_TRUE(source);
    EXPECT_TRUE(waylandIdleModuleLoaded());
    EXPECT_TRUE(source->provides().idle);
    QSignalSpy idle(source.get(), &PresenceSource::idle);
    QSignalSpy active(source.get(), &PresenceSource::active);
    using Timeouts = std::vector<quint32>;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return compositor.activeTimeouts() == Timeouts{180'000}; }, kWaitMs));

    compositor.sendIdled();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle.count() == 1; }, kWaitMs));
    EXPECT_EQ(idle.at(0).at(0).toLongLong(), 180'000);
    compositor.sendResumed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return active.count() == 1; }, kWaitMs));

    // A new threshold replaces the notification.
    source->setIdleThreshold(600'000);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return compositor.activeTimeouts() == Timeouts{600'000}; }, kWaitMs));
    compositor.sendIdled();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle.count() == 2; }, kWaitMs));
    EXPECT_EQ(idle.at(1).at(0).toLongLong(), 600'000);

    source.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return compositor.activeTimeouts().empty(); }, kWaitMs));
}

TEST_F(WaylandIdleSourceTest, NoSourceWithoutTheIdleNotifierOrACompositor) {
    FakeCompositor compositor(runtime.path(), false);
    ASSERT_FALSE(compositor.socketName().isEmpty());
    EXPECT_FALSE(WaylandIdleSource::open(compositor.socketName().toUtf8(), 180'000));
    EXPECT_FALSE(WaylandIdleSource::open(QByteArrayLiteral("no-such-compositor"), 180'000));
}

// Without the module (not installed, or not the module asked for), no source is opened, as when
// the compositor lacks the idle notifier; the monitor then does without it.
TEST_F(WaylandIdleSourceTest, NoSourceWithoutTheModule) {
    FakeCompositor compositor(runtime.path());
    ASSERT_FALSE(compositor.socketName().isEmpty());
    const struct {
        const char* module;
        const char* entry;
    } cases[] = {
        {"quorvel-no-such-module", quorvel::presence::kWaylandIdleModuleEntry},
        {quorvel::presence::kWaylandIdleModuleName, "quorvel_no_such_entry"},
    };
    for (const auto& missing : cases) {
        const auto backend = [&] {
            return quorvel::host::loadBackend<WaylandIdleBackend>(
                QString::fromLatin1(missing.module), missing.entry);
        };
        EXPECT_FALSE(
            WaylandIdleSource::open(compositor.socketName().toUtf8(), 180'000, nullptr, backend))
            << missing.module << " " << missing.entry;
    }
}

// On a Wayland session the X server is XWayland, which sees only X clients' input: the
// compositor's idle notifier is used even with an X display at hand.
TEST_F(WaylandIdleSourceTest, MonitorOnAWaylandSessionUsesTheCompositor) {
    FakeCompositor compositor(runtime.path());
    ASSERT_FALSE(compositor.socketName().isEmpty());
    quorvel::presence::SystemInstantSource clock;
    quorvel::presence::PresenceMonitor monitor(clock, 180'000);
    const QDBusConnection noBus(QStringLiteral("not-connected"));
    monitor.start({"wayland", QByteArrayLiteral(":0"), compositor.socketName().toUtf8(), {}}, noBus,
                  noBus);
    EXPECT_EQ(monitor.sourceNames(), QStringList{QStringLiteral("Wayland idle notification")});
    EXPECT_EQ(monitor.statusText(), QStringLiteral("Detecting idle time and sleep."));
}

}  // namespace
