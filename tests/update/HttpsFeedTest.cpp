#include "LoopbackHttpsServer.h"
#include "QtPrinters.h"
#include "StaticApplicationInfo.h"
#include "TempDir.h"
#include "platform/core/Clock.h"
#include "platform/events/QtScheduler.h"
#include "platform/net/ExchangeFrame.h"
#include "platform/net/NetworkHttpClient.h"
#include "platform/net/ProcessHttpClient.h"
#include "update/UpdateChecker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#ifndef QUILLMARK_EXCHANGE_CHILD
#error "QUILLMARK_EXCHANGE_CHILD must name the exchange child program"
#endif

using namespace qm;
using State = UpdateChecker::State;
using test::LoopbackHttpsServer;

namespace {

// Build 12 against the build 11 that the checks here run as, so this feed is an offer.
const QString newerFeed = QStringLiteral(
    R"({"version":"1.4","build":12,"notes":"Faster.","url":"https://dl.example/q-1.4.tgz"})");
// Build 11 equals the running build: a tie counts as up to date, not as an offer.
const QString notNewerFeed =
    QStringLiteral(R"({"version":"1.3","build":11,"url":"https://dl.example/q.tgz"})");

// The state newerFeed must lead to. Its values are written out again rather than read from the
// feed, so a decoding mistake cannot cancel itself out. The build number is not part of an offer.
// If the address in newerFeed changes, this one must change with it.
State offered() {
    return State::available(
        UpdateOffer{QStringLiteral("1.4"), QStringLiteral("Faster."),
                    *Url::parse(QStringLiteral("https://dl.example/q-1.4.tgz"))});
}

// Runs the event loop until `done` holds; a hang guard, not a speed target.
template <typename F> bool spinUntil(F done, int guardMs = 60000) {
    // The clock is monotonic, so a change of the system time cannot shorten or stretch the guard.
    QElapsedTimer t;
    t.start();
    // The condition is asked before any event is handled, so one that already holds returns at
    // once. The guard is looked at only between rounds and can be overrun by the length of one.
    while (!done() && t.elapsed() < guardMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Asked once more, so that a condition met in the last round counts even when the guard has
    // just run out.
    return done();
}

// What one completion carried, kept as two separate optionals so that a test can check that an
// error came without a body. Neither is set when no completion came at all.
struct Fetched {
    std::optional<QByteArray> body;
    std::optional<HttpError> error;
};

// A sanitized child starts and runs several times slower: where a timeout is
// not what a test is about, it is stretched so that it does not end the test.
#ifdef __SANITIZE_ADDRESS__
constexpr double slowdown = 4;
#else
// A factor on timeouts in seconds: the stalled handshake's 5 stays 5 here and becomes 20 in a
// sanitized build.
constexpr double slowdown = 1;
#endif

// Turns the client's callback into a return value by running the event loop until the callback has
// stored its result. The client and the test's proxy, where there is one, are served by that same
// loop, so a blocking wait here would stop the exchange.
Fetched fetch(HttpClient& client, const HttpRequest& request) {
    std::optional<Fetched> result;
    client.get(request, [&](std::optional<QByteArray> body, std::optional<HttpError> error) {
        result = Fetched{std::move(body), std::move(error)};
    });
    // The guard is the request's own timeout plus 30 seconds, in milliseconds: a timeout of 0.5
    // gives 30500. The client's timeout therefore comes well before the guard and is seen as an
    // error, not as a missing completion.
    const int guardMs = static_cast<int>((request.timeoutInterval + 30) * 1000);
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }, guardMs)) << "no completion";
    // Without a completion the test has already failed above; the empty value only lets the caller
    // go on to its own checks.
    return result.value_or(Fetched{});
}

// The program's own client, trusting the CA in caFile besides the system's.
ProcessHttpClient::Options childTrusting(const QString& caFile) {
    ProcessHttpClient::Options o;
    o.program = QStringLiteral(QUILLMARK_EXCHANGE_CHILD);
    o.arguments = {QStringLiteral("--quillmark-exchange")};
    o.extraCaFile = caFile;
    return o;
}

// Fixture for tests against one server per suite. Replies and counters stay on the server from
// test to test, so a test sets its own replies and compares counters with what they were before.
class HttpsFeed : public ::testing::Test {
protected:
    // Run once for each suite, derived ones included. Suites run one after another, so they can
    // share the one static pointer.
    static void SetUpTestSuite() { server = new LoopbackHttpsServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // server that did not start.
        ASSERT_TRUE(server->failure().isEmpty()) << server->failure().toStdString();
        // Where this test's requests begin in the server's list, which already holds those of the
        // suite's earlier tests.
        requestsBefore = server->requests().size();
    }

