#include "host/single_instance.h"

#include "host/file_store.h"
#include "host/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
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

InstanceConnection::InstanceConnection(QLocalSocket* socket, QObject* parent)
    : QObject(parent), m_socket(socket) {
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::disconnected, this, [this]() {
        emit closed();
        deleteLater();
    });
}

void InstanceConnection::send(const QByteArray& line) {
    if (m_socket->state() != QLocalSocket::ConnectedState) return;
    m_socket->write(line);
    m_socket->flush();
}

void InstanceConnection::close() {
    m_socket->disconnectFromServer();
}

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
    // Neither fits (a very deep data folder): Qt's own place, the socket still the user's alone.
    m_serverName = name;
}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();
}

SingleInstance::Role SingleInstance::acquire() {
    if (m_folder.isEmpty() || !FileStore::createPrivateFolder(m_folder)) {
        qCWarning(lcApp) << "application-data folder unavailable; running without instance lock";
        return Role::Primary;
    }
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/instance.lock"));
    // A lock is never considered stale by age; a lock whose process has gone is (QLockFile
    // checks the owning process).
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) return Role::Secondary;
        qCWarning(lcApp) << "instance lock unavailable; running without it:" << m_lock->error();
        m_lock.reset();
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcApp).noquote() << "instance hand-over channel unavailable:"
                                   << m_server->errorString();
        return Role::Primary;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) accept(socket);
    });
    return Role::Primary;
}

long long SingleInstance::peerUid(const QLocalSocket& socket) {
#if defined(Q_OS_LINUX)
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                     &credentials, &length) != 0) {
        return -1;
    }
    return credentials.uid;
#else
    Q_UNUSED(socket);
    return -1;
#endif
}

void SingleInstance::accept(QLocalSocket* socket) {
#if defined(Q_OS_LINUX)
    const long long uid = peerUid(*socket);
    if (uid != static_cast<long long>(::geteuid())) {
        qCWarning(lcApp) << "refused a connection to the instance channel from uid" << uid;
        socket->abort();
        socket->deleteLater();
        return;
    }
#endif
    auto* connection = new InstanceConnection(socket, this);
    connect(socket, &QLocalSocket::readyRead, connection, [this, socket, connection]() {
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine(kMaxLineBytes + 1).trimmed();
            if (line == "activate") {
                emit activationRequested();
                connection->close();
                return;
            }
            if (!line.isEmpty()) emit requestReceived(line, connection);
        }
        // A line that never ends is not a request.
        if (socket->bytesAvailable() > kMaxLineBytes) socket->abort();
    });
}

bool SingleInstance::notifyPrimary(int attempts) {
    for (int i = 0; i < attempts; ++i) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (sent) return true;
        }
        // The running copy may still be starting up.
        QThread::msleep(100);
    }
    return false;
}

}  // namespace quorvel::host
