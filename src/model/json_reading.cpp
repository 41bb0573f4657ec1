/*
 * Reads numbers and text from JSON values leniently. Trimming recognises ASCII and Unicode white
 * space encoded as UTF-8, and parseDecimalText accepts a strict decimal grammar. readNumber folds
 * each JSON type into an optional double, and readCount and readInstant reduce that to a
 * non-negative whole number capped at kMaxWholeNumber. findMember and memberOrAbsent look up
 * object members, so readers can chain lookups without null checks.
 */
#include "model/json_reading.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel::model {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiSpace(unsigned char c) {
    // Matches space plus the control characters from tab through carriage return (0x09 to 0x0D).
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// Length in bytes of the Unicode white space character starting at text[pos], or 0.
std::size_t spaceLengthAt(std::string_view text, std::size_t pos) {
    // Bytes past the end read as 0, which matches no pattern, so a sequence cut off at the end is
    // never taken as white space.
    const auto byte = [&](std::size_t i) -> unsigned char {
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0;
    };
    const unsigned char b0 = byte(0);
    if (isAsciiSpace(b0)) return 1;
    if (b0 == 0xC2 && byte(1) == 0xA0) return 2;                     // U+00A0
    if (b0 == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;  // U+1680
    if (b0 == 0xE2 && byte(1) == 0x80) {
        const unsigned char b2 = byte(2);
        // U+2000..U+200A, U+2028, U+2029, U+202F
        if ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) return 3;
    }
    if (b0 == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // U+205F
    if (b0 == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // U+3000
    if (b0 == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return 3;  // U+FEFF
    return 0;
}

// Length in bytes of the white space character that ends text, or 0.
std::size_t trailingSpaceLength(std::string_view text) {
    if (text.empty()) return 0;
    if (isAsciiSpace(static_cast<unsigned char>(text.back()))) return 1;
    // Tries a two-byte character and then a three-byte character that ends exactly at the end of
    // the text.
    for (std::size_t len : {std::size_t{2}, std::size_t{3}}) {
        if (text.size() >= len && spaceLengthAt(text, text.size() - len) == len) return len;
    }
    return 0;
}

}  // namespace

std::string_view trimText(std::string_view text) {
    return trimTextEnd(trimTextStart(text));
}

std::string_view trimTextStart(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t len = spaceLengthAt(text, start);
        if (len == 0) break;
        start += len;
    }
    return text.substr(start);
}

std::string_view trimTextEnd(std::string_view text) {
    while (const std::size_t len = trailingSpaceLength(text)) text.remove_suffix(len);
    return text;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
    // as 1.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string_view firstCharacters(std::string_view text, std::size_t maxCharacters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts just before the lead byte that would exceed the limit, so a multi-byte
            // character is never split.
            if (seen == maxCharacters) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

std::optional<double> parseDecimalText(std::string_view text) {
    const std::string_view s = trimText(text);
    // Blank or white-space-only text reads as 0 rather than as a failure.
    if (s.empty()) return 0.0;

    // The grammar is checked by hand: an optional sign, digits with an optional fraction, at least
    // one digit overall, an optional exponent that must have digits, and nothing after. So ".5"
    // and "5." pass, while "inf", "nan", "0x10" and "1e" do not.
    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t intDigits = 0;
    std::size_t leadingIntZeros = 0;
    bool significantSeen = false;
    while (i < s.size() && isAsciiDigit(s[i])) {
        if (s[i] != '0') significantSeen = true;
        if (!significantSeen) ++leadingIntZeros;
        ++intDigits;
        ++i;
    }
    std::size_t fracDigits = 0;
    std::size_t leadingFracZeros = 0;
    bool fracSignificantSeen = false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isAsciiDigit(s[i])) {
            if (s[i] != '0') fracSignificantSeen = true;
            if (!fracSignificantSeen) ++leadingFracZeros;
            ++fracDigits;
            ++i;
        }
    }
    if (intDigits + fracDigits == 0) return std::nullopt;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            expNegative = s[i] == '-';
            ++i;
        }
        if (i >= s.size() || !isAsciiDigit(s[i])) return std::nullopt;
        while (i < s.size() && isAsciiDigit(s[i])) {
            // The exponent stops growing once it reaches 100000, far beyond the double range, so a
            // huge exponent cannot overflow the long long.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;

    double value = 0.0;
    const char* first = s.data() + mantissaStart;
    const char* last = s.data() + s.size();
    // Parsing starts after the sign, which is applied at the end, so a leading "+" is accepted
    // even though from_chars does not take one.
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from the decimal magnitude of the text.
        const bool allZero = !significantSeen && !fracSignificantSeen;
        long long magnitude = 0;
        if (significantSeen) {
            // The magnitude is the decimal position of the first significant digit. "12e400" gives
            // 2 + 400 > 0, so infinity. "0.005e-400" gives −2 − 400 and "5e-400" gives 1 − 400, so
            // both become zero.
            magnitude = static_cast<long long>(intDigits - leadingIntZeros) + exponent;
        } else {
            magnitude = -static_cast<long long>(leadingFracZeros) + exponent;
        }
        value = (!allZero && magnitude > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    // The sign also applies to out-of-range results, so "-1e400" reads as negative infinity.
    return negative ? -value : value;
}

std::optional<double> readNumber(const Json& value) {
    // Booleans read as 1 or 0, null as 0, and strings through parseDecimalText; arrays, objects
    // and other types give nothing.
    switch (value.type()) {
        case Json::value_t::number_integer:
            return static_cast<double>(value.get_ref<const Json::number_integer_t&>());
        case Json::value_t::number_unsigned:
            return static_cast<double>(value.get_ref<const Json::number_unsigned_t&>());
        case Json::value_t::number_float:
            return value.get_ref<const Json::number_float_t&>();
        case Json::value_t::string:
            return parseDecimalText(value.get_ref<const Json::string_t&>());
        case Json::value_t::null:
            return 0.0;
        case Json::value_t::boolean:
            return value.get_ref<const Json::boolean_t&>() ? 1.0 : 0.0;
        default:
            return std::nullopt;
    }
}

bool isFinite(std::optional<double> value) {
    return value.has_value() && std::isfinite(*value);
}

std::int64_t floorToWholeNumber(double value) {
    // Non-finite and non-positive values give 0, and large values saturate at the cap; 12.9 gives
    // 12.
    if (!std::isfinite(value) || value <= 0.0) return 0;
    const double floored = std::floor(value);
    if (floored >= static_cast<double>(kMaxWholeNumber)) return kMaxWholeNumber;
    return static_cast<std::int64_t>(floored);
}

std::int64_t readCount(const Json& value) {
    const auto number = readNumber(value);
    // Negative, non-finite and unreadable values all count as 0.
    if (!isFinite(number) || *number < 0.0) return 0;
    return floorToWholeNumber(*number);
}

std::int64_t readInstant(const Json& value) {
    const auto number = readNumber(value);
    // Zero, negative and unreadable instants all read as 0, the value used for "never".
    if (!isFinite(number) || *number <= 0.0) return 0;
    return floorToWholeNumber(*number);
}

const Json& memberOrAbsent(const Json& object, std::string_view key) {
    // Every missing member returns a reference to this one shared default-constructed value, so
    // the reference outlives the call.
    static const Json kAbsent;
    const Json* member = findMember(object, key);
    return member != nullptr ? *member : kAbsent;
}

const Json* findMember(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    // Scans the members in order and returns the first one with the key; a value that is not an
    // object yields nullptr.
    for (const auto& [memberKey, memberValue] : object.get_ref<const Json::object_t&>()) {
        if (memberKey == key) return &memberValue;
    }
    return nullptr;
}

}  // namespace quorvel::model
