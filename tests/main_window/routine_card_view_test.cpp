// The "Guided routines" section as the break screen draws it: its widgets, names and states,
// the controls handing the user's actions to the player, and the keyboard focus through redraws.

#include "main_window/routine_card_view.h"
#include "main_window/routine_image_view.h"

#include "support/element_text.h"
#include "support/routine_fakes.h"
#include "support/virtual_time.h"
#include "ui_common/class_flag.h"
#include "ui_common/require_element.h"
#include "ui_common/vector_image.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace quorvel;
using namespace quorvel::main_window;
using quorvel::testing::kEyesGuidance;
using quorvel::testing::kLookAway;

namespace {

// The fixture drives a real MainWindow on virtual time, using a fake session and recorders for
// feedback cues and opened links. The player and the card view are built later, by makeView, so
// that a test can choose relaxed mode and the image root first.
class RoutineCardViewTest : public ::testing::Test {
protected:
    // The clock starts at a fixed instant, so times that depend on the clock come out the same on
    // every run.
    quorvel::testing::VirtualTime time{1'766'048'400'000};
    quorvel::testing::FakeSession session;
    quorvel::testing::RecordingFeedback feedback;
    quorvel::testing::RecordingOpener opener;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<guidance::RoutinePlayer> player;
    std::unique_ptr<RoutineCardView> view;

    void SetUp() override {
        window = std::make_unique<MainWindow>(time, time, MainWindowActions{});
        window->resize(1280, 900);
        // Whenever the fake session asks for a redraw, the fixture renders the whole window again,
        // the same way the tests do themselves.
        session.onRender = [this]() { render(); };
    }

    // The view is built from the window's routine elements and from the player, so it must be
    // destroyed before either of them. The player goes before the window.
    void TearDown() override {
        view.reset();
        player.reset();
        window.reset();
    }

    // relaxed and root are passed to routineServices. The default root ":" is Qt's resource root,
    // and the image test passes a temporary directory instead. The decorator and the section
    // renderer make the window's own renders apply the routine gate and draw the card, as well as
    // the fixture's renders.
    void makeView(bool relaxed = true, QString root = QStringLiteral(":")) {
        player = std::make_unique<guidance::RoutinePlayer>(
            quorvel::testing::routineServices(time, session, feedback, opener, relaxed, root));
        view = std::make_unique<RoutineCardView>(window->routineElements(), *player);
        window->setViewModelDecorator(
            [this](MainViewModel& m) { decorateWithRoutineGate(*player, m); });
        window->setSectionRenderer([this](const MainViewModel& m) { view->render(m); });
        render();
    }

    // Builds a minimal model: the day has started, the phase follows session.inBreak, the
    // durations are fixed and the preferences come from the session. The gate is applied here as
    // well, because window->render is called directly.
    void render() {
        MainViewModel m;
        m.hasStartedDay = true;
        m.state = session.inBreak ? Phase::Break : Phase::Sitting;
        m.remainingSeconds = 200;
        m.breakDurationSeconds = 300;
        m.preferences = session.prefs;
        decorateWithRoutineGate(*player, m);
        window->render(m);
    }

    template <typename T = QWidget>
    T* el(const char* id) {
        // requireElement finds the element by id under the window and returns it as T.
        return ui::requireElement<T>(window.get(), QString::fromLatin1(id));
    }
    QString text(const char* id) { return quorvel::testing::elementText(window.get(), id); }
    QString status() { return text("break-routine-status"); }

