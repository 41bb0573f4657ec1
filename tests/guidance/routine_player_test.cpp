// The rules of the "Guided routines" section of the break screen, driven on a virtual clock and
// checked on the card the player presents (no widgets).

#include "routine_player_fixture.h"

#include "host/logging.h"
#include "model/break_planner.h"
#include "support/routine_fakes.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>

using namespace quorvel;
using namespace quorvel::guidance;
using quorvel::model::BreakPlan;
using namespace quorvel::testing;

namespace {

// ---- choosing a routine ----------------------------------------------------------------------

TEST_F(RoutinePlayerTest, BeforeAnyChoiceTheCardIsHiddenAndReset) {
    // makePlayer has already rendered once, so the card reflects a player with no routine chosen
    // yet.
    makePlayer();
    EXPECT_EQ(card.status, QStringLiteral("Pick one routine to get a guided prompt."));
    EXPECT_FALSE(card.eyesActive || card.hydrationActive || card.mobilityActive);
    EXPECT_FALSE(card.cardVisible);
    EXPECT_EQ(card.guideText, QStringLiteral("Open guide"));
    EXPECT_FALSE(card.guideVisible);
    EXPECT_EQ(card.completeText, QStringLiteral("Mark routine complete"));
    EXPECT_FALSE(card.completeEnabled);
    EXPECT_FALSE(card.previousImageEnabled);
    EXPECT_FALSE(card.nextImageEnabled);
    EXPECT_TRUE(card.imagePosition.isEmpty());
    EXPECT_TRUE(card.imageSource.isEmpty());
    EXPECT_TRUE(card.title.isEmpty());
    EXPECT_TRUE(card.progress.isEmpty());
    EXPECT_TRUE(card.steps.empty());
    // The gate stays hidden because the default player is relaxed;
    // TheGateAppliesOnlyToStrictBreaksOfAStrictBuild shows a relaxed player never shows it.
    EXPECT_FALSE(card.gateVisible);
}

TEST_F(RoutinePlayerTest, ChoosingEyesResetFillsTheCardAndPlaysItsSelectionCue) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    // The ":" resources hold no numbered images for this routine, so when the probe finishes the
    // gallery is just the static illustration.
    finishProbes();

    // The card's status is the routine title and a colon put before the player's own status text.
    EXPECT_EQ(card.status, QStringLiteral("Eyes reset: ") + kEyesGuidance);
    EXPECT_TRUE(card.eyesActive);
    EXPECT_FALSE(card.hydrationActive);
    EXPECT_FALSE(card.mobilityActive);
    EXPECT_TRUE(card.cardVisible);
    EXPECT_EQ(card.routineKey, "routines.eyes");
    EXPECT_EQ(card.title, QStringLiteral("Eyes reset"));
    EXPECT_EQ(card.meta, QStringLiteral("About 1 minute"));
    EXPECT_EQ(card.summary,
              QStringLiteral("Relieve digital eye strain with a quick 20-20-20 reset."));
    EXPECT_EQ(card.guideText, QStringLiteral("Why 20-20-20 works"));
    EXPECT_TRUE(card.guideVisible);
    EXPECT_EQ(card.completeText, QStringLiteral("Complete Eyes reset"));
    EXPECT_FALSE(card.completeEnabled);
    // The progress line counts checked steps out of the routine's three.
    EXPECT_EQ(card.progress,
              QStringLiteral("0/3 steps checked. Check all steps before completion."));

    // The empty gallery folder falls back to the illustration.
    EXPECT_EQ(card.imageSource, QStringLiteral("/images/routines/eyes-reset.svg"));
    // imageFile is the ":" root put before imageSource, which makes it a Qt resource path.
    EXPECT_EQ(card.imageFile, QStringLiteral(":/images/routines/eyes-reset.svg"));
    EXPECT_EQ(card.imageAccessibleName, QStringLiteral("Eyes reset movement image 1"));
    EXPECT_EQ(card.imagePosition, QStringLiteral("Image 1 of 1"));
    EXPECT_FALSE(card.previousImageEnabled);
    EXPECT_FALSE(card.nextImageEnabled);

