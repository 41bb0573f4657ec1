#include "host/qt_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvel::host {

namespace {

// Errors of the connection itself (refused, closed, timed out, too many redirects, TLS) and of a
// proxy: the request did not complete, whatever status an earlier answer carried.
bool isTransportError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return code > 0 && code < 200;
}

QNetworkRequest toNetworkRequest(const HttpRequest& request) {
    QNetworkRequest out(request.url);
    for (const auto& [name, value] : request.headers) out.setRawHeader(name, value);
    // A server that stops answering ends the request instead of holding it (and the control
    // waiting on it) for good.
    out.setTransferTimeout(HttpClient::kTransferTimeoutMs);
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
    if (request.bypassCache) {
        out.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
        out.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    }
    return out;
}

HttpResponse toResponse(QNetworkReply& reply) {
    HttpResponse response;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.status = status.isValid() ? status.toInt() : 0;
    response.finalUrl = reply.url();
    if (response.status == 0 || isTransportError(reply.error())) {
        response.status = 0;
        response.error = reply.errorString();
        if (response.error.isEmpty())
            response.error = QStringLiteral("No response from the server");
        return response;
    }
    response.body = reply.readAll();
    return response;
}

}  // namespace

QtHttpClient::QtHttpClient(QObject* parent) : QObject(parent) {}

QNetworkAccessManager& QtHttpClient::manager() {
    // Made by the first request: most runs never check for an update or sign up, and the
    // network stack is not worth keeping around for them.
    if (!m_manager) m_manager = new QNetworkAccessManager(this);
    return *m_manager;
}

QtHttpClient::~QtHttpClient() {
    // Aborting emits finished() at once; the callbacks are cut off first so none of them runs
    // against an owner that is going away with us.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& [id, entry] : pending) {
        if (!entry.reply) continue;  // never sent
        QObject::disconnect(entry.reply, nullptr, this, nullptr);
        entry.reply->abort();
    }
}

HttpClient::RequestId QtHttpClient::send(HttpRequest request,
                                         std::function<void(HttpResponse)> done) {
    const RequestId id = m_nextId++;
    m_pending[id] = Pending{nullptr, std::move(done), std::move(request)};
    // Qt hands a GET to its network thread as soon as it is made; waiting for the event loop
    // lets an abort that follows at once (a window closed as it opened) keep it off the wire.
    QMetaObject::invokeMethod(this, [this, id] { start(id); }, Qt::QueuedConnection);
    return id;
}

void QtHttpClient::start(RequestId id) {
    const auto it = m_pending.find(id);
    if (it == m_pending.end() || it->second.reply) return;
    const HttpRequest& request = it->second.request;
    const QNetworkRequest networkRequest = toNetworkRequest(request);
    const QByteArray method = request.method.toUpper();
    QNetworkReply* reply = nullptr;
    if (method == "GET") {
        reply = manager().get(networkRequest);
    } else if (method == "HEAD") {
        reply = manager().head(networkRequest);
    } else if (method == "POST") {
        reply = manager().post(networkRequest, request.body);
    } else {
        reply = manager().sendCustomRequest(networkRequest, method, request.body);
    }
    it->second.reply = reply;
    const bool headersOnly = request.headersOnly;
    it->second.request = HttpRequest{};  // the body is not needed any more
    // QNetworkAccessManager reports even an immediate failure (a bad address, an unknown
    // scheme) through a queued finished(), so `done` never runs inside send() or here.
    connect(reply, &QNetworkReply::finished, this, [this, id] { finish(id); });
    if (headersOnly) {
        // A redirect's headers come first; the last response is the first that is no redirect.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, id, reply] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 0 || (status >= 300 && status < 400 &&
                                reply->hasRawHeader(QByteArrayLiteral("Location")))) {
                return;
            }
            finishWithHeaders(id);
        });
    }
}

void QtHttpClient::finishWithHeaders(RequestId id) {
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) return;
    Pending entry = std::move(it->second);
    m_pending.erase(it);
    HttpResponse response;
    response.status = entry.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.finalUrl = entry.reply->url();
    QObject::disconnect(entry.reply, nullptr, this, nullptr);
    entry.reply->abort();
    entry.reply->deleteLater();
    entry.done(std::move(response));
}

void QtHttpClient::abort(RequestId id) {
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) return;
    QNetworkReply* reply = it->second.reply;
    m_pending.erase(it);
    if (!reply) return;  // not sent yet: it never will be
    QObject::disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void QtHttpClient::finish(RequestId id) {
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) return;
    Pending entry = std::move(it->second);
    m_pending.erase(it);
    HttpResponse response = toResponse(*entry.reply);
    entry.reply->deleteLater();
    // Last: the callback may destroy this client or send again.
    entry.done(std::move(response));
}

const NetworkBackend* networkBackend() {
    static const NetworkBackend backend{
        .makeClient = []() -> std::unique_ptr<HttpClient> { return std::make_unique<QtHttpClient>(); }};
    return &backend;
}

}  // namespace quorvel::host
