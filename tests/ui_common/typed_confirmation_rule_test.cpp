/*
 * Tests TypedConfirmationRule and the card width of DialogOverlay. A rule normalises the expected
 * value once, then compares each typed value against it. hintFor returns either the trimmed hint,
 * a mismatch message (the rule's own or a default), or an empty hidden hint. The table of cases
 * walks those branches with and without a custom normaliser. cardWidthFor is checked against
 * overlay widths around its margin and its upper limit.
 */
#include "ui_common/typed_confirmation_rule.h"
#include "ui_common/dialog_overlay.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace quorvel::ui {

// Found by argument-dependent lookup in ConfirmHint's namespace, so googletest prints failing
// hints as text plus shown or hidden.
inline void PrintTo(const ConfirmHint& hint, std::ostream* out) {
    PrintTo(hint.text, out);
    *out << (hint.hidden ? " (hidden)" : " (shown)");
}

namespace {

// Trims and lower-cases: the expected " Reset " becomes "reset", and the typed "  RESET  " then
// matches it.
QString lowerTrimmedInput(const QString& value) {
    return value.trimmed().toLower();
}

TEST(TypedConfirmationRule, MatchesAndHintsByTheNormalisedValue) {
    const QString hint = QStringLiteral("This cannot be undone.");
    const QString mismatch = QStringLiteral("Entered value does not match.");
    struct Case {
        const char* name;
        TypedConfirmation typed;
        QString value;
        bool matches;
        ConfirmHint shown;
    };
    const TypedConfirmation reset{.expectedValue = QStringLiteral(" Reset "),
                                  .normalizeInput = lowerTrimmedInput,
                                  .hint = QStringLiteral("  This cannot be undone.  ")};
    const TypedConfirmation plain{.expectedValue = QStringLiteral("Reset")};
    const TypedConfirmation blankExpected{.expectedValue = QStringLiteral("   "),
                                          .mismatchMessage = QStringLiteral("  Not the word.  ")};
    const TypedConfirmation blankMismatch{.expectedValue = QStringLiteral("x"),
                                          .mismatchMessage = QStringLiteral("   ")};
    // Empty and blank input show the trimmed hint rather than the mismatch message. With no hint
    // set, a match gives an empty hidden hint. Without a normaliser " Reset\t" still matches, so
    // the default trims but keeps letter case.
    const Case cases[] = {
        {"empty input shows the hint", reset, QString(), false, {hint, false}},
        {"blank input shows the hint", reset, QStringLiteral("   "), false, {hint, false}},
        {"part of the word", reset, QStringLiteral("  RES"), false, {mismatch, false}},
        {"normalised match", reset, QStringLiteral("  RESET  "), true, {hint, false}},
        {"default trims only", plain, QStringLiteral(" Reset\t"), true, {QString(), true}},
        {"default keeps letter case", plain, QStringLiteral("reset"), false, {mismatch, false}},
        {"empty expected never matches", blankExpected, QString(), false, {QString(), true}},
        {"blank expected never matches",
         blankExpected,
         QStringLiteral("   "),
         false,
         {QString(), true}},
        {"own mismatch message, trimmed",
         blankExpected,
         QStringLiteral("x"),
         false,
         {QStringLiteral("Not the word."), false}},
        {"blank mismatch message falls back",
         blankMismatch,
         QStringLiteral("y"),
         false,
         {mismatch, false}},
    };
    // A fresh rule per case, so no case can leak state into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TypedConfirmationRule rule(c.typed);
        EXPECT_EQ(rule.matches(c.value), c.matches);
        EXPECT_EQ(rule.hintFor(c.value), c.shown);
    }
}

// The counting normaliser is called once while the rule is built. Reading expectedValue()
// afterwards does not call it again.
TEST(TypedConfirmationRule, NormalisesTheExpectedValueOnce) {
    int calls = 0;
    const TypedConfirmationRule rule({.expectedValue = QStringLiteral("  Keep  "),
                                      .normalizeInput = [&calls](const QString& value) {
                                          ++calls;
                                          return value.trimmed();
                                      }});
    EXPECT_EQ(rule.expectedValue(), QStringLiteral("Keep"));
    EXPECT_EQ(calls, 1);
}

TEST(DialogOverlay, CardKeepsItsMarginsUpToItsWidestSize) {
    const struct {
        int overlayWidth;
        int cardWidth;
    } cases[] = {{0, 1},     {20, 1},    {33, 1},    {34, 2},
                 {300, 268}, {472, 440}, {473, 440}, {1920, 440}};
    // These pairs fit a width of the overlay minus 32, kept between 1 and 440: 300 gives 268, 473
    // and 1920 give 440, and 0, 20 and 33 give 1.
    for (const auto& c : cases) {
        EXPECT_EQ(DialogOverlay::cardWidthFor(c.overlayWidth), c.cardWidth) << c.overlayWidth;
    }
}

}  // namespace
}  // namespace quorvel::ui