    ASSERT_EQ(card.steps.size(), 3u);
    EXPECT_EQ(step("look-away").text, kLookAway);
    EXPECT_TRUE(step("look-away").hasTimer);
    // A timed step's button shows its length: 20 s for look-away and 10 s for shoulders, while
    // blink has no timer.
    EXPECT_EQ(step("look-away").timerText, QStringLiteral("Start 20s"));
    EXPECT_EQ(step("look-away").timerAccessibleName,
              QStringLiteral("Start timer for step: ") + kLookAway);
    EXPECT_EQ(step("look-away").timerHint, QStringLiteral("Timed guidance."));
    EXPECT_FALSE(step("blink").hasTimer);
    EXPECT_EQ(step("shoulders").timerText, QStringLiteral("Start 10s"));

    // Selecting plays exactly one cue.
    EXPECT_EQ(feedback.cues, (std::vector<RecordingFeedback::Cue>{{"soft-chime", 30}}));
}

TEST_F(RoutinePlayerTest, HydrationHasNoImageNoLinkAndNoSelectionCue) {
    makePlayer();
    player->selectRoutine("routines.hydration");
    finishProbes();
    EXPECT_TRUE(card.cardVisible);
    EXPECT_TRUE(card.imageSource.isEmpty());
    EXPECT_TRUE(card.imageFile.isEmpty());
    EXPECT_TRUE(card.imageAccessibleName.isEmpty());
    EXPECT_TRUE(card.imagePosition.isEmpty());
    EXPECT_FALSE(card.guideVisible);
    EXPECT_EQ(card.guideText, QStringLiteral("Open guide"));
    EXPECT_EQ(card.meta, QStringLiteral("About 1 minute"));
    // Unlike eyes, hydration plays no cue when selected, and its card has no image fields and no
    // guide.
    EXPECT_TRUE(feedback.cues.empty());
}

TEST_F(RoutinePlayerTest, NothingHappensOutsideABreak) {
    makePlayer();
    // The player learns about the break only through present's argument, so this render must come
    // before the calls below for them to be ignored.
    session.inBreak = false;
    render();
    player->selectRoutine("routines.eyes");
    player->completeRoutine();
    player->toggleStepTimer("look-away");
    EXPECT_FALSE(player->activeRoutineKey().has_value());
    EXPECT_EQ(player->statusText(), QString());
    EXPECT_TRUE(feedback.cues.empty());
    EXPECT_TRUE(probed.isEmpty());
    // Nothing is selected, spoken, probed or scheduled while the session is not in a break.
    EXPECT_EQ(time.pendingTimers(), 0);
}

// ---- the checklist ---------------------------------------------------------------------------

TEST_F(RoutinePlayerTest, TheChecklistMustBeCompleteBeforeTheRoutineCanBe) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    // Two of the three steps are ticked, which is not yet enough to complete.
    toggle({"look-away", "blink"});

    EXPECT_EQ(card.progress,
              QStringLiteral("2/3 steps checked. Check all steps before completion."));
    EXPECT_FALSE(card.completeEnabled);
    // Completing too early only changes the status and records nothing with the session.
    player->completeRoutine();
    EXPECT_EQ(card.status,
              QStringLiteral("Eyes reset: Finish all checklist steps before marking routine "
                             "complete."));
    EXPECT_TRUE(session.completions.empty());

    // Each new tick plays the progress cue; the ticked steps are marked.
    EXPECT_EQ(feedback.cues, (std::vector<RecordingFeedback::Cue>{
                                 {"soft-chime", 30}, {"single-ping", 24}, {"single-ping", 24}}));
    // The cue list holds the selection chime and then one ping for each new tick.
    EXPECT_TRUE(step("blink").checked);
    EXPECT_FALSE(step("shoulders").checked);

    player->setStepChecked("shoulders", true);
    EXPECT_TRUE(card.completeEnabled);
    // Four cues means one for the selection and three ticks.
    EXPECT_EQ(feedback.cues.size(), 4u) << "one cue per tick";
    EXPECT_EQ(step("shoulders").timerHint, QStringLiteral("Step completed."));
}

