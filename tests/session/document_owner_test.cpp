// The process's one holder of the state document: one read, the signals its readers follow, and
// one write per change.

#include "session/document_owner.h"

#include "host/host_commands.h"
#include "support/state_file.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>

using namespace quorvel;
using namespace quorvel::testing;
using quorvel::session::DocumentOwner;

namespace {

// Each test gets a temporary environment holding the state file, a virtual clock, a bridge with
// the host commands and one owner. signalsSeen and writes record what the owner announces.
class DocumentOwnerTest : public ::testing::Test {
protected:
    // Fixes the process umask for files the owner creates, and the destructor restores the
    // previous mask. The member is declared first so the mask is set before the other members are
    // built.
    mode_t previousUmask = ::umask(022);
    TempEnv env;
    VirtualTime clock{1'766'000'000'000};
    host::CommandBridge bridge;
    std::unique_ptr<DocumentOwner> owner;
    QStringList signalsSeen;
    int writes = 0;

    ~DocumentOwnerTest() override { ::umask(previousUmask); }

    void SetUp() override {
        host::registerHostCommands(bridge, {});
        // The owner reaches the file through a bridge client named main and reads time from the
        // virtual clock.
        owner = std::make_unique<DocumentOwner>(host::BridgeClient(&bridge, QStringLiteral("main")),
                                                clock);
        QObject::connect(owner.get(), &DocumentOwner::preferencesChanged,
                         [this]() { signalsSeen << "preferences"; });
        QObject::connect(owner.get(), &DocumentOwner::statsChanged,
                         [this]() { signalsSeen << "stats"; });
        QObject::connect(owner.get(), &DocumentOwner::sessionChanged,
                         [this]() { signalsSeen << "session"; });
        QObject::connect(owner.get(), &DocumentOwner::written,
                         [this](bool ok, const QString&) { writes += ok ? 1 : 0; });
    }

    void writeState(const std::string& text) { writeStateFile(env.statePath(), text); }
    // Bridge work runs only when settled, so reads and writes finish here rather than inside the
    // calls that start them.
    void settle() { settleBridge(bridge); }
    void load() {
        owner->load();
        settle();
        ASSERT_TRUE(owner->isLoaded());
        // Signals from the load itself are dropped so each test sees only those of its own
        // changes.
        signalsSeen.clear();
    }
};

// Two loads made while the read is under way both complete from that one read. A later load calls
// back at once without reading the file again, so the theme stays dark.
TEST_F(DocumentOwnerTest, ReadsTheFileOnceHoweverOftenItIsAsked) {
    writeState(R"({"preferences": {"appTheme": "dark"}, "stats": {"totalBreaksStarted": 4}})");
    int done = 0;
    owner->load([&]() { ++done; });
    owner->load([&]() { ++done; });  // while the first read is under way
    settle();
    EXPECT_EQ(done, 2);
    // Whatever the file says later, the held document stands.
    writeState(R"({"preferences": {"appTheme": "light"}})");
    owner->load([&]() { ++done; });  // once it is in: at once
    EXPECT_EQ(done, 3);
    settle();
    EXPECT_EQ(owner->preferences().appTheme, "dark");
    EXPECT_EQ(owner->stats().totalBreaksStarted, 4);
    EXPECT_FALSE(owner->isFirstRun());
    EXPECT_EQ(owner->filePath(), env.statePath());
}

// A missing or empty file counts as a first run. So does text that is not JSON, which is also held
// as unreadable until the first save keeps it aside under a name beginning state.json.unreadable-.
TEST_F(DocumentOwnerTest, FirstRunAndUnreadableFilesFollowTheStoreRules) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool firstRun;
        bool unreadable;
    };
    const Case cases[] = {
        {"no file", std::nullopt, true, false},
        {"empty file", "", true, false},
        {"a document", R"({"preferences": {}})", false, false},
        {"not JSON", "{\"preferences\":", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(env.statePath());
        if (c.stored) writeState(*c.stored);
        DocumentOwner fresh(host::BridgeClient(&bridge, QStringLiteral("main")), clock);
        fresh.load();
        settle();
        EXPECT_EQ(fresh.isFirstRun(), c.firstRun);
        EXPECT_EQ(fresh.holdsUnreadableFile(), c.unreadable);
        fresh.save(fresh.document());
        settle();
        EXPECT_FALSE(fresh.holdsUnreadableFile()) << "kept aside by the first save";
        const QStringList kept = QDir(QFileInfo(env.statePath()).path())
                                     .entryList({QStringLiteral("state.json.unreadable-*")});
        EXPECT_EQ(kept.size(), c.unreadable ? 1 : 0);
        // Kept copies are removed so the next case counts from zero.
        for (const QString& name : kept)
            QFile::remove(QFileInfo(env.statePath()).path() + "/" + name);
    }
}

