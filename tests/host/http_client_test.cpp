/*
 * Tests QtHttpClient and LazyHttpClient against a loopback server that records each request it
 * receives and answers from canned responses, set per path and optionally per method. send takes a
 * request and a callback and returns an id that abort accepts. The fixture's sendAndWait checks
 * that the callback is not run inside send, then waits until it is. A parameterized table covers
 * plain answers and redirects. Separate tests cover the headers sent, cache bypass, failures
 * without a status, aborts, destruction of the client, deferred creation of the network stack, and
 * loading the network module on first use.
 */
#include "host/qt_http_client.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QNetworkAccessManager>
#include <QStringList>
#include <memory>
#include <optional>

using namespace quorvel::host;
using quorvel::testing::CannedResponse;
using quorvel::testing::LoopbackHttpServer;
using quorvel::testing::waitUntil;

namespace {

// Lists every request as "METHOD target" in arrival order, resends included. Tests use it where
// each request is expected exactly once.
QStringList recorded(const LoopbackHttpServer& server) {
    QStringList out;
    for (const auto& request : server.requests()) {
        out << QString::fromLatin1(request.method + ' ' + request.target);
    }
    return out;
}

// The requests of one exchange, each once. Qt sends a request again on a fresh connection when
// the one it was sent on went away before the answer (a busy machine can make it so); the same
// request straight after on another connection is that resend, not a second request.
QStringList recordedOnce(const LoopbackHttpServer& server) {
    QStringList out;
    const auto& requests = server.requests();
    // Only neighbouring requests are compared. For example, GET /a on connection 1, GET /a on
    // connection 2, then GET /b gives "GET /a", "GET /b". Two identical requests with another
    // request between them are both kept.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto& request = requests[i];
        if (i > 0) {
            const auto& before = requests[i - 1];
            if (before.method == request.method && before.target == request.target &&
                before.body == request.body && before.connection != request.connection) {
                continue;
            }
        }
        out << QString::fromLatin1(request.method + ' ' + request.target);
    }
    return out;
}

class HttpClientTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before its body runs, so no test runs against a server
    // that is not listening.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // Sends and runs the event loop until the answer arrives. The answer must not come inside
    // send() itself.
    std::optional<HttpResponse> sendAndWait(HttpRequest request) {
        // Stays empty if the wait times out, and callers assert on it before reading any field.
        std::optional<HttpResponse> response;
        int calls = 0;
        client.send(std::move(request), [&](HttpResponse r) {
            ++calls;
            response = std::move(r);
        });
        // Checked as soon as send returns, before the event loop has had a chance to run.
        EXPECT_EQ(calls, 0) << "answered inside send()";
        EXPECT_TRUE(waitUntil([&] { return calls > 0; }));
        return response;
    }

    HttpRequest get(const QString& path) {
        HttpRequest request;
        request.url = server.url(path);
        return request;
    }

    // Declared before the client, so the server is built first and destroyed after the client.
    LoopbackHttpServer server;
    QtHttpClient client;
};

struct Route {
    // An empty method registers the route through the one-argument setResponse, which answers
    // every method. A named method answers only that method.
    QByteArray method;  // empty for every method
    QByteArray path;
    CannedResponse response;
};

// finalPath is the expected finalUrl, relative to the server. recorded is the expected list of
// requests after resends are dropped.
struct AnswerCase {
    const char* name;
    std::vector<Route> routes;
    QByteArray method;
    QString path;
    bool followRedirects;
    int status;
    QByteArray body;
    QString finalPath;
    QStringList recorded;
};

AnswerCase answer(const char* name, const std::vector<Route>& routes, const QByteArray& method,
                  const QString& path, bool followRedirects, int status, const QByteArray& body,
                  const QString& finalPath, const QStringList& recorded) {
    return {name, routes, method, path, followRedirects, status, body, finalPath, recorded};
}

// Lets gtest show a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpClientAnswerTest : public HttpClientTest,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HttpClientAnswerTest, AnswersWithStatusBodyAndFinalAddress) {
    const AnswerCase& c = GetParam();
    for (const Route& route : c.routes) {
        CannedResponse response = route.response;
        for (auto& [name, value] : response.headers) {
            // "@" in a Location stands for this server's address.
            if (name == "Location") value.replace('@', server.url(QString()).toEncoded());
        }
        if (route.method.isEmpty()) {
            server.setResponse(route.path, response);
        } else {
            server.setResponse(route.method, route.path, response);
        }
    }
    HttpRequest request = get(c.path);
    request.method = c.method;
    request.followRedirects = c.followRedirects;

    const auto response = sendAndWait(request);

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->body, c.body);
    EXPECT_EQ(response->error, QString());
    // For example, RedirectFollowed starts at /old and must report /new as its final address.
    EXPECT_EQ(response->finalUrl, server.url(c.finalPath));
    EXPECT_EQ(recordedOnce(server), c.recorded);
}

