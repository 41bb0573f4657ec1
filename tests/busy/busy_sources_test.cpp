// The sources against private stand-ins: an X server with openbox for the full-screen window, a
// sound server with a stand-in microphone for recording streams, a message bus of their own with
// mocked portal settings and notification server.
#include "busy/busy_monitor.h"
#include "busy/do_not_disturb_source.h"
#include "busy/microphone_source.h"
#include "busy/pulse_recordings.h"
#include "busy/x11_fullscreen_source.h"
#include "presence/private_services.h"

#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <iostream>

using namespace quorvel::busy;
using quorvel::testing::callMock;
using quorvel::testing::PrivateServices;

namespace {

// Waits end as soon as what they wait for has happened.
constexpr int kWaitMs = 30'000;

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kWaitMs);
}

// A program left running in the background until the test ends (or stop()).
class Background {
public:
    Background(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment) {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
    }
    ~Background() { stop(); }
    bool started() { return m_process.waitForStarted(kWaitMs); }
    bool running() const { return m_process.state() == QProcess::Running; }
    QString output() { return QString::fromUtf8(m_process.readAll()); }
    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

QProcessEnvironment withDisplay(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

// An X server with openbox, and a window of another process on it.
class FullscreenTest : public ::testing::Test {
protected:
    PrivateServices services;
    QString display;
    std::unique_ptr<Background> windowManager;
    std::unique_ptr<Background> window;
    xcb_connection_t* lasting = nullptr;

    void SetUp() override {
        display = services.startDisplay();
        ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
        // The X server resets when its last client leaves, and a client connecting meanwhile is
        // refused: one connection stays open all along so wmctrl's comings and goings reset
        // nothing.
        lasting = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(lasting));
        // The window is on screen before openbox starts, which takes in the windows it finds: a
        // window mapped while openbox is still starting can be left unmanaged.
        window = std::make_unique<Background>(
            QStringLiteral("xmessage"),
            QStringList{QStringLiteral("-title"), QStringLiteral("slides"),
                        QStringLiteral("the slides")},
            withDisplay(display));
        ASSERT_TRUE(window->started());
        ASSERT_TRUE(waitFor([&] {
            return services.runOnDisplay(QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QStringLiteral("^slides$")});
        })) << "the window did not appear: "
            << window->output().toStdString();
        windowManager = std::make_unique<Background>(QStringLiteral("openbox"),
                                                     QStringList{QStringLiteral("--sm-disable")},
                                                     withDisplay(display));
        ASSERT_TRUE(windowManager->started());
        ASSERT_TRUE(waitFor([&] {
            return wm({QStringLiteral("-a"), QStringLiteral("slides")});
        })) << "the window manager did not take the window: "
            << windowManager->output().toStdString()
            << (windowManager->running() ? "(running)" : "(ended)") << "\n"
            << shell(QStringLiteral("wmctrl -l; xprop -root _NET_CLIENT_LIST"));
    }

    void TearDown() override {
        if (lasting) xcb_disconnect(lasting);
    }

    std::string shell(const QString& command) {
        QProcess process;
        process.setProcessEnvironment(withDisplay(display));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        process.waitForFinished(10000);
        return process.readAll().toStdString();
    }
    // One wmctrl command, given a few seconds: a retry follows one that got no answer.
    bool wm(const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(withDisplay(display));
        process.start(QStringLiteral("wmctrl"), arguments);
        QElapsedTimer timer;
        timer.start();
        const bool finished = process.waitForFinished(5000);
        if (!finished || timer.elapsed() > 2000) {
            std::cerr << "wmctrl " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                      << (finished ? "slow " : "no answer ") << timer.elapsed() << " ms\n";
        }
        if (!finished) process.kill();
        process.waitForFinished(5000);
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    bool fullscreen(bool on) {
        return wm({QStringLiteral("-r"), QStringLiteral("slides"), QStringLiteral("-b"),
                   on ? QStringLiteral("add,fullscreen") : QStringLiteral("remove,fullscreen")});
    }
};

TEST_F(FullscreenTest, AFullScreenWindowOfAnotherProcessIsPresentingWhileWatched) {
    auto source = X11FullscreenSource::open(display.toLocal8Bit());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->kind(), Kind::Presenting);
    QSignalSpy changed(source.get(), &BusySource::busyChanged);

