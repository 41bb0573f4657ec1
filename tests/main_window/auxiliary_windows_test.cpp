// The settings, statistics and information windows on their own: they read the session as it
// stands at each request, and the defaults before one is attached.

#include "main_window/auxiliary_windows.h"
#include "support/fake_window_system.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

using namespace quorvel;
using namespace quorvel::main_window;
using quorvel::testing::FakeWindowSystem;

namespace {

TEST(AuxiliaryWindows, FollowTheSessionAsItStandsAtEachRequest) {
    FakeWindowSystem windows;
    host::EventBus bus{&windows};
    SessionAccess session;  // none attached yet
    AuxiliaryWindows auxiliary(windows, &bus, session);

    auxiliary.openStatsWindow();
    QCoreApplication::processEvents();
    ASSERT_NE(windows.window(QStringLiteral("stats")), nullptr);
    EXPECT_EQ(windows.window(QStringLiteral("stats"))->def.query, "theme=light");

    // The session attached later is the one read.
    model::Preferences preferences;
    preferences.appTheme = "dark";
    session.preferences = [&]() -> const model::Preferences& { return preferences; };

    auxiliary.openLegalWindow(QStringLiteral("data"));
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.window(QStringLiteral("legal"))->def.query, "theme=dark");
    EXPECT_EQ(windows.window(QStringLiteral("legal"))->def.fragment, "data");

    auxiliary.closeSettingsWindow();
    EXPECT_TRUE(windows.callsFor(QStringLiteral("settings")).isEmpty())
        << "closing a settings window that is not open asks nothing";
    auxiliary.openSettingsWindow();
    auxiliary.closeSettingsWindow();
    EXPECT_FALSE(windows.exists(QStringLiteral("settings")));
}

}  // namespace
