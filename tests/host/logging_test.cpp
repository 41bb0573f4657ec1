/*
 * Checks that log lines from the application's categories begin with a bracketed area tag and that
 * lines from other categories pass through untagged.
 */
#include "host/logging.h"

#include <gtest/gtest.h>

using namespace quorvel::host;

TEST(Logging, EveryLineStartsWithItsAreaTag) {
    LogCapture log;
    qCCritical(lcPersistence).noquote() << "load failed, using defaults";
    qCWarning(categoryForArea(QStringLiteral("break-overlay"))).noquote() << "failed to create break-overlay-0_0_1920x1080";
    qCDebug(lcVoiceGuidance).noquote() << "voices changed";
    qCCritical(categoryForArea(QStringLiteral("stats"))).noquote() << "close to main failed";
    EXPECT_EQ(log.lines(),
              (QStringList{"[persistence] load failed, using defaults",
                           "[break-overlay] failed to create break-overlay-0_0_1920x1080",
                           "[voice-guidance] voices changed", "[stats] close to main failed"}));
}

// An area name with no category of its own falls back to the "quorvel.app" category.
TEST(Logging, UnknownAreasAndForeignCategoriesHaveNoTag) {
    EXPECT_EQ(QString(categoryForArea(QStringLiteral("nope")).categoryName()),
              QStringLiteral("quorvel.app"));
    // Only categories under the "quorvel." prefix get a tag; this one keeps its text unchanged.
    EXPECT_EQ(formatLogLine("qt.qpa.xcb", QStringLiteral("hello")), QStringLiteral("hello"));
    // The tag is the category name with the "quorvel." prefix removed, so "quorvel.ui" becomes
    // "[ui]".
    EXPECT_EQ(formatLogLine("quorvel.ui", QStringLiteral("x")), QStringLiteral("[ui] x"));
}
