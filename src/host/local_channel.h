#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <optional>

class QSocketNotifier;

// A line channel over a Unix-domain socket, on plain POSIX sockets: the listening side lives in
// the event loop (QSocketNotifier), the asking side (the command line) blocks with deadlines.
// Lines end with '\n'; one longer than kMaxLineBytes closes the connection.
namespace quorvel::host {

// One accepted connection: lines in (lineReceived), lines out (send). Writes that the socket
// cannot take at once are kept and finished when it is writable.
class LocalConnection : public QObject {
    Q_OBJECT
public:
    // A line (without its newline) is at most this long; a longer one closes the connection.
    static constexpr int kMaxLineBytes = 4096;

    // Takes `fd`, a connected stream socket, and makes it non-blocking.
    explicit LocalConnection(int fd, QObject* parent = nullptr);
    ~LocalConnection() override;

    // The socket, for asking about its peer; -1 once closed.
    int descriptor() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    // Writes one line (newline included) after what was sent before.
    void send(const QByteArray& line);
    // Closes once what was sent has been written; reads nothing more.
    void close();
    // Closes now, dropping what was not written.
    void abort();

signals:
    // One line, without its newline. The handler may send, close or abort.
    void lineReceived(const QByteArray& line);
    // The connection is closed (by either side); it deletes itself afterwards.
    void closed();

private:
    void readAvailable();
    void writePending();
    void finish();

    int m_fd;
    bool m_closing = false;
    QByteArray m_in;
    QByteArray m_out;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
};

// The listening side. The socket file is the user's alone (0600) from the moment it appears:
// it is made in a private folder beside `path` and moved into place, replacing any file left
// there by a copy that is gone.
class LocalServer : public QObject {
    Q_OBJECT
public:
    explicit LocalServer(QObject* parent = nullptr);
    // Stops listening and removes the socket file.
    ~LocalServer() override;

    bool listen(const QString& path);
    bool isListening() const { return m_fd >= 0; }
    // Why listen() failed.
    QString errorString() const { return m_error; }
    void close();

signals:
    // A new connection, a child of the server, nothing read from it yet: the receiver looks at
    // its peer and keeps it or aborts it.
    void newConnection(quorvel::host::LocalConnection* connection);

private:
    void acceptPending();

    int m_fd = -1;
    QString m_path;
    QString m_error;
    QSocketNotifier* m_notifier = nullptr;
};

// The asking side, blocking, each step bounded by a deadline. Never raises SIGPIPE.
class LocalClient {
public:
    LocalClient() = default;
    ~LocalClient();
    LocalClient(const LocalClient&) = delete;
    LocalClient& operator=(const LocalClient&) = delete;

    // False when nothing listens at `path` or the deadline passed first.
    bool connectTo(const QString& path, QDeadlineTimer deadline);
    // True when all of `data` was handed to the socket before the deadline.
    bool write(const QByteArray& data, QDeadlineTimer deadline);
    // The next line, newline included, read before the deadline (an expired one still takes
    // what has already arrived); none when the deadline passed or the other side closed before
    // a whole line.
    std::optional<QByteArray> readLine(QDeadlineTimer deadline);
    void close();
    bool isConnected() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    QByteArray m_in;
};

}  // namespace quorvel::host
