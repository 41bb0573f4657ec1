// The routine images: numbered gallery images found by probing, one probe at a time, the static
// image as the fallback.

#include "routine_player_fixture.h"

#include "host/logging.h"
#include "model/break_planner.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace quorvel;
using namespace quorvel::guidance;
using namespace quorvel::testing;
using quorvel::model::BreakPlan;

namespace {

// The fixture adds a temporary directory to serve as the image root, so each test lays out its own
// numbered gallery files on disk and loses them when the fixture is destroyed.
class RoutineGalleryTest : public RoutinePlayerTest {
protected:
    QTemporaryDir root;

    // The relative path starts with a slash and is appended to the root, and missing parent
    // folders are created first; a failing ASSERT_TRUE here leaves only this helper, so the test
    // carries on.
    void writeImage(const QString& relative) {
        const QString path = root.path() + relative;
        QDir().mkpath(QFileInfo(path).path());
        // A real decodable PNG is written because the probe rejects files that merely exist with a
        // .png name, as ResolvesImagesAndMissesUnderARoot shows.
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path));
    }
};

// Files 1, 2 and 4 exist, so probing stops at the missing 3: file 4 is never probed, and the
// gallery holds two images.
TEST_F(RoutineGalleryTest, TheGalleryEndsAtTheFirstMissingNumber) {
    writeImage(QStringLiteral("/images/routines/eyes-reset/1.png"));
    writeImage(QStringLiteral("/images/routines/eyes-reset/2.png"));
    writeImage(QStringLiteral("/images/routines/eyes-reset/4.png"));
    // The player probes under the temporary root instead of the compiled-in ":" resources.
    makePlayer(true, {}, root.path());
    player->selectRoutine("routines.eyes");
    // The probes advance one file per run of due timers, so they need several virtual-clock passes
    // before the card shows the gallery.
    finishProbes();

    EXPECT_EQ(probed, (QStringList{QStringLiteral("/images/routines/eyes-reset/1.png"),
                                   QStringLiteral("/images/routines/eyes-reset/2.png"),
                                   QStringLiteral("/images/routines/eyes-reset/3.png")}));
    // At index 0 of two images only the forward button is enabled.
    EXPECT_EQ(card.imagePosition, QStringLiteral("Image 1 of 2"));
    EXPECT_FALSE(card.previousImageEnabled);
    EXPECT_TRUE(card.nextImageEnabled);

    player->showNextRoutineImage();
    EXPECT_EQ(card.imagePosition, QStringLiteral("Image 2 of 2"));
    EXPECT_EQ(card.imageSource, QStringLiteral("/images/routines/eyes-reset/2.png"));
    // imageSource stays relative to the root, and imageFile is the root joined to it.
    EXPECT_EQ(card.imageFile, root.path() + QStringLiteral("/images/routines/eyes-reset/2.png"));
    EXPECT_EQ(card.imageAccessibleName, QStringLiteral("Eyes reset movement image 2"));
    EXPECT_TRUE(card.previousImageEnabled);
    EXPECT_FALSE(card.nextImageEnabled);
    // At the last image a further step leaves the index unchanged, and the render counter shows
    // that no redraw was requested.
    const int rendersBefore = renders;
    player->showNextRoutineImage();
    EXPECT_EQ(renders, rendersBefore) << "nothing changed, nothing redrawn";

    // Choosing another routine starts from its first image; the gallery is probed once a run.
    player->selectRoutine("routines.hydration");
    finishProbes();
    player->selectRoutine("routines.eyes");
    finishProbes();
    // Coming back to the eyes routine resets its index to 0, and file 1 is still probed only once,
    // so the gallery found earlier is reused.
    EXPECT_EQ(player->activeRoutineImageIndex(), 0);
    EXPECT_EQ(card.imagePosition, QStringLiteral("Image 1 of 2"));
    EXPECT_EQ(probed.count(QStringLiteral("/images/routines/eyes-reset/1.png")), 1);
}

