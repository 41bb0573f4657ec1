#include "session/state_store.h"

#include "host/host_commands.h"
#include "host/logging.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"

#include "model/serializer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::host::LogCapture;

namespace {

class StateStoreTest : public ::testing::Test {
protected:
    quorvel::testing::TempEnv env;
    quorvel::testing::VirtualTime clock{1'766'000'000'000};
    host::CommandBridge bridge;
    session::StateStore store{host::BridgeClient(&bridge, QStringLiteral("main")), clock};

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

    QStringList keptCopies() const {
        return QDir(QFileInfo(env.statePath()).path())
            .entryList({QStringLiteral("state.json.unreadable-*")}, QDir::Files);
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
        EXPECT_TRUE(log.contains(QStringLiteral("[persistence] unreadable state kept as ")));
        EXPECT_TRUE(model::parseJsonText(readState().toStdString()).has_value());

        clock.advance(1000);
        ASSERT_TRUE(save(loaded.document));
        EXPECT_EQ(keptCopies().size(), 1) << "kept once, not at every save";
    }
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