    // Not watching: a full-screen window goes unnoticed.
    ASSERT_TRUE(fullscreen(true));
    EXPECT_FALSE(source->isBusy());

    // Watching reads the state there is now.
    source->startWatching();
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));

    // Leaving full screen, and going back, are followed.
    ASSERT_TRUE(fullscreen(false));
    ASSERT_TRUE(waitFor([&] { return !source->isBusy(); }));
    ASSERT_TRUE(fullscreen(true));
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));

    // Another window becoming active ends it; the full-screen one active again brings it back.
    Background other(
        QStringLiteral("xmessage"),
        QStringList{QStringLiteral("-title"), QStringLiteral("notes"), QStringLiteral("notes")},
        withDisplay(display));
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(waitFor([&] { return wm({QStringLiteral("-a"), QStringLiteral("notes")}); }));
    ASSERT_TRUE(waitFor([&] { return !source->isBusy(); }));
    ASSERT_TRUE(wm({QStringLiteral("-a"), QStringLiteral("slides")}));
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));

    // Stopping ends it and no later change is read.
    source->stopWatching();
    EXPECT_FALSE(source->isBusy());
    const int seen = changed.count();
    ASSERT_TRUE(fullscreen(false));
    ASSERT_TRUE(fullscreen(true));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), seen);
}

// A window of this process, as the app's break screen would be: its _NET_WM_PID is ours.
quint32 showOwnWindow(xcb_connection_t* connection, const char* title) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const quint32 window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char pidName[] = "_NET_WM_PID";
    auto* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof pidName - 1, pidName), nullptr);
    const quint32 pid = static_cast<quint32>(::getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    std::free(atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<uint32_t>(std::strlen(title)), title);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return window;
}

TEST_F(FullscreenTest, TheAppsOwnFullScreenWindowIsNotPresenting) {
    auto source = X11FullscreenSource::open(display.toLocal8Bit());
    ASSERT_TRUE(source);
    ASSERT_TRUE(fullscreen(true));
    source->startWatching();
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));

    // The app's own window goes full screen, then becomes the active one.
    showOwnWindow(lasting, "own break screen");
    ASSERT_TRUE(waitFor([&] {
        return wm({QStringLiteral("-r"), QStringLiteral("own break screen"), QStringLiteral("-b"),
                   QStringLiteral("add,fullscreen")});
    }));
    ASSERT_TRUE(wm({QStringLiteral("-a"), QStringLiteral("own break screen")}));
    ASSERT_TRUE(waitFor([&] { return !source->isBusy(); }));
}

TEST_F(FullscreenTest, APredicateTellsWhichWindowsAreTheApps) {
    bool asked = false;
    auto source = X11FullscreenSource::open(display.toLocal8Bit(), [&](quint32 window, qint64) {
        asked = window != 0;
        return true;
    });
    ASSERT_TRUE(source);
    ASSERT_TRUE(fullscreen(true));
    source->startWatching();
    ASSERT_TRUE(waitFor([&] { return asked; }));
    EXPECT_FALSE(source->isBusy());
}

TEST(X11FullscreenSourceOpen, NoServerNoSource) {
    EXPECT_FALSE(X11FullscreenSource::open(QByteArrayLiteral(":4321")));
}

