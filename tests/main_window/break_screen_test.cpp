// The break screen on its own: the way back to work, the quote, and where the keyboard starts.

#include "main_window/break_screen.h"
#include "support/element_text.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QPushButton>

using namespace quorvel;
using namespace quorvel::main_window;
using namespace quorvel::session;

namespace {

// The screen has no parent, and resumeRequests counts each emission of resumeRequested.
class BreakScreenTest : public ::testing::Test {
protected:
    BreakScreen screen{nullptr};
    int resumeRequests = 0;

    void SetUp() override {
        QObject::connect(&screen, &BreakScreen::resumeRequested, [this] { ++resumeRequests; });
        // The screen is shown at 900 × 700 so that its children get real geometry; the layout test
        // below starts from this width.
        screen.resize(900, 700);
        screen.show();
    }

    QString text(const char* id) { return quorvel::testing::elementText(&screen, id); }
    QWidget* el(const char* id) { return ui::requireElement<QWidget>(&screen, id); }
    // isHidden reports an explicit hide regardless of the parent's visibility, so it tells what
    // render() chose for each element.
    bool shown(const char* id) { return !el(id)->isHidden(); }

    // Builds a break model with the day started and a 300-second break. remaining drives the break
    // timer and enforced drives the minimum-break countdown.
    static MainViewModel onBreak(std::int64_t remaining, std::int64_t enforced) {
        MainViewModel m;
        m.state = Phase::Break;
        m.hasStartedDay = true;
        m.remainingSeconds = remaining;
        m.breakDurationSeconds = 300;
        m.enforcedBreakRemainingSeconds = enforced;
        return m;
    }
};

TEST_F(BreakScreenTest, ResumeWaitsForTheMinimumThenTheRoutineGate) {
    struct Case {
        const char* name;
        std::int64_t enforced;
        bool gate;
        bool attested;
        const char* resume;
        bool enabled;
    };
    // The minimum countdown outranks the routine gate. At 65 s the button reads "Resuming in
    // 01:05" and stays disabled even with the routine attested. Only at 0 does the gate decide.
    const Case cases[] = {
        {"minimum running", 65, false, false, "Resuming in 01:05", false},
        {"minimum running with the gate done", 65, true, true, "Resuming in 01:05", false},
        {"gate open", 0, true, false, "Complete one routine first", false},
        {"gate done", 0, true, true, "Resume work", true},
        {"no gate", 0, false, false, "Resume work", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainViewModel model = onBreak(240, c.enforced);
        model.strictRoutineGateRequired = c.gate;
        model.routineAttested = c.attested;
        screen.render(model);
        // 240 remaining seconds are shown as 04:00 in every case.
        EXPECT_EQ(text("break-timer"), "Break remaining: 04:00");
        EXPECT_EQ(text("break-enforced-timer"),
                  QStringLiteral("Minimum break remaining: ") + formatMinutesSeconds(c.enforced));
        EXPECT_EQ(text("resume-btn"), c.resume);
        EXPECT_EQ(el("resume-btn")->isEnabled(), c.enabled);

        resumeRequests = 0;
        // QAbstractButton::click does nothing on a disabled button, so a disabled case must leave
        // the count at 0.
        ui::requireElement<QPushButton>(&screen, "resume-btn")->click();
        EXPECT_EQ(resumeRequests, c.enabled ? 1 : 0);
    }
}

TEST_F(BreakScreenTest, TheQuoteShowsWithItsAuthorAndGoesWithTheBreak) {
    struct Case {
        const char* message;
        const char* author;
        const char* attribution;  // nullptr: hidden
    };
    // The author is shown with a "- " prefix, and only when both the message and the author are
    // non-empty.
    const Case cases[] = {
        {"Move a little.", "A. Walker", "- A. Walker"},
        {"Move a little.", "", nullptr},
        {"", "A. Walker", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " / " + c.author);
        MainViewModel model = onBreak(200, 0);
        model.breakMotivationMessage = QString::fromLatin1(c.message);
        model.breakMotivationAttribution = QString::fromLatin1(c.author);
        screen.render(model);
        // The message is hidden exactly when its text is empty.
        EXPECT_EQ(shown("break-motivation-message"), *c.message != '\0');
        EXPECT_EQ(text("break-motivation-message"), c.message);
        EXPECT_EQ(shown("break-motivation-attribution"), c.attribution != nullptr);
        if (c.attribution) {
            EXPECT_EQ(text("break-motivation-attribution"), c.attribution);
        }
    }

    MainViewModel model = onBreak(200, 0);
    model.breakMotivationMessage = QStringLiteral("Move a little.");
    model.breakMotivationAttribution = QStringLiteral("A. Walker");
    screen.render(model);
    // Rendering a default model after a quoted break must hide both lines and clear their text, so
    // the quote does not outlast the break.
    screen.render(MainViewModel{});
    EXPECT_FALSE(shown("break-motivation-message"));
    EXPECT_TRUE(text("break-motivation-message").isEmpty());
    EXPECT_FALSE(shown("break-motivation-attribution"));
    EXPECT_TRUE(text("break-motivation-attribution").isEmpty());
}

TEST_F(BreakScreenTest, TheKeyboardStartsAtResumeElseTheFirstOpenStepElseAChip) {
    // A reference to the screen's own routine widgets, used to add steps and disable chips below.
    const BreakRoutineElements& routines = screen.routineElements();
    screen.render(onBreak(200, 0));
    // With no minimum left, resume is enabled and takes the first focus.
    EXPECT_EQ(screen.defaultFocusControl(), el("resume-btn"));

    screen.render(onBreak(200, 30));
    // While the minimum runs, resume is disabled, and with no routine steps on the card the eyes
    // chip is next.
    EXPECT_EQ(screen.defaultFocusControl(), routines.eyesButton);

    // The first step is already checked, so the unchecked second one must be chosen over the chip.
    auto* done = new QCheckBox(QStringLiteral("Look away"), routines.card);
    done->setChecked(true);
    auto* open = new QCheckBox(QStringLiteral("Blink"), routines.card);
    routines.card->layout()->addWidget(done);
    routines.card->layout()->addWidget(open);
    routines.card->show();
    EXPECT_EQ(screen.defaultFocusControl(), open);

    open->setChecked(true);
    // With every step checked and the eyes chip disabled, focus falls to the hydration chip.
    routines.eyesButton->setEnabled(false);
    EXPECT_EQ(screen.defaultFocusControl(), routines.hydrationButton);
}

TEST_F(BreakScreenTest, AWideScreenSetsTheRoutinesBesideTheLead) {
    // The routines count as beside the lead when their left edge lies past the lead's horizontal
    // middle.
    const auto beside = [this] {
        return el("break-routines")->mapTo(&screen, QPoint()).x() >
               el("break-lead")->mapTo(&screen, QPoint()).x() + el("break-lead")->width() / 2;
    };
    screen.render(onBreak(200, 0));
    // processEvents lets the layout react to the render or resize before positions are read.
    QApplication::processEvents();
    EXPECT_FALSE(beside());
    // At 1400 px the routines move beside the lead; 900 px and 1000 px keep them stacked, so the
    // switch lies between 1000 and 1400.
    screen.resize(1400, 800);
    QApplication::processEvents();
    EXPECT_TRUE(beside());
    screen.resize(1000, 800);
    QApplication::processEvents();
    EXPECT_FALSE(beside());
}

}  // namespace
