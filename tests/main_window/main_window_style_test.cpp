#include "main_window_fixture.h"

namespace quorvel::testing {
namespace {

bool holdsDarkRules(const QWidget& window) {
    return window.styleSheet().contains(QStringLiteral("[dark-surface=\"true\"]"));
}

// The page's rules for dark colours are in its sheet exactly while the dark colours are in
// force: not for the light theme, nor for the compact timer, which stays light in the dark
// theme; and the page is styled by the rules in force at each step.
TEST_F(MainWindowTest, TheRulesForDarkColoursAreInTheSheetOnlyWhileInForce) {
    const auto cardIsDark = [this] {
        QApplication::processEvents();
        auto* card = el("sitting-timer-card");
        return lightness(card->grab().toImage(), 14, card->height() / 2) < 90;
    };
    EXPECT_FALSE(holdsDarkRules(*window));
    EXPECT_FALSE(cardIsDark());

    MainViewModel dark = started();
    dark.preferences.appTheme = "dark";
    window->render(dark);
    EXPECT_TRUE(holdsDarkRules(*window));
    EXPECT_TRUE(cardIsDark());

    MainViewModel compact = dark;
    compact.isCompactMode = true;
    window->render(compact);
    EXPECT_FALSE(holdsDarkRules(*window));

    window->render(dark);
    EXPECT_TRUE(holdsDarkRules(*window));
    EXPECT_TRUE(cardIsDark());
    window->render(started());
    EXPECT_FALSE(holdsDarkRules(*window));
    EXPECT_FALSE(cardIsDark());
}

// A window not shown yet has some of its parts styled already (those laid out while it was
// built); a change to the dark theme before it is shown reaches them too.
TEST_F(MainWindowTest, TheDarkThemeReachesAWindowNotShownYet) {
    MainWindow fresh(time, time, actions());
    fresh.resize(760, 670);
    auto* card = ui::requireElement<QWidget>(&fresh, QStringLiteral("sitting-timer-card"));
    auto* timer = ui::requireElement<QWidget>(&fresh, QStringLiteral("sitting-timer"));
    ASSERT_FALSE(fresh.testAttribute(Qt::WA_WState_Polished));
    ASSERT_TRUE(timer->testAttribute(Qt::WA_WState_Polished));

    MainViewModel dark = started();
    dark.preferences.appTheme = "dark";
    fresh.render(dark);
    EXPECT_LT(lightness(card->grab().toImage(), 14, card->height() / 2), 90);
    EXPECT_EQ(timer->palette().color(QPalette::WindowText).name(), "#f8fafc");
}

}  // namespace
}  // namespace quorvel::testing