// Each kind of change saves once and tells only the readers of the part that changed.
TEST_F(DocumentOwnerTest, EachChangeSavesOnceAndSignalsWhatChanged) {
    writeState(R"({"preferences": {"breakLengthMinutes": 5},
                   "session": {"strictModeBlockedBypassAttempts": 3}})");
    load();
    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList signalsExpected;
    };
    // Every case expects exactly one write, even the save with nothing new. Signals fire only for
    // the part whose content changed.
    const Case cases[] = {
        {"a preference change (JSON keys, merged)",
         [this]() {
             const model::Preferences merged =
                 owner->changePreferences({{"breakLengthMinutes", 7}});
             EXPECT_EQ(merged.breakLengthMinutes, 7);
         },
         {"preferences"}},
        {"a whole preferences record (normalised)",
         [this]() {
             model::Preferences preferences = owner->preferences();
             preferences.breakReminderVolumePercent = 250;
             owner->replacePreferences(preferences);
             // The out-of-range volume 250 is normalised to 100.
             EXPECT_EQ(owner->preferences().breakReminderVolumePercent, 100);
         },
         {"preferences"}},
        {"the bypass counter zeroed",
         [this]() {
             owner->update(
                 [](model::StateDocument& d) { d.session.strictModeBlockedBypassAttempts = 0; });
         },
         {"session"}},
        {"a save point with new statistics",
         [this]() {
             model::StateDocument d = owner->document();
             d.stats.totalBreaksStarted += 1;
             d.session.lastSavedAtEpochMs += 1000;  // the instant alone is no change
             owner->save(d);
         },
         {"stats"}},
        {"a save point with nothing new", [this]() { owner->save(owner->document()); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signalsSeen.clear();
        const int writesBefore = writes;
        c.change();
        EXPECT_EQ(signalsSeen, c.signalsExpected) << "signalled before the write is answered";
        settle();
        EXPECT_EQ(writes - writesBefore, 1);
        EXPECT_EQ(readStateFile(env.statePath()), model::toJson(owner->document()))
            << "the file is what the owner holds";
    }
}

// A change from another window starts from the running session, not from its last save.
TEST_F(DocumentOwnerTest, ChangesStartFromTheLiveDocument) {
    // The owner holds one completed break. The live document claims two, plus a break in progress,
    // and the file must end up with those beside the new theme.
    writeState(R"({"preferences": {}, "stats": {"totalBreaksCompleted": 1}})");
    load();
    model::StateDocument live = owner->document();
    live.session.lastKnownState = "break";
    live.stats.totalBreaksCompleted = 2;
    owner->setLiveDocument([&live]() { return live; });
    owner->changePreferences({{"appTheme", "dark"}});
    settle();
    const model::Json stored = readStateFile(env.statePath());
    EXPECT_EQ(stored["preferences"]["appTheme"], "dark");
    EXPECT_EQ(stored["session"]["lastKnownState"], "break");
    EXPECT_EQ(stored["stats"]["totalBreaksCompleted"], 2);
    // All three parts differ from what the owner held, so all three signals fire, in this order.
    EXPECT_EQ(signalsSeen, (QStringList{"preferences", "stats", "session"}));
}

// The first saveIfChanged writes an unchanged document because this run has written nothing yet.
// Ten seconds later the same document writes nothing, leaving one write in total. A stats change
// then writes and stamps lastSavedAtEpochMs with the clock's instant, both in the file and in the
// owner.
TEST_F(DocumentOwnerTest, TheAutosaveWritesOnlyWhatChangedAndStampsTheSaveInstant) {
    writeState(R"({"preferences": {}})");
    load();
    bool wrote = false;
    owner->saveIfChanged(owner->document(), [&](host::Status s, bool w) {
        EXPECT_TRUE(s.ok);
        wrote = w;
    });
    settle();
    EXPECT_TRUE(wrote) << "nothing was written by this run yet";
    clock.advance(10'000);
    owner->saveIfChanged(owner->document(), [&](host::Status, bool w) { wrote = w; });
    settle();
    EXPECT_FALSE(wrote);
    EXPECT_EQ(writes, 1);
    clock.advance(10'000);
    model::StateDocument d = owner->document();
    d.stats.totalBreaksStarted = 1;
    owner->saveIfChanged(d, [&](host::Status, bool w) { wrote = w; });
    settle();
    EXPECT_TRUE(wrote);
    EXPECT_EQ(readStateFile(env.statePath())["session"]["lastSavedAtEpochMs"],
              static_cast<double>(clock.nowMs()));
    EXPECT_EQ(owner->session().lastSavedAtEpochMs, static_cast<double>(clock.nowMs()));
}

TEST_F(DocumentOwnerTest, ChangesBeforeTheReadFailAndAFailedWriteIsReported) {
    host::Status status = host::Status::success();
    // Before the read, the callback reports failure at once, before any settle, and the
    // preferences stay at their defaults.
    owner->changePreferences({{"appTheme", "dark"}}, [&](host::Status s) { status = s; });
    EXPECT_FALSE(status.ok) << "nothing is held before the read";
    EXPECT_EQ(owner->preferences().appTheme, model::DEFAULT_PREFERENCES.appTheme);

    writeState(R"({"preferences": {}})");
    load();
    // The data folder becomes a file: the next write cannot happen.
    const QString folder = QFileInfo(env.statePath()).path();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bool failedSignal = false;
    QObject::connect(owner.get(), &DocumentOwner::written,
                     [&](bool ok, const QString&) { failedSignal = !ok; });
    owner->changePreferences({{"appTheme", "dark"}}, [&](host::Status s) { status = s; });
    settle();
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(failedSignal);
}

}  // namespace
