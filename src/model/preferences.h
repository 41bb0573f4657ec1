#pragma once

// The user's preferences: the record, its normalisation and merge, and the timing values the
// session derives from it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/json_reading.h"

#ifndef QUORVEL_RELAXED_ENFORCEMENT
#define QUORVEL_RELAXED_ENFORCEMENT 1
#endif

namespace quorvel::model {

/// The relaxed enforcement switch this build was made with. When on, no minimum break is
/// enforced and the strict routine gate never applies. Functions that depend on it take it as
/// a parameter; pass this value in production code.
inline constexpr bool kRelaxedEnforcementDefault = QUORVEL_RELAXED_ENFORCEMENT != 0;

/// Allowed values of the text preferences (exact match, letter case counts).
inline constexpr std::array<std::string_view, 5> kBreakReminderSounds = {
    "double-ping", "single-ping", "bell", "soft-chime", "custom"};
inline constexpr std::array<std::string_view, 4> kPreferredBreakRoutines = {
    "auto", "routines.eyes", "routines.hydration", "routines.mobility"};
inline constexpr std::array<std::string_view, 3> kSmartBreakPersonalizationModes = {
    "balanced", "recovery", "challenge"};
inline constexpr std::array<std::string_view, 2> kVoiceGuidanceEngines = {"system",
                                                                          "offline_piper"};
inline constexpr std::array<std::string_view, 7> kOfflineVoicePacks = {
    "aurora", "atlas", "sage", "luna", "ivy", "oak", "cora"};
inline constexpr std::array<std::string_view, 3> kVoiceGuidanceGenders = {"any", "female", "male"};
inline constexpr std::array<std::string_view, 2> kAppThemes = {"light", "dark"};

/// Limits of the custom reminder sound and its file name.
inline constexpr std::string_view kCustomSoundDataUrlPrefix = "data:audio/";
inline constexpr std::size_t kCustomSoundDataUrlMaxCharacters = 3'200'000;
inline constexpr std::size_t kCustomSoundFileNameMaxCharacters = 160;

/// Reminder limits.
inline constexpr int kMaxReminderCount = 5;
inline constexpr int kMaxReminderLeadMinutes = 30;

/// Every user setting. Members are in the order of the stored JSON text; the defaults are
/// those of DEFAULT_PREFERENCES. A record produced by normalizePreferences or mergePreferences
/// always satisfies the ranges noted here.
struct Preferences {
    double sittingIntervalMinutes = 55;    ///< 0.1 or a whole number 1 to 120
    double breakLengthMinutes = 5;         ///< 0.1 or a whole number 1 to 30
    int minimumEnforcedBreakSeconds = 60;  ///< 60 to 86400
    bool breakMotivationEnabled = true;
    bool breakReminderEnabled = true;
    int breakReminderLeadMinutes = 5;  ///< first (earliest) reminder, count to the lead cap
    int breakReminderCount = 1;        ///< 1 to 5, at most the lead cap
    /// Leads of the second to the last reminder: count - 1 entries, strictly decreasing, >= 1.
    std::vector<int> breakReminderExtraLeadMinutes;
    bool manualBreakStartEnabled = true;
    int manualBreakStartThresholdMinutes = 10;       ///< 1 to max(1, min(30, sitting minutes))
    int breakReminderVolumePercent = 70;             ///< 0 to 100
    std::string breakReminderSound = "double-ping";  ///< one of kBreakReminderSounds
    std::string breakReminderCustomSoundDataUrl;     ///< empty or a valid "data:audio/" URL
    std::string breakReminderCustomSoundFileName;    ///< at most 160 characters
    std::string preferredBreakRoutine = "auto";      ///< one of kPreferredBreakRoutines
    bool smartBreakPersonalizationEnabled = true;
    std::string smartBreakPersonalizationMode = "balanced";  ///< kSmartBreakPersonalizationModes
    bool voiceGuidanceEnabled = false;
    std::string voiceGuidanceEngine = "system";            ///< one of kVoiceGuidanceEngines
    std::string voiceGuidanceOfflineVoicePack = "aurora";  ///< one of kOfflineVoicePacks
    bool voiceGuidanceAutoReadBreakIntro = true;
    std::string voiceGuidancePreferredVoiceUri;
    std::string voiceGuidancePreferredGender = "any";  ///< one of kVoiceGuidanceGenders
    int voiceGuidanceRatePercent = 96;                 ///< 60 to 140
    int voiceGuidanceVolumePercent = 85;               ///< 0 to 100
    std::string appTheme = "light";                    ///< one of kAppThemes
    bool strictMode = false;
    bool startOnStartup = false;  ///< stored only; nothing acts on it
    bool updateAutoCheckEnabled = true;
    std::int64_t updateLastCheckedAtEpochMs = 0;    ///< 0 = never
    std::string updateSkippedVersion;               ///< empty or digits in 2 to 4 dotted groups
    std::string timerTextColor = "#111827";         ///< #RRGGBB
    std::string compactTimerTextColor = "#111827";  ///< #RRGGBB

