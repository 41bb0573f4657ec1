#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace quorvel {

// JSON as it crosses the bridge and the event bus: members keep their order.
using Json = nlohmann::ordered_json;

inline QString toQString(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string toStdString(const QString& text) { return text.toStdString(); }

}  // namespace quorvel
