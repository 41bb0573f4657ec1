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

// Only rules of which every selector begins with the scope leave the sheet; a rule naming it
// elsewhere, on some of its selectors only, or with another value stays. Comments go, braces in
// them included.
TEST(StyleSheet, LeavesOutTheRulesThatSelectOnlyThroughAScope) {
    const QString scope = QStringLiteral("#root[dark=\"true\"]");
    struct Case {
        const char* what;
        const char* sheet;
        const char* kept;
    };
    const Case cases[] = {
        {"a scoped rule", "a { x: 1; }\n#root[dark=\"true\"] b { y: 2; }\nc { z: 3; }",
         "a { x: 1; } c { z: 3; }"},
        {"the scope alone, with a state",
         "#root[dark=\"true\"] { y: 2; } #root[dark=\"true\"] "
         "QPushButton:hover { y: 3; } c { z: 3; }",
         "c { z: 3; }"},
        {"every selector of a list", "#root[dark=\"true\"] b,\n  #root[dark=\"true\"] d { y: 2; }",
         ""},
        {"one selector of a list", "#root[dark=\"true\"] b, d { y: 2; }",
         "#root[dark=\"true\"] b, d { y: 2; }"},
        {"the scope further in", "e #root[dark=\"true\"] b { y: 2; }",
         "e #root[dark=\"true\"] b { y: 2; }"},
        {"another value", "#root[dark=\"false\"] b { y: 2; }", "#root[dark=\"false\"] b { y: 2; }"},
        {"comments", "/* #root[dark=\"true\"] { } */ a { x: 1; } /* } */", "a { x: 1; }"},
        {"an unclosed comment", "a { x: 1; } /*/ b { y: 2; }", "a { x: 1; }"},
        {"an unclosed last rule", "a { x: 1; } #root[dark=\"true\"] b { y: 2;", "a { x: 1; }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::withoutRulesScopedTo(QString::fromUtf8(c.sheet), scope).simplified(),
                  QString::fromUtf8(c.kept));
    }
}
