// The "Guided routines" section of the break screen, driven on a virtual clock.

#include "main_window/routine_player.h"

#include "host/logging.h"
#include "session/break_planner.h"
#include "support/element_text.h"
#include "support/virtual_time.h"
#include "ui_common/class_flag.h"
#include "ui_common/require_element.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace quorvel;
using namespace quorvel::main_window;
using namespace quorvel::session;

namespace {

// Expected guidance of the eyes routine. The status line is checked as "Eyes reset: " plus this
// text, so its wording must match what the player produces character for character.
const QString kEyesGuidance = QStringLiteral(
    "Follow 20-20-20: look 20 feet away for 20 seconds, blink slowly 5 times, then roll "
    "shoulders once.");
const QString kMobilityGuidance = QStringLiteral(
    "Do 6 shoulder rolls each side, 8 bodyweight calf raises, and a 20-second hamstring stretch.");
const QString kHydrationGuidance = QStringLiteral(
    "Drink a full glass of water now, stand while drinking, and take 3 deep breaths before "
    "returning.");
// Text of the look-away step. It is reused in the timer button's accessible name, in the spoken
// timer lines and in the status shown after the timer ends.
const QString kLookAway = QStringLiteral("Look 20 feet away for 20 seconds.");

// Session double. inBreak answers isBreak() and also picks the Phase in the fixture's render().
// completions keeps every stats key passed to recordRoutineCompletion, in order. requestRender
// forwards to onRender.
struct FakeSession : RoutineSession {
    bool inBreak = true;
    model::Preferences prefs{};
    std::vector<std::string> completions;
    // Stays empty until SetUp wires it to the fixture's render(), so a render request made before
    // then does nothing.
    std::function<void()> onRender;
    bool isBreak() const override { return inBreak; }
    const model::Preferences& preferences() const override { return prefs; }
    void recordRoutineCompletion(const std::string& statsKey) override {
        completions.push_back(statsKey);
    }
    void requestRender() override {
        if (onRender) onRender();
    }
};

// Feedback double that records calls instead of playing sound. A cue is kept as its sound name and
// volume only; the preferences argument is dropped.
struct RecordingFeedback : RoutineFeedback {
    struct Cue {
        std::string sound;
        int volume;
        // The defaulted equality lets EXPECT_EQ compare whole cue vectors, and lets std::count
        // find a given cue.
        bool operator==(const Cue&) const = default;
    };
    std::vector<Cue> cues;
    QStringList spoken;
    // Runs in parallel with spoken: entry i is the volume multiplier that was passed with
    // spoken[i].
    std::vector<double> spokenVolumes;
    void playCue(const model::Preferences&, const std::string& sound, int volume) override {
        cues.push_back({sound, volume});
    }
    void speak(const QString& text, double volumeMultiplier) override {
        spoken << text;
        spokenVolumes.push_back(volumeMultiplier);
    }
};

// Link opener double. Every URL is recorded whether or not the open succeeds, and succeed sets the
// return value so a test can drive the failure path.
struct RecordingOpener : host::UrlOpener {
    bool succeed = true;
    QList<QUrl> opened;
    bool openUrl(const QUrl& url) override {
        opened << url;
        return succeed;
    }
};

// Builds a MainWindow and a RoutinePlayer wired to the recording doubles above. The player only
// runs its timers when the test moves the virtual clock.
class RoutinePlayerTest : public ::testing::Test {
protected:
    // One VirtualTime object serves as both the scheduler and the clock. Timers fire only when the
    // test advances time or runs due tasks, so boundaries such as 799 ms against 800 ms can be
    // checked exactly.
    quorvel::testing::VirtualTime time{1'766'048'400'000};
    FakeSession session;
    RecordingFeedback feedback;
    RecordingOpener opener;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RoutinePlayer> player;
    // Every path handed to the image probe, in call order, including probes made through a
    // caller-supplied fake.
    QStringList probed;
    // Counts render() calls, both the fixture's own calls and the requests the player routes back
    // through the session, so a test can check that a no-op caused no redraw.
    int renders = 0;

    void SetUp() override {
        window = std::make_unique<MainWindow>(time, time, MainWindowActions{});
        window->resize(1280, 900);
        // The player's render requests now go through the same render() the tests call, so the
        // view model is rebuilt and decorated every time.
        session.onRender = [this]() { render(); };
    }

    void TearDown() override {
        // The player is destroyed before the window whose routine elements it was built over.
        player.reset();
        window.reset();
    }

    // A player over the compiled-in images unless told otherwise; every probe is recorded.
    void makePlayer(bool relaxed = true, ImageProbe probe = {}, QString root = QStringLiteral(":")) {
        // Only the services assigned below are set on the player; anything else keeps its default.
        RoutinePlayer::Services services;
        services.scheduler = &time;
        services.clock = &time;
        services.session = &session;
        services.feedback = &feedback;
        services.links = &opener;
        services.imageRoot = root;
        services.relaxedEnforcement = relaxed;
        // An empty probe defaults to imageProbeUnder(root). The wrapper logs each path into probed
        // and then defers to the inner probe, so probing is visible even with a fake.
        ImageProbe inner = probe ? probe : imageProbeUnder(root);
        services.probeImage = [this, inner](const QString& path) {
            probed << path;
            return inner(path);
        };
        player = std::make_unique<RoutinePlayer>(window->routineElements(), std::move(services));
        // Both hooks go to the player: the decorator fills player state into each view model, and
        // the section renderer draws the routine section.
        window->setViewModelDecorator([this](MainViewModel& m) { player->decorate(m); });
        window->setSectionRenderer([this](const MainViewModel& m) { player->render(m); });
        // Draws once so the initial, unselected card state can be checked right after
        // construction.
        render();
    }

