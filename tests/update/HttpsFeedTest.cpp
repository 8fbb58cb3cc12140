#include "LoopbackHttpsServer.h"
#include "NetworkHttpClient.h"
#include "QtPrinters.h"
#include "QtScheduler.h"
#include "TempDir.h"
#include "UpdateChecker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace qm;
using State = UpdateChecker::State;
using test::LoopbackHttpsServer;

namespace {

const QString newerFeed = QStringLiteral(
    R"({"version":"1.4","build":12,"notes":"Faster.","url":"https://dl.example/q-1.4.tgz"})");
const QString notNewerFeed =
    QStringLiteral(R"({"version":"1.3","build":11,"url":"https://dl.example/q.tgz"})");

State offered() {
    return State::available(
        UpdateOffer{QStringLiteral("1.4"), QStringLiteral("Faster."),
                    *Url::parse(QStringLiteral("https://dl.example/q-1.4.tgz"))});
}

// Runs the event loop until `done` holds; a hang guard, not a speed target.
template <typename F> bool spinUntil(F done, int guardMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < guardMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

struct Fetched {
    std::optional<QByteArray> body;
    std::optional<HttpError> error;
};

Fetched fetch(HttpClient& client, const HttpRequest& request) {
    std::optional<Fetched> result;
    client.get(request, [&](std::optional<QByteArray> body, std::optional<HttpError> error) {
        result = Fetched{std::move(body), std::move(error)};
    });
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); })) << "no completion";
    return result.value_or(Fetched{});
}

class HttpsFeed : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new LoopbackHttpsServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->failure().isEmpty()) << server->failure().toStdString();
        requestsBefore = server->requests().size();
    }

    static NetworkHttpClient::Options trusting() {
        NetworkHttpClient::Options o;
        o.extraCaCertificates = server->caCertificates();
        return o;
    }
    static HttpRequest feedRequest(const QUrl& url = server->url()) {
        return Feed::request(url, QStringLiteral("1.3"));
    }
    std::vector<LoopbackHttpsServer::Request> newRequests() const {
        auto all = server->requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(requestsBefore), all.end()};
    }
    void serve(const QJsonObject& reply) {
        server->setReplies(QJsonObject{{QStringLiteral("/version.json"), reply}});
    }

    // One manual check by a checker of build 11 against the server.
    State manualCheck(std::optional<QString> marketing = QStringLiteral("1.3")) {
        StaticApplicationInfo info;
        info.marketing = std::move(marketing);
        info.build = QStringLiteral("11");
        info.feed = server->url().toString();
        NetworkHttpClient client(trusting());
        UpdateChecker checker(UpdateChecker::Environment{QtScheduler::instance(), client,
                                                         &Preferences::standard, info});
        checker.check(true);
        EXPECT_TRUE(spinUntil([&] { return checker.state() != State::checking(); }));
        return checker.state();
    }

    static inline LoopbackHttpsServer* server = nullptr;
    std::size_t requestsBefore = 0;
    test::TempConfigHome home;
};

struct ServedCase {
    const char* name;
    int status;
    QString body;
    State shown;
};

