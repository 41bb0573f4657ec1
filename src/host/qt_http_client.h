#pragma once

#include "host/http_client.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// Built into the module "quorvel-network" (the only part of Quorvel that links Qt Network); the
// application reaches it through LazyHttpClient, the tests link it directly.
namespace quorvel::host {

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

// The module's entry: what it offers.
const NetworkBackend* networkBackend();

}  // namespace quorvel::host
