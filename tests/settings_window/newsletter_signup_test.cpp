/*
 * Tests the newsletter sign-up: the address check, the endpoint built from a base URL, and a full
 * submission against a loopback HTTP server. Each accepted submission reports to its callback a
 * processing status with submit disabled, then one outcome with submit enabled again. A refused
 * address, a missing service address or a submission while one is running reports at most one
 * status and sends nothing. The fixture records every status in `updates` and reads the server's
 * recorded requests, so each test checks both what the user sees and what reached the server.
 */
#include "settings_window/newsletter_signup.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

using namespace quorvel;
using namespace quorvel::settings_window;
using quorvel::testing::CannedResponse;
using quorvel::testing::LoopbackHttpServer;
using quorvel::testing::waitUntil;

namespace quorvel::settings_window {
// gtest finds this printer by argument-dependent lookup, so it has to live in NewsletterStatus's
// own namespace. It prints the text, tone, submit state and focus flag.
void PrintTo(const NewsletterStatus& s, std::ostream* os) {
    *os << "{\"" << s.text.toStdString() << "\", " << s.tone.toStdString()
        << (s.submitEnabled ? ", enabled" : ", disabled") << (s.focusField ? ", focus}" : "}");
}
}  // namespace quorvel::settings_window

namespace {

const QByteArray kPath = "/v1/newsletter/subscribe";
// Fields are in the order text, tone, submitEnabled, focusField. Processing disables submit. A
// refused address re-enables it and asks for focus on the field.
const NewsletterStatus kProcessing{"Processing subscription...", "idle", false, false};
const NewsletterStatus kInvalid{"Enter a valid email address.", "error", true, true};
const QString kFailed = QStringLiteral("Subscription request failed. Please try again.");
const QString kConfirm = QStringLiteral("Check your inbox to confirm your subscription.");

// Success and failure differ only in tone. Both re-enable submit and, unlike kInvalid, leave the
// focus alone.
NewsletterStatus success(const QString& text) {
    return {text, "success", true, false};
}
NewsletterStatus failure(const QString& text) {
    return {text, "error", true, false};
}

// ---- Address and endpoint rules -----------------------------------------------------------------

struct AddressCase {
    const char* address;
    bool valid;
};

// Prints just the address, so failure output shows which case broke.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << '"' << c.address << '"';
}

class NewsletterAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NewsletterAddressTest, MatchesTheSignUpShape) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(isValidNewsletterAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
}

// A 63- and a 64-character label bracket the label length limit checked below.
const std::string kLabel63(63, 'a');
const std::string kLabel64(64, 'a');

// By these cases, the local part takes letters, digits, dots and the listed symbols, but no
// quotes, spaces, parentheses, commas or non-ASCII. The domain needs at least two labels of
// letters, digits and inner hyphens. A punycode label passes but a raw non-ASCII one does not.
// Surrounding whitespace fails because trimming is the caller's job.
INSTANTIATE_TEST_SUITE_P(
    Addresses, NewsletterAddressTest,
    ::testing::Values(
        AddressCase{"a@b.co", true}, AddressCase{"USER@EXAMPLE.COM", true},
        AddressCase{"First.Last+tag@Mail.Example.org", true},
        AddressCase{"o'brien@example.ie", true}, AddressCase{"`{|}~!#$%&*/=?^_-@example.com", true},
        AddressCase{"a..b.@example.com", true},  // dots in the local part are not checked
        AddressCase{"a@1-2.example", true}, AddressCase{"a@xn--bcher-kva.example", true},
        AddressCase{"a@a-b-c.d", true}, AddressCase{"", false}, AddressCase{"plain", false},
        AddressCase{"@example.com", false}, AddressCase{"user@", false},
        AddressCase{"user@localhost", false},  // a single-label domain
        AddressCase{"user@@example.com", false}, AddressCase{"us@er@example.com", false},
        AddressCase{"user@example..com", false}, AddressCase{"user@.example.com", false},
        AddressCase{"user@example.com.", false}, AddressCase{"user@-example.com", false},
        AddressCase{"user@example-.com", false}, AddressCase{"user@example.-com", false},
        AddressCase{"user@ex_ample.com", false}, AddressCase{"user@[127.0.0.1]", false},
        AddressCase{"\"quoted\"@example.com", false}, AddressCase{"a b@example.com", false},
        AddressCase{"a(b)@example.com", false}, AddressCase{"a,b@example.com", false},
        AddressCase{"user@exa mple.com", false}, AddressCase{"j\xc3\xbcrgen@example.com", false},
        AddressCase{"user@ex\xc3\xa4mple.com", false},
        AddressCase{"user@example.com\n", false},  // the caller trims; nothing may trail
        AddressCase{" user@example.com", false}));