void PrintTo(const ServedCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpsFeedReplies : public HttpsFeed, public ::testing::WithParamInterface<ServedCase> {};

// The status plays no part: a body that decodes is a reply, anything else fails.
TEST_P(HttpsFeedReplies, ManualCheckShowsWhatTheServerSent) {
    const auto& c = GetParam();
    serve(LoopbackHttpsServer::reply(c.status, c.body));
    EXPECT_EQ(manualCheck(), c.shown);
    const auto stored = Preferences::standard().object(QStringLiteral("lastUpdateCheck"));
    EXPECT_EQ(stored.isDate(), c.shown != State::failed());
}

INSTANTIATE_TEST_SUITE_P(
    Https, HttpsFeedReplies,
    ::testing::Values(ServedCase{"Newer", 200, newerFeed, offered()},
                      ServedCase{"NotNewer", 200, notNewerFeed, State::upToDate()},
                      ServedCase{"NotFoundWithAFeedBody", 404, newerFeed, offered()},
                      ServedCase{"ServerErrorWithAFeedBody", 500, notNewerFeed, State::upToDate()},
                      ServedCase{"HtmlErrorPage", 502, QStringLiteral("<html>Bad Gateway</html>"),
                                 State::failed()},
                      ServedCase{"NotJson", 200, QStringLiteral("version=1.4"), State::failed()},
                      ServedCase{"EmptyBody", 200, QString(), State::failed()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(HttpsFeed, SendsOnlyTheRequestLineUserAgentAndWhatHttpNeeds) {
    serve(LoopbackHttpsServer::reply(200, notNewerFeed));
    for (const auto& [marketing, agent] :
         {std::pair{std::optional<QString>(QStringLiteral("1.3")), QStringLiteral("Quillmark/1.3")},
          std::pair{std::optional<QString>(), QStringLiteral("Quillmark/?")}}) {
        requestsBefore = server->requests().size();
        ASSERT_EQ(manualCheck(marketing), State::upToDate());
        const auto requests = newRequests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& r = requests[0];
        EXPECT_EQ(r.requestLine, QStringLiteral("GET /version.json HTTP/1.1"));
        EXPECT_EQ(r.values(QStringLiteral("User-Agent")), QStringList{agent});
        EXPECT_EQ(r.values(QStringLiteral("Host")),
                  QStringList{QStringLiteral("127.0.0.1:%1").arg(server->port())});
        // Nothing that says who or where the user is: no locale, no cookie, no referrer.
        // The cache headers only ask for a fresh copy.
        EXPECT_EQ(r.values(QStringLiteral("Accept-Language")), QStringList{QStringLiteral("*")});
        const QStringList allowed{QStringLiteral("host"),
                                  QStringLiteral("user-agent"),
                                  QStringLiteral("connection"),
                                  QStringLiteral("accept-encoding"),
                                  QStringLiteral("accept-language"),
                                  QStringLiteral("cache-control"),
                                  QStringLiteral("pragma")};
        for (const auto& [name, value] : r.headers)
            EXPECT_TRUE(allowed.contains(name.toLower()))
                << "unexpected header " << name.toStdString() << ": " << value.toStdString();
    }
}

TEST_F(HttpsFeed, KeepsNoCookiesBetweenChecks) {
    QJsonObject reply = LoopbackHttpsServer::reply(200, notNewerFeed);
    reply[QStringLiteral("headers")] =
        QJsonObject{{QStringLiteral("Set-Cookie"), QStringLiteral("id=tracking; Path=/")}};
    serve(reply);
    NetworkHttpClient client(trusting());
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(fetch(client, feedRequest()).error.has_value());
    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].values(QStringLiteral("Cookie")).isEmpty());
}

TEST_F(HttpsFeed, ABodyOfExactlyTheCapIsAReply) {
    QString body = notNewerFeed;
    body += QString(NetworkHttpClient::defaultMaximumBodySize - body.size(), u' ');
    serve(LoopbackHttpsServer::reply(200, body));
    NetworkHttpClient client(trusting());
    const Fetched r = fetch(client, feedRequest());
    ASSERT_FALSE(r.error.has_value()) << r.error->message.toStdString();
    EXPECT_EQ(r.body->size(), NetworkHttpClient::defaultMaximumBodySize);
    EXPECT_EQ(Feed::outcome(r.body, r.error, 11), ReplyOutcome::notNewer());
}

TEST_F(HttpsFeed, FollowsRedirectsOnlyToHttps) {
    const QString moved = QStringLiteral("/moved/version.json");
    server->setReplies(QJsonObject{
        {moved, QJsonObject{{QStringLiteral("status"), 302},
                            {QStringLiteral("headers"),
                             QJsonObject{{QStringLiteral("Location"), server->url().toString()}}}}},
        {QStringLiteral("/plain/version.json"),
         QJsonObject{
             {QStringLiteral("status"), 301},
             {QStringLiteral("headers"),
              QJsonObject{
                  {QStringLiteral("Location"),
                   QStringLiteral("http://127.0.0.1:%1/version.json").arg(server->port())}}}}},
        {QStringLiteral("/version.json"), LoopbackHttpsServer::reply(200, newerFeed)}});
    NetworkHttpClient client(trusting());

    const Fetched followed = fetch(client, feedRequest(server->url(moved)));
    EXPECT_EQ(Feed::outcome(followed.body, followed.error, 11).kind, ReplyOutcome::Kind::newer);

    const Fetched refused =
        fetch(client, feedRequest(server->url(QStringLiteral("/plain/version.json"))));
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->code, HttpError::Code::transport);
    EXPECT_FALSE(refused.body.has_value());
}

struct FailureCase {
    const char* name;
    QJsonObject reply;
    HttpError::Code code;
    bool trustServer = true;
    double timeout = Feed::timeoutInterval;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpsFeedFailures : public HttpsFeed, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpsFeedFailures, AreErrorsWithoutABody) {
    const auto& c = GetParam();
    serve(c.reply);
    NetworkHttpClient client(c.trustServer ? trusting() : NetworkHttpClient::Options{});
    HttpRequest request = feedRequest();
    request.timeoutInterval = c.timeout;
    const Fetched r = fetch(client, request);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, c.code) << r.error->message.toStdString();
    EXPECT_FALSE(r.body.has_value());
    EXPECT_EQ(Feed::outcome(r.body, r.error, 11), ReplyOutcome::failure());
}

