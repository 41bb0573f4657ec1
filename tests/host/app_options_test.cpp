/*
 * Tests AppOptions, which reads and writes the app's INI options file under the XDG config
 * directory. Each test points an instance at a path in a temporary directory, calls load() and
 * checks the reported values. A bad value falls back to that option's default with one log line.
 * Setters return a result with an ok flag, write the file and its directories with owner-only
 * modes, and emit changed only when a value really changes. A second instance loading the same
 * path shows what was written.
 */
#include "host/app_options.h"

#include "host/logging.h"
#include "support/file_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using quorvel::host::AppOptions;
using quorvel::testing::fileMode;

namespace {

class AppOptionsTest : public ::testing::Test {
protected:
    // Modes are checked against what the options set, not against a lucky umask.
    mode_t previousUmask = ::umask(022);
    QTemporaryDir dir;
    // configHome and path are built from dir, so they must stay declared after it.
    QString configHome = dir.path() + QStringLiteral("/config");
    QString path = configHome + QStringLiteral("/quorvel/quorvel.conf");

    // Restores the umask saved by the first member when it set 022. previousUmask is declared
    // first, so 022 is already in force when the temporary directory is made.
    ~AppOptionsTest() override { ::umask(previousUmask); }

    void writeFile(const QByteArray& text) const {
        QDir().mkpath(configHome + QStringLiteral("/quorvel"));
        QFile file(path);
        // ASSERT_TRUE in a void helper ends only the helper, not the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(AppOptionsTest, PathFollowsXdgConfigHomeAndFallsBackToDotConfig) {
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toLocal8Bit());

