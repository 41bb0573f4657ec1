/*
 * Converts between instants and the user's local calendar. Instant conversions go through the C
 * library (localtime_r and mktime after tzset). Date arithmetic, weekdays and day differences use
 * std::chrono days, so they never involve time zones. Date keys are the zero-padded year-month-day
 * text that these helpers both format and parse.
 */
#include "model/calendar.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace quorvel::model {

namespace {

std::chrono::sys_days toSysDays(const LocalDate& date) {
    return std::chrono::sys_days{std::chrono::year{date.year} /
                                 std::chrono::month{static_cast<unsigned>(date.month)} /
                                 std::chrono::day{static_cast<unsigned>(date.day)}};
}

LocalDate fromSysDays(std::chrono::sys_days days) {
    const std::chrono::year_month_day ymd{days};
    return LocalDate{static_cast<int>(ymd.year()), static_cast<int>(unsigned(ymd.month())),
                     static_cast<int>(unsigned(ymd.day()))};
}

// Local broken-down time of an instant. Re-reads the process time zone first so that a
// change of TZ is honoured.
std::tm localTimeAt(EpochMs instant) {
    // Floor division: instants before the epoch belong to the earlier second.
    EpochMs seconds = instant / 1000;
    // An instant of −1 ms gives −1 / 1000 = 0 with remainder −1, so the second becomes −1, the
    // last second before the epoch.
    if (instant % 1000 < 0) --seconds;
    const auto time = static_cast<std::time_t>(seconds);
    ::tzset();
    std::tm result{};
    // If the conversion fails, the fields are tm_year 70 and tm_mday 1 with everything else zero,
    // so callers still get a readable date.
    if (::localtime_r(&time, &result) == nullptr) {
        result = std::tm{};
        result.tm_year = 70;
        result.tm_mday = 1;
    }
    return result;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Assumes every character is a digit; parseDateKey checks that first.
int digitsValue(std::string_view text) {
    int value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

LocalDate localDateAt(EpochMs instant) {
    const std::tm tm = localTimeAt(instant);
    return LocalDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

int localHourAt(EpochMs instant) {
    return localTimeAt(instant).tm_hour;
}

EpochMs localMidnightEpochMs(const LocalDate& date) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    // A value of −1 lets mktime decide whether daylight saving applies at that local time.
    tm.tm_isdst = -1;
    ::tzset();
    const std::time_t time = ::mktime(&tm);
    return static_cast<EpochMs>(time) * 1000;
}

LocalDate addDays(const LocalDate& date, int days) {
    // Month and year rollovers come from chrono, so the last day of a month plus one day lands on
    // the first of the next month.
    return fromSysDays(toSysDays(date) + std::chrono::days{days});
}

int weekdayOf(const LocalDate& date) {
    return static_cast<int>(std::chrono::weekday{toSysDays(date)}.c_encoding());
}

int daysBetween(const LocalDate& from, const LocalDate& to) {
    return static_cast<int>((toSysDays(to) - toSysDays(from)).count());
}

bool isRealDate(int year, int month, int day) {
    // The range check keeps the unsigned casts from wrapping negative values and keeps day and
    // month within what chrono accepts before ok() checks the month's length. February 29 passes
    // only in leap years.
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    return std::chrono::year_month_day{std::chrono::year{year},
                                       std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

std::string dateKey(const LocalDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

std::string dateKey(EpochMs instant) {
    return dateKey(localDateAt(instant));
}

std::optional<LocalDate> parseDateKey(std::string_view key) {
    if (key.size() != 10 || key[4] != '-' || key[7] != '-') return std::nullopt;
    // Positions 4 and 7 have already been checked as hyphens.
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isDigit(key[i])) return std::nullopt;
    }
    const int year = digitsValue(key.substr(0, 4));
    const int month = digitsValue(key.substr(5, 2));
    const int day = digitsValue(key.substr(8, 2));
    if (!isRealDate(year, month, day)) return std::nullopt;
    return LocalDate{year, month, day};
}

LocalDate weekStart(const LocalDate& date) {
    const int weekday = weekdayOf(date);
    // A Wednesday (3) moves back 1 − 3 = −2 days. A Sunday (0) moves back 6, because weeks start
    // on Monday.
    return addDays(date, weekday == 0 ? -6 : 1 - weekday);
}

std::array<std::string, 7> weekDateKeys(EpochMs now) {
    const LocalDate monday = weekStart(localDateAt(now));
    std::array<std::string, 7> keys;
    for (int i = 0; i < 7; ++i) keys[static_cast<std::size_t>(i)] = dateKey(addDays(monday, i));
    return keys;
}

}  // namespace quorvel::model