// A sound server of the test's own with a stand-in microphone ("mic") and a null sink
// ("speakers", whose monitor records what it plays).
class MicrophoneTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString server;
    std::unique_ptr<Background> pulse;

    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        for (const char* name : {"PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("HOME"), runtime.path());
        server = QStringLiteral("unix:") + runtime.path() + QStringLiteral("/pulse/native");
        pulse = std::make_unique<Background>(
            QStringLiteral("pulseaudio"),
            QStringList{QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--disallow-exit"), QStringLiteral("-n"),
                        QStringLiteral("--load=module-null-sink sink_name=speakers"),
                        QStringLiteral("--load=module-null-source source_name=mic"),
                        QStringLiteral("--load=module-native-protocol-unix")},
            environment);
        ASSERT_TRUE(pulse->started()) << "pulseaudio is not installed";
        environment.insert(QStringLiteral("PULSE_SERVER"), server);
        ASSERT_TRUE(waitFor([&] { return pactl({QStringLiteral("info")}); }))
            << "sound server did not start: " << pulse->output().toStdString();
    }

    bool pactl(const QStringList& arguments, QString* output = nullptr) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("pactl"), arguments);
        const bool ok = process.waitForFinished(kWaitMs) &&
                        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (output) *output = QString::fromUtf8(process.readAllStandardOutput());
        return ok;
    }
    // The server's recording streams, one a line.
    int streamsAtServer() {
        QString output;
        if (!pactl(
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")},
                &output)) {
            return -1;
        }
        return int(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }
    std::unique_ptr<Background> record(const QString& device) {
        auto recorder = std::make_unique<Background>(
            QStringLiteral("parecord"),
            QStringList{QStringLiteral("--device=") + device, QStringLiteral("/dev/null")},
            environment);
        EXPECT_TRUE(recorder->started());
        return recorder;
    }
};

TEST_F(MicrophoneTest, AnotherProgramRecordingTheMicrophoneIsACallWhileWatched) {
    auto source = MicrophoneSource::open(server.toLocal8Bit());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->kind(), Kind::InCall);

    // A level meter on the speakers' monitor is no call.
    auto meter = record(QStringLiteral("speakers.monitor"));
    ASSERT_TRUE(waitFor([&] { return streamsAtServer() == 1; }));
    source->startWatching();

    // A call starts: another program records from the microphone.
    auto call = record(QStringLiteral("mic"));
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));
    EXPECT_EQ(source->recordingStreams(), 1);

    // It ends; the meter still records.
    call->stop();
    ASSERT_TRUE(waitFor([&] { return !source->isBusy(); }));
    ASSERT_TRUE(meter->running());

    // A recording that was running before the watch began is read when it begins.
    source->stopWatching();
    auto second = record(QStringLiteral("mic"));
    ASSERT_TRUE(waitFor([&] { return streamsAtServer() == 2; }));
    EXPECT_FALSE(source->isBusy());
    source->startWatching();
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));
}

TEST_F(MicrophoneTest, TheAppsOwnRecordingIsNoCall) {
    auto source = MicrophoneSource::open(server.toLocal8Bit());
    ASSERT_TRUE(source);
    source->startWatching();

    const pa_sample_spec format{PA_SAMPLE_S16LE, 8000, 1};
    int error = 0;
    pa_simple* own = pa_simple_new(server.toLocal8Bit().constData(), "own", PA_STREAM_RECORD, "mic",
                                   "own recording", &format, nullptr, nullptr, &error);
    ASSERT_TRUE(own) << pa_strerror(error);
    ASSERT_TRUE(waitFor([&] { return streamsAtServer() == 1; }));
    // Another program's recording after ours: busy only counts that one.
    auto call = record(QStringLiteral("mic"));
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));
    EXPECT_EQ(source->recordingStreams(), 1);
    call->stop();
    ASSERT_TRUE(waitFor([&] { return !source->isBusy(); }));
    EXPECT_EQ(streamsAtServer(), 1);
    pa_simple_free(own);
}

// No connection to the sound server, and no thread for it, outside a watch.
TEST_F(MicrophoneTest, ConnectedToTheServerOnlyWhileWatching) {
    const auto clients = [&]() {
        QString output;
        if (!pactl({QStringLiteral("list"), QStringLiteral("clients")}, &output)) return -1;
        return int(output.count(QStringLiteral("application.name = \"Quorvel\"")));
    };
    // The sound server's side is asked for when watching starts, not before.
    const MicrophoneBackend pulse{.watch = &watchRecordings};
    int asked = 0;
    auto source = MicrophoneSource::open(server.toLocal8Bit(), nullptr, [&] {
        ++asked;
        return &pulse;
    });
    ASSERT_TRUE(source);
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(waitFor([&] { return clients() == 0; })) << "a connection before any watch";
    source->startWatching();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(clients(), 1);
    source->stopWatching();
    ASSERT_TRUE(waitFor([&] { return clients() == 0; }));

    // Watching again connects again, and sees a call already under way.
    auto call = record(QStringLiteral("mic"));
    ASSERT_TRUE(waitFor([&] { return streamsAtServer() == 1; }));
    source->startWatching();
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));
    source->stopWatching();
    EXPECT_FALSE(source->isBusy());
}

