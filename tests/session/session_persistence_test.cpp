// The engine's persistence: the snapshot of the running session, the save points and the
// ten-second save through the document owner, and the save-failure text.

#include "session/session_persistence.h"

#include "host/host_commands.h"
#include "host/logging.h"
#include "support/state_file.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

using namespace quorvel;
using namespace quorvel::testing;
using quorvel::session::DocumentOwner;
using quorvel::session::SessionFacts;
using quorvel::session::SessionPersistence;

namespace {

TEST(SessionSnapshot, RecordsTheSessionAsItStands) {
    model::Preferences preferences;
    preferences.breakLengthMinutes = 9;
    model::StatsRecord stats;
    stats.totalBreaksStarted = 6;
    struct Case {
        const char* name;
        bool inBreak;
        bool closeAllowed;
        const char* state;
        bool forceQuit;
    };
    const Case cases[] = {
        {"sitting", false, false, "sitting", false},
        {"a break, the process ending without a quit", true, false, "break", true},
        {"a break, quitting in order", true, true, "break", false},
        {"sitting, quitting in order", false, true, "sitting", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const model::StateDocument d =
            SessionPersistence::snapshot(SessionFacts{.preferences = &preferences,
                                                      .stats = &stats,
                                                      .inBreak = c.inBreak,
                                                      .stateStartedAtEpochMs = 1'000,
                                                      .closeAllowed = c.closeAllowed,
                                                      .bypassAttempts = 4,
                                                      .premiumOnboardingCompleted = false},
                                         5'000);
        EXPECT_EQ(d.session.lastKnownState, c.state);
        EXPECT_EQ(d.session.wasForceQuitDuringBreak, c.forceQuit);
        EXPECT_EQ(d.session.stateStartedAtEpochMs, 1'000);
        EXPECT_EQ(d.session.lastSavedAtEpochMs, 5'000);
        EXPECT_EQ(d.session.strictModeBlockedBypassAttempts, 4);
        EXPECT_FALSE(d.session.premiumOnboardingCompleted);
        EXPECT_EQ(d.preferences, preferences);
        EXPECT_EQ(d.stats, stats);
    }
}

class SessionPersistenceTest : public ::testing::Test {
protected:
    TempEnv env;
    VirtualTime clock{1'766'000'000'000};
    host::CommandBridge bridge;
    std::unique_ptr<DocumentOwner> owner;
    std::unique_ptr<SessionPersistence> persistence;
    model::Preferences preferences;
    model::StatsRecord stats;
    bool inBreak = false;
    int failureChanges = 0;
    std::vector<bool> saved;

    void SetUp() override {
        host::registerHostCommands(bridge, {});
        writeStateFile(env.statePath(), R"({"preferences": {}})");
        owner = std::make_unique<DocumentOwner>(host::BridgeClient(&bridge, QStringLiteral("main")),
                                                clock);
        persistence = std::make_unique<SessionPersistence>(
            *owner, clock, clock,
            SessionPersistence::Hooks{.facts =
                                          [this]() {
                                              return SessionFacts{
                                                  .preferences = &preferences,
                                                  .stats = &stats,
                                                  .inBreak = inBreak,
                                                  .stateStartedAtEpochMs = 1'766'000'000'000};
                                          },
                                      .failureChanged = [this]() { ++failureChanges; },
                                      .saved = [this](bool ok) { saved.push_back(ok); }});
        bool loaded = false;
        persistence->load([&]() { loaded = true; });
        settle();
        ASSERT_TRUE(loaded);
    }
    void TearDown() override {
        persistence.reset();
        owner.reset();
    }
    void settle() { settleBridge(bridge); }
    void blockTheFolder() {
        const QString folder = QFileInfo(env.statePath()).path();
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void unblockTheFolder() {
        const QString folder = QFileInfo(env.statePath()).path();
        QFile::remove(folder);
        QDir().mkpath(folder);
    }
};

TEST_F(SessionPersistenceTest, SavePointsAlwaysWriteTheAutosaveOnlyWhatChanged) {
    persistence->startAutosave();
    persistence->save();
    settle();
    EXPECT_EQ(saved, std::vector<bool>{true});
    clock.advance(SessionPersistence::kAutosaveMs);
    settle();
    EXPECT_EQ(saved.size(), 1u) << "an autosave with nothing new writes nothing";
    persistence->save();
    settle();
    EXPECT_EQ(saved.size(), 2u) << "a save point writes even with nothing new";
    stats.totalBreaksStarted = 1;
    inBreak = true;
    clock.advance(SessionPersistence::kAutosaveMs);
    settle();
    EXPECT_EQ(saved.size(), 3u);
    const model::Json stored = readStateFile(env.statePath());
    EXPECT_EQ(stored["stats"]["totalBreaksStarted"], 1);
    EXPECT_EQ(stored["session"]["lastKnownState"], "break");
    EXPECT_EQ(owner->stats().totalBreaksStarted, 1) << "the owner holds what was saved";
}

// The warning line's text: set by a failing write (whoever asked for it), cleared by the next
// one that succeeds.
TEST_F(SessionPersistenceTest, AFailingSaveIsReportedUntilASaveSucceeds) {
    host::LogCapture log;
    blockTheFolder();
    persistence->save();
    settle();
    EXPECT_EQ(saved, std::vector<bool>{false});
    EXPECT_FALSE(persistence->saveFailure().isEmpty());
    EXPECT_TRUE(persistence->saveFailureText().startsWith(
        QString::fromLatin1(SessionPersistence::kSaveFailedPrefix)));
    EXPECT_TRUE(log.contains("[persistence] save failed"));
    EXPECT_EQ(failureChanges, 1);
    persistence->save();
    settle();
    EXPECT_EQ(failureChanges, 1) << "the same failure again changes nothing";

    unblockTheFolder();
    // Another window's change writes, and the write succeeds.
    owner->changePreferences({{"appTheme", "dark"}});
    settle();
    EXPECT_TRUE(persistence->saveFailure().isEmpty());
    EXPECT_TRUE(persistence->saveFailureText().isEmpty());
    EXPECT_EQ(failureChanges, 2);
    EXPECT_EQ(saved.size(), 2u) << "only the session's own saves are reported as its saves";
}

TEST_F(SessionPersistenceTest, TheExitSaveCallsBackOnceAnswered) {
    bool done = false;
    persistence->saveForExit([&]() { done = true; });
    EXPECT_FALSE(done);
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(readStateFile(env.statePath())["session"]["lastSavedAtEpochMs"],
              static_cast<double>(clock.nowMs()));
}

}  // namespace
