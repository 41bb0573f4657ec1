/*
 * Checks presentTray, which turns a main view model into the tray's icon, tooltip and start-break
 * flag, over one table of phases and countdowns. Each row fills a fresh model and compares all
 * three outputs.
 */
#include "main_window/tray_rules.h"

#include <gtest/gtest.h>

using namespace quorvel::main_window;

namespace {

TEST(TrayRules, TheTooltipFollowsThePhaseAndTheCountdown) {
    struct Case {
        const char* label;
        Phase state;
        bool started;
        std::int64_t remaining;
        bool manualBreak;
        TrayView::Icon icon;
        const char* toolTip;
        bool startBreak;
    };
    // Tooltips show minutes:seconds with no hours, e.g. 754 s is "12:34" and 7200 s is "120:00".
    // Before the day the tooltip is just "Ready" even with 3300 s set. In this table, start-break
    // is enabled only while sitting with a manual break available, and never during a break.
    const std::vector<Case> cases = {
        {"before the day", Phase::Sitting, false, 3300, false, TrayView::Icon::Ready, "Ready", false},
        {"sitting", Phase::Sitting, true, 754, false, TrayView::Icon::Sitting, "Next break in 12:34", false},
        {"near the end", Phase::Sitting, true, 59, true, TrayView::Icon::Sitting, "Next break in 00:59", true},
        {"long interval", Phase::Sitting, true, 7200, false, TrayView::Icon::Sitting, "Next break in 120:00", false},
        {"break", Phase::Break, true, 65, true, TrayView::Icon::Break, "Break remaining: 01:05", false},
    };
    for (const Case& c : cases) {
        // A fresh model per row, so every field the row does not set keeps its default.
        MainViewModel model;
        model.state = c.state;
        model.hasStartedDay = c.started;
        model.remainingSeconds = c.remaining;
        model.manualBreakStartAvailable = c.manualBreak;
        const TrayView view = presentTray(model);
        EXPECT_EQ(view.icon, c.icon) << c.label;
        EXPECT_EQ(view.toolTip, QLatin1String(c.toolTip)) << c.label;
        EXPECT_EQ(view.startBreakEnabled, c.startBreak) << c.label;
    }
}

}  // namespace
