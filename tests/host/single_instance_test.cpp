#include "host/single_instance.h"
#include "support/file_mode.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

using quorvel::host::InstanceConnection;
using quorvel::host::SingleInstance;
using quorvel::testing::fileMode;

namespace {

TEST(SingleInstance, ASecondCopyHandsOverToTheFirst) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/com.brenwick.quorvel");
    SingleInstance first(folder);
    ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&]() { ++activations; });

    // The lock belongs to the open lock file, not to the process: a second object in this
    // process finds it held just as a second process does.
    SingleInstance second(folder);
    EXPECT_EQ(second.acquire(), SingleInstance::Role::Secondary);
    ASSERT_TRUE(second.notifyPrimary(1));
    for (int i = 0; i < 200 && activations == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, ALockLeftByACrashedCopyDoesNotBlockTheNextStart) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/com.brenwick.quorvel");
    QDir().mkpath(folder);
    // A lock file naming a process that no longer exists.
    QFile lock(folder + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("999999\nquorvel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstance next(folder);
    EXPECT_EQ(next.acquire(), SingleInstance::Role::Primary);
}

// A copy in another process holds the lock until it ends, however it ends: after a clean end the
// lock file is gone, after a kill it is left behind and still does not block the next start.
TEST(SingleInstance, TheLockIsHeldUntilTheRunningCopyEndsHoweverItEnds) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "clean end");
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/com.brenwick.quorvel");
        const QString lockPath = folder + QStringLiteral("/instance.lock");
        int locked[2];
        int release[2];
        ASSERT_EQ(::pipe(locked), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(locked[0]);
            ::close(release[1]);
            int code = 0;
            {
                SingleInstance running(folder);
                if (running.acquire() != SingleInstance::Role::Primary) ::_exit(3);
                (void)::write(locked[1], "L", 1);
                char byte;
                (void)::read(release[0], &byte, 1);  // until the parent is done
                code = QFile::exists(lockPath) ? 0 : 4;
            }
            ::_exit(code);
        }
        ::close(locked[1]);
        ::close(release[0]);
        char byte = 0;
        ASSERT_EQ(::read(locked[0], &byte, 1), 1) << "the first copy did not start";

        {
            SingleInstance second(folder);
            EXPECT_EQ(second.acquire(), SingleInstance::Role::Secondary);
        }
        int status = 0;
        if (killed) ::kill(child, SIGKILL);
        ::close(release[1]);
        ::waitpid(child, &status, 0);
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status));
            EXPECT_TRUE(QFile::exists(lockPath));
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_FALSE(QFile::exists(lockPath));
        }

        SingleInstance next(folder);
        EXPECT_EQ(next.acquire(), SingleInstance::Role::Primary);
        ::close(locked[0]);
    }
}

// The lock is often the first thing made in a fresh home: its folders are the user's alone, as
// the state document's are, while a folder that was already there keeps its mode.
TEST(SingleInstance, TheFoldersMadeForTheLockArePrivate) {
    QTemporaryDir dir;
    const QString existing = dir.path() + QStringLiteral("/share");
    ASSERT_EQ(::mkdir(QFile::encodeName(existing).constData(), 0755), 0);
    const QString data = existing + QStringLiteral("/data");
    const QString folder = data + QStringLiteral("/com.brenwick.quorvel");
    SingleInstance instance(folder);
    ASSERT_EQ(instance.acquire(), SingleInstance::Role::Primary);
    EXPECT_EQ(fileMode(existing), 0755);
    EXPECT_EQ(fileMode(data), 0700);
    EXPECT_EQ(fileMode(folder), 0700);
}

TEST(SingleInstance, SeparateDataFoldersRunSideBySide) {
    QTemporaryDir a;
    QTemporaryDir b;
    SingleInstance first(a.path());
    SingleInstance second(b.path());
    EXPECT_NE(first.serverName(), second.serverName());
    EXPECT_EQ(first.acquire(), SingleInstance::Role::Primary);
    EXPECT_EQ(second.acquire(), SingleInstance::Role::Primary);
}

