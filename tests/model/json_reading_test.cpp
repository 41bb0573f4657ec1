/*
 * Checks the tolerant JSON readers. readNumber turns numbers, booleans, null and numeric text into
 * doubles; readCount and readInstant turn values into non-negative whole numbers. The text helpers
 * trim Unicode space and count or cut UTF-8 characters without splitting one, and findMember with
 * isMissing tells an absent or null member from one that has a value.
 */
#include "model/json_reading.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/model_test_support.h"

namespace quorvel::model {
namespace {

using testing::parse;

// One readNumber case; nullopt means the value must be rejected rather than read as 0.
struct NumberCase {
    const char* json;
    std::optional<double> expected;  // nullopt: not a number
};

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTest, ReadsValueAsNumber) {
    const NumberCase& c = GetParam();
    const std::optional<double> result = readNumber(parse(c.json));
    ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.json;
    if (c.expected) {
        EXPECT_DOUBLE_EQ(*result, *c.expected) << c.json;
    }
}

// Null, booleans and blank text read as 0 or 1, and text is trimmed and read as a signed decimal
// with an optional fraction and exponent. Hex, Infinity, NaN, trailing characters, arrays and
// objects are rejected.
INSTANTIATE_TEST_SUITE_P(
    JsonAndTextForms, ReadNumberTest,
    ::testing::Values(
        NumberCase{"12", 12}, NumberCase{"-3.25", -3.25},
        NumberCase{"18446744073709551615", 18446744073709551615.0}, NumberCase{"null", 0},
        NumberCase{"false", 0}, NumberCase{"true", 1}, NumberCase{R"("")", 0},
        NumberCase{R"("   ")", 0}, NumberCase{R"("  42 ")", 42}, NumberCase{R"("\t-7.5\n")", -7.5},
        NumberCase{R"("+8")", 8}, NumberCase{R"(".5")", 0.5}, NumberCase{R"("5.")", 5},
        NumberCase{R"("1e3")", 1000}, NumberCase{R"("2.5E-1")", 0.25},
        NumberCase{"\"\u00a012\u3000\"", 12},  // Unicode spaces around it
        NumberCase{R"("12abc")", std::nullopt}, NumberCase{R"("abc")", std::nullopt},
        NumberCase{R"("0x10")", std::nullopt}, NumberCase{R"("Infinity")", std::nullopt},
        NumberCase{R"("NaN")", std::nullopt}, NumberCase{R"("1e")", std::nullopt},
        NumberCase{R"(".")", std::nullopt}, NumberCase{R"("1 2")", std::nullopt},
        NumberCase{R"("--1")", std::nullopt}, NumberCase{"[]", std::nullopt},
        NumberCase{"[1]", std::nullopt}, NumberCase{"{}", std::nullopt}));

// Text outside the double range is not rejected: it overflows to ±infinity or underflows to 0.
// isFinite then tells it apart, and it counts nullopt as not finite.
TEST(ReadNumberTest, OverflowingTextIsInfiniteAndUnderflowIsZero) {
    EXPECT_EQ(readNumber(parse(R"("1e999")")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(readNumber(parse(R"("-1e999")")), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(readNumber(parse(R"("1e-999")")), 0.0);
    EXPECT_EQ(readNumber(parse(R"("0.000e999")")), 0.0);
    EXPECT_FALSE(isFinite(readNumber(parse(R"("1e999")"))));
    EXPECT_FALSE(isFinite(std::nullopt));
}

// Counts and instants truncate and floor at 0, so 2.9 gives 2 and −1 gives 0. A finite value that
// is too large becomes kMaxWholeNumber, but the infinity read from "1e999", or anything
// unreadable, becomes 0.
TEST(ReadCountTest, CountsAndInstants) {
    struct Case {
        const char* json;
        std::int64_t count;
        std::int64_t instant;
    };
    const Case cases[] = {
        {"2.9", 2, 2},        {"0", 0, 0},
        {"0.5", 0, 0},        {"-1", 0, 0},
        {R"("7")", 7, 7},     {R"("x")", 0, 0},
        {"true", 1, 1},       {"null", 0, 0},
        {"[3]", 0, 0},        {"1e300", kMaxWholeNumber, kMaxWholeNumber},
        {R"("1e999")", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readCount(parse(c.json)), c.count) << c.json;
        EXPECT_EQ(readInstant(parse(c.json)), c.instant) << c.json;
    }
}

// Besides ASCII white space, no-break, em, ideographic and zero-width no-break spaces and the line
// and paragraph separators are trimmed. Trimming matches whole UTF-8 sequences.
TEST(TrimTextTest, RemovesAsciiAndUnicodeSpaceAtBothEndsOnly) {
    EXPECT_EQ(trimText("  a b \t\r\n"), "a b");
    EXPECT_EQ(trimText("\u00a0\u2003x\u3000\ufeff"), "x");
    EXPECT_EQ(trimText("\u2028\u2029"), "");
    EXPECT_EQ(trimTextStart("  a  "), "a  ");
    EXPECT_EQ(trimTextEnd("  a  "), "  a");
    // Characters that merely share leading bytes with spaces are kept.
    EXPECT_EQ(trimText("\u2010x\u20ac"), "\u2010x\u20ac");
}

// characterCount counts code points rather than bytes. firstCharacters keeps the first n whole
// characters and returns the whole text when n is larger than the count.
TEST(CharacterTest, CountsAndCutsWholeCharacters) {
    const std::string text = "a\u00e9\u20ac\U0001F600b";  // 1 + 2 + 3 + 4 + 1 bytes
    EXPECT_EQ(characterCount(text), 5u);
    EXPECT_EQ(firstCharacters(text, 3), "a\u00e9\u20ac");
    EXPECT_EQ(firstCharacters(text, 4), "a\u00e9\u20ac\U0001F600");
    EXPECT_EQ(firstCharacters(text, 10), text);
    EXPECT_EQ(firstCharacters(text, 0), "");
}

// findMember returns a non-null pointer even for a null member, so callers that treat null and
// absent alike must use isMissing. Values that are not objects have no members.
TEST(FindMemberTest, OnlyObjectsHaveMembers) {
    const Json object = parse(R"({"a": null, "b": 1})");
    ASSERT_NE(findMember(object, "a"), nullptr);
    EXPECT_TRUE(isMissing(findMember(object, "a")));
    EXPECT_TRUE(isMissing(findMember(object, "zzz")));
    EXPECT_FALSE(isMissing(findMember(object, "b")));
    EXPECT_EQ(findMember(parse(R"(["a"])"), "a"), nullptr);
    EXPECT_EQ(findMember(parse(R"("a")"), "a"), nullptr);
}

}  // namespace
}  // namespace quorvel::model
