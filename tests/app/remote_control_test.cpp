#include "app/remote_control.h"

#include "support/virtual_time.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QTemporaryDir>

using namespace quorvel::app;
using quorvel::host::SingleInstance;
using quorvel::main_window::MainViewModel;
using quorvel::main_window::Phase;
using quorvel::testing::VirtualTime;

namespace {

using quorvel::testing::waitUntil;

// The running copy's side over a real socket, with the session and time made up.
class RemoteControlTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SingleInstance instance{dir.path() + QStringLiteral("/com.brenwick.quorvel")};
    VirtualTime time;
    MainViewModel model;
    std::int64_t phaseStart = time.nowMs();
    // The countdown runs on the virtual clock, as the engine's does on the wall clock.
    std::int64_t phaseSeconds = 300;
    int breaksStarted = 0;
    int quits = 0;
    bool strictBreak = false;
    std::unique_ptr<RemoteControl> control;

    void SetUp() override {
        ASSERT_EQ(instance.acquire(), SingleInstance::Role::Primary);
        model.hasStartedDay = true;
        model.preferences.manualBreakStartThresholdMinutes = 10;
        RemoteControl::Session session;
        session.model = [this]() {
            MainViewModel now = model;
            now.remainingSeconds = phaseSeconds - (time.nowMs() - phaseStart) / 1000;
            return now;
        };
        session.phaseStartedAtEpochMs = [this]() { return phaseStart; };
        session.breakNowThresholdSeconds = [this]() {
            return std::int64_t{model.preferences.manualBreakStartThresholdMinutes} * 60;
        };
        session.startBreakNow = [this]() { ++breaksStarted; };
        session.isStrictBreak = [this]() { return strictBreak; };
        session.quit = [this]() { ++quits; };
        control = std::make_unique<RemoteControl>(instance, time, time, std::move(session));
    }

    // Sends one request and collects the reply lines until the other side closes.
    QList<ParsedReply> ask(RemoteCommand command) {
        QLocalSocket socket;
        socket.connectToServer(instance.serverName());
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write(formatRequest(command));
        socket.flush();
        waitUntil([&]() { return socket.state() == QLocalSocket::UnconnectedState; });
        QList<ParsedReply> replies;
        while (socket.canReadLine()) replies << parseReply(socket.readLine());
        return replies;
    }
};

TEST_F(RemoteControlTest, EachCommandGetsOneAnswerUnderTheButtonsRules) {
    QList<ParsedReply> replies = ask(RemoteCommand::Status);
    ASSERT_EQ(replies.size(), 1);
    ASSERT_TRUE(replies[0].status);
    EXPECT_EQ(statusLine(*replies[0].status), QStringLiteral("Sitting: next break in 05:00"));

    // 11 minutes left, the button is offered in the last 10: refused, nothing started.
    phaseSeconds = 660;
    replies = ask(RemoteCommand::BreakNow);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_FALSE(replies[0].ok);
    EXPECT_TRUE(replies[0].message.contains(QStringLiteral("last 10 minutes")))
        << replies[0].message.toStdString();
    EXPECT_EQ(breaksStarted, 0);
    phaseSeconds = 590;
    replies = ask(RemoteCommand::BreakNow);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_EQ(breaksStarted, 1);

    // Quit runs the tray's procedure in both cases; in a strict break the answer is a refusal.
    strictBreak = true;
    replies = ask(RemoteCommand::Quit);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_FALSE(replies[0].ok);
    EXPECT_EQ(
        replies[0].message,
        QStringLiteral("Strict mode is active. Quitting is locked until the current break ends."));
    strictBreak = false;
    replies = ask(RemoteCommand::Quit);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_EQ(quits, 2);
}

TEST_F(RemoteControlTest, FollowSendsAStatusEachTimeItChangesAtMostOnceASecond) {
    QLocalSocket socket;
    socket.connectToServer(instance.serverName());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(formatRequest(RemoteCommand::Follow));
    socket.flush();
    QStringList lines;
    const auto collect = [&]() {
        while (socket.canReadLine()) {
            const ParsedReply reply = parseReply(socket.readLine());
            if (reply.status) lines << statusLine(*reply.status);
        }
    };
    ASSERT_TRUE(waitUntil([&]() {
        collect();
        return lines.size() == 1;
    }));
    EXPECT_EQ(lines.back(), QStringLiteral("Sitting: next break in 05:00"));

    // The countdown moves on each second: a line at each second's end, none in between.
    time.advance(500);
    time.advance(499);
    QCoreApplication::processEvents();
    collect();
    EXPECT_EQ(lines.size(), 1);
    time.advance(1);
    ASSERT_TRUE(waitUntil([&]() {
        collect();
        return lines.size() == 2;
    }));
    EXPECT_EQ(lines.back(), QStringLiteral("Sitting: next break in 04:59"));
    time.advance(1000);
    ASSERT_TRUE(waitUntil([&]() {
        collect();
        return lines.size() == 3;
    }));
    EXPECT_EQ(lines.back(), QStringLiteral("Sitting: next break in 04:58"));

    // Before the day starts nothing counts down: one line, then nothing while nothing changes.
    model.hasStartedDay = false;
    time.advance(1000);
    ASSERT_TRUE(waitUntil([&]() {
        collect();
        return lines.size() == 4;
    }));
    EXPECT_EQ(lines.back(), QStringLiteral("Ready: the day has not started"));
    time.advance(5000);
    QCoreApplication::processEvents();
    collect();
    EXPECT_EQ(lines.size(), 4);

    model.hasStartedDay = true;
    model.state = Phase::Break;
    phaseSeconds = 420;
    phaseStart = time.nowMs();
    time.advance(1000);
    ASSERT_TRUE(waitUntil([&]() {
        collect();
        return lines.size() == 5;
    }));
    EXPECT_EQ(lines.back(), QStringLiteral("Break: 06:59 left"));

    // The follower leaves; the copy stops pushing and answers others as before.
    socket.disconnectFromServer();
    time.advance(5000);
    EXPECT_EQ(ask(RemoteCommand::Status).size(), 1);
}

}  // namespace
