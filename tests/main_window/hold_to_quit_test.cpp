/*
 * Tests HoldToQuit over virtual time. start() begins a two-second countdown, shown through the
 * hooks as text, a holding on/off flag and one completion naming the source. A second start while
 * holding is ignored. For a keyboard hold, a key release ends the hold only if no key press
 * follows within kReleaseGraceMs.
 */
#include "main_window/hold_to_quit.h"

#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QStringList>

using quorvel::main_window::HoldToQuit;

namespace {

// Records every hook call in order, so a test can check both the sequence and the count.
struct Recorder {
    QStringList texts;
    QList<bool> holding;
    QStringList completed;
    HoldToQuit::Hooks hooks() {
        return {[this](const QString& text) { texts << text; }, [this](bool on) { holding << on; },
                [this](const QString& source) { completed << source; }};
    }
};

}  // namespace

TEST(HoldToQuit, CountsDownInTenthsAndAsksOnceAfterTwoSeconds) {
    quorvel::testing::VirtualTime time;
    Recorder r;
    HoldToQuit hold(time, time, r.hooks());
    hold.start(QStringLiteral("stop-button-hold-keyboard"));
    // The pointer start is ignored, so the completion below names the keyboard source.
    hold.start(QStringLiteral("stop-button-hold-pointer"));  // a running hold is kept
    time.advance(1900);
    EXPECT_EQ(r.texts.first(), QStringLiteral("Hold to quit 2.0s"));
    EXPECT_EQ(r.texts.last(), QStringLiteral("Hold to quit 0.1s"));
    // 20 texts span 1900 ms: 2.0s at the start, then one every 100 ms down to 0.1s.
    EXPECT_EQ(r.texts.size(), 20);
    EXPECT_TRUE(r.completed.isEmpty());
    time.advance(100);
    EXPECT_EQ(r.completed, QStringList{"stop-button-hold-keyboard"});
    EXPECT_EQ(r.texts.last(), QStringLiteral("Quit"));
    EXPECT_EQ(r.holding, (QList<bool>{true, false}));
    EXPECT_FALSE(hold.isHolding());
    // Long after completion, no second completion fires.
    time.advance(5000);
    EXPECT_EQ(r.completed.size(), 1);
}

// A release ends a keyboard hold only when no press follows within the grace.
TEST(HoldToQuit, AReleaseFollowedByAPressIsARepeat) {
    struct Case {
        const char* name;
        qint64 pressAfterMs;  // -1: no press follows
        bool stillHolding;
    };
    const Case cases[] = {
        {"repeat pair", 1, true},
        {"press at the end of the grace", HoldToQuit::kReleaseGraceMs - 1, true},
        {"real release", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quorvel::testing::VirtualTime time;
        Recorder r;
        HoldToQuit hold(time, time, r.hooks());
        hold.start(QStringLiteral("stop-button-hold-keyboard"));
        time.advance(500);
        hold.keyReleased();
        if (c.pressAfterMs >= 0) {
            time.advance(c.pressAfterMs);
            hold.keyPressed();
        }
        // Once the grace has passed, whether the hold survived is settled.
        time.advance(HoldToQuit::kReleaseGraceMs + 1);
        EXPECT_EQ(hold.isHolding(), c.stillHolding);
        time.advance(2000);
        // A hold that survives the repeat pair completes within the next 2000 ms.
        EXPECT_EQ(r.completed.size(), c.stillHolding ? 1 : 0);
    }
}