    // The program's own client: each exchange in a child process under hard
    // limits, trusting the test CA besides the system's unless told not to.
    static ProcessHttpClient::Options child(bool trustServer = true) {
        // Without trust the path is empty, so the child is not told of the CA that signed the
        // server's certificate.
        return childTrusting(trustServer ? server->caFile() : QString());
    }
    // Replaces the stretched timeout with exactly the one given. A caller that wants it stretched
    // multiplies by slowdown itself, as the flood and stalled handshake tests do.
    static HttpRequest within(double timeout) {
        HttpRequest r = feedRequest();
        r.timeoutInterval = timeout;
        return r;
    }
    // The default argument is evaluated at each call, so it names the server of the suite now
    // running. The version 1.3 ends up in the User-Agent header.
    static HttpRequest feedRequest(const QUrl& url = server->url()) {
        HttpRequest r = Feed::request(url, QStringLiteral("1.3"));
        r.timeoutInterval *= slowdown;
        return r;
    }
    // The requests that came after requestsBefore was taken. A test with several rounds takes that
    // figure anew before each, or the earlier rounds would be counted again.
    std::vector<LoopbackHttpsServer::Request> newRequests() const {
        auto all = server->requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(requestsBefore), all.end()};
    }
    // Answers the path that server->url() names, so it goes with feedRequest() called without an
    // address.
    void serve(const QJsonObject& reply) {
        server->setReplies(QJsonObject{{QStringLiteral("/version.json"), reply}});
    }

    // One manual check by a checker of build 11 against the server.
    State manualCheck(std::optional<QString> marketing = QStringLiteral("1.3")) {
        // Build 11 is what the feeds are measured against: 12 is newer, 11 is not. The info,
        // client and scheduler are declared before the checker and so are destroyed after it.
        StaticApplicationInfo info;
        info.marketing = std::move(marketing);
        info.build = QStringLiteral("11");
        info.feed = server->url().toString();
        ProcessHttpClient client(child());
        QtScheduler scheduler(SystemClock::instance());
        UpdateChecker checker(
            UpdateChecker::Environment{scheduler, client, &Preferences::standard, info});
        checker.check(true);
        // The check goes on in the event loop; any state other than checking is its end. If the
        // guard runs out, the state returned is still checking, which matches no expected result.
        EXPECT_TRUE(spinUntil([&] { return checker.state() != State::checking(); }));
        return checker.state();
    }

    // Inline, so the class defines the pointer itself, and the derived suites use this same one.
    // It is null between suites.
    static inline LoopbackHttpsServer* server = nullptr;
    std::size_t requestsBefore = 0;
    test::TempConfigHome home;
};