    // Rebuilds a full view model from scratch on every call. The day has started, remaining time
    // is 200 s of a 300 s break, and Phase comes from session.inBreak. Preferences are copied on
    // each call, so a change to session.prefs shows on the next render.
    void render() {
        ++renders;
        MainViewModel m;
        m.hasStartedDay = true;
        m.state = session.inBreak ? Phase::Break : Phase::Sitting;
        m.remainingSeconds = 200;
        m.breakDurationSeconds = 300;
        m.preferences = session.prefs;
        // Decorates explicitly before window->render, so the routine fields are filled in even on
        // this direct path.
        player->decorate(m);
        window->render(m);
    }

    template <typename T = QWidget>
    T* el(const char* id) {
        // Fetches the element with this id, typed as T, from under the window.
        return ui::requireElement<T>(window.get(), QString::fromLatin1(id));
    }
    QString text(const char* id) { return quorvel::testing::elementText(window.get(), id); }
    QString status() { return text("break-routine-status"); }

    // The step items of the card, in order.
    QList<QWidget*> stepItems() {
        QList<QWidget*> items;
        for (QWidget* w : el("break-routine-steps")->findChildren<QWidget*>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            if (ui::hasClassFlag(w, "break-routine-step-item")) items << w;
        }
        return items;
    }
    // Finds a step's check box by its data-step-id property. A miss adds a non-fatal test failure
    // and returns nullptr.
    QCheckBox* checkbox(const char* stepId) {
        for (auto* box : el("break-routine-steps")->findChildren<QCheckBox*>()) {
            if (box->property("data-step-id").toString() == QLatin1String(stepId)) return box;
        }
        ADD_FAILURE() << "no check box for " << stepId;
        return nullptr;
    }
    // Returns nullptr quietly when no button is tagged with the step id. The eyes test relies on
    // this to show that "blink" has no timer.
    QPushButton* timerButton(const char* stepId) {
        for (auto* button : el("break-routine-steps")->findChildren<QPushButton*>()) {
            if (button->property("data-step-timer-step-id").toString() ==
                QLatin1String(stepId)) {
                return button;
            }
        }
        return nullptr;
    }
    // The hint is the first QLabel under the timer button's parent, so it is tied to the layout
    // that groups the two together.
    QLabel* hintOf(QPushButton* timer) {
        return timer->parentWidget()->findChild<QLabel*>();
    }
    // Walks up the parent chain to the enclosing step item, which is where the is-checked and
    // is-pulse flags are set.
    QWidget* itemOf(QWidget* inside) {
        for (QWidget* w = inside; w; w = w->parentWidget()) {
            if (ui::hasClassFlag(w, "break-routine-step-item")) return w;
        }
        return nullptr;
    }
    // Clicks each check box in turn. Every click that ticks a step plays one progress cue.
    void tickAll(const std::vector<const char*>& ids) {
        for (const char* id : ids) checkbox(id)->click();
    }
    // Lets a started gallery probe run to its end.
    void finishProbes() {
        // Forty rounds of runDue without moving the clock. Work already due can run, but step
        // timers and pulses that need time to pass stay pending.
        for (int i = 0; i < 40; ++i) time.runDue();
    }
};

// ---- choosing a routine ----------------------------------------------------------------------

TEST_F(RoutinePlayerTest, BeforeAnyChoiceTheCardIsHiddenAndReset) {
    // Right after construction nothing is selected: the card is hidden, every control is disabled
    // or blank, and the gate is hidden.
    makePlayer();
    EXPECT_EQ(status(), QStringLiteral("Pick one routine to get a guided prompt."));
    EXPECT_TRUE(el("break-routine-card")->isHidden());
    EXPECT_EQ(text("break-routine-open-link-btn"), QStringLiteral("Open guide"));
    EXPECT_TRUE(el("break-routine-open-link-btn")->isHidden());
    EXPECT_EQ(text("break-routine-complete-btn"), QStringLiteral("Mark routine complete"));
    EXPECT_FALSE(el("break-routine-complete-btn")->isEnabled());
    EXPECT_FALSE(el("break-routine-image-prev-btn")->isEnabled());
    EXPECT_FALSE(el("break-routine-image-next-btn")->isEnabled());
    EXPECT_TRUE(text("break-routine-image-position").isEmpty());
    EXPECT_TRUE(text("break-routine-title").isEmpty());
    EXPECT_TRUE(stepItems().isEmpty());
    EXPECT_TRUE(el("break-routine-gate")->isHidden());
}

// The compiled-in resource root is probed here. The eyes gallery folder has no numbered images, so
// the single static SVG is shown as image 1 of 1.
TEST_F(RoutinePlayerTest, ChoosingEyesResetFillsTheCardAndPlaysItsSelectionCue) {
    makePlayer();
    el<QPushButton>("routine-eyes-btn")->click();
    // Lets the gallery probe that started on selection finish before the media area is checked.
    finishProbes();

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
    EXPECT_EQ(text("break-routine-progress"),
              QStringLiteral("0/3 steps checked. Check all steps before completion."));

    // The empty gallery folder falls back to the illustration.
    EXPECT_FALSE(el("break-routine-media")->isHidden());
    // The image source is a path relative to the image root, not a resolved file path.
    EXPECT_EQ(el("break-routine-image")->property("source").toString(),
              QStringLiteral("/images/routines/eyes-reset.svg"));
    EXPECT_EQ(el("break-routine-image")->accessibleName(),
              QStringLiteral("Eyes reset movement image 1"));
    EXPECT_EQ(text("break-routine-image-position"), QStringLiteral("Image 1 of 1"));
    EXPECT_FALSE(el("break-routine-image-prev-btn")->isEnabled());
    EXPECT_FALSE(el("break-routine-image-next-btn")->isEnabled());

    ASSERT_EQ(stepItems().size(), 3);
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Start 20s"));
    EXPECT_EQ(timerButton("look-away")->accessibleName(),
              QStringLiteral("Start timer for step: ") + kLookAway);
    EXPECT_EQ(hintOf(timerButton("look-away"))->text(), QStringLiteral("Timed guidance."));
    // Blink is an untimed step, so no timer button carries its id.
    EXPECT_EQ(timerButton("blink"), nullptr);
    EXPECT_EQ(timerButton("shoulders")->text(), QStringLiteral("Start 10s"));

    // Only the selection cue has played: soft-chime at volume 30.
    EXPECT_EQ(feedback.cues, (std::vector<RecordingFeedback::Cue>{{"soft-chime", 30}}));
}

// Hydration has no static image and no guide link, and choosing it plays no selection cue. The
// media area is hidden rather than showing an empty frame.
TEST_F(RoutinePlayerTest, HydrationHasNoImageNoLinkAndNoSelectionCue) {
    makePlayer();
    el<QPushButton>("routine-hydration-btn")->click();
    finishProbes();
    EXPECT_TRUE(el("break-routine-media")->isHidden());
    EXPECT_TRUE(el("break-routine-image")->isHidden());
    EXPECT_TRUE(el("break-routine-image")->property("source").toString().isEmpty());
    EXPECT_TRUE(text("break-routine-image-position").isEmpty());
    EXPECT_TRUE(el("break-routine-open-link-btn")->isHidden());
    EXPECT_EQ(text("break-routine-meta"), QStringLiteral("About 1 minute"));
    EXPECT_TRUE(feedback.cues.empty());
}

// inBreak is cleared and then rendered, so the player sees the sitting phase before the calls.
// Every call below is then ignored: nothing is selected or probed, no cue plays, and no timer is
// scheduled.
TEST_F(RoutinePlayerTest, NothingHappensOutsideABreak) {
    makePlayer();
    session.inBreak = false;
    render();
    player->selectRoutine("routines.eyes");
    player->completeRoutine();
    player->toggleStepTimer("look-away");
    EXPECT_FALSE(player->activeRoutineKey().has_value());
    EXPECT_EQ(player->statusText(), QString());
    EXPECT_TRUE(feedback.cues.empty());
    EXPECT_TRUE(probed.isEmpty());
    EXPECT_EQ(time.pendingTimers(), 0);
}

// ---- the checklist ---------------------------------------------------------------------------

TEST_F(RoutinePlayerTest, TheChecklistMustBeCompleteBeforeTheRoutineCanBe) {
    // Two of the three eyes steps ticked gives "2/3". The complete button stays disabled, and
    // calling completeRoutine anyway only sets a status message.
    makePlayer();
    player->selectRoutine("routines.eyes");
    tickAll({"look-away", "blink"});

    EXPECT_EQ(text("break-routine-progress"),
              QStringLiteral("2/3 steps checked. Check all steps before completion."));
    EXPECT_FALSE(el("break-routine-complete-btn")->isEnabled());
    player->completeRoutine();
    EXPECT_EQ(status(),
              QStringLiteral("Eyes reset: Finish all checklist steps before marking routine "
                             "complete."));
    EXPECT_TRUE(session.completions.empty());

    // Each new tick plays the progress cue; the ticked items are marked.
    EXPECT_EQ(feedback.cues, (std::vector<RecordingFeedback::Cue>{
                                 {"soft-chime", 30}, {"single-ping", 24}, {"single-ping", 24}}));
    EXPECT_TRUE(ui::hasClassFlag(itemOf(checkbox("blink")), "is-checked"));
    EXPECT_FALSE(ui::hasClassFlag(itemOf(checkbox("shoulders")), "is-checked"));

    // Assistive technology toggles the box without a click; that counts the same.
    checkbox("shoulders")->toggle();
    EXPECT_TRUE(el("break-routine-complete-btn")->isEnabled());
    // Four cues: one chime plus three pings. Redraws caused by the ticks add none.
    EXPECT_EQ(feedback.cues.size(), 4u) << "one cue per tick, none for redraws";
    EXPECT_EQ(hintOf(timerButton("shoulders"))->text(), QStringLiteral("Step completed."));
}

// The pulse id is "routineKey:stepId". The pulse is still set at 799 ms and cleared at exactly 800
// ms, after which the item loses its is-pulse flag.
TEST_F(RoutinePlayerTest, TickingPulsesTheStepForEightHundredMilliseconds) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    checkbox("blink")->click();
    EXPECT_EQ(player->stepPulseId(), QStringLiteral("routines.eyes:blink"));
    EXPECT_TRUE(ui::hasClassFlag(itemOf(checkbox("blink")), "is-pulse"));
    time.advance(799);
    EXPECT_TRUE(ui::hasClassFlag(itemOf(checkbox("blink")), "is-pulse"));
    time.advance(1);
    EXPECT_TRUE(player->stepPulseId().isEmpty());
    EXPECT_FALSE(ui::hasClassFlag(itemOf(checkbox("blink")), "is-pulse"));