    // The step items of the card, in order.
    QList<QWidget*> stepItems() {
        // Only direct children with the step-item flag count, so widgets nested inside an item are
        // not counted as extra steps.
        QList<QWidget*> items;
        for (QWidget* w : el("break-routine-steps")
                              ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (ui::hasClassFlag(w, "break-routine-step-item")) items << w;
        }
        return items;
    }
    QCheckBox* checkbox(const char* stepId) {
        // Steps are matched by their data-step-id property. When no box matches, the test is
        // marked failed and null is returned.
        for (auto* box : el("break-routine-steps")->findChildren<QCheckBox*>()) {
            if (box->property("data-step-id").toString() == QLatin1String(stepId)) return box;
        }
        ADD_FAILURE() << "no check box for " << stepId;
        return nullptr;
    }
    QPushButton* timerButton(const char* stepId) {
        // Unlike checkbox, a missing timer is not a failure: some steps, blink among them, have no
        // timer, and the tests check for null directly.
        for (auto* button : el("break-routine-steps")->findChildren<QPushButton*>()) {
            if (button->property("data-step-timer-step-id").toString() == QLatin1String(stepId)) {
                return button;
            }
        }
        return nullptr;
    }
    // The hint is taken to be the first label under the timer's parent widget.
    QLabel* hintOf(QPushButton* timer) { return timer->parentWidget()->findChild<QLabel*>(); }
    QWidget* itemOf(QWidget* inside) {
        // Walks up from the given widget to the nearest ancestor flagged as a step item, or
        // returns null if there is none.
        for (QWidget* w = inside; w; w = w->parentWidget()) {
            if (ui::hasClassFlag(w, "break-routine-step-item")) return w;
        }
        return nullptr;
    }
    QLabel* stepTextOf(QCheckBox* box) {
        for (auto* label : box->parentWidget()->findChildren<QLabel*>()) {
            if (ui::hasClassFlag(label, "break-routine-step-text")) return label;
        }
        return nullptr;
    }
    void finishProbes() {
        // Runs whatever is due on the virtual clock forty times, so that work scheduled by a
        // click, and work that work schedules in turn, has run before the assertions.
        for (int i = 0; i < 40; ++i) time.runDue();
    }
    void tickAllAndComplete() {
        // Ticks all three eyes steps, which enables the complete button, and then completes the
        // routine.
        for (const char* id : {"look-away", "blink", "shoulders"}) checkbox(id)->click();
        el<QPushButton>("break-routine-complete-btn")->click();
    }
};

// Before a choice, and again once the selection is cleared, the card is hidden and empty.
TEST_F(RoutineCardViewTest, WithoutAChosenRoutineTheCardIsHiddenAndEmpty) {
    makeView();
    // The second round runs after a routine has been chosen, completed, cleared and reset. It
    // checks that no trace of that routine is left, the completion pulse included.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before any choice" : "after clearing a choice");
        // With no routine chosen, the status shows the generic prompt rather than any routine's
        // guidance.
        EXPECT_EQ(status(), QStringLiteral("Pick one routine to get a guided prompt."));
        EXPECT_TRUE(el("break-routine-card")->isHidden());
        EXPECT_FALSE(ui::hasClassFlag(el("break-routine-card"), "is-complete-pulse"));
        EXPECT_EQ(text("break-routine-open-link-btn"), QStringLiteral("Open guide"));
        EXPECT_TRUE(el("break-routine-open-link-btn")->isHidden());
        EXPECT_EQ(text("break-routine-complete-btn"), QStringLiteral("Mark routine complete"));
        EXPECT_FALSE(el("break-routine-complete-btn")->isEnabled());
        EXPECT_FALSE(el("break-routine-image-prev-btn")->isEnabled());
        EXPECT_FALSE(el("break-routine-image-next-btn")->isEnabled());
        // With nothing chosen, the image's source property is empty and the image position text is
        // blank.
        EXPECT_TRUE(el("break-routine-image")->property("source").toString().isEmpty());
        EXPECT_TRUE(text("break-routine-image-position").isEmpty());
        EXPECT_TRUE(text("break-routine-title").isEmpty());
        EXPECT_TRUE(text("break-routine-progress").isEmpty());
        EXPECT_TRUE(stepItems().isEmpty());
        EXPECT_TRUE(el("break-routine-gate")->isHidden());
        EXPECT_FALSE(ui::hasClassFlag(el("routine-eyes-btn"), "is-active"));

        el<QPushButton>("routine-eyes-btn")->click();
        tickAllAndComplete();
        // Clearing the selection alone is not enough here: progress is reset too, before the
        // redraw.
        player->clearRoutineSelection();
        player->resetRoutineProgress();
        render();
    }
}

