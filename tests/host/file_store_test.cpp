#include "host/file_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using quorvel::host::FileStore;

namespace {

class FileStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    static QByteArray contents(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    static void writeRaw(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(FileStoreTest, MissingFileOrFolderReadsAsNoneNotAnError) {
    for (const QString& missing : {path(QStringLiteral("state.json")),
                                   path(QStringLiteral("no/such/folder/state.json")),
                                   QString()}) {
        const auto outcome = FileStore::readPersistedText(missing);
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        EXPECT_FALSE(outcome.text.has_value());
    }
}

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

TEST_F(FileStoreTest, InvalidUtf8AndFoldersFailWithTheReadingText) {
    const QString bad = path(QStringLiteral("bad.json"));
    writeRaw(bad, QByteArray("{\"a\":\"\xFF\xFE\"}"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.json"));
    for (const QString& file : {bad, path(QStringLiteral("folder.json"))}) {
        const auto outcome = FileStore::readPersistedText(file);
        EXPECT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error.startsWith(QLatin1String("Failed reading persisted file: ")))
            << outcome.error.toStdString();
        EXPECT_GT(outcome.error.size(), QStringLiteral("Failed reading persisted file: ").size());
    }
    EXPECT_EQ(contents(bad), QByteArray("{\"a\":\"\xFF\xFE\"}"));
}

TEST_F(FileStoreTest, WriteCreatesTheWholeFolderChainAndWritesBytesExactly) {
    const QString target = path(QStringLiteral("a/b/c/state.json"));
    const QByteArray payload("{\n  \"x\": \"\xE2\x9C\x93\"\n}");
    ASSERT_TRUE(FileStore::writePersistedText(target, payload));
    EXPECT_EQ(contents(target), payload);
}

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

TEST_F(FileStoreTest, AFileStandingWhereTheFolderShouldBeFailsWithTheFolderText) {
    writeRaw(path(QStringLiteral("blocker")), "not a folder");
    const auto status =
        FileStore::writePersistedText(path(QStringLiteral("blocker/quorvel/state.json")), "{}");
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(status.error.startsWith(QLatin1String("Failed creating persistence directory: ")))
        << status.error.toStdString();
    EXPECT_EQ(contents(path(QStringLiteral("blocker"))), QByteArray("not a folder"));
}

TEST_F(FileStoreTest, AFolderAtTheFilePathFailsWithTheWritingText) {
    QDir(dir.path()).mkpath(QStringLiteral("state.json"));
    const auto status = FileStore::writePersistedText(path(QStringLiteral("state.json")), "{}");
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(status.error.startsWith(QLatin1String("Failed writing persisted file: ")))
        << status.error.toStdString();
}

}  // namespace