// One reply and the state a manual check must show for it. The status is there to prove that it
// makes no difference.
struct ServedCase {
    const char* name;
    int status;
    QString body;
    State shown;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const ServedCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture with the parameter, so the cases can use serve() and manualCheck(). As a suite
// of its own it starts its own server.
class HttpsFeedReplies : public HttpsFeed, public ::testing::WithParamInterface<ServedCase> {};

// The status plays no part: a body that decodes is a reply, anything else fails.
TEST_P(HttpsFeedReplies, ManualCheckShowsWhatTheServerSent) {
    const auto& c = GetParam();
    serve(LoopbackHttpsServer::reply(c.status, c.body));
    EXPECT_EQ(manualCheck(), c.shown);
    const auto stored = Preferences::standard().object(QStringLiteral("lastUpdateCheck"));
    // A date is stored for an offer and for up to date alike, but not for a failure. The failed
    // cases need a store without a date at the start: one left by an earlier case would make
    // isDate() true.
    EXPECT_EQ(stored.isDate(), c.shown != State::failed());
}

// The lambda turns each case's name into the last part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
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

// Runs one check with a marketing version and one without; the latter must send a question mark in
// the version's place. Each round checks some header values exactly, then holds every header name
// against a list.
TEST_F(HttpsFeed, SendsOnlyTheRequestLineUserAgentAndWhatHttpNeeds) {
    serve(LoopbackHttpsServer::reply(200, notNewerFeed));
    for (const auto& [marketing, agent] :
         {std::pair{std::optional<QString>(QStringLiteral("1.3")), QStringLiteral("Quillmark/1.3")},
          std::pair{std::optional<QString>(), QStringLiteral("Quillmark/?")}}) {
        // Taken anew for each round: the figure from SetUp would make the second round see two
        // requests instead of one.
        requestsBefore = server->requests().size();
        ASSERT_EQ(manualCheck(marketing), State::upToDate());
        const auto requests = newRequests();
        // Exactly one, so a check neither repeats its request nor asks for anything else from the
        // server.
        ASSERT_EQ(requests.size(), 1u);
        const auto& r = requests[0];
        EXPECT_EQ(r.requestLine, QStringLiteral("GET /version.json HTTP/1.1"));
        EXPECT_EQ(r.values(QStringLiteral("User-Agent")), QStringList{agent});
        EXPECT_EQ(r.values(QStringLiteral("Host")),
                  QStringList{QStringLiteral("127.0.0.1:%1").arg(server->port())});
        // Nothing that says who or where the user is: no locale, no cookie, no referrer.
        // The cache headers only ask for a fresh copy.
        EXPECT_EQ(r.values(QStringLiteral("Accept-Language")), QStringList{QStringLiteral("*")});
        // Names are in lower case because the received ones are lowered before the search. The
        // list permits without requiring: a header missing from the request passes, a new one
        // fails until it is added here.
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

// Both fetches go through one client, so a cookie remembered by it, or stored by the first child
// for the second, would show up in the second request.
TEST_F(HttpsFeed, KeepsNoCookiesBetweenChecks) {
    QJsonObject reply = LoopbackHttpsServer::reply(200, notNewerFeed);
    reply[QStringLiteral("headers")] =
        QJsonObject{{QStringLiteral("Set-Cookie"), QStringLiteral("id=tracking; Path=/")}};
    serve(reply);
    ProcessHttpClient client(child());
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(fetch(client, feedRequest()).error.has_value());
    const auto requests = newRequests();
    // Checked fatally because requests[1] is read next.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].values(QStringLiteral("Cookie")).isEmpty());
}

// A reply that must end in an error, with the code expected. The defaults trust the server and use
// the feed's ordinary timeout, so a case names only what differs.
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
    ProcessHttpClient client(child(c.trustServer));
    HttpRequest request = feedRequest();
    // Replaces the stretched value from feedRequest(), so the case with 0.5 seconds waits 0.5 in a
    // sanitized build too.
    request.timeoutInterval = c.timeout;
    const Fetched r = fetch(client, request);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, c.code) << r.error->message.toStdString();
    EXPECT_FALSE(r.body.has_value());
    // The feed's own reading of the pair must agree: an error with no body is a failure, never up
    // to date.
    EXPECT_EQ(Feed::outcome(r.body, r.error, 11), ReplyOutcome::failure());
}

// A reply made of repeated spaces. With a size the head states the length, so the client can
// refuse before reading; without one the body is chunked and has no end, so only counting while
// reading can stop it.
QJsonObject fill(std::optional<qint64> size) {
    QJsonObject o{{QStringLiteral("status"), 200}, {QStringLiteral("fill"), QStringLiteral(" ")}};
    if (size)
        o[QStringLiteral("size")] = *size;
    else
        o[QStringLiteral("chunked")] = true;
    return o;
}

// FiveMebibyteBody states 5242880 bytes, far over the cap, while OneByteOverTheCap pins the edge
// together with the test that accepts a body of exactly the cap. In the compressed case only the
// header claims gzip; the body is the plain feed, and the claim alone is enough to fail it.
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
                    HttpError::Code::bodyTooLarge},
        FailureCase{
            "CompressedThoughNotAskedFor",
            QJsonObject{{QStringLiteral("status"), 200},
                        {QStringLiteral("body"), newerFeed},
                        {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Encoding"),
                                                                 QStringLiteral("gzip")}}}},
            HttpError::Code::transport}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Without a length to go by, only reading stops an endless body.
TEST_F(HttpsFeed, AnEndlessBodyIsCutOffSoonAfterTheCap) {
    serve(fill(std::nullopt));
    ProcessHttpClient client(child());
    // Noted before the fetch, so that the figure read at the end belongs to this reply and not to
    // an earlier test's.
    const std::size_t before = server->streamed().size();
    const Fetched r = fetch(client, feedRequest());
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, HttpError::Code::bodyTooLarge);
    // The server may notice the end of the connection later than the client reports its error, so
    // its record is awaited before back() is read.
    ASSERT_TRUE(spinUntil([&] { return server->streamed().size() > before; }));
    // The server could push at most what the sockets buffer beyond what we read.
    EXPECT_LT(server->streamed().back(), 64 * 1024 * 1024);
}