// XDG_RUNTIME_DIR for the life of the object.
class RuntimeDir {
public:
    explicit RuntimeDir(const QByteArray& path) : m_old(qgetenv("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", path);
    }
    ~RuntimeDir() { qputenv("XDG_RUNTIME_DIR", m_old); }

private:
    QByteArray m_old;
};

using quorvel::testing::waitUntil;

// The socket never sits in the shared temporary folder: it is in the runtime folder when that is
// the user's alone, else in the application-data folder (0700); and it is the user's alone.
TEST(SingleInstance, TheSocketLivesInAFolderOnlyTheUserCanOpen) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/data/com.brenwick.quorvel");
    const QString runtime = dir.path() + QStringLiteral("/runtime");
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    struct Case {
        const char* label;
        int runtimeMode;  // -1: XDG_RUNTIME_DIR unset
        QString expectedFolder;
    };
    const Case cases[] = {
        {"private runtime folder", 0700, runtime},
        {"runtime folder open to others", 0755, folder},
        {"no runtime folder", -1, folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.runtimeMode >= 0) ::chmod(QFile::encodeName(runtime).constData(), c.runtimeMode);
        RuntimeDir env(c.runtimeMode >= 0 ? QFile::encodeName(runtime) : QByteArray());
        SingleInstance instance(folder);
        ASSERT_EQ(instance.acquire(), SingleInstance::Role::Primary);
        const QString socket = instance.serverName();
        EXPECT_EQ(QFileInfo(socket).path(), c.expectedFolder);
        EXPECT_EQ(fileMode(QFileInfo(socket).path()), 0700);
        struct stat attributes {};
        ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &attributes), 0);
        EXPECT_TRUE(S_ISSOCK(attributes.st_mode));
        EXPECT_EQ(attributes.st_mode & 077, 0u);
        EXPECT_EQ(attributes.st_uid, ::geteuid());
    }
}

// Request lines reach the running copy's handler, which answers on the same connection; the
// plain "activate" of a second launch still brings the window forward.
TEST(SingleInstance, RequestLinesAreAnsweredOnTheirConnection) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/com.brenwick.quorvel");
    SingleInstance primary(folder);
    ASSERT_EQ(primary.acquire(), SingleInstance::Role::Primary);
    QList<QByteArray> received;
    QObject::connect(&primary, &SingleInstance::requestReceived,
                     [&](const QByteArray& line, InstanceConnection* connection) {
                         received << line;
                         connection->send("answer to " + line + "\n");
                         connection->close();
                     });
    int activations = 0;
    QObject::connect(&primary, &SingleInstance::activationRequested, [&]() { ++activations; });

    QLocalSocket client;
    client.connectToServer(primary.serverName());
    ASSERT_TRUE(client.waitForConnected(2000));
    // Split across writes: a line counts once it is whole.
    client.write("{\"v\":1,");
    client.flush();
    client.write("\"command\":\"status\"}\n");
    client.flush();
    ASSERT_TRUE(waitUntil([&]() { return client.canReadLine(); }));
    EXPECT_EQ(client.readLine(), "answer to {\"v\":1,\"command\":\"status\"}\n");
    EXPECT_EQ(received, QList<QByteArray>{"{\"v\":1,\"command\":\"status\"}"});
    EXPECT_TRUE(waitUntil([&]() { return client.state() == QLocalSocket::UnconnectedState; }));

    SingleInstance second(folder);
    ASSERT_EQ(second.acquire(), SingleInstance::Role::Secondary);
    ASSERT_TRUE(second.notifyPrimary(1));
    EXPECT_TRUE(waitUntil([&]() { return activations == 1; }));
    EXPECT_EQ(received.size(), 1);
}

