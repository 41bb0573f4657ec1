#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The built-in guided routines a user can follow during a break: fixed data compiled into the
// application, never edited and never read from disk.
namespace quorvel::guidance {

struct RoutineStep {
    std::string id;    ///< unique within its routine; two routines may share an id
    std::string text;  ///< the instruction, shown beside its check box and spoken
    /// When present and above 0 the step has a countdown timer of this many seconds.
    std::optional<double> durationSeconds;
    /// When the step timer runs out the step is ticked unless this is false.
    std::optional<bool> autoCompleteOnTimerEnd;
};

struct RoutineLink {
    std::string label;  ///< button text
    std::string url;    ///< opened in the system browser
};

struct Routine {
    std::string key;       ///< "routines.eyes", ...; also the preferredBreakRoutine value
    std::string label;     ///< button text, card title, spoken title
    std::string summary;   ///< one sentence on the card
    std::string guidance;  ///< the status line's prompt when the routine is chosen
    double estimatedDurationSeconds = 0;
    /// Application-relative folder of the numbered gallery images ("/images/routines/...").
    std::string imageGalleryFolderPath;
    /// Extension of the gallery images without a dot; "png" when empty.
    std::string imageGalleryFileExtension;
    /// Highest image number probed; 12 when absent or 0, clamped to 1..30.
    std::optional<double> imageGalleryMaxFrames;
    std::optional<std::string> imagePath;
    /// Several static images, taken before imagePath (no built-in routine sets it).
    std::optional<std::vector<std::string>> imagePaths;
    std::optional<RoutineLink> resourceLink;
    std::vector<RoutineStep> steps;
    bool enforceChecklistCompletion = false;
    std::optional<std::string> completionActionLabel;
    std::optional<std::string> selectionCueSound;
    std::optional<std::string> progressCueSound;
    std::optional<std::string> completionCueSound;
};

/// The text of the complete button when a routine names none.
inline constexpr std::string_view kDefaultCompletionActionLabel = "Mark routine complete";

/// The three routines in display order: eyes, hydration, mobility.
const std::vector<Routine>& listRoutines();

/// The routine with `key`. Callers pass keys taken from the catalogue or from a normalised
/// preference; any other key gives the last routine ("routines.mobility").
const Routine& getRoutine(std::string_view key);

/// True when `key` names one of the three routines.
bool isRoutineKey(std::string_view key);

/// The statistics counter a completion of the routine increments: "eyes", "hydration", or
/// "mobility" for any other key.
std::string routineStatsKey(std::string_view key);

/// The card's duration label: "Quick routine", "45 sec", "About 1 minute", "About 2 minutes".
std::string routineDurationLabel(double seconds);

/// imagePaths then imagePath, trimmed, without empty entries and duplicates.
std::vector<std::string> routineStaticImages(const Routine& routine);

/// The numbered gallery paths to probe, in order ("/images/routines/eyes-reset/1.png", ...).
std::vector<std::string> routineGalleryCandidates(const Routine& routine);

}  // namespace quorvel::guidance