const CannedResponse kHello{200, {{"Content-Type", "text/plain"}}, "hi there"};

// With redirects followed, HEAD keeps its method through 301 and 307. With following off, the 302
// itself is the answer, at the old address and with an empty body. When HEAD gets 405, the client
// does not retry with GET: only the HEAD is recorded.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpClientAnswerTest,
    ::testing::Values(
        answer("Get", {{"", "/hello", kHello}}, "GET", "/hello", true, 200, "hi there", "/hello",
               {"GET /hello"}),
        // The answer to HEAD carries the body's length but no body.
        answer("Head", {{"", "/hello", kHello}}, "HEAD", "/hello", true, 200, "", "/hello",
               {"HEAD /hello"}),
        answer("Post", {{"", "/form", {201, {}, "made"}}}, "POST", "/form", true, 201, "made",
               "/form", {"POST /form"}),
        answer("QueryKept", {{"", "/q", kHello}}, "GET", "/q?a=1&b=2", true, 200, "hi there",
               "/q?a=1&b=2", {"GET /q?a=1&b=2"}),
        answer("NotFoundIsAnAnswer", {}, "GET", "/missing", true, 404, "", "/missing",
               {"GET /missing"}),
        answer("ServerErrorKeepsBody",
               {{"", "/boom", {500, {}, R"({"error":{"message":"down"}})"}}}, "GET", "/boom", true,
               500, R"({"error":{"message":"down"}})", "/boom", {"GET /boom"}),
        answer("RedirectFollowed",
               {{"", "/old", CannedResponse::redirect(302, "/new")}, {"", "/new", kHello}}, "GET",
               "/old", true, 200, "hi there", "/new", {"GET /old", "GET /new"}),
        answer("RedirectChainWithAbsoluteLocation",
               {{"", "/a", CannedResponse::redirect(301, "@/b")},
                {"", "/b", CannedResponse::redirect(307, "/c")},
                {"", "/c", kHello}},
               "HEAD", "/a", true, 200, "", "/c", {"HEAD /a", "HEAD /b", "HEAD /c"}),
        answer("RedirectNotFollowed",
               {{"", "/old", CannedResponse::redirect(302, "/new")}, {"", "/new", kHello}}, "GET",
               "/old", false, 302, "", "/old", {"GET /old"}),
        // A server that refuses HEAD but serves GET on the same path.
        answer("HeadRefusedByMethod", {{"HEAD", "/latest", {405, {}, {}}}, {"", "/latest", kHello}},
               "HEAD", "/latest", true, 405, "", "/latest", {"HEAD /latest"}),
        answer("GetServedBesideRefusedHead",
               {{"HEAD", "/latest", {405, {}, {}}}, {"", "/latest", kHello}}, "GET", "/latest",
               true, 200, "hi there", "/latest", {"GET /latest"})),
    [](const auto& info) { return std::string(info.param.name); });

// The header lookup ignores case, since "content-type" finds Content-Type. Content-Length is 17,
// the length of the 17-byte body sent as given.
TEST_F(HttpClientTest, PostSendsItsHeadersAndBodyAsGiven) {
    server.setResponse("POST", "/v1/things", {201, {}, "{}"});
    HttpRequest request = get(QStringLiteral("/v1/things"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}, {"X-Quorvel-Test", "yes"}};
    request.body = R"({"b":1,"a":"x y"})";

    const auto response = sendAndWait(request);

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 201);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& seen = server.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/v1/things");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    EXPECT_EQ(seen.header("X-Quorvel-Test"), "yes");
    EXPECT_EQ(seen.header("Content-Length"), "17");
    EXPECT_EQ(seen.body, R"({"b":1,"a":"x y"})");
}

// Only the request with bypassCache carries Cache-Control: no-cache. The plain request sends no
// Cache-Control header at all.
TEST_F(HttpClientTest, BypassingTheCacheAsksCachesOnTheWayNotToAnswer) {
    server.setResponse("/latest", kHello);
    HttpRequest plain = get(QStringLiteral("/latest"));
    HttpRequest fresh = plain;
    fresh.bypassCache = true;

    ASSERT_TRUE(sendAndWait(plain));
    ASSERT_TRUE(sendAndWait(fresh));

    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_FALSE(server.requests()[0].hasHeader("Cache-Control"));
    EXPECT_EQ(server.requests()[1].header("Cache-Control"), "no-cache");
}

