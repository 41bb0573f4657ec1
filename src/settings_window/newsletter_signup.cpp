/*
 * Checks a newsletter address, posts it as JSON to the sign-up endpoint and maps the HTTP answer
 * to a NewsletterStatus. submit() reports a refusal at once. Otherwise it reports a processing
 * status and keeps the request id in m_pending while the request is out; when the response comes
 * it clears the id and passes on outcome(). One request runs at a time, and the destructor aborts
 * one still pending.
 */
#include "settings_window/newsletter_signup.h"
#include "host/links.h"

#include "host/json.h"

#include <QRegularExpression>

namespace quorvel::settings_window {

namespace {

const QString kInvalidAddress = QStringLiteral("Enter a valid email address.");
const QString kProcessing = QStringLiteral("Processing subscription...");
const QString kFailed = QStringLiteral("Subscription request failed. Please try again.");
const QString kConfirm = QStringLiteral("Check your inbox to confirm your subscription.");
const QString kNotInThisBuild =
    QStringLiteral("Newsletter sign-up can't be reached from this build.");

const QString kIdle = QStringLiteral("idle");
const QString kSuccess = QStringLiteral("success");
const QString kError = QStringLiteral("error");

// The `key` member of `object` as trimmed text; empty when it is missing or not text.
QString trimmedText(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return toQString(it->get<std::string>()).trimmed();
}

Json parseBody(const QByteArray& body) {
    return Json::parse(body.constData(), body.constData() + body.size());
}

// A parser's complaint without the library's "[json.exception....] " tag.
QString parseErrorMessage(const Json::parse_error& error) {
    QString message = QString::fromUtf8(error.what());
    if (message.startsWith(QLatin1Char('['))) {
        const qsizetype end = message.indexOf(QLatin1String("] "));
        if (end >= 0) message = message.mid(end + 2);
    }
    return message.trimmed();
}

// A failure keeps the submit button enabled for a retry and doesn't focus the field; an empty
// message falls back to the generic failure text.
NewsletterStatus failure(const QString& message) {
    return {message.isEmpty() ? kFailed : message, kError, true, false};
}

NewsletterStatus outcome(const host::HttpResponse& response) {
    // A transport error or a zero status means no HTTP answer arrived; the error text is shown if
    // there is one.
    if (!response.error.isEmpty() || response.status == 0) {
        return failure(response.error.trimmed());
    }
    if (response.status < 200 || response.status > 299) {
        // Parsed with exceptions off, so a body that isn't JSON gives a non-object and the generic
        // failure. Example: a 422 with {"error":{"message":"Already subscribed"}} shows "Already
        // subscribed".
        const Json payload =
            Json::parse(response.body.constData(), response.body.constData() + response.body.size(),
                        nullptr, false);
        const auto error = payload.is_object() ? payload.find("error") : payload.end();
        return failure(error != payload.end() ? trimmedText(*error, "message") : QString());
    }
    try {
        // Here a body that isn't JSON throws, and an empty body counts as one, so a 2xx reply with
        // no content reports the parser's complaint rather than success. Valid JSON without a text
        // message gets the standard confirmation.
        const QString message = trimmedText(parseBody(response.body), "message");
        return {message.isEmpty() ? kConfirm : message, kSuccess, true, false};
    } catch (const Json::parse_error& error) {
        return failure(parseErrorMessage(error));
    }
}

}  // namespace

bool isValidNewsletterAddress(const QString& trimmed) {
    // Compiled once; anchoredPattern makes the whole text match, so surrounding spaces fail and
    // submit() trims first.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+"
                       "@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+")));
    return pattern.match(trimmed).hasMatch();
}

QString newsletterEndpoint(const QString& baseUrl) {
    return host::addressUnder(baseUrl, QStringLiteral("/v1/newsletter/subscribe"));
}

NewsletterSignup::NewsletterSignup(host::HttpClient& http, QString baseUrl)
    : m_http(http), m_endpoint(newsletterEndpoint(baseUrl)) {}

NewsletterSignup::~NewsletterSignup() {
    if (m_pending) m_http.abort(*m_pending);
}

void NewsletterSignup::submit(const QString& fieldValue, Update update) {
    // A second submit while one is out is dropped without any update.
    if (m_pending) return;
    const QString email = fieldValue.trimmed();
    if (!isValidNewsletterAddress(email)) {
        update({kInvalidAddress, kError, true, true});
        return;
    }
    // Without a service address there is nobody to send it to; say so instead of pretending.
    if (m_endpoint.isEmpty()) {
        update({kNotInThisBuild, kError, true, false});
        return;
    }
    update({kProcessing, kIdle, false, false});

    host::HttpRequest request;
    request.method = "POST";
    request.url = QUrl(m_endpoint);
    request.headers = {{"Content-Type", "application/json"}};
    Json body;  // members keep the order they are set in
    body["email"] = toStdString(email);
    body["source_app"] = "Quorvel";
    body["source_channel"] = "settings_account_tab";
    request.body = QByteArray::fromStdString(body.dump());
    m_pending = m_http.send(std::move(request),
                            [this, update = std::move(update)](host::HttpResponse response) {
                                // m_pending is cleared before update runs, so the handler sees
                                // isBusy() as false and may submit again.
                                m_pending.reset();
                                update(outcome(response));
                            });
}

}  // namespace quorvel::settings_window
