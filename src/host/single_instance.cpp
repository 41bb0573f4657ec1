#include "host/single_instance.h"

#include "host/file_store.h"
#include "host/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace quorvel::host {

namespace {
constexpr char kActivate[] = "activate\n";
// A socket's path must fit in sockaddr_un (108 bytes with its terminating zero).
constexpr int kMaxSocketPathBytes = 107;

// The runtime folder when it is a folder of this user that nobody else may open.
QString privateRuntimeFolder() {
#if defined(Q_OS_UNIX)
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !runtime.startsWith('/')) return {};
    struct stat attributes {};
    if (::stat(runtime.constData(), &attributes) != 0 || !S_ISDIR(attributes.st_mode) ||
        attributes.st_uid != ::geteuid() || (attributes.st_mode & 077) != 0) {
        return {};
    }
    return QDir::cleanPath(QFile::decodeName(runtime));
#else
    return {};
#endif
}
}  // namespace

// The lock that makes a copy the running one: an advisory lock (flock) on a file in the
// application-data folder. The system gives it back when its process ends, however it ends, so a
// lock left by a crashed copy never blocks the next start. Nothing in the file has to survive a
// crash, so nothing is synced to disk: a sync there held up every start, by up to tens of
// milliseconds on a busy disk. The file is removed when the lock is given back; a copy that
// locked a file being removed meanwhile tries again on the file then at the path.
class InstanceLock {
public:
    enum class Result { Locked, HeldByAnother, Failed };

    explicit InstanceLock(const QString& path) : m_path(QFile::encodeName(path)) {}
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    ~InstanceLock() {
#if defined(Q_OS_UNIX)
        if (m_fd < 0) return;
        // Removed while still held, so a copy waiting on this file sees it gone.
        ::unlink(m_path.constData());
        ::close(m_fd);
#endif
    }

    Result tryLock() {
#if defined(Q_OS_UNIX)
        constexpr int kAttempts = 5;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) return fail(errno);
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                ::close(fd);
                return error == EWOULDBLOCK ? Result::HeldByAnother : fail(error);
            }
            struct stat locked {};
            struct stat atPath {};
            if (::fstat(fd, &locked) == 0 && ::stat(m_path.constData(), &atPath) == 0 &&
                locked.st_dev == atPath.st_dev && locked.st_ino == atPath.st_ino) {
                // For a person looking at the folder: which process holds it.
                const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
                if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.constData(), pid.size()) < 0) {
                    qCDebug(lcApp) << "could not note the process in the instance lock";
                }
                m_fd = fd;
                return Result::Locked;
            }
            ::close(fd);
        }
        m_error = QStringLiteral("the lock file keeps being replaced");
#else
        m_error = QStringLiteral("not supported on this system");
#endif
        return Result::Failed;
    }

    QString errorString() const {
        return m_error;
    }

private:
    Result fail(int error) {
        m_error = QString::fromLocal8Bit(std::strerror(error));
        return Result::Failed;
    }

    QByteArray m_path;
    QString m_error;
    int m_fd = -1;
};

SingleInstance::SingleInstance(const QString& appDataFolder, QObject* parent)
    : QObject(parent), m_folder(appDataFolder) {
    const QByteArray key = QCryptographicHash::hash(QDir::cleanPath(m_folder).toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(24);
    const QString name = QStringLiteral("quorvel-") + QString::fromLatin1(key);
    // A bare name would put the socket in the shared temporary folder; a full path keeps it in
    // a folder of the user's own.
    for (const QString& folder : {privateRuntimeFolder(), QDir::cleanPath(m_folder)}) {
        if (folder.isEmpty() || m_folder.isEmpty()) continue;
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".sock");
        if (QFile::encodeName(path).size() <= kMaxSocketPathBytes) {
            m_serverName = path;
            return;
        }
    }
    // Neither fits (a very deep data folder): the temporary folder, the socket still the user's
    // alone.
    m_serverName = QDir::tempPath() + QLatin1Char('/') + name;
}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();
}

SingleInstance::Role SingleInstance::acquire() {
    if (m_folder.isEmpty() || !FileStore::createPrivateFolder(m_folder)) {
        qCWarning(lcApp) << "application-data folder unavailable; running without instance lock";
        return Role::Primary;
    }
    m_lock = std::make_unique<InstanceLock>(m_folder + QStringLiteral("/instance.lock"));
    switch (m_lock->tryLock()) {
        case InstanceLock::Result::Locked:
            break;
        case InstanceLock::Result::HeldByAnother:
            m_lock.reset();
            return Role::Secondary;
        case InstanceLock::Result::Failed:
            qCWarning(lcApp).noquote()
                << "instance lock unavailable; running without it:" << m_lock->errorString();
            m_lock.reset();
            break;
    }

    // The lock is ours: a socket file still there was left by a copy that is gone, and listening
    // replaces it.
    m_server = new LocalServer(this);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcApp).noquote() << "instance hand-over channel unavailable:"
                                   << m_server->errorString();
        return Role::Primary;
    }
    connect(m_server, &LocalServer::newConnection, this, &SingleInstance::accept);
    return Role::Primary;
}

long long SingleInstance::peerUid(int socketDescriptor) {
#if defined(Q_OS_LINUX)
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (socketDescriptor < 0 || ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED,
                                             &credentials, &length) != 0) {
        return -1;
    }
    return credentials.uid;
#else
    Q_UNUSED(socketDescriptor);
    return -1;
#endif
}

void SingleInstance::accept(LocalConnection* connection) {
#if defined(Q_OS_LINUX)
    // Before anything is read: another user's process gets nothing.
    const long long uid = peerUid(connection->descriptor());
    if (uid != static_cast<long long>(::geteuid())) {
        qCWarning(lcApp) << "refused a connection to the instance channel from uid" << uid;
        connection->abort();
        return;
    }
#endif
    connect(connection, &LocalConnection::lineReceived, this,
            [this, connection](const QByteArray& received) {
                const QByteArray line = received.trimmed();
                if (line == "activate") {
                    emit activationRequested();
                    connection->close();
                    return;
                }
                if (!line.isEmpty()) emit requestReceived(line, connection);
            });
}

bool SingleInstance::notifyPrimary(int attempts) {
    for (int i = 0; i < attempts; ++i) {
        LocalClient client;
        if (client.connectTo(m_serverName, QDeadlineTimer(500)) &&
            client.write(QByteArray(kActivate), QDeadlineTimer(1000))) {
            return true;
        }
        // The running copy may still be starting up.
        QThread::msleep(100);
    }
    return false;
}

}  // namespace quorvel::host
