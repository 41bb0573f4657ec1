#include "ui_common/style_sheet.h"

#include "host/logging.h"

#include <gtest/gtest.h>

using namespace quorvel;

// Palette tokens become the shared colours; the longer token is not mistaken for the shorter.
TEST(StyleSheet, PaletteTokensBecomeTheBrandColours) {
    EXPECT_EQ(ui::expandPaletteTokens(
                  QStringLiteral("a { color: @accent-deep; border: 1px solid @accent; }")),
              QStringLiteral("a { color: #0f766e; border: 1px solid #14b8a6; }"));
    EXPECT_EQ(ui::expandPaletteTokens(QStringLiteral("b { color: #334155; }")),
              QStringLiteral("b { color: #334155; }"));
}

// The compiled-in sheets load with their tokens replaced; a missing one is empty and logged.
TEST(StyleSheet, LoadsCompiledInSheetsAndReportsMissingOnes) {
    const QString placeholder = ui::loadStyleSheet(QStringLiteral(":/styles/placeholder.qss"));
    EXPECT_TRUE(placeholder.contains(QStringLiteral("#back-to-main-btn")));
    EXPECT_FALSE(placeholder.contains(QLatin1Char('@')));

    host::LogCapture log;
    EXPECT_TRUE(ui::loadStyleSheet(QStringLiteral(":/styles/nowhere.qss")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[ui] style sheet missing: :/styles/nowhere.qss")));
}