    // Unticking clears a running pulse and plays nothing.
    checkbox("look-away")->click();
    const auto cuesBefore = feedback.cues.size();
    checkbox("look-away")->click();
    EXPECT_TRUE(player->stepPulseId().isEmpty());
    EXPECT_EQ(feedback.cues.size(), cuesBefore);
    EXPECT_EQ(player->tickedSteps("routines.eyes"), (std::set<std::string>{"blink"}));
}

// With no routine selected, ticks and timers are dropped. Hydration has no "blink" or "nope" step,
// so those are dropped too. Completing with nothing selected sets "Select a routine first."
TEST_F(RoutinePlayerTest, UnknownStepsAndUnselectedRoutinesAreIgnored) {
    makePlayer();
    player->setStepChecked("blink", true);
    player->toggleStepTimer("look-away");
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());
    EXPECT_FALSE(player->stepTimer().has_value());

    player->selectRoutine("routines.hydration");
    player->setStepChecked("blink", true);
    player->toggleStepTimer("nope");
    EXPECT_TRUE(player->tickedSteps("routines.hydration").empty());
    EXPECT_FALSE(player->stepTimer().has_value());

    player->completeRoutine();
    player->clearRoutineSelection();
    player->completeRoutine();
    render();
    EXPECT_EQ(status(), QStringLiteral("Select a routine first."));
}

