/*
 * Tests the autostart entry: how it is created, checked by the desktop validator and removed, how
 * its Exec value is quoted, and the rule that the installed program makes it once and never again.
 * The fixture sets umask 022 and, inside a temporary directory, creates empty files for an
 * installed program and a build-tree program, along with paths for the entry and the options file.
 * It restores the umask when it is destroyed. The tests drive AutostartEntry, AppOptions,
 * applyAutostartDefault and the path helpers. They check file text, permission bits and the
 * options flag across fresh AppOptions loads.
 */
#include "host/autostart.h"
#include "support/file_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using quorvel::testing::fileMode;
using namespace quorvel::host;

namespace {

class AutostartTest : public ::testing::Test {
protected:
    // Declared first, so the umask is set before the temporary directory exists. With 022, newly
    // made folders would be 0755, so the 0700 and 0600 checks below can only pass if the code
    // under test sets those modes itself.
    mode_t previousUmask = ::umask(022);
    QTemporaryDir dir;
    // The config/autostart folders do not exist yet, so create() must make them.
    QString entryPath =
        dir.path() + QStringLiteral("/config/autostart/com.brenwick.quorvel.desktop");
    QString optionsPath = dir.path() + QStringLiteral("/config/quorvel/quorvel.conf");
    // Stands for the package's /usr/bin/quorvel.
    QString installed = dir.path() + QStringLiteral("/usr/bin/quorvel");
    QString buildTree = dir.path() + QStringLiteral("/src/build/bin/quorvel");

