/*
 * Tests the page shown for a window still to come, built from the window's spec and a
 * FakeWindowSystem that keeps each window's state. The title label shows the spec's title, the
 * spec's query sets a theme property on the page, and the back button closes this window and
 * brings main back to the front. Child widgets are found by object name.
 */
#include "ui_common/placeholder_page.h"

#include "support/fake_window_system.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

using namespace quorvel;
using quorvel::ui::PlaceholderPage;

// The page of a window still to come: its title, the theme of its address, and the way back.
TEST(PlaceholderPage, ShowsItsTitleAndGoesBackToMain) {
    quorvel::testing::FakeWindowSystem windows;
    host::WindowSpec main;
    main.label = QStringLiteral("main");
    windows.addExisting(main);
    // Main starts minimised so that the test can see the back button restore it.
    windows.window(QStringLiteral("main"))->minimized = true;
    host::WindowSpec def;
    def.label = QStringLiteral("stats");
    def.title = QStringLiteral("Quorvel Stats");
    // "theme=dark" sets the theme-dark property; the settings spec below has no query and gets
    // theme-light.
    def.query = QStringLiteral("theme=dark");
    windows.addExisting(def);

    PlaceholderPage page(windows, def);
    auto* title = page.findChild<QLabel*>(QStringLiteral("aux-page-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Quorvel Stats"));
    EXPECT_TRUE(page.property("theme-dark").toBool());

    auto* back = page.findChild<QPushButton*>(QStringLiteral("back-to-main-btn"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("Back to main"));
    // The click acts at once: stats is gone, and main is restored and focused before the next
    // check.
    back->click();
    EXPECT_FALSE(windows.exists(QStringLiteral("stats")));
    EXPECT_FALSE(windows.window(QStringLiteral("main"))->minimized);
    EXPECT_TRUE(windows.window(QStringLiteral("main"))->focused);

    host::WindowSpec settings;
    settings.label = QStringLiteral("settings");
    settings.title = QStringLiteral("Settings");
    PlaceholderPage light(windows, settings);
    EXPECT_TRUE(light.property("theme-light").toBool());
}
