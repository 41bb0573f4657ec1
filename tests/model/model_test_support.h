#pragma once

// Helpers shared by the model tests: a pinned process time zone and instants built from UTC
// calendar fields, independent of the code under test.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quorvel::model::testing {

/// Sets TZ for the lifetime of the object and restores the previous value afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

/// Epoch milliseconds of a UTC wall-clock time.
inline std::int64_t utcMs(int year, int month, int day, int hour = 0, int minute = 0,
                          int second = 0) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    const auto time = date + hours{hour} + minutes{minute} + seconds{second};
    return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

/// Epoch milliseconds of a local wall-clock time in a zone whose UTC offset at that time is
/// `offsetHours` (for example +1 for Berlin in winter, +2 in summer).
inline std::int64_t localMs(int offsetHours, int year, int month, int day, int hour = 0,
                            int minute = 0, int second = 0) {
    return utcMs(year, month, day, hour, minute, second) -
           static_cast<std::int64_t>(offsetHours) * 3'600'000;
}

inline nlohmann::ordered_json parse(const char* text) {
    return nlohmann::ordered_json::parse(text);
}

}  // namespace quorvel::model::testing
