// The quit controls on their own: when the hold on Quit may start, and what a completed hold
// reports.

#include "main_window/quit_controls.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

using namespace quorvel;
using namespace quorvel::main_window;
using namespace quorvel::session;

namespace {

class QuitControlsTest : public ::testing::Test {
protected:
    quorvel::testing::VirtualTime time;
    QWidget page;
    QuitControls* quit = new QuitControls(time, time, &page);
    QStringList requests;

    void SetUp() override {
        quit->placeConfirmation(&page, nullptr);
        QObject::connect(quit, &QuitControls::quitRequested,
                         [this](const QString& source) { requests << source; });
        page.resize(400, 300);
        page.show();
    }

    bool press(QEvent::Type type = QEvent::MouseButtonPress) {
        QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        return quit->handleButtonEvent(&event);
    }
};

// Five cases, and only the first starts a hold: sitting, not quitting, Quit enabled and no
// question open. Each of the others changes exactly one of those conditions.
TEST_F(QuitControlsTest, AHoldStartsOnlyWhileSittingWithQuitAvailable) {
    struct Case {
        const char* name;
        Phase state;
        bool quitting;
        bool enabled;
        bool confirmationOpen;
        bool holds;
    };
    const Case cases[] = {
        {"sitting", Phase::Sitting, false, true, false, true},
        {"during a break", Phase::Break, false, true, false, false},
        {"while quitting", Phase::Sitting, true, true, false, false},
        {"Quit disabled", Phase::Sitting, false, false, false, false},
        {"the question open", Phase::Sitting, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh model, so that phase and quitting settings from an earlier case
        // cannot carry over into the next render.
        MainViewModel model;
        model.state = c.state;
        model.isQuitting = c.quitting;
        quit->render(model);
        quit->setQuitEnabled(c.enabled);
        // The question is opened with an empty callback, only so that the controls report it as
        // open during this case.
        if (c.confirmationOpen) quit->askConfirmation({});
        ASSERT_EQ(quit->isConfirmationOpen(), c.confirmationOpen);

        requests.clear();
        // handleButtonEvent reports the press as handled in every case, including the ones where
        // no hold starts.
        EXPECT_TRUE(press()) << "a press on Quit is never a click";
        EXPECT_EQ(quit->isHolding(), c.holds);
        // Advancing one full kHoldMs completes a hold that started, which emits a single request
        // tagged with the pointer-hold source. When no hold started, nothing is emitted.
        time.advance(HoldToQuit::kHoldMs);
        EXPECT_EQ(requests,
                  c.holds ? QStringList{QuitControls::kPointerHoldSource} : QStringList{});

        // Returns to the neutral state (no hold, no question, Quit enabled), so that the next case
        // starts only from its own settings.
        quit->cancelHold();
        quit->declineConfirmation();
        quit->setQuitEnabled(true);
    }
}

// Most days nobody is asked: the question's widgets are built the first time it opens, and
// that one dialog serves every later question.
TEST_F(QuitControlsTest, TheQuestionIsBuiltWhenFirstAsked) {
    // Counts the question's overlay by object name among the page's children. That only works
    // because the confirmation was placed on the page in SetUp.
    const auto dialogs = [this] {
        return page.findChildren<QWidget*>(QStringLiteral("quit-confirm-overlay")).size();
    };
    EXPECT_EQ(dialogs(), 0);
    EXPECT_FALSE(quit->isConfirmationOpen());
    // Declining when no question is open must not build the dialog as a side effect.
    quit->declineConfirmation();  // nothing to decline
    EXPECT_EQ(dialogs(), 0);

    std::vector<bool> answers;
    for (int round = 0; round < 2; ++round) {
        // Each round records the answer passed to the callback. Declining answers false, so two
        // rounds leave two false answers and still one dialog.
        quit->askConfirmation([&answers](bool yes) { answers.push_back(yes); });
        ASSERT_TRUE(quit->isConfirmationOpen()) << "round " << round;
        EXPECT_EQ(dialogs(), 1) << "round " << round;
        EXPECT_EQ(quit->confirmElements().titleElement->text(), "Quit Quorvel?");
        quit->declineConfirmation();
        EXPECT_FALSE(quit->isConfirmationOpen());
    }
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(QuitControlsTest, ReleasingEarlyAsksNothingAndPutsTheTextBack) {
    press();
    // Halfway through the hold, the button text is whatever holdingText gives for the time elapsed
    // so far.
    time.advance(HoldToQuit::kHoldMs / 2);
    EXPECT_EQ(quit->button()->text(), HoldToQuit::holdingText(HoldToQuit::kHoldMs / 2));
    // The release arrives before kHoldMs has passed, so the hold ends without completing.
    press(QEvent::MouseButtonRelease);
    EXPECT_FALSE(quit->isHolding());
    // A further full hold length passes with no request, which shows that no countdown was left
    // running after the release.
    time.advance(HoldToQuit::kHoldMs);
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(quit->button()->text(), "Quit");
}

}  // namespace
