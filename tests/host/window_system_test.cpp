/*
 * Exercises QtWindowSystem, the widget-backed window system, and FakeWindowSystem. Pages are
 * registered by name with a factory, and createWindow builds a window for a spec's page and files
 * it under the spec's label. Every later call finds the window by that label and reports failure
 * through its return value when the label is unknown. The tests follow windows through creation,
 * size, frame, full-screen, maximise, focus and close. A closed window leaves only once deferred
 * deletes are flushed.
 */
#include "host/qt_window_system.h"
#include "host/window_definitions.h"
#include "support/fake_window_system.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvel::host;
using quorvel::testing::FakeWindowSystem;

namespace {

// Each test gets a fresh window system with two pages registered. A spec naming an unregistered
// page cannot be created.
class QtWindowSystemTest : public ::testing::Test {
protected:
    QtWindowSystem windows;
    void SetUp() override {
        windows.registerPage(QStringLiteral("index.html"),
                             [](const WindowSpec&) { return new QWidget; });
        windows.registerPage(QStringLiteral("settings.html"),
                             [](const WindowSpec&) { return new QWidget; });
    }
};

TEST_F(QtWindowSystemTest, MainWindowHasItsFixedDefinition) {
    ASSERT_TRUE(windows.createWindow(mainWindowSpec()));
    QWidget* main = windows.widget(QStringLiteral("main"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quorvel"));
    // Minimum and maximum both equal the 760x670 size, so the main window cannot be resized by
    // dragging.
    EXPECT_EQ(main->size(), QSize(760, 670));
    EXPECT_EQ(main->minimumSize(), QSize(760, 670));
    EXPECT_EQ(main->maximumSize(), QSize(760, 670));
    EXPECT_FALSE(main->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(main->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(main->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(windows.labels(), QStringList{"main"});
    EXPECT_FALSE(windows.createWindow(mainWindowSpec())) << "labels are unique";
}

TEST_F(QtWindowSystemTest, UnknownPagesAndLabelsFailWithoutThrowing) {
    WindowSpec def;
    def.label = QStringLiteral("x");
    def.page = QStringLiteral("nowhere.html");
    // The page name was never registered, so creation fails. The other calls name a label that was
    // never created.
    EXPECT_FALSE(windows.createWindow(def));
    EXPECT_FALSE(windows.show(QStringLiteral("missing")));
    EXPECT_FALSE(windows.isFullscreen(QStringLiteral("missing")).ok());
    EXPECT_FALSE(windows.setSize(QStringLiteral("missing"), QSize(10, 10)));
}

TEST_F(QtWindowSystemTest, CloseRequestsGoThroughTheCancellableHook) {
    ASSERT_TRUE(windows.createWindow(mainWindowSpec()));
    QWidget* main = windows.widget(QStringLiteral("main"));
    int asked = 0;
    bool allow = false;
    // The hook is asked once per close request, and its return value decides: false keeps the
    // window.
    windows.setCloseRequestHandler(QStringLiteral("main"), [&]() {
        ++asked;
        return allow;
    });
    main->close();  // as the title-bar button would
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(windows.exists(QStringLiteral("main")));

    // While not closable there is no close button, but the window manager can still ask
    // (Alt+F4): the hook decides, so the owner can refuse it or ask the user.
    ASSERT_TRUE(windows.setClosable(QStringLiteral("main"), false));
    main->close();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(windows.exists(QStringLiteral("main")));

    // Without a hook, a window that is not closable stays.
    WindowSpec settingsSpec;
    settingsSpec.label = QStringLiteral("settings");
    settingsSpec.page = QStringLiteral("settings.html");
    ASSERT_TRUE(windows.createWindow(settingsSpec));
    QWidget* settings = windows.widget(QStringLiteral("settings"));
    ASSERT_TRUE(windows.setClosable(QStringLiteral("settings"), false));
    // With no hook set, the not-closable window refuses the request and stays visible.
    settings->close();
    EXPECT_TRUE(windows.exists(QStringLiteral("settings")));
    EXPECT_TRUE(settings->isVisible());

    // The application's own close is not a request.
    QSignalSpy closed(&windows, &WindowSystem::windowClosed);
    // Closing by label skips the hook, so asked stays at 2, and windowClosed fires once. The
    // widget goes through a deferred delete, so exists() turns false only after the posted deletes
    // are sent.
    ASSERT_TRUE(windows.close(QStringLiteral("main")));
    EXPECT_EQ(asked, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.exists(QStringLiteral("main")));
    EXPECT_EQ(closed.count(), 1);
}

// Keyboard focus entering a page from outside it is a page focus; moving between its controls
// is not.
TEST_F(QtWindowSystemTest, FocusEnteringAPageIsReportedOnce) {
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    // The factory keeps both line edits so the test can move focus between them.
    windows.registerPage(QStringLiteral("form.html"), [&](const WindowSpec&) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        first = new QLineEdit(page);
        second = new QLineEdit(page);
        layout->addWidget(first);
        layout->addWidget(second);
        return page;
    });
    WindowSpec def;
    def.label = QStringLiteral("form");
    def.page = QStringLiteral("form.html");
    ASSERT_TRUE(windows.createWindow(def));
    QWidget* page = windows.widget(QStringLiteral("form"));
    QSignalSpy focused(&windows, &WindowSystem::pageFocused);
    // Making the page the active window lets setFocus give the edit real focus. The hasFocus
    // assertion makes sure the count below rests on focus that actually arrived.
    page->activateWindow();
    QApplication::setActiveWindow(page);
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    ASSERT_EQ(focused.count(), 1);
    // The signal carries the label of the window whose page gained focus.
    EXPECT_EQ(focused.at(0).at(0).toString(), QStringLiteral("form"));
    second->setFocus();
    EXPECT_EQ(focused.count(), 1) << "moving inside the page is no new page focus";
}

// The windows are deleted with the window system, so nothing a page holds outlives its owner.
TEST(QtWindowSystemTeardown, WindowsGoWithTheWindowSystem) {
    // QPointer clears itself when the widget is deleted, so it can still be read after the window
    // system is gone.
    QPointer<QWidget> main;
    {
        QtWindowSystem windows;
        windows.registerPage(QStringLiteral("index.html"),
                             [](const WindowSpec&) { return new QWidget; });
        ASSERT_TRUE(windows.createWindow(mainWindowSpec()));
        main = windows.widget(QStringLiteral("main"));
        ASSERT_FALSE(main.isNull());
    }
    EXPECT_TRUE(main.isNull());
}

TEST_F(QtWindowSystemTest, FixedWindowsChangeSizeOnlyThroughSetSizeAndFreeThemForFullscreen) {
    ASSERT_TRUE(windows.createWindow(mainWindowSpec()));
    const QString main = QStringLiteral("main");
    QWidget* w = windows.widget(main);
    // Frameless first, then a new size: setSize moves a fixed window's maximum along with its
    // size, so 280x112 becomes both.
    ASSERT_TRUE(windows.setDecorations(main, false));
    ASSERT_TRUE(windows.setSize(main, QSize(280, 112)));
    EXPECT_EQ(w->size(), QSize(280, 112));
    EXPECT_EQ(w->maximumSize(), QSize(280, 112));
    ASSERT_TRUE(windows.setPosition(main, QPoint(1628, 12)));
    EXPECT_EQ(windows.innerPosition(main).value, QPoint(1628, 12));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->isVisible()) << "changing the frame keeps the window shown";

    // Full screen lifts the maximum to QWIDGETSIZE_MAX. Leaving it restores the 280x112 limit from
    // setSize, not the spec's 760x670.
    ASSERT_TRUE(windows.setFullscreen(main, true));
    EXPECT_EQ(windows.isFullscreen(main).value, true);
    EXPECT_EQ(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    ASSERT_TRUE(windows.setFullscreen(main, false));
    EXPECT_EQ(windows.isFullscreen(main).value, false);
    EXPECT_EQ(w->maximumSize(), QSize(280, 112));
}

// A window of fixed size is freed before it is asked to fill the screen (or to maximise), so that
// the window manager takes it to the full screen in one move instead of refusing the fixed size
// first and bouncing there once the limits are lifted.
TEST_F(QtWindowSystemTest, AFixedWindowIsFreedBeforeItIsAskedToFillTheScreen) {
    // Records the maximum size at the moment each window-state change arrives, and lets the event
    // through.
    struct StateWatch : QObject {
        std::vector<QSize> maximumAtChange;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::WindowStateChange) {
                maximumAtChange.push_back(static_cast<QWidget*>(watched)->maximumSize());
            }
            return false;
        }
    };
    const QString main = QStringLiteral("main");
    const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    for (const bool maximise : {false, true}) {
        SCOPED_TRACE(maximise ? "maximize" : "setFullscreen");
        ASSERT_TRUE(windows.createWindow(mainWindowSpec()));
        QWidget* w = windows.widget(main);
        ASSERT_TRUE(windows.setSize(main, QSize(280, 112)));
        ASSERT_EQ(w->maximumSize(), QSize(280, 112));
        StateWatch watch;
        w->installEventFilter(&watch);

        ASSERT_TRUE(maximise ? windows.maximize(main) : windows.setFullscreen(main, true));

        // There is exactly one state change, and at that moment the maximum was already unlimited,
        // so the limit was lifted before the state was requested.
        ASSERT_EQ(watch.maximumAtChange.size(), 1u);
        EXPECT_EQ(watch.maximumAtChange[0], unlimited);
        w->removeEventFilter(&watch);
        windows.setCloseRequestHandler(main, [] { return true; });
        // Both passes reuse the main label, so each ends by closing and flushing deferred deletes.
        // Until then the label stays taken and the next createWindow would fail.
        ASSERT_TRUE(windows.close(main));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Maximising a full-screen window sends the window manager nothing (it would take the window out
// of full-screen and back, a visible bounce); the window reads as maximised and is maximised when
// full-screen ends, unless it was unmaximised meanwhile.
TEST_F(QtWindowSystemTest, MaximisingAFullScreenWindowWaitsForFullScreenToEnd) {
    struct StateWatch : QObject {
        int changes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::WindowStateChange) ++changes;
            return false;
        }
    };
    const QString main = QStringLiteral("main");
    for (const bool unmaximiseFirst : {false, true}) {
        SCOPED_TRACE(unmaximiseFirst);
        ASSERT_TRUE(windows.createWindow(mainWindowSpec()));
        QWidget* w = windows.widget(main);
        ASSERT_TRUE(windows.setFullscreen(main, true));
        StateWatch watch;
        w->installEventFilter(&watch);

        // While no state change reaches the widget, the window reads as both maximised and
        // full-screen.
        ASSERT_TRUE(windows.maximize(main));
        EXPECT_EQ(watch.changes, 0) << "nothing asked of the window manager";
        EXPECT_EQ(windows.isMaximized(main).value, true);
        EXPECT_EQ(windows.isFullscreen(main).value, true);
        if (unmaximiseFirst) ASSERT_TRUE(windows.unmaximize(main));

        // Leaving full screen applies the remembered maximise unless unmaximize cleared it.
        // w->isMaximized checks the widget itself, not only the window system's answer.
        ASSERT_TRUE(windows.setFullscreen(main, false));
        EXPECT_EQ(windows.isFullscreen(main).value, false);
        EXPECT_EQ(windows.isMaximized(main).value, !unmaximiseFirst);
        EXPECT_EQ(w->isMaximized(), !unmaximiseFirst);
        w->removeEventFilter(&watch);
        windows.setCloseRequestHandler(main, [] { return true; });
        ASSERT_TRUE(windows.close(main));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Needs at least one screen. The first monitor has a positive width, a primary exists, and looking
// up the primary's own position finds a monitor.
TEST_F(QtWindowSystemTest, ReportsMonitors) {
    const auto monitors = windows.monitors();
    ASSERT_TRUE(monitors.ok());
    ASSERT_FALSE(monitors.value->isEmpty());
    EXPECT_GT(monitors.value->first().size.width(), 0);
    const auto primary = windows.primaryMonitor();
    ASSERT_TRUE(primary.ok());
    ASSERT_TRUE(primary.value->has_value());
    const auto at = windows.monitorAt((*primary.value)->position);
    ASSERT_TRUE(at.ok());
    EXPECT_TRUE(at.value->has_value());
}

TEST(FakeWindowSystem, FailsChosenCallsAndRecordsEveryRequest) {
    FakeWindowSystem windows;
    WindowSpec def;
    def.label = QStringLiteral("main");
    ASSERT_TRUE(windows.createWindow(def));
    // failNext fails only the next call of that method, with the given error. failAlways takes a
    // method:label key and fails that call on that window every time.
    windows.failNext(QStringLiteral("setAlwaysOnTop"), QStringLiteral("denied"));
    windows.failAlways(QStringLiteral("setFocus:main"));

    const Status first = windows.setAlwaysOnTop(QStringLiteral("main"), true);
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.error, QStringLiteral("denied"));
    EXPECT_TRUE(windows.setAlwaysOnTop(QStringLiteral("main"), true));
    EXPECT_FALSE(windows.setFocus(QStringLiteral("main")));
    EXPECT_FALSE(windows.setFocus(QStringLiteral("main")));
    // callsFor lists every request for the label in order, failed ones included, each written as
    // method(arguments).
    EXPECT_EQ(windows.callsFor(QStringLiteral("main")),
              (QStringList{"createWindow(main)", "setAlwaysOnTop(main,true)",
                           "setAlwaysOnTop(main,true)", "setFocus(main)", "setFocus(main)"}));
    // The second setAlwaysOnTop succeeded, and the stored spec shows its value.
    EXPECT_TRUE(windows.window(QStringLiteral("main"))->def.alwaysOnTop);
}

}  // namespace
