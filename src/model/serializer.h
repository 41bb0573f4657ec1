#pragma once

// The text form of JSON documents as Quorvel writes them, and lenient parsing of texts.

#include <optional>
#include <string>
#include <string_view>

#include "model/json_reading.h"

namespace quorvel::model {

/// A JSON number for a double: whole values (within the 64-bit integer range) become integers
/// so that they are written without a decimal point; other values stay floating point.
Json jsonNumber(double value);

/// Appends a member to a JSON object without looking for an existing one. The caller
/// guarantees that `key` is not already present. Turns null into an empty object first.
void appendMember(Json& object, std::string key, Json value);

/// Writes a JSON value as text:
/// - two spaces of indentation per level, one member or element per line, "key": value;
/// - empty objects and arrays as {} and [];
/// - whole numbers without a decimal point, fractions in their shortest exact form
///   (0.1 stays 0.1); infinities and not-a-number as null;
/// - texts as UTF-8 with only quote, backslash and control characters escaped; invalid UTF-8
///   bytes are replaced with U+FFFD;
/// - no byte-order mark and no trailing line break.
/// Never throws. Intended for the documents built by the model's toJson functions.
std::string toJsonText(const Json& value);

/// Parses a JSON text. A leading UTF-8 byte-order mark is skipped. Returns nothing when the
/// text is not valid JSON (including an empty text); the parser's message is written to
/// `error` when given. Never throws.
std::optional<Json> parseJsonText(std::string_view text, std::string* error = nullptr);

/// The text without a leading UTF-8 byte-order mark.
std::string_view skipByteOrderMark(std::string_view text);

}  // namespace quorvel::model