// ---- step timers -----------------------------------------------------------------------------

TEST_F(RoutinePlayerTest, ATwentySecondTimerCountsTicksAndTicksTheStepOnTheLast) {
    // Trace of the 20 s timer: 1000 ms shows "Running 19s", 19000 ms shows "Running 1s" with the
    // step still unticked, and the last tick at 20000 ms ticks the step, resets the button and
    // plays the ping.
    makePlayer();
    player->selectRoutine("routines.eyes");
    timerButton("look-away")->click();

    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Running 20s"));
    EXPECT_EQ(timerButton("look-away")->accessibleName(),
              QStringLiteral("Stop timer for step: ") + kLookAway);
    EXPECT_EQ(hintOf(timerButton("look-away"))->text(),
              QStringLiteral("Auto-checks when timer ends."));
    EXPECT_EQ(status(), QStringLiteral("Eyes reset: Eyes reset: timer started (20s)."));
    ASSERT_EQ(feedback.spoken.size(), 1);
    EXPECT_EQ(feedback.spoken[0], kLookAway + QStringLiteral(" Timer started for 20 seconds."));
    // The start line is spoken at volume multiplier 0.95; the completion line below uses 0.9.
    EXPECT_DOUBLE_EQ(feedback.spokenVolumes[0], 0.95);

    time.advance(1000);
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Running 19s"));
    time.advance(18'000);
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Running 1s"));
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());

    time.advance(1000);
    EXPECT_FALSE(player->stepTimer().has_value());
    EXPECT_EQ(player->tickedSteps("routines.eyes"), (std::set<std::string>{"look-away"}));
    EXPECT_TRUE(checkbox("look-away")->isChecked());
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Start 20s"));
    EXPECT_EQ(hintOf(timerButton("look-away"))->text(), QStringLiteral("Step completed."));
    EXPECT_EQ(status(), QStringLiteral("Eyes reset: Eyes reset: ") + kLookAway);
    EXPECT_EQ(feedback.spoken.last(), QStringLiteral("Step complete. ") + kLookAway);
    EXPECT_DOUBLE_EQ(feedback.spokenVolumes.back(), 0.9);
    EXPECT_EQ(player->stepPulseId(), QStringLiteral("routines.eyes:look-away"));
    EXPECT_EQ(feedback.cues.back(), (RecordingFeedback::Cue{"single-ping", 24}));

    // After the timer has ended, no repeating tick stays scheduled, even after ten more seconds.
    time.advance(10'000);
    EXPECT_EQ(time.pendingTimers(), 0) << "the tick stops with the timer";
}

// Pressing the button a second time cancels the timer. Its remaining 15 s pass without ticking the
// step, and only the start line was ever spoken.
TEST_F(RoutinePlayerTest, PressingARunningTimerStopsItWithoutTicking) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    timerButton("look-away")->click();
    time.advance(5000);
    timerButton("look-away")->click();
    EXPECT_FALSE(player->stepTimer().has_value());
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Start 20s"));
    time.advance(30'000);
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());
    EXPECT_EQ(feedback.spoken.size(), 1) << "only the start was spoken";
}

// Waiting 1000 ms lets the 800 ms pulse from the hand tick expire first. The empty pulse id and
// unchanged cue count can then be credited to the timer ending on an already-ticked step.
TEST_F(RoutinePlayerTest, ATimerOnATickedStepEndsWithoutPulseOrCueButWithItsLines) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    checkbox("shoulders")->click();
    time.advance(1000);
    const auto cuesBefore = feedback.cues.size();
    timerButton("shoulders")->click();
    time.advance(10'000);
    EXPECT_TRUE(player->stepPulseId().isEmpty());
    EXPECT_EQ(feedback.cues.size(), cuesBefore);
    EXPECT_EQ(status(), QStringLiteral(
                            "Eyes reset: Eyes reset: Roll your shoulders once to release tension."));
    EXPECT_EQ(feedback.spoken.last(),
              QStringLiteral("Step complete. Roll your shoulders once to release tension."));
}

