#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The HTTP seam: one request out, one answer back, asynchronously. The newsletter sign-up and
// the update check talk to the vendor's services through it; tests point it at a loopback server.
namespace quorvel::host {

struct HttpRequest {
    QByteArray method = "GET";  // GET, HEAD, POST
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Follows redirects that don't lower security (no https to http), up to Qt's limit.
    bool followRedirects = true;
    // Always asks the network, never a cache, and keeps nothing.
    bool bypassCache = false;
    // The answer's status and address are all that is wanted: the body is not read, and the
    // transfer stops as soon as the last response's headers are in.
    bool headersOnly = false;
};

struct HttpResponse {
    int status = 0;  // 0 when no HTTP answer arrived
    QByteArray body;
    QUrl finalUrl;  // after redirects
    // Why the request could not complete (no connection, too many redirects, ...). Empty for any
    // HTTP answer, 4xx and 5xx included.
    QString error;
};

class HttpClient {
public:
    using RequestId = quint64;
    // A request that receives nothing for this long fails.
    static constexpr int kTransferTimeoutMs = 30'000;
    virtual ~HttpClient() = default;
    // Sends `request`; `done` runs exactly once, later, on the calling thread, unless abort()
    // came first. Ids are never 0.
    virtual RequestId send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
    // Stops a request; its `done` is never called. Unknown or finished ids are ignored.
    virtual void abort(RequestId id) = 0;
};

// HttpClient on QNetworkAccessManager. A request goes out on the next turn of the event loop, so
// one aborted before that never reaches the network. Requests still running when it is destroyed
// are aborted without calling their `done`.
class QtHttpClient final : public QObject, public HttpClient {
public:
    explicit QtHttpClient(QObject* parent = nullptr);
    ~QtHttpClient() override;

    RequestId send(HttpRequest request, std::function<void(HttpResponse)> done) override;
    void abort(RequestId id) override;

private:
    QNetworkAccessManager& manager();
    void start(RequestId id);
    void finish(RequestId id);
    void finishWithHeaders(RequestId id);

    struct Pending {
        // None until the request has gone out.
        QNetworkReply* reply = nullptr;
        std::function<void(HttpResponse)> done;
        HttpRequest request;  // what start() sends
    };

    QNetworkAccessManager* m_manager = nullptr;  // made by the first request
    RequestId m_nextId = 1;
    std::map<RequestId, Pending> m_pending;
};

}  // namespace quorvel::host