// A closed port, an unknown scheme and an empty URL each give status 0, a non-empty error and no
// body. Status 0 marks that no HTTP answer came.
TEST_F(HttpClientTest, RequestsThatCannotCompleteReportAnErrorWithoutStatus) {
    for (const QUrl& url : {LoopbackHttpServer::closedPortUrl(QStringLiteral("/x")),
                            QUrl(QStringLiteral("quorvel-unknown://host/x")), QUrl()}) {
        SCOPED_TRACE(url.toString().toStdString());
        HttpRequest request;
        request.url = url;
        const auto response = sendAndWait(request);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 0);
        EXPECT_FALSE(response->error.isEmpty());
        EXPECT_TRUE(response->body.isEmpty());
    }
}

// /loop redirects to itself. The client gives up and reports status 0 with an error, instead of
// following it forever.
TEST_F(HttpClientTest, TooManyRedirectsIsAnError) {
    server.setResponse("/loop", CannedResponse::redirect(302, "/loop"));
    const auto response = sendAndWait(get(QStringLiteral("/loop")));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 0);
    EXPECT_FALSE(response->error.isEmpty());
}

TEST_F(HttpClientTest, HeadersOnlyStopsAtTheLastResponseWithoutItsBody) {
    // A large installer behind a redirect: only its status and address are wanted. The server
    // sends the headers and the start of the body and never the rest, as a slow download would:
    // the connection can only close because the client drops the transfer (a whole body sent
    // over loopback could be fetched to its end before the headers are even looked at).
    server.setResponse("/latest", CannedResponse::redirect(302, "/files/big.bin"));
    // 8 << 20 is 8,388,608 bytes. Only the first 65,536 are sent before the server holds the rest.
    CannedResponse installer{200, {}, QByteArray(8 << 20, 'x')};
    installer.bodySentBeforeHolding = 64 * 1024;
    server.setResponse("/files/big.bin", installer);
    HttpRequest request = get(QStringLiteral("/latest"));
    request.headersOnly = true;
    const auto response = sendAndWait(std::move(request));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_TRUE(response->error.isEmpty());
    EXPECT_TRUE(response->body.isEmpty());
    EXPECT_TRUE(response->finalUrl.path().endsWith(QStringLiteral("/files/big.bin")));
    EXPECT_TRUE(waitUntil([&] { return server.closedConnections() > 0; }))
        << "the transfer is dropped once the headers are in";

    // A headers-only request still reports an error status such as 404.
    server.setResponse("/missing", CannedResponse{404, {}, QByteArray("gone")});
    HttpRequest missing = get(QStringLiteral("/missing"));
    missing.headersOnly = true;
    const auto refused = sendAndWait(std::move(missing));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404);
}

// The abort comes before the event loop runs, so the callback never runs and /first never reaches
// the server. Only /second is recorded.
TEST_F(HttpClientTest, AbortedAtOnceNeverAnswersNorReachesTheServer) {
    server.setResponse("/first", kHello);
    server.setResponse("/second", kHello);
    int firstCalls = 0;
    const auto first =
        client.send(get(QStringLiteral("/first")), [&](HttpResponse) { ++firstCalls; });
    client.abort(first);
    EXPECT_EQ(firstCalls, 0);

    const auto second = sendAndWait(get(QStringLiteral("/second")));

    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(recorded(server), QStringList{"GET /second"});
}

TEST_F(HttpClientTest, AbortingARunningRequestDropsItsConnectionAndItsCallback) {
    server.setResponse("/slow", CannedResponse::held());
    server.setResponse("/fast", kHello);
    int slowCalls = 0;
    const auto slow = client.send(get(QStringLiteral("/slow")), [&](HttpResponse) { ++slowCalls; });
    // Waits until the request has reached the server, so the abort hits a transfer that is under
    // way.
    ASSERT_TRUE(server.waitForRequests(1));

    client.abort(slow);
    client.abort(slow);  // a second time, and an id never handed out, are ignored
    client.abort(9999);

    // The server sees its connection closed, so the abort dropped the transfer and did not just
    // ignore its answer.
    EXPECT_TRUE(waitUntil([&] { return server.closedConnections() >= 1; }));
    const auto fast = sendAndWait(get(QStringLiteral("/fast")));
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->status, 200);
    EXPECT_EQ(slowCalls, 0);
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsWhatIsRunningWithoutCallbacks) {
    server.setResponse("/slow", CannedResponse::held());
    // A client of its own, so that destroying it leaves the fixture's client untouched.
    auto own = std::make_unique<QtHttpClient>();
    int calls = 0;
    own->send(get(QStringLiteral("/slow")), [&](HttpResponse) { ++calls; });
    ASSERT_TRUE(server.waitForRequests(1));

    own.reset();

    EXPECT_TRUE(waitUntil([&] { return server.closedConnections() >= 1; }));
    EXPECT_EQ(calls, 0);
}