TEST_F(RoutineCardViewTest, TheChosenRoutineIsDrawnWithItsNamesAndStates) {
    makeView();
    el<QPushButton>("routine-eyes-btn")->click();
    finishProbes();

    // The status combines the routine's title with its guidance text.
    EXPECT_EQ(status(), QStringLiteral("Eyes reset: ") + kEyesGuidance);
    EXPECT_TRUE(ui::hasClassFlag(el("routine-eyes-btn"), "is-active"));
    EXPECT_FALSE(ui::hasClassFlag(el("routine-hydration-btn"), "is-active"));
    EXPECT_FALSE(ui::hasClassFlag(el("routine-mobility-btn"), "is-active"));
    EXPECT_FALSE(el("break-routine-card")->isHidden());
    EXPECT_EQ(text("break-routine-title"), QStringLiteral("Eyes reset"));
    EXPECT_EQ(text("break-routine-meta"), QStringLiteral("About 1 minute"));
    EXPECT_EQ(text("break-routine-summary"),
              QStringLiteral("Relieve digital eye strain with a quick 20-20-20 reset."));
    EXPECT_EQ(text("break-routine-open-link-btn"), QStringLiteral("Why 20-20-20 works"));
    EXPECT_FALSE(el("break-routine-open-link-btn")->isHidden());
    EXPECT_EQ(text("break-routine-complete-btn"), QStringLiteral("Complete Eyes reset"));
    EXPECT_FALSE(el("break-routine-complete-btn")->isEnabled());
    // No steps are checked yet, which is why the complete button above is disabled.
    EXPECT_EQ(text("break-routine-progress"),
              QStringLiteral("0/3 steps checked. Check all steps before completion."));

    EXPECT_FALSE(el("break-routine-media")->isHidden());
    EXPECT_FALSE(el("break-routine-image")->isHidden());
    // The source property holds the picture's path under the chosen root, here the resource root.
    EXPECT_EQ(el("break-routine-image")->property("source").toString(),
              QStringLiteral("/images/routines/eyes-reset.svg"));
    // The vector picture is drawn through its module.
    EXPECT_TRUE(static_cast<RoutineImageView*>(el("break-routine-image"))->hasPicture());
    EXPECT_TRUE(ui::vectorImageModuleLoaded());
    EXPECT_EQ(el("break-routine-image")->accessibleName(),
              QStringLiteral("Eyes reset movement image 1"));
    // With only one image, both navigation buttons stay disabled while still carrying their
    // accessible names.
    EXPECT_EQ(text("break-routine-image-position"), QStringLiteral("Image 1 of 1"));
    EXPECT_EQ(el("break-routine-image-prev-btn")->accessibleName(),
              QStringLiteral("Show previous routine image"));
    EXPECT_EQ(el("break-routine-image-next-btn")->accessibleName(),
              QStringLiteral("Show next routine image"));
    EXPECT_FALSE(el("break-routine-image-prev-btn")->isEnabled());
    EXPECT_FALSE(el("break-routine-image-next-btn")->isEnabled());

    // Three step items. look-away has a 20-second timer, blink has none (so null is returned), and
    // shoulders has a 10-second timer.
    ASSERT_EQ(stepItems().size(), 3);
    EXPECT_EQ(checkbox("look-away")->accessibleName(), kLookAway);
    EXPECT_EQ(stepTextOf(checkbox("look-away"))->text(), kLookAway);
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Start 20s"));
    EXPECT_EQ(timerButton("look-away")->accessibleName(),
              QStringLiteral("Start timer for step: ") + kLookAway);
    EXPECT_EQ(hintOf(timerButton("look-away"))->text(), QStringLiteral("Timed guidance."));
    EXPECT_EQ(timerButton("blink"), nullptr);
    EXPECT_EQ(timerButton("shoulders")->text(), QStringLiteral("Start 10s"));

    // Hydration has neither image nor guide.
    el<QPushButton>("routine-hydration-btn")->click();
    // Switching routines clears every image field and puts the guide button back to its default
    // text, hidden.
    finishProbes();
    EXPECT_TRUE(ui::hasClassFlag(el("routine-hydration-btn"), "is-active"));
    EXPECT_FALSE(ui::hasClassFlag(el("routine-eyes-btn"), "is-active"));
    EXPECT_TRUE(el("break-routine-media")->isHidden());
    EXPECT_TRUE(el("break-routine-image")->isHidden());
    EXPECT_TRUE(el("break-routine-image")->property("source").toString().isEmpty());
    EXPECT_TRUE(el("break-routine-image")->accessibleName().isEmpty());
    EXPECT_TRUE(text("break-routine-image-position").isEmpty());
    EXPECT_TRUE(el("break-routine-open-link-btn")->isHidden());
    EXPECT_EQ(text("break-routine-open-link-btn"), QStringLiteral("Open guide"));
}