// The pulse id is the routine key and the step id joined by a colon.
TEST_F(RoutinePlayerTest, TickingPulsesTheStepForEightHundredMilliseconds) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    toggle({"blink"});
    EXPECT_EQ(player->stepPulseId(), QStringLiteral("routines.eyes:blink"));
    EXPECT_TRUE(step("blink").pulse);
    EXPECT_FALSE(step("look-away").pulse);
    // The pulse lasts 800 ms: it is still on at 799 and cleared at 800.
    time.advance(799);
    EXPECT_TRUE(step("blink").pulse);
    time.advance(1);
    EXPECT_TRUE(player->stepPulseId().isEmpty());
    EXPECT_FALSE(step("blink").pulse);

    // Unticking clears a running pulse and plays nothing.
    toggle({"look-away"});
    // The count is taken after the tick so that only the untick below is measured.
    const auto cuesBefore = feedback.cues.size();
    toggle({"look-away"});
    EXPECT_TRUE(player->stepPulseId().isEmpty());
    EXPECT_FALSE(step("look-away").pulse);
    EXPECT_EQ(feedback.cues.size(), cuesBefore);
    // look-away was ticked and then unticked, so blink alone stays ticked.
    EXPECT_EQ(player->tickedSteps("routines.eyes"), (std::set<std::string>{"blink"}));
}

TEST_F(RoutinePlayerTest, UnknownStepsAndUnselectedRoutinesAreIgnored) {
    makePlayer();
    // With no routine selected, ticks and timer presses are ignored.
    player->setStepChecked("blink", true);
    player->toggleStepTimer("look-away");
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());
    EXPECT_FALSE(player->stepTimer().has_value());

    player->selectRoutine("routines.hydration");
    // blink is not a hydration step and "nope" is no step at all, so both calls are ignored.
    player->setStepChecked("blink", true);
    player->toggleStepTimer("nope");
    EXPECT_TRUE(player->tickedSteps("routines.hydration").empty());
    EXPECT_FALSE(player->stepTimer().has_value());

    // Completing an empty hydration checklist, then clearing the selection and completing again,
    // leaves the no-selection message, and the render is needed to show it.
    player->completeRoutine();
    player->clearRoutineSelection();
    player->completeRoutine();
    render();
    EXPECT_EQ(card.status, QStringLiteral("Select a routine first."));
}

// ---- step timers -----------------------------------------------------------------------------

TEST_F(RoutinePlayerTest, ATwentySecondTimerCountsTicksAndTicksTheStepOnTheLast) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    // Starting a timer speaks the step text with its length at volume 0.95 and counts down once
    // per 1000 ms.
    player->toggleStepTimer("look-away");

    EXPECT_TRUE(step("look-away").timerRunning);
    EXPECT_EQ(step("look-away").timerText, QStringLiteral("Running 20s"));
    EXPECT_EQ(step("look-away").timerAccessibleName,
              QStringLiteral("Stop timer for step: ") + kLookAway);
    EXPECT_EQ(step("look-away").timerHint, QStringLiteral("Auto-checks when timer ends."));
    // The title appears twice because the timer's own status message starts with the routine title
    // and the card adds it again.
    EXPECT_EQ(card.status, QStringLiteral("Eyes reset: Eyes reset: timer started (20s)."));
    ASSERT_EQ(feedback.spoken.size(), 1);
    EXPECT_EQ(feedback.spoken[0], kLookAway + QStringLiteral(" Timer started for 20 seconds."));
    EXPECT_DOUBLE_EQ(feedback.spokenVolumes[0], 0.95);

    time.advance(1000);
    EXPECT_EQ(step("look-away").timerText, QStringLiteral("Running 19s"));
    // After 19 000 ms in all, one second remains and the step is not yet ticked.
    time.advance(18'000);
    EXPECT_EQ(step("look-away").timerText, QStringLiteral("Running 1s"));
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());

    // At 20 000 ms the timer ends: it ticks the step, starts its pulse, plays the tick ping and
    // speaks the completion at volume 0.9.
    time.advance(1000);
    EXPECT_FALSE(player->stepTimer().has_value());
    EXPECT_EQ(player->tickedSteps("routines.eyes"), (std::set<std::string>{"look-away"}));
    EXPECT_TRUE(step("look-away").checked);
    EXPECT_FALSE(step("look-away").timerRunning);
    EXPECT_EQ(step("look-away").timerText, QStringLiteral("Start 20s"));
    EXPECT_EQ(step("look-away").timerHint, QStringLiteral("Step completed."));
    EXPECT_EQ(card.status, QStringLiteral("Eyes reset: Eyes reset: ") + kLookAway);
    EXPECT_EQ(feedback.spoken.last(), QStringLiteral("Step complete. ") + kLookAway);
    EXPECT_DOUBLE_EQ(feedback.spokenVolumes.back(), 0.9);
    EXPECT_EQ(player->stepPulseId(), QStringLiteral("routines.eyes:look-away"));
    EXPECT_EQ(feedback.cues.back(), (RecordingFeedback::Cue{"single-ping", 24}));

    time.advance(10'000);
    // Ten seconds later no timer is pending, so the per-second timer was cancelled along with the
    // step timer.
    EXPECT_EQ(time.pendingTimers(), 0) << "the tick stops with the timer";
}