// Starting a timer on "shoulders" replaces the running look-away timer. Ticking "shoulders" by
// hand then stops its own timer, so 30 s later only the hand tick exists.
TEST_F(RoutinePlayerTest, OnlyOneTimerRunsAndTickingItsStepByHandStopsIt) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    timerButton("look-away")->click();
    timerButton("shoulders")->click();
    ASSERT_TRUE(player->stepTimer().has_value());
    EXPECT_EQ(player->stepTimer()->stepId, "shoulders");
    EXPECT_EQ(timerButton("look-away")->text(), QStringLiteral("Start 20s"));

    checkbox("shoulders")->click();
    EXPECT_FALSE(player->stepTimer().has_value());
    time.advance(30'000);
    EXPECT_EQ(player->tickedSteps("routines.eyes"), (std::set<std::string>{"shoulders"}));
}

// Switching routines stops the running timer silently and resets the image index to 0. Ticks are
// kept per routine key, so returning to eyes restores blink and shoulders.
TEST_F(RoutinePlayerTest, SwitchingRoutinesStopsTheTimerAndKeepsTicksPerRoutine) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    checkbox("shoulders")->click();
    checkbox("blink")->click();
    timerButton("look-away")->click();
    time.advance(3000);

    const auto spokenBefore = feedback.spoken.size();
    el<QPushButton>("routine-mobility-btn")->click();
    EXPECT_FALSE(player->stepTimer().has_value());
    EXPECT_EQ(player->activeRoutineImageIndex(), 0);
    EXPECT_EQ(feedback.spoken.size(), spokenBefore) << "a stopped timer says nothing";
    // "shoulders" is a step of both routines; the ticks are the eyes routine's only.
    EXPECT_FALSE(checkbox("shoulders")->isChecked());
    EXPECT_EQ(text("break-routine-progress"),
              QStringLiteral("0/3 steps checked. Check all steps before completion."));
    time.advance(30'000);
    EXPECT_TRUE(player->tickedSteps("routines.mobility").empty());

    el<QPushButton>("routine-eyes-btn")->click();
    EXPECT_TRUE(checkbox("shoulders")->isChecked());
    EXPECT_TRUE(checkbox("blink")->isChecked());
    EXPECT_FALSE(checkbox("look-away")->isChecked());
    EXPECT_EQ(text("break-routine-progress"),
              QStringLiteral("2/3 steps checked. Check all steps before completion."));
}

// Choosing the running routine again keeps its timer: 20 s minus 2 s leaves 18. The guidance
// status comes back, and the selection cue plays once per choice, so twice.
TEST_F(RoutinePlayerTest, ChoosingTheSameRoutineAgainKeepsItsTimerAndRestoresItsGuidance) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    timerButton("look-away")->click();
    time.advance(2000);
    player->selectRoutine("routines.eyes");
    ASSERT_TRUE(player->stepTimer().has_value());
    EXPECT_EQ(player->stepTimer()->remainingSeconds, 18);
    EXPECT_EQ(status(), QStringLiteral("Eyes reset: ") + kEyesGuidance);
    EXPECT_EQ(std::count(feedback.cues.begin(), feedback.cues.end(),
                         RecordingFeedback::Cue{"soft-chime", 30}),
              2);
}

// A render in the sitting phase stops the timer, so it can no longer tick the step.
TEST_F(RoutinePlayerTest, TheTimerStopsWhenTheBreakEnds) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    timerButton("look-away")->click();
    session.inBreak = false;
    render();
    EXPECT_FALSE(player->stepTimer().has_value());
    time.advance(30'000);
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());
}

// ---- completion ------------------------------------------------------------------------------

