#pragma once

// Lenient reading of JSON values as the model's normalisers understand them:
// numbers that may arrive as texts, counts, instants, and text trimming.
// Nothing here throws, whatever the input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel::model {

/// The JSON type used throughout the model: objects keep their member order.
using Json = nlohmann::ordered_json;

/// Milliseconds since the Unix epoch.
using EpochMs = std::int64_t;

/// Largest whole number stored in counts and instants (2^53 - 1). Larger values are clamped
/// to it so that every stored whole number is exact in both integer and floating form.
inline constexpr std::int64_t kMaxWholeNumber = 9007199254740991;

/// Reads a value as a number:
/// - a JSON number is taken unchanged;
/// - a text holding a decimal number (spaces around it allowed) is that number, and a text that
///   is empty or only white space is 0;
/// - null and false are 0, true is 1;
/// - anything else (other texts, arrays, objects) is not a number: the result is empty.
/// The result may be infinite for texts such as "1e999".
std::optional<double> readNumber(const Json& value);

/// Parses a text as a decimal number: optional sign, digits with an optional fraction (or a
/// fraction alone such as ".5"), optional exponent; white space around it allowed. Empty or
/// white-space-only text is 0. Hexadecimal, "Infinity", "NaN" and the like are not numbers.
std::optional<double> parseDecimalText(std::string_view text);

/// True when the value is a number that is neither infinite nor not-a-number.
bool isFinite(std::optional<double> value);

/// A count: the value read as a number when finite and at least 0, rounded down (and clamped to
/// kMaxWholeNumber); anything else is 0.
std::int64_t readCount(const Json& value);

/// An instant: the value read as a number when finite and greater than 0, rounded down (and
/// clamped to kMaxWholeNumber); anything else is 0, meaning "never".
std::int64_t readInstant(const Json& value);

/// Rounds a finite number down and clamps it into [0, kMaxWholeNumber]. Non-finite gives 0.
std::int64_t floorToWholeNumber(double value);

/// The member `key` of `object`, or nullptr when `object` is not an object or has no such member.
const Json* findMember(const Json& object, std::string_view key);

/// The member `key` of `object`, or a null value standing for "absent".
const Json& memberOrAbsent(const Json& object, std::string_view key);

/// "Missing" in the normalisation rules: absent (nullptr) or null.
inline bool isMissing(const Json* value) {
    return value == nullptr || value->is_null();
}

/// Removes white space from both ends of a UTF-8 text: ASCII white space and line breaks plus
/// the Unicode space characters (no-break space, the U+2000 family, line and paragraph
/// separators, ideographic space, byte-order mark, ...).
std::string_view trimText(std::string_view text);

/// Removes white space (as trimText) from the start only.
std::string_view trimTextStart(std::string_view text);

/// Removes white space (as trimText) from the end only.
std::string_view trimTextEnd(std::string_view text);

/// Number of Unicode characters (code points) in a UTF-8 text.
std::size_t characterCount(std::string_view text);

/// The first `maxCharacters` characters of a UTF-8 text, never splitting a character.
std::string_view firstCharacters(std::string_view text, std::size_t maxCharacters);

}  // namespace quorvel::model
