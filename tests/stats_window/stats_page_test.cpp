/*
 * Tests the statistics page over a temporary data folder, a virtual clock and a recorder of what
 * reaches the main window. Each test writes a state file, then open() builds a document owner for
 * the run, a page bound to it and a bridge client, and loads the owner once. The page draws from
 * that owner rather than from the file, so saves through the owner reach an open page once
 * settle() drains the bridge. Reset requests are seen only as messages to the main window, counted
 * in resetRequests. The tests check label texts, the theme, the confirm dialog, Escape handling
 * and accessible names.
 */
#include "stats_window/stats_page.h"
#include "host/host_commands.h"
#include "support/accessibility_tree.h"
#include "support/fake_window_system.h"
#include "support/state_file.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"
#include "support/window_host.h"
#include "ui_common/widget_kit.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::stats_window;
using namespace quorvel::testing;

namespace {

// A statistics page over a temporary data folder, a virtual clock (a Wednesday noon in
// Berlin) and a recorder of what the main window receives.
struct StatsPageTest : WindowHostTest {
    StatsPageTest() : WindowHostTest(QStringLiteral("stats"), 1'765'969'200'000) {}

    // The context object for the bus listener, tying the callback to the fixture's lifetime.
    QObject context;
    int resetRequests = 0;
    // The run's holder of the document; open() starts a new run unless told to keep it.
    std::unique_ptr<session::DocumentOwner> document;
    std::unique_ptr<StatsPage> page;

    void SetUp() override {
        bus.listen(QStringLiteral("main"), QStringLiteral("stats-reset-requested"), &context,
                   [this](const model::Json&) { ++resetRequests; });
    }
    void TearDown() override { page.reset(); }
    void writeState(const std::string& text) { writeStateFile(env.statePath(), text); }
    void settle() { settleBridge(bridge); }
    void newRun() {
        // The page is given *document, so it is destroyed before that owner is replaced.
        page.reset();
        document = std::make_unique<session::DocumentOwner>(
            host::BridgeClient(&bridge, QStringLiteral("main")), clock);
    }
    void open(const QString& query = {}, bool sameRun = false) {
        host::WindowSpec def;
        def.label = QStringLiteral("stats");
        def.query = query;
        // The held document is kept only when sameRun is asked and one exists. Otherwise each open
        // starts a fresh run, whose load reads the file again.
        if (!sameRun || !document) newRun();
        page.reset();
        page = std::make_unique<StatsPage>(
            StatsServices{windowSystem, host::BridgeClient(&bridge, def.label), *document, &bus,
                          clock},
            def);
        document->load();  // the run's start-up read (nothing when the document is held)
        page->resize(760, 800);
        // Drains the bridge so that replies and pushed updates reach the page before the test
        // reads labels.
        settle();
    }
    QString text(const char* id) {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(id));
        EXPECT_NE(label, nullptr) << id;
        // A missing label records a failure and yields an empty string, so a wrong id fails the
        // test instead of crashing it.
        return label ? label->text() : QString();
    }
};

// 4 breaks started and 2 completed give 50% adherence. Eyes has the fewest completions, 1, and is
// shown as the skipped routine "Eyes reset".
constexpr char kTwoBreaks[] = R"({"preferences": {}, "stats": {
    "totalBreaksStarted": 4, "totalBreaksCompleted": 2,
    "routineCompletions": {"eyes": 1, "hydration": 5, "mobility": 3}}})";

TEST_F(StatsPageTest, ShowsPlaceholdersThenTheStoredRecord) {
    writeState(kTwoBreaks);
    open();
    EXPECT_EQ(page->activeTab(), "overview");
    EXPECT_EQ(text("stats-breaks-count"), "4");
    EXPECT_EQ(text("stats-breaks-completed"), "2");
    EXPECT_EQ(text("stats-analytics-adherence"), "50%");
    EXPECT_EQ(text("stats-coach-skipped-routine"), "Eyes reset");
    EXPECT_EQ(text("stats-routine-hydration"), "5");
    EXPECT_TRUE(text("stats-updated-at").startsWith(QStringLiteral("Updated: ")));
    EXPECT_NE(text("stats-updated-at"), "Updated: --");
}

TEST_F(StatsPageTest, FollowsTheDocumentOwnersStatisticsAndThemeLive) {
    writeState(R"({"preferences": {"appTheme": "light"}})");
    open(QStringLiteral("theme=dark"));
    EXPECT_FALSE(page->isDark()) << "the stored theme wins over the address";
    // The engine's next save point, with a break credited and the theme changed meanwhile.
    model::StateDocument running = document->document();
    running.stats.totalBreaksStarted = 9;
    running.stats.totalBreaksCompleted = 9;
    running.preferences.appTheme = "dark";
    document->save(running);
    settle();
    EXPECT_EQ(text("stats-breaks-count"), "9");
    EXPECT_TRUE(page->isDark());
}