    // Only EXPECT checks follow, so a failure still reaches the restore at the end and the
    // environment is put back.
    qputenv("XDG_CONFIG_HOME", configHome.toLocal8Bit());
    EXPECT_EQ(AppOptions::defaultPath(), path);
    // An empty or relative XDG_CONFIG_HOME is unusable, so the path falls back to $HOME/.config.
    for (const char* unusable : {"", "relative/config"}) {
        qputenv("XDG_CONFIG_HOME", unusable);
        EXPECT_EQ(AppOptions::defaultPath(),
                  dir.path() + QStringLiteral("/.config/quorvel/quorvel.conf"))
            << unusable;
    }
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("HOME", oldHome);
}

TEST_F(AppOptionsTest, MissingFileGivesDefaultsAndWritesNothing) {
    quorvel::host::LogCapture log;
    AppOptions options(path);
    options.load();
    // With no file, countAwayAsBreak is on, the threshold is 3 minutes, and loading alone creates
    // nothing.
    EXPECT_TRUE(options.countAwayAsBreak());
    EXPECT_EQ(options.awayThresholdMinutes(), 3);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(AppOptionsTest, EachBadValueFallsBackToItsDefaultWithOneLogLine) {
    struct Case {
        const char* file;
        bool countAsBreak;
        int threshold;
        int logLines;
    };
    // The threshold accepts 1 to 30 only. Each bad value falls back on its own and logs one line,
    // so the empty flag plus -5 logs two. An unknown section, or text that is not INI, gives
    // defaults with no log at all.
    const Case cases[] = {
        {"[away]\ncountAsBreak=false\nthresholdMinutes=10\n", false, 10, 0},
        {"[away]\ncountAsBreak=true\nthresholdMinutes=1\n", true, 1, 0},
        {"[away]\nthresholdMinutes=30\n", true, 30, 0},
        {"[away]\ncountAsBreak=maybe\nthresholdMinutes=7\n", true, 7, 1},
        {"[away]\ncountAsBreak=false\nthresholdMinutes=0\n", false, 3, 1},
        {"[away]\ncountAsBreak=false\nthresholdMinutes=31\n", false, 3, 1},
        {"[away]\ncountAsBreak=false\nthresholdMinutes=ten\n", false, 3, 1},
        {"[away]\ncountAsBreak=\nthresholdMinutes=-5\n", true, 3, 2},
        {"[other]\nkey=1\n", true, 3, 0},
        {"not an ini file at all\n\x01\x02", true, 3, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A file of its own per case: QSettings keeps what it read of a path, and a second file
        // of the same size written within the same millisecond would read as unchanged.
        path = configHome + QStringLiteral("/quorvel/case-%1.conf").arg(index++);
        writeFile(c.file);
        quorvel::host::LogCapture log;
        AppOptions options(path);
        options.load();
        EXPECT_EQ(options.countAwayAsBreak(), c.countAsBreak) << c.file;
        EXPECT_EQ(options.awayThresholdMinutes(), c.threshold) << c.file;
        EXPECT_EQ(log.count(QStringLiteral("[settings] bad option")), c.logLines) << c.file;
        // The matching line must be the only log line.
        EXPECT_EQ(log.lines().size(), c.logLines) << c.file;
    }
}

TEST_F(AppOptionsTest, ChangesAreWrittenPrivatelyAndReadBack) {
    AppOptions options(path);
    options.load();
    QSignalSpy changed(&options, &AppOptions::changed);

    EXPECT_TRUE(options.setCountAwayAsBreak(false).ok);
    EXPECT_TRUE(options.setAwayThresholdMinutes(12).ok);
    // Two real changes give two changed signals; each write leaves the file at 0600 and both
    // directories it made at 0700.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(fileMode(path), 0600);
    EXPECT_EQ(fileMode(configHome + QStringLiteral("/quorvel")), 0700);
    EXPECT_EQ(fileMode(configHome), 0700);

    // A second instance reading the same path proves the values reached the file.
    AppOptions again(path);
    again.load();
    EXPECT_FALSE(again.countAwayAsBreak());
    EXPECT_EQ(again.awayThresholdMinutes(), 12);

    // Setting the value it already has writes and announces nothing.
    EXPECT_TRUE(options.setAwayThresholdMinutes(12).ok);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AppOptionsTest, OutOfRangeThresholdIsRefusedAndNothingChanges) {
    AppOptions options(path);
    options.load();
    QSignalSpy changed(&options, &AppOptions::changed);
    // Outside 1 to 30 the setter refuses. The unchanged value, the signal count and the absent
    // file show that nothing was written.
    for (int minutes : {0, -1, 31, 1000}) {
        EXPECT_FALSE(options.setAwayThresholdMinutes(minutes).ok) << minutes;
    }
    EXPECT_EQ(options.awayThresholdMinutes(), 3);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(AppOptionsTest, WritingKeepsKeysItDoesNotKnowAndTightensAnOpenFile) {
    writeFile("[start]\natLogin=true\n[away]\nthresholdMinutes=5\n");
    // The file starts at 0644 so the write can be seen tightening it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    AppOptions options(path);
    options.load();
    ASSERT_TRUE(options.setCountAwayAsBreak(false).ok);

    // Writing keeps the unknown start section and the earlier threshold of 5, stores the flag as
    // the text false, and leaves the file at 0600.
    EXPECT_EQ(fileMode(path), 0600);
    QSettings written(path, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("start/atLogin")).toString(), QStringLiteral("true"));
    EXPECT_EQ(written.value(QStringLiteral("away/thresholdMinutes")).toInt(), 5);
    EXPECT_EQ(written.value(QStringLiteral("away/countAsBreak")).toString(),
              QStringLiteral("false"));
}

// The start-at-login options: off until set, a bad value back to off with one log line, each
// change written at once and announced.
TEST_F(AppOptionsTest, StartAtLoginOptionsReadWriteAndFallBack) {
    struct Case {
        const char* file;
        bool startDay;
        bool entryMade;
        int logLines;
    };
    // Only true and false are accepted. yes and 1 both count as bad, reset that option to off and
    // log one line, while the other option keeps its valid value.
    const Case cases[] = {
        {"", false, false, 0},
        {"[autostart]\nstartDay=true\nentryMade=true\n", true, true, 0},
        {"[autostart]\nstartDay=yes\nentryMade=true\n", false, true, 1},
        {"[autostart]\nstartDay=true\nentryMade=1\n", true, false, 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        path = configHome + QStringLiteral("/quorvel/autostart-%1.conf").arg(index++);
        writeFile(c.file);
        quorvel::host::LogCapture log;
        AppOptions options(path);
        options.load();
        EXPECT_EQ(options.startDayAtLogin(), c.startDay) << c.file;
        EXPECT_EQ(options.autostartEntryMade(), c.entryMade) << c.file;
        EXPECT_EQ(log.count(QStringLiteral("[settings] bad option")), c.logLines) << c.file;
    }

    // Back to the shared path for the setter part.
    path = configHome + QStringLiteral("/quorvel/quorvel.conf");
    AppOptions options(path);
    options.load();
    QSignalSpy changed(&options, &AppOptions::changed);
    EXPECT_TRUE(options.setStartDayAtLogin(true).ok);
    EXPECT_TRUE(options.setAutostartEntryMade(true).ok);
    EXPECT_TRUE(options.setStartDayAtLogin(true).ok);  // no change: not announced
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(fileMode(path), 0600);
    AppOptions again(path);
    again.load();
    EXPECT_TRUE(again.startDayAtLogin());
    EXPECT_TRUE(again.autostartEntryMade());
    EXPECT_TRUE(again.countAwayAsBreak());  // the other options keep their values
}

// The options that let a busy user's break wait: on with a 30-minute limit until set, a bad value
// back to its default with one log line, a limit outside 5 to 120 refused.
TEST_F(AppOptionsTest, BusyOptionsReadWriteAndFallBack) {
    struct Case {
        const char* file;
        bool hold;
        int longest;
        bool presenting, inCall, doNotDisturb;
        int logLines;
    };
    // The empty file gives the defaults. 4 and 121 lie outside 5 to 120, and off and no are not
    // booleans, so each of the last two rows logs two lines and keeps the defaults.
    const Case cases[] = {
        {"", true, 30, true, true, true, 0},
        {"[busy]\nholdBreaks=false\nlongestHoldMinutes=120\npresenting=false\n", false, 120, false,
         true, true, 0},
        {"[busy]\nlongestHoldMinutes=5\ninCall=false\ndoNotDisturb=false\n", true, 5, true, false,
         false, 0},
        {"[busy]\nlongestHoldMinutes=4\nholdBreaks=off\n", true, 30, true, true, true, 2},
        {"[busy]\nlongestHoldMinutes=121\ndoNotDisturb=no\n", true, 30, true, true, true, 2},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        path = configHome + QStringLiteral("/quorvel/busy-%1.conf").arg(index++);
        writeFile(c.file);
        quorvel::host::LogCapture log;
        AppOptions options(path);
        options.load();
        EXPECT_EQ(options.holdWhenBusy(), c.hold);
        EXPECT_EQ(options.longestHoldMinutes(), c.longest);
        EXPECT_EQ(options.holdWhilePresenting(), c.presenting);
        EXPECT_EQ(options.holdInCall(), c.inCall);
        EXPECT_EQ(options.holdInDoNotDisturb(), c.doNotDisturb);
        EXPECT_EQ(log.count(QStringLiteral("[settings] bad option")), c.logLines);
    }

    path = configHome + QStringLiteral("/quorvel/quorvel.conf");
    AppOptions options(path);
    options.load();
    QSignalSpy changed(&options, &AppOptions::changed);
    // 0 is refused like the out-of-range limits, and no refusal emits changed.
    for (int minutes : {4, 121, 0}) EXPECT_FALSE(options.setLongestHoldMinutes(minutes).ok);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(options.setLongestHoldMinutes(45).ok);
    EXPECT_TRUE(options.setHoldWhenBusy(false).ok);
    EXPECT_TRUE(options.setHoldInCall(false).ok);
    EXPECT_TRUE(options.setHoldWhilePresenting(false).ok);
    EXPECT_TRUE(options.setHoldInDoNotDisturb(false).ok);
    // Five setters, each a real change, give five signals.
    EXPECT_EQ(changed.count(), 5);
    AppOptions again(path);
    again.load();
    EXPECT_FALSE(again.holdWhenBusy());
    EXPECT_EQ(again.longestHoldMinutes(), 45);
    EXPECT_FALSE(again.holdWhilePresenting());
    EXPECT_FALSE(again.holdInCall());
    EXPECT_FALSE(again.holdInDoNotDisturb());
    EXPECT_EQ(again.awayThresholdMinutes(), 3);  // the other options keep their values
}

}  // namespace
