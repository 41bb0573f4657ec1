/*
 * Tests returnToMainWindow, which wires a button so that a click disables it, makes this window
 * closable, closes it, then restores main. Main is unminimised only if it is minimised, shown only
 * if it is hidden, and then focused. FakeWindowSystem records each call as text such as
 * "close(stats)" and can fail the next call of a given name; LogCapture collects lines tagged with
 * the source. A failed close stops the flow and enables the button again; any other failed step is
 * logged and the steps after it still run.
 */
#include "ui_common/return_to_main_window.h"
#include "host/logging.h"
#include "support/fake_window_system.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <memory>
#include "qt_printers.h"

namespace quorvel::ui {
namespace {

using testing::FakeWindowSystem;

// Only the label is set; the other spec fields keep their defaults.
host::WindowSpec specFor(const QString& label) {
    host::WindowSpec def;
    def.label = label;
    return def;
}

// A "stats" window whose "Back to main" button is wired, and a main window that is minimised
// and hidden behind it.
class ReturnToMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { arrange(QStringLiteral("stats"), QStringLiteral("stats")); }

    // withMain lets a caller arrange a window with no main window behind it.
    void arrange(const QString& label, const QString& source, bool withMain = true) {
        if (withMain) {
            windows.addExisting(specFor(QStringLiteral("main")));
            FakeWindowSystem::Window* main = windows.window(QStringLiteral("main"));
            main->minimized = true;
            main->visible = false;
        }
        windows.addExisting(specFor(label));
        windows.window(label)->visible = true;
        button = std::make_unique<QPushButton>(QStringLiteral("Back to main"));
        // Wiring happens once here; every click after this runs the whole flow.
        returnToMainWindow(
            {.button = button.get(), .windows = windows, .thisLabel = label, .source = source});
        // The calls made while arranging are cleared, so the expected lists start at the click.
        windows.clearCalls();
    }

    FakeWindowSystem windows;
    std::unique_ptr<QPushButton> button;
};

TEST_F(ReturnToMainWindowTest, ClosesThisWindowThenRestoresShowsAndFocusesMain) {
    button->click();

    // This window is closed before main is touched, and each state query comes just before the
    // change it decides on.
    EXPECT_EQ(windows.calls(),
              (QStringList{"setClosable(stats,true)", "close(stats)", "isMinimized(main)",
                           "unminimize(main)", "isVisible(main)", "show(main)", "setFocus(main)"}));
    EXPECT_FALSE(windows.exists(QStringLiteral("stats")));
    const FakeWindowSystem::Window* main = windows.window(QStringLiteral("main"));
    EXPECT_FALSE(main->minimized);
    EXPECT_TRUE(main->visible);
    EXPECT_TRUE(main->focused);
    // The button stays disabled after a successful return, so a second click cannot repeat the
    // flow.
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(ReturnToMainWindowTest, MainAlreadyOnScreenIsOnlyFocused) {
    // Main already on screen makes both queries answer no, so only the focus request is made.
    windows.window(QStringLiteral("main"))->minimized = false;
    windows.window(QStringLiteral("main"))->visible = true;

    button->click();

    EXPECT_EQ(windows.callsFor(QStringLiteral("main")),
              (QStringList{"isMinimized(main)", "isVisible(main)", "setFocus(main)"}));
}

TEST_F(ReturnToMainWindowTest, FailedCloseLeavesMainAloneAndEnablesTheButtonAgain) {
    windows.failNext(QStringLiteral("close"));
    host::LogCapture log;

    button->click();

    // A count of one shows the failure is logged exactly once.
    EXPECT_EQ(log.count(QStringLiteral("[stats] close to main failed")), 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(windows.exists(QStringLiteral("stats")));
    const QStringList calls = windows.calls();
    // Nothing runs after the failed close: main stays minimised and no main call is made.
    EXPECT_EQ(calls.last(), QStringLiteral("close(stats)"));
    EXPECT_TRUE(windows.window(QStringLiteral("main"))->minimized);

    // The user can try again.
    button->click();
    // failNext affects one call only, so the second click closes stats and focuses main.
    EXPECT_FALSE(windows.exists(QStringLiteral("stats")));
    EXPECT_TRUE(windows.window(QStringLiteral("main"))->focused);
}

// Every other failed step is logged under the window's own tag and the steps after it still run.
TEST_F(ReturnToMainWindowTest, OtherFailuresAreLoggedAndTheFlowGoesOn) {
    struct Case {
        const char* failing;
        const char* line;
    };
    // isMinimized and unminimize share one message, as do isVisible and show.
    const Case cases[] = {
        {"setClosable", "[settings] failed to set window closable: boom"},
        {"isMinimized", "[settings] failed to restore main window minimize state: boom"},
        {"unminimize", "[settings] failed to restore main window minimize state: boom"},
        {"isVisible", "[settings] failed to restore main window visibility: boom"},
        {"show", "[settings] failed to restore main window visibility: boom"},
        {"setFocus", "[settings] failed to focus main window: boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // A fresh window system per case keeps one case's failure and calls out of the next.
        FakeWindowSystem local;
        host::WindowSpec main = specFor(QStringLiteral("main"));
        local.addExisting(main);
        local.window(QStringLiteral("main"))->minimized = true;
        local.window(QStringLiteral("main"))->visible = false;
        local.addExisting(specFor(QStringLiteral("settings")));
        QPushButton back;
        returnToMainWindow({.button = &back,
                            .windows = local,
                            .thisLabel = QStringLiteral("settings"),
                            .source = QStringLiteral("settings")});
        // The failure is set after wiring, so it hits the call made during the click.
        local.failNext(QString::fromLatin1(c.failing));
        host::LogCapture log;

        back.click();

        EXPECT_EQ(log.lines(), QStringList{QString::fromLatin1(c.line)});
        EXPECT_FALSE(local.exists(QStringLiteral("settings")));
        // Even after a failed step the button stays disabled, as after a clean return.
        EXPECT_FALSE(back.isEnabled());
        // The focus request is made whatever failed before it.
        EXPECT_EQ(local.calls().last(), QStringLiteral("setFocus(main)"));
    }
}

// With no main window the flow logs that main is missing and still closes this window.
TEST_F(ReturnToMainWindowTest, WithoutMainWindowThisWindowStillCloses) {
    FakeWindowSystem local;
    local.addExisting(specFor(QStringLiteral("legal")));
    QPushButton back;
    returnToMainWindow({.button = &back,
                        .windows = local,
                        .thisLabel = QStringLiteral("legal"),
                        .source = QStringLiteral("legal")});
    host::LogCapture log;

    back.click();

    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[legal] failed to find main window")});
    // No call names main, so the flow stops after the close.
    EXPECT_EQ(local.calls(), (QStringList{"setClosable(legal,true)", "close(legal)"}));
}

TEST_F(ReturnToMainWindowTest, ButtonDestroyedWithItsWindowDoesNotStopTheFlow) {
    // The button is deleted when stats closes, as it would be if its window owned it; the test
    // checks that main is still shown and focused after that.
    QObject::connect(&windows, &host::WindowSystem::windowClosed, [this](const QString& label) {
        if (label == QStringLiteral("stats")) button.reset();
    });
    // QPointer becomes null when the button is deleted, so the click goes through it and the
    // deletion can be checked without a dangling pointer.
    QPointer<QPushButton> watched = button.get();

    watched->click();

    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(windows.window(QStringLiteral("main"))->focused);
    EXPECT_TRUE(windows.window(QStringLiteral("main"))->visible);
}

}  // namespace
}  // namespace quorvel::ui
