/*
 * Tests CommandBridge with the host commands registered. They cover argument checking against the
 * declared types, permission scopes, deferred replies delivered in request order, queueing of slow
 * commands, replies dropped for a destroyed context, unknown commands, and both exit_app paths.
 * The fixture's ExitControl callbacks only count or record. The extra synthesize command counts
 * its runs and replies at once, so only the bridge's decoding is exercised. Because replies keep
 * request order, invokeAndWait also works as a barrier: when it returns, earlier invoke calls have
 * been answered.
 */
#include "host/command_bridge.h"
#include "host/host_commands.h"
#include "support/bridge_wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using quorvel::Json;
using namespace quorvel::host;
using quorvel::testing::invokeAndWait;

namespace {

// A bridge with the host commands, an exit control that only counts, and a stand-in for the
// synthesis command so argument decoding can be checked on its 32-bit rate.
struct BridgeFixture : ::testing::Test {
    CommandBridge bridge;
    int exitRequests = 0;
    int cleanups = 0;
    // The exit codes passed to terminate, in call order.
    std::vector<int> terminations;
    // This is the value requestEventLoopExit returns; false sends exit_app down its
    // cleanup-and-terminate path.
    bool loopReachable = true;
    int synthRuns = 0;

    void SetUp() override {
        ExitControl control;
        control.requestEventLoopExit = [this]() {
            ++exitRequests;
            return loopReachable;
        };
        control.cleanup = [this]() { ++cleanups; };
        control.terminate = [this](int code) { terminations.push_back(code); };
        registerHostCommands(bridge, control);
        // The rate is declared as a 32-bit whole number, which is what the decoding cases probe.
        bridge.registerCommand(QStringLiteral("synthesize_offline_voice_guidance"),
                               {{QStringLiteral("text"), ArgType::Text},
                                {QStringLiteral("voicePack"), ArgType::Text},
                                {QStringLiteral("ratePercent"), ArgType::WholeNumber32}},
                               [this](const Json&, CommandBridge::ReplyFn reply) {
                                   ++synthRuns;
                                   reply(BridgeReply::success(Json::object()));
                               });
    }
};

TEST_F(BridgeFixture, ArgumentDecodingRefusesMissingOrMistypedArgumentsBeforeRunning) {
    struct Case {
        const char* label;
        Json args;
        bool accepted;
        const char* namedArgument;
    };
    // 96.0 is accepted because its value is whole, and 96.5 is refused. 4294967296 is 2^32, one
    // past the unsigned 32-bit range, so it is refused. The text "96" is not converted to a
    // number. Unknown keys are ignored, and -3 passes decoding.
    const std::vector<Case> cases = {
        {"whole rate", {{"text", "hi"}, {"voicePack", "aurora"}, {"ratePercent", 96}}, true, ""},
        {"whole rate written as 96.0", {{"text", "hi"}, {"voicePack", "aurora"}, {"ratePercent", 96.0}}, true, ""},
        {"fractional rate", {{"text", "hi"}, {"voicePack", "aurora"}, {"ratePercent", 96.5}}, false, "ratePercent"},
        {"rate beyond 32 bits", {{"text", "hi"}, {"voicePack", "aurora"}, {"ratePercent", 4294967296LL}}, false, "ratePercent"},
        {"rate as text", {{"text", "hi"}, {"voicePack", "aurora"}, {"ratePercent", "96"}}, false, "ratePercent"},
        {"missing voice pack", {{"text", "hi"}, {"ratePercent", 100}}, false, "voicePack"},
        {"text is a number", {{"text", 5}, {"voicePack", "aurora"}, {"ratePercent", 100}}, false, "text"},
        {"extra arguments ignored", {{"text", "hi"}, {"voicePack", "a"}, {"ratePercent", -3}, {"x", 1}}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int runsBefore = synthRuns;
        const BridgeReply reply = invokeAndWait(bridge, PermissionScope::Shared,
                                                QStringLiteral("synthesize_offline_voice_guidance"),
                                                c.args);
        EXPECT_EQ(reply.ok, c.accepted) << reply.error.toStdString();
        // The run count proves a refused call never reached the handler.
        EXPECT_EQ(synthRuns, runsBefore + (c.accepted ? 1 : 0));
        if (!c.accepted) {
            // A refusal names both the command and the offending argument.
            EXPECT_TRUE(reply.error.contains(QLatin1String("synthesize_offline_voice_guidance")));
            EXPECT_TRUE(reply.error.contains(QLatin1String(c.namedArgument)));
        }
    }
}

TEST_F(BridgeFixture, SaveRefusesMissingPayloadAndWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/x/state.json");
    const BridgeReply reply = invokeAndWait(bridge, PermissionScope::Shared,
                                            QStringLiteral("save_persisted_json"),
                                            {{"filePath", path.toStdString()}});
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.error.contains(QLatin1String("payload")));
    // The missing subfolder shows that the refusal came before any folder or file was made.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/x")));
}

TEST_F(BridgeFixture, ReadOnlyScopeMayOnlyLoad) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/state.json")).toStdString();
    // An overlay window label gets the read-only scope, while the settings window gets the shared
    // one.
    EXPECT_EQ(scopeForWindow(QStringLiteral("break-overlay-1920_0_2560x1440")),
              PermissionScope::ReadOnly);
    EXPECT_EQ(scopeForWindow(QStringLiteral("settings")), PermissionScope::Shared);

