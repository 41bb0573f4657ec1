/*
 * Turns the stored state document to and from text. Loading parses with parseJsonText, then
 * normalizeStateDocument reads each of the three sections from its member and repairs the session
 * fields through normalizeSessionRecord; empty or unparsable text falls back to
 * createDefaultStateDocument. Saving normalises a copy, stamps lastSavedAtEpochMs and serialises
 * it through toJson and toJsonText, which write members in the order they were appended. The time
 * `now` is passed down so that any missing or invalid instant becomes that moment.
 */
#include "model/state_document.h"

#include <cmath>
#include <utility>

#include "model/serializer.h"

namespace quorvel::model {

namespace {

// Keeps a stored instant only when the number read is finite and greater than 0; for example null,
// a string, -5 or 0 all become `now`.
double instantOrNow(const Json& value, EpochMs now) {
    const auto number = readNumber(value);
    if (isFinite(number) && *number > 0.0) return *number;
    return static_cast<double>(now);
}

}  // namespace

StateDocument createDefaultStateDocument(EpochMs now) {
    StateDocument document;
    document.preferences = DEFAULT_PREFERENCES;
    document.session.lastKnownState = std::string(kSessionStateSitting);
    document.session.stateStartedAtEpochMs = static_cast<double>(now);
    document.session.lastSavedAtEpochMs = static_cast<double>(now);
    document.session.wasForceQuitDuringBreak = false;
    document.session.strictModeBlockedBypassAttempts = 0;
    document.session.premiumOnboardingCompleted = false;
    document.stats = EMPTY_STATS;
    return document;
}

SessionRecord normalizeSessionRecord(const Json& value, EpochMs now) {
    SessionRecord session;
    const Json& state = memberOrAbsent(value, "lastKnownState");
    // Only the exact text "break" counts as a break; "Break", a number or a missing member all
    // read as sitting.
    const bool inBreak =
        state.is_string() && state.get_ref<const std::string&>() == kSessionStateBreak;
    session.lastKnownState = std::string(inBreak ? kSessionStateBreak : kSessionStateSitting);
    session.stateStartedAtEpochMs =
        instantOrNow(memberOrAbsent(value, "stateStartedAtEpochMs"), now);
    session.lastSavedAtEpochMs = instantOrNow(memberOrAbsent(value, "lastSavedAtEpochMs"), now);
    const Json& forceQuit = memberOrAbsent(value, "wasForceQuitDuringBreak");
    // A missing or non-boolean flag is taken from the state, so a record stored in a break without
    // the flag counts as force-quit.
    session.wasForceQuitDuringBreak = forceQuit.is_boolean() ? forceQuit.get<bool>() : inBreak;
    session.strictModeBlockedBypassAttempts =
        readCount(memberOrAbsent(value, "strictModeBlockedBypassAttempts"));
    const Json& onboarding = memberOrAbsent(value, "premiumOnboardingCompleted");
    // A missing or non-boolean flag reads as true, while createDefaultStateDocument starts it at
    // false.
    session.premiumOnboardingCompleted = onboarding.is_boolean() ? onboarding.get<bool>() : true;
    return session;
}

StateDocument normalizeStateDocument(const Json& value, EpochMs now) {
    StateDocument document;
    document.preferences =
        normalizePreferences(memberOrAbsent(value, "preferences"), DEFAULT_PREFERENCES);
    document.session = normalizeSessionRecord(memberOrAbsent(value, "session"), now);
    document.stats = normalizeStats(memberOrAbsent(value, "stats"));
    return document;
}

// Session and stats go through their JSON forms so a typed document is cleaned by exactly the
// rules used for a parsed one; preferences have a typed overload and are moved to avoid a copy.
StateDocument normalizeStateDocument(StateDocument document, EpochMs now) {
    StateDocument normalized;
    normalized.preferences =
        normalizePreferences(std::move(document.preferences), DEFAULT_PREFERENCES);
    normalized.session = normalizeSessionRecord(toJson(document.session), now);
    normalized.stats = normalizeStats(toJson(document.stats));
    return normalized;
}

Json toJson(const SessionRecord& session) {
    Json out = Json::object();
    // appendMember does not check for duplicates, so these keys must stay distinct; their order
    // here is the order in the stored text.
    appendMember(out, "lastKnownState", session.lastKnownState);
    appendMember(out, "stateStartedAtEpochMs", jsonNumber(session.stateStartedAtEpochMs));
    appendMember(out, "lastSavedAtEpochMs", jsonNumber(session.lastSavedAtEpochMs));
    appendMember(out, "wasForceQuitDuringBreak", session.wasForceQuitDuringBreak);
    appendMember(out, "strictModeBlockedBypassAttempts", session.strictModeBlockedBypassAttempts);
    appendMember(out, "premiumOnboardingCompleted", session.premiumOnboardingCompleted);
    return out;
}

Json toJson(const StateDocument& document) {
    Json out = Json::object();
    appendMember(out, "preferences", toJson(document.preferences));
    appendMember(out, "session", toJson(document.session));
    appendMember(out, "stats", toJson(document.stats));
    return out;
}

// Only the preferences are moved; session and stats are small and read by const reference.
Json toJson(StateDocument&& document) {
    Json out = Json::object();
    appendMember(out, "preferences", toJson(std::move(document.preferences)));
    appendMember(out, "session", toJson(document.session));
    appendMember(out, "stats", toJson(document.stats));
    return out;
}

std::string serializeStateDocument(const StateDocument& document) {
    return toJsonText(toJson(document));
}

std::string serializeStateDocument(StateDocument&& document) {
    return toJsonText(toJson(std::move(document)));
}

std::string stateDocumentSaveText(const StateDocument& document, EpochMs now) {
    StateDocument normalized = normalizeStateDocument(document, now);
    // Set after normalising, so the saved instant is always `now` even when the document held a
    // valid older one.
    normalized.session.lastSavedAtEpochMs = static_cast<double>(now);
    return serializeStateDocument(std::move(normalized));
}

StateTextLoad stateDocumentFromText(std::string_view text, EpochMs now) {
    StateTextLoad load;
    // A text holding only a byte-order mark is Empty rather than Invalid, because parseJsonText
    // would reject it as invalid JSON.
    if (skipByteOrderMark(text).empty()) {
        load.document = createDefaultStateDocument(now);
        load.status = StateTextStatus::Empty;
        return load;
    }
    std::optional<Json> parsed = parseJsonText(text, &load.error);
    if (!parsed) {
        load.document = createDefaultStateDocument(now);
        load.status = StateTextStatus::Invalid;
        return load;
    }
    load.document = normalizeStateDocument(*parsed, now);
    load.status = StateTextStatus::Parsed;
    load.error.clear();
    return load;
}

}  // namespace quorvel::model
