#include "LoopbackHttpsServer.h"
#include "QtPrinters.h"
#include "StaticApplicationInfo.h"
#include "TempDir.h"
#include "platform/events/QtScheduler.h"
#include "platform/net/NetworkHttpClient.h"
#include "platform/net/ProcessHttpClient.h"
#include "update/UpdateChecker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <gtest/gtest.h>

#ifndef QUILLMARK_EXCHANGE_CHILD
#error "QUILLMARK_EXCHANGE_CHILD must name the exchange child program"
#endif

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

// The program's own client, trusting the CA in caFile besides the system's.
ProcessHttpClient::Options childTrusting(const QString& caFile) {
    ProcessHttpClient::Options o;
    o.program = QStringLiteral(QUILLMARK_EXCHANGE_CHILD);
    o.arguments = {QStringLiteral("--quillmark-exchange")};
    o.extraCaFile = caFile;
    return o;
}

// Each exchange in a child process under hard limits.
class HttpsFeedInAChild : public HttpsFeed {
protected:
    static ProcessHttpClient::Options child(bool trustServer = true) {
        return childTrusting(trustServer ? server->caFile() : QString());
    }
    static HttpRequest quick(double timeout) {
        HttpRequest r = feedRequest();
        r.timeoutInterval = timeout;
        return r;
    }
};

TEST_F(HttpsFeedInAChild, ReadsRepliesOfAnyStatusWithTheTrustOfTheBuild) {
    ProcessHttpClient client(child());
    for (const auto& [status, body] :
         {std::pair{200, newerFeed}, std::pair{404, notNewerFeed}, std::pair{502, QString()}}) {
        serve(LoopbackHttpsServer::reply(status, body));
        const Fetched r = fetch(client, feedRequest());
        ASSERT_FALSE(r.error.has_value()) << r.error->message.toStdString();
        EXPECT_EQ(r.body, body.toUtf8());
    }
    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.requestLine, QStringLiteral("GET /version.json HTTP/1.1"));
        EXPECT_EQ(r.values(QStringLiteral("User-Agent")),
                  QStringList{QStringLiteral("Quillmark/1.3")});
        EXPECT_EQ(r.values(QStringLiteral("Host")),
                  QStringList{QStringLiteral("127.0.0.1:%1").arg(server->port())});
        EXPECT_EQ(r.values(QStringLiteral("Accept-Language")), QStringList{QStringLiteral("*")});
        for (const auto& [name, value] : r.headers)
            EXPECT_TRUE(
                QStringList({QStringLiteral("host"), QStringLiteral("user-agent"),
                             QStringLiteral("connection"), QStringLiteral("accept-language"),
                             QStringLiteral("cache-control"), QStringLiteral("pragma")})
                    .contains(name.toLower()))
                << "unexpected header " << name.toStdString();
    }

    ProcessHttpClient untrusting(child(false));
    const Fetched refused = fetch(untrusting, feedRequest());
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->code, HttpError::Code::tls);
}

