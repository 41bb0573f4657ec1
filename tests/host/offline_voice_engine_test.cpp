/*
 * Drives the offline voice engine through a command bridge, using temporary folders, a virtual
 * scheduler and a fixed wall clock. makePack lays out a voice pack whose program behaves as the
 * JSON written into each model's configuration says: what audio to write, what to print, when to
 * exit and where to record its arguments. Tests then call the status and synthesis commands and
 * check the reply, the files left in the temporary folder and the running count. The timeouts are
 * driven by advancing the virtual time. A fresh fixture is built for each test.
 */
#include "host/offline_voice_engine.h"
#include "host/command_bridge.h"
#include "support/bridge_wait.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

using quorvel::Json;
using namespace quorvel::host;
using quorvel::testing::invokeAndWait;
using quorvel::testing::VirtualTime;

namespace {

// Command names and model identifiers shared by the tests; the "aurora" pack resolves to kAmy and
// "cora" to kCori, as the expected arguments and messages show.
const QString kSynthesize = QStringLiteral("synthesize_offline_voice_guidance");
const QString kStatus = QStringLiteral("get_offline_voice_pack_status");
const QString kAmy = QStringLiteral("en_US-amy-medium");
const QString kCori = QStringLiteral("en_GB-cori-high");

// Creates the parent folders first and returns false unless every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using quorvel::testing::waitUntil;

// Looks the process up under /proc, so this check only works where a procfs is mounted.
bool processExists(qint64 pid) {
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Lays out a voice pack under `root`: the runtime of this platform with the stand-in program,
// and for each model its two files, the configuration holding `behaviour` as "stand_in".
// Runtime entries named in `leaveOut` are skipped.
void makePack(const QString& root, const QStringList& models,
              const Json& behaviour = Json::object(), const QStringList& leaveOut = {}) {
    // Each runtime entry is laid out according to its role: the program is copied and made
    // executable, libraries and the diacritics model become small files, and the phoneme data
    // becomes a folder.
    for (const RuntimeResource& entry : runtimeResources()) {
        const QString relative = QString::fromLatin1(entry.relativePath);
        if (leaveOut.contains(relative)) continue;
        const QString path = root + QLatin1Char('/') + relative;
        switch (entry.role) {
            case RuntimeRole::Program:
                QDir().mkpath(QFileInfo(path).path());
                // ASSERT_TRUE inside a void helper returns only from makePack, so the calling test
                // goes on and fails later on a missing file.
                ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_VOICE_STAND_IN_PATH), path));
                // Only the owner gets execute permission; ProgramThatCannotStartFails removes it
                // again.
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                break;
            case RuntimeRole::Library:
            case RuntimeRole::DiacriticsModel:
                ASSERT_TRUE(writeBytes(path, "placeholder"));
                break;
            case RuntimeRole::PhonemeData:
                ASSERT_TRUE(QDir().mkpath(path));
                break;
        }
    }
    const Json config = {{"stand_in", behaviour}};
    for (const QString& model : models) {
        // Both files of a model must exist for it to count; the status cases remove only the
        // configuration to show that.
        ASSERT_TRUE(writeBytes(root + QLatin1Char('/') + voiceModelPath(model), "placeholder"));
        ASSERT_TRUE(writeBytes(root + QLatin1Char('/') + voiceModelConfigPath(model),
                               QByteArray::fromStdString(config.dump())));
    }
}

// ---- The default configuration -----------------------------------------------------------------

TEST(OfflineVoiceTables, DefaultPackFolderIsTheFolderHoldingTheStateDocument) {
    // TempEnv supplies the state document's location that the default configuration resolves
    // against.
    quorvel::testing::TempEnv env;
    const Result<QString> folder = defaultOfflineVoiceConfig().appDataFolder();
    ASSERT_TRUE(folder.ok()) << folder.error.toStdString();
    EXPECT_EQ(*folder.value, QFileInfo(env.statePath()).path());
}

// ---- The engine through the bridge -------------------------------------------------------------

