#include "host/local_channel.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel::host {

namespace {

// The longest path a socket address holds, without its terminating zero.
constexpr qsizetype kMaxPathBytes = sizeof(sockaddr_un::sun_path) - 1;

bool makeAddress(const QByteArray& path, sockaddr_un& address) {
    if (path.isEmpty() || path.size() > kMaxPathBytes) return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

QString systemError(const char* step) {
    return QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Milliseconds left for poll(): -1 for no deadline, 0 once it has passed.
int pollTimeout(const QDeadlineTimer& deadline) {
    if (deadline.isForever()) return -1;
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, pollTimeout(deadline));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

void closeDescriptor(int fd) {
    // Linux closes the descriptor even when close() is interrupted: never retried.
    ::close(fd);
}

}  // namespace

// ---- LocalConnection ----

LocalConnection::LocalConnection(int fd, QObject* parent) : QObject(parent), m_fd(fd) {
    const int flags = ::fcntl(m_fd, F_GETFL);
    ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &LocalConnection::readAvailable);
}

LocalConnection::~LocalConnection() {
    if (m_fd < 0) return;
    // The notifiers go before the descriptor, which the system may hand out again at once.
    delete m_readNotifier;
    delete m_writeNotifier;
    closeDescriptor(m_fd);
}

void LocalConnection::send(const QByteArray& line) {
    if (m_fd < 0 || m_closing) return;
    m_out += line;
    writePending();
}

void LocalConnection::close() {
    if (m_fd < 0 || m_closing) return;
    m_closing = true;
    m_in.clear();
    m_readNotifier->setEnabled(false);
    writePending();
}

void LocalConnection::abort() {
    m_out.clear();
    finish();
}

void LocalConnection::readAvailable() {
    if (m_fd < 0 || m_closing) return;
    char buffer[4096];
    ssize_t received;
    do {
        received = ::recv(m_fd, buffer, sizeof buffer, 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) abort();
        return;
    }
    if (received == 0) {  // the other side closed
        finish();
        return;
    }
    m_in.append(buffer, received);

    qsizetype start = 0;
    for (;;) {
        const qsizetype end = m_in.indexOf('\n', start);
        if (end < 0) break;
        if (end - start > kMaxLineBytes) {
            abort();
            return;
        }
        const QByteArray line = m_in.mid(start, end - start);
        start = end + 1;
        emit lineReceived(line);
        // The handler may have closed this connection; it is deleted only later.
        if (m_fd < 0 || m_closing) return;
    }
    m_in.remove(0, start);
    // A line that never ends is not a request.
    if (m_in.size() > kMaxLineBytes) abort();
}

void LocalConnection::writePending() {
    while (!m_out.isEmpty()) {
        const ssize_t sent = ::send(m_fd, m_out.constData(), static_cast<size_t>(m_out.size()),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            abort();  // the other side is gone
            return;
        }
        m_out.remove(0, sent);
    }
    if (m_out.isEmpty()) {
        if (m_writeNotifier) m_writeNotifier->setEnabled(false);
        if (m_closing) finish();
        return;
    }
    if (!m_writeNotifier) {
        m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
        connect(m_writeNotifier, &QSocketNotifier::activated, this, &LocalConnection::writePending);
    }
    m_writeNotifier->setEnabled(true);
}

void LocalConnection::finish() {
    if (m_fd < 0) return;
    // This may run inside a notifier's own signal: each is switched off (which takes it out of
    // the event loop) and deleted later, before the descriptor is closed.
    for (QSocketNotifier** notifier : {&m_readNotifier, &m_writeNotifier}) {
        if (!*notifier) continue;
        (*notifier)->setEnabled(false);
        (*notifier)->deleteLater();
        *notifier = nullptr;
    }
    closeDescriptor(m_fd);
    m_fd = -1;
    m_in.clear();
    m_out.clear();
    emit closed();
    deleteLater();
}

// ---- LocalServer ----

LocalServer::LocalServer(QObject* parent) : QObject(parent) {}

LocalServer::~LocalServer() {
    close();
}

bool LocalServer::listen(const QString& path) {
    close();
    const QByteArray target = QFile::encodeName(path);
    sockaddr_un address{};
    if (!makeAddress(target, address)) {
        m_error = QStringLiteral("the socket path is too long: ") + path;
        return false;
    }
    // Bound in a folder only this user can open, made 0600 there, then moved into place: the
    // socket is never reachable by others, even in a shared folder, and a file a gone copy left
    // at `path` is replaced in one step.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.quorvel-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        m_error = systemError("mkdtemp");
        return false;
    }
    const QByteArray staging = folder + "/s";
    sockaddr_un stagingAddress{};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0;
    if (!ok) m_error = systemError("socket");
    if (ok && !makeAddress(staging, stagingAddress)) {
        m_error = QStringLiteral("the socket path is too long: ") + QFile::decodeName(staging);
        ok = false;
    }
    if (ok && ::bind(fd, reinterpret_cast<const sockaddr*>(&stagingAddress), sizeof stagingAddress) != 0) {
        m_error = systemError("bind");
        ok = false;
    }
    if (ok && ::chmod(staging.constData(), 0600) != 0) {
        m_error = systemError("chmod");
        ok = false;
    }
    if (ok && ::listen(fd, SOMAXCONN) != 0) {
        m_error = systemError("listen");
        ok = false;
    }
    if (ok && ::rename(staging.constData(), target.constData()) != 0) {
        m_error = systemError("rename");
        ok = false;
    }
    if (!ok) {
        if (fd >= 0) closeDescriptor(fd);
        ::unlink(staging.constData());
    }
    ::rmdir(folder.constData());
    if (!ok) return false;

