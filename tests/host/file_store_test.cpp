/*
 * Tests the two static calls of FileStore. readPersistedText returns an outcome whose text is
 * absent when nothing is saved yet, and whose error starts with a fixed prefix when reading fails.
 * writePersistedText creates missing folders, writes bytes exactly and leaves private modes. Each
 * test works in a fresh temporary folder owned by the fixture, which pins the umask to 022 for the
 * fixture's lifetime. Helper methods make pipes, links and raw files directly, without the store,
 * so the store's reads and writes are checked against content it did not produce.
 */
#include "host/file_store.h"

#include "host/logging.h"
#include "support/file_mode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using quorvel::host::FileStore;
using quorvel::testing::fileMode;

namespace {

class FileStoreTest : public ::testing::Test {
protected:
    // Modes are checked against what the store sets, not against a lucky umask.
    mode_t previousUmask = ::umask(022);
    // Members are initialized in declaration order, so the umask is already 022 when this folder
    // is made. The folder and everything in it are removed when the fixture is destroyed.
    QTemporaryDir dir;

    // Restores the umask found at construction, so later tests in the same process start from the
    // same umask.
    ~FileStoreTest() override { ::umask(previousUmask); }

    // Joins with a single '/'. The relative part may hold subfolders, as in
    // "no/such/folder/state.json", and none of them are created here.
    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // Uses lstat, so a link that leads to a pipe does not count as a pipe; only the entry itself
    // is tested. The tests use this afterwards to check that a pipe is still in place.
    static bool isFifo(const QString& entry) {
        struct stat attributes {};
        return ::lstat(QFile::encodeName(entry).constData(), &attributes) == 0 &&
               S_ISFIFO(attributes.st_mode);
    }
    // The pipe gets mode 0600. A failed mkfifo is recorded but does not stop the test, and the
    // path is still returned.
    QString makeFifo(const QString& name) const {
        const QString fifo = path(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        return fifo;
    }
    // Creates a symbolic link at name that points to target. The link is made by QFile, not by the
    // store.
    QString makeLink(const QString& name, const QString& target) const {
        const QString link = path(name);
        EXPECT_TRUE(QFile::link(target, link));
        return link;
    }
    // Reads the whole file. A failed open is recorded and gives an empty array, so a later
    // comparison also fails.
    static QByteArray contents(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Opening WriteOnly truncates an existing file. Under the fixture's umask a new file gets
    // 0644. An ASSERT inside this void helper ends only the helper, not the calling test.
    static void writeRaw(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Three forms of "nothing there" are checked: a file missing from an existing folder, a chain of
// missing folders, and an empty path. Each must give ok() with no text, not an error.
TEST_F(FileStoreTest, MissingFileOrFolderReadsAsNoneNotAnError) {
    for (const QString& missing : {path(QStringLiteral("state.json")),
                                   path(QStringLiteral("no/such/folder/state.json")),
                                   QString()}) {
        const auto outcome = FileStore::readPersistedText(missing);
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        EXPECT_FALSE(outcome.text.has_value());
    }
}

// An empty file gives text that is present but empty, which is not the same as a missing file. A
// leading byte order mark and multi-byte characters come back byte for byte, with nothing stripped
// or re-encoded.
TEST_F(FileStoreTest, ReadsContentUnchangedIncludingEmptyAndByteOrderMark) {
    const QString empty = path(QStringLiteral("empty.json"));
    writeRaw(empty, {});
    auto outcome = FileStore::readPersistedText(empty);
    ASSERT_TRUE(outcome.text.has_value());
    EXPECT_EQ(*outcome.text, QByteArray());

    const QString bom = path(QStringLiteral("bom.json"));
    writeRaw(bom, QByteArray("\xEF\xBB\xBF{\"a\":\"\xC3\xA9\"}"));
    outcome = FileStore::readPersistedText(bom);
    ASSERT_TRUE(outcome.text.has_value());
    EXPECT_EQ(*outcome.text, QByteArray("\xEF\xBB\xBF{\"a\":\"\xC3\xA9\"}"));
}

// Content that is not valid UTF-8, and a folder that carries a file name, both fail with the
// reading prefix.
TEST_F(FileStoreTest, InvalidUtf8AndFoldersFailWithTheReadingText) {
    const QString bad = path(QStringLiteral("bad.json"));
    writeRaw(bad, QByteArray("{\"a\":\"\xFF\xFE\"}"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.json"));
    for (const QString& file : {bad, path(QStringLiteral("folder.json"))}) {
        const auto outcome = FileStore::readPersistedText(file);
        EXPECT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error.startsWith(QLatin1String("Failed reading persisted file: ")))
            << outcome.error.toStdString();
        // The error must be longer than the prefix, so some reason follows it.
        EXPECT_GT(outcome.error.size(), QStringLiteral("Failed reading persisted file: ").size());
    }
    // A failed read leaves the rejected file's bytes as they were.
    EXPECT_EQ(contents(bad), QByteArray("{\"a\":\"\xFF\xFE\"}"));
}

// A pipe would block the start forever and a device could be read without end: only regular
// files are opened, after following links, and a file larger than the limit is not read at all.
TEST_F(FileStoreTest, OnlyRegularFilesUpToTheSizeLimitAreRead) {
    // The file at the limit has exactly kMaxReadableSize bytes and the other has one byte more.
    // The size bound is therefore inclusive.
    const QString atLimit = path(QStringLiteral("at-limit.json"));
    const QString overLimit = path(QStringLiteral("over-limit.json"));
    writeRaw(atLimit, {});
    writeRaw(overLimit, {});
    // Sparse: nothing is stored, the size is all that counts.
    ASSERT_TRUE(QFile::resize(atLimit, FileStore::kMaxReadableSize));
    ASSERT_TRUE(QFile::resize(overLimit, FileStore::kMaxReadableSize + 1));
    writeRaw(path(QStringLiteral("real.json")), "{}");

    struct Case {
        const char* what;
        QString file;
        bool readable;
    };
    // Array elements are built in order, so pipe.json is made before the link to it. /dev/null
    // reads as empty and /dev/zero never ends, yet both are refused. The check is on the file type
    // after links are followed, not on content or size.
    const Case cases[] = {
        {"file at the limit", atLimit, true},
        {"link to a regular file",
         makeLink(QStringLiteral("real-link.json"), path(QStringLiteral("real.json"))), true},
        {"file over the limit", overLimit, false},
        {"device", QStringLiteral("/dev/null"), false},
        {"link to an empty device",
         makeLink(QStringLiteral("null-link.json"), QStringLiteral("/dev/null")), false},
        {"pipe", makeFifo(QStringLiteral("pipe.json")), false},
        {"link to a pipe",
         makeLink(QStringLiteral("pipe-link.json"), path(QStringLiteral("pipe.json"))), false},
        {"link to an endless device",
         makeLink(QStringLiteral("zero-link.json"), QStringLiteral("/dev/zero")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto outcome = FileStore::readPersistedText(c.file);
        if (c.readable) {
            EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
            EXPECT_TRUE(outcome.text.has_value());
            continue;
        }
        // For a refused file, text is absent and the error carries the reading prefix followed by
        // a reason.
        EXPECT_FALSE(outcome.text.has_value());
        EXPECT_TRUE(outcome.error.startsWith(QLatin1String("Failed reading persisted file: ")))
            << outcome.error.toStdString();
        EXPECT_GT(outcome.error.size(), QStringLiteral("Failed reading persisted file: ").size());
    }
    // The read did not replace or remove the pipe. Had a read blocked on the pipe, the test would
    // have hung before reaching this line.
    EXPECT_TRUE(isFifo(path(QStringLiteral("pipe.json"))));
}

// The file holds the user's daily work pattern: nobody else may read it or list its folder.
TEST_F(FileStoreTest, WrittenFilesAndTheFoldersMadeForThemArePrivate) {
    const QString existing = path(QStringLiteral("existing"));
    // This folder already exists at 0755, so the test can show that the store sets modes only on
    // folders it creates itself.
    ASSERT_EQ(::mkdir(QFile::encodeName(existing).constData(), 0755), 0);
    const QString target = path(QStringLiteral("existing/made/too/state.json"));
    ASSERT_TRUE(FileStore::writePersistedText(target, "{}"));
    // Only the folders the store created are set to 0700. The one that was already there keeps
    // 0755, and the file itself is 0600.
    EXPECT_EQ(fileMode(existing), 0755) << "a folder that was there keeps its mode";
    EXPECT_EQ(fileMode(path(QStringLiteral("existing/made"))), 0700);
    EXPECT_EQ(fileMode(path(QStringLiteral("existing/made/too"))), 0700);
    EXPECT_EQ(fileMode(target), 0600);

    // A file written before by a version that left it readable to all is tightened.
    const QString older = path(QStringLiteral("existing/older.json"));
    // Written by QFile under umask 022, so the file is 0644. The assertion below makes sure the
    // tightening to 0600 is really observed.
    writeRaw(older, "{\"a\": 1}");
    ASSERT_EQ(fileMode(older), 0644);
    ASSERT_TRUE(FileStore::writePersistedText(older, "{}"));
    EXPECT_EQ(fileMode(older), 0600);
    EXPECT_EQ(contents(older), QByteArray("{}"));
}

// Saving must not put a file in the place of a pipe or a device, wherever a link leads.
TEST_F(FileStoreTest, WritingReplacesNothingButARegularFile) {
    const QString fifo = makeFifo(QStringLiteral("pipe.json"));
    // The pipe and a link to it are both refused with the writing prefix. Afterwards the pipe is
    // still a pipe and the link is still a link, so neither was replaced.
    for (const QString& target : {fifo, makeLink(QStringLiteral("link.json"), fifo)}) {
        const auto status = FileStore::writePersistedText(target, "{}");
        EXPECT_FALSE(status.ok);
        EXPECT_TRUE(status.error.startsWith(QLatin1String("Failed writing persisted file: ")))
            << status.error.toStdString();
    }
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.json"))).isSymLink());
}

// A data folder the user cannot create files in, holding a state file they can write: the
// file is written in place. Root can create files in any folder, so this runs for users only.
TEST_F(FileStoreTest, AFileInAReadOnlyFolderIsWrittenInPlaceAndThatIsLoggedOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write into a read-only folder";
    const QString folder = path(QStringLiteral("locked"));
    const QString target = path(QStringLiteral("locked/state.json"));
    // The first write creates the folder and a 100-byte file while the folder is still writable.
    ASSERT_TRUE(FileStore::writePersistedText(target, QByteArray(100, 'x')));
    // The folder becomes r-x for its owner. No new entry can be made beside the file, but the file
    // itself stays writable.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    quorvel::host::LogCapture log;
    // Both contents are shorter than the 100 bytes already there, so each in-place write must also
    // cut the file short. Across the two writes, the "[persistence] " line is logged only once.
    const auto first = FileStore::writePersistedText(target, "{\"first\": 1}");
    const auto second = FileStore::writePersistedText(target, "{}");
    // Write permission is restored before the checks, so the temporary folder can still be removed
    // whatever the expectations find.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_EQ(contents(target), QByteArray("{}"));
    EXPECT_EQ(fileMode(target), 0600);
    EXPECT_EQ(log.count(QStringLiteral("[persistence] ")), 1)
        << log.lines().join('\n').toStdString();
}

// Three missing folder levels are created. The payload, with its newlines and a multi-byte
// character, must read back byte for byte.
TEST_F(FileStoreTest, WriteCreatesTheWholeFolderChainAndWritesBytesExactly) {
    const QString target = path(QStringLiteral("a/b/c/state.json"));
    const QByteArray payload("{\n  \"x\": \"\xE2\x9C\x93\"\n}");
    ASSERT_TRUE(FileStore::writePersistedText(target, payload));
    EXPECT_EQ(contents(target), payload);
}

// Writes 4096 bytes, then 5, then none. Each read must show only the latest content, so the file
// is cut to the new length every time.
TEST_F(FileStoreTest, ShorterAndEmptyWritesLeaveNoTraceOfEarlierContent) {
    const QString target = path(QStringLiteral("state.json"));
    ASSERT_TRUE(FileStore::writePersistedText(target, QByteArray(4096, 'x')));
    ASSERT_TRUE(FileStore::writePersistedText(target, "short"));
    EXPECT_EQ(contents(target), QByteArray("short"));
    ASSERT_TRUE(FileStore::writePersistedText(target, {}));
    EXPECT_EQ(contents(target), QByteArray());
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"state.json"});
}

// A regular file stands where a folder must be created. The error has the folder-creation prefix,
// and the blocking file's bytes are untouched.
TEST_F(FileStoreTest, AFileStandingWhereTheFolderShouldBeFailsWithTheFolderText) {
    writeRaw(path(QStringLiteral("blocker")), "not a folder");
    const auto status =
        FileStore::writePersistedText(path(QStringLiteral("blocker/quorvel/state.json")), "{}");
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(status.error.startsWith(QLatin1String("Failed creating persistence directory: ")))
        << status.error.toStdString();
    EXPECT_EQ(contents(path(QStringLiteral("blocker"))), QByteArray("not a folder"));
}

// Here the parent folder exists and only the file path is a folder. The failure is therefore
// reported with the writing prefix, not the folder prefix.
TEST_F(FileStoreTest, AFolderAtTheFilePathFailsWithTheWritingText) {
    QDir(dir.path()).mkpath(QStringLiteral("state.json"));
    const auto status = FileStore::writePersistedText(path(QStringLiteral("state.json")), "{}");
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(status.error.startsWith(QLatin1String("Failed writing persisted file: ")))
        << status.error.toStdString();
}

}  // namespace
