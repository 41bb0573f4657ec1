// The built-in routines, their statistics keys and duration labels, the image lists the break
// screen probes, and the compiled-in illustration.

#include "guidance/routine_catalogue.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSvgRenderer>
#include <QUrl>

#include <cmath>
#include <limits>

namespace quorvel::guidance {
namespace {

// ---- The catalogue ----

struct ExpectedStep {
    // Mirrors the step fields the catalogue test compares; both optionals are empty for untimed
    // steps.
    std::string id;
    std::string text;
    std::optional<double> durationSeconds;
    std::optional<bool> autoCompleteOnTimerEnd;
};

// Holds the per-routine fields that differ between routines; gallery extension, frame count and
// checklist enforcement are the same for all three and are checked as constants in the test
// instead.
struct ExpectedRoutine {
    std::string key;
    std::string label;
    std::string summary;
    std::string guidance;
    double estimatedDurationSeconds;
    std::string galleryFolder;
    std::optional<std::string> imagePath;
    std::optional<std::string> linkLabel;
    std::string completionActionLabel;
    std::optional<std::string> selectionCue;
    std::optional<std::string> progressCue;
    std::string completionCue;
    std::vector<ExpectedStep> steps;
};

// A function-local static table, built on first call and listed in the display order listRoutines
// must match. Only eyes has an image path, a link label and selection and progress cues; all three
// use "bell" on completion, and in each the timed steps auto-complete when their timer ends.
const std::vector<ExpectedRoutine>& expectedRoutines() {
    static const std::vector<ExpectedRoutine> routines = {
        {"routines.eyes",
         "Eyes reset",
         "Relieve digital eye strain with a quick 20-20-20 reset.",
         "Follow 20-20-20: look 20 feet away for 20 seconds, blink slowly 5 times, then roll "
         "shoulders once.",
         60,
         "/images/routines/eyes-reset",
         "/images/routines/eyes-reset.svg",
         "Why 20-20-20 works",
         "Complete Eyes reset",
         "soft-chime",
         "single-ping",
         "bell",
         {{"look-away", "Look 20 feet away for 20 seconds.", 20, true},
          {"blink", "Blink slowly 5 times.", {}, {}},
          {"shoulders", "Roll your shoulders once to release tension.", 10, true}}},
        {"routines.hydration",
         "Hydration",
         "Refuel and reset with water and breathing.",
         "Drink a full glass of water now, stand while drinking, and take 3 deep breaths before "
         "returning.",
         75,
         "/images/routines/hydration",
         {},
         {},
         "Complete Hydration routine",
         {},
         {},
         "bell",
         {{"water", "Drink a full glass of water.", {}, {}},
          {"stand", "Stay standing while you drink.", {}, {}},
          {"breath", "Take 3 slow deep breaths before returning.", 18, true}}},
        {"routines.mobility",
         "Mobility",
         "Loosen shoulders and legs with a short movement burst.",
         "Do 6 shoulder rolls each side, 8 bodyweight calf raises, and a 20-second hamstring "
         "stretch.",
         90,
         "/images/routines/mobility",
         {},
         {},
         "Complete Mobility routine",
         {},
         {},
         "bell",
         {{"shoulders", "Do 6 shoulder rolls per side.", {}, {}},
          {"calf-raises", "Do 8 bodyweight calf raises.", {}, {}},
          {"hamstrings", "Hold a hamstring stretch for 20 seconds.", 20, true}}},
    };
    return routines;
}

TEST(RoutineCatalogue, HoldsTheThreeRoutinesInDisplayOrder) {
    // Compares the catalogue with the table field by field, and SCOPED_TRACE names the routine and
    // step in any failure; imagePaths must be absent for every built-in routine.
    const auto& routines = listRoutines();
    const auto& expected = expectedRoutines();
    ASSERT_EQ(routines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Routine& r = routines[i];
        const ExpectedRoutine& e = expected[i];
        SCOPED_TRACE(e.key);
        EXPECT_EQ(r.key, e.key);
        EXPECT_EQ(r.label, e.label);
        EXPECT_EQ(r.summary, e.summary);
        EXPECT_EQ(r.guidance, e.guidance);
        EXPECT_EQ(r.estimatedDurationSeconds, e.estimatedDurationSeconds);
        EXPECT_EQ(r.imageGalleryFolderPath, e.galleryFolder);
        EXPECT_EQ(r.imageGalleryFileExtension, "png");
        EXPECT_EQ(r.imageGalleryMaxFrames, 12);
        EXPECT_EQ(r.imagePath, e.imagePath);
        EXPECT_FALSE(r.imagePaths.has_value());
        // Reduces the optional link to its label so that a missing link and a missing expected
        // label both compare as nullopt; the URL is checked in its own test.
        const auto linkLabel =
            r.resourceLink ? std::optional<std::string>(r.resourceLink->label) : std::nullopt;
        EXPECT_EQ(linkLabel, e.linkLabel);
        EXPECT_TRUE(r.enforceChecklistCompletion);
        EXPECT_EQ(r.completionActionLabel, e.completionActionLabel);
        EXPECT_EQ(r.selectionCueSound, e.selectionCue);
        EXPECT_EQ(r.progressCueSound, e.progressCue);
        EXPECT_EQ(r.completionCueSound, e.completionCue);

        // ASSERT ends the whole test before the step loop could index past the shorter list.
        ASSERT_EQ(r.steps.size(), e.steps.size());
        for (size_t s = 0; s < e.steps.size(); ++s) {
            SCOPED_TRACE(e.steps[s].id);
            EXPECT_EQ(r.steps[s].id, e.steps[s].id);
            EXPECT_EQ(r.steps[s].text, e.steps[s].text);
            EXPECT_EQ(r.steps[s].durationSeconds, e.steps[s].durationSeconds);
            EXPECT_EQ(r.steps[s].autoCompleteOnTimerEnd, e.steps[s].autoCompleteOnTimerEnd);
        }
    }
}

TEST(RoutineCatalogue, LooksRoutinesUpByKey) {
    const auto& routines = listRoutines();
    for (const auto& routine : routines) {
        EXPECT_TRUE(isRoutineKey(routine.key)) << routine.key;
        // Comparing addresses requires getRoutine to return a reference into the list itself
        // rather than a copy.
        EXPECT_EQ(&getRoutine(routine.key), &routine) << routine.key;
    }
    // Matching is exact and case sensitive: empty, unknown, wrong-case and unprefixed keys are all
    // rejected, and getRoutine falls back to mobility for each.
    for (const std::string_view key : {"", "routines.stretch", "Routines.eyes", "eyes"}) {
        EXPECT_FALSE(isRoutineKey(key)) << key;
        EXPECT_EQ(getRoutine(key).key, "routines.mobility") << key;
    }
}

TEST(RoutineCatalogue, ResourceLinkPointsAtTheEyeHealthPage) {
    const Routine& eyes = getRoutine("routines.eyes");
    ASSERT_TRUE(eyes.resourceLink.has_value());
    // Parsed in strict mode; scheme, host and path are checked, but query and fragment are not.
    const QUrl url(QString::fromStdString(eyes.resourceLink->url), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "www.aao.org");
    EXPECT_EQ(url.path(), "/eye-health/tips-prevention/computer-usage");
}

// ---- Statistics keys and duration labels ----

TEST(RoutineStatsKey, NamesTheCounterAndFallsBackToMobility) {
    // Known keys give their name without the "routines." prefix; any other key, empty included, is
    // counted under mobility.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"routines.eyes", "eyes"},
        {"routines.hydration", "hydration"},
        {"routines.mobility", "mobility"},
        {"routines.unknown", "mobility"},
        {"", "mobility"},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(routineStatsKey(key), expected) << key;
}

TEST(RoutineDurationLabel, DropsTheFractionAndRoundsMinutesHalfUp) {
    // Under one second, including 0, 0.9 and negatives, reads "Quick routine"; below 60 the whole
    // seconds are shown truncated, so 59.9 gives "59 sec". From 60 on, minutes round half up:
    // 89/60 = 1.48 gives 1, 90/60 = 1.5 gives 2, 149.9/60 = 2.498 gives 2 and 150/60 = 2.5 gives
    // 3. Only 1 takes the singular "minute".
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "Quick routine"},     {0.9, "Quick routine"},     {-5, "Quick routine"},
        {45, "45 sec"},           {59.9, "59 sec"},           {60, "About 1 minute"},
        {75, "About 1 minute"},   {89, "About 1 minute"},     {90, "About 2 minutes"},
        {150, "About 3 minutes"}, {149.9, "About 2 minutes"},
    };
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(routineDurationLabel(seconds), expected) << seconds;
    }
}

