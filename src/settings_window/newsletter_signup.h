#pragma once

#include "host/http_client.h"

#include <QString>
#include <functional>
#include <optional>

// The newsletter sign-up of the Account tab, without its widgets: checks the address, posts it
// to the vendor's sign-up service and turns the answer into the status line's text and tone.
namespace quorvel::settings_window {

// The address shape the sign-up accepts, letters in either case: a local part of letters,
// digits and ` . ! # $ % & ' * + / = ? ^ _ { | } ~ -, an @, then two or more dot-separated
// labels of 1 to 63 letters, digits or hyphens that neither start nor end with a hyphen.
// Nothing is trimmed here; a single-label domain ("me@localhost") is refused.
bool isValidNewsletterAddress(const QString& trimmed);

// The base address without its trailing slashes, followed by "/v1/newsletter/subscribe"; empty
// when there is no base address (the sign-up then can't be reached from this build).
QString newsletterEndpoint(const QString& baseUrl);

struct NewsletterStatus {
    QString text;
    QString tone;  // "idle", "success" or "error"
    bool submitEnabled = true;
    bool focusField = false;  // the address was refused: focus the field

    bool operator==(const NewsletterStatus&) const = default;
};

class NewsletterSignup {
public:
    using Update = std::function<void(const NewsletterStatus&)>;

    NewsletterSignup(host::HttpClient& http, QString baseUrl);
    // A sign-up still under way is aborted; its update never comes.
    ~NewsletterSignup();
    NewsletterSignup(const NewsletterSignup&) = delete;
    NewsletterSignup& operator=(const NewsletterSignup&) = delete;

    // Runs the sign-up for the field's value. `update` receives each status as it changes: a
    // refusal at once, or "Processing subscription..." and later the outcome. Ignored while a
    // sign-up is under way (its submit button is disabled then).
    void submit(const QString& fieldValue, Update update);
    bool isBusy() const { return m_pending.has_value(); }

private:
    host::HttpClient& m_http;
    QString m_endpoint;
    std::optional<host::HttpClient::RequestId> m_pending;
};

}  // namespace quorvel::settings_window