QJsonObject fill(std::optional<qint64> size) {
    QJsonObject o{{QStringLiteral("status"), 200}, {QStringLiteral("fill"), QStringLiteral(" ")}};
    if (size)
        o[QStringLiteral("size")] = *size;
    else
        o[QStringLiteral("chunked")] = true;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Https, HttpsFeedFailures,
    ::testing::Values(
        FailureCase{"UntrustedCertificate", LoopbackHttpsServer::reply(200, newerFeed),
                    HttpError::Code::tls, false},
        // The timeout is shortened here, by the test, so the case runs quickly.
        FailureCase{"ServerNeverAnswers", QJsonObject{{QStringLiteral("hang"), true}},
                    HttpError::Code::timedOut, true, 0.5},
        FailureCase{"FiveMebibyteBody", fill(5 * 1024 * 1024), HttpError::Code::bodyTooLarge},
        FailureCase{"OneByteOverTheCap", fill(NetworkHttpClient::defaultMaximumBodySize + 1),
                    HttpError::Code::bodyTooLarge}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Without a length to go by, only reading stops an endless body.
TEST_F(HttpsFeed, AnEndlessBodyIsCutOffSoonAfterTheCap) {
    serve(fill(std::nullopt));
    NetworkHttpClient client(trusting());
    const std::size_t before = server->streamed().size();
    const Fetched r = fetch(client, feedRequest());
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, HttpError::Code::bodyTooLarge);
    ASSERT_TRUE(spinUntil([&] { return server->streamed().size() > before; }));
    // The server could push at most what the sockets buffer beyond what we read.
    EXPECT_LT(server->streamed().back(), 64 * 1024 * 1024);
}

TEST_F(HttpsFeed, ConnectionRefusedIsAFailure) {
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const quint16 port = unused.serverPort();
    unused.close();
    NetworkHttpClient client(trusting());
    const Fetched r = fetch(
        client, feedRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/version.json").arg(port))));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, HttpError::Code::transport);
    EXPECT_EQ(Feed::outcome(r.body, r.error, 11), ReplyOutcome::failure());
}

} // namespace
