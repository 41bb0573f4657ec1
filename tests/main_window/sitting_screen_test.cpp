// The sitting screen on its own: what it shows for a view state, and which signal each of its
// controls sends.

#include "main_window/sitting_screen.h"
#include "main_window/quit_controls.h"
#include "support/element_text.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QPushButton>

using namespace quorvel;
using namespace quorvel::main_window;
using namespace quorvel::session;

namespace {

// Builds one SittingScreen without a parent and records, in order, every signal it sends, so a
// test can compare the full list of requests that a click or render produced.
class SittingScreenTest : public ::testing::Test {
protected:
    // Virtual clock handed to the screen in both of its first two constructor arguments; these
    // tests never advance it.
    quorvel::testing::VirtualTime time;
    SittingScreen screen{time, time, nullptr};
    // One entry per emitted signal, in emission order; tests clear it before each action they
    // check.
    QStringList sent;

    void SetUp() override {
        // record(name) returns a slot that appends name; only string literals are passed, so the
        // captured pointer stays valid for the whole test.
        const auto record = [this](const char* name) { return [this, name] { sent << name; }; };
        QObject::connect(&screen, &SittingScreen::startDayRequested, record("startDay"));
        QObject::connect(&screen, &SittingScreen::startBreakNowRequested, record("startBreakNow"));
        QObject::connect(&screen, &SittingScreen::statsRequested, record("stats"));
        QObject::connect(&screen, &SittingScreen::settingsRequested, record("settings"));
        QObject::connect(&screen, &SittingScreen::compactModeRequested, record("compact"));
        QObject::connect(&screen, &SittingScreen::expandRequested, record("expand"));
        // Signals with an argument append it after a prefix, e.g. legalRequested("privacy") gives
        // "legal:privacy", so the argument is checked too.
        QObject::connect(&screen, &SittingScreen::legalRequested,
                         [this](const QString& section) { sent << "legal:" + section; });
        // Quit comes from the screen's QuitControls object, not from the screen itself, so it is
        // connected there.
        QObject::connect(screen.quitControls(), &QuitControls::quitRequested,
                         [this](const QString& source) { sent << "quit:" + source; });
    }

