#include "model/serializer.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorvel::model {

namespace {

// 2^63: every whole double below it in magnitude fits a 64-bit integer exactly.
constexpr double kInt64Limit = 9223372036854775808.0;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when it is malformed.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) -> unsigned char {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    const unsigned char b0 = at(0);
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) return isContinuation(at(1)) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned char b1 = at(1);
        const bool secondOk = b0 == 0xE0   ? (b1 >= 0xA0 && b1 <= 0xBF)
                              : b0 == 0xED ? (b1 >= 0x80 && b1 <= 0x9F)
                                           : isContinuation(b1);
        return secondOk && isContinuation(at(2)) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char b1 = at(1);
        const bool secondOk = b0 == 0xF0   ? (b1 >= 0x90 && b1 <= 0xBF)
                              : b0 == 0xF4 ? (b1 >= 0x80 && b1 <= 0x8F)
                                           : isContinuation(b1);
        return secondOk && isContinuation(at(2)) && isContinuation(at(3)) ? 4 : 0;
    }
    return 0;
}

void writeString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy the longest run of characters that need no attention in one go.
        std::size_t run = i;
        while (run < text.size()) {
            const auto c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i >= text.size()) break;

        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t len = utf8SequenceLength(text, i);
            if (len == 0) {
                out.append("\xEF\xBF\xBD");
                ++i;
            } else {
                out.append(text.data() + i, len);
                i += len;
            }
            continue;
        }
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                out.append("\\u00");
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0x0F]);
                break;
        }
        ++i;
    }
    out.push_back('"');
}

void writeFloat(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    if (std::trunc(value) == value && std::fabs(value) < kInt64Limit) {
        out.append(std::to_string(static_cast<std::int64_t>(value)));
        return;
    }
    // nlohmann writes the shortest text that reads back as the same double.
    out.append(Json(value).dump());
}

// nlohmann's error id for a number literal beyond the range of a double.
constexpr int kNumberOverflowError = 406;

// A number literal that overflowed a double: its place among the numbers of the text, in
// reading order, and the infinity (with its sign) it stands for.
using NumberOverflow = std::pair<std::size_t, double>;

// Objects with more members than this get a hash index of their keys while they are read.
constexpr std::size_t kIndexedObjectSize = 16;

// Looks up the members of one object under construction by key. The index holds member
// positions, not keys, so it stays valid when the member list grows and moves its keys.
class MemberIndex {
public:
    explicit MemberIndex(const Json::object_t::Container& members)
        : m_positions(members.size() * 2, Hash{&members}, Equal{&members}) {
        for (std::size_t i = 0; i < members.size(); ++i) m_positions.insert(i);
    }

    std::optional<std::size_t> find(std::string_view key) const {
        const auto found = m_positions.find(key);
        if (found == m_positions.end()) return std::nullopt;
        return *found;
    }

    void add(std::size_t position) { m_positions.insert(position); }

private:
    struct Keys {
        const Json::object_t::Container* members;
        std::string_view operator()(std::size_t position) const {
            return (*members)[position].first;
        }
        std::string_view operator()(std::string_view key) const { return key; }
    };
    struct Hash : Keys {
        using is_transparent = void;
        template <typename T>
        std::size_t operator()(const T& keyOrPosition) const {
            return std::hash<std::string_view>{}(Keys::operator()(keyOrPosition));
        }
    };
    struct Equal : Keys {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return Keys::operator()(a) == Keys::operator()(b);
        }
    };

    std::unordered_set<std::size_t, Hash, Equal> m_positions;
};