TEST(NewsletterAddressLabels, LabelsHoldUpTo63Characters) {
    // Each label is tried both as a middle label and as the last one, so the limit holds in both
    // positions.
    for (const std::string& label : {kLabel63, kLabel64}) {
        const bool fits = label.size() <= 63;
        EXPECT_EQ(isValidNewsletterAddress(QString::fromStdString("me@" + label + ".com")), fits)
            << label.size();
        EXPECT_EQ(isValidNewsletterAddress(QString::fromStdString("me@example." + label)), fits)
            << label.size();
    }
}

// Worked cases: "///" at the end is stripped entirely before the path is appended, and a path
// prefix such as "/api" is kept. A base of "/" strips to nothing and, like "", yields an empty
// endpoint.
TEST(NewsletterEndpoint, FollowsTheBaseWithoutItsTrailingSlashes) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"https://news.example.com", "https://news.example.com/v1/newsletter/subscribe"},
        {"https://news.example.com/", "https://news.example.com/v1/newsletter/subscribe"},
        {"https://news.example.com///", "https://news.example.com/v1/newsletter/subscribe"},
        {"https://example.com/api/", "https://example.com/api/v1/newsletter/subscribe"},
        {"", ""},
        {"/", ""},
    };
    for (const auto& [base, endpoint] : cases) {
        EXPECT_EQ(newsletterEndpoint(base), endpoint) << base.toStdString();
    }
}

// ---- The sign-up against a server -------------------------------------------------------------

class NewsletterSignupTest : public ::testing::Test {
protected:
    // The server must be listening before any test builds a sign-up against its URL.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    void make(const QString& baseUrl) {
        // Replaces any earlier sign-up, which destroys it; the loop at 285 remakes one on each
        // pass.
        signup = std::make_unique<NewsletterSignup>(http, baseUrl);
    }
    void submit(const QString& fieldValue) {
        // The refusal tests read `updates` right after this call, so those statuses must be
        // delivered during `submit` itself.
        signup->submit(fieldValue, [this](const NewsletterStatus& s) { updates.push_back(s); });
    }
    // Submits and waits until the outcome is in.
    void submitAndWait(const QString& fieldValue) {
        // The count is taken before submitting, so tests that keep earlier statuses still see that
        // a new one arrived.
        const size_t before = updates.size();
        submit(fieldValue);
        // The outcome is in once the sign-up reports it is no longer busy. The test fails if that
        // never happens.
        ASSERT_TRUE(waitUntil([&] { return !signup->isBusy(); }));
        ASSERT_GT(updates.size(), before);
    }

    // Members are destroyed in reverse order, so `signup` goes before the `http` client it was
    // given and before the `server`.
    LoopbackHttpServer server;
    host::LazyHttpClient http;
    std::unique_ptr<NewsletterSignup> signup;
    std::vector<NewsletterStatus> updates;
};