    QString text(const char* id) { return quorvel::testing::elementText(&screen, id); }
    QWidget* el(const char* id) { return ui::requireElement<QWidget>(&screen, id); }
    // Shown as far as the screen decides: not hidden by the screen itself.
    bool shown(const char* id) { return !el(id)->isHidden(); }
};

// Sets only the model fields these tests vary; every other field keeps MainViewModel's default,
// and an empty reminder means no reminder.
MainViewModel sitting(bool started, std::int64_t remaining, bool breakAllowed, bool compact,
                      const char* reminder = "") {
    MainViewModel m;
    m.hasStartedDay = started;
    m.remainingSeconds = remaining;
    m.manualBreakStartAvailable = breakAllowed;
    m.isCompactMode = compact;
    m.upcomingBreakReminderMessage = QString::fromLatin1(reminder);
    return m;
}

// Each row is rendered on the same screen in turn, so a row also checks that nothing from the row
// before lingers.
TEST_F(SittingScreenTest, ShowsTheTextsAndControlsOfEachViewState) {
    struct Case {
        const char* name;
        MainViewModel model;
        const char* timer;
        const char* start;
        bool startEnabled;
        bool breakNow;
        bool compactStart;
        bool compactBreak;
        bool expand;
        const char* reminder;  // nullptr: hidden
    };
    // Timer texts are minutes:seconds of remainingSeconds, e.g. 3125 s is 52 min 5 s, "52:05", and
    // 61 s is "01:01"; before the day the text is "Ready: 55:00" while remainingSeconds is 0.
    const Case cases[] = {
        {"before the day", sitting(false, 0, false, false), "Ready: 55:00",
         "Start day (55 minutes)", true, false, false, false, false, nullptr},
        {"the day runs", sitting(true, 3125, false, false), "Next break in 52:05",
         "Day in progress", false, false, false, false, false, nullptr},
        {"a break may start, with a reminder", sitting(true, 61, true, false, "Break in 1 min"),
         "Next break in 01:01", "Day in progress", false, true, false, false, false,
         "Break in 1 min"},
        {"compact before the day", sitting(false, 0, false, true), "Ready: 55:00",
         "Start day (55 minutes)", true, false, true, false, true, nullptr},
        {"compact, a break may start", sitting(true, 600, true, true), "Next break in 10:00",
         "Day in progress", false, true, false, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.render(c.model);
        EXPECT_EQ(text("sitting-timer"), c.timer);
        EXPECT_EQ(text("start-btn"), c.start);
        EXPECT_EQ(el("start-btn")->isEnabled(), c.startEnabled);
        // The break-now button is expected shown and enabled together, exactly in the rows where a
        // break may start, compact ones included; in compact mode the compact break button is
        // shown as well.
        EXPECT_EQ(shown("start-break-now-btn"), c.breakNow);
        EXPECT_EQ(el("start-break-now-btn")->isEnabled(), c.breakNow);
        EXPECT_EQ(shown("compact-start-btn"), c.compactStart);
        EXPECT_EQ(shown("compact-break-btn"), c.compactBreak);
        EXPECT_EQ(el("compact-break-btn")->isEnabled(), c.compactBreak);
        EXPECT_EQ(shown("expand-btn"), c.expand);
        // In these rows compact-btn and expand-btn are opposites: compact-btn outside compact
        // mode, expand-btn inside it.
        EXPECT_EQ(shown("compact-btn"), !c.model.isCompactMode);
        EXPECT_EQ(shown("upcoming-break-reminder"), c.reminder != nullptr);
        if (c.reminder) {
            EXPECT_EQ(text("upcoming-break-reminder"), c.reminder);
        }
        // The Quit label does not change with the view state.
        EXPECT_EQ(text("stop-btn"), "Quit");
    }
}

// Renders a compact day with a break allowed and a reminder, then a break, and checks that every
// break start is hidden and disabled, the reminder is cleared and stats are hidden while
// statsEnabled is false.
TEST_F(SittingScreenTest, ABreakPutsAwayTheBreakStartsAndTheReminder) {
    screen.render(sitting(true, 30, true, true, "Break in 30 s"));
    ASSERT_TRUE(shown("compact-break-btn"));
    ASSERT_TRUE(shown("upcoming-break-reminder"));

    // During the break remainingSeconds (299) counts the break, which is why the sitting timer
    // must keep its earlier 00:30.
    MainViewModel onBreak = sitting(true, 299, false, true);
    onBreak.state = Phase::Break;
    onBreak.statsEnabled = false;
    screen.render(onBreak);
    for (const char* id : {"start-break-now-btn", "compact-break-btn", "compact-start-btn"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(shown(id));
        EXPECT_FALSE(el(id)->isEnabled());
    }
    EXPECT_FALSE(shown("upcoming-break-reminder"));
    // Hiding alone would leave the old message in the label; the text must be emptied too.
    EXPECT_TRUE(text("upcoming-break-reminder").isEmpty());
    EXPECT_FALSE(shown("open-stats-btn"));
    // The sitting countdown is left as it was: the break screen shows the break's.
    EXPECT_EQ(text("sitting-timer"), "Next break in 00:30");
}

// A click on a disabled or hidden button would prove nothing, so the model is chosen to leave
// every control shown and enabled; each click must send exactly one signal.
TEST_F(SittingScreenTest, EachControlSendsItsOwnSignal) {
    // Every control shown and enabled at once.
    screen.render(sitting(false, 0, true, true));
    // Both start buttons share startDay and both break buttons share startBreakNow; each legal
    // link passes its own section name.
    const std::pair<const char*, const char*> cases[] = {
        {"start-btn", "startDay"},
        {"compact-start-btn", "startDay"},
        {"start-break-now-btn", "startBreakNow"},
        {"compact-break-btn", "startBreakNow"},
        {"open-stats-btn", "stats"},
        {"open-settings-btn", "settings"},
        {"compact-btn", "compact"},
        {"expand-btn", "expand"},
        {"open-about-link", "legal:about"},
        {"open-privacy-link", "legal:privacy"},
        {"open-data-link", "legal:data"},
        {"open-terms-link", "legal:terms"},
        {"open-contact-link", "legal:contact"},
    };
    for (const auto& [id, expected] : cases) {
        SCOPED_TRACE(id);
        sent.clear();
        // click() emits synchronously, so sent holds everything the click caused when it returns.
        ui::requireElement<QPushButton>(&screen, id)->click();
        EXPECT_EQ(sent, QStringList{expected});
    }
    // A click on Quit is no request: only a completed hold is.
    sent.clear();
    ui::requireElement<QPushButton>(&screen, "stop-btn")->click();
    EXPECT_TRUE(sent.isEmpty());
}

// defaultFocusControl is expected to name Start before the day, Quit once the day runs, and
// nothing when Quit is disabled.
TEST_F(SittingScreenTest, TheFocusStartsAtStartThenQuit) {
    // Only this test sizes and shows the screen; the others judge visibility through isHidden
    // alone.
    screen.resize(760, 600);
    screen.show();
    screen.render(sitting(false, 0, false, false));
    EXPECT_EQ(screen.defaultFocusControl(), el("start-btn"));
    screen.render(sitting(true, 100, true, false));
    EXPECT_EQ(screen.defaultFocusControl(), el("stop-btn"));
    screen.quitControls()->setQuitEnabled(false);
    EXPECT_EQ(screen.defaultFocusControl(), nullptr);
}

}  // namespace