// An engine whose every candidate root is a temporary folder, a fixed wall clock and a virtual
// scheduler; the pack's program is the stand-in.
struct VoiceEngineTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualTime time;
    CommandBridge bridge;
    OfflineVoiceConfig config;
    // When set, the pack-folder lookup fails with this text instead of returning packDir().
    std::optional<QString> appDataError;
    // Counts pack-folder lookups so a test can prove that a request never reached one.
    int appDataLookups = 0;
    // Held by pointer so a test can destroy the engine while a synthesis is still running.
    std::unique_ptr<OfflineVoiceEngine> engine;

    // The five roots below feed missingMessage in the order the engine searches them.
    QString packDir() const { return dir.path() + QStringLiteral("/data/quorvel"); }
    QString resourceDir() const { return dir.path() + QStringLiteral("/res"); }
    QString sourceDir() const { return dir.path() + QStringLiteral("/src/quorvel-src"); }
    QString workDir() const { return dir.path() + QStringLiteral("/work"); }
    QString tempDir() const { return dir.path() + QStringLiteral("/tmp"); }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(tempDir());
        config.appDataFolder = [this]() {
            ++appDataLookups;
            return appDataError ? Result<QString>::failure(*appDataError)
                                : Result<QString>::of(packDir());
        };
        config.resourceFolder = [this]() { return Result<QString>::of(resourceDir()); };
        config.buildSourceFolder = sourceDir();
        config.workingDirectory = [this]() { return Result<QString>::of(workDir()); };
        config.tempFolder = tempDir();
        // A clock that never moves, so any difference between output file names must come from
        // something other than the time.
        config.wallClockNs = []() { return qint64{1765800000123456789}; };
        startEngine();
    }

    void startEngine() {
        // Timers go through the virtual time, so the sixty-second limit only fires when a test
        // advances it.
        engine = std::make_unique<OfflineVoiceEngine>(time, config);
        engine->registerCommands(bridge);
    }

    // Blocks until the bridge replies; the rate of 100 and the pack "aurora" are the defaults.
    BridgeReply synthesize(const QString& text, const QString& pack = QStringLiteral("aurora"),
                           int rate = 100) {
        return invokeAndWait(bridge, PermissionScope::Shared, kSynthesize,
                             {{"text", text.toStdString()},
                              {"voicePack", pack.toStdString()},
                              {"ratePercent", rate}});
    }

    // Sends a synthesis without waiting; the reply lands in `slot`.
    void startSynthesis(std::optional<BridgeReply>& slot, const QString& pack,
                        const QString& text) {
        // The callback writes through a reference, so `slot` must outlive the reply; the tests
        // keep it in their own scope.
        bridge.invoke(
            PermissionScope::Shared, kSynthesize,
            {{"text", text.toStdString()}, {"voicePack", pack.toStdString()}, {"ratePercent", 100}},
            [&slot](BridgeReply reply) { slot = std::move(reply); });
    }

    BridgeReply status() {
        return invokeAndWait(bridge, PermissionScope::Shared, kStatus, Json::object());
    }

    // The files in the temporary folder, separated by spaces.
    std::string tempFiles() const {
        // An empty string means no synthesis left an output file behind.
        return QDir(tempDir()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    }

    static Json readRecord(const QString& file) {
        // Parsing with exceptions turned off yields a discarded value on bad input, so callers
        // fail on is_object or at() instead of crashing.
        return Json::parse(readBytes(file).toStdString(), nullptr, false);
    }

    // The message for a missing resource, with every candidate root of this fixture.
    QString missingMessage(const QString& relative) const {
        // The source folder's own name, "quorvel-src", is also looked for inside the working
        // directory.
        const QString folderName = QFileInfo(sourceDir()).fileName();
        const QStringList candidates = {
            packDir() + QLatin1Char('/') + relative,
            resourceDir() + QLatin1Char('/') + relative,
            sourceDir() + QStringLiteral("/resources/") + relative,
            workDir() + QLatin1Char('/') + folderName + QStringLiteral("/resources/") + relative,
            workDir() + QStringLiteral("/resources/") + relative,
        };
        // For example, a missing model gives five paths in this order, joined by " | " after the
        // fixed prefix.
        return QStringLiteral("Offline voice resource missing. Looked in: ") +
               QDir::toNativeSeparators(candidates.join(QStringLiteral(" | ")));
    }
};