    m_fd = fd;
    m_path = path;
    m_error.clear();
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalServer::acceptPending);
    return true;
}

void LocalServer::close() {
    if (m_fd < 0) return;
    delete m_notifier;  // before the descriptor
    m_notifier = nullptr;
    closeDescriptor(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
}

void LocalServer::acceptPending() {
    while (m_fd >= 0) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none left (EAGAIN), or none can be taken now
        }
        emit newConnection(new LocalConnection(fd, this));
    }
}

// ---- LocalClient ----

LocalClient::~LocalClient() {
    close();
}

void LocalClient::close() {
    if (m_fd >= 0) closeDescriptor(m_fd);
    m_fd = -1;
    m_in.clear();
}

bool LocalClient::connectTo(const QString& path, QDeadlineTimer deadline) {
    close();
    sockaddr_un address{};
    if (!makeAddress(QFile::encodeName(path), address)) return false;
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    for (;;) {
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return true;
        }
        if (errno == EINTR) continue;
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t length = sizeof error;
            if (waitFor(m_fd, POLLOUT, deadline) &&
                ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                return true;
            }
            break;
        }
        // A full backlog: the running copy is busy (or starting); asked again shortly.
        if (errno == EAGAIN && !deadline.hasExpired()) {
            QThread::msleep(static_cast<unsigned long>(
                std::clamp<qint64>(deadline.isForever() ? 10 : deadline.remainingTime(), 1, 10)));
            continue;
        }
        break;  // nothing listens there
    }
    close();
    return false;
}

bool LocalClient::write(const QByteArray& data, QDeadlineTimer deadline) {
    qsizetype done = 0;
    while (m_fd >= 0 && done < data.size()) {
        const ssize_t sent = ::send(m_fd, data.constData() + done,
                                    static_cast<size_t>(data.size() - done), MSG_NOSIGNAL);
        if (sent >= 0) {
            done += sent;
            continue;
        }
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_fd, POLLOUT, deadline)) continue;
        return false;
    }
    return m_fd >= 0;
}

std::optional<QByteArray> LocalClient::readLine(QDeadlineTimer deadline) {
    for (;;) {
        const qsizetype end = m_in.indexOf('\n');
        if (end >= 0) {
            QByteArray line = m_in.left(end + 1);
            m_in.remove(0, end + 1);
            return line;
        }
        if (m_fd < 0 || !waitFor(m_fd, POLLIN, deadline)) return std::nullopt;
        char buffer[4096];
        const ssize_t received = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (received > 0) {
            m_in.append(buffer, received);
        } else if (received == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            close();  // the other side closed (or failed) before a whole line
            return std::nullopt;
        }
    }
}

}  // namespace quorvel::host
