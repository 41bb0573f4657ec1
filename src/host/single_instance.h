#pragma once

#include "host/local_channel.h"

#include <QObject>
#include <QString>
#include <memory>

// One running copy per user and application-data folder. The first copy holds a lock file in
// the folder and listens on a local socket; a later copy asks it to come to the front and exits,
// and the command line (quorvel --status, ...) asks it questions over the same socket.
//
// Only the user reaches the socket: it lives in a folder only the user can open (the runtime
// folder, $XDG_RUNTIME_DIR, when it is the user's alone; else the application-data folder, which
// is kept 0700), it is itself the user's alone, and a connection from a process of another user
// is closed unread.
namespace quorvel::host {

class InstanceLock;

// One connection to the running copy: lines in (requestReceived), lines out (send), close()
// once what was sent has been written; closed() when the other side went away, after which it
// deletes itself.
using InstanceConnection = LocalConnection;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, Secondary };

    // A request line is at most this long; a longer one closes the connection.
    static constexpr int kMaxLineBytes = LocalConnection::kMaxLineBytes;

    explicit SingleInstance(const QString& appDataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands over to the running copy. A lock left by a copy that no longer
    // runs is taken over. When the folder cannot be used at all, this copy runs as primary.
    Role acquire();

    // For the secondary: asks the running copy to show its main window. True when delivered.
    bool notifyPrimary(int attempts = 20);

    // The socket's full path.
    QString serverName() const { return m_serverName; }

    // The uid of the process at the other end of a connected local socket (its descriptor);
    // -1 when unknown.
    static long long peerUid(int socketDescriptor);

signals:
    // A later launch asked this copy to show itself.
    void activationRequested();
    // A request line (without its newline) from the command line; answered through
    // `connection`, which stays valid until its closed().
    void requestReceived(const QByteArray& line, quorvel::host::LocalConnection* connection);

private:
    void accept(LocalConnection* connection);

    QString m_folder;
    QString m_serverName;
    std::unique_ptr<InstanceLock> m_lock;
    LocalServer* m_server = nullptr;
};

}  // namespace quorvel::host