TEST_F(RoutineCardViewTest, CheckBoxesCountEveryChangeOnceAndDropRefusedOnes) {
    makeView();
    el<QPushButton>("routine-eyes-btn")->click();
    // The first tick is an ordinary click on the box.
    checkbox("look-away")->click();
    // Clicking a step's text ticks its box, as a label around both would.
    QLabel* blinkText = stepTextOf(checkbox("blink"));
    ASSERT_NE(blinkText, nullptr);
    // A press and a release are sent straight to the step's label, at local point (2,2) and its
    // global mapping, so no real pointer is needed.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2),
                      blinkText->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                        blinkText->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(blinkText, &press);
    QApplication::sendEvent(blinkText, &release);
    EXPECT_TRUE(checkbox("blink")->isChecked());

    // Two of the three steps are now checked: one by clicking the box and one by clicking the
    // label.
    EXPECT_EQ(text("break-routine-progress"),
              QStringLiteral("2/3 steps checked. Check all steps before completion."));
    EXPECT_TRUE(ui::hasClassFlag(itemOf(checkbox("blink")), "is-checked"));
    EXPECT_FALSE(ui::hasClassFlag(itemOf(checkbox("shoulders")), "is-checked"));
    // Only the item just ticked gets is-pulse, and the flag is gone once 800 ms of virtual time
    // have passed.
    EXPECT_TRUE(ui::hasClassFlag(itemOf(checkbox("blink")), "is-pulse"));
    time.advance(800);
    EXPECT_FALSE(ui::hasClassFlag(itemOf(checkbox("blink")), "is-pulse"));

    // Assistive technology toggles the box without a click; that counts the same.
    checkbox("shoulders")->toggle();
    // The third tick came from toggle(), not a click, and it still enables completion.
    EXPECT_TRUE(el("break-routine-complete-btn")->isEnabled());
    EXPECT_EQ(feedback.cues.size(), 4u) << "one cue per tick, none for redraws";
    // The hint of a timed step that was ticked by hand reads as completed, even though its timer
    // never ran.
    EXPECT_EQ(hintOf(timerButton("shoulders"))->text(), QStringLiteral("Step completed."));

    // Outside a break the player refuses the change, and the box shows it.
    session.inBreak = false;
    // The session is now outside a break, so the player refuses the untick. The box is redrawn as
    // checked, and the player still holds blink exactly once.
    checkbox("blink")->click();
    EXPECT_TRUE(checkbox("blink")->isChecked());
    EXPECT_EQ(player->tickedSteps("routines.eyes").count("blink"), 1u);
}