// Builds the parsed value exactly as nlohmann's own parser does (a key given twice keeps the
// place of its first appearance and takes the last value), but finds the members of a large
// object through an index: looking each new key up in an ordered object by scanning it would
// make reading quadratic in the number of its members. Number literals listed in `overflows`
// become the infinities they stand for.
class OrderedJsonBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    OrderedJsonBuilder(Json& root, const std::vector<NumberOverflow>& overflows)
        : m_root(root), m_overflows(overflows) {}

    bool null() {
        place(nullptr);
        return true;
    }
    bool boolean(bool value) {
        place(value);
        return true;
    }
    bool number_integer(number_integer_t value) { return number(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return number(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return number(Json(value)); }
    bool string(string_t& value) {
        place(std::move(value));
        return true;
    }
    bool binary(binary_t& value) {
        place(std::move(value));
        return true;
    }

    bool start_object(std::size_t) {
        m_open.push_back(Open{place(Json::value_t::object), nullptr});
        return true;
    }
    bool key(string_t& name) {
        Open& object = m_open.back();
        auto& members =
            static_cast<Json::object_t::Container&>(object.value->get_ref<Json::object_t&>());
        if (object.index) {
            if (const std::optional<std::size_t> position = object.index->find(name)) {
                m_member = &members[*position].second;
                return true;
            }
        } else {
            for (auto& [memberKey, memberValue] : members) {
                if (memberKey == name) {
                    m_member = &memberValue;
                    return true;
                }
            }
        }
        members.emplace_back(std::move(name), nullptr);
        if (object.index) {
            object.index->add(members.size() - 1);
        } else if (members.size() > kIndexedObjectSize) {
            object.index = std::make_unique<MemberIndex>(members);
        }
        m_member = &members.back().second;
        return true;
    }
    bool end_object() {
        m_open.pop_back();
        return true;
    }

    bool start_array(std::size_t) {
        m_open.push_back(Open{place(Json::value_t::array), nullptr});
        return true;
    }
    bool end_array() {
        m_open.pop_back();
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    struct Open {
        Json* value;
        std::unique_ptr<MemberIndex> index;  // objects past kIndexedObjectSize members only
    };

    bool number(Json value) {
        if (m_nextOverflow < m_overflows.size() &&
            m_overflows[m_nextOverflow].first == m_numbersSeen) {
            value = m_overflows[m_nextOverflow].second;
            ++m_nextOverflow;
        }
        ++m_numbersSeen;
        place(std::move(value));
        return true;
    }

    // Puts a value where the text has it: the root, the next element of the open array, or
    // the member whose key came last. Values already in place never move while their
    // container is open, so the pointers kept in m_open stay valid.
    template <typename Value>
    Json* place(Value&& value) {
        if (m_open.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json& container = *m_open.back().value;
        if (container.is_array()) {
            auto& elements = container.get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *m_member = Json(std::forward<Value>(value));
        return m_member;
    }

    Json& m_root;
    const std::vector<NumberOverflow>& m_overflows;
    std::vector<Open> m_open;
    Json* m_member = nullptr;
    std::size_t m_numbersSeen = 0;
    std::size_t m_nextOverflow = 0;
};

// Parses a complete JSON text; throws nlohmann's exceptions for invalid texts.
Json parseOrdered(std::string_view body, const std::vector<NumberOverflow>& overflows = {}) {
    Json root;
    OrderedJsonBuilder builder(root, overflows);
    Json::sax_parse(body.begin(), body.end(), &builder);
    return root;
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Parses a text in which some number literals overflow a double. Those literals are replaced
// by 0 for the parser and turned into infinities (with their sign) while reading; they are
// found again by their position among the numbers of the document, in reading order.
Json parseWithOverflowingNumbers(std::string_view body) {
    std::string patched(body);
    std::vector<NumberOverflow> overflows;
    std::size_t ordinal = 0;
    std::size_t i = 0;
    while (i < patched.size()) {
        const char c = patched[i];
        if (c == '"') {
            for (++i; i < patched.size() && patched[i] != '"'; ++i) {
                if (patched[i] == '\\') ++i;
            }
            ++i;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i;
            while (end < patched.size() && isNumberChar(patched[end])) ++end;
            const std::optional<double> value =
                parseDecimalText(std::string_view(patched).substr(i, end - i));
            if (value && std::isinf(*value)) {
                overflows.emplace_back(ordinal, *value);
                patched.replace(i, end - i, end - i, ' ');
                patched[i] = '0';
            }
            ++ordinal;
            i = end;
            continue;
        }
        ++i;
    }
    return parseOrdered(patched, overflows);
}

// Close to the written size when little needs escaping, so the text is allocated once.
std::size_t estimatedTextSize(const Json& value, int depth) {
    const auto line = static_cast<std::size_t>(depth) * 2 + 4;
    switch (value.type()) {
        case Json::value_t::object: {
            std::size_t size = line;
            for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
                size += line + key.size() + 4 + estimatedTextSize(member, depth + 1);
            }
            return size;
        }
        case Json::value_t::array: {
            std::size_t size = line;
            for (const auto& element : value.get_ref<const Json::array_t&>()) {
                size += line + estimatedTextSize(element, depth + 1);
            }
            return size;
        }
        case Json::value_t::string:
            return value.get_ref<const Json::string_t&>().size() + 2;
        default:
            return 24;
    }
}

void writeIndent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void writeValue(std::string& out, const Json& value, int depth) {
    switch (value.type()) {
        case Json::value_t::object: {
            const auto& object = value.get_ref<const Json::object_t&>();
            if (object.empty()) {
                out.append("{}");
                return;
            }
            out.append("{\n");
            bool first = true;
            for (const auto& [key, member] : object) {
                if (!first) out.append(",\n");
                first = false;
                writeIndent(out, depth + 1);
                writeString(out, key);
                out.append(": ");
                writeValue(out, member, depth + 1);
            }
            out.push_back('\n');
            writeIndent(out, depth);
            out.push_back('}');
            return;
        }
        case Json::value_t::array: {
            const auto& array = value.get_ref<const Json::array_t&>();
            if (array.empty()) {
                out.append("[]");
                return;
            }
            out.append("[\n");
            bool first = true;
            for (const auto& element : array) {
                if (!first) out.append(",\n");
                first = false;
                writeIndent(out, depth + 1);
                writeValue(out, element, depth + 1);
            }
            out.push_back('\n');
            writeIndent(out, depth);
            out.push_back(']');
            return;
        }
        case Json::value_t::string:
            writeString(out, value.get_ref<const Json::string_t&>());
            return;
        case Json::value_t::boolean:
            out.append(value.get_ref<const Json::boolean_t&>() ? "true" : "false");
            return;
        case Json::value_t::number_integer:
            out.append(std::to_string(value.get_ref<const Json::number_integer_t&>()));
            return;
        case Json::value_t::number_unsigned:
            out.append(std::to_string(value.get_ref<const Json::number_unsigned_t&>()));
            return;
        case Json::value_t::number_float:
            writeFloat(out, value.get_ref<const Json::number_float_t&>());
            return;
        default:
            out.append("null");
            return;
    }
}

}  // namespace

Json jsonNumber(double value) {
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < kInt64Limit) {
        return Json(static_cast<std::int64_t>(value));
    }
    return Json(value);
}

void appendMember(Json& object, std::string key, Json value) {
    if (!object.is_object()) object = Json::object();
    auto& members = object.get_ref<Json::object_t&>();
    static_cast<Json::object_t::Container&>(members).emplace_back(std::move(key), std::move(value));
}

std::string toJsonText(const Json& value) {
    std::string out;
    out.reserve(estimatedTextSize(value, 0));
    writeValue(out, value, 0);
    return out;
}

std::string_view skipByteOrderMark(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

std::optional<Json> parseJsonText(std::string_view text, std::string* error) {
    const std::string_view body = skipByteOrderMark(text);
    try {
        try {
            return parseOrdered(body);
        } catch (const Json::out_of_range& e) {
            // A number too large for a double is still valid JSON: read it as infinite, so
            // the normalisers repair that one value instead of the whole file being dropped.
            if (e.id != kNumberOverflowError) throw;
            return parseWithOverflowingNumbers(body);
        }
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
    } catch (...) {
        if (error != nullptr) *error = "invalid JSON";
    }
    return std::nullopt;
}

}  // namespace quorvel::model
