#include "host/local_channel.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <cstring>
#include <optional>
#include <vector>

using quorvel::host::LocalClient;
using quorvel::host::LocalConnection;
using quorvel::host::LocalServer;
using quorvel::testing::waitUntil;

namespace {

// A server in a folder of its own, the connections it accepted and the lines they received.
class LocalChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
        QObject::connect(&server, &LocalServer::newConnection, [this](LocalConnection* connection) {
            accepted.push_back(connection);
            QObject::connect(connection, &LocalConnection::lineReceived,
                             [this](const QByteArray& line) { lines.push_back(line); });
            QObject::connect(connection, &LocalConnection::closed, [this] { ++closedCount; });
        });
    }

    // Connects a client and waits until the server has accepted it.
    LocalConnection* connectClient(LocalClient& client) {
        const size_t before = accepted.size();
        EXPECT_TRUE(client.connectTo(path, QDeadlineTimer(2000)));
        EXPECT_TRUE(waitUntil([&] { return accepted.size() > before; }));
        return accepted.size() > before ? accepted.back().data() : nullptr;
    }

    // Waits until the server side has read everything the client wrote so far.
    static bool drained(LocalConnection* connection) {
        return waitUntil([&] {
            int pending = 0;
            return !connection || connection->descriptor() < 0 ||
                   (::ioctl(connection->descriptor(), FIONREAD, &pending) == 0 && pending == 0);
        });
    }

    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/channel.sock");
    LocalServer server;
    std::vector<QPointer<LocalConnection>> accepted;
    std::vector<QByteArray> lines;
    int closedCount = 0;
};

mode_t modeOf(const QByteArray& path) {
    struct stat attributes {};
    return ::lstat(path.constData(), &attributes) == 0 ? attributes.st_mode : 0;
}