TEST_F(RoutinePlayerTest, PressingARunningTimerStopsItWithoutTicking) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    player->toggleStepTimer("look-away");
    time.advance(5000);
    // Pressing the timer again after 5 s stops it, and no tick or spoken line follows, even 30 s
    // later.
    player->toggleStepTimer("look-away");
    EXPECT_FALSE(player->stepTimer().has_value());
    EXPECT_EQ(step("look-away").timerText, QStringLiteral("Start 20s"));
    time.advance(30'000);
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());
    EXPECT_EQ(feedback.spoken.size(), 1) << "only the start was spoken";
}

TEST_F(RoutinePlayerTest, ATimerOnATickedStepEndsWithoutPulseOrCueButWithItsLines) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    toggle({"shoulders"});
    // Waiting 1000 ms lets the 800 ms tick pulse expire, so the empty pulse id below shows that
    // the timer's end started no new one.
    time.advance(1000);
    const auto cuesBefore = feedback.cues.size();
    // shoulders is already ticked, so its 10 s timer ends without a pulse or cue but still sets
    // the status and speaks.
    player->toggleStepTimer("shoulders");
    time.advance(10'000);
    EXPECT_TRUE(player->stepPulseId().isEmpty());
    EXPECT_EQ(feedback.cues.size(), cuesBefore);
    EXPECT_EQ(
        card.status,
        QStringLiteral("Eyes reset: Eyes reset: Roll your shoulders once to release tension."));
    EXPECT_EQ(feedback.spoken.last(),
              QStringLiteral("Step complete. Roll your shoulders once to release tension."));
}

TEST_F(RoutinePlayerTest, OnlyOneTimerRunsAndTickingItsStepByHandStopsIt) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    player->toggleStepTimer("look-away");
    // Starting a second timer replaces the first, leaving look-away's button at its start label.
    player->toggleStepTimer("shoulders");
    ASSERT_TRUE(player->stepTimer().has_value());
    EXPECT_EQ(player->stepTimer()->stepId, "shoulders");
    EXPECT_EQ(step("look-away").timerText, QStringLiteral("Start 20s"));
    EXPECT_TRUE(step("shoulders").timerRunning);

    // Ticking the timed step by hand stops its timer, and 30 s later only shoulders is ticked
    // because the replaced look-away timer never fires.
    toggle({"shoulders"});
    EXPECT_FALSE(player->stepTimer().has_value());
    time.advance(30'000);
    EXPECT_EQ(player->tickedSteps("routines.eyes"), (std::set<std::string>{"shoulders"}));
}

TEST_F(RoutinePlayerTest, SwitchingRoutinesStopsTheTimerAndKeepsTicksPerRoutine) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    toggle({"shoulders", "blink"});
    player->toggleStepTimer("look-away");
    time.advance(3000);

    const auto spokenBefore = feedback.spoken.size();
    // Switching routines stops the timer without speech and sets the image index back to 0.
    player->selectRoutine("routines.mobility");
    EXPECT_FALSE(player->stepTimer().has_value());
    EXPECT_EQ(player->activeRoutineImageIndex(), 0);
    EXPECT_EQ(feedback.spoken.size(), spokenBefore) << "a stopped timer says nothing";
    // "shoulders" is a step of both routines; the ticks are the eyes routine's only.
    EXPECT_EQ(card.routineKey, "routines.mobility");
    EXPECT_FALSE(step("shoulders").checked);
    EXPECT_EQ(card.progress,
              QStringLiteral("0/3 steps checked. Check all steps before completion."));
    // 30 s later mobility still has no ticks, so the stopped eyes timer never ticks anything.
    time.advance(30'000);
    EXPECT_TRUE(player->tickedSteps("routines.mobility").empty());

    // Returning to eyes brings back its two ticks, since ticks are kept per routine key.
    player->selectRoutine("routines.eyes");
    EXPECT_TRUE(step("shoulders").checked);
    EXPECT_TRUE(step("blink").checked);
    EXPECT_FALSE(step("look-away").checked);
    EXPECT_EQ(card.progress,
              QStringLiteral("2/3 steps checked. Check all steps before completion."));
}