// The network stack is loaded by the first request that goes out, not by the client: most runs
// never check for an update or sign up. A request aborted before it left loads nothing either.
TEST_F(HttpClientTest, TheNetworkStackIsMadeByTheFirstRequestThatGoesOut) {
    // Counts the QNetworkAccessManager children of the client, which is how the network stack is
    // detected here.
    const auto managers = [this] { return client.findChildren<QNetworkAccessManager*>().size(); };
    EXPECT_EQ(managers(), 0);
    server.setResponse("/first", kHello);
    server.setResponse("/second", kHello);

    client.abort(client.send(get(QStringLiteral("/never")), [](HttpResponse) {}));
    bool answered = false;
    client.send(get(QStringLiteral("/first")), [&](HttpResponse) { answered = true; });
    // Even with /first already sent, no stack exists until the event loop runs. Creation waits
    // until a request actually goes out.
    EXPECT_EQ(managers(), 0) << "made before a request went out";

    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(managers(), 1);
    ASSERT_TRUE(sendAndWait(get(QStringLiteral("/second"))));
    EXPECT_EQ(managers(), 1) << "one stack serves every request";
    // /never was aborted before it left, so it is absent.
    EXPECT_EQ(recorded(server), (QStringList{"GET /first", "GET /second"}));
}

// As an update check's GET retry after its HEAD was refused.
TEST_F(HttpClientTest, ACallbackMaySendTheNextRequest) {
    server.setResponse("/one", kHello);
    server.setResponse("/two", {200, {}, "second"});
    HttpRequest head = get(QStringLiteral("/one"));
    head.method = "HEAD";
    std::optional<HttpResponse> last;
    client.send(head, [&](HttpResponse) {
        client.send(get(QStringLiteral("/two")), [&](HttpResponse r) { last = std::move(r); });
    });

    ASSERT_TRUE(waitUntil([&] { return last.has_value(); }));
    EXPECT_EQ(last->status, 200);
    EXPECT_EQ(last->body, "second");
    EXPECT_EQ(recorded(server), (QStringList{"HEAD /one", "GET /two"}));
}

// The application's client: Qt Network is the module of the build tree, loaded by the first
// request, which it answers as QtHttpClient does.
TEST_F(HttpClientTest, TheApplicationsClientSendsThroughTheNetworkModule) {
    // Reads the process's memory map to see whether the network module's file is loaded.
    const auto moduleMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/quorvel-network.so");
    };
    server.setResponse("/hello", kHello);
    LazyHttpClient lazy;
    EXPECT_FALSE(lazy.isLoaded());
    EXPECT_FALSE(moduleMapped());

    std::optional<HttpResponse> response;
    lazy.send(get(QStringLiteral("/hello")), [&](HttpResponse r) { response = std::move(r); });
    // The module is mapped as soon as send returns, so send loads it at once, even though the
    // answer still comes later.
    EXPECT_TRUE(moduleMapped());
    EXPECT_FALSE(response) << "answered inside send()";
    ASSERT_TRUE(waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "hi there");
    EXPECT_TRUE(response->error.isEmpty());

    // An abort reaches the module's client: the callback never runs, the request never leaves.
    int calls = 0;
    lazy.abort(lazy.send(get(QStringLiteral("/never")), [&](HttpResponse) { ++calls; }));
    ASSERT_TRUE(sendAndWait(get(QStringLiteral("/hello"))));
    EXPECT_EQ(calls, 0);
    // Both GET /hello requests are recorded; the aborted /never never left.
    EXPECT_EQ(recorded(server), (QStringList{"GET /hello", "GET /hello"}));
}

// Without the module every request fails, later and once, with a reason to show; an aborted one
// is never answered.
TEST(LazyHttpClient, WithoutTheModuleARequestFailsWithAnErrorText) {
    int loads = 0;
    // This loader finds no module. It counts its calls so the test can show that the lookup
    // happens only once.
    LazyHttpClient lazy([&]() -> const NetworkBackend* {
        ++loads;
        return nullptr;
    });
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:9/latest"));
    std::vector<HttpResponse> answers;
    const auto first = lazy.send(request, [&](HttpResponse r) { answers.push_back(std::move(r)); });
    const auto second = lazy.send(request, [&](HttpResponse r) { answers.push_back(std::move(r)); });
    int abortedCalls = 0;
    lazy.abort(lazy.send(request, [&](HttpResponse) { ++abortedCalls; }));
    // Ids are non-zero and distinct even when every request will fail.
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(answers.empty()) << "answered inside send()";

    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    for (const HttpResponse& answer : answers) {
        EXPECT_EQ(answer.status, 0);
        EXPECT_FALSE(answer.error.isEmpty());
    }
    // One more pass of the event loop gives a late callback, from the aborted request or a
    // duplicate answer, the chance to show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(abortedCalls, 0);
    EXPECT_EQ(loads, 1) << "the module is looked for once";
}

}  // namespace