TEST_F(RoutineCardViewTest, TimerAndCompleteButtonsOperateThePlayer) {
    makeView();
    el<QPushButton>("routine-eyes-btn")->click();
    // Starting the timer switches the button's text and accessible name from start to running and
    // stop, and the hint now promises an automatic check.
    timerButton("look-away")->click();
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Running 20s"));
    EXPECT_EQ(timerButton("look-away")->accessibleName(),
              QStringLiteral("Stop timer for step: ") + kLookAway);
    EXPECT_EQ(hintOf(timerButton("look-away"))->text(),
              QStringLiteral("Auto-checks when timer ends."));
    // After 1 s the button reads 19s. Another 19 s makes 20 s in all, which ticks the step and
    // returns the button to its start label.
    time.advance(1000);
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Running 19s"));
    time.advance(19'000);
    EXPECT_TRUE(checkbox("look-away")->isChecked());
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Start 20s"));
    EXPECT_EQ(hintOf(timerButton("look-away"))->text(), QStringLiteral("Step completed."));

    checkbox("blink")->click();
    checkbox("shoulders")->click();
    el<QPushButton>("break-routine-complete-btn")->click();
    // Completing the routine reports one completion, with the id "eyes", to the session.
    EXPECT_EQ(session.completions, (std::vector<std::string>{"eyes"}));
    EXPECT_EQ(status(), QStringLiteral("Eyes reset: Eyes reset completed for this break."));
    EXPECT_EQ(text("break-routine-complete-btn"), QStringLiteral("Routine completed"));
    EXPECT_FALSE(el("break-routine-complete-btn")->isEnabled());
    // Once the routine is complete, the boxes, the timers and the complete button are all
    // disabled.
    EXPECT_FALSE(checkbox("blink")->isEnabled());
    EXPECT_FALSE(timerButton("look-away")->isEnabled());
    EXPECT_TRUE(text("break-routine-progress").startsWith(QStringLiteral("Completed at ")));
    EXPECT_TRUE(ui::hasClassFlag(el("break-routine-card"), "is-complete-pulse"));
    // The completion pulse lasts 900 ms: the flag is still set at 899 ms and cleared at exactly
    // 900.
    time.advance(899);
    EXPECT_TRUE(ui::hasClassFlag(el("break-routine-card"), "is-complete-pulse"));
    time.advance(1);
    EXPECT_FALSE(ui::hasClassFlag(el("break-routine-card"), "is-complete-pulse"));
}

TEST_F(RoutineCardViewTest, ImageAndGuideButtonsOperateThePlayer) {
    // Two small PNG files are written under images/routines/eyes-reset in a temporary root.
    // Passing that root to makeView gives the eyes routine two images instead of its single
    // resource picture.
    QTemporaryDir root;
    for (const char* name : {"1.png", "2.png"}) {
        const QString path =
            root.path() + QStringLiteral("/images/routines/eyes-reset/") + QLatin1String(name);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path));
    }
    makeView(true, root.path());
    el<QPushButton>("routine-eyes-btn")->click();
    finishProbes();
    // On the first of two images, only the next button is enabled. On the last image the enabled
    // states swap.
    EXPECT_EQ(text("break-routine-image-position"), QStringLiteral("Image 1 of 2"));
    EXPECT_FALSE(el("break-routine-image-prev-btn")->isEnabled());
    EXPECT_TRUE(el("break-routine-image-next-btn")->isEnabled());

    el<QPushButton>("break-routine-image-next-btn")->click();
    EXPECT_EQ(text("break-routine-image-position"), QStringLiteral("Image 2 of 2"));
    // The source is the image's path relative to the chosen root, not the temporary directory's
    // full path.
    EXPECT_EQ(el("break-routine-image")->property("source").toString(),
              QStringLiteral("/images/routines/eyes-reset/2.png"));
    EXPECT_EQ(el("break-routine-image")->accessibleName(),
              QStringLiteral("Eyes reset movement image 2"));
    EXPECT_TRUE(el("break-routine-image-prev-btn")->isEnabled());
    EXPECT_FALSE(el("break-routine-image-next-btn")->isEnabled());

    el<QPushButton>("break-routine-image-prev-btn")->click();
    EXPECT_EQ(text("break-routine-image-position"), QStringLiteral("Image 1 of 2"));

    el<QPushButton>("break-routine-open-link-btn")->click();
    // The guide button opens exactly one URL, and its path is checked.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0].path(),
              QStringLiteral("/eye-health/tips-prevention/computer-usage"));
}