TEST_F(VoiceEngineTest, BlankTextFailsBeforeAnythingIsLookedUp) {
    makePack(packDir(), {kAmy});
    // Clears any lookups made before this point, so the count covers only the synthesis request.
    appDataLookups = 0;
    const BridgeReply reply = synthesize(QStringLiteral(" \t\n "));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, QStringLiteral("Offline voice synthesis received empty text."));
    EXPECT_EQ(appDataLookups, 0);
    // Blank text also creates no output file.
    EXPECT_EQ(tempFiles(), "");
}

TEST_F(VoiceEngineTest, StatusCreatesThePackFolderAndNeedsTheRuntimeAndOneWholeModel) {
    // The assertion below guards the choice of index, so a reordered table fails here and not in a
    // confusing case.
    const QString espeakLibrary = QString::fromLatin1(runtimeResources()[3].relativePath);
    ASSERT_TRUE(espeakLibrary.contains(QLatin1String("espeak-ng")));
    struct Case {
        const char* label;
        std::function<void()> lay;
        bool installed;
    };
    // Every case expects the same installDir, the pack folder, whichever root holds the files.
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"runtime without models", [&] { makePack(packDir(), {}); }, false},
        {"runtime and only amy", [&] { makePack(packDir(), {kAmy}); }, true},
        {"runtime and only the last model of the table", [&] { makePack(packDir(), {kCori}); },
         true},
        {"amy's model without its configuration",
         [&] {
             makePack(packDir(), {kAmy});
             // With its configuration gone, amy no longer counts as a whole model, and the pack is
             // reported as not installed.
             QFile::remove(packDir() + QLatin1Char('/') + voiceModelConfigPath(kAmy));
         },
         false},
        {"espeak-ng library missing", [&] { makePack(packDir(), {kAmy}, {}, {espeakLibrary}); },
         false},
        {"phoneme data is a file, not a folder",
         [&] {
             const QString data = runtimeResourcePath(RuntimeRole::PhonemeData);
             makePack(packDir(), {kAmy}, {}, {data});
             // A file sitting where the phoneme folder belongs does not count as installed.
             writeBytes(packDir() + QLatin1Char('/') + data, "not a folder");
         },
         false},
        {"runtime in the resource folder, model in the source tree",
         [&] {
             makePack(resourceDir(), {});
             makePack(sourceDir() + QStringLiteral("/resources"), {kCori}, {}, {});
             // Deletes the source tree's copy of the piper runtime, so the runtime must come from
             // the resource folder while cori's model still comes from the source tree.
             QDir(sourceDir() + QStringLiteral("/resources/tts/piper")).removeRecursively();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The data, resource and source folders are cleared between cases; nothing is ever laid in
        // the working directory, so it is left alone.
        QDir(dir.path() + QStringLiteral("/data")).removeRecursively();
        QDir(resourceDir()).removeRecursively();
        QDir(sourceDir()).removeRecursively();
        c.lay();
        const BridgeReply reply = status();
        ASSERT_TRUE(reply.ok) << reply.error.toStdString();
        EXPECT_EQ(reply.result,
                  Json({{"installDir", QDir::toNativeSeparators(packDir()).toStdString()},
                        {"installed", c.installed}}));
        // The status command creates the pack folder even when nothing is installed.
        EXPECT_TRUE(QFileInfo(packDir()).isDir());
    }
}

TEST_F(VoiceEngineTest, StatusFailsWhenThePackFolderCannotBeResolvedOrCreated) {
    appDataError = QStringLiteral("no home folder");
    BridgeReply reply = status();
    EXPECT_FALSE(reply.ok);
    // The resolver's own text is appended after the fixed prefix.
    EXPECT_EQ(reply.error, QStringLiteral("Failed resolving app data directory: no home folder"));

    appDataError.reset();
    // A file named "data" blocks creation of data/quorvel beneath it.
    ASSERT_TRUE(writeBytes(dir.path() + QStringLiteral("/data"), "a file where a folder goes"));
    reply = status();
    EXPECT_FALSE(reply.ok);
    const QString prefix = QStringLiteral("Failed creating offline voice pack folder: ");
    EXPECT_TRUE(reply.error.startsWith(prefix)) << reply.error.toStdString();
    // The operating system's reason follows the prefix, so only its presence is checked.
    EXPECT_GT(reply.error.size(), prefix.size());
}

