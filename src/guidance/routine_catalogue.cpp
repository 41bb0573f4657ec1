/*
 * Builds the three built-in routines and answers lookups and derived values over them: key checks,
 * the fallback routine, statistics keys, duration labels, and the image paths the gallery shows or
 * probes. Each routine is assembled by its own factory from the plain and timed step helpers.
 * listRoutines keeps the routines in a function-local static vector, so references from
 * listRoutines and getRoutine stay valid for the rest of the run. The image helpers normalise a
 * routine's raw folder, extension, frame count and static paths before any path is produced.
 */
#include "guidance/routine_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace quorvel::guidance {
namespace {

// These are the characters the C locale's isspace accepts; trimmed uses them for paths and
// extensions.
constexpr std::string_view kWhitespace = " \t\n\r\f\v";
constexpr int kDefaultGalleryFrames = 12;
constexpr int kMaxGalleryFrames = 30;

// Returns an empty string for empty or all-whitespace input; otherwise it returns the span from
// the first to the last non-whitespace character.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kWhitespace);
    return std::string(text.substr(first, last - first + 1));
}

RoutineStep timedStep(std::string id, std::string text, double seconds) {
    // Timed steps always set autoCompleteOnTimerEnd to true, so each one is ticked when its
    // countdown ends.
    return {std::move(id), std::move(text), seconds, true};
}

RoutineStep plainStep(std::string id, std::string text) {
    // Plain steps have no duration, so they get no timer button and no countdown.
    return {std::move(id), std::move(text), std::nullopt, std::nullopt};
}

// This is the only built-in routine with a static image, a resource link, and selection and
// progress cue sounds.
Routine eyesReset() {
    Routine r;
    r.key = "routines.eyes";
    r.label = "Eyes reset";
    r.summary = "Relieve digital eye strain with a quick 20-20-20 reset.";
    r.guidance =
        "Follow 20-20-20: look 20 feet away for 20 seconds, blink slowly 5 times, then roll "
        "shoulders once.";
    r.estimatedDurationSeconds = 60;
    r.imageGalleryFolderPath = "/images/routines/eyes-reset";
    r.imageGalleryFileExtension = "png";
    r.imageGalleryMaxFrames = 12;
    r.imagePath = "/images/routines/eyes-reset.svg";
    r.resourceLink = RoutineLink{"Why 20-20-20 works",
                                 "https://www.aao.org/eye-health/tips-prevention/computer-usage"};
    r.steps = {
        timedStep("look-away", "Look 20 feet away for 20 seconds.", 20),
        plainStep("blink", "Blink slowly 5 times."),
        timedStep("shoulders", "Roll your shoulders once to release tension.", 10),
    };
    // All three built-in routines enforce the checklist, so their complete buttons stay disabled
    // until every step is ticked.
    r.enforceChecklistCompletion = true;
    r.completionActionLabel = "Complete Eyes reset";
    r.selectionCueSound = "soft-chime";
    r.progressCueSound = "single-ping";
    r.completionCueSound = "bell";
    return r;
}

Routine hydration() {
    Routine r;
    r.key = "routines.hydration";
    r.label = "Hydration";
    r.summary = "Refuel and reset with water and breathing.";
    r.guidance =
        "Drink a full glass of water now, stand while drinking, and take 3 deep breaths before "
        "returning.";
    r.estimatedDurationSeconds = 75;
    r.imageGalleryFolderPath = "/images/routines/hydration";
    r.imageGalleryFileExtension = "png";
    r.imageGalleryMaxFrames = 12;
    r.steps = {
        plainStep("water", "Drink a full glass of water."),
        plainStep("stand", "Stay standing while you drink."),
        timedStep("breath", "Take 3 slow deep breaths before returning.", 18),
    };
    r.enforceChecklistCompletion = true;
    r.completionActionLabel = "Complete Hydration routine";
    r.completionCueSound = "bell";
    return r;
}

Routine mobility() {
    Routine r;
    r.key = "routines.mobility";
    r.label = "Mobility";
    r.summary = "Loosen shoulders and legs with a short movement burst.";
    r.guidance =
        "Do 6 shoulder rolls each side, 8 bodyweight calf raises, and a 20-second hamstring "
        "stretch.";
    r.estimatedDurationSeconds = 90;
    r.imageGalleryFolderPath = "/images/routines/mobility";
    r.imageGalleryFileExtension = "png";
    r.imageGalleryMaxFrames = 12;
    r.steps = {
        plainStep("shoulders", "Do 6 shoulder rolls per side."),
        plainStep("calf-raises", "Do 8 bodyweight calf raises."),
        timedStep("hamstrings", "Hold a hamstring stretch for 20 seconds.", 20),
    };
    r.enforceChecklistCompletion = true;
    r.completionActionLabel = "Complete Mobility routine";
    r.completionCueSound = "bell";
    return r;
}