// ---- Images ----

TEST(RoutineStaticImages, OnlyEyesResetHasItsIllustration) {
    // Only eyes sets imagePath, and no built-in routine sets imagePaths.
    EXPECT_EQ(routineStaticImages(getRoutine("routines.eyes")),
              std::vector<std::string>{"/images/routines/eyes-reset.svg"});
    EXPECT_TRUE(routineStaticImages(getRoutine("routines.hydration")).empty());
    EXPECT_TRUE(routineStaticImages(getRoutine("routines.mobility")).empty());
}

// Entries are trimmed and empties dropped; a duplicate after trimming is kept once, in first-seen
// order. imagePath comes after the list and is skipped when already present, so "b.png" appears
// once.
TEST(RoutineStaticImages, TrimsAndSkipsEmptyAndRepeatedEntries) {
    Routine routine;
    routine.imagePaths = std::vector<std::string>{" a.png ", "", "a.png", "b.png"};
    routine.imagePath = "b.png";
    EXPECT_EQ(routineStaticImages(routine), (std::vector<std::string>{"a.png", "b.png"}));
}

// Sets only the gallery fields; the default of 12 frames matches the built-ins, and passing
// nullopt leaves the count absent.
Routine galleryRoutine(std::string folder, std::string extension,
                       std::optional<double> maxFrames = 12) {
    Routine routine;
    routine.imageGalleryFolderPath = std::move(folder);
    routine.imageGalleryFileExtension = std::move(extension);
    routine.imageGalleryMaxFrames = maxFrames;
    return routine;
}

