/*
 * Accepts loopback TCP connections and appends each socket's bytes to its own buffer. Each
 * complete request is then cut off the front of that buffer, recorded, and matched to a canned
 * response. The response is written back unless it is marked to hold. Sockets are detached from
 * the listening server, and each stays tracked in the buffer map until it disconnects or the
 * server is destroyed.
 */
#include "support/loopback_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace quorvel::testing {

namespace {

// Codes not in the table get the generic phrase, so 418 is sent as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status) {
    static const std::map<int, QByteArray> phrases = {
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {409, "Conflict"},
        {422, "Unprocessable Content"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
    };
    const auto it = phrases.find(status);
    return it == phrases.end() ? QByteArray("Status") : it->second;
}

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

// A linear scan that ignores case. The first matching header wins.
Headers::const_iterator findHeader(const Headers& headers, const QByteArray& name) {
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) return it;
    }
    return headers.end();
}

}  // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const {
    const auto it = findHeader(headers, name);
    return it == headers.end() ? QByteArray() : it->second;
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    return findHeader(headers, name) != headers.end();
}

// "/a?b=1" gives "/a". A target without '?' is returned whole.
QByteArray RecordedRequest::path() const {
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

// Port 0 lets the operating system pick a free port. If listening fails, isListening() reports
// false.
LoopbackHttpServer::LoopbackHttpServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    m_server.listen(QHostAddress::LocalHost, 0);
}

// The socket's signals are disconnected first, so aborting does not run the disconnected handler.
// That handler would erase from the map being iterated here and schedule a second deletion.
LoopbackHttpServer::~LoopbackHttpServer() {
    for (auto& [socket, buffer] : m_buffers) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

// An empty method in the key means any method.
void LoopbackHttpServer::setResponse(const QByteArray& path, CannedResponse response) {
    m_responses[{QByteArray(), path}] = std::move(response);
}

void LoopbackHttpServer::setResponse(const QByteArray& method, const QByteArray& path,
                                     CannedResponse response) {
    // The method is stored in upper case to match responseFor, which upper-cases the request's
    // method, so "get" and "GET" are the same.
    m_responses[{method.toUpper(), path}] = std::move(response);
}

QUrl LoopbackHttpServer::closedPortUrl(const QString& path) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

// Clearing the parent keeps the server from owning the socket. The map entry creates its empty
// buffer. Connections are numbered 1, 2, … in accept order. Any bytes already waiting are read at
// once rather than left until the next readyRead.
void LoopbackHttpServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(nullptr);
        m_buffers[socket];
        socket->setProperty("connection", ++m_acceptedConnections);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.erase(socket);
            ++m_closedConnections;
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0) read(socket);
    }
}

// A socket that has already left the map is ignored. The loop handles several pipelined requests
// arriving together. A held request is still recorded.
void LoopbackHttpServer::read(QTcpSocket* socket) {
    const auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) return;
    it->second += socket->readAll();
    RecordedRequest request;
    while (takeRequest(it->second, request)) {
        request.connection = socket->property("connection").toInt();
        m_requests.push_back(request);
        const CannedResponse& response = responseFor(request);
        if (!response.hold) answer(socket, request, response);
    }
}

// Lines are split on '\n' and trimmed, which removes the '\r'. "GET /a?x=1 HTTP/1.1" gives method
// "GET" and target "/a?x=1". A missing Content-Length reads as 0. With the blank line at index 40
// and Content-Length 5, the body starts at 44. The request is taken only once 49 bytes are
// buffered, and those 49 are then removed. An incomplete body leaves the buffer untouched so it is
// parsed again next time.
bool LoopbackHttpServer::takeRequest(QByteArray& buffer, RecordedRequest& request) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request = RecordedRequest{};
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        request.headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    const qsizetype bodyStart = headEnd + 4;
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (buffer.size() - bodyStart < length) return false;
    request.body = buffer.mid(bodyStart, length);
    buffer.remove(0, bodyStart + length);
    return true;
}

// Keys are tried as method and target, method and path, any method and target, then any method and
// path. For example, "GET /a?x=1" with only setResponse("/a") matches the fourth key. The 404 is
// static so the returned reference outlives the call.
const CannedResponse& LoopbackHttpServer::responseFor(const RecordedRequest& request) const {
    static const CannedResponse notFound{404};
    const QByteArray method = request.method.toUpper();
    for (const auto& key :
         {std::pair{method, request.target}, std::pair{method, request.path()},
          std::pair{QByteArray(), request.target}, std::pair{QByteArray(), request.path()}}) {
        const auto it = m_responses.find(key);
        if (it != m_responses.end()) return it->second;
    }
    return notFound;
}

// Content-Length is computed from the whole body even when only part of it is sent. For example, a
// 10-byte body with bodySentBeforeHolding of 4 announces 10 and writes 4. HEAD still announces the
// length but gets no body. 204 and 304 get neither.
void LoopbackHttpServer::answer(QTcpSocket* socket, const RecordedRequest& request,
                                const CannedResponse& response) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    const bool noBody = response.status == 204 || response.status == 304;
    if (findHeader(response.headers, "Content-Length") == response.headers.end() && !noBody) {
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    out += "\r\n";
    if (request.method.toUpper() != "HEAD" && !noBody) {
        out += response.bodySentBeforeHolding ? response.body.left(*response.bodySentBeforeHolding)
                                              : response.body;
    }
    socket->write(out);
}

}  // namespace quorvel::testing
