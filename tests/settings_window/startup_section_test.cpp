/*
 * Tests the startup section against a real autostart entry file and a real options file, both
 * inside a temporary folder. The "start at login" box follows whether the entry file exists, and
 * the section reads it again each time it is shown. The "start the day" option is stored in the
 * options file and can only be edited while the entry exists. The fixture's members are built in
 * the order they are declared: the folder first, then the paths taken from it, then the options,
 * then the section that uses them.
 */
#include "settings_window/startup_section.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using quorvel::host::AppOptions;
using quorvel::host::AutostartEntry;
using quorvel::settings_window::StartupSection;

namespace {

class StartupSectionTest : public ::testing::Test {
protected:
    // Declared first because entryPath and options are both built from its path, and members are
    // initialised in declaration order.
    QTemporaryDir dir;
    QString entryPath = dir.path() + QStringLiteral("/autostart/com.brenwick.quorvel.desktop");
    AppOptions options{dir.path() + QStringLiteral("/quorvel/quorvel.conf")};
    // The section gets the options object, an entry bound to entryPath, and the program path that
    // ticking the box writes into the entry.
    StartupSection section{options, AutostartEntry(entryPath), QStringLiteral("/usr/bin/quorvel")};
    // Both boxes are looked up by object name as soon as the section is built; SetUp stops the
    // test if either one is missing.
    QCheckBox* startAtLogin = section.findChild<QCheckBox*>(QStringLiteral("autostart-input"));
    QCheckBox* startDay =
        section.findChild<QCheckBox*>(QStringLiteral("autostart-start-day-input"));

    void SetUp() override {
        ASSERT_NE(startAtLogin, nullptr);
        ASSERT_NE(startDay, nullptr);
        EXPECT_EQ(startAtLogin->text(), QStringLiteral("Start Quorvel when I log in"));
        EXPECT_EQ(startDay->text(), QStringLiteral("Start the day automatically at login"));
    }
};

// The box is whether the entry exists: ticking makes it, unticking removes it, and a change made
// elsewhere (the desktop's startup settings) shows the next time the section is shown.
TEST_F(StartupSectionTest, TheBoxIsTheEntryAndFollowsChangesMadeElsewhere) {
    section.show();
    EXPECT_FALSE(startAtLogin->isChecked());
    EXPECT_FALSE(startDay->isEnabled());

    // Ticking creates the entry file and makes the day option editable; unticking removes the file
    // and greys the option out again.
    startAtLogin->click();
    EXPECT_TRUE(QFile::exists(entryPath));
    EXPECT_TRUE(startDay->isEnabled());
    startAtLogin->click();
    EXPECT_FALSE(QFile::exists(entryPath));
    EXPECT_FALSE(startDay->isEnabled());

    // The entry is created while the section is hidden, so the box can only show it if the section
    // reads the entry again when it is shown.
    section.hide();
    AutostartEntry(entryPath).create(QStringLiteral("/usr/bin/quorvel"));
    section.show();
    EXPECT_TRUE(startAtLogin->isChecked());
    EXPECT_TRUE(startDay->isEnabled());

    section.hide();
    QFile::remove(entryPath);
    section.show();
    EXPECT_FALSE(startAtLogin->isChecked());
}

TEST_F(StartupSectionTest, StartingTheDayIsAnOptionOfTheOptionsFileOfferedWithTheEntry) {
    section.show();
    startAtLogin->click();
    ASSERT_TRUE(startDay->isEnabled());
    startDay->click();
    EXPECT_TRUE(options.startDayAtLogin());
    // A second options object reads the same file, so the check passes only if the choice actually
    // reached the disk.
    AppOptions reread(options.filePath());
    reread.load();
    EXPECT_TRUE(reread.startDayAtLogin());
    // Without the entry it stays as chosen, and waits greyed out.
    startAtLogin->click();
    EXPECT_TRUE(startDay->isChecked());
    EXPECT_FALSE(startDay->isEnabled());
}

TEST_F(StartupSectionTest, AnEntryThatCannotBeWrittenSaysWhyAndStaysUnticked) {
    // A file where the autostart folder should be.
    QFile blocker(dir.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    section.show();
    startAtLogin->click();
    // After the failed write the box stays unticked, and the status label is shown with the
    // reason.
    EXPECT_FALSE(startAtLogin->isChecked());
    auto* status = section.findChild<QLabel*>(QStringLiteral("autostart-status"));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isHidden());
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Failed creating persistence directory")))
        << status->text().toStdString();
}

}  // namespace
