#include "host/http_client.h"

#include <QMetaObject>

namespace quorvel::host {

namespace {
const NetworkBackend* loadNetworkModule() {
    return loadBackend<NetworkBackend>(QString::fromLatin1(kNetworkModuleName), kNetworkModuleEntry);
}
}  // namespace

LazyHttpClient::LazyHttpClient(QObject* parent) : LazyHttpClient(&loadNetworkModule, parent) {}

LazyHttpClient::LazyHttpClient(Module::Load load, QObject* parent)
    : QObject(parent), m_module(std::move(load)) {}

// The module's client goes first: its requests are aborted without their `done`.
LazyHttpClient::~LazyHttpClient() = default;

HttpClient::RequestId LazyHttpClient::send(HttpRequest request,
                                           std::function<void(HttpResponse)> done) {
    if (!m_module.isLoaded()) {
        const NetworkBackend* backend = m_module.get();
        if (backend && backend->makeClient) m_client = backend->makeClient();
    }
    if (m_client) return m_client->send(std::move(request), std::move(done));

    // No network: the request fails as one that found no connection would, on a later turn of
    // the event loop as the interface promises.
    const RequestId id = m_nextId++;
    m_failing.emplace(id, std::move(done));
    QMetaObject::invokeMethod(
        this,
        [this, id, url = request.url] {
            const auto it = m_failing.find(id);
            if (it == m_failing.end()) return;
            const std::function<void(HttpResponse)> failed = std::move(it->second);
            m_failing.erase(it);
            HttpResponse response;
            response.finalUrl = url;
            response.error = QStringLiteral("Network access is unavailable (the module %1 is missing)")
                                 .arg(QString::fromLatin1(kNetworkModuleName));
            failed(std::move(response));
        },
        Qt::QueuedConnection);
    return id;
}

void LazyHttpClient::abort(RequestId id) {
    if (m_client) {
        m_client->abort(id);
    } else {
        m_failing.erase(id);
    }
}

}  // namespace quorvel::host
