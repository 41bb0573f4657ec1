/*
 * Tests the pure text helpers behind a routine card: the time-of-day label, the checklist progress
 * line, the strict-mode gate line, each step's entry with its timer button, and whole-second step
 * durations. The fixture makes the C locale the default for each test and restores the previous
 * default afterwards, so times render as "HH:mm:ss" on any machine. Most tests are tables of
 * cases, each passed through one helper and compared with the exact expected string or field.
 */
#include "guidance/routine_card_texts.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QLocale>
#include <limits>

namespace quorvel::guidance {
namespace {

// Times of day read in the C locale ("HH:mm:ss"), whatever the machine's.
class RoutineCardTexts : public ::testing::Test {
protected:
    // Saves the default locale before replacing it, so TearDown can put it back and later tests in
    // the same binary see the machine's locale again.
    void SetUp() override {
        saved = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(saved); }

    // Builds the instant in local time on one fixed day, matching the clock times the expected
    // labels show.
    static std::int64_t at(int hour, int minute, int second) {
        return QDateTime(QDate(2026, 3, 29), QTime(hour, minute, second)).toMSecsSinceEpoch();
    }

    QLocale saved;
};

// Only the step count and the enforcement flag vary between cases; the steps are placeholders with
// ids "s0", "s1", ... all reading "Step".
Routine routineWith(int steps, bool enforce) {
    Routine routine;
    routine.key = "routines.eyes";
    for (int i = 0; i < steps; ++i) routine.steps.push_back({"s" + std::to_string(i), "Step"});
    routine.enforceChecklistCompletion = enforce;
    return routine;
}

TEST_F(RoutineCardTexts, TimeOfDayWithoutTheZone) {
    // No time gives an empty label; with a time, hours are 24-hour and zero-padded, and no zone is
    // appended.
    EXPECT_EQ(routineTimeLabel(std::nullopt), QString());
    EXPECT_EQ(routineTimeLabel(at(14, 5, 9)), QStringLiteral("14:05:09"));
    EXPECT_EQ(routineTimeLabel(at(0, 0, 0)), QStringLiteral("00:00:00"));
}

// Each row passes a routine, the ticked count, an optional completion time and the completed flag.
// Completion outranks the counts: "completed at a time" has 1 of 2 ticked yet shows only the time.
// A routine with no steps reads as ready whether or not enforced, and the reminder to check all
// steps appears in the enforced 0/2 case.
TEST_F(RoutineCardTexts, ProgressLine) {
    const struct {
        const char* name;
        Routine routine;
        int ticked;
        std::optional<std::int64_t> completedAt;
        bool completed;
        QString text;
    } cases[] = {
        {"no steps", routineWith(0, false), 0, std::nullopt, false,
         QStringLiteral("Ready to mark routine complete.")},
        {"no steps, enforced", routineWith(0, true), 0, std::nullopt, false,
         QStringLiteral("Ready to mark routine complete.")},
        {"some checked", routineWith(3, false), 1, std::nullopt, false,
         QStringLiteral("1/3 steps checked.")},
        {"all checked", routineWith(3, false), 3, std::nullopt, false,
         QStringLiteral("3/3 steps checked.")},
        {"checklist enforced", routineWith(2, true), 0, std::nullopt, false,
         QStringLiteral("0/2 steps checked. Check all steps before completion.")},
        {"completed at a time", routineWith(2, true), 1, at(9, 30, 0), true,
         QStringLiteral("Completed at 09:30:00.")},
        {"completed, time unknown", routineWith(2, false), 2, std::nullopt, true,
         QStringLiteral("Completed for this break.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(routineProgressText(c.routine, c.ticked, c.completedAt, c.completed), c.text)
            << c.name;
    }
}

// Each row passes whether completion was attested, an optional confirmation time and whether a
// routine is chosen. Once attested, the chosen flag no longer changes the line and the time
// appears when known; before that, the line depends only on whether a routine has been chosen.
TEST_F(RoutineCardTexts, GateLine) {
    const struct {
        bool attested;
        std::optional<std::int64_t> confirmedAt;
        bool chosen;
        QString text;
    } cases[] = {
        {false, std::nullopt, false,
         QStringLiteral(
             "Strict mode: select a routine, complete its checklist, then mark it complete.")},
        {false, std::nullopt, true,
         QStringLiteral(
             "Strict mode: finish this routine and mark it complete before resuming work.")},
        {true, at(10, 0, 5), false, QStringLiteral("Routine completion confirmed at 10:00:05.")},
        {true, at(10, 0, 5), true, QStringLiteral("Routine completion confirmed at 10:00:05.")},
        {true, std::nullopt, true, QStringLiteral("Routine completion confirmed.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(routineGateText(c.attested, c.confirmedAt, c.chosen), c.text)
            << c.text.toStdString();
    }
}

TEST_F(RoutineCardTexts, StepEntryAndItsTimerButton) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds the same step each time with only its duration varying, so every card must carry the
    // id "look-away" and the same text.
    const auto step = [](std::optional<double> seconds) {
        return RoutineStep{"look-away", "Look far away", seconds, std::nullopt};
    };
    // No duration, zero and NaN all give no timer and empty button texts. A 20.9-second step shows
    // "Start 20s", so the fraction is dropped. The hint follows the state: unchecked reads "Timed
    // guidance.", checked reads "Step completed.", and runningSeconds of 7 turns the button into
    // "Running 7s" with a "Stop" accessible name.
    const struct {
        const char* name;
        RoutineStep step;
        StepState state;
        bool hasTimer;
        QString timerText;
        QString accessibleName;
        QString hint;
    } cases[] = {
        {"no duration: no timer", step(std::nullopt), {}, false, {}, {}, {}},
        {"zero seconds: no timer", step(0), {}, false, {}, {}, {}},
        {"not a number: no timer", step(nan), {}, false, {}, {}, {}},
        {"timed, unchecked",
         step(20.9),
         {},
         true,
         QStringLiteral("Start 20s"),
         QStringLiteral("Start timer for step: Look far away"),
         QStringLiteral("Timed guidance.")},
        {"timed, checked",
         step(20),
         {.checked = true},
         true,
         QStringLiteral("Start 20s"),
         QStringLiteral("Start timer for step: Look far away"),
         QStringLiteral("Step completed.")},
        {"running",
         step(20),
         {.runningSeconds = 7},
         true,
         QStringLiteral("Running 7s"),
         QStringLiteral("Stop timer for step: Look far away"),
         QStringLiteral("Auto-checks when timer ends.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RoutineStepCard card = routineStepCard(c.step, c.state);
        EXPECT_EQ(card.id, "look-away");
        EXPECT_EQ(card.text, QStringLiteral("Look far away"));
        EXPECT_EQ(card.checked, c.state.checked);
        EXPECT_EQ(card.hasTimer, c.hasTimer);
        // A running timer is expected only when the step has a timer and the state carries running
        // seconds.
        EXPECT_EQ(card.timerRunning, c.hasTimer && c.state.runningSeconds.has_value());
        EXPECT_EQ(card.timerText, c.timerText);
        EXPECT_EQ(card.timerAccessibleName, c.accessibleName);
        EXPECT_EQ(card.timerHint, c.hint);
    }

    // A completed routine disables its step entries while still passing the pulse flag through; a
    // default state leaves the entry enabled.
    const RoutineStepCard done =
        routineStepCard(step(20), {.checked = true, .routineCompleted = true, .pulse = true});
    EXPECT_FALSE(done.enabled);
    EXPECT_TRUE(done.pulse);
    EXPECT_TRUE(routineStepCard(step(20), {}).enabled);
}

// Durations are cut toward zero: 20.9 gives 20, 0.9 gives 0 and -3.5 gives -3, so a negative stays
// negative. An absent duration, infinity and NaN all give 0.
TEST_F(RoutineCardTexts, StepSecondsAreWholeAndFinite) {
    const struct {
        std::optional<double> duration;
        std::int64_t seconds;
    } cases[] = {{std::nullopt, 0},
                 {0.0, 0},
                 {0.9, 0},
                 {20.9, 20},
                 {-3.5, -3},
                 {std::numeric_limits<double>::infinity(), 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        // value_or(-1) only labels the failure message; an absent duration prints as -1.
        EXPECT_EQ(stepSeconds(RoutineStep{"s", "Step", c.duration, std::nullopt}), c.seconds)
            << c.duration.value_or(-1);
    }
}

}  // namespace
}  // namespace quorvel::guidance
