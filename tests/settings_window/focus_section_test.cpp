/*
 * Checks the Focus section of the General settings page through the options-page fixture. Each
 * test opens the page with a FocusSignals value that says which busy signals the desktop offers
 * and gives a status line. Widgets are then found by object name. Clicks and committed edits are
 * checked both on the widget and in what `stored()` reads back, so the page must write each change
 * as it happens rather than on a later save. A change made through the options file object must
 * also show in the widgets without reopening the page.
 */
#include "settings_page_fixture.h"
#include "settings_window/settings_widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

// Settings › General › "Focus": the options that let a break wait for a busy user are written to
// the options file the moment they change, and a signal this desktop does not offer cannot be
// chosen.
namespace {

using namespace quorvel;
using namespace quorvel::settings_window;
using namespace quorvel::testing;

class FocusSectionTest : public OptionsPageTest {
protected:
    // The lambda captures `offered` by reference and moves it into `focus`, so the fixture must
    // run it before `openWith` returns.
    void openWith(FocusSignals offered) {
        openWithOptions([&] { focus = std::move(offered); });
    }
};

TEST_F(FocusSectionTest, ChangesAreWrittenAtOnceAndTheSectionFollowsTheFile) {
    // The three flags are in the order presenting, in a call, do-not-disturb, as the second test
    // shows. The string is expected verbatim as the detection status.
    openWith({true, true, true,
              QStringLiteral("Holding breaks while presenting, in a call or in do-not-disturb.")});
    auto* hold = find<QCheckBox>("busy-hold-input");
    auto* longest = find<NumberField>("busy-longest-hold-input");
    EXPECT_EQ(hold->text(), "Hold breaks while I'm presenting, in a call or in do-not-disturb");
    EXPECT_TRUE(hold->isChecked());
    EXPECT_EQ(longest->text(), "30");
    EXPECT_EQ(longest->accessibleName(), "Hold for at most N minutes");
    EXPECT_EQ(text("busy-detection-status"),
              "Holding breaks while presenting, in a call or in do-not-disturb.");

    struct Box {
        const char* id;
        const char* key;
    };
    // Each box is clicked off and then on, and the stored key must follow each single click.
    for (const Box& b : {Box{"busy-presenting-input", "busy/presenting"},
                         Box{"busy-in-call-input", "busy/inCall"},
                         Box{"busy-dnd-input", "busy/doNotDisturb"}}) {
        SCOPED_TRACE(b.id);
        auto* box = find<QCheckBox>(b.id);
        EXPECT_TRUE(box->isChecked());
        box->click();
        EXPECT_EQ(stored(b.key), false);
        box->click();
        EXPECT_EQ(stored(b.key), true);
    }

    // With holding off, both the limit field and the signal boxes are disabled. Turning holding
    // back on must re-enable the limit.
    hold->click();
    EXPECT_EQ(stored("busy/holdBreaks"), false);
    EXPECT_FALSE(longest->isEnabled()) << "nothing to choose with the option off";
    EXPECT_FALSE(find<QCheckBox>("busy-in-call-input")->isEnabled());
    hold->click();
    EXPECT_TRUE(longest->isEnabled());

    // Typed values are kept within 5 to 120 and written when committed.
    struct Case {
        const char* typed;
        int minutes;
    };
    // Worked cases: "2" is below the range and becomes 5, and "500" becomes 120. The cases run in
    // order, so "soon", which is no number, is expected to leave the 120 that the "500" case set.
    for (const Case& c : {Case{"45", 45}, Case{"2", 5}, Case{"500", 120}, Case{"soon", 120}}) {
        SCOPED_TRACE(c.typed);
        longest->setFocus();
        longest->selectAll();
        QTest::keyClicks(longest, QString::fromLatin1(c.typed));
        // After each commit, the file object, the stored key and the field text must all agree on
        // the clamped value.
        longest->commitEdit();
        EXPECT_EQ(file->longestHoldMinutes(), c.minutes);
        EXPECT_EQ(stored("busy/longestHoldMinutes").toInt(), c.minutes);
        EXPECT_EQ(longest->text(), QString::number(c.minutes));
    }

    // A change made elsewhere shows at once.
    ASSERT_TRUE(file->setHoldWhenBusy(false));
    EXPECT_FALSE(hold->isChecked());
}

TEST_F(FocusSectionTest, ASignalTheDesktopDoesNotOfferCannotBeChosen) {
    // Only the in-call signal is offered. Presenting and do-not-disturb must come up disabled,
    // unchecked and carrying the tooltip.
    openWith({false, true, false, QStringLiteral("Holding breaks while in a call.")});
    auto* presenting = find<QCheckBox>("busy-presenting-input");
    auto* dnd = find<QCheckBox>("busy-dnd-input");
    auto* call = find<QCheckBox>("busy-in-call-input");
    for (QCheckBox* box : {presenting, dnd}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(box->toolTip(), "This desktop does not tell this.");
    }
    EXPECT_TRUE(call->isEnabled());
    EXPECT_TRUE(call->isChecked());
    EXPECT_EQ(text("busy-detection-status"), "Holding breaks while in a call.");
    // The choice in the file is kept for a desktop that offers the signal.
    EXPECT_TRUE(file->holdWhilePresenting());
}

}  // namespace