TEST(MicrophoneSourceOpen, NoServerNoSource) {
    QTemporaryDir nowhere;
    EXPECT_FALSE(MicrophoneSource::open(
        (QStringLiteral("unix:") + nowhere.path() + QStringLiteral("/none")).toLocal8Bit()));
}

// Do-not-disturb on a private bus.
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// A stand-in notification server on `bus`; with `inhibited`, it has the Inhibited property.
bool startNotificationServer(PrivateServices& services, QDBusConnection& bus,
                             std::optional<bool> inhibited) {
    if (!services.startMock(
            bus, {QStringLiteral("--session"), kNotifications, kNotificationsPath, kNotifications},
            kNotifications)) {
        return false;
    }
    return !inhibited ||
           callMock(bus, kNotifications, kNotificationsPath, QStringLiteral("AddProperty"),
                    {kNotifications, QStringLiteral("Inhibited"),
                     QVariant::fromValue(QDBusVariant(*inhibited))});
}

class DoNotDisturbTest : public ::testing::Test {
protected:
    PrivateServices services;
    QDBusConnection bus = services.startBus(QStringLiteral("busy-session"));

    void SetUp() override { ASSERT_TRUE(bus.isConnected()) << "no private bus"; }

    // The portal's Read answers `show-banners` with `showBanners`, as a variant in a variant.
    bool portalAnswers(bool showBanners) {
        const QString value = showBanners ? QStringLiteral("True") : QStringLiteral("False");
        return callMock(
            bus, kPortal, kPortalPath, QStringLiteral("AddMethod"),
            {kSettings, QStringLiteral("Read"), QStringLiteral("ss"), QStringLiteral("v"),
             QStringLiteral("ret = dbus.Boolean(%1, variant_level=1) "
                            "if args == ['org.gnome.desktop.notifications', "
                            "'show-banners'] else dbus.String('x')")
                 .arg(value)});
    }
    bool portalChanges(const QString& group, const QString& key, bool value) {
        return callMock(bus, kPortal, kPortalPath, QStringLiteral("EmitSignal"),
                        {kSettings, QStringLiteral("SettingChanged"), QStringLiteral("ssv"),
                         QVariantList{group, key, QVariant::fromValue(QDBusVariant(value))}});
    }
    bool setInhibited(bool inhibited) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            kNotifications, kNotificationsPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Set"));
        message.setArguments({kNotifications, QStringLiteral("Inhibited"),
                              QVariant::fromValue(QDBusVariant(inhibited))});
        return bus.call(message, QDBus::Block, kWaitMs).type() == QDBusMessage::ReplyMessage;
    }
};