    bool operator==(const Preferences&) const = default;
};

/// The default preferences.
inline const Preferences DEFAULT_PREFERENCES{};

/// Rounds x to the nearest whole number (halves upward) and clamps it into [low, high].
/// When x is not finite the result is low. With low = 0.1, every x that rounds to 0 or less
/// gives 0.1.
double clampRounded(double x, double low, double high);

/// Cleans any JSON value into a complete, valid record. `candidate` is the value to clean (a
/// non-object counts as an empty object; unknown members are dropped; the legacy member
/// `breakReminderRepeatCount` stands in for a missing `breakReminderCount`); `fallback` is a
/// complete normalised record that supplies the value of every missing or invalid member.
/// Never throws; idempotent.
Preferences normalizePreferences(const Json& candidate, const Preferences& fallback);

/// Normalises a typed record against a fallback (the same rules, the record as candidate).
/// Pass an rvalue to avoid copying a large custom sound.
Preferences normalizePreferences(Preferences candidate, const Preferences& fallback);

/// Lays the members of a partial edit (a JSON object; anything else changes nothing) over
/// `current` and normalises the result with `current` as fallback, so an invalid edited value
/// leaves the current value in place, and values that depend on others (reminder leads, the
/// manual break threshold) follow an edited sitting interval.
Preferences mergePreferences(const Preferences& current, const Json& edit);

/// Lead times, in minutes, of the second to the `count`-th reminder: count - 1 strictly
/// decreasing whole numbers, each at most one below the one before (starting from `lead`)
/// and at least the number of reminders still to follow. A missing or non-finite entry of
/// `list` takes the largest allowed value; a list that is not an array counts as empty.
std::vector<int> normalizeExtraLeads(const Json& list, int count, int lead);

/// The same for a typed list.
std::vector<int> normalizeExtraLeads(const std::vector<int>& list, int count, int lead);

/// The JSON form of a record, members in stored order (never `breakReminderRepeatCount`).
/// The rvalue overload moves the texts instead of copying them.
Json toJson(const Preferences& preferences);
Json toJson(Preferences&& preferences);

// Derived timing values. They expect a normalised record.

/// Length of the sitting interval in whole seconds (6 for 0.1 minutes).
std::int64_t sittingSeconds(const Preferences& preferences);

/// Planned break length in whole seconds (6 for 0.1 minutes).
std::int64_t breakSeconds(const Preferences& preferences);

/// The enforced minimum break: 0 under relaxed enforcement, otherwise at least 60 seconds.
std::int64_t enforcedMinimumBreakSeconds(const Preferences& preferences, bool relaxedEnforcement);

/// One entry per reminder, in minutes before the break, earliest first: the first lead followed
/// by the extra leads, re-derived with the lead cap of the sitting interval.
std::vector<int> reminderLeadMinutes(const Preferences& preferences);

/// reminderLeadMinutes in seconds, each at least 60.
std::vector<std::int64_t> reminderLeadSeconds(const Preferences& preferences);

/// Remaining sitting time at or below which a break may be started by hand, at least 60 s.
std::int64_t manualBreakThresholdSeconds(const Preferences& preferences);

// Theme helpers.

/// True for the theme "dark"; every other value is the light theme.
bool isDarkTheme(std::string_view theme);

/// The class a window carries for the theme: "theme-dark" or "theme-light".
std::string_view themeClassName(std::string_view theme);

/// The class a window must not carry for the theme (the opposite of themeClassName).
std::string_view inactiveThemeClassName(std::string_view theme);

/// Version normalisation: trimmed, one leading "v" or "V" removed, accepted when it is two to
/// four dot-separated groups of digits; anything else gives the empty text.
std::string normalizeVersion(std::string_view text);

/// True when the text (untrimmed) is a valid custom sound data URL.
bool isValidCustomSoundDataUrl(std::string_view text);

/// True when the text (untrimmed) is a colour of the form #RRGGBB.
bool isHexColor(std::string_view text);

}  // namespace quorvel::model
