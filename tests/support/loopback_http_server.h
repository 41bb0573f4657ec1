#pragma once

#include "support/wait_until.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace quorvel::testing {

// What the server answers to one request.
struct CannedResponse {
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    CannedResponse(int status = 200, Headers headers = {}, QByteArray body = {})
        : status(status), headers(std::move(headers)), body(std::move(body)) {}

    int status;
    // Sent as given; Content-Length is added unless one is given here.
    Headers headers;
    QByteArray body;  // never sent for HEAD, 204 and 304; its length still is for HEAD
    // Reads the request and never answers; the connection stays open until the client drops it.
    bool hold = false;
    // When set, only this many bytes of the body go out (its whole length is still announced)
    // and the rest is held back: the transfer cannot end until the client drops it.
    std::optional<qsizetype> bodySentBeforeHolding;

    static CannedResponse redirect(int status, const QByteArray& location) {
        return {status, {{"Location", location}}};
    }
    static CannedResponse held() {
        CannedResponse response;
        response.hold = true;
        return response;
    }
};

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // the request line's target: path and query
    std::vector<std::pair<QByteArray, QByteArray>> headers;  // in order, names as sent
    QByteArray body;
    int connection = 0;  // which connection carried it: 1 for the first one accepted

    // The first header of that name, compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QByteArray path() const;  // the target without its query
};

// A small HTTP/1.1 server on 127.0.0.1 with a free port, for tests of code that talks HTTP.
// Each request gets the canned response set for its method and path, else the one set for its
// path, else 404. Request bodies are read by Content-Length (no chunked encoding); connections
// stay open for further requests. Every request is recorded.
class LoopbackHttpServer final : public QObject {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString& path = QStringLiteral("/")) const;

    // For every method on `path` ("/a/b", query ignored unless given).
    void setResponse(const QByteArray& path, CannedResponse response);
    // For one method only; it takes precedence over the one for every method.
    void setResponse(const QByteArray& method, const QByteArray& path, CannedResponse response);

    const std::vector<RecordedRequest>& requests() const { return m_requests; }
    // Connections that the client closed (an abort closes the request's connection).
    int closedConnections() const { return m_closedConnections; }
    bool waitForRequests(int count, int ms = 20000) const {
        return waitUntil([&] { return static_cast<int>(m_requests.size()) >= count; }, ms);
    }

    // An address on 127.0.0.1 where nothing listens: its port was free a moment ago.
    static QUrl closedPortUrl(const QString& path = QStringLiteral("/"));

private:
    void accept();
    void read(QTcpSocket* socket);
    // Takes one whole request off the front of `buffer`; false while it is incomplete.
    bool takeRequest(QByteArray& buffer, RecordedRequest& request);
    const CannedResponse& responseFor(const RecordedRequest& request) const;
    void answer(QTcpSocket* socket, const RecordedRequest& request, const CannedResponse& response);

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    std::map<std::pair<QByteArray, QByteArray>, CannedResponse> m_responses;  // (method, path)
    std::vector<RecordedRequest> m_requests;
    int m_closedConnections = 0;
    int m_acceptedConnections = 0;
};

}  // namespace quorvel::testing