TEST_F(DoNotDisturbTest, GnomeBannersHiddenThroughTheSettingsPortal) {
    ASSERT_TRUE(services.startMock(
        bus, {QStringLiteral("--session"), kPortal, kPortalPath, kSettings}, kPortal));
    ASSERT_TRUE(portalAnswers(false));
    auto source = DoNotDisturbSource::open(bus);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->backend(), DoNotDisturbSource::Backend::Portal);
    EXPECT_FALSE(source->isBusy());

    source->startWatching();
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));
    // Another setting changing is no news; banners back on ends it.
    QSignalSpy changed(source.get(), &BusySource::busyChanged);
    ASSERT_TRUE(portalChanges(QStringLiteral("org.gnome.desktop.interface"),
                              QStringLiteral("show-banners"), true));
    ASSERT_TRUE(portalAnswers(false));  // a round trip: the signal before it has arrived
    QCoreApplication::processEvents();
    EXPECT_TRUE(source->isBusy());
    ASSERT_TRUE(portalChanges(QStringLiteral("org.gnome.desktop.notifications"),
                              QStringLiteral("show-banners"), true));
    ASSERT_TRUE(waitFor([&] { return !source->isBusy(); }));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(portalChanges(QStringLiteral("org.gnome.desktop.notifications"),
                              QStringLiteral("show-banners"), false));
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));

    // Not watching: changes are not followed.
    source->stopWatching();
    EXPECT_FALSE(source->isBusy());
    ASSERT_TRUE(portalChanges(QStringLiteral("org.gnome.desktop.notifications"),
                              QStringLiteral("show-banners"), true));
    ASSERT_TRUE(portalChanges(QStringLiteral("org.gnome.desktop.notifications"),
                              QStringLiteral("show-banners"), false));
    // A round trip to the mock: any signal it sent before has arrived.
    ASSERT_TRUE(portalAnswers(false));
    QCoreApplication::processEvents();
    EXPECT_FALSE(source->isBusy());
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(DoNotDisturbTest, TheNotificationServersInhibitedProperty) {
    ASSERT_TRUE(startNotificationServer(services, bus, true));
    auto source = DoNotDisturbSource::open(bus);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->backend(), DoNotDisturbSource::Backend::Notifications);

    source->startWatching();
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));
    ASSERT_TRUE(setInhibited(false));
    ASSERT_TRUE(waitFor([&] { return !source->isBusy(); }));
    ASSERT_TRUE(setInhibited(true));
    ASSERT_TRUE(waitFor([&] { return source->isBusy(); }));
    source->stopWatching();
    EXPECT_FALSE(source->isBusy());
}

TEST_F(DoNotDisturbTest, ANotificationServerWithoutInhibitedIsNoSource) {
    ASSERT_TRUE(startNotificationServer(services, bus, std::nullopt));
    EXPECT_FALSE(DoNotDisturbSource::open(bus));
}

TEST_F(DoNotDisturbTest, APortalWithoutTheSettingLeavesItToTheNotificationServer) {
    // A portal whose Read knows nothing of GNOME's notifications (another desktop's portal).
    ASSERT_TRUE(services.startMock(
        bus, {QStringLiteral("--session"), kPortal, kPortalPath, kSettings}, kPortal));
    ASSERT_TRUE(startNotificationServer(services, bus, false));
    auto source = DoNotDisturbSource::open(bus);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->backend(), DoNotDisturbSource::Backend::Notifications);
    // With the setting there, the portal is the one asked.
    ASSERT_TRUE(portalAnswers(true));
    source = DoNotDisturbSource::open(bus);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->backend(), DoNotDisturbSource::Backend::Portal);
}

// The whole set on an X11 desktop: the monitor opens every source, watches only while asked and
// names the strongest reason.
TEST_F(MicrophoneTest, MonitorOnAnX11DesktopOpensEverySourceAndNamesTheStrongestReason) {
    PrivateServices services;
    const QString display = services.startDisplay();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    QDBusConnection bus = services.startBus(QStringLiteral("busy-monitor-session"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(startNotificationServer(services, bus, true));

    BusyMonitor monitor;
    monitor.start(display.toLocal8Bit(), false, bus, server.toLocal8Bit());
    EXPECT_EQ(monitor.sourceNames(),
              (QStringList{QStringLiteral("X11 full-screen window"), QStringLiteral("microphone"),
                           QStringLiteral("do-not-disturb (notification server)")}));
    EXPECT_EQ(monitor.statusText(),
              QStringLiteral("Holding breaks while presenting, in a call or in do-not-disturb."));
    EXPECT_EQ(monitor.busy(), std::nullopt);

    auto call = record(QStringLiteral("mic"));
    monitor.startWatching();
    ASSERT_TRUE(waitFor([&] { return monitor.busy() == Kind::InCall; }));
    call->stop();
    ASSERT_TRUE(waitFor([&] { return monitor.busy() == Kind::DoNotDisturb; }));
    monitor.stopWatching();
    EXPECT_EQ(monitor.busy(), std::nullopt);

    // On a Wayland session the X server is not asked.
    BusyMonitor wayland;
    wayland.start(display.toLocal8Bit(), true, bus, server.toLocal8Bit());
    EXPECT_FALSE(wayland.capabilities().presenting);
    EXPECT_TRUE(wayland.capabilities().inCall);
}

}  // namespace