struct OutcomeCase {
    const char* name;
    int status;
    QByteArray body;
    NewsletterStatus shown;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class NewsletterOutcomeTest : public NewsletterSignupTest,
                              public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(NewsletterOutcomeTest, ShowsProcessingThenTheAnswerAndEnablesSubmitAgain) {
    const OutcomeCase& c = GetParam();
    // Every case claims a JSON content type, even the HTML page, so the outcome depends on the
    // status code and the body alone.
    server.setResponse("POST", kPath, {c.status, {{"Content-Type", "application/json"}}, c.body});
    make(server.url().toString());

    submitAndWait(QStringLiteral("me@example.org"));

    // Exactly two statuses are expected: processing, then the answer.
    EXPECT_EQ(updates, (std::vector<NewsletterStatus>{kProcessing, c.shown}));
    EXPECT_EQ(server.requests().size(), 1u);
}

// On 200 or 201, a top-level "message" that is a non-blank string is shown trimmed; anything else
// shows kConfirm. On an error status, only a string `error.message` counts, trimmed; otherwise
// kFailed is shown.
INSTANTIATE_TEST_SUITE_P(
    Answers, NewsletterOutcomeTest,
    ::testing::Values(
        OutcomeCase{"CreatedWithMessage", 201, R"({"message": "  Almost done: confirm it.  "})",
                    success("Almost done: confirm it.")},
        OutcomeCase{"CreatedWithoutMessage", 201, R"({"ok": true})", success(kConfirm)},
        OutcomeCase{"OkWithBlankMessage", 200, R"({"message": " \t "})", success(kConfirm)},
        OutcomeCase{"OkWithMessageThatIsNoText", 200, R"({"message": 7})", success(kConfirm)},
        OutcomeCase{"OkWithJsonThatIsNoObject", 200, R"(["queued"])", success(kConfirm)},
        OutcomeCase{"RefusedWithErrorMessage", 400,
                    R"({"error": {"code": "blocked", "message": " This address is blocked. "}})",
                    failure("This address is blocked.")},
        OutcomeCase{"RefusedWithoutBody", 400, "", failure(kFailed)},
        OutcomeCase{"RefusedWithBlankErrorMessage", 422, R"({"error": {"message": "  "}})",
                    failure(kFailed)},
        // Only the error object's message counts for a refusal.
        OutcomeCase{"RefusedWithTopLevelMessageOnly", 409, R"({"message": "Already subscribed"})",
                    failure(kFailed)},
        OutcomeCase{"RefusedWithErrorAsText", 400, R"({"error": "bad"})", failure(kFailed)},
        OutcomeCase{"ServerErrorPage", 503, "<html>down</html>", failure(kFailed)},
        OutcomeCase{"NotFound", 404, "", failure(kFailed)}),
    [](const auto& info) { return std::string(info.param.name); });

// A success whose body is not JSON is a failure that shows the parser's complaint.
TEST_F(NewsletterSignupTest, ASuccessThatIsNotJsonShowsWhyItCouldNotBeRead) {
    // Both an HTML page and an empty body fail to parse for a 200. Only the leading "parse error"
    // of the text is checked.
    for (const QByteArray& body : {QByteArray("<html>Thanks!</html>"), QByteArray()}) {
        SCOPED_TRACE(body.toStdString());
        server.setResponse(kPath, {200, {{"Content-Type", "text/html"}}, body});
        make(server.url().toString());
        // Each pass starts with no statuses and a new sign-up, so the size check of 2 holds for
        // that pass alone.
        updates.clear();

        submitAndWait(QStringLiteral("me@example.org"));

        ASSERT_EQ(updates.size(), 2u);
        EXPECT_EQ(updates[0], kProcessing);
        EXPECT_EQ(updates[1].tone, "error");
        EXPECT_TRUE(updates[1].submitEnabled);
        EXPECT_FALSE(updates[1].focusField);
        EXPECT_TRUE(updates[1].text.startsWith("parse error")) << updates[1].text.toStdString();
    }
}

TEST_F(NewsletterSignupTest, AnUnreachableServiceShowsTheConnectionErrorAndCanBeRetried) {
    // Nothing listens on this port. The second submission shows the sign-up accepts a retry after
    // a failure.
    make(LoopbackHttpServer::closedPortUrl().toString());

    submitAndWait(QStringLiteral("me@example.org"));
    submitAndWait(QStringLiteral("me@example.org"));

    ASSERT_EQ(updates.size(), 4u);
    // Statuses alternate: processing at 0 and 2, and the connection error's text at 1 and 3.
    for (int i : {0, 2}) EXPECT_EQ(updates[i], kProcessing);
    for (int i : {1, 3}) {
        EXPECT_EQ(updates[i], failure(QStringLiteral("Connection refused")));
    }
}

TEST_F(NewsletterSignupTest, PostsTheTrimmedAddressAsJsonToTheSubscribeEndpoint) {
    // Worked: the base ".../api//" loses its trailing slashes, giving "/api" followed by the
    // subscribe path. A 201 with "{}" has no message, so kConfirm is shown.
    server.setResponse(QByteArray("/api") + kPath, {201, {}, "{}"});
    make(server.url(QStringLiteral("/api//")).toString());

    // Surrounding spaces and the tab are trimmed, but the address's letter case is sent unchanged.
    submitAndWait(QStringLiteral("  First.Last+news@Example.ORG \t"));

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/v1/newsletter/subscribe");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, R"({"email":"First.Last+news@Example.ORG","source_app":"Quorvel",)"
                            R"("source_channel":"settings_account_tab"})");
    EXPECT_EQ(updates.back(), success(kConfirm));
}

TEST_F(NewsletterSignupTest, ARefusedAddressSendsNothingAndAsksForTheField) {
    make(server.url().toString());

    // These fail as a single-label domain, as all blank after trimming, and as a space in the
    // domain.
    for (const QString& value : {QStringLiteral("me@localhost"), QStringLiteral("   "),
                                 QStringLiteral("me@exam ple.org")}) {
        updates.clear();
        submit(value);
        EXPECT_EQ(updates, std::vector<NewsletterStatus>{kInvalid}) << value.toStdString();
        EXPECT_FALSE(signup->isBusy());
    }
    EXPECT_TRUE(server.requests().empty());
}

// The default build has no service address: the sign-up says so rather than pretending.
TEST_F(NewsletterSignupTest, WithoutAServiceAddressNothingIsSent) {
    // Without a base URL, a valid address gets the unreachable failure, but an invalid one still
    // gets kInvalid. So the address is checked before the endpoint.
    make(QString());

    submit(QStringLiteral("me@example.org"));
    submit(QStringLiteral("not an address"));

    EXPECT_EQ(updates,
              (std::vector<NewsletterStatus>{
                  failure(QStringLiteral("Newsletter sign-up can't be reached from this build.")),
                  kInvalid}));
    EXPECT_FALSE(signup->isBusy());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NewsletterSignupTest, ASecondSubmissionWhileOneRunsIsIgnored) {
    // The held response keeps the first request open. Waiting for it ensures it reached the server
    // before the next submissions.
    server.setResponse(kPath, CannedResponse::held());
    make(server.url().toString());

    submit(QStringLiteral("me@example.org"));
    ASSERT_TRUE(server.waitForRequests(1));
    // Even the invalid "bad" adds no kInvalid, so the busy check comes before the address check.
    submit(QStringLiteral("other@example.org"));
    submit(QStringLiteral("bad"));

    EXPECT_TRUE(signup->isBusy());
    EXPECT_EQ(updates, std::vector<NewsletterStatus>{kProcessing});
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(NewsletterSignupTest, DestroyingItAbortsTheRunningRequest) {
    server.setResponse(kPath, CannedResponse::held());
    make(server.url().toString());
    submit(QStringLiteral("me@example.org"));
    ASSERT_TRUE(server.waitForRequests(1));

    // Destroying the sign-up while its request is held must close the connection and report no
    // further status.
    signup.reset();

    EXPECT_TRUE(waitUntil([&] { return server.closedConnections() >= 1; }));
    EXPECT_EQ(updates, std::vector<NewsletterStatus>{kProcessing});
}

}  // namespace