TEST_F(HttpsFeed, ConnectionRefusedIsAFailure) {
    QTcpServer unused;
    // No port is given, so the system picks a free one; closing the listener then leaves a port
    // where nothing answers.
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const quint16 port = unused.serverPort();
    // Must come before the fetch: while the listener is open, a connection would be accepted and
    // then hang instead of being refused.
    unused.close();
    ProcessHttpClient client(child());
    const Fetched r = fetch(
        client, feedRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/version.json").arg(port))));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, HttpError::Code::transport);
    EXPECT_EQ(Feed::outcome(r.body, r.error, 11), ReplyOutcome::failure());
}

// The body as it was sent, or a transport failure and no body.
void expectWholeOrNone(const Fetched& r, const QByteArray& sent, bool whole) {
    // A fatal check in this helper ends only the helper, not the test that called it, so callers
    // make it their last step.
    if (whole) {
        ASSERT_FALSE(r.error.has_value()) << r.error->message.toStdString();
        // Compares the optional itself, so a missing body fails here as well and is never
        // dereferenced.
        EXPECT_EQ(r.body, sent);
        return;
    }
    // The message is built only when the check fails, that is when no error came, so the body's
    // size is read only in that case.
    ASSERT_TRUE(r.error.has_value()) << "a body of " << r.body->size();
    EXPECT_EQ(r.error->code, HttpError::Code::transport);
    EXPECT_FALSE(r.body.has_value());
}

// A body comes whole or not at all: a connection that ends before the stated
// length or the last chunk is a failure, and so is a body of no stated length,
// which a reset would cut without a trace.
struct FramingCase {
    const char* name;
    // How the body's end is marked: by a stated length, by chunks, or only by closing the
    // connection.
    const char* framing;
    const char* cut; // how the connection ends halfway through the body, if it does
    bool whole;
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpsFeedFraming : public HttpsFeed, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(HttpsFeedFraming, ABodyComesWholeOrNotAtAll) {
    const FramingCase& c = GetParam();
    QJsonObject reply = LoopbackHttpsServer::reply(200, newerFeed);
    reply[QStringLiteral("framing")] = QString::fromLatin1(c.framing);
    // For a null cut the key is left out altogether, and the server sends the whole body.
    if (c.cut)
        reply[QStringLiteral("cut")] = QString::fromLatin1(c.cut);
    serve(reply);
    ProcessHttpClient client(child());
    const Fetched r = fetch(client, feedRequest());
    expectWholeOrNone(r, newerFeed.toUtf8(), c.whole);
}

// UntilClosed fails although every byte arrives: to the client it looks the same as
// UntilClosedCutByReset. The other two framings are cut both by a reset and by an orderly close,
// as the client can learn of these in different ways.
INSTANTIATE_TEST_SUITE_P(
    Https, HttpsFeedFraming,
    ::testing::Values(FramingCase{"Length", "length", nullptr, true},
                      FramingCase{"Chunked", "chunked", nullptr, true},
                      FramingCase{"UntilClosed", "close", nullptr, false},
                      FramingCase{"UntilClosedCutByReset", "close", "reset", false},
                      FramingCase{"LengthCutByReset", "length", "reset", false},
                      FramingCase{"ChunkedCutByReset", "chunked", "reset", false},
                      FramingCase{"LengthCutByClose", "length", "close", false},
                      FramingCase{"ChunkedCutByClose", "chunked", "close", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A reply's head as the server sends it, byte for byte: only a body framed
// beyond doubt counts.
struct HeadCase {
    const char* name;
    QByteArray statusLine;
    // Likewise %2 stands for one more than the body's length. Each line here carries its own line
    // ending, so the blank line that closes the head follows directly.
    QByteArray framing; // header lines; %1 stands for the body's length
    bool whole;
};

void PrintTo(const HeadCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpsFeedHead : public HttpsFeed, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(HttpsFeedHead, OnlyAClearlyFramedReplyCounts) {
    const HeadCase& c = GetParam();
    const QByteArray body = newerFeed.toUtf8();
    QByteArray framing = c.framing;
    // newerFeed is 83 bytes long, so %1 becomes 83 and %2 becomes 84. Only digits are put in, so
    // the second replacement cannot touch what the first one wrote.
    framing.replace("%1", QByteArray::number(body.size()));
    framing.replace("%2", QByteArray::number(body.size() + 1));
    // Status line, framing lines, blank line, then the body. Latin-1 maps each byte to one
    // character, which keeps the bytes apart on their way through the JSON string.
    serve(QJsonObject{{QStringLiteral("raw"),
                       QString::fromLatin1(c.statusLine + "\r\n" + framing + "\r\n" + body)}});
    ProcessHttpClient client(child());
    const Fetched r = fetch(client, feedRequest());
    expectWholeOrNone(r, body, c.whole);
}

// The refused heads include some that a lenient reader would accept: +83 and the list 83, 83 both
// give the true length, and the four-digit status comes with a correct one. The number of twenty
// nines is larger than an unsigned 64-bit integer can hold. TwoLengths states 83 and then 84, and
// neither may be chosen.
INSTANTIATE_TEST_SUITE_P(
    Https, HttpsFeedHead,
    ::testing::Values(
        HeadCase{"OneLength", "HTTP/1.1 200 OK", "Content-Length: %1\r\n", true},
        HeadCase{"LengthNotANumber", "HTTP/1.1 200 OK", "Content-Length: abc\r\n", false},
        HeadCase{"NegativeLength", "HTTP/1.1 200 OK", "Content-Length: -1\r\n", false},
        HeadCase{"SignedLength", "HTTP/1.1 200 OK", "Content-Length: +%1\r\n", false},
        HeadCase{"LengthPastAnyNumber", "HTTP/1.1 200 OK",
                 "Content-Length: 99999999999999999999\r\n", false},
        HeadCase{"TwoLengths", "HTTP/1.1 200 OK", "Content-Length: %1\r\nContent-Length: %2\r\n",
                 false},
        HeadCase{"ListOfLengths", "HTTP/1.1 200 OK", "Content-Length: %1, %1\r\n", false},
        HeadCase{"FourDigitStatus", "HTTP/1.1 2000 OK", "Content-Length: %1\r\n", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Sets up all the paths at once, then tries first those that must reach the feed and then those
// that must not. The statuses used are 301, 302, 307 and 308, and targets are both absolute and
// relative.
TEST_F(HttpsFeed, FollowsRedirectsOnlyToHttps) {
    const auto redirect = [](int status, const QString& to) {
        return QJsonObject{
            {QStringLiteral("status"), status},
            {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Location"), to}}}};
    };
    server->setReplies(QJsonObject{
        {QStringLiteral("/moved/version.json"), redirect(302, server->url().toString())},
        {QStringLiteral("/relative/version.json"), redirect(308, QStringLiteral("/version.json"))},
        // Five hops on one host: /hop5 to /hop4 ... to /hop1, then the feed.
        {QStringLiteral("/hop1/version.json"), redirect(302, QStringLiteral("/version.json"))},
        {QStringLiteral("/hop2/version.json"), redirect(301, QStringLiteral("/hop1/version.json"))},
        {QStringLiteral("/hop3/version.json"), redirect(307, QStringLiteral("/hop2/version.json"))},
        {QStringLiteral("/hop4/version.json"), redirect(308, QStringLiteral("/hop3/version.json"))},
        {QStringLiteral("/hop5/version.json"), redirect(302, QStringLiteral("/hop4/version.json"))},
        {QStringLiteral("/hop6/version.json"), redirect(302, QStringLiteral("/hop5/version.json"))},
        {QStringLiteral("/plain/version.json"),
         redirect(301, QStringLiteral("http://127.0.0.1:%1/version.json").arg(server->port()))},
        {QStringLiteral("/loop/version.json"), redirect(307, QStringLiteral("/loop/version.json"))},
        {QStringLiteral("/version.json"), LoopbackHttpsServer::reply(200, newerFeed)}});
    ProcessHttpClient client(child());
    // /hop5 takes five redirects (5 to 4, 3, 2, 1, then the feed) and still counts, which sets the
    // lower side of the limit.
    for (const char* path : {"/moved/version.json", "/relative/version.json", "/hop2/version.json",
                             "/hop5/version.json"}) {
        const Fetched r = fetch(client, feedRequest(server->url(QString::fromLatin1(path))));
        EXPECT_EQ(Feed::outcome(r.body, r.error, 11).kind, ReplyOutcome::Kind::newer)
            << path << ": " << (r.error ? r.error->message.toStdString() : "");
    }
    // /hop6 needs a sixth redirect and is refused. /loop points to itself, so only the limit ends
    // it, and /plain leads to the same host and port but over http. All of them report transport
    // rather than a code of their own.
    for (const char* path : {"/plain/version.json", "/loop/version.json", "/hop6/version.json"}) {
        const Fetched r = fetch(client, feedRequest(server->url(QString::fromLatin1(path))));
        ASSERT_TRUE(r.error.has_value()) << path;
        EXPECT_EQ(r.error->code, HttpError::Code::transport)
            << path << ": " << r.error->message.toStdString();
        EXPECT_FALSE(r.body.has_value()) << path;
    }
}

TEST_F(HttpsFeed, ReadsPastInterimReplies) {
    QJsonObject reply = LoopbackHttpsServer::reply(200, newerFeed);
    // Status 103 is an interim reply: the real one, 200 with the feed, follows it on the same
    // connection.
    reply[QStringLiteral("interim")] = QJsonArray{103};
    serve(reply);
    ProcessHttpClient client(child());
    const Fetched r = fetch(client, feedRequest());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    ASSERT_FALSE(r.error.has_value()) << r.error->message.toStdString();
    EXPECT_EQ(Feed::outcome(r.body, r.error, 11).kind, ReplyOutcome::Kind::newer);
#else
    // Qt 6.4 ends the exchange at the interim reply: a failure, never its empty body.
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, HttpError::Code::transport);
    EXPECT_FALSE(r.body.has_value());
#endif
}

// Limits hold for the whole reply, not the body alone: Qt reads an endless
// head until the child's address space or CPU time runs out, which, not the
// timeout, ends the exchange; the server sees the connection end.
class HttpsFeedFlood : public HttpsFeed, public ::testing::WithParamInterface<const char*> {};

TEST_P(HttpsFeedFlood, EndsWithoutABody) {
    // The parameter chooses which part of the head never ends, the headers or the status line.
    serve(QJsonObject{{QStringLiteral("flood"), QString::fromLatin1(GetParam())}});
    const std::size_t before = server->flooded().size();
    ProcessHttpClient client(child());
    // 45 seconds, or 180 in a sanitized build, leaves room for the child's own limits to strike
    // first. A shorter timeout could end the exchange before them and fail the check on the code
    // below.
    const Fetched r = fetch(client, within(45 * slowdown));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_FALSE(r.body.has_value());
    // Which of the child's limits strikes first is not fixed, so the test rules out the timeout
    // instead of naming one code.
    EXPECT_NE(r.error->code, HttpError::Code::timedOut);
    EXPECT_TRUE(spinUntil([&] { return server->flooded().size() > before; }));
}

INSTANTIATE_TEST_SUITE_P(EndlessHeadersOrStatusLine, HttpsFeedFlood,
                         ::testing::Values("headers", "status"),
                         [](const auto& testCase) { return std::string(testCase.param); });

// A handshake that is never answered is given up at the timeout, its
// connection closed, and the next attempt connects afresh.
TEST_F(HttpsFeed, AStalledHandshakeDoesNotHoldUpTheNextCheck) {
    // The stall count sits beside the paths in the same object. With 1, the first handshake is
    // left unanswered and the second goes through, so both fetches use one set of replies.
    QJsonObject replies{
        {QStringLiteral("/version.json"), LoopbackHttpsServer::reply(200, newerFeed)},
        {QStringLiteral("stallHandshakes"), 1}};
    server->setReplies(replies);
    const std::size_t closedBefore = server->closedStalls();
    ProcessHttpClient client(child());

    // Time for a slow child to start and connect before the timeout is the point.
    const Fetched stalled = fetch(client, within(5 * slowdown));
    ASSERT_TRUE(stalled.error.has_value());
    EXPECT_EQ(stalled.error->code, HttpError::Code::timedOut);
    // The server sees the close in its own time, so it is awaited. This shows that giving up also
    // closes the connection and does not just stop waiting for it.
    EXPECT_TRUE(spinUntil([&] { return server->closedStalls() > closedBefore; }));

    // The same client is used again, so anything the stalled exchange left behind in it would show
    // here.
    const Fetched next = fetch(client, feedRequest());
    ASSERT_FALSE(next.error.has_value()) << next.error->message.toStdString();
    EXPECT_EQ(Feed::outcome(next.body, next.error, 11).kind, ReplyOutcome::Kind::newer);
}

TEST_F(HttpsFeed, ABodyOfExactlyTheCapIsAReply) {
    constexpr qint64 cap = NetworkHttpClient::defaultMaximumBodySize;
    // The accepted side of the edge whose other side is the OneByteOverTheCap case: the limit is
    // inclusive.
    serve(fill(cap));
    ProcessHttpClient client(child());
    const Fetched full = fetch(client, feedRequest());
    ASSERT_FALSE(full.error.has_value()) << full.error->message.toStdString();
    EXPECT_EQ(full.body->size(), cap);
}

// An HTTP CONNECT proxy on loopback, served by the test's event loop, through
// which every host is 127.0.0.1; records the request line of each tunnel.
class ConnectProxy {
public:
    // Listens on a port picked by the system. Each accepted socket gets a handler that calls
    // open() whenever data arrives, until open() has a whole head and removes it.
    ConnectProxy() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection())
                QObject::connect(client, &QTcpSocket::readyRead, client,
                                 [this, client] { open(client); });
        });
    }
    // The scheme is plain http because it describes the way to the proxy; TLS runs inside the
    // tunnel, between the child and the feed's server.
    QByteArray url() const {
        return "http://127.0.0.1:" + QByteArray::number(server_.serverPort());
    }
    const QStringList& tunnels() const { return tunnels_; }

private:
    // Handles the CONNECT head, then turns the socket into one end of a relay. It may run several
    // times for one client, as the head can arrive in pieces.
    void open(QTcpSocket* client) {
        // Peeking leaves the bytes in place, so an incomplete head is looked at again, whole, on
        // the next call.
        const qsizetype end = client->peek(8192).indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Takes the head and its blank line, 4 bytes past the position found, and nothing that
        // belongs to the tunnel.
        const QByteArray head = client->read(end + 4);
        // From here on the bytes are TLS and must not be searched for a head. This removes the
        // handlers whose receiver is the client itself, so it has to come before the relay is
        // connected.
        QObject::disconnect(client, &QTcpSocket::readyRead, client, nullptr);
        const QByteArray line = head.left(head.indexOf("\r\n"));
        tunnels_ << QString::fromLatin1(line);
        const QByteArray target = line.split(' ').value(1);
        // Owned by the client socket, so it goes when that one goes.
        auto* upstream = new QTcpSocket(client);
        // The client starts its TLS handshake on this answer, so it is sent only once there is an
        // upstream to carry the handshake.
        QObject::connect(upstream, &QTcpSocket::connected, client, [client] {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        });
        QObject::connect(client, &QTcpSocket::readyRead, upstream,
                         [client, upstream] { upstream->write(client->readAll()); });
        QObject::connect(upstream, &QTcpSocket::readyRead, client,
                         [client, upstream] { client->write(upstream->readAll()); });
        // Each side's end closes the other. disconnectFromHost() first sends what is still waiting
        // to be written, so the last bytes of a reply are not lost.
        QObject::connect(upstream, &QTcpSocket::disconnected, client,
                         &QTcpSocket::disconnectFromHost);
        QObject::connect(client, &QTcpSocket::disconnected, upstream,
                         &QTcpSocket::disconnectFromHost);
        // Only the port is taken from the target: feed.test:4433 leads to port 4433 on 127.0.0.1.
        // The name is never looked up, which lets the test use a host that does not exist.
        upstream->connectToHost(QHostAddress(QHostAddress::LocalHost),
                                target.mid(target.lastIndexOf(':') + 1).toUShort());
    }

    QTcpServer server_;
    QStringList tunnels_;
};

// The user's proxy carries the exchange to a host this machine cannot reach
// by itself, as it does their other programs' (Qt never proxies loopback).
TEST(HttpsProxy, CarriesTheExchangeToTheHostNamedInHttpsProxy) {
    // The .test domain is reserved and does not resolve in the public DNS, so the exchange can
    // succeed only if the proxy is given the name.
    const QString host = QStringLiteral("feed.test");
    // The certificate's common name, its subjectAltName and the host in the server's address all
    // agree, so the name check is no obstacle here.
    LoopbackHttpsServer named({host, QStringLiteral("DNS:") + host, host});
    ASSERT_TRUE(named.failure().isEmpty()) << named.failure().toStdString();
    named.setReplies(
        QJsonObject{{QStringLiteral("/version.json"), LoopbackHttpsServer::reply(200, newerFeed)}});
    ConnectProxy proxy;
    const test::ScopedEnv proxyVariable("https_proxy", proxy.url());
    // Both spellings are overridden, so an exception set in the environment of whoever runs the
    // tests cannot lead the exchange past the proxy.
    const test::ScopedEnv noExceptions("no_proxy", QByteArray());
    const test::ScopedEnv noExceptionsEither("NO_PROXY", QByteArray());
    ProcessHttpClient client(childTrusting(named.caFile()));
    const Fetched r = fetch(client, Feed::request(named.url(), QStringLiteral("1.3")));
    ASSERT_FALSE(r.error.has_value()) << r.error->message.toStdString();
    EXPECT_EQ(r.body, newerFeed.toUtf8());
    // One tunnel, asked for by name and not by address: the child left finding the host to the
    // proxy.
    EXPECT_EQ(proxy.tunnels(),
              QStringList{QStringLiteral("CONNECT %1:%2 HTTP/1.1").arg(host).arg(named.port())});
    // The server received the name in the TLS handshake, so the tunnel ends at the server and the
    // proxy only passes bytes along.
    EXPECT_EQ(named.serverNames(), QStringList{host});
}

// A program to run in the child's place, and the error the client must make of it.
struct ChildCase {
    const char* name;
    QString program;
    QStringList arguments;
    HttpError::Code code;
};

// Whatever the child does, one report comes, and no body without a proper reply.
TEST_F(HttpsFeed, AChildThatFailsOrOverrunsIsAFailure) {
    // The server stands ready with a good reply, so a failure can come only from the child.
    serve(LoopbackHttpsServer::reply(200, newerFeed));
    // The first child exits with 64 and writes nothing; the second cannot be started. The echo
    // child ends with success, which shows that a good exit status does not stand in for a proper
    // reply. The head child writes 2000000 bytes, more than the client takes, and sleep writes
    // nothing for 60 seconds.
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
        // Half a second, not stretched. The guard in fetch() is then 30.5 seconds, less than the
        // 60 that sleep runs, so a client that waited for the child to end by itself would be
        // caught.
        const Fetched r = fetch(client, within(0.5));
        ASSERT_TRUE(r.error.has_value()) << c.name;
        EXPECT_EQ(r.error->code, c.code) << c.name;
        EXPECT_FALSE(r.body.has_value()) << c.name;
    }
}

// The child starts with its three streams and nothing else this process has
// open, close-on-exec or not, and under the cap on what it may write. The
// stand-in child replies only when both hold.
TEST(ExchangeChildProcess, InheritsOnlyItsStreamsAndTheFileSizeCap) {
    QTemporaryDir dir;
    const QString reply = dir.filePath(QStringLiteral("reply"));
    QFile file(reply);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written with the encoder of the real exchange, so the client accepts the file's bytes as a
    // proper reply.
    file.write(ExchangeFrame::encode(ExchangeFrame::Reply{QByteArray("held"), std::nullopt}));
    file.close();
    // Without O_CLOEXEC, as a careless library would leave it.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // Rules out a failed open, which gives -1, and the numbers 0 to 2, which the child has as its
    // own streams in any case.
    ASSERT_GE(leaked, 3);
    ProcessHttpClient::Options o;
    o.program = QStringLiteral("/bin/sh");
    // The shell exits with 1 if the leaked descriptor exists in it and with 2 if the file size is
    // unlimited; otherwise cat takes its place and writes the prepared reply. Either exit leaves
    // the output empty, so the client reports an error. The path is filled in last, so a percent
    // sign in it is not taken for a placeholder.
    o.arguments = {QStringLiteral("-c"),
                   QStringLiteral("[ -e /proc/self/fd/%1 ] && exit 1; "
                                  "[ \"$(ulimit -f)\" = unlimited ] && exit 2; exec cat '%2'")
                       .arg(leaked)
                       .arg(reply)};
    ProcessHttpClient client(o);
    const Fetched r = fetch(
        client, Feed::request(QUrl(QStringLiteral("https://feed.test/")), QStringLiteral("1.3")));
    ::close(leaked);
    EXPECT_FALSE(r.error.has_value()) << r.error->message.toStdString();
    EXPECT_EQ(r.body, QByteArray("held"));
}

// How a server is named in its certificate and reached, and whether the client may accept it.
struct NamingCase {
    const char* name;
    LoopbackHttpsServer::Naming naming;
    bool accepted;
};

// The host must be named in subjectAltName, an address as an address; what the
// common name says does not count. A refused server never sees the request.
TEST(HttpsCertificates, OnlyASubjectAltNameForTheHostIsAccepted) {
    const QString localhost = QStringLiteral("localhost");
    // Fields a case leaves out keep the defaults of Naming. The second case has the right name
    // only as the common name, and the last has the right address only as a DNS entry; neither is
    // enough.
    const NamingCase cases[] = {
        {"DnsNameReachedByName", {localhost, QStringLiteral("DNS:localhost"), localhost}, true},
        {"OtherHostInSanThisOneInCn",
         {localhost, QStringLiteral("DNS:feed.example.org"), localhost},
         false},
        {"CommonNameOnly", {.subjectAltName = QString()}, false},
        {"AddressOnlyAsADnsName", {.subjectAltName = QStringLiteral("DNS:127.0.0.1")}, false},
    };
    for (const NamingCase& c : cases) {
        // The certificate is settled when the server is made, so each case needs a server of its
        // own.
        LoopbackHttpsServer named(c.naming);
        ASSERT_TRUE(named.failure().isEmpty()) << named.failure().toStdString();
        named.setReplies(QJsonObject{
            {QStringLiteral("/version.json"), LoopbackHttpsServer::reply(200, newerFeed)}});
        // The server's CA is trusted in every case, so a refusal can come only from the name and
        // not from the chain.
        ProcessHttpClient client(childTrusting(named.caFile()));
        const Fetched r = fetch(client, Feed::request(named.url(), QStringLiteral("1.3")));
        if (c.accepted) {
            ASSERT_FALSE(r.error.has_value()) << c.name << ": " << r.error->message.toStdString();
            EXPECT_EQ(r.body, newerFeed.toUtf8()) << c.name;
            EXPECT_EQ(named.requests().size(), 1u) << c.name;
        } else {
            ASSERT_TRUE(r.error.has_value()) << c.name;
            EXPECT_EQ(r.error->code, HttpError::Code::tls) << c.name;
            EXPECT_FALSE(r.body.has_value()) << c.name;
            // The refusal comes before anything is sent over the connection, so the server learns
            // nothing of the request.
            EXPECT_TRUE(named.requests().empty()) << c.name;
        }
        // A name is sent as the server name (SNI); an address never is.
        const QStringList sni = c.naming.host == localhost ? QStringList{localhost} : QStringList{};
        // The refused case reached by name expects it too, because the server name goes out at the
        // start of the handshake, before the certificate arrives.
        EXPECT_EQ(named.serverNames(), sni) << c.name;
    }
}

// Calls the name check directly, without a connection, so that many pairs of names and hosts can
// be tried cheaply.
TEST(HttpsCertificates, NamesAreMatchedAsTheWebDoes) {
    using Names = QMultiMap<QSsl::AlternativeNameEntryType, QString>;
    // Among these are entries that must never match: a wildcard right under a top-level domain,
    // one that covers only part of a label, an address given as a DNS name, and a host name given
    // as an email entry.
    const Names names{{QSsl::DnsEntry, QStringLiteral("Feed.Example.org")},
                      {QSsl::DnsEntry, QStringLiteral("*.cdn.example.net")},
                      {QSsl::DnsEntry, QStringLiteral("*.net")},
                      {QSsl::DnsEntry, QStringLiteral("f*.example.com")},
                      {QSsl::DnsEntry, QStringLiteral("10.0.0.1")},
                      {QSsl::EmailEntry, QStringLiteral("mail.example.org")},
                      {QSsl::IpAddressEntry, QStringLiteral("192.0.2.7")},
                      {QSsl::IpAddressEntry, QStringLiteral("2001:db8::1")}};
    // Case and a final dot make no difference. A wildcard stands for exactly one label:
    // eu.cdn.example.net matches, while cdn.example.net has none in its place and
    // a.eu.cdn.example.net has two. Addresses are compared by value, so the long spelling of
    // 2001:db8::1 matches, and an empty host matches nothing.
    const std::pair<const char*, bool> cases[] = {
        {"feed.example.org", true},
        {"FEED.EXAMPLE.ORG.", true},
        {"example.org", false},
        {"a.feed.example.org", false},
        {"eu.cdn.example.net", true},
        {"cdn.example.net", false},
        {"a.eu.cdn.example.net", false},
        {"example.net", false},
        {"foo.example.com", false},
        {"mail.example.org", false},
        {"192.0.2.7", true},
        {"2001:0db8:0:0:0:0:0:1", true},
        {"192.0.2.8", false},
        {"10.0.0.1", false},
        {"", false},
    };
    for (const auto& [host, named] : cases)
        EXPECT_EQ(NetworkHttpClient::namesHost(names, QString::fromLatin1(host)), named) << host;
}

} // namespace