    const BridgeReply load = invokeAndWait(bridge, PermissionScope::ReadOnly,
                                           QStringLiteral("load_persisted_json"),
                                           {{"filePath", path}});
    // Loading a file that does not exist is not an error; it yields a null result.
    EXPECT_TRUE(load.ok);
    EXPECT_TRUE(load.result.is_null());

    for (const auto& [name, args] : std::vector<std::pair<QString, Json>>{
             {QStringLiteral("save_persisted_json"), {{"filePath", path}, {"payload", "{}"}}},
             {QStringLiteral("exit_app"), Json::object()}}) {
        const BridgeReply refused = invokeAndWait(bridge, PermissionScope::ReadOnly, name, args);
        EXPECT_FALSE(refused.ok) << name.toStdString();
        EXPECT_FALSE(refused.error.isEmpty());
    }
    // Neither the refused save nor the refused exit had any effect.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_EQ(exitRequests, 0);
}

// All three requests are queued before the event loop runs, so no callback may fire inside invoke
// itself.
TEST_F(BridgeFixture, RepliesArriveLaterAndInRequestOrder) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/state.json")).toStdString();
    std::vector<std::string> order;
    bridge.invoke(PermissionScope::Shared, QStringLiteral("save_persisted_json"),
                  {{"filePath", path}, {"payload", "first, longer"}},
                  [&](BridgeReply r) { order.push_back(r.ok ? "save1" : "save1-failed"); });
    bridge.invoke(PermissionScope::Shared, QStringLiteral("save_persisted_json"),
                  {{"filePath", path}, {"payload", "second"}},
                  [&](BridgeReply r) { order.push_back(r.ok ? "save2" : "save2-failed"); });
    bridge.invoke(PermissionScope::Shared, QStringLiteral("load_persisted_json"),
                  {{"filePath", path}}, [&](BridgeReply r) {
                      order.push_back("load:" + (r.result.is_string() ? r.result.get<std::string>()
                                                                      : std::string("?")));
                  });
    EXPECT_TRUE(order.empty()) << "replies must not be delivered from inside invoke";
    // This waits until the three earlier replies have arrived. The load sees "second", which shows
    // the shorter second payload fully replaced the longer first one.
    const BridgeReply last = invokeAndWait(bridge, PermissionScope::Shared,
                                           QStringLiteral("load_persisted_json"),
                                           {{"filePath", path}});
    EXPECT_EQ(order, (std::vector<std::string>{"save1", "save2", "load:second"}));
    EXPECT_EQ(last.result, "second");
}