TEST_F(RoutinePlayerTest, TwoRoutinesCompletedInOneBreakCountTwiceAndKeepTheFirstTime) {
    // The start time is captured before the first completion. confirmationTimeMs stays at that
    // first time, while each routine keeps its own completion time.
    makePlayer();
    const std::int64_t first = time.nowMs();
    player->selectRoutine("routines.eyes");
    tickAll({"look-away", "blink", "shoulders"});
    el<QPushButton>("break-routine-complete-btn")->click();

    // The session receives the stats key without the "routines." prefix.
    EXPECT_EQ(session.completions, (std::vector<std::string>{"eyes"}));
    EXPECT_EQ(status(), QStringLiteral("Eyes reset: Eyes reset completed for this break."));
    EXPECT_EQ(text("break-routine-complete-btn"), QStringLiteral("Routine completed"));
    EXPECT_FALSE(el("break-routine-complete-btn")->isEnabled());
    EXPECT_FALSE(checkbox("blink")->isEnabled());
    EXPECT_FALSE(timerButton("look-away")->isEnabled());
    EXPECT_TRUE(player->stepPulseId().isEmpty());
    EXPECT_TRUE(text("break-routine-progress").startsWith(QStringLiteral("Completed at ")));
    EXPECT_TRUE(ui::hasClassFlag(el("break-routine-card"), "is-complete-pulse"));
    EXPECT_EQ(feedback.cues.back(), (RecordingFeedback::Cue{"bell", 36}));
    // The card's completion pulse lasts 900 ms: still set at 899 ms, cleared at 900 ms.
    time.advance(899);
    EXPECT_TRUE(ui::hasClassFlag(el("break-routine-card"), "is-complete-pulse"));
    time.advance(1);
    EXPECT_FALSE(ui::hasClassFlag(el("break-routine-card"), "is-complete-pulse"));

    // Ticks and timers of a completed routine are locked.
    player->setStepChecked("blink", false);
    player->toggleStepTimer("look-away");
    EXPECT_EQ(player->tickedSteps("routines.eyes").size(), 3u);
    EXPECT_FALSE(player->stepTimer().has_value());
    player->completeRoutine();
    EXPECT_EQ(status(),
              QStringLiteral("Eyes reset: Eyes reset is already completed for this break."));
    EXPECT_EQ(session.completions.size(), 1u);

    // Forty-five seconds later a second routine is completed in the same break. It is recorded
    // too, so both keys appear in order.
    time.advance(45'000);
    const std::int64_t second = time.nowMs();
    player->selectRoutine("routines.mobility");
    tickAll({"shoulders", "calf-raises", "hamstrings"});
    player->completeRoutine();
    EXPECT_EQ(session.completions, (std::vector<std::string>{"eyes", "mobility"}));
    EXPECT_EQ(player->confirmationTimeMs(), first);
    EXPECT_EQ(player->completionTimeMs("routines.mobility"), second);
    EXPECT_TRUE(player->routineAttested());
}

// Breath is ticked again by the end of its timer within 18 s, which is why the complete button is
// enabled. Its timer is then restarted, and completing stops that second run.
TEST_F(RoutinePlayerTest, CompletionStopsARunningTimerAndTheProgressTellsTheTime) {
    makePlayer();
    player->selectRoutine("routines.hydration");
    tickAll({"water", "stand", "breath"});
    checkbox("breath")->click();  // untick, then run its timer instead
    timerButton("breath")->click();
    time.advance(18'000);
    ASSERT_TRUE(el("break-routine-complete-btn")->isEnabled());
    timerButton("breath")->click();  // a second run, interrupted by completing
    player->completeRoutine();
    EXPECT_FALSE(player->stepTimer().has_value());

    const QString progress = text("break-routine-progress");
    // Strips the 13-character "Completed at " prefix and the trailing full stop. For example,
    // "Completed at 12:00." (19 chars) gives mid(13, 5) = "12:00".
    const QString at = progress.mid(13, progress.size() - 14);
    EXPECT_EQ(progress, QStringLiteral("Completed at %1.").arg(at));
    EXPECT_TRUE(at.contains(QLatin1Char(':'))) << at.toStdString();
}

// ---- the strict routine gate -----------------------------------------------------------------

TEST_F(RoutinePlayerTest, TheGateAppliesOnlyToStrictBreaksOfAStrictBuild) {
    // Each case sets the build's relaxed flag, strict mode, whether a break is running, and
    // whether the gate is expected.
    struct Case {
        bool relaxed;
        bool strict;
        bool inBreak;
        bool gate;
    };
    // The gate shows only when enforcement is not relaxed, strict mode is on and a break is
    // running. Each of the other three cases turns off exactly one of these.
    for (const Case c : {Case{true, true, true, false}, Case{false, false, true, false},
                         Case{false, true, false, false}, Case{false, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "relaxed " << c.relaxed << " strict " << c.strict
                                        << " break " << c.inBreak);
        session.prefs.strictMode = c.strict;
        session.inBreak = c.inBreak;
        // A new player is built for each case. Preferences and phase are set first, so its initial
        // render already reflects them.
        makePlayer(c.relaxed);
        EXPECT_EQ(el("break-routine-gate")->isHidden(), !c.gate);
        // The resume button's text is only checked during a break.
        if (c.inBreak) {
            EXPECT_EQ(text("resume-btn"), c.gate ? QStringLiteral("Complete one routine first")
                                                 : QStringLiteral("Resume work"));
        }
    }
}

// Under the gate, resume stays disabled through selection and full ticking. It enables only after
// completeRoutine, and the gate status then starts with the confirmation time.
TEST_F(RoutinePlayerTest, TheGateHoldsResumeUntilSomeRoutineIsCompleted) {
    session.prefs.strictMode = true;
    makePlayer(/*relaxed=*/false);
    EXPECT_EQ(text("break-routine-gate-status"),
              QStringLiteral(
                  "Strict mode: select a routine, complete its checklist, then mark it complete."));
    EXPECT_FALSE(el("resume-btn")->isEnabled());

    player->selectRoutine("routines.hydration");
    EXPECT_EQ(text("break-routine-gate-status"),
              QStringLiteral(
                  "Strict mode: finish this routine and mark it complete before resuming work."));
    tickAll({"water", "stand", "breath"});
    EXPECT_FALSE(el("resume-btn")->isEnabled()) << "ticks alone do not satisfy the gate";

    player->completeRoutine();
    EXPECT_TRUE(text("break-routine-gate-status")
                    .startsWith(QStringLiteral("Routine completion confirmed at ")));
    EXPECT_TRUE(el("resume-btn")->isEnabled());
    EXPECT_EQ(text("resume-btn"), QStringLiteral("Resume work"));

    // A new break starts the gate over.
    player->clearRoutineSelection();
    player->resetRoutineProgress();
    render();
    EXPECT_FALSE(el("resume-btn")->isEnabled());
    EXPECT_FALSE(player->confirmationTimeMs().has_value());
}

// ---- images ----------------------------------------------------------------------------------

class RoutineGalleryTest : public RoutinePlayerTest {
protected:
    // Temporary image root. Paths written under it match the relative paths the player probes.
    QTemporaryDir root;

    // Creates the parent folders and saves a 32x18 solid image. The ASSERT only leaves this
    // helper, so the calling test continues after a failed save.
    void writeImage(const QString& relative) {
        const QString path = root.path() + relative;
        QDir().mkpath(QFileInfo(path).path());
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path));
    }
};

// Images 1, 2 and 4 exist. Probing stops at the first missing number, 3, so 4 is never probed and
// the gallery holds 2 images.
TEST_F(RoutineGalleryTest, TheGalleryEndsAtTheFirstMissingNumber) {
    writeImage(QStringLiteral("/images/routines/eyes-reset/1.png"));
    writeImage(QStringLiteral("/images/routines/eyes-reset/2.png"));
    writeImage(QStringLiteral("/images/routines/eyes-reset/4.png"));
    makePlayer(true, {}, root.path());
    player->selectRoutine("routines.eyes");
    finishProbes();

    EXPECT_EQ(probed, (QStringList{QStringLiteral("/images/routines/eyes-reset/1.png"),
                                   QStringLiteral("/images/routines/eyes-reset/2.png"),
                                   QStringLiteral("/images/routines/eyes-reset/3.png")}));
    EXPECT_EQ(text("break-routine-image-position"), QStringLiteral("Image 1 of 2"));
    EXPECT_FALSE(el("break-routine-image-prev-btn")->isEnabled());
    EXPECT_TRUE(el("break-routine-image-next-btn")->isEnabled());

    el<QPushButton>("break-routine-image-next-btn")->click();
    EXPECT_EQ(text("break-routine-image-position"), QStringLiteral("Image 2 of 2"));
    EXPECT_EQ(el("break-routine-image")->property("source").toString(),
              QStringLiteral("/images/routines/eyes-reset/2.png"));
    EXPECT_EQ(el("break-routine-image")->accessibleName(),
              QStringLiteral("Eyes reset movement image 2"));
    EXPECT_TRUE(el("break-routine-image-prev-btn")->isEnabled());
    EXPECT_FALSE(el("break-routine-image-next-btn")->isEnabled());
    // At the last image, "next" changes nothing, and the render counter shows no redraw was
    // requested.
    const int rendersBefore = renders;
    player->showNextRoutineImage();
    EXPECT_EQ(renders, rendersBefore) << "nothing changed, nothing redrawn";

    // Choosing another routine starts from its first image; the gallery is probed once a run.
    player->selectRoutine("routines.hydration");
    finishProbes();
    player->selectRoutine("routines.eyes");
    finishProbes();
    EXPECT_EQ(player->activeRoutineImageIndex(), 0);
    EXPECT_EQ(probed.count(QStringLiteral("/images/routines/eyes-reset/1.png")), 1);
}

// Two back-to-back eyes-style selections of mobility start only one probe, and moving to hydration
// before it finishes does not redraw mobility's images over hydration.
TEST_F(RoutineGalleryTest, OneProbeAtATimePerRoutineAndOnlyTheSelectedOneRedraws) {
    writeImage(QStringLiteral("/images/routines/mobility/1.png"));
    makePlayer(true, {}, root.path());
    player->selectRoutine("routines.mobility");
    player->selectRoutine("routines.mobility");
    player->selectRoutine("routines.hydration");
    finishProbes();
    EXPECT_EQ(probed.count(QStringLiteral("/images/routines/mobility/1.png")), 1);
    // The found PNG replaces the static illustration rather than being added next to it.
    EXPECT_EQ(player->routineImages("routines.mobility"),
              QStringList{QStringLiteral("/images/routines/mobility/1.png")});
    EXPECT_TRUE(el("break-routine-media")->isHidden()) << "hydration is shown and has no images";
}

// A break plan selects eyes without starting a probe. With no cached gallery, the static SVG is
// shown.
TEST_F(RoutineGalleryTest, PlannedRoutinesShowCachedOrStaticImagesWithoutProbing) {
    makePlayer(true, {}, root.path());
    BreakPlan plan;
    plan.enabled = true;
    plan.recommendedRoutineKey = "routines.eyes";
    player->applyBreakPlan(plan);
    render();
    EXPECT_TRUE(probed.isEmpty());
    EXPECT_EQ(el("break-routine-image")->property("source").toString(),
              QStringLiteral("/images/routines/eyes-reset.svg"));
}

// The probe here returns a failure result. The player logs the message with the error text and
// falls back to the single static image.
TEST_F(RoutineGalleryTest, AFailedProbeIsLoggedAndFallsBackToTheStaticImage) {
    host::LogCapture log;
    makePlayer(true, [](const QString&) {
        return host::Result<bool>::failure(QStringLiteral("disk on fire"));
    });
    player->selectRoutine("routines.eyes");
    finishProbes();
    EXPECT_TRUE(log.contains(QStringLiteral("[routine] image gallery probe failed")));
    EXPECT_TRUE(log.contains(QStringLiteral("disk on fire")));
    EXPECT_EQ(player->routineImages("routines.eyes"),
              QStringList{QStringLiteral("/images/routines/eyes-reset.svg")});
    EXPECT_EQ(text("break-routine-image-position"), QStringLiteral("Image 1 of 1"));
}

// A probe answers true only for a file that loads as an image. Junk bytes and a missing file both
// answer false. The ":" root resolves compiled-in resources.
TEST(RoutineImageProbe, ResolvesImagesAndMissesUnderARoot) {
    QTemporaryDir root;
    QDir().mkpath(root.path() + QStringLiteral("/a"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(root.path() + QStringLiteral("/a/1.png")));
    QFile junk(root.path() + QStringLiteral("/a/2.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();

    const ImageProbe probe = imageProbeUnder(root.path());
    const std::optional<bool> yes = true;
    const std::optional<bool> no = false;
    EXPECT_EQ(probe(QStringLiteral("/a/1.png")).value, yes);
    EXPECT_EQ(probe(QStringLiteral("/a/2.png")).value, no);
    EXPECT_EQ(probe(QStringLiteral("/a/3.png")).value, no);
    EXPECT_EQ(imageProbeUnder(QStringLiteral(":"))(
                  QStringLiteral("/images/routines/eyes-reset.svg"))
                  .value,
              yes);
}

// ---- the guide link --------------------------------------------------------------------------

TEST_F(RoutinePlayerTest, TheGuideOpensInTheBrowserAndAFailureIsTold) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    el<QPushButton>("break-routine-open-link-btn")->click();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(opener.opened[0].path(), QStringLiteral("/eye-health/tips-prevention/computer-usage"));
    EXPECT_EQ(status(), QStringLiteral("Eyes reset: ") + kEyesGuidance);

    host::LogCapture log;
    opener.succeed = false;
    player->openRoutineGuide();
    EXPECT_TRUE(log.contains(QStringLiteral("[routine] failed to open resource link")));
    EXPECT_EQ(status(),
              QStringLiteral("Eyes reset: Unable to open the routine guide link right now."));

    // A routine without a guide opens nothing.
    player->selectRoutine("routines.mobility");
    player->openRoutineGuide();
    EXPECT_EQ(opener.opened.size(), 2);
}

// ---- pre-selection at the start of a break ---------------------------------------------------

TEST_F(RoutinePlayerTest, ABreakStartsWithThePlannedOrThePreferredRoutine) {
    // Each case gives the plan's enabled flag, recommended key and message, the preferred routine,
    // and the expected selection and status.
    struct Case {
        const char* name;
        bool planEnabled;
        std::optional<std::string> recommended;
        std::string message;
        std::string preferred;
        std::optional<std::string> selected;
        QString shown;
    };
    const QString recovery = QStringLiteral("Recovery mode: take it easy.");
    // The plan's recommendation wins over the preference. The plan message is trimmed and placed
    // between the title and the guidance. "auto" selects nothing, and a message with no selection
    // is shown on its own.
    const Case cases[] = {
        {"planned with message", true, "routines.hydration", "  Recovery mode: take it easy. ",
         "routines.mobility", "routines.hydration",
         QStringLiteral("Hydration: ") + recovery + QLatin1Char(' ') + kHydrationGuidance},
        {"planned without message", true, "routines.eyes", "", "auto", "routines.eyes",
         QStringLiteral("Eyes reset: ") + kEyesGuidance},
        {"preferred", false, std::nullopt, "", "routines.mobility", "routines.mobility",
         QStringLiteral("Mobility: ") + kMobilityGuidance},
        {"message only", true, std::nullopt, "Recovery mode: take it easy.", "auto",
         std::nullopt, recovery},
        {"nothing", false, std::nullopt, "", "auto", std::nullopt,
         QStringLiteral("Pick one routine to get a guided prompt.")},
    };
    makePlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a cleared selection and cleared progress, so earlier cases do not
        // leak into it.
        player->clearRoutineSelection();
        player->resetRoutineProgress();
        BreakPlan plan;
        plan.enabled = c.planEnabled;
        plan.recommendedRoutineKey = c.recommended;
        plan.statusMessage = c.message;
        player->applyBreakPlan(plan);
        player->applyPreferredRoutine(c.preferred);
        render();
        EXPECT_EQ(player->activeRoutineKey(), c.selected);
        EXPECT_EQ(status(), c.shown);
    }
    // Pre-selection plays no cue and probes no gallery.
    EXPECT_TRUE(feedback.cues.empty()) << "pre-selection plays no cue";
    EXPECT_TRUE(probed.isEmpty()) << "pre-selection probes no gallery";
}

// Resetting progress clears completion, ticks, the pulse and pending timers, and hides the card.
// The cached eyes gallery is kept for later breaks.
TEST_F(RoutinePlayerTest, ResettingProgressForgetsTheBreakButKeepsTheGallery) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    finishProbes();
    tickAll({"look-away", "blink", "shoulders"});
    player->completeRoutine();
    timerButton("look-away");
    player->clearRoutineSelection();
    player->resetRoutineProgress();
    render();
    EXPECT_FALSE(player->routineAttested());
    EXPECT_FALSE(player->completionTimeMs("routines.eyes").has_value());
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());
    EXPECT_FALSE(player->completionPulseActive());
    EXPECT_TRUE(player->isGalleryCached("routines.eyes"));
    EXPECT_TRUE(el("break-routine-card")->isHidden());
    EXPECT_EQ(time.pendingTimers(), 0);
}

}  // namespace
