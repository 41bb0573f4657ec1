#include "session/state_store.h"

#include "host/file_store.h"
#include "host/host_commands.h"
#include "host/logging.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"

#include "model/serializer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <functional>

using namespace quorvel;
using quorvel::host::LogCapture;

namespace {

class StateStoreTest : public ::testing::Test {
protected:
    // Modes are checked against what the store sets, not against a lucky umask.
    mode_t previousUmask = ::umask(022);
    quorvel::testing::TempEnv env;
    quorvel::testing::VirtualTime clock{1'766'000'000'000};
    host::CommandBridge bridge;
    session::StateStore store{host::BridgeClient(&bridge, QStringLiteral("main")), clock};

    ~StateStoreTest() override { ::umask(previousUmask); }

    void SetUp() override { host::registerHostCommands(bridge, {}); }

    session::LoadedState load() {
        std::optional<host::Result<session::LoadedState>> result;
        QEventLoop loop;
        store.load([&](host::Result<session::LoadedState> r) {
            result = std::move(r);
            loop.quit();
        });
        if (!result) loop.exec();
        EXPECT_TRUE(result->ok()) << result->error.toStdString();
        return *result->value;
    }

    host::Status save(const model::StateDocument& document) {
        std::optional<host::Status> status;
        QEventLoop loop;
        store.save(env.statePath(), document, [&](host::Status s) {
            status = s;
            loop.quit();
        });
        if (!status) loop.exec();
        return *status;
    }

    // Returns whether it wrote, failing the test when the save failed.
    bool saveIfChanged(const model::StateDocument& document) {
        std::optional<bool> written;
        QEventLoop loop;
        store.saveIfChanged(env.statePath(), document, [&](host::Status s, bool w) {
            EXPECT_TRUE(s.ok) << s.error.toStdString();
            written = w;
            loop.quit();
        });
        if (!written) loop.exec();
        return *written;
    }

