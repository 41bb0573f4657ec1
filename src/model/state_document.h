#pragma once

// The state document: everything kept between runs (preferences, the session engine's last
// state and the statistics), its normalisation, and its text form.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/json_reading.h"
#include "model/preferences.h"
#include "model/stats.h"

namespace quorvel::model {

/// The session engine's state values.
inline constexpr std::string_view kSessionStateSitting = "sitting";
inline constexpr std::string_view kSessionStateBreak = "break";

/// The session engine's last known state. Members are in the order of the stored JSON text.
struct SessionRecord {
    std::string lastKnownState{kSessionStateSitting};  ///< "sitting" or "break"
    double stateStartedAtEpochMs = 0;  ///< when that state began (> 0; fractions are kept)
    double lastSavedAtEpochMs = 0;     ///< when the document was last saved (> 0)
    /// The last save was made during a break and not by an orderly quit.
    bool wasForceQuitDuringBreak = false;
    std::int64_t strictModeBlockedBypassAttempts = 0;  ///< blocked attempts to leave a strict break
    bool premiumOnboardingCompleted =
        false;  ///< the first-run setup wizard was completed or skipped

    bool operator==(const SessionRecord&) const = default;
};

/// The whole document: exactly these three sections, in this order.
struct StateDocument {
    Preferences preferences;
    SessionRecord session;
    StatsRecord stats;

    bool operator==(const StateDocument&) const = default;
};

/// The document of a first run, made at `now`: default preferences, a sitting session with
/// both instants `now`, onboarding not completed, empty statistics.
StateDocument createDefaultStateDocument(EpochMs now);

/// Cleans any JSON value (including null for "missing") into a session record:
/// - `lastKnownState` exactly "break" stays, anything else is "sitting";
/// - instants stay when finite and greater than 0, otherwise they become `now`;
/// - `wasForceQuitDuringBreak` keeps a boolean, otherwise it is true exactly for "break";
/// - `strictModeBlockedBypassAttempts` is a count (rounded down, 0 for anything invalid);
/// - `premiumOnboardingCompleted` keeps a boolean, otherwise it is true.
/// Never throws.
SessionRecord normalizeSessionRecord(const Json& value, EpochMs now);

/// Cleans any parsed JSON value into a complete document. The sections are read from the
/// members of the same name when the value is an object (anything else counts as missing);
/// every other member is dropped. Never throws; idempotent.
StateDocument normalizeStateDocument(const Json& value, EpochMs now);

/// Re-normalises a typed document (the same rules as for its JSON form). Pass an rvalue to
/// avoid copying a large custom sound.
StateDocument normalizeStateDocument(StateDocument document, EpochMs now);

/// JSON forms, members in stored order. The rvalue overload moves the texts.
Json toJson(const SessionRecord& session);
Json toJson(const StateDocument& document);
Json toJson(StateDocument&& document);

/// The stored text form of a document (see toJsonText): two-space indentation, members in
/// stored order, no byte-order mark, no trailing line break. Does not normalise.
std::string serializeStateDocument(const StateDocument& document);
std::string serializeStateDocument(StateDocument&& document);

/// The text to write when saving at `now`: the document normalised, with
/// `session.lastSavedAtEpochMs` set to `now`, serialised. The given document is not changed.
std::string stateDocumentSaveText(const StateDocument& document, EpochMs now);

/// How a stored text was read.
enum class StateTextStatus {
    Empty,    ///< empty text (after an optional byte-order mark): a first run, not an error
    Parsed,   ///< valid JSON, normalised
    Invalid,  ///< not valid JSON: the defaults are used and the failure should be logged
};

/// The outcome of reading a stored text.
struct StateTextLoad {
    StateDocument document;
    StateTextStatus status = StateTextStatus::Empty;
    std::string error;  ///< the parser's message when Invalid
};

/// Reads the stored text at `now`: the normalised document when it is valid JSON, otherwise
/// the default document of `now`. A leading UTF-8 byte-order mark is skipped. Never throws.
StateTextLoad stateDocumentFromText(std::string_view text, EpochMs now);

}  // namespace quorvel::model