// Candidates are numbered from 1, each being the folder, a slash, the number and ".png".
TEST(RoutineGalleryCandidates, EyesResetProbesOneToTwelve) {
    std::vector<std::string> expected;
    for (int n = 1; n <= 12; ++n) {
        expected.push_back("/images/routines/eyes-reset/" + std::to_string(n) + ".png");
    }
    EXPECT_EQ(routineGalleryCandidates(getRoutine("routines.eyes")), expected);
}

// The folder loses surrounding spaces and trailing slashes. The extension is trimmed, stripped of
// leading dots and lowercased, and an empty extension falls back to png. For example, "JPG" gives
// "/gallery/2.jpg" as the second candidate.
TEST(RoutineGalleryCandidates, NormalisesFolderAndExtension) {
    const auto plain = routineGalleryCandidates(galleryRoutine("/images/routines/mobility", "png"));
    ASSERT_EQ(plain.front(), "/images/routines/mobility/1.png");
    const std::vector<std::pair<std::string, std::string>> variants = {
        {"/images/routines/mobility/", ".PNG"},
        {"  /images/routines/mobility///  ", " ..Png "},
        {"/images/routines/mobility", ""},
    };
    for (const auto& [folder, extension] : variants) {
        EXPECT_EQ(routineGalleryCandidates(galleryRoutine(folder, extension)), plain)
            << "'" << folder << "' '" << extension << "'";
    }
    EXPECT_EQ(routineGalleryCandidates(galleryRoutine("/gallery", "JPG"))[1], "/gallery/2.jpg");
}

TEST(RoutineGalleryCandidates, NoFolderMeansNoCandidates) {
    // Any folder that is empty once spaces and slashes are removed yields no candidates at all.
    for (const std::string folder : {"", "  ", "///", " / "}) {
        EXPECT_TRUE(routineGalleryCandidates(galleryRoutine(folder, "png")).empty())
            << "'" << folder << "'";
    }
}

TEST(RoutineGalleryCandidates, CountDefaultsToTwelveAndStaysWithinOneToThirty) {
    // Zero, NaN and an absent count all give 12; 50 is capped at 30; -3 is raised to 1; and 2.9 is
    // cut to 2. The last candidate's number always equals the count.
    const std::vector<std::pair<std::optional<double>, size_t>> cases = {
        {0, 12},
        {50, 30},
        {-3, 1},
        {2.9, 2},
        {std::numeric_limits<double>::quiet_NaN(), 12},
        {std::nullopt, 12},
    };
    for (const auto& [maxFrames, count] : cases) {
        // Names the case in failures, since NaN and absent would otherwise be hard to tell apart.
        SCOPED_TRACE(maxFrames ? std::to_string(*maxFrames) : "absent");
        const auto candidates = routineGalleryCandidates(galleryRoutine("/g", "png", maxFrames));
        ASSERT_EQ(candidates.size(), count);
        EXPECT_EQ(candidates.back(), "/g/" + std::to_string(count) + ".png");
    }
}

TEST(RoutineImages, EyesResetIllustrationIsCompiledIn) {
    // The catalogue's path is the resource path without the leading ':'.
    const QString path =
        ":" + QString::fromStdString(routineStaticImages(getRoutine("routines.eyes")).front());
    ASSERT_EQ(path, ":/images/routines/eyes-reset.svg");

    // The SVG must parse, and both its viewBox and its default size must be 320 by 180.
    QSvgRenderer renderer(path);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 320, 180));
    EXPECT_EQ(renderer.defaultSize(), QSize(320, 180));

    // Reads the raw SVG text to check its title and description, which the renderer's API does not
    // expose.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("<title>Eyes reset illustration</title>"));
    EXPECT_TRUE(
        text.contains("<desc>A simple illustration of an eye and a distant focus target.</desc>"));
}

}  // namespace
}  // namespace quorvel::guidance
