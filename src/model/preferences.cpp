/*
 * Cleans preference records, merges partial edits into them, writes them as JSON and derives
 * timing values from them. Both normalizePreferences overloads and mergePreferences wrap their
 * input as a Candidate, an optional edit over a base JSON object, and pass it to normalizeFrom.
 * normalizeFrom applies one rule per member, taking the candidate's value when it is usable and
 * otherwise the fallback record's. Typed records are first turned into JSON with toJson, so every
 * path runs the same JSON rules. The reminder and manual break functions re-run reminderPlan and
 * extraLeads with a cap taken from the whole seconds of the sitting interval.
 */
#include "model/preferences.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "model/serializer.h"

namespace quorvel::model {

namespace {

// A present value that readNumber cannot read becomes this NaN, and clampRounded then turns it
// into the low bound of its range.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The candidate being normalised: the members of an optional edit laid over a base object.
class Candidate {
public:
    // `edit` may be nullptr. `base` is held by reference, so the base JSON must outlive the
    // Candidate; each caller keeps it alive for the whole normalizeFrom call.
    Candidate(const Json* edit, const Json& base) : edit_(edit), base_(base) {}

    // A member present in the edit wins even when it is null. An explicit null in an edit is
    // therefore seen as missing, and the rule falls to the fallback value rather than to the base
    // member.
    const Json* get(std::string_view key) const {
        if (edit_ != nullptr) {
            if (const Json* value = findMember(*edit_, key)) return value;
        }
        return findMember(base_, key);
    }

private:
    const Json* edit_;
    const Json& base_;
};

double numberOrNaN(const Json& value) {
    const auto number = readNumber(value);
    return number ? *number : kNotANumber;
}

// Numeric rule: the candidate's value, or the fallback's when missing, read as a number and
// clamped with rounding.
double numericRule(const Json* value, double fallbackValue, double low, double high) {
    // Only absent or null takes the fallback. Any other value is read as a number, so "12.5"
    // rounds to 13 and the text "abc" gives NaN and then `low`. The fallback is clamped as well,
    // so it also follows the current range.
    const double x = isMissing(value) ? fallbackValue : numberOrNaN(*value);
    return clampRounded(x, low, high);
}

// Every caller passes whole bounds, so the cast drops no fraction.
int wholeNumericRule(const Json* value, double fallbackValue, double low, double high) {
    return static_cast<int>(numericRule(value, fallbackValue, low, high));
}

// Only a real JSON boolean counts; the text "true" or the number 1 keeps the fallback.
bool booleanRule(const Json* value, bool fallbackValue) {
    return value != nullptr && value->is_boolean() ? value->get<bool>() : fallbackValue;
}

template <std::size_t N>
std::string enumerationRule(const Json* value, const std::array<std::string_view, N>& allowed,
                            const std::string& fallbackValue) {
    if (value != nullptr && value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        // The match is exact and case-sensitive: "Dark" is not "dark" and falls back.
        if (std::find(allowed.begin(), allowed.end(), text) != allowed.end()) return text;
    }
    return fallbackValue;
}

// `candidateText` is the candidate's text (nothing when it is not a text). When `movable` holds
// that same text and it is used untrimmed, it is moved instead of copied: a custom sound can
// be several megabytes long.
std::string customSoundRule(std::optional<std::string_view> candidateText, std::string* movable,
                            const std::string& fallbackValue) {
    if (candidateText) {
        const std::string_view trimmed = trimText(*candidateText);
        // A text that trims to empty clears the sound instead of falling back.
        if (trimmed.empty()) return {};
        if (isValidCustomSoundDataUrl(trimmed)) {
            // Equal sizes mean nothing was trimmed, so the view covers the whole owned text and
            // the text can be moved. The caller passes `movable` only when `candidateText` views
            // it.
            if (movable != nullptr && trimmed.size() == movable->size()) return std::move(*movable);
            return std::string(trimmed);
        }
    }
    // A non-text or invalid candidate uses the trimmed fallback, and only when that is itself
    // valid; otherwise the result is empty.
    const std::string_view fallbackTrimmed = trimText(fallbackValue);
    if (isValidCustomSoundDataUrl(fallbackTrimmed)) return std::string(fallbackTrimmed);
    return {};
}

// Trimmed and cut to the maximum length. The end is trimmed again after the cut so that a
// name cut just after a space does not change when it is normalised a second time.
std::string cleanFileName(std::string_view text) {
    // Example: a name whose character 160 is a space is cut there and loses that space. A second
    // pass then yields the same text.
    return std::string(
        trimTextEnd(firstCharacters(trimText(text), kCustomSoundFileNameMaxCharacters)));
}

std::string fileNameRule(const Json* value, const std::string& fallbackValue) {
    if (value != nullptr && value->is_string()) {
        // A text candidate is always used once cleaned, even when that leaves it empty. The
        // fallback is reached only for non-text values.
        return cleanFileName(value->get_ref<const std::string&>());
    }
    return cleanFileName(fallbackValue);
}

std::string voiceUriRule(const Json* value, const std::string& fallbackValue) {
    if (value != nullptr && value->is_string()) {
        // The fallback is returned unchanged. Only a text candidate is trimmed.
        return std::string(trimText(value->get_ref<const std::string&>()));
    }
    return fallbackValue;
}

std::string versionRule(const Json* value, const std::string& fallbackValue) {
    if (value != nullptr && value->is_string()) {
        const std::string_view trimmed = trimText(value->get_ref<const std::string&>());
        // Trimmed empty text clears the skipped version. Other invalid text falls to the
        // normalised fallback, so "v1.2" becomes "1.2" and "beta" keeps the fallback.
        if (trimmed.empty()) return {};
        std::string normalized = normalizeVersion(trimmed);
        if (!normalized.empty()) return normalized;
    }
    return normalizeVersion(fallbackValue);
}

std::string colorRule(const Json* value, const std::string& fallbackValue) {
    if (value != nullptr && value->is_string()) {
        const std::string_view trimmed = trimText(value->get_ref<const std::string&>());
        // Surrounding white space is dropped before the check, so " #A1B2C3 " is stored as
        // "#A1B2C3".
        if (isHexColor(trimmed)) return std::string(trimmed);
    }
    return fallbackValue;
}

std::int64_t lastCheckedRule(const Json* value, std::int64_t fallbackValue) {
    // Unlike the other rules, only absence keeps the fallback. A null reads as 0, meaning "never".
    // A negative number floors to 0. An unreadable text keeps the fallback.
    if (value == nullptr) return fallbackValue;
    const auto number = readNumber(*value);
    if (!isFinite(number)) return fallbackValue;
    return floorToWholeNumber(*number);
}

// Lead cap for a sitting interval in minutes: max(1, min(30, minutes)).
double leadCapFor(double sittingMinutes) {
    // Example: 55 minutes gives 30, 12 gives 12, and 0.1 gives 1.
    return std::max(1.0, std::min(static_cast<double>(kMaxReminderLeadMinutes), sittingMinutes));
}

// Reminder count and first lead after clamping. Its defaults of 1 are overwritten in every use.
struct ReminderPlan {
    int count = 1;
    int lead = 1;
};

ReminderPlan reminderPlan(double countValue, double leadValue, double leadCap) {
    ReminderPlan plan;
    // The count is also capped by the lead cap, because count reminders need count distinct whole
    // minutes of at least 1.
    plan.count =
        static_cast<int>(std::min(clampRounded(countValue, 1, kMaxReminderCount), leadCap));
    // The lead is raised to at least the count so the extra leads can step down by one to 1.
    // Example: count 4, lead 2, cap 12 gives count 4 and lead 4.
    plan.lead = std::max(static_cast<int>(clampRounded(leadValue, 1, leadCap)), plan.count);
    return plan;
}

template <typename ElementAt>
std::vector<int> extraLeads(int count, int lead, ElementAt elementAt) {
    std::vector<int> result;
    // k is the number of extra leads; count 1 or less gives none.
    const int k = count - 1;
    if (k <= 0) return result;
    result.reserve(static_cast<std::size_t>(k));
    int previous = lead;
    for (int i = 0; i < k; ++i) {
        // Entry i has k - i - 1 reminders after it, so it must be at least k - i for them to stay
        // distinct and at least 1.
        const int low = k - i;
        // Since lead is at least count, previous - 1 is never below low; the max keeps the range
        // non-empty anyway.
        const int high = std::max(low, previous - 1);
        const std::optional<double> element = elementAt(static_cast<std::size_t>(i));
        // Example: count 3, lead 10, list [20, "x"]. The first entry is clamped to [2, 9], giving
        // 9. The second is unreadable and takes high 8, so the result is [9, 8].
        const int value =
            isFinite(element) ? static_cast<int>(clampRounded(*element, low, high)) : high;
        result.push_back(value);
        previous = value;
    }
    return result;
}

std::int64_t wholeSecondsOfMinutes(double minutes) {
    const double seconds = minutes * 60.0;
    // Zero, negative and non-finite products give 0. Larger products are clamped to
    // kMaxWholeNumber before llround, which keeps them inside its range.
    if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
    if (seconds >= static_cast<double>(kMaxWholeNumber)) return kMaxWholeNumber;
    return std::llround(seconds);
}

// Cap shared by the derived reminder leads and the manual break threshold.
double derivedCap(const Preferences& preferences) {
    // Integer division keeps whole minutes, so 0.1 minutes (6 s) gives 0 and the cap becomes 1.
    // For normalised records this equals leadCapFor and the thresholdCap of normalizeFrom.
    const auto sittingWholeMinutes = static_cast<double>(sittingSeconds(preferences) / 60);
    return std::max(1.0,
                    std::min(static_cast<double>(kMaxReminderLeadMinutes), sittingWholeMinutes));
}

// Normalises the candidate against the fallback. When `ownedDataUrl` is given it is the
// candidate's custom sound (a text), read instead of the candidate's member and moved into the
// result when it is used as it is.
Preferences normalizeFrom(const Candidate& candidate, const Preferences& fallback,
                          std::string* ownedDataUrl = nullptr) {
    Preferences out;
    // The sitting interval is normalised first: the reminder leads and the manual threshold below
    // are capped by this normalised value, not by the raw candidate.
    out.sittingIntervalMinutes = numericRule(candidate.get("sittingIntervalMinutes"),
                                             fallback.sittingIntervalMinutes, 0.1, 120);
    out.breakLengthMinutes =
        numericRule(candidate.get("breakLengthMinutes"), fallback.breakLengthMinutes, 0.1, 30);
    out.minimumEnforcedBreakSeconds =
        wholeNumericRule(candidate.get("minimumEnforcedBreakSeconds"),
                         fallback.minimumEnforcedBreakSeconds, 60, 86400);
    out.breakMotivationEnabled =
        booleanRule(candidate.get("breakMotivationEnabled"), fallback.breakMotivationEnabled);
    out.breakReminderEnabled =
        booleanRule(candidate.get("breakReminderEnabled"), fallback.breakReminderEnabled);

    const double leadCap = leadCapFor(out.sittingIntervalMinutes);
    const Json* countValue = candidate.get("breakReminderCount");
    // The legacy member is read only when the current one is absent or null.
    if (isMissing(countValue)) countValue = candidate.get("breakReminderRepeatCount");
    const double count =
        isMissing(countValue) ? fallback.breakReminderCount : numberOrNaN(*countValue);
    const Json* leadValue = candidate.get("breakReminderLeadMinutes");
    const double lead =
        isMissing(leadValue) ? fallback.breakReminderLeadMinutes : numberOrNaN(*leadValue);
    const ReminderPlan plan = reminderPlan(count, lead, leadCap);
    out.breakReminderLeadMinutes = plan.lead;
    out.breakReminderCount = plan.count;
    // A shared null value stands for a missing list; normalizeExtraLeads treats it as empty, so
    // every entry takes its largest allowed value.
    static const Json kAbsent;
    const Json* extra = candidate.get("breakReminderExtraLeadMinutes");
    out.breakReminderExtraLeadMinutes =
        normalizeExtraLeads(extra != nullptr ? *extra : kAbsent, plan.count, plan.lead);

    out.manualBreakStartEnabled =
        booleanRule(candidate.get("manualBreakStartEnabled"), fallback.manualBreakStartEnabled);
    // floor of an interval that is 0.1 or whole; example: 0.1 gives a cap of 1, 20 gives 20.
    const double thresholdCap = std::max(1.0, std::min(static_cast<double>(kMaxReminderLeadMinutes),
                                                       std::floor(out.sittingIntervalMinutes)));
    out.manualBreakStartThresholdMinutes =
        wholeNumericRule(candidate.get("manualBreakStartThresholdMinutes"),
                         fallback.manualBreakStartThresholdMinutes, 1, thresholdCap);
    out.breakReminderVolumePercent = wholeNumericRule(candidate.get("breakReminderVolumePercent"),
                                                      fallback.breakReminderVolumePercent, 0, 100);
    out.breakReminderSound = enumerationRule(candidate.get("breakReminderSound"),
                                             kBreakReminderSounds, fallback.breakReminderSound);
    std::optional<std::string_view> soundText;
    // In the typed path the owned text is always used, because the JSON copy of this member was
    // emptied before conversion.
    if (ownedDataUrl != nullptr) {
        soundText = *ownedDataUrl;
    } else if (const Json* sound = candidate.get("breakReminderCustomSoundDataUrl");
               sound != nullptr && sound->is_string()) {
        soundText = sound->get_ref<const std::string&>();
    }
    out.breakReminderCustomSoundDataUrl =
        customSoundRule(soundText, ownedDataUrl, fallback.breakReminderCustomSoundDataUrl);
    out.breakReminderCustomSoundFileName =
        fileNameRule(candidate.get("breakReminderCustomSoundFileName"),
                     fallback.breakReminderCustomSoundFileName);
    out.preferredBreakRoutine =
        enumerationRule(candidate.get("preferredBreakRoutine"), kPreferredBreakRoutines,
                        fallback.preferredBreakRoutine);
    out.smartBreakPersonalizationEnabled =
        booleanRule(candidate.get("smartBreakPersonalizationEnabled"),
                    fallback.smartBreakPersonalizationEnabled);
    out.smartBreakPersonalizationMode =
        enumerationRule(candidate.get("smartBreakPersonalizationMode"),
                        kSmartBreakPersonalizationModes, fallback.smartBreakPersonalizationMode);
    out.voiceGuidanceEnabled =
        booleanRule(candidate.get("voiceGuidanceEnabled"), fallback.voiceGuidanceEnabled);
    out.voiceGuidanceEngine = enumerationRule(candidate.get("voiceGuidanceEngine"),
                                              kVoiceGuidanceEngines, fallback.voiceGuidanceEngine);
    out.voiceGuidanceOfflineVoicePack =
        enumerationRule(candidate.get("voiceGuidanceOfflineVoicePack"), kOfflineVoicePacks,
                        fallback.voiceGuidanceOfflineVoicePack);
    out.voiceGuidanceAutoReadBreakIntro = booleanRule(
        candidate.get("voiceGuidanceAutoReadBreakIntro"), fallback.voiceGuidanceAutoReadBreakIntro);
    out.voiceGuidancePreferredVoiceUri = voiceUriRule(
        candidate.get("voiceGuidancePreferredVoiceUri"), fallback.voiceGuidancePreferredVoiceUri);
    out.voiceGuidancePreferredGender =
        enumerationRule(candidate.get("voiceGuidancePreferredGender"), kVoiceGuidanceGenders,
                        fallback.voiceGuidancePreferredGender);
    out.voiceGuidanceRatePercent = wholeNumericRule(candidate.get("voiceGuidanceRatePercent"),
                                                    fallback.voiceGuidanceRatePercent, 60, 140);
    out.voiceGuidanceVolumePercent = wholeNumericRule(candidate.get("voiceGuidanceVolumePercent"),
                                                      fallback.voiceGuidanceVolumePercent, 0, 100);
    out.appTheme = enumerationRule(candidate.get("appTheme"), kAppThemes, fallback.appTheme);
    out.strictMode = booleanRule(candidate.get("strictMode"), fallback.strictMode);
    out.startOnStartup = booleanRule(candidate.get("startOnStartup"), fallback.startOnStartup);
    out.updateAutoCheckEnabled =
        booleanRule(candidate.get("updateAutoCheckEnabled"), fallback.updateAutoCheckEnabled);
    // Example: -5 or a null value gives 0, while an absent member keeps the fallback instant.
    out.updateLastCheckedAtEpochMs = lastCheckedRule(candidate.get("updateLastCheckedAtEpochMs"),
                                                     fallback.updateLastCheckedAtEpochMs);
    out.updateSkippedVersion =
        versionRule(candidate.get("updateSkippedVersion"), fallback.updateSkippedVersion);
    out.timerTextColor = colorRule(candidate.get("timerTextColor"), fallback.timerTextColor);
    out.compactTimerTextColor =
        colorRule(candidate.get("compactTimerTextColor"), fallback.compactTimerTextColor);
    return out;
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

double clampRounded(double x, double low, double high) {
    if (!std::isfinite(x)) return low;
    double rounded = std::floor(x);
    // Halves go up, also for negatives: 2.5 gives 3 and -2.5 gives -2.
    if (x - rounded >= 0.5) rounded += 1.0;
    if (rounded < low) return low;
    if (rounded > high) return high;
    return rounded;
}

Preferences normalizePreferences(const Json& candidate, const Preferences& fallback) {
    return normalizeFrom(Candidate(nullptr, candidate), fallback);
}

Preferences normalizePreferences(Preferences candidate, const Preferences& fallback) {
    // The sound is taken out before toJson, so the possibly large text is not copied into the
    // JSON. normalizeFrom reads it from `dataUrl` instead.
    std::string dataUrl = std::move(candidate.breakReminderCustomSoundDataUrl);
    const Json candidateJson = toJson(std::move(candidate));
    return normalizeFrom(Candidate(nullptr, candidateJson), fallback, &dataUrl);
}

Preferences mergePreferences(const Preferences& current, const Json& edit) {
    const Json currentJson = toJson(current);
    // The current record is the base and also the fallback. Members missing from the edit
    // re-normalise to their current values, and dependent values are re-capped against an edited
    // sitting interval.
    return normalizeFrom(Candidate(edit.is_object() ? &edit : nullptr, currentJson), current);
}

std::vector<int> normalizeExtraLeads(const Json& list, int count, int lead) {
    // A non-array list is handled as if empty: every index past the end gives nullopt.
    const Json::array_t* array = list.is_array() ? &list.get_ref<const Json::array_t&>() : nullptr;
    return extraLeads(count, lead, [&](std::size_t i) -> std::optional<double> {
        if (array == nullptr || i >= array->size()) return std::nullopt;
        return readNumber((*array)[i]);
    });
}

std::vector<int> normalizeExtraLeads(const std::vector<int>& list, int count, int lead) {
    return extraLeads(count, lead, [&](std::size_t i) -> std::optional<double> {
        if (i >= list.size()) return std::nullopt;
        // Typed entries are always finite, so only indices past the end take the largest allowed
        // value.
        return static_cast<double>(list[i]);
    });
}

namespace {

// The JSON form; texts are moved out of a record given as an rvalue.
template <typename P>
Json preferencesToJson(P&& p) {
    // Built first and appended in its place, keeping the stored member order.
    Json extra = Json::array();
    for (const int minutes : p.breakReminderExtraLeadMinutes) extra.push_back(minutes);

    Json out = Json::object();
    appendMember(out, "sittingIntervalMinutes", jsonNumber(p.sittingIntervalMinutes));
    appendMember(out, "breakLengthMinutes", jsonNumber(p.breakLengthMinutes));
    appendMember(out, "minimumEnforcedBreakSeconds", p.minimumEnforcedBreakSeconds);
    appendMember(out, "breakMotivationEnabled", p.breakMotivationEnabled);
    appendMember(out, "breakReminderEnabled", p.breakReminderEnabled);
    appendMember(out, "breakReminderLeadMinutes", p.breakReminderLeadMinutes);
    appendMember(out, "breakReminderCount", p.breakReminderCount);
    appendMember(out, "breakReminderExtraLeadMinutes", std::move(extra));
    appendMember(out, "manualBreakStartEnabled", p.manualBreakStartEnabled);
    appendMember(out, "manualBreakStartThresholdMinutes", p.manualBreakStartThresholdMinutes);
    appendMember(out, "breakReminderVolumePercent", p.breakReminderVolumePercent);
    // Each text member is forwarded once; for an rvalue record this moves its texts, for an lvalue
    // it copies them.
    appendMember(out, "breakReminderSound", std::forward<P>(p).breakReminderSound);
    appendMember(out, "breakReminderCustomSoundDataUrl",
                 std::forward<P>(p).breakReminderCustomSoundDataUrl);
    appendMember(out, "breakReminderCustomSoundFileName",
                 std::forward<P>(p).breakReminderCustomSoundFileName);
    appendMember(out, "preferredBreakRoutine", std::forward<P>(p).preferredBreakRoutine);
    appendMember(out, "smartBreakPersonalizationEnabled", p.smartBreakPersonalizationEnabled);
    appendMember(out, "smartBreakPersonalizationMode",
                 std::forward<P>(p).smartBreakPersonalizationMode);
    appendMember(out, "voiceGuidanceEnabled", p.voiceGuidanceEnabled);
    appendMember(out, "voiceGuidanceEngine", std::forward<P>(p).voiceGuidanceEngine);
    appendMember(out, "voiceGuidanceOfflineVoicePack",
                 std::forward<P>(p).voiceGuidanceOfflineVoicePack);
    appendMember(out, "voiceGuidanceAutoReadBreakIntro", p.voiceGuidanceAutoReadBreakIntro);
    appendMember(out, "voiceGuidancePreferredVoiceUri",
                 std::forward<P>(p).voiceGuidancePreferredVoiceUri);
    appendMember(out, "voiceGuidancePreferredGender",
                 std::forward<P>(p).voiceGuidancePreferredGender);
    appendMember(out, "voiceGuidanceRatePercent", p.voiceGuidanceRatePercent);
    appendMember(out, "voiceGuidanceVolumePercent", p.voiceGuidanceVolumePercent);
    appendMember(out, "appTheme", std::forward<P>(p).appTheme);
    appendMember(out, "strictMode", p.strictMode);
    appendMember(out, "startOnStartup", p.startOnStartup);
    appendMember(out, "updateAutoCheckEnabled", p.updateAutoCheckEnabled);
    appendMember(out, "updateLastCheckedAtEpochMs", p.updateLastCheckedAtEpochMs);
    appendMember(out, "updateSkippedVersion", std::forward<P>(p).updateSkippedVersion);
    appendMember(out, "timerTextColor", std::forward<P>(p).timerTextColor);
    appendMember(out, "compactTimerTextColor", std::forward<P>(p).compactTimerTextColor);
    return out;
}

}  // namespace

Json toJson(const Preferences& preferences) {
    return preferencesToJson(preferences);
}

Json toJson(Preferences&& preferences) {
    return preferencesToJson(std::move(preferences));
}

std::int64_t sittingSeconds(const Preferences& preferences) {
    return wholeSecondsOfMinutes(preferences.sittingIntervalMinutes);
}

std::int64_t breakSeconds(const Preferences& preferences) {
    return wholeSecondsOfMinutes(preferences.breakLengthMinutes);
}

std::int64_t enforcedMinimumBreakSeconds(const Preferences& preferences, bool relaxedEnforcement) {
    // Under relaxed enforcement no minimum applies, whatever the record says. Otherwise a stored
    // value below 60 still yields 60.
    if (relaxedEnforcement) return 0;
    return std::max<std::int64_t>(60, preferences.minimumEnforcedBreakSeconds);
}

std::vector<int> reminderLeadMinutes(const Preferences& preferences) {
    // The plan is re-derived here, so a record whose leads exceed the current cap still yields
    // valid leads. Example: sitting 55, count 3, lead 10, extras [7, 2] gives [10, 7, 2].
    const ReminderPlan plan =
        reminderPlan(preferences.breakReminderCount, preferences.breakReminderLeadMinutes,
                     derivedCap(preferences));
    std::vector<int> leads{plan.lead};
    const std::vector<int> extra =
        normalizeExtraLeads(preferences.breakReminderExtraLeadMinutes, plan.count, plan.lead);
    leads.insert(leads.end(), extra.begin(), extra.end());
    return leads;
}

std::vector<std::int64_t> reminderLeadSeconds(const Preferences& preferences) {
    std::vector<std::int64_t> seconds;
    for (const int minutes : reminderLeadMinutes(preferences)) {
        // Minutes become seconds, with 60 as the lowest result.
        seconds.push_back(std::max<std::int64_t>(60, static_cast<std::int64_t>(minutes) * 60));
    }
    return seconds;
}

std::int64_t manualBreakThresholdSeconds(const Preferences& preferences) {
    // Example: sitting 5 minutes gives a cap of 5; a threshold of 10 becomes 5, that is 300 s.
    const double minutes =
        clampRounded(preferences.manualBreakStartThresholdMinutes, 1, derivedCap(preferences));
    return std::max<std::int64_t>(60, static_cast<std::int64_t>(minutes) * 60);
}

bool isDarkTheme(std::string_view theme) {
    return theme == "dark";
}

std::string_view themeClassName(std::string_view theme) {
    // Any theme other than "dark", including empty or unknown text, maps to the light class.
    return isDarkTheme(theme) ? "theme-dark" : "theme-light";
}

std::string_view inactiveThemeClassName(std::string_view theme) {
    return isDarkTheme(theme) ? "theme-light" : "theme-dark";
}

std::string normalizeVersion(std::string_view text) {
    // Only one leading v or V is removed, so "vv1.2" is rejected.
    std::string_view version = trimText(text);
    if (!version.empty() && (version.front() == 'v' || version.front() == 'V')) {
        version.remove_prefix(1);
    }
    // Two to four groups of digits separated by single dots.
    int groups = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        while (i < version.size() && isDecimalDigit(version[i])) ++i;
        // An empty group ends the check: "1..2", "1.2." and ".5" all give empty text.
        if (i == start) return {};
        ++groups;
        if (i == version.size()) break;
        if (version[i] != '.') return {};
        ++i;
    }
    // Example: "1" has one group and is rejected; "1.2.3.4.5" has five and is rejected; "1.2.3" is
    // kept.
    if (groups < 2 || groups > 4) return {};
    return std::string(version);
}

bool isValidCustomSoundDataUrl(std::string_view text) {
    if (text.substr(0, kCustomSoundDataUrlPrefix.size()) != kCustomSoundDataUrlPrefix) {
        return false;
    }
    // The prefix alone, with no data after it, is not a valid sound.
    if (text.size() <= kCustomSoundDataUrlPrefix.size()) return false;
    // A text of at most the limit in bytes is within it in characters too; count only beyond.
    return text.size() <= kCustomSoundDataUrlMaxCharacters ||
           characterCount(text) <= kCustomSoundDataUrlMaxCharacters;
}

bool isHexColor(std::string_view text) {
    // Exactly seven bytes: '#' then six hex digits of either case, so "#1a2B3c" passes and "#abc"
    // does not.
    if (text.size() != 7 || text.front() != '#') return false;
    return std::all_of(text.begin() + 1, text.end(), isHexDigit);
}

}  // namespace quorvel::model