TEST_F(RoutinePlayerTest, ChoosingTheSameRoutineAgainKeepsItsTimerAndRestoresItsGuidance) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    player->toggleStepTimer("look-away");
    time.advance(2000);
    // After 2000 ms, selecting the running routine again keeps its timer at 18 s left, puts the
    // guidance back into the status and plays the selection chime a second time.
    player->selectRoutine("routines.eyes");
    ASSERT_TRUE(player->stepTimer().has_value());
    EXPECT_EQ(player->stepTimer()->remainingSeconds, 18);
    EXPECT_EQ(card.status, QStringLiteral("Eyes reset: ") + kEyesGuidance);
    EXPECT_EQ(std::count(feedback.cues.begin(), feedback.cues.end(),
                         RecordingFeedback::Cue{"soft-chime", 30}),
              2);
}

TEST_F(RoutinePlayerTest, TheTimerStopsWhenTheBreakEnds) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    player->toggleStepTimer("look-away");
    session.inBreak = false;
    // Rendering outside a break stops the timer, so it never ticks its step.
    render();
    EXPECT_FALSE(player->stepTimer().has_value());
    time.advance(30'000);
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());
}

// ---- completion ------------------------------------------------------------------------------

TEST_F(RoutinePlayerTest, TwoRoutinesCompletedInOneBreakCountTwiceAndKeepTheFirstTime) {
    makePlayer();
    // No virtual time passes before the completion, so this instant is the first completion time.
    const std::int64_t first = time.nowMs();
    player->selectRoutine("routines.eyes");
    toggle({"look-away", "blink", "shoulders"});
    player->completeRoutine();

    // The session records the routine key without its "routines." prefix.
    EXPECT_EQ(session.completions, (std::vector<std::string>{"eyes"}));
    EXPECT_EQ(card.status, QStringLiteral("Eyes reset: Eyes reset completed for this break."));
    EXPECT_EQ(card.completeText, QStringLiteral("Routine completed"));
    EXPECT_FALSE(card.completeEnabled);
    EXPECT_FALSE(step("blink").enabled);
    EXPECT_FALSE(step("look-away").enabled);
    EXPECT_TRUE(player->stepPulseId().isEmpty());
    EXPECT_TRUE(card.progress.startsWith(QStringLiteral("Completed at ")));
    EXPECT_TRUE(card.completionPulse);
    // Completion plays the bell, disables every step and clears any tick pulse.
    EXPECT_EQ(feedback.cues.back(), (RecordingFeedback::Cue{"bell", 36}));
    // The completion pulse lasts 900 ms: it is still on at 899 and off at 900.
    time.advance(899);
    EXPECT_TRUE(card.completionPulse);
    time.advance(1);
    EXPECT_FALSE(card.completionPulse);

    // Ticks and timers of a completed routine are locked.
    player->setStepChecked("blink", false);
    player->toggleStepTimer("look-away");
    EXPECT_EQ(player->tickedSteps("routines.eyes").size(), 3u);
    EXPECT_FALSE(player->stepTimer().has_value());
    // A second completion only reports that the routine is already done and adds no record.
    player->completeRoutine();
    EXPECT_EQ(card.status,
              QStringLiteral("Eyes reset: Eyes reset is already completed for this break."));
    EXPECT_EQ(session.completions.size(), 1u);

    time.advance(45'000);
    const std::int64_t second = time.nowMs();
    player->selectRoutine("routines.mobility");
    toggle({"shoulders", "calf-raises", "hamstrings"});
    player->completeRoutine();
    EXPECT_EQ(session.completions, (std::vector<std::string>{"eyes", "mobility"}));
    // A later completion does not move the confirmation time, which stays at the first one, while
    // each routine keeps its own completion time.
    EXPECT_EQ(player->confirmationTimeMs(), first);
    EXPECT_EQ(player->completionTimeMs("routines.mobility"), second);
    EXPECT_TRUE(player->routineAttested());
}

TEST_F(RoutinePlayerTest, CompletionStopsARunningTimerAndTheProgressTellsTheTime) {
    makePlayer();
    player->selectRoutine("routines.hydration");
    toggle({"water", "stand", "breath"});
    // After the untick, breath is timed instead, and within 18 s its timer has ended and ticked
    // it, which enables completion.
    toggle({"breath"});  // untick, then run its timer instead
    player->toggleStepTimer("breath");
    time.advance(18'000);
    ASSERT_TRUE(card.completeEnabled);
    // Completing during a second run of the breath timer stops that timer.
    player->toggleStepTimer("breath");  // a second run, interrupted by completing
    player->completeRoutine();
    EXPECT_FALSE(player->stepTimer().has_value());

    const QString progress = card.progress;
    // "Completed at " is 13 characters, so mid(13, size - 14) removes that prefix and the final
    // period and leaves only the time text.
    const QString at = progress.mid(13, progress.size() - 14);
    EXPECT_EQ(progress, QStringLiteral("Completed at %1.").arg(at));
    EXPECT_TRUE(at.contains(QLatin1Char(':'))) << at.toStdString();
}

// ---- the strict routine gate -----------------------------------------------------------------

TEST_F(RoutinePlayerTest, TheGateAppliesOnlyToStrictBreaksOfAStrictBuild) {
    struct Case {
        bool relaxed;
        bool strict;
        bool inBreak;
        bool gate;
    };
    // The gate is shown only for a player that is not relaxed, with strict mode on, during a
    // break.
    for (const Case c : {Case{true, true, true, false}, Case{false, false, true, false},
                         Case{false, true, false, false}, Case{false, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "relaxed " << c.relaxed << " strict " << c.strict
                                          << " break " << c.inBreak);
        session.prefs.strictMode = c.strict;
        session.inBreak = c.inBreak;
        // The session fields are set first and the player is rebuilt for each case, so its first
        // render already uses them.
        makePlayer(c.relaxed);
        EXPECT_EQ(player->strictRoutineGateRequired(c.inBreak, c.strict), c.gate);
        EXPECT_EQ(card.gateVisible, c.gate);
        EXPECT_EQ(card.gateText.isEmpty(), !c.gate);
    }
}

TEST_F(RoutinePlayerTest, TheGateHoldsUntilSomeRoutineIsCompleted) {
    session.prefs.strictMode = true;
    makePlayer(/*relaxed=*/false);
    // The gate text has three stages: before a selection, while a routine is selected, and once a
    // completion is confirmed.
    EXPECT_EQ(card.gateText,
              QStringLiteral(
                  "Strict mode: select a routine, complete its checklist, then mark it complete."));
    EXPECT_FALSE(player->routineAttested());

    player->selectRoutine("routines.hydration");
    EXPECT_EQ(card.gateText,
              QStringLiteral(
                  "Strict mode: finish this routine and mark it complete before resuming work."));
    toggle({"water", "stand", "breath"});
    // Ticking every step does not satisfy the gate; only completing the routine does.
    EXPECT_FALSE(player->routineAttested()) << "ticks alone do not satisfy the gate";

    player->completeRoutine();
    EXPECT_TRUE(card.gateText.startsWith(QStringLiteral("Routine completion confirmed at ")));
    EXPECT_TRUE(player->routineAttested());

    // A new break starts the gate over.
    player->clearRoutineSelection();
    player->resetRoutineProgress();
    render();
    EXPECT_FALSE(player->routineAttested());
    EXPECT_FALSE(player->confirmationTimeMs().has_value());
    EXPECT_TRUE(card.gateText.startsWith(QStringLiteral("Strict mode: select a routine")));
}

// ---- images ----------------------------------------------------------------------------------

TEST_F(RoutinePlayerTest, TheGuideOpensInTheBrowserAndAFailureIsTold) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    // The guide opens over https, and a successful open leaves the routine's guidance as the
    // status.
    player->openRoutineGuide();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(opener.opened[0].path(),
              QStringLiteral("/eye-health/tips-prevention/computer-usage"));
    EXPECT_EQ(card.status, QStringLiteral("Eyes reset: ") + kEyesGuidance);

    // The log capture starts before the failing open so the failure line is recorded.
    host::LogCapture log;
    opener.succeed = false;
    player->openRoutineGuide();
    EXPECT_TRUE(log.contains(QStringLiteral("[routine] failed to open resource link")));
    EXPECT_EQ(card.status,
              QStringLiteral("Eyes reset: Unable to open the routine guide link right now."));

    // A routine without a guide opens nothing.
    player->selectRoutine("routines.mobility");
    player->openRoutineGuide();
    // The count stays at two because mobility has no guide to open.
    EXPECT_EQ(opener.opened.size(), 2);
}

// ---- pre-selection at the start of a break ---------------------------------------------------

TEST_F(RoutinePlayerTest, ABreakStartsWithThePlannedOrThePreferredRoutine) {
    struct Case {
        const char* name;
        bool planEnabled;
        std::optional<std::string> recommended;
        std::string message;
        std::string preferred;
        std::optional<std::string> selected;
        QString shown;
    };
    // In the first case the message is trimmed of surrounding spaces and put before the guidance
    // with one space between.
    const QString recovery = QStringLiteral("Recovery mode: take it easy.");
    const Case cases[] = {
        {"planned with message", true, "routines.hydration", "  Recovery mode: take it easy. ",
         "routines.mobility", "routines.hydration",
         QStringLiteral("Hydration: ") + recovery + QLatin1Char(' ') + kHydrationGuidance},
        {"planned without message", true, "routines.eyes", "", "auto", "routines.eyes",
         QStringLiteral("Eyes reset: ") + kEyesGuidance},
        {"preferred", false, std::nullopt, "", "routines.mobility", "routines.mobility",
         QStringLiteral("Mobility: ") + kMobilityGuidance},
        {"message only", true, std::nullopt, "Recovery mode: take it easy.", "auto", std::nullopt,
         recovery},
        {"nothing", false, std::nullopt, "", "auto", std::nullopt,
         QStringLiteral("Pick one routine to get a guided prompt.")},
    };
    // A single player serves every case, and each case clears the selection and progress first so
    // nothing carries over from the one before.
    makePlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->clearRoutineSelection();
        player->resetRoutineProgress();
        BreakPlan plan;
        plan.enabled = c.planEnabled;
        plan.recommendedRoutineKey = c.recommended;
        plan.statusMessage = c.message;
        // The plan is applied before the preference, and a planned routine wins: in the first case
        // hydration is chosen over the preferred mobility, and "auto" chooses nothing.
        player->applyBreakPlan(plan);
        player->applyPreferredRoutine(c.preferred);
        render();
        EXPECT_EQ(player->activeRoutineKey(), c.selected);
        EXPECT_EQ(card.status, c.shown);
        EXPECT_EQ(card.cardVisible, c.selected.has_value());
    }
    // None of the cases plays a cue or probes a gallery.
    EXPECT_TRUE(feedback.cues.empty()) << "pre-selection plays no cue";
    EXPECT_TRUE(probed.isEmpty()) << "pre-selection probes no gallery";
}

TEST_F(RoutinePlayerTest, ResettingProgressForgetsTheBreakButKeepsTheGallery) {
    makePlayer();
    player->selectRoutine("routines.eyes");
    finishProbes();
    toggle({"look-away", "blink", "shoulders"});
    player->completeRoutine();
    player->clearRoutineSelection();
    // Resetting clears ticks, completion times, the completion pulse and every pending timer, but
    // the cached gallery is kept.
    player->resetRoutineProgress();
    render();
    EXPECT_FALSE(player->routineAttested());
    EXPECT_FALSE(player->completionTimeMs("routines.eyes").has_value());
    EXPECT_TRUE(player->tickedSteps("routines.eyes").empty());
    EXPECT_FALSE(player->completionPulseActive());
    EXPECT_TRUE(player->isGalleryCached("routines.eyes"));
    EXPECT_FALSE(card.cardVisible);
    EXPECT_FALSE(card.completionPulse);
    EXPECT_EQ(time.pendingTimers(), 0);
}

}  // namespace