// A line counts once its newline is in, however the writes cut it; several lines in one read
// each arrive.
TEST_F(LocalChannelTest, LinesArriveWholeHoweverTheWritesCutThem) {
    struct Case {
        const char* label;
        std::vector<QByteArray> writes;  // each read by the server before the next is written
        std::vector<QByteArray> expected;
    };
    const Case cases[] = {
        {"one write", {"status\n"}, {"status"}},
        {"cut inside the line", {"{\"v\":1,", "\"command\":\"status\"}\n"}, {"{\"v\":1,\"command\":\"status\"}"}},
        {"cut before the newline", {"abc", "\n"}, {"abc"}},
        {"two lines, the second cut", {"one\ntw", "o\n"}, {"one", "two"}},
        {"three lines in one write", {"a\nb\nc\n"}, {"a", "b", "c"}},
        {"an empty line", {"\n"}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        lines.clear();
        LocalClient client;
        LocalConnection* connection = connectClient(client);
        ASSERT_NE(connection, nullptr);
        for (const QByteArray& chunk : c.writes) {
            ASSERT_TRUE(client.write(chunk, QDeadlineTimer(2000)));
            ASSERT_TRUE(drained(connection));
        }
        EXPECT_EQ(lines, c.expected);
        EXPECT_TRUE(connection->isOpen());
    }
}

// A line longer than the limit closes the connection, whether its newline came or not, and is
// never delivered; one at the limit is.
TEST_F(LocalChannelTest, ALineOverTheLimitClosesTheConnection) {
    const int limit = LocalConnection::kMaxLineBytes;
    struct Case {
        const char* label;
        QByteArray data;
        bool closes;
    };
    const Case cases[] = {
        {"at the limit, ended", QByteArray(limit, 'x') + '\n', false},
        {"over the limit, ended", QByteArray(limit + 1, 'x') + '\n', true},
        {"over the limit, never ended", QByteArray(limit + 1, 'x'), true},
        {"a short line, then one that never ends", "ok\n" + QByteArray(3 * limit, 'x'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        lines.clear();
        LocalClient client;
        QPointer<LocalConnection> connection = connectClient(client);
        ASSERT_TRUE(connection);
        bool closed = false;
        QObject scope;  // the connection may outlive this case
        QObject::connect(connection, &LocalConnection::closed, &scope, [&] { closed = true; });
        ASSERT_TRUE(client.write(c.data, QDeadlineTimer(2000)));
        if (c.closes) {
            ASSERT_TRUE(waitUntil([&] { return closed; }));
            EXPECT_FALSE(connection && connection->isOpen());
            // The client sees the end.
            EXPECT_EQ(client.readLine(QDeadlineTimer(2000)), std::nullopt);
            for (const QByteArray& line : lines) EXPECT_LE(line.size(), limit);
        } else {
            ASSERT_TRUE(drained(connection));
            EXPECT_EQ(lines, std::vector<QByteArray>{QByteArray(limit, 'x')});
            EXPECT_FALSE(closed);
        }
    }
}

// What does not fit the socket at once is written when it can be, and close() waits for it: the
// client reads all of a long answer, then the end. No SIGPIPE for a peer that is gone.
TEST_F(LocalChannelTest, WritesAreFinishedBeforeCloseAndAGonePeerEndsTheConnection) {
    LocalClient client;
    QPointer<LocalConnection> connection = connectClient(client);
    ASSERT_TRUE(connection);
    const QByteArray big = QByteArray(4 << 20, 'y') + '\n';  // far more than a socket buffer
    connection->send("first\n");
    connection->send(big);
    connection->close();
    EXPECT_EQ(closedCount, 0) << "closed before what was sent was written";
    std::vector<QByteArray> received;
    std::optional<QByteArray> line;
    ASSERT_TRUE(waitUntil([&] {
        while ((line = client.readLine(QDeadlineTimer(0)))) received.push_back(*line);
        return received.size() == 2;
    }));
    EXPECT_EQ(received[0], "first\n");
    EXPECT_EQ(received[1].size(), big.size());
    EXPECT_TRUE(waitUntil([&] { return closedCount == 1; }));
    EXPECT_EQ(client.readLine(QDeadlineTimer(2000)), std::nullopt);

    // A peer that went away: the next send ends the connection (a SIGPIPE would end the test).
    LocalClient gone;
    QPointer<LocalConnection> second = connectClient(gone);
    ASSERT_TRUE(second);
    EXPECT_NE(::fcntl(second->descriptor(), F_GETFD) & FD_CLOEXEC, 0);
    gone.close();
    second->send("anyone there?\n");
    EXPECT_TRUE(waitUntil([&] { return closedCount == 2; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second) << "a closed connection deletes itself";
}

// The socket file is the user's alone from the start, in a private folder as in a shared one;
// the staging folder does not stay behind, and closing removes the socket.
TEST(LocalServer, TheSocketFileIsTheUsersAlone) {
    QTemporaryDir dir;
    for (const mode_t folderMode : {mode_t{0700}, mode_t{01777}}) {
        SCOPED_TRACE(folderMode);
        const QString folder = dir.path() + QStringLiteral("/f%1").arg(folderMode, 0, 8);
        const QByteArray native = QFile::encodeName(folder);
        ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
        ASSERT_EQ(::chmod(native.constData(), folderMode), 0);
        const QString path = folder + QStringLiteral("/s.sock");
        {
            LocalServer server;
            ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
            const mode_t mode = modeOf(QFile::encodeName(path));
            EXPECT_TRUE(S_ISSOCK(mode));
            EXPECT_EQ(mode & 07777, 0600u);
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("s.sock")});
        }
        EXPECT_FALSE(QFile::exists(path)) << "the socket file outlived its server";
    }
}

// A socket file left by a copy that is gone (nothing listens on it any more) is replaced; while
// it is there, a client finds nobody.
TEST(LocalServer, AStaleSocketFileIsReplaced) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/stale.sock");
    const QByteArray native = QFile::encodeName(path);
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(S_ISSOCK(modeOf(native)));
    LocalClient before;
    EXPECT_FALSE(before.connectTo(path, QDeadlineTimer(2000)));

    LocalServer server;
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
    int connections = 0;
    QObject::connect(&server, &LocalServer::newConnection, [&](LocalConnection*) { ++connections; });
    LocalClient after;
    ASSERT_TRUE(after.connectTo(path, QDeadlineTimer(2000)));
    EXPECT_TRUE(waitUntil([&] { return connections == 1; }));
}

// The asking side never waits past its deadline: a server that takes the connection and never
// answers leaves it with nothing, while an answer already there is still read.
TEST_F(LocalChannelTest, AClientStopsAtItsDeadlineWhenNoAnswerComes) {
    LocalClient client;
    LocalConnection* connection = connectClient(client);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(client.write("status\n", QDeadlineTimer(2000)));
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));

    QDeadlineTimer expired(0);
    ASSERT_TRUE(expired.hasExpired());
    EXPECT_EQ(client.readLine(expired), std::nullopt);
    EXPECT_TRUE(client.isConnected()) << "a late answer is no reason to close";

    connection->send("answer\n");
    EXPECT_EQ(client.readLine(expired), QByteArray("answer\n"));

    // Nothing listens: no connection, at once.
    LocalClient nobody;
    EXPECT_FALSE(nobody.connectTo(dir.path() + QStringLiteral("/none.sock"), QDeadlineTimer(2000)));
}

}  // namespace