TEST_F(BridgeFixture, SlowCommandsHoldTheQueueOnlyWhenTheyRunInTurn) {
    // Two slow commands that reply only when the test says so: one in turn, one in the
    // background. A load sent behind each shows whether it had to wait.
    for (const Queueing queueing : {Queueing::InTurn, Queueing::InBackground}) {
        const bool background = queueing == Queueing::InBackground;
        SCOPED_TRACE(background ? "background" : "in turn");
        CommandBridge::ReplyFn held;
        // The handler keeps the reply function instead of answering, so the command stays open
        // until the test calls held.
        bridge.registerCommand(QStringLiteral("slow"), {},
                               [&](const Json&, CommandBridge::ReplyFn reply) {
                                   held = std::move(reply);
                               },
                               false, queueing);
        std::vector<std::string> order;
        bridge.invoke(PermissionScope::Shared, QStringLiteral("slow"), nullptr,
                      [&](BridgeReply) { order.push_back("slow"); });
        bridge.invoke(PermissionScope::Shared, QStringLiteral("load_persisted_json"),
                      {{"filePath", "/nonexistent/state.json"}},
                      [&](BridgeReply) { order.push_back("load"); });
        // Twenty event-loop passes give the bridge time to start "slow" and, where allowed, to
        // finish the load behind it.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        ASSERT_TRUE(held) << "the slow command never started";
        // In turn, the load waits behind the open command; in the background, it finishes first.
        EXPECT_EQ(order, background ? std::vector<std::string>{"load"}
                                    : std::vector<std::string>{});
        held(BridgeReply::success());
        // After the held reply is released, this call flushes whatever was still queued.
        invokeAndWait(bridge, PermissionScope::Shared, QStringLiteral("load_persisted_json"),
                      {{"filePath", "/nonexistent/state.json"}});
        EXPECT_EQ(order, background ? (std::vector<std::string>{"load", "slow"})
                                    : (std::vector<std::string>{"slow", "load"}));
        // No request is left open inside the bridge.
        EXPECT_EQ(bridge.pendingRequests(), 0);
    }
}

// The context object is destroyed before the reply can be delivered, so the callback must not run.
TEST_F(BridgeFixture, ReplyIsDroppedWhenTheCallerIsGone) {
    bool called = false;
    {
        QObject context;
        bridge.invoke(PermissionScope::Shared, QStringLiteral("load_persisted_json"),
                      {{"filePath", "/nonexistent/state.json"}},
                      [&](BridgeReply) { called = true; }, &context);
    }
    // Used only as a barrier, so the earlier reply would have arrived by now.
    invokeAndWait(bridge, PermissionScope::Shared, QStringLiteral("load_persisted_json"),
                  {{"filePath", "/nonexistent/state.json"}});
    EXPECT_FALSE(called);
}

TEST_F(BridgeFixture, UnknownCommandIsAnError) {
    const BridgeReply reply = invokeAndWait(bridge, PermissionScope::Shared,
                                            QStringLiteral("format_disk"), Json::object());
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.error.contains(QLatin1String("format_disk")));
}

// When the loop can be reached, exit only asks it to quit; there is no cleanup and no termination.
TEST_F(BridgeFixture, ExitAppEndsTheEventLoop) {
    const BridgeReply reply = invokeAndWait(bridge, PermissionScope::Shared,
                                            QStringLiteral("exit_app"), Json::object());
    EXPECT_TRUE(reply.ok);
    EXPECT_TRUE(reply.result.is_null());
    EXPECT_EQ(exitRequests, 1);
    EXPECT_EQ(cleanups, 0);
    EXPECT_TRUE(terminations.empty());
}

// When the loop cannot be reached, cleanup runs once and the process is terminated with code 0.
TEST_F(BridgeFixture, ExitAppCleansUpAndEndsWithZeroWhenTheLoopCannotBeReached) {
    loopReachable = false;
    invokeAndWait(bridge, PermissionScope::Shared, QStringLiteral("exit_app"), Json::object());
    EXPECT_EQ(exitRequests, 1);
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(terminations, std::vector<int>{0});
}

}  // namespace
