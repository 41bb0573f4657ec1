#pragma once

#include "host/module_loader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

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

inline constexpr char kNetworkModuleName[] = "quorvel-network";
inline constexpr char kNetworkModuleEntry[] = "quorvel_network_backend";

// What the module "quorvel-network" offers: clients on Qt Network (QtHttpClient).
struct NetworkBackend {
    std::unique_ptr<HttpClient> (*makeClient)() = nullptr;
};

// The HttpClient the application holds. Qt Network lives in the module "quorvel-network"
// (network_backend.h), loaded when the first request is sent: a day without an update check or a
// sign-up never maps it. Without the module each request fails, later, with an error text.
class LazyHttpClient final : public QObject, public HttpClient {
public:
    using Module = LazyModule<NetworkBackend>;
    // The module beside the executable.
    explicit LazyHttpClient(QObject* parent = nullptr);
    // The backend from `load`, asked for on the first request.
    explicit LazyHttpClient(Module::Load load, QObject* parent = nullptr);
    ~LazyHttpClient() override;

    RequestId send(HttpRequest request, std::function<void(HttpResponse)> done) override;
    void abort(RequestId id) override;

    // Whether the module has been asked for yet (by a first request).
    bool isLoaded() const { return m_module.isLoaded(); }

private:
    Module m_module;
    // The module's client, made by the first request; none when the module is missing.
    std::unique_ptr<HttpClient> m_client;
    // Without the module: the requests whose failure is still to be reported.
    RequestId m_nextId = 1;
    std::map<RequestId, std::function<void(HttpResponse)>> m_failing;
};

}  // namespace quorvel::host