TEST_F(VoiceEngineTest, MissingResourceListsEveryCandidateOfTheFirstMissingFile) {
    const QString espeakLibrary = QString::fromLatin1(runtimeResources()[3].relativePath);
    makePack(packDir(), {kAmy});

    // Only amy is laid out, so asking for "cora" fails on cori's model file.
    BridgeReply reply = synthesize(QStringLiteral("Hello"), QStringLiteral("cora"));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, missingMessage(voiceModelPath(kCori)));

    // With the model present but the library gone, the error names the library: the runtime is
    // checked and only the first missing file is reported.
    QFile::remove(packDir() + QLatin1Char('/') + espeakLibrary);
    reply = synthesize(QStringLiteral("Hello"), QStringLiteral("aurora"));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, missingMessage(espeakLibrary));
    EXPECT_EQ(tempFiles(), "");
}

TEST_F(VoiceEngineTest, UnresolvablePackFolderIsLeftOutAndTheOtherRootsStillServe) {
    appDataError = QStringLiteral("no home folder");
    // The pack sits only in the last candidate root, the working directory's resources folder.
    makePack(workDir() + QStringLiteral("/resources"), {kAmy}, {{"output", "tone"}});
    const BridgeReply reply = synthesize(QStringLiteral("Hello"));
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();

    const BridgeReply missing = synthesize(QStringLiteral("Hello"), QStringLiteral("cora"));
    const QString relative = voiceModelPath(kCori);
    // With no pack folder, the message lists the other four candidates, so the first entry and its
    // separator are cut from the expected text.
    EXPECT_EQ(missing.error, missingMessage(relative).replace(
                                 QDir::toNativeSeparators(packDir() + QLatin1Char('/') + relative) +
                                     QStringLiteral(" | "),
                                 QString()));
}

TEST_F(VoiceEngineTest, SuccessAnswersTheProgramsWavAndRemovesTheTemporaryFile) {
    const QString record = path(QStringLiteral("record.json"));
    const QString copy = path(QStringLiteral("written.wav"));
    makePack(packDir(), {kAmy},
             {{"output", "speech"},
              {"record", record.toStdString()},
              {"output_copy", copy.toStdString()}});

    // The text has surrounding whitespace and a non-ASCII letter, and the pack name is
    // capitalised; it still resolves to amy.
    const BridgeReply reply = synthesize(QStringLiteral("  Hello w\u00f6rld, take a breath.\n "),
                                         QStringLiteral("Aurora"), 96);
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    ASSERT_TRUE(reply.result.is_object());
    EXPECT_EQ(reply.result.at("mimeType"), "audio/wav");
    const QByteArray wav =
        QByteArray::fromBase64(QByteArray::fromStdString(reply.result.at("audioBase64")),
                               QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray written = readBytes(copy);
    // A real WAV file is more than its 44-byte canonical header.
    ASSERT_GT(written.size(), 44);
    EXPECT_TRUE(written.startsWith("RIFF"));
    // The reply carries exactly the bytes the program wrote, decoded strictly from base64.
    EXPECT_EQ(wav, written);
    EXPECT_EQ(tempFiles(), "");

    const Json got = readRecord(record);
    ASSERT_TRUE(got.is_object());
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString piper = packDir() + QStringLiteral("/tts/piper/");
    const std::vector<std::string> expectedArgs = {
        "--model",
        (packDir() + QLatin1Char('/') + voiceModelPath(kAmy)).toStdString(),
        "--config",
        (packDir() + QLatin1Char('/') + voiceModelConfigPath(kAmy)).toStdString(),
        "--output_file",
        (tempDir() + QStringLiteral("/quorvel-offline-voice-") + pid +
         QStringLiteral("-1765800000123456789.wav"))
            .toStdString(),
        "--length_scale",
        "1.042",
        "--espeak_data",
        (piper + QStringLiteral("espeak-ng-data")).toStdString(),
        "--tashkeel_model",
        (piper + QStringLiteral("libtashkeel_model.ort")).toStdString(),
    };
    EXPECT_EQ(got.at("args").get<std::vector<std::string>>(), expectedArgs);
    // The text reaches the program as UTF-8 on its input: leading blanks are gone and the trailing
    // "\n " becomes a single newline.
    EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(got.at("stdin_hex"))),
              QByteArray("Hello w\xc3\xb6rld, take a breath.\n"));
}