    void writeState(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(env.statePath()).path());
        QFile f(env.statePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readState() const {
        QFile f(env.statePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString folder() const { return QFileInfo(env.statePath()).path(); }

    QStringList keptCopies() const {
        return QDir(folder()).entryList({QStringLiteral("state.json.unreadable-*")},
                                        QDir::Files | QDir::System);
    }

    // The entry itself, links not followed.
    static struct stat entryOf(const QString& path) {
        struct stat attributes {};
        if (::lstat(QFile::encodeName(path).constData(), &attributes) != 0) attributes.st_ino = 0;
        return attributes;
    }
};

TEST_F(StateStoreTest, PathLivesInTheApplicationDataFolder) {
    const auto path = session::resolveStatePath();
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(*path.value, env.statePath());
}

TEST_F(StateStoreTest, FirstRunGivesDefaultsAndTheFirstSaveCreatesFolderAndFile) {
    LogCapture log;
    const auto loaded = load();
    EXPECT_TRUE(loaded.firstRun);
    EXPECT_FALSE(loaded.document.session.premiumOnboardingCompleted);
    EXPECT_EQ(loaded.document, model::createDefaultStateDocument(clock.nowMs()));
    EXPECT_TRUE(log.lines().isEmpty());

    clock.advance(5000);
    ASSERT_TRUE(save(loaded.document));
    const QByteArray text = readState();
    EXPECT_EQ(text.toStdString(), model::stateDocumentSaveText(loaded.document, clock.nowMs()));
    EXPECT_FALSE(text.endsWith('\n'));
    EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));
    // Only the user may read the document or list the folders made for it.
    EXPECT_EQ(entryOf(env.statePath()).st_mode & 07777, 0600u);
    EXPECT_EQ(entryOf(folder()).st_mode & 07777, 0700u);
    EXPECT_EQ(entryOf(QFileInfo(folder()).path()).st_mode & 07777, 0700u);
    EXPECT_EQ(entryOf(env.dataHome()).st_mode & 07777, 0755u) << "not ours to change";
}

TEST_F(StateStoreTest, EmptyFileAndNullAreNotErrors) {
    for (const QByteArray& content : {QByteArray(), QByteArray("null")}) {
        writeState(content);
        LogCapture log;
        const auto loaded = load();
        EXPECT_TRUE(log.lines().isEmpty()) << content.toStdString();
        EXPECT_EQ(loaded.document.session.lastKnownState, "sitting");
        ASSERT_TRUE(save(loaded.document));
        EXPECT_TRUE(keptCopies().isEmpty());
    }
}

TEST_F(StateStoreTest, AHandEditedFileIsRepairedOnTheNextSave) {
    writeState(
        "\xEF\xBB\xBF{\"extra\": 1, \"session\": {\"lastKnownState\": \"break\", "
        "\"stateStartedAtEpochMs\": 1765000000000, \"strictModeBlockedBypassAttempts\": \"7\"}}");
    const auto loaded = load();
    EXPECT_FALSE(loaded.firstRun);
    EXPECT_EQ(loaded.document.session.lastKnownState, "break");
    EXPECT_TRUE(loaded.document.session.wasForceQuitDuringBreak);
    EXPECT_TRUE(loaded.document.session.premiumOnboardingCompleted);
    EXPECT_EQ(loaded.document.session.strictModeBlockedBypassAttempts, 7);

    ASSERT_TRUE(save(loaded.document));
    const auto saved = model::parseJsonText(readState().toStdString());
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->contains("extra"));
    EXPECT_EQ(saved->at("session").at("stateStartedAtEpochMs"), 1765000000000LL);
    EXPECT_EQ(saved->at("session").at("lastSavedAtEpochMs"), clock.nowMs());
    EXPECT_TRUE(keptCopies().isEmpty());
}

TEST_F(StateStoreTest, ConsecutiveSavesDifferOnlyInTheSaveInstant) {
    const auto loaded = load();
    ASSERT_TRUE(save(loaded.document));
    auto first = model::parseJsonText(readState().toStdString());
    clock.advance(10'000);
    ASSERT_TRUE(save(loaded.document));
    auto second = model::parseJsonText(readState().toStdString());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->at("session").at("lastSavedAtEpochMs").get<std::int64_t>() -
                  first->at("session").at("lastSavedAtEpochMs").get<std::int64_t>(),
              10'000);
    (*first)["session"].erase("lastSavedAtEpochMs");
    (*second)["session"].erase("lastSavedAtEpochMs");
    EXPECT_EQ(*first, *second);
}

// The autosave writes only when there is something to write: the document changed in more than
// its save instant, or the file on disk is no longer the one this store wrote.
TEST_F(StateStoreTest, AnAutosaveWritesOnlyWhatChanged) {
    struct Case {
        const char* name;
        std::function<void(model::StateDocument&)> between;
        bool written;
    };
    const Case cases[] = {
        {"nothing happened", [](model::StateDocument&) {}, false},
        {"only the time moved on", [this](model::StateDocument&) { clock.advance(10'000); }, false},
        {"a break was counted", [](model::StateDocument& d) { ++d.stats.totalBreaksStarted; },
         true},
        {"the session changed", [](model::StateDocument& d) { d.session.lastKnownState = "break"; },
         true},
        {"another window saved",
         [this](model::StateDocument&) { writeState(R"({"preferences":{}})"); }, true},
        {"the file was removed", [this](model::StateDocument&) { QFile::remove(env.statePath()); },
         true},
        {"the last write failed",
         [this](model::StateDocument& d) {
             QFile::remove(env.statePath());
             QDir().mkpath(env.statePath());
             EXPECT_FALSE(save(d).ok);
             QDir().rmdir(env.statePath());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::StateDocument document = load().document;
        ASSERT_TRUE(save(document));
        const QByteArray before = readState();
        c.between(document);
        EXPECT_EQ(saveIfChanged(document), c.written);
        if (c.written) {
            const auto saved = model::parseJsonText(readState().toStdString());
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->at("session").at("lastSavedAtEpochMs"), clock.nowMs());
            EXPECT_EQ(saved->at("stats").at("totalBreaksStarted"),
                      document.stats.totalBreaksStarted);
            // Written once, the same document is not written again.
            clock.advance(10'000);
            EXPECT_FALSE(saveIfChanged(document));
        } else {
            EXPECT_EQ(readState(), before) << "the file was touched";
        }
    }
}

// An unreadable or unparseable file holds the user's history: it is kept beside the new file
// before the first save replaces it, exactly once.
TEST_F(StateStoreTest, UnreadableFilesAreKeptAsideBeforeTheFirstSave) {
    const QByteArray cases[] = {
        QByteArray("{\"stats\": {\"totalBreaksCompleted\": 412,"),  // cut short
        QByteArray("{\"preferences\": \"\xFF\xFE\"}"),              // not UTF-8
    };
    for (const QByteArray& broken : cases) {
        for (const QString& old : keptCopies()) {
            QFile::remove(QFileInfo(env.statePath()).path() + QLatin1Char('/') + old);
        }
        writeState(broken);
        LogCapture log;
        const auto loaded = load();
        EXPECT_TRUE(log.contains(QStringLiteral("[persistence] load failed, using defaults")));
        EXPECT_EQ(loaded.document.stats, model::createDefaultStateDocument(0).stats);
        EXPECT_TRUE(store.holdsUnreadableFile());

        clock.advance(1000);
        ASSERT_TRUE(save(loaded.document));
        const QString keptName =
            QStringLiteral("state.json.unreadable-") + QString::number(clock.nowMs());
        ASSERT_EQ(keptCopies(), QStringList{keptName});
        QFile kept(QFileInfo(env.statePath()).path() + QLatin1Char('/') + keptName);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), broken);
        EXPECT_EQ(entryOf(kept.fileName()).st_mode & 07777, 0600u);
        EXPECT_TRUE(log.contains(QStringLiteral("[persistence] unreadable state kept as ")));
        EXPECT_TRUE(model::parseJsonText(readState().toStdString()).has_value());

        clock.advance(1000);
        ASSERT_TRUE(save(loaded.document));
        EXPECT_EQ(keptCopies().size(), 1) << "kept once, not at every save";
    }
}

// Entries that cannot be read without blocking, reading without end or reading too much are
// moved aside by name: the link or pipe itself, the large file without a byte read.
TEST_F(StateStoreTest, EntriesThatCannotBeReadAreRenamedAsideUnread) {
    struct Case {
        const char* what;
        std::function<void(const QByteArray& path)> make;
        bool rootReadsIt = false;  // root reads any file whatever its mode
    };
    const Case cases[] = {
        {"file over the size limit",
         [](const QByteArray& path) {
             QFile file(QFile::decodeName(path));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(host::FileStore::kMaxReadableSize + 1));
         }},
        {"file the user cannot read",
         [](const QByteArray& path) {
             QFile file(QFile::decodeName(path));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("{}");
             file.setPermissions(QFileDevice::WriteOwner);
         },
         /*rootReadsIt=*/true},
        {"pipe", [](const QByteArray& path) { ASSERT_EQ(::mkfifo(path.constData(), 0644), 0); }},
        {"link to an endless device",
         [](const QByteArray& path) { ASSERT_EQ(::symlink("/dev/zero", path.constData()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rootReadsIt && ::geteuid() == 0) continue;
        for (const QString& old : keptCopies()) QFile::remove(folder() + QLatin1Char('/') + old);
        QFile::remove(env.statePath());
        QDir().mkpath(folder());
        c.make(QFile::encodeName(env.statePath()));
        const struct stat original = entryOf(env.statePath());
        ASSERT_NE(original.st_ino, 0u);

        LogCapture log;
        const auto loaded = load();
        EXPECT_TRUE(log.contains(QStringLiteral("[persistence] load failed, using defaults")));
        EXPECT_EQ(loaded.document.stats, model::createDefaultStateDocument(0).stats);

        clock.advance(1000);
        ASSERT_TRUE(save(loaded.document));
        const QString keptName =
            QStringLiteral("state.json.unreadable-") + QString::number(clock.nowMs());
        ASSERT_EQ(keptCopies(), QStringList{keptName});
        const struct stat kept = entryOf(folder() + QLatin1Char('/') + keptName);
        EXPECT_EQ(kept.st_ino, original.st_ino) << "the same entry, not a copy";
        EXPECT_EQ(kept.st_mode & S_IFMT, original.st_mode & S_IFMT);
        if (S_ISREG(kept.st_mode)) {
            EXPECT_EQ(kept.st_mode & 07777, 0600u);
        }
        EXPECT_TRUE(log.contains(QStringLiteral("[persistence] unreadable state kept as ")));
        EXPECT_TRUE(S_ISREG(entryOf(env.statePath()).st_mode));
        EXPECT_EQ(readState().toStdString(),
                  model::stateDocumentSaveText(loaded.document, clock.nowMs()));
    }
}

// When even renaming fails, that is logged and the day's saves still happen.
TEST_F(StateStoreTest, AFileThatCannotBeKeptAsideDoesNotStopTheSaves) {
    writeState("{\"stats\": {\"totalBreaksCompleted\": 412,");
    const auto loaded = load();
    ASSERT_TRUE(store.holdsUnreadableFile());
    clock.advance(1000);
    // Something else already has the name the file would be kept under.
    const QString taken =
        env.statePath() + QStringLiteral(".unreadable-") + QString::number(clock.nowMs());
    ASSERT_TRUE(QDir().mkpath(taken + QStringLiteral("/inside")));

    LogCapture log;
    ASSERT_TRUE(save(loaded.document));
    EXPECT_TRUE(log.contains(QStringLiteral("[persistence] the unreadable state could not be "
                                            "kept aside as ") +
                             taken))
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(readState().toStdString(),
              model::stateDocumentSaveText(loaded.document, clock.nowMs()));
    EXPECT_FALSE(store.holdsUnreadableFile());

    clock.advance(1000);
    log.clear();
    ASSERT_TRUE(save(loaded.document));
    EXPECT_EQ(readState().toStdString(),
              model::stateDocumentSaveText(loaded.document, clock.nowMs()));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(taken + QStringLiteral("/inside")).isDir());
}

TEST_F(StateStoreTest, SaveFailureReachesTheCallerAndTheNextSaveTriesAgain) {
    QDir().mkpath(env.statePath());  // a folder where the file should be
    const auto loaded = load();
    const host::Status failed = save(loaded.document);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.startsWith(QLatin1String("Failed"))) << failed.error.toStdString();
    QDir().rmdir(env.statePath());
    EXPECT_TRUE(save(loaded.document));
    EXPECT_FALSE(readState().isEmpty());
}

}  // namespace
