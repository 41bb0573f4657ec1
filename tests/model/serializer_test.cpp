/*
 * Exercises the JSON text layer: the fixed pretty layout and the number and string forms of
 * toJsonText, and how parseJsonText handles byte order marks, errors, out-of-range numbers,
 * repeated keys and deep nesting. Number cases write a value and read the written text back, so
 * the writer and the reader are checked as a pair. Large objects are compared with the library's
 * own Json::parse on random texts from a fixed seed, so any failure can be reproduced.
 */
#include "model/serializer.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace quorvel::model {
namespace {

// Members keep their insertion order (b, a, c, not sorted) and each nesting level indents by two
// spaces. An empty container stays on one line as {} or [], even inside an indented parent.
TEST(ToJsonTextTest, LayoutAndEmptyContainers) {
    Json value = Json::object();
    appendMember(value, "b", Json::array({1, Json::object({{"x", true}}), Json::array()}));
    appendMember(value, "a", Json::object());
    appendMember(value, "c", nullptr);
    EXPECT_EQ(toJsonText(value),
              "{\n"
              "  \"b\": [\n"
              "    1,\n"
              "    {\n"
              "      \"x\": true\n"
              "    },\n"
              "    []\n"
              "  ],\n"
              "  \"a\": {},\n"
              "  \"c\": null\n"
              "}");
    EXPECT_EQ(toJsonText(Json::object()), "{}");
    EXPECT_EQ(toJsonText(Json::array()), "[]");
}

TEST(ToJsonTextTest, NumbersInShortestExactForm) {
    struct Case {
        Json value;
        const char* text;
    };
    // Integral doubles lose their fraction and negative zero prints as 0. Very small and very
    // large magnitudes switch to exponent form with at least two exponent digits, and NaN or
    // infinity print as null. The literal 9007199254740993.0 already rounds to 2^53 as a double,
    // so the expected text shows the stored value.
    const Case cases[] = {
        {Json(55.0), "55"},
        {Json(-0.0), "0"},
        {Json(0.1), "0.1"},
        {Json(0.1 + 0.2), "0.30000000000000004"},
        {Json(1717480000000.5), "1717480000000.5"},
        {Json(1e-7), "1e-07"},
        {Json(1e300), "1e+300"},
        {Json(9007199254740993.0), "9007199254740992"},
        {Json(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Json(std::numeric_limits<double>::infinity()), "null"},
        {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toJsonText(c.value), c.text);
        // What is written reads back as the same number.
        const auto reread = parseJsonText(c.text);
        ASSERT_TRUE(reread) << c.text;
        // The null cases read back as null rather than as a number, so only finite numeric cases
        // are compared.
        if (c.value.is_number() && std::isfinite(c.value.get<double>())) {
            EXPECT_EQ(reread->get<double>(), c.value.get<double>()) << c.text;
        }
    }
    // jsonNumber stores an integral double as an integer, but 1e300 stays floating-point because
    // it lies far outside any integer type's range.
    EXPECT_TRUE(jsonNumber(55.0).is_number_integer());
    EXPECT_TRUE(jsonNumber(0.5).is_number_float());
    EXPECT_TRUE(jsonNumber(1e300).is_number_float());
}

TEST(ToJsonTextTest, TextEscapes) {
    EXPECT_EQ(toJsonText(Json("quote\" backslash\\ slash/ \b\f\n\r\t \x01\x1f \x7f")),
              R"("quote\" backslash\\ slash/ \b\f\n\r\t \u0001\u001f )"
              "\x7f\"");
    // Non-ASCII text passes through unescaped, including a four-byte character and U+2028.
    EXPECT_EQ(toJsonText(Json("caf\u00e9 \u3086\u304d \U0001F600 \u2028")),
              "\"caf\u00e9 \u3086\u304d \U0001F600 \u2028\"");
    EXPECT_EQ(toJsonText(Json::object({{"k\"ey", 1}})), "{\n  \"k\\\"ey\": 1\n}");
}

TEST(ToJsonTextTest, InvalidUtf8IsReplacedSoTheTextStaysReadable) {
    // Four malformed byte runs. The expected text replaces them with seven U+FFFD characters in
    // all, and the result must parse again.
    const std::string broken = std::string("a\xFF") + "b\xC3" + "\xED\xA0\x80" + "\xE2\x82";
    const std::string text = toJsonText(Json(broken));
    EXPECT_EQ(text, "\"a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\"");
    EXPECT_TRUE(parseJsonText(text).has_value());
}

TEST(ParseJsonTextTest, SkipsAByteOrderMarkAndReportsErrors) {
    const auto withMark = parseJsonText("\xEF\xBB\xBF{\"a\": [1]}");
    ASSERT_TRUE(withMark);
    EXPECT_EQ((*withMark)["a"][0], 1);

    std::string error;
    EXPECT_FALSE(parseJsonText("{\"a\": }", &error));
    EXPECT_NE(error.find("parse error"), std::string::npos) << error;
    EXPECT_FALSE(parseJsonText(""));
    EXPECT_FALSE(parseJsonText("\xEF\xBB\xBF"));
    EXPECT_EQ(skipByteOrderMark("\xEF\xBB\xBFx"), "x");
    // Only the full three-byte mark is stripped; a partial prefix comes back unchanged.
    EXPECT_EQ(skipByteOrderMark("\xEF\xBBx"), "\xEF\xBBx");
}

TEST(ParseJsonTextTest, NumbersBeyondDoubleRangeReadAsInfinite) {
    // Overflowing literals read as signed infinity and underflowing ones as zero. The same
    // characters inside a string value or a key are left untouched.
    const auto parsed = parseJsonText(
        R"({"a": [1e999, "1e999", -1E+400, 2.5, {"b": 1e-999}], "c\"1e999": 7e308, "d": 3})");
    ASSERT_TRUE(parsed);
    const Json& a = (*parsed)["a"];
    EXPECT_EQ(a[0].get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(a[1], "1e999");
    EXPECT_EQ(a[2].get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(a[3].get<double>(), 2.5);
    EXPECT_EQ(a[4]["b"].get<double>(), 0.0);
    EXPECT_EQ((*parsed)["c\"1e999"].get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ((*parsed)["d"], 3);
    // Other faults are still reported.
    std::string error;
    // The overflow handling must not hide a real syntax fault such as a trailing comma.
    EXPECT_FALSE(parseJsonText("[1e999, ]", &error));
    EXPECT_FALSE(error.empty());
}

// Random JSON texts whose objects repeat keys often, with up to `members` members per object.
class RepeatedKeyTexts {
public:
    explicit RepeatedKeyTexts(std::uint64_t seed) : m_random(seed) {}

    std::string object(int members, int depth = 0) {
        std::string text = "{";
        // Few distinct keys for many members, so that most of them repeat an earlier one.
        const int distinct = std::max(1, members / 2);
        for (int i = 0; i < members; ++i) {
            if (i > 0) text += ", ";
            // pick(distinct) draws keys 0 to distinct-1. For example, 40 members draw from 20
            // keys, so repeats are near certain, and a single member still gets key 0.
            text += '"' + keyOf(pick(distinct)) + "\": " + value(depth);
        }
        return text + "}";
    }

private:
    // Key 0 is the empty key, and keys 1 and 2 spell one key in two ways, so repeats also arise
    // between members written differently.
    static std::string keyOf(int n) {
        if (n == 0) return "";
        if (n == 1) return "caf\u00e9";  // the same key as "café" once read
        if (n == 2) return "caf\xC3\xA9";
        return "k" + std::to_string(n);
    }

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

    std::string value(int depth) {
        // Below depth 2 all eight cases can occur, and cases 5 to 7 nest. At depth 2 only the five
        // scalar cases remain, which bounds the nesting.
        switch (pick(depth < 2 ? 8 : 5)) {
            case 0:
                return std::to_string(pick(1000) - 500);
            case 1:
                return std::to_string(pick(1000)) + ".25";
            case 2:
                return "\"v" + std::to_string(pick(50)) + '"';
            case 3:
                return pick(2) == 0 ? "true" : "null";
            case 4:
                return "18446744073709551615";
            case 5:
                return "[" + value(depth + 1) + ", " + object(pick(4), depth + 1) + "]";
            default:
                // One nested object in three gets 40 members, enough for heavy repetition; the
                // others get 0 to 19.
                return object(pick(3) == 0 ? 40 : pick(20), depth + 1);
        }
    }

    std::mt19937_64 m_random;
};

// Large objects are read through an index of their keys; the value read must stay exactly the
// library parser's: a repeated key keeps its first place and takes its last value.
TEST(ParseJsonTextTest, ReadsExactlyLikeTheLibraryParserWhateverTheObjectSize) {
    // a keeps its slot before b and ends as 3, and b ends as the array rather than the earlier
    // object.
    const auto parsed = parseJsonText(R"({"a": 1, "b": {"x": 1}, "a": 3, "b": [2]})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dump(), R"({"a":3,"b":[2]})");

    RepeatedKeyTexts texts(0x0BDE7ULL);
    for (const int members : {1, 8, 16, 17, 18, 40, 600}) {
        for (int round = 0; round < 20; ++round) {
            const std::string text = texts.object(members);
            SCOPED_TRACE(text.substr(0, 300));
            const std::optional<Json> read = parseJsonText(text);
            ASSERT_TRUE(read);
            const Json expected = Json::parse(text);
            // Equality of ordered objects includes member order.
            ASSERT_EQ(*read, expected);
            ASSERT_EQ(read->dump(), expected.dump());
        }
    }
}

TEST(ParseJsonTextTest, OverflowingNumbersInLargeObjectsKeepTheirPlace) {
    std::string text = "{";
    // Because of i % 30, keys k0 to k9 appear twice. With the tail, that gives 31 distinct keys:
    // k0 to k29, plus k31.
    for (int i = 0; i < 40; ++i) {
        text += "\"k" + std::to_string(i % 30) + "\": " + std::to_string(i) + ", ";
    }
    text += R"("k3": 1e999, "k31": [-1e999, 2], "k3": -2e400})";
    const auto parsed = parseJsonText(text);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 31u);
    const auto& members = parsed->get_ref<const Json::object_t&>();
    // k3 keeps its first slot, index 3, but takes its last value, -2e400, read as negative
    // infinity. Index 9 holds the second value of k9, which is 39.
    EXPECT_EQ(members.begin()[3].first, "k3");
    EXPECT_EQ(members.begin()[3].second.get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(members.begin()[9].second, 39);
    EXPECT_EQ((*parsed)["k31"][0].get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ((*parsed)["k31"][1], 2);
}

TEST(ParseJsonTextTest, DeepNestingNeitherCrashesNorThrows) {
    // One hundred thousand nested arrays: the read must return a value rather than overflow the
    // stack or throw.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const auto parsed = parseJsonText(deep);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->is_array());
}

}  // namespace
}  // namespace quorvel::model