TEST_F(VoiceEngineTest, ProgramFailuresBecomeMessagesAndLeaveNoFileBehind) {
    struct Case {
        const char* label;
        Json behaviour;
        QString expected;
    };
    // A signal is reported like a non-zero exit, with the error text preferred when there is one;
    // the error text is trimmed, so "  bad model\n" becomes "bad model".
    const std::vector<Case> cases = {
        {"exit 1 with a reason",
         {{"output", "tone"}, {"exit_code", 1}, {"stderr", "  bad model\n"}},
         QStringLiteral("Offline voice engine error: bad model")},
        {"exit 4 without a reason",
         {{"output", "tone"}, {"exit_code", 4}},
         QStringLiteral("Offline voice engine returned a non-zero exit status.")},
        {"killed by a signal after writing a reason",
         {{"output", "tone"}, {"stderr", "dying"}, {"signal", 9}},
         QStringLiteral("Offline voice engine error: dying")},
        {"killed by a signal in silence",
         {{"output", "tone"}, {"signal", 9}},
         QStringLiteral("Offline voice engine returned a non-zero exit status.")},
        {"exit 0 without a file",
         {{"output", "none"}},
         QStringLiteral("Failed reading offline voice output audio: No such file or directory")},
        {"exit 0 with an empty file",
         {{"output", "empty"}},
         QStringLiteral("Offline voice engine returned empty audio.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case rebuilds the pack so that one case's behaviour does not carry into the next.
        QDir(packDir()).removeRecursively();
        makePack(packDir(), {kAmy}, c.behaviour);
        const BridgeReply reply = synthesize(QStringLiteral("Hello"));
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error, c.expected);
        EXPECT_EQ(tempFiles(), "");
        // Failure paths must also release the synthesis from the running count.
        EXPECT_EQ(engine->runningSyntheses(), 0);
    }
}

TEST_F(VoiceEngineTest, ProgramThatCannotStartFails) {
    makePack(packDir(), {kAmy});
    const QString program =
        packDir() + QLatin1Char('/') + runtimeResourcePath(RuntimeRole::Program);
    // Without execute permission the program cannot be started.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner);
    const BridgeReply reply = synthesize(QStringLiteral("Hello"));
    EXPECT_FALSE(reply.ok);
    const QString prefix = QStringLiteral("Failed starting offline voice engine: ");
    EXPECT_TRUE(reply.error.startsWith(prefix)) << reply.error.toStdString();
    EXPECT_GT(reply.error.size(), prefix.size());
    EXPECT_EQ(engine->runningSyntheses(), 0);
}

TEST_F(VoiceEngineTest, FailedWriteToTheProgramStopsItAndRemovesItsFile) {
    // The program closes its input unread and sleeps; a text larger than a pipe holds cannot go.
    makePack(packDir(), {kAmy}, {{"close_stdin", true}, {"output", "tone"}, {"delay_ms", 120000}});
    const BridgeReply reply = synthesize(QString(1 << 20, QLatin1Char('a')));
    EXPECT_FALSE(reply.ok);
    const QString prefix = QStringLiteral("Failed writing text to offline voice engine: ");
    EXPECT_TRUE(reply.error.startsWith(prefix)) << reply.error.toStdString();
    EXPECT_EQ(engine->runningSyntheses(), 0);
    // The sixty-second timer is cancelled as soon as the write fails.
    EXPECT_EQ(time.pendingTimers(), 0);
    // The child is killed; its file is removed once it is gone.
    EXPECT_TRUE(waitUntil([&] { return tempFiles().empty(); })) << tempFiles();
}

TEST_F(VoiceEngineTest, ProgramStillRunningAfterSixtySecondsIsStoppedAndFails) {
    const QString record = path(QStringLiteral("record.json"));
    makePack(packDir(), {kAmy},
             {{"output", "tone"}, {"delay_ms", 120000}, {"record", record.toStdString()}});
    std::optional<BridgeReply> reply;
    startSynthesis(reply, QStringLiteral("aurora"), QStringLiteral("Hello"));
    // Waiting for both the record and the output file means the child is running and its output
    // path exists.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record) && !tempFiles().empty(); }));
    const qint64 pid = readRecord(record).at("pid").get<qint64>();
    ASSERT_TRUE(processExists(pid));

    // One millisecond before the limit, nothing may fire; the event loop runs twice to let any
    // queued work happen.
    time.advance(59'999);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reply.has_value());

    // This reaches 60,000 ms, the point where the engine stops the program.
    time.advance(1);
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->error, QStringLiteral("Offline voice engine timed out."));
    EXPECT_TRUE(waitUntil([&] { return !processExists(pid); }));
    // The file is removed only after the child has gone, so pending events are handled before
    // checking.
    QCoreApplication::processEvents();
    EXPECT_EQ(tempFiles(), "");
}

TEST_F(VoiceEngineTest, TwoSynthesesRunAtOnceWithFilesOfTheirOwn) {
    // Each program waits until the other has started: run one after the other, the first would
    // give up and fail.
    const QString recordA = path(QStringLiteral("a.json"));
    const QString recordB = path(QStringLiteral("b.json"));
    makePack(packDir(), {kAmy},
             {{"output", "tone"},
              {"record", recordA.toStdString()},
              {"await_file", recordB.toStdString()},
              {"await_ms", 10000}});
    // Cori is laid out in the resource folder with its own runtime, and each program waits for the
    // other's record file.
    makePack(resourceDir(), {kCori},
             {{"output", "tone"},
              {"record", recordB.toStdString()},
              {"await_file", recordA.toStdString()},
              {"await_ms", 10000}});

    std::optional<BridgeReply> first;
    std::optional<BridgeReply> second;
    startSynthesis(first, QStringLiteral("aurora"), QStringLiteral("One"));
    startSynthesis(second, QStringLiteral("cora"), QStringLiteral("Two"));
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_TRUE(first->ok) << first->error.toStdString();
    EXPECT_TRUE(second->ok) << second->error.toStdString();

    // The wall clock stands still here, yet each child got an output file of its own.
    const std::string outputA = readRecord(recordA).at("args").at(5);
    const std::string outputB = readRecord(recordB).at("args").at(5);
    // The pid and the clock are the same for both, so the engine must still give each output file
    // a distinct name.
    EXPECT_NE(outputA, outputB);
    EXPECT_EQ(tempFiles(), "");
}

TEST_F(VoiceEngineTest, OtherCommandsAreAnsweredWhileASynthesisRuns) {
    const QString record = path(QStringLiteral("record.json"));
    makePack(packDir(), {kAmy},
             {{"output", "tone"}, {"delay_ms", 120000}, {"record", record.toStdString()}});
    std::optional<BridgeReply> slow;
    startSynthesis(slow, QStringLiteral("aurora"), QStringLiteral("Hello"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }));

    std::optional<BridgeReply> reply;
    bridge.invoke(PermissionScope::Shared, kStatus, Json::object(),
                  [&reply](BridgeReply r) { reply = std::move(r); });
    // Waits up to 5000 ms for a status reply while the slow program sleeps; a reply shows that a
    // running synthesis does not block other commands.
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }, 5000));
    ASSERT_TRUE(reply->ok) << reply->error.toStdString();
    EXPECT_EQ(reply->result.at("installed"), true);
    EXPECT_FALSE(slow.has_value());
    EXPECT_EQ(engine->runningSyntheses(), 1);

    // Advancing the full minute times out the slow synthesis, so it does not outlive the test.
    time.advance(60'000);
    ASSERT_TRUE(waitUntil([&] { return slow.has_value(); }));
    EXPECT_EQ(slow->error, QStringLiteral("Offline voice engine timed out."));
}

TEST_F(VoiceEngineTest, DestroyingTheEngineStopsItsProgramsWithoutAnswering) {
    const QString record = path(QStringLiteral("record.json"));
    makePack(packDir(), {kAmy},
             {{"output", "tone"}, {"delay_ms", 120000}, {"record", record.toStdString()}});
    std::optional<BridgeReply> reply;
    startSynthesis(reply, QStringLiteral("aurora"), QStringLiteral("Hello"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record) && !tempFiles().empty(); }));
    const qint64 pid = readRecord(record).at("pid").get<qint64>();

    // Destroying the engine must kill its children, cancel their timers and drop their callbacks.
    engine.reset();
    EXPECT_EQ(time.pendingTimers(), 0);
    EXPECT_TRUE(waitUntil([&] { return !processExists(pid); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tempFiles(), "");
    // The pending request never gets a reply, not even a failure.
    EXPECT_FALSE(reply.has_value());
}

}  // namespace
