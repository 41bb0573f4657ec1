#pragma once

// The user's local calendar: dates, hours and Monday-to-Sunday weeks in the process time zone
// at the instant concerned, so days of 23 and 25 hours around daylight-saving changes are
// handled as the user sees them. Calendar arithmetic on dates never goes through instants.

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "model/json_reading.h"

namespace quorvel::model {

/// A date of the (proleptic Gregorian) calendar, without time zone.
struct LocalDate {
    int year = 1970;
    int month = 1;  ///< 1 to 12
    int day = 1;    ///< 1 to the length of the month

    auto operator<=>(const LocalDate&) const = default;
    bool operator==(const LocalDate&) const = default;
};

/// The local date at the given instant.
LocalDate localDateAt(EpochMs instant);

/// The local hour of the day (0 to 23) at the given instant.
int localHourAt(EpochMs instant);

/// The instant of local midnight at the start of the date. Where midnight does not exist
/// (a daylight-saving change at midnight) this is the first instant of that day.
EpochMs localMidnightEpochMs(const LocalDate& date);

/// The date moved by a number of calendar days (negative moves back).
LocalDate addDays(const LocalDate& date, int days);

/// Day of the week: 0 = Sunday, 1 = Monday, ..., 6 = Saturday.
int weekdayOf(const LocalDate& date);

/// Whole calendar days from `from` to `to` (negative when `to` is earlier).
int daysBetween(const LocalDate& from, const LocalDate& to);

/// True when the year, month and day name a real calendar date.
bool isRealDate(int year, int month, int day);

/// The date key of a date: YYYY-MM-DD.
std::string dateKey(const LocalDate& date);

/// The date key of the local date at the given instant. Callers holding an instant that is not
/// greater than 0 ("never") pass the current instant instead.
std::string dateKey(EpochMs instant);

/// Parses a date key: exactly four digits, hyphen, two digits, hyphen, two digits, naming a
/// real calendar date. Returns nothing for anything else (2024-02-30, 2024-2-3, ...).
std::optional<LocalDate> parseDateKey(std::string_view key);

/// The Monday of the Monday-to-Sunday week containing the date.
LocalDate weekStart(const LocalDate& date);

/// The seven date keys of the local week containing `now`, Monday first.
std::array<std::string, 7> weekDateKeys(EpochMs now);

}  // namespace quorvel::model