// How many numbered gallery images to probe: the fraction is dropped, 0 and "not set" mean the
// default, and the result stays within 1..30.
int galleryFrameCount(const std::optional<double>& maxFrames) {
    // An absent or NaN value falls back to 12. For example, 12.9 truncates to 12, -5 clamps to 1,
    // 100 and infinity clamp to 30, and 0.4 truncates to 0 and so takes the default.
    if (!maxFrames || std::isnan(*maxFrames)) return kDefaultGalleryFrames;
    const double whole = std::trunc(*maxFrames);
    if (whole == 0) return kDefaultGalleryFrames;
    return static_cast<int>(std::clamp(whole, 1.0, static_cast<double>(kMaxGalleryFrames)));
}

std::string galleryExtension(std::string_view raw) {
    std::string extension = trimmed(raw);
    // Strips every leading dot. An all-dot extension leaves nothing, because erase then runs to
    // npos, and it becomes "png" below.
    extension.erase(0, extension.find_first_not_of('.'));
    // Lowercases ASCII letters by hand over unsigned char, so non-ASCII bytes pass through
    // unchanged and the locale plays no part; for example " .PNG " becomes "png".
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return extension.empty() ? std::string("png") : extension;
}

}  // namespace

const std::vector<Routine>& listRoutines() {
    // The vector is built on the first call and never changes, and its order is the display order.
    static const std::vector<Routine> routines = {eyesReset(), hydration(), mobility()};
    return routines;
}

const Routine& getRoutine(std::string_view key) {
    const auto& routines = listRoutines();
    for (const auto& routine : routines) {
        if (routine.key == key) return routine;
    }
    // Any unknown key, including an empty one, gets the last routine. RoutinePlayer and
    // RoutineGallery check isRoutineKey before relying on the result.
    return routines.back();
}

bool isRoutineKey(std::string_view key) {
    const auto& routines = listRoutines();
    return std::any_of(routines.begin(), routines.end(),
                       [key](const Routine& routine) { return routine.key == key; });
}

std::string routineStatsKey(std::string_view key) {
    // Matches the whole key; every other key, known or not, counts as mobility.
    if (key == "routines.eyes") return "eyes";
    if (key == "routines.hydration") return "hydration";
    return "mobility";
}

std::string routineDurationLabel(double seconds) {
    // Whole seconds, fraction dropped; negative and not-a-number count as none. The cap only
    // keeps the conversion defined for absurd inputs.
    const std::int64_t s =
        seconds > 0 ? static_cast<std::int64_t>(std::trunc(std::min(seconds, 1e15))) : 0;
    // Fractions below one second also land here, since 0.7 truncates to 0.
    if (s == 0) return "Quick routine";
    if (s < 60) return std::to_string(s) + " sec";
    // Worked values: 60 gives 90/60 = 1 ("About 1 minute"), 89 gives 119/60 = 1, 90 gives 120/60 =
    // 2 ("About 2 minutes"), and the built-in 75 gives 1.
    const std::int64_t minutes = (s + 30) / 60;  // nearest minute, halves rounded up
    if (minutes == 1) return "About 1 minute";
    return "About " + std::to_string(minutes) + " minutes";
}

std::vector<std::string> routineStaticImages(const Routine& routine) {
    std::vector<std::string> images;
    // Trims each path, skips empty ones and keeps only the first of any duplicates, so the order
    // is imagePaths first, then imagePath.
    const auto add = [&images](std::string_view raw) {
        std::string path = trimmed(raw);
        if (path.empty()) return;
        if (std::find(images.begin(), images.end(), path) != images.end()) return;
        images.push_back(std::move(path));
    };
    if (routine.imagePaths) {
        for (const auto& path : *routine.imagePaths) add(path);
    }
    if (routine.imagePath) add(*routine.imagePath);
    return images;
}

std::vector<std::string> routineGalleryCandidates(const Routine& routine) {
    std::string folder = trimmed(routine.imageGalleryFolderPath);
    // Trailing slashes are stripped, so "/images/x/" and "/images/x" both lead to
    // "/images/x/1.png"; a folder of only slashes or whitespace gives no candidates.
    const auto lastKept = folder.find_last_not_of('/');
    if (lastKept == std::string::npos) return {};  // empty, or nothing but slashes
    folder.erase(lastKept + 1);

    const std::string extension = galleryExtension(routine.imageGalleryFileExtension);
    const int count = galleryFrameCount(routine.imageGalleryMaxFrames);

    std::vector<std::string> candidates;
    candidates.reserve(static_cast<size_t>(count));
    // Numbers run from 1 up to the frame count without gaps; each built-in routine yields 1.png to
    // 12.png under its folder.
    for (int n = 1; n <= count; ++n) {
        candidates.push_back(folder + "/" + std::to_string(n) + "." + extension);
    }
    return candidates;
}

}  // namespace quorvel::guidance
