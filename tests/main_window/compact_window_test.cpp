// The compact timer on its own: its steps wait for the flows before them, and a layout that
// waited gives way to what the user or the session did in the meantime.
#include <gtest/gtest.h>

#include "host/window_definitions.h"
#include "main_window/compact_window.h"
#include "support/fake_window_system.h"
#include "support/virtual_time.h"

#include <deque>

using namespace quorvel;
using quorvel::main_window::CompactWindow;

namespace {

// The label of the single window that every window-system call in these tests names.
const QString kMain = QStringLiteral("main");

// A main window of 760 × 670 at (200, 150) on one 1920 × 1080 monitor. The flows are held until
// run() lets them through, as when the window manager is still busy with an earlier one.
struct CompactScene {
    quorvel::testing::VirtualTime time;
    quorvel::testing::FakeWindowSystem windows;
    // Each flag is read by the CompactWindow through the hooks below and can be changed between
    // enter() and run().
    bool onBreak = false;
    bool compact = false;
    bool reminder = false;
    int redraws = 0;
    // Steps that CompactWindow hands to runInOrder wait here, oldest first, until run() executes
    // them.
    std::deque<CompactWindow::FlowStep> held;
    QStringList fullscreenExits;

    CompactWindow window{
        windows, time, time,
        {.isBreak = [this]() { return onBreak; },
         .isCompact = [this]() { return compact; },
         .setCompact = [this](bool on) { compact = on; },
         .isReminderShowing = [this]() { return reminder; },
         .redraw = [this]() { ++redraws; },
         .runInOrder = [this](CompactWindow::FlowStep step) { held.push_back(std::move(step)); },
         .leaveFullscreen =
             [this](const QString& context, std::function<void()> done) {
                 // Leaving fullscreen is only recorded by its context and then continues at once.
                 fullscreenExits << context;
                 done();
             }}};

    CompactScene() {
        host::WindowSpec main;
        main.label = kMain;
        main.innerSize = QSize(760, 670);
        main.position = QPoint(200, 150);
        windows.addExisting(main);
        host::Monitor monitor;
        monitor.position = QPoint(0, 0);
        monitor.size = QSize(1920, 1080);
        monitor.workArea = monitor.rect();
        windows.setMonitors({monitor});
        windows.setCurrentMonitor(kMain, monitor);
        // Calls made while setting up the scene are cleared, so the tests see only the
        // CompactWindow's own calls.
        windows.clearCalls();
    }

    void run() {
        // The queue is checked after each step, so steps that a step queues run in the same call.
        while (!held.empty()) {
            CompactWindow::FlowStep step = std::move(held.front());
            held.pop_front();
            bool finished = false;
            step([&finished]() { finished = true; });
            // Each step must call its done callback before returning, or later steps would be left
            // waiting.
            ASSERT_TRUE(finished) << "every step calls done";
        }
    }
};

TEST(CompactWindow, AHeldLayoutGivesWayToWhatHappenedMeanwhile) {
    struct Case {
        const char* name;
        std::function<void(CompactScene&)> meanwhile;
        bool laidOut;
        QSize sizeAfter;
    };
    // With nothing in between, the queued layout shrinks the window to 280 × 112. A break or a
    // leave() in between makes it skip the resize, leaving 760 × 670.
    const std::vector<Case> cases = {
        {"nothing", [](CompactScene&) {}, true, QSize(280, 112)},
        {"a break began", [](CompactScene& s) { s.onBreak = true; }, false, QSize(760, 670)},
        {"the user expanded", [](CompactScene& s) { s.window.leave(); }, false, QSize(760, 670)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompactScene s;
        s.window.enter();
        EXPECT_TRUE(s.compact) << "the flag goes up at once";
        EXPECT_EQ(s.windows.callsFor(kMain),
                  (QStringList{"isMaximized(main)", "outerPosition(main)", "innerSize(main)"}))
            << "only the full window's place is read before the layout's turn";
        EXPECT_EQ(s.redraws, 0);
        // The change happens after enter() returned but before any held step ran.
        c.meanwhile(s);
        s.run();
        EXPECT_EQ(s.windows.calls().contains("setSize(main,280x112)"), c.laidOut);
        EXPECT_EQ(s.fullscreenExits.contains("applyCompactWindowMode"), c.laidOut);
        EXPECT_EQ(s.windows.window(kMain)->size, c.sizeAfter);
        // The window redraws at least once whether or not the layout ran.
        EXPECT_GE(s.redraws, 1);
    }
}

TEST(CompactWindow, HeightFollowsTheReminderOnlyWhileSitting) {
    struct Case {
        const char* name;
        bool compact;
        bool onBreak;
        bool reminder;
        int height;
        bool expanded;
    };
    // The reminder adds 40 px (152 instead of 112) only when the window is compact and not on a
    // break.
    const std::vector<Case> cases = {
        {"compact, reminder", true, false, true, 152, true},
        {"compact, no reminder", true, false, false, 112, false},
        {"compact, break", true, true, true, 112, false},
        {"full window", false, false, true, 112, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompactScene s;
        s.compact = c.compact;
        s.onBreak = c.onBreak;
        s.reminder = c.reminder;
        s.window.adjustHeight();
        // Advancing by the full animation time lets the height reach its end value before it is
        // read.
        s.time.advance(CompactWindow::kHeightAnimationMs);
        EXPECT_EQ(s.window.height(), c.height);
        EXPECT_EQ(s.window.isReminderExpanded(), c.expanded);
        // The window is resized only in the expanded case; otherwise no 280 × 152 size is ever
        // set.
        EXPECT_EQ(s.windows.calls().contains("setSize(main,280x152)"), c.height == 152);
    }
}

}  // namespace