// Opening the window reads nothing: it draws what the process holds, even when the file on disk
// says otherwise.
TEST_F(StatsPageTest, OpensOnTheHeldDocumentWithoutReadingTheFile) {
    writeState(kTwoBreaks);
    newRun();
    document->load();
    settle();
    ASSERT_TRUE(document->isLoaded());
    // The file now says 40 breaks and the dark theme. The page still shows 4 and the light theme
    // from the document held since the run's first load.
    writeState(R"({"preferences": {"appTheme": "dark"}, "stats": {"totalBreaksStarted": 40}})");
    open({}, /*sameRun=*/true);
    EXPECT_EQ(text("stats-breaks-count"), "4");
    EXPECT_FALSE(page->isDark());
}

// The weekly goals' bars sit on the page's own surface: in the dark theme their empty part is a
// dark tone, not a near-white strip.
TEST_F(StatsPageTest, TheWeeklyGoalBarsTrackFollowsTheTheme) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        page.reset();
        writeState(dark ? R"({"preferences": {"appTheme": "dark"}})"
                        : R"({"preferences": {"appTheme": "light"}})");
        open();
        ASSERT_EQ(page->isDark(), dark);
        for (const char* id : {"stats-week-breaks-fill", "stats-week-routines-fill"}) {
            auto* fill = page->findChild<ui::ProgressStrip*>(QString::fromLatin1(id));
            ASSERT_NE(fill, nullptr) << id;
            // At fraction 0 the whole strip is track. Sampling x 100 of a 200 px strip at half
            // height reads the track colour alone.
            fill->setFraction(0);  // nothing done yet this week: all track
            fill->resize(200, fill->height());
            const QColor track = fill->grab().toImage().pixelColor(100, fill->height() / 2);
            if (dark) {
                EXPECT_LT(track.lightnessF(), 0.35) << id << " " << track.name().toStdString();
            } else {
                EXPECT_GT(track.lightnessF(), 0.8) << id << " " << track.name().toStdString();
            }
        }
    }
}

TEST_F(StatsPageTest, ConfirmedResetEmptiesAtOnceAndAsksTheMainWindow) {
    writeState(kTwoBreaks);
    open();
    page->requestReset();
    ASSERT_TRUE(ui::ConfirmDialog::isOpen(page->confirmElements()));
    EXPECT_EQ(text("stats-confirm-title"), "Reset all stats?");
    // Cancel closes the dialog with no reset: the counts stay and no message is sent.
    page->confirmElements().cancelButton->click();
    settle();
    EXPECT_EQ(text("stats-breaks-count"), "4") << "cancelling changes nothing";
    EXPECT_EQ(resetRequests, 0);

    page->requestReset();
    page->confirmElements().confirmButton->click();
    // Confirming empties the page's labels immediately. The request to the main window is
    // delivered only on the following settle.
    EXPECT_EQ(text("stats-breaks-count"), "0") << "emptied before any answer";
    EXPECT_EQ(text("stats-coach-skipped-routine"), "No data");
    settle();
    EXPECT_EQ(resetRequests, 1);
    // Once the request is sent, the reset button is enabled again.
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("reset-stats-btn"))->isEnabled());
}

TEST_F(StatsPageTest, EscapeClosesTheOpenDialogFirstThenTheWindow) {
    writeState(kTwoBreaks);
    open();
    showActive(page.get());
    page->requestReset();
    ASSERT_TRUE(ui::ConfirmDialog::isOpen(page->confirmElements()));

    // Escape on the dialog's cancel button closes only the dialog. It neither hides the page nor
    // sends a reset.
    QTest::keyClick(page->confirmElements().cancelButton, Qt::Key_Escape);
    EXPECT_FALSE(ui::ConfirmDialog::isOpen(page->confirmElements()));
    EXPECT_TRUE(page->isVisible()) << "the first Escape belongs to the dialog";
    settle();
    EXPECT_EQ(resetRequests, 0);

    // With no dialog open, Escape on a page element closes the window, and still no reset is
    // requested.
    QTest::keyClick(page->findChild<QPushButton*>(QStringLiteral("stats-tab-overview")),
                    Qt::Key_Escape);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(resetRequests, 0);
}

TEST_F(StatsPageTest, EveryFocusableElementIsNamedAndScrollAreasTakeNoTabStops) {
    writeState(kTwoBreaks);
    open();
    // Both helpers return offending elements as lists. An empty join means every focusable element
    // has a name and no scroll area is a tab stop.
    EXPECT_EQ(unnamedFocusableElements(page.get()).join(u'\n').toStdString(), "");
    EXPECT_EQ(scrollAreasTakingTabStops(page.get()).join(u' ').toStdString(), "");
}

}  // namespace