TEST_F(HttpsFeedInAChild, FollowsRedirectsOnlyToHttps) {
    const auto redirect = [](int status, const QString& to) {
        return QJsonObject{
            {QStringLiteral("status"), status},
            {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Location"), to}}}};
    };
    server->setReplies(QJsonObject{
        {QStringLiteral("/moved/version.json"), redirect(302, server->url().toString())},
        {QStringLiteral("/relative/version.json"), redirect(308, QStringLiteral("/version.json"))},
        {QStringLiteral("/plain/version.json"),
         redirect(301, QStringLiteral("http://127.0.0.1:%1/version.json").arg(server->port()))},
        {QStringLiteral("/loop/version.json"), redirect(307, QStringLiteral("/loop/version.json"))},
        {QStringLiteral("/version.json"), LoopbackHttpsServer::reply(200, newerFeed)}});
    ProcessHttpClient client(child());
    for (const char* path : {"/moved/version.json", "/relative/version.json"}) {
        const Fetched r = fetch(client, feedRequest(server->url(QString::fromLatin1(path))));
        EXPECT_EQ(Feed::outcome(r.body, r.error, 11).kind, ReplyOutcome::Kind::newer) << path;
    }
    for (const char* path : {"/plain/version.json", "/loop/version.json"}) {
        const Fetched r = fetch(client, feedRequest(server->url(QString::fromLatin1(path))));
        ASSERT_TRUE(r.error.has_value()) << path;
        EXPECT_EQ(r.error->code, HttpError::Code::transport) << path;
        EXPECT_FALSE(r.body.has_value()) << path;
    }
}

TEST_F(HttpsFeedInAChild, AcceptsInterimRepliesBeforeTheFinalOne) {
    QJsonObject reply = LoopbackHttpsServer::reply(200, newerFeed);
    reply[QStringLiteral("interim")] = QJsonArray{103};
    serve(reply);
    ProcessHttpClient client(child());
    const Fetched r = fetch(client, feedRequest());
    ASSERT_FALSE(r.error.has_value()) << r.error->message.toStdString();
    EXPECT_EQ(Feed::outcome(r.body, r.error, 11).kind, ReplyOutcome::Kind::newer);
}

// Limits hold for the whole reply, not the body alone; the server sees the
// connection end well within the timeout.
TEST_F(HttpsFeedInAChild, EndlessHeadersOrStatusLineFailWithoutABody) {
    ProcessHttpClient client(child());
    for (const char* flood : {"headers", "status"}) {
        serve(QJsonObject{{QStringLiteral("flood"), QString::fromLatin1(flood)}});
        const std::size_t before = server->flooded().size();
        const Fetched r = fetch(client, feedRequest());
        ASSERT_TRUE(r.error.has_value()) << flood;
        EXPECT_FALSE(r.body.has_value()) << flood;
        EXPECT_NE(r.error->code, HttpError::Code::timedOut) << flood;
        EXPECT_TRUE(spinUntil([&] { return server->flooded().size() > before; })) << flood;
    }
}

// A handshake that is never answered is given up at the timeout, its
// connection closed, and the next attempt connects afresh.
TEST_F(HttpsFeedInAChild, AStalledHandshakeDoesNotHoldUpTheNextCheck) {
    QJsonObject replies{
        {QStringLiteral("/version.json"), LoopbackHttpsServer::reply(200, newerFeed)},
        {QStringLiteral("stallHandshakes"), 1}};
    server->setReplies(replies);
    const std::size_t closedBefore = server->closedStalls();
    ProcessHttpClient client(child());

    const Fetched stalled = fetch(client, quick(1.0));
    ASSERT_TRUE(stalled.error.has_value());
    EXPECT_EQ(stalled.error->code, HttpError::Code::timedOut);
    EXPECT_TRUE(spinUntil([&] { return server->closedStalls() > closedBefore; }, 10000));

    const Fetched next = fetch(client, quick(5.0));
    ASSERT_FALSE(next.error.has_value()) << next.error->message.toStdString();
    EXPECT_EQ(Feed::outcome(next.body, next.error, 11).kind, ReplyOutcome::Kind::newer);
}

TEST_F(HttpsFeedInAChild, KeepsTheBodyCapAndTheTimeout) {
    ProcessHttpClient client(child());
    constexpr qint64 cap = NetworkHttpClient::defaultMaximumBodySize;
    serve(fill(cap));
    const Fetched full = fetch(client, feedRequest());
    ASSERT_FALSE(full.error.has_value()) << full.error->message.toStdString();
    EXPECT_EQ(full.body->size(), cap);

    for (const std::optional<qint64> size :
         {std::optional<qint64>(cap + 1), std::optional<qint64>()}) {
        serve(fill(size));
        const Fetched over = fetch(client, feedRequest());
        ASSERT_TRUE(over.error.has_value());
        EXPECT_EQ(over.error->code, HttpError::Code::bodyTooLarge);
        EXPECT_FALSE(over.body.has_value());
    }

    serve(QJsonObject{{QStringLiteral("hang"), true}});
    const Fetched silent = fetch(client, quick(0.5));
    ASSERT_TRUE(silent.error.has_value());
    EXPECT_EQ(silent.error->code, HttpError::Code::timedOut);
}

struct ChildCase {
    const char* name;
    QString program;
    QStringList arguments;
    HttpError::Code code;
};

// Whatever the child does, one report comes, and no body without a proper reply.
TEST_F(HttpsFeedInAChild, AChildThatFailsOrOverrunsIsAFailure) {
    serve(LoopbackHttpsServer::reply(200, newerFeed));
    const ChildCase cases[] = {
        {"NotAskedToExchange",
         QStringLiteral(QUILLMARK_EXCHANGE_CHILD),
         {QStringLiteral("--something-else")},
         HttpError::Code::transport},
        {"Missing",
         QStringLiteral("/nonexistent/quillmark-exchange"),
         {QStringLiteral("--quillmark-exchange")},
         HttpError::Code::transport},
        {"WritesSomethingElse",
         QStringLiteral("/bin/echo"),
         {QStringLiteral("QMX1 B 9")},
         HttpError::Code::transport},
        {"WritesMoreThanAReply",
         QStringLiteral("/usr/bin/head"),
         {QStringLiteral("-c"), QStringLiteral("2000000"), QStringLiteral("/dev/zero")},
         HttpError::Code::bodyTooLarge},
        {"NeverEnds",
         QStringLiteral("/bin/sleep"),
         {QStringLiteral("60")},
         HttpError::Code::timedOut},
    };
    for (const ChildCase& c : cases) {
        ProcessHttpClient::Options o = child();
        o.program = c.program;
        o.arguments = c.arguments;
        ProcessHttpClient client(o);
        const Fetched r = fetch(client, quick(0.5));
        ASSERT_TRUE(r.error.has_value()) << c.name;
        EXPECT_EQ(r.error->code, c.code) << c.name;
        EXPECT_FALSE(r.body.has_value()) << c.name;
    }
}

// Modern clients refuse a certificate that names its host only in the common name.
TEST(HttpsCertificates, ACommonNameWithoutSubjectAltNameIsRefused) {
    LoopbackHttpsServer cnOnly(LoopbackHttpsServer::Naming::commonNameOnly);
    ASSERT_TRUE(cnOnly.failure().isEmpty()) << cnOnly.failure().toStdString();
    cnOnly.setReplies(
        QJsonObject{{QStringLiteral("/version.json"), LoopbackHttpsServer::reply(200, newerFeed)}});
    NetworkHttpClient::Options o;
    o.extraCaCertificates = cnOnly.caCertificates();
    NetworkHttpClient inProcess(o);
    ProcessHttpClient inAChild(childTrusting(cnOnly.caFile()));
    for (HttpClient* client : std::initializer_list<HttpClient*>{&inProcess, &inAChild}) {
        const Fetched r = fetch(*client, Feed::request(cnOnly.url(), QStringLiteral("1.3")));
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->code, HttpError::Code::tls);
        EXPECT_FALSE(r.body.has_value());
    }
    EXPECT_TRUE(cnOnly.requests().empty());
}

} // namespace