// The uid of the process at the other end is read from the socket itself (SO_PEERCRED), so a
// connection of another user is known as such. Needs root to connect as another user.
TEST(SingleInstance, ThePeerUidIsTheConnectingProcesssOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString path = dir.path() + QStringLiteral("/open.sock");
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(server.listen(path));
    constexpr uid_t kNobody = 65534;
    const QByteArray native = QFile::encodeName(path);
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(release[1]);
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(4);
        char byte;
        (void)::read(release[0], &byte, 1);  // until the parent is done
        ::_exit(0);
    }
    ::close(release[0]);
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QLocalSocket* socket = server.nextPendingConnection();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(SingleInstance::peerUid(static_cast<int>(socket->socketDescriptor())),
              static_cast<long long>(kNobody));
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // And a connection of this user reads as this user.
    QLocalSocket own;
    own.connectToServer(path);
    ASSERT_TRUE(own.waitForConnected(2000));
    ASSERT_TRUE(server.waitForNewConnection(2000));
    EXPECT_EQ(SingleInstance::peerUid(
                  static_cast<int>(server.nextPendingConnection()->socketDescriptor())),
              static_cast<long long>(::geteuid()));
}

// Even with the folder and the socket opened to others by hand, another user's connection is
// closed unread: no activation, no request, no answer.
TEST(SingleInstance, AnotherUsersConnectionIsClosedUnread) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString folder = dir.path() + QStringLiteral("/com.brenwick.quorvel");
    RuntimeDir env(QByteArray{});
    SingleInstance primary(folder);
    ASSERT_EQ(primary.acquire(), SingleInstance::Role::Primary);
    int heard = 0;
    QObject::connect(&primary, &SingleInstance::activationRequested, [&]() { ++heard; });
    QObject::connect(&primary, &SingleInstance::requestReceived,
                     [&](const QByteArray&, InstanceConnection* connection) {
                         ++heard;
                         connection->send("answer\n");
                     });
    const QByteArray socketPath = QFile::encodeName(primary.serverName());
    ::chmod(QFile::encodeName(folder).constData(), 0711);
    ::chmod(socketPath.constData(), 0777);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(101);
        const char request[] = "activate\n{\"v\":1,\"command\":\"status\"}\n";
        (void)::write(fd, request, sizeof request - 1);
        // Whatever comes back before the other side closes.
        char buffer[64];
        ssize_t total = 0;
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) total += n;
        ::_exit(static_cast<int>(std::min<ssize_t>(total, 99)));
    }
    int status = 0;
    bool reaped = false;
    ASSERT_TRUE(waitUntil([&]() {
        reaped = reaped || ::waitpid(child, &status, WNOHANG) == child;
        return reaped;
    }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100/101: the child could not connect; else bytes read";
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);
}

// A data folder too deep for a socket's path, and no private runtime folder: the socket goes to
// the temporary folder (where a bare name put it), still the user's alone, and a second launch
// and the command line reach it there.
TEST(SingleInstance, ADataFolderTooDeepForASocketPathFallsBackToTheTemporaryFolder) {
    QTemporaryDir dir;
    const QString tmp = dir.path() + QStringLiteral("/tmp");
    ASSERT_EQ(::mkdir(QFile::encodeName(tmp).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);  // shared, as /tmp is
    const std::optional<QByteArray> oldTmp =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    qputenv("TMPDIR", QFile::encodeName(tmp));
    RuntimeDir env(QByteArray{});
    const QString folder = dir.path() + QLatin1Char('/') + QString(120, QLatin1Char('d')) +
                           QStringLiteral("/com.brenwick.quorvel");

    SingleInstance primary(folder);
    ASSERT_EQ(primary.acquire(), SingleInstance::Role::Primary);
    int activations = 0;
    QObject::connect(&primary, &SingleInstance::activationRequested, [&]() { ++activations; });
    const QString socket = primary.serverName();
    EXPECT_EQ(QFileInfo(socket).path(), tmp);
    struct stat attributes {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &attributes), 0);
    EXPECT_TRUE(S_ISSOCK(attributes.st_mode));
    EXPECT_EQ(attributes.st_mode & 077, 0u);

    SingleInstance second(folder);
    EXPECT_EQ(second.serverName(), socket);
    ASSERT_EQ(second.acquire(), SingleInstance::Role::Secondary);
    ASSERT_TRUE(second.notifyPrimary(1));
    EXPECT_TRUE(waitUntil([&]() { return activations == 1; }));
    if (oldTmp) {
        qputenv("TMPDIR", *oldTmp);
    } else {
        qunsetenv("TMPDIR");
    }
}

}  // namespace