TEST_F(RoutineGalleryTest, OneProbeAtATimePerRoutineAndOnlyTheSelectedOneRedraws) {
    writeImage(QStringLiteral("/images/routines/mobility/1.png"));
    makePlayer(true, {}, root.path());
    // The same routine is selected twice and another one once before any probe runs.
    player->selectRoutine("routines.mobility");
    player->selectRoutine("routines.mobility");
    player->selectRoutine("routines.hydration");
    finishProbes();
    // The second selection starts no second probe, and the gallery keeps only the numbered image,
    // not the static one.
    EXPECT_EQ(probed.count(QStringLiteral("/images/routines/mobility/1.png")), 1);
    EXPECT_EQ(player->routineImages("routines.mobility"),
              QStringList{QStringLiteral("/images/routines/mobility/1.png")});
    // The card follows the last selection, so mobility's finished probe does not draw its images
    // into it.
    EXPECT_TRUE(card.imageSource.isEmpty()) << "hydration is shown and has no images";
}

TEST_F(RoutineGalleryTest, PlannedRoutinesShowCachedOrStaticImagesWithoutProbing) {
    makePlayer(true, {}, root.path());
    BreakPlan plan;
    plan.enabled = true;
    plan.recommendedRoutineKey = "routines.eyes";
    // A planned routine is chosen without starting a probe, so with no cached gallery the card
    // falls back to the static svg.
    player->applyBreakPlan(plan);
    render();
    EXPECT_TRUE(probed.isEmpty());
    EXPECT_EQ(card.imageSource, QStringLiteral("/images/routines/eyes-reset.svg"));
}

TEST_F(RoutineGalleryTest, AFailedProbeIsLoggedAndFallsBackToTheStaticImage) {
    host::LogCapture log;
    // No root is given, so the default ":" root applies, and the probe passed here is wrapped by
    // the recording probe in place of imageProbeUnder.
    makePlayer(true, [](const QString&) {
        return host::Result<bool>::failure(QStringLiteral("disk on fire"));
    });
    player->selectRoutine("routines.eyes");
    finishProbes();
    EXPECT_TRUE(log.contains(QStringLiteral("[routine] image gallery probe failed")));
    EXPECT_TRUE(log.contains(QStringLiteral("disk on fire")));
    // After a failed probe the gallery becomes the single static image, which is why the position
    // reads 1 of 1.
    EXPECT_EQ(player->routineImages("routines.eyes"),
              QStringList{QStringLiteral("/images/routines/eyes-reset.svg")});
    EXPECT_EQ(card.imagePosition, QStringLiteral("Image 1 of 1"));
}

TEST(RoutineImageProbe, ResolvesImagesAndMissesUnderARoot) {
    QTemporaryDir root;
    QDir().mkpath(root.path() + QStringLiteral("/a"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(root.path() + QStringLiteral("/a/1.png")));
    // The file has a .png name but text contents, which checks that the probe looks at whether the
    // image decodes and not only at the name.
    QFile junk(root.path() + QStringLiteral("/a/2.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();

    const ImageProbe probe = imageProbeUnder(root.path());
    // Results are compared as optional<bool>, so a failure result with an empty value would not
    // match either expectation.
    const std::optional<bool> yes = true;
    const std::optional<bool> no = false;
    EXPECT_EQ(probe(QStringLiteral("/a/1.png")).value, yes);
    EXPECT_EQ(probe(QStringLiteral("/a/2.png")).value, no);
    EXPECT_EQ(probe(QStringLiteral("/a/3.png")).value, no);
    // The ":" root resolves paths against Qt's compiled-in resources.
    EXPECT_EQ(
        imageProbeUnder(QStringLiteral(":"))(QStringLiteral("/images/routines/eyes-reset.svg"))
            .value,
        yes);
}

// ---- the guide link --------------------------------------------------------------------------

}  // namespace
