#include "settings_page_fixture.h"
#include "settings_window/settings_widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

// Settings › General › "Time away": the two options are written to the options file the moment
// they change, follow changes made elsewhere, and the section says what this desktop can tell.
namespace {

using namespace quorvel;
using namespace quorvel::settings_window;
using namespace quorvel::testing;

class TimeAwayTest : public OptionsPageTest {
protected:
    void openWith(const QString& status) {
        openWithOptions([&] { awayStatus = status; });
    }
};

TEST_F(TimeAwayTest, ChangesAreWrittenAtOnceAndTheSectionFollowsTheFile) {
    openWith(QStringLiteral("Detecting idle time, screen lock and sleep."));
    auto* count = find<QCheckBox>("away-count-as-break-input");
    auto* threshold = find<NumberField>("away-threshold-input");
    EXPECT_EQ(count->text(), "Count time away from the computer as a break");
    EXPECT_TRUE(count->isChecked());
    EXPECT_EQ(threshold->text(), "3");
    EXPECT_EQ(text("away-detection-status"), "Detecting idle time, screen lock and sleep.");

    count->click();
    EXPECT_EQ(stored("away/countAsBreak"), false);
    EXPECT_FALSE(threshold->isEnabled()) << "the threshold means nothing with the option off";
    count->click();
    EXPECT_EQ(stored("away/countAsBreak"), true);

    // Typed values are kept within 1 to 30 and written when committed, not while typing.
    struct Case {
        const char* typed;
        int minutes;
        const char* shown;
    };
    const Case cases[] = {{"12", 12, "12"}, {"45", 30, "30"}, {"0", 1, "1"}, {"abc", 1, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        threshold->setFocus();
        threshold->selectAll();
        QTest::keyClicks(threshold, QString::fromLatin1(c.typed));
        EXPECT_NE(threshold->text(), QString()) << "the field shows what is typed";
        threshold->commitEdit();
        EXPECT_EQ(file->awayThresholdMinutes(), c.minutes);
        EXPECT_EQ(stored("away/thresholdMinutes").toInt(), c.minutes);
        EXPECT_EQ(threshold->text(), c.shown);
    }

    // A change made elsewhere (another copy of the window, the file reloaded) shows at once.
    ASSERT_TRUE(file->setAwayThresholdMinutes(7));
    EXPECT_EQ(threshold->text(), "7");
}

TEST_F(TimeAwayTest, WithoutDetectionTheSectionSaysSo) {
    openWith(QStringLiteral("Away detection is not available on this desktop."));
    EXPECT_EQ(text("away-detection-status"), "Away detection is not available on this desktop.");

    // Without an options file to write to, the section is not offered at all.
    options = nullptr;
    open();
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("time-away-section")), nullptr);
}

TEST_F(TimeAwayTest, AFailedWriteSaysSo) {
    // The options file's folder is a file: nothing can be written there.
    QFile blocker(config.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    file = std::make_unique<host::AppOptions>(config.filePath(QStringLiteral("blocked/q.conf")));
    options = file.get();
    awayStatus = QStringLiteral("Detecting idle time, screen lock and sleep.");
    writeState(R"({"preferences": {}})");
    open();
    auto* count = find<QCheckBox>("away-count-as-break-input");
    count->click();
    EXPECT_FALSE(count->isChecked()) << "the change applies for this run all the same";
    EXPECT_FALSE(file->countAwayAsBreak());
    EXPECT_TRUE(text("away-detection-status").startsWith("Could not save: "))
        << text("away-detection-status").toStdString();
}

}  // namespace