TEST_F(RoutineCardViewTest, TheStrictGateHoldsResumeWorkUntilARoutineIsCompleted) {
    struct Case {
        bool relaxed;
        bool strict;
        bool inBreak;
        bool gate;
    };
    // A gate appears only in the last case: a player that is not relaxed, with strict mode on,
    // during a break. Turning off any one of those conditions means no gate.
    for (const Case c : {Case{true, true, true, false}, Case{false, false, true, false},
                         Case{false, true, false, false}, Case{false, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "relaxed " << c.relaxed << " strict " << c.strict
                                          << " break " << c.inBreak);
        session.prefs.strictMode = c.strict;
        session.inBreak = c.inBreak;
        // The old view refers to the old window's elements, so it is dropped before the window is
        // replaced. makeView then builds a new player and view for the case.
        view.reset();
        window = std::make_unique<MainWindow>(time, time, MainWindowActions{});
        window->resize(1280, 900);
        makeView(c.relaxed);
        EXPECT_EQ(el("break-routine-gate")->isHidden(), !c.gate);
        // The resume button's text is checked only during a break. It reads as a request to finish
        // a routine while the gate holds.
        if (c.inBreak) {
            EXPECT_EQ(text("resume-btn"), c.gate ? QStringLiteral("Complete one routine first")
                                                 : QStringLiteral("Resume work"));
        }
    }

    // The window from the last case, which has the gate, is what the rest of the test uses.
    ASSERT_FALSE(el("break-routine-gate")->isHidden());
    EXPECT_EQ(text("break-routine-gate-status"),
              QStringLiteral(
                  "Strict mode: select a routine, complete its checklist, then mark it complete."));
    EXPECT_FALSE(el("resume-btn")->isEnabled());

    el<QPushButton>("routine-hydration-btn")->click();
    // Choosing a routine changes the gate's message from selecting a routine to finishing this
    // one.
    EXPECT_EQ(text("break-routine-gate-status"),
              QStringLiteral(
                  "Strict mode: finish this routine and mark it complete before resuming work."));
    for (const char* id : {"water", "stand", "breath"}) checkbox(id)->click();
    EXPECT_FALSE(el("resume-btn")->isEnabled()) << "ticks alone do not satisfy the gate";

    el<QPushButton>("break-routine-complete-btn")->click();
    // Only marking the routine complete lifts the gate. The status then reports the time the
    // completion was confirmed, and resume is enabled.
    EXPECT_TRUE(text("break-routine-gate-status")
                    .startsWith(QStringLiteral("Routine completion confirmed at ")));
    EXPECT_TRUE(el("resume-btn")->isEnabled());
    EXPECT_EQ(text("resume-btn"), QStringLiteral("Resume work"));

    // A new break starts the gate over.
    player->clearRoutineSelection();
    player->resetRoutineProgress();
    render();
    // Clearing the selection and resetting progress closes the gate again, just as a new break
    // starts over.
    EXPECT_FALSE(el("resume-btn")->isEnabled());

    // Out of the break the gate line is emptied.
    session.inBreak = false;
    // Leaving the break hides the gate and also empties its status text.
    render();
    EXPECT_TRUE(el("break-routine-gate")->isHidden());
    EXPECT_TRUE(text("break-routine-gate-status").isEmpty());
}

// Redraws (ticks of a step timer, ticking a box) update the checklist in place, so the control
// holding the keyboard keeps it; only showing another routine replaces the checklist.
TEST_F(RoutineCardViewTest, RedrawsKeepTheFocusedStepAndOnlyAnotherRoutineRebuildsIt) {
    makeView();
    // The window is shown and made active so that keyboard focus can be given to a widget and read
    // back.
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    el<QPushButton>("routine-eyes-btn")->click();
    // QPointer turns null if the widget is deleted, which is how the test tells an in-place update
    // from a rebuild.
    QPointer<QCheckBox> blink = checkbox("blink");
    QPointer<QPushButton> lookAwayTimer = timerButton("look-away");
    lookAwayTimer->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), lookAwayTimer.data());

    // The timer runs for 3 s, blink is ticked, and 1 s more passes: 20 − 4 = 16 seconds are shown.
    // The same widgets survive all three redraws, and the timer keeps the focus.
    lookAwayTimer->click();
    time.advance(3000);
    blink->click();
    time.advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(timerButton("look-away"), lookAwayTimer.data());
    EXPECT_EQ(checkbox("blink"), blink.data());
    EXPECT_EQ(QApplication::focusWidget(), lookAwayTimer.data());
    EXPECT_EQ(lookAwayTimer->text(), QStringLiteral("Running 16s"));

    // Unticking blink while blink has the focus leaves the focus on blink.
    blink->setFocus(Qt::TabFocusReason);
    blink->click();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), blink.data());
    EXPECT_FALSE(blink->isChecked());

    // Choosing another routine deletes the old step widgets, so both pointers become null, and a
    // new three-step checklist is built.
    el<QPushButton>("routine-mobility-btn")->click();
    EXPECT_TRUE(blink.isNull()) << "another routine brings its own checklist";
    EXPECT_TRUE(lookAwayTimer.isNull());
    EXPECT_EQ(stepItems().size(), 3);
}

}  // namespace
