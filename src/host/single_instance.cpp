#include "host/single_instance.h"

#include "host/file_store.h"
#include "host/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace quorvel::host {

namespace {
constexpr char kActivate[] = "activate\n";
}

SingleInstance::SingleInstance(const QString& appDataFolder, QObject* parent)
    : QObject(parent), m_folder(appDataFolder) {
    const QByteArray key = QCryptographicHash::hash(QDir::cleanPath(m_folder).toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(24);
    m_serverName = QStringLiteral("quorvel-") + QString::fromLatin1(key);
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
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket]() {
                const QByteArray data = socket->readAll();
                if (data.contains("activate")) emit activationRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return Role::Primary;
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