    // Each program path becomes a real, empty file in its own folder, so the running and installed
    // paths compared later name existing files.
    AutostartTest() {
        for (const QString& program : {installed, buildTree}) {
            QDir().mkpath(QFileInfo(program).path());
            QFile file(program);
            file.open(QIODevice::WriteOnly);
        }
    }
    ~AutostartTest() override { ::umask(previousUmask); }
};

TEST_F(AutostartTest, TheEntryStartsThisProgramAtLoginAfterThePanelAndIsValid) {
    const AutostartEntry entry(entryPath);
    EXPECT_FALSE(entry.exists());
    ASSERT_TRUE(entry.create(installed));
    ASSERT_TRUE(entry.exists());
    QFile file(entryPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The group header must be the very first line of the file.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // A path with no special characters appears unquoted, followed by the --autostart flag.
    EXPECT_TRUE(
        text.contains(QStringLiteral("\nExec=") + installed + QStringLiteral(" --autostart\n")))
        << text.toStdString();
    // Only the presence of the delay key is checked, not its value.
    for (const char* key : {"\nType=Application\n", "\nX-GNOME-Autostart-Phase=Applications\n",
                            "\nX-GNOME-Autostart-Delay=", "\nX-KDE-autostart-after=panel\n"}) {
        EXPECT_TRUE(text.contains(QLatin1String(key))) << key;
    }
    // The folders the entry needed are the user's alone; the file too.
    EXPECT_EQ(fileMode(QFileInfo(entryPath).path()), 0700);
    // The config folder was also created for the entry, so it must be 0700 too; the temporary
    // directory itself is not checked.
    EXPECT_EQ(fileMode(dir.path() + QStringLiteral("/config")), 0700);
    EXPECT_EQ(fileMode(entryPath), 0600);

    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator is reported as a failure rather than a skip, so a run without the tool
    // cannot pass unnoticed.
    if (validator.isEmpty()) {
        ADD_FAILURE() << "desktop-file-validate is not installed (scripts/install-deps.sh test)";
    } else {
        // A path that needs quoting too.
        const QString odd = dir.path() + QStringLiteral("/My $HOME \"apps\"/quor\\vel%1");
        const QString oddEntry = dir.path() + QStringLiteral("/odd/com.brenwick.quorvel.desktop");
        ASSERT_TRUE(AutostartEntry(oddEntry).create(odd));
        for (const QString& path : {entryPath, oddEntry}) {
            QProcess validate;
            validate.start(validator, {path});
            // A hung validator fails after 20 seconds instead of stalling the run.
            ASSERT_TRUE(validate.waitForFinished(20000));
            EXPECT_EQ(validate.exitCode(), 0)
                << path.toStdString() << ": " << validate.readAllStandardOutput().toStdString()
                << validate.readAllStandardError().toStdString();
        }
    }

    ASSERT_TRUE(entry.remove());
    EXPECT_FALSE(entry.exists());
    EXPECT_TRUE(entry.remove());  // nothing left to remove is no failure
}

TEST(Autostart, ExecQuotesOnlyWhatNeedsIt) {
    const std::pair<QString, QString> cases[] = {
        {"/usr/bin/quorvel", "/usr/bin/quorvel"},
        {"/opt/quorvel-0.5/bin/quorvel", "/opt/quorvel-0.5/bin/quorvel"},
        {"/home/a b/quorvel", "\"/home/a b/quorvel\""},
        {"/home/$USER/quorvel", "\"/home/\\$USER/quorvel\""},
        {"/x/\"q\"/quorvel", "\"/x/\\\"q\\\"/quorvel\""},
        {"/x/`q`", "\"/x/\\`q\\`\""},
        {"/x/back\\slash", "\"/x/back\\\\slash\""},
        {"/x/100%/quorvel", "/x/100%%/quorvel"},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(execArgument(path), exec) << path.toStdString();
}

// Each block loads a new AppOptions from the same file, so the "entry made" flag must survive on
// disk between runs.
TEST_F(AutostartTest, TheInstalledProgramMakesTheEntryOnceAndNeverAfterTheUserRemovedIt) {
    const AutostartEntry entry(entryPath);
    // A build-tree run never makes it unasked, however often it starts.
    {
        AppOptions options(optionsPath);
        options.load();
        // The running path differs from the installed one, so nothing is created and the flag
        // stays unset.
        EXPECT_FALSE(applyAutostartDefault(entry, options, buildTree, installed));
        EXPECT_FALSE(entry.exists());
        EXPECT_FALSE(options.autostartEntryMade());
    }
    // The installed program's first run makes it and says so in the options file.
    {
        AppOptions options(optionsPath);
        options.load();
        EXPECT_TRUE(applyAutostartDefault(entry, options, installed, installed));
        EXPECT_TRUE(entry.exists());
        EXPECT_TRUE(options.autostartEntryMade());
    }
    // The user removes it (the desktop's startup settings, or the checkbox): the next runs leave
    // it removed.
    ASSERT_TRUE(entry.remove());
    // Two runs show that once the flag is on disk, a removed entry stays removed.
    for (int run = 0; run < 2; ++run) {
        AppOptions options(optionsPath);
        options.load();
        EXPECT_TRUE(options.autostartEntryMade());
        EXPECT_FALSE(applyAutostartDefault(entry, options, installed, installed));
        EXPECT_FALSE(entry.exists());
    }
}

// An entry already present that this code did not write: the call returns false because it created
// nothing, still sets the flag, and leaves the file's text untouched.
TEST_F(AutostartTest, AnEntryTheUserMadeIsKeptAndCountsAsMade) {
    QDir().mkpath(QFileInfo(entryPath).path());
    QFile own(entryPath);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("[Desktop Entry]\nType=Application\nName=Mine\nExec=quorvel\n");
    own.close();
    AppOptions options(optionsPath);
    options.load();
    EXPECT_FALSE(applyAutostartDefault(AutostartEntry(entryPath), options, installed, installed));
    EXPECT_TRUE(options.autostartEntryMade());
    QFile kept(entryPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("Name=Mine"));
}

// A symlink on either side still matches the installed file. A different file, a missing installed
// path or an empty running path does not match.
TEST_F(AutostartTest, TheInstalledLocationIsTheSameFileByAnyName) {
    const QString link = dir.path() + QStringLiteral("/link-to-quorvel");
    ASSERT_TRUE(QFile::link(installed, link));
    struct Case {
        QString running;
        QString installedPath;
        bool installedRun;
    };
    const Case cases[] = {
        {installed, installed, true},
        {link, installed, true},
        {installed, link, true},
        {buildTree, installed, false},
        {installed, dir.path() + QStringLiteral("/nowhere/quorvel"), false},
        {QString(), installed, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runsFromInstalledLocation(c.running, c.installedPath), c.installedRun)
            << c.running.toStdString() << " vs " << c.installedPath.toStdString();
    }
    // Only the combination (true, false) yields true.
    EXPECT_TRUE(shouldCreateAutostartEntry(true, false));
    EXPECT_FALSE(shouldCreateAutostartEntry(true, true));
    EXPECT_FALSE(shouldCreateAutostartEntry(false, false));
    EXPECT_FALSE(shouldCreateAutostartEntry(false, true));
}

// Both variables are saved first and put back at the end, so later tests see the environment
// unchanged.
TEST(Autostart, PathsFollowTheEnvironment) {
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldInstalled = qgetenv("QUORVEL_INSTALLED_PATH");
    qputenv("XDG_CONFIG_HOME", "/tmp/somewhere");
    qunsetenv("QUORVEL_INSTALLED_PATH");
    EXPECT_EQ(AutostartEntry::defaultPath(),
              QStringLiteral("/tmp/somewhere/autostart/com.brenwick.quorvel.desktop"));
    // With the override unset, the built-in path is returned.
    EXPECT_EQ(AutostartEntry::installedExecutablePath(), QStringLiteral("/usr/bin/quorvel"));
    qputenv("QUORVEL_INSTALLED_PATH", "/opt/q/quorvel");
    EXPECT_EQ(AutostartEntry::installedExecutablePath(), QStringLiteral("/opt/q/quorvel"));
    qputenv("XDG_CONFIG_HOME", oldConfig);
    if (oldInstalled.isEmpty())
        qunsetenv("QUORVEL_INSTALLED_PATH");
    else
        qputenv("QUORVEL_INSTALLED_PATH", oldInstalled);
}

}  // namespace
