// The strict-mode guard on its own: which keys and requests a strict break refuses, how the
// refusals are counted, shown and saved, and the settings lock.

#include "session/strict_mode_guard.h"

#include "host/logging.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::session::StrictModeGuard;

namespace {

// Each test gets a fresh guard whose callbacks read strictBreak at call time and count refresh,
// save and settings-close requests, so flipping strictBreak after construction changes what the
// guard refuses.
struct GuardTest : ::testing::Test {
    // Time moves only through advance(), so the warning's expiry can be checked to the
    // millisecond.
    quorvel::testing::VirtualTime clock{1'766'000'000'000};
    bool strictBreak = true;
    int refreshes = 0;
    int saves = 0;
    int settingsClosed = 0;
    StrictModeGuard guard{clock,
                          {.isStrictBreak = [this]() { return strictBreak; },
                           .refresh = [this]() { ++refreshes; },
                           .save = [this]() { ++saves; },
                           .closeSettingsWindow = [this]() { ++settingsClosed; }}};
};

TEST_F(GuardTest, KeysAStrictBreakSwallows) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool swallowed;
        const char* source;  // counted as this, or nothing counted
    };
    // An auto-repeat of a refused key is swallowed but neither counted nor logged, while Ctrl+A
    // and a plain R pass through.
    const Case cases[] = {
        {Qt::Key_F5, Qt::NoModifier, false, true, "shortcut-f5"},
        {Qt::Key_R, Qt::ControlModifier, false, true, "shortcut-ctrl-r"},
        {Qt::Key_W, Qt::ControlModifier, false, true, "shortcut-ctrl-w"},
        {Qt::Key_Q, Qt::MetaModifier, false, true, "shortcut-meta-q"},
        {Qt::Key_R, Qt::ControlModifier, true, true, nullptr},  // held down: swallowed only
        {Qt::Key_A, Qt::ControlModifier, false, false, nullptr},
        {Qt::Key_R, Qt::NoModifier, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        host::LogCapture log;
        // The counter keeps growing across the cases of this one fixture, so each case checks its
        // own step against the value before it.
        const std::int64_t before = guard.bypassAttempts();
        EXPECT_EQ(guard.handleStrictKey(c.key, c.modifiers, c.autoRepeat), c.swallowed);
        EXPECT_EQ(guard.bypassAttempts(), before + (c.source ? 1 : 0));
        if (c.source) {
            // The log carries the running total, so Ctrl+W, the third counted case, logs total=3.
            EXPECT_TRUE(log.contains(QStringLiteral("[strict-mode] blocked bypass attempt from ") +
                                     QString::fromLatin1(c.source) + QStringLiteral("; total=") +
                                     QString::number(guard.bypassAttempts())));
            EXPECT_EQ(guard.warning(), QString::fromLatin1(StrictModeGuard::kGeneral));
        }
    }
}

TEST_F(GuardTest, OutsideAStrictBreakNothingIsRefused) {
    // With no strict break every entry point is let through and the lock does nothing: nothing is
    // counted, closed or saved.
    strictBreak = false;
    EXPECT_FALSE(guard.handleStrictKey(Qt::Key_F5, Qt::NoModifier, false));
    EXPECT_FALSE(guard.handleContextMenuRequest());
    EXPECT_TRUE(guard.mayOpenSettings());
    guard.enforceSettingsLock(QStringLiteral("start-break-timer"));
    EXPECT_EQ(guard.bypassAttempts(), 0);
    EXPECT_EQ(settingsClosed, 0);
    EXPECT_EQ(saves, 0);
}

// The context menu and the settings request are two refusals, giving two attempts, two saves and
// the warning of the later one. The warning lasts kWarningMs after the last refusal, and on expiry
// the guard asks for one refresh.
TEST_F(GuardTest, EachRefusalIsCountedShownForFiveSecondsAndSaved) {
    EXPECT_TRUE(guard.handleContextMenuRequest());
    EXPECT_FALSE(guard.mayOpenSettings());
    EXPECT_EQ(guard.warning(), QString::fromLatin1(StrictModeGuard::kSettings));
    EXPECT_EQ(guard.bypassAttempts(), 2);
    EXPECT_EQ(saves, 2);
    clock.advance(StrictModeGuard::kWarningMs - 1);
    EXPECT_FALSE(guard.warning().isEmpty()) << "the last refusal restarted the five seconds";
    const int refreshesBefore = refreshes;
    clock.advance(1);
    EXPECT_TRUE(guard.warning().isEmpty());
    EXPECT_EQ(refreshes, refreshesBefore + 1);
}

TEST_F(GuardTest, TheSettingsLockAndTheCounterReset) {
    host::LogCapture log;
    // In a strict break the lock closes the settings window once and logs the given source.
    guard.enforceSettingsLock(QStringLiteral("preferences-updated"));
    EXPECT_EQ(settingsClosed, 1);
    EXPECT_TRUE(log.contains("[strict-mode] settings lock enforced from preferences-updated"));

    // Starting from a nonzero count makes the reset visible.
    guard.setBypassAttempts(7);
    const int savesBefore = saves;
    // Adopting a reset zeroes the count and logs it, but does not save.
    guard.adoptCounterReset();
    EXPECT_EQ(guard.bypassAttempts(), 0);
    EXPECT_TRUE(log.contains("[strict-mode] bypass counter reset from settings"));
    EXPECT_EQ(saves, savesBefore) << "the document owner has saved the zero already";
}

}  // namespace
