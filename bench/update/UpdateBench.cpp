// Memory and request figures of update checking.
//
//   build-ci/bin/update_bench            all of them, each in a fresh process
//   build-ci/bin/update_bench <mode>     one of: system-trust, test-ca, offline,
//                                     flood-in-process, flood-child
//
// system-trust, test-ca: RSS before and after one manual check against a real
//    HTTPS server on loopback (feed_server.py, a CA made with openssl). With the
//    released program's trust (the system store, looked up on demand) the
//    handshake is refused, as the test CA is unknown to the system; with the
//    test CA added the offer is read.
// offline: the one-minute due test over 1,000 virtual minutes while every check
//    fails (nothing listens on the feed's port), counting requests and RSS.
// flood-in-process, flood-child: a server that sends endless header lines, and
//    then an endless status line; peak memory (VmHWM, and the largest child's
//    maxrss) and time to the failure, with the exchange in this process
//    (NetworkHttpClient) and in a child process as the program runs it
//    (ProcessHttpClient; this benchmark's binary hosts the child).
#include "LoopbackHttpsServer.h"
#include "StaticApplicationInfo.h"
#include "VirtualScheduler.h"
#include "platform/core/Clock.h"
#include "platform/events/QtScheduler.h"
#include "platform/net/ExchangeChild.h"
#include "platform/net/NetworkHttpClient.h"
#include "platform/net/ProcessHttpClient.h"
#include "update/UpdateChecker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace qm;

namespace {

// A figure of /proc/self/status, in KiB.
long statusKiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    // An unreadable file gives -1, and so does a key that no line has, so a figure of -1 means
    // there was no reading.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon belongs to the prefix, so a key matches only as a whole name and not as the start
    // of a longer one.
    const QByteArray prefix = QByteArray(key) + ':';
    // For "VmRSS:   5120 kB" the prefix is cut off, trimming leaves "5120 kB", and the part before
    // the space is returned as 5120.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}
long rssKiB() {
    return statusKiB("VmRSS");
}

// The default initializers take the readings, so declaring an Rss is the measurement and the place
// of the declaration decides what it covers. Each member reads the status file anew, so the three
// figures are moments apart.
struct Rss {
    long total = rssKiB(), anon = statusKiB("RssAnon"), file = statusKiB("RssFile");
};

// Keeps the event loop turning, which network replies need to arrive, until the condition holds or
// 60 real seconds have passed. The condition is asked once more at the end, so one that came true
// in the last pass still counts as success.
template <typename F> bool spinUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Counts requests and completions on their way through.
struct CountingClient final : HttpClient {
    // The wrapped client is only referenced, and the callbacks below hold a pointer to this
    // object, so both have to outlive an exchange that is still running.
    explicit CountingClient(HttpClient& wrapped) : inner(wrapped) {}
    void get(const HttpRequest& request, Completion completion) override {
        // Counted before the request is passed on, so a client that completes inside get() cannot
        // push completions above requests. Equal counts then mean that nothing is in flight.
        ++requests;
        inner.get(request, [this, completion = std::move(completion)](auto body, auto error) {
            ++completions;
            completion(std::move(body), std::move(error));
        });
    }
    HttpClient& inner;
    int requests = 0;
    int completions = 0;
};

// The reported version, 1.3 build 11, is below the 1.4 build 12 that firstCheck() serves, so that
// reply counts as an offer.
StaticApplicationInfo appInfo(const QString& feed) {
    StaticApplicationInfo info;
    info.marketing = QStringLiteral("1.3");
    info.build = QStringLiteral("11");
    info.feed = feed;
    return info;
}

int firstCheck(bool addTestCa) {
    test::LoopbackHttpsServer server;
    // The constructor returns no result, so whether the server came up has to be asked before its
    // address or certificates are used.
    if (!server.failure().isEmpty()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.failure()));
        return 1;
    }
    server.setReplies(QJsonObject{
        {QStringLiteral("/version.json"),
         test::LoopbackHttpsServer::reply(
             200,
             QStringLiteral(R"({"version":"1.4","build":12,"url":"https://dl.example/q.tgz"})"))}});

    NetworkHttpClient::Options options;
    // Left out, the client keeps its default trust and refuses the server's certificate, which is
    // the outcome the other mode measures.
    if (addTestCa)
        options.extraCaCertificates = server.caCertificates();
    NetworkHttpClient client(options);
    const StaticApplicationInfo info = appInfo(server.url().toString());
    QtScheduler scheduler(SystemClock::instance());
    // Declared after the scheduler, client and info it is given, so it is destroyed before them.
    UpdateChecker checker(
        UpdateChecker::Environment{scheduler, client, &Preferences::standard, info});
    // Read once the server, client and checker exist, so the difference covers the check itself
    // and whatever it loads on first use, not the setup.
    const Rss before;
    checker.check(true);
    const auto expected = addTestCa ? UpdateChecker::State::available(UpdateOffer{
                                          QStringLiteral("1.4"), QString(),
                                          *Url::parse(QStringLiteral("https://dl.example/q.tgz"))})
                                    : UpdateChecker::State::failed();
    // First the check has to leave the checking state in time, then it has to end in the state its
    // trust setting calls for. A figure from a check that went another way would measure something
    // else, so it is not printed.
    if (!spinUntil([&] { return checker.state() != UpdateChecker::State::checking(); }) ||
        checker.state() != expected) {
        std::fprintf(stderr, "the first check did not end as expected\n");
        return 1;
    }
    // Read while the client and checker are still alive, so what they hold on to after the check
    // is included.
    const Rss after;
    std::printf("first check, HTTPS on loopback, %s:\n",
                addTestCa ? "test CA added to the system store (offer read)"
                          : "system store only (handshake refused)");
    // The readings are in KiB, so growth of 3072 prints as +3.00. The target is only printed:
    // exceeding it does not change the exit code.
    std::printf("  first check:  %+6.2f MB RSS (target: at most +3 MB)\n",
                static_cast<double>(after.total - before.total) / 1024.0);
    // The two parts need not add up to the total, as the resident size also counts shared memory.
    std::printf("                of which %+6.2f MB private (anonymous), %+6.2f MB mapped files\n",
                static_cast<double>(after.anon - before.anon) / 1024.0,
                static_cast<double>(after.file - before.file) / 1024.0);
    return 0;
}

int offline() {
    QTcpServer probe;
    // No port is named, so the system picks a free one, and the feed address below reuses its
    // number after the close.
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there now: every check fails at once

    NetworkHttpClient network;
    CountingClient client(network);
    // The minutes pass only through advance() in the loop, so a thousand of them need no real
    // waiting, and the fixed start makes runs comparable.
    VirtualScheduler scheduler(Date(1'700'000'000));
    const StaticApplicationInfo info =
        appInfo(QStringLiteral("https://127.0.0.1:%1/version.json").arg(port));
    UpdateChecker checker(
        UpdateChecker::Environment{scheduler, client, &Preferences::standard, info});
    // The application's minute tick.
    auto minute = scheduler.repeatingTimer(60, 5, [&] { checker.checkIfDue(); });

    constexpr int minutes = 1000;
    long rssAt10 = 0;
    int worstPerMinute = 0;
    for (int m = 1; m <= minutes; ++m) {
        const int before = client.requests;
        // One step of 60 seconds lets the minute timer fire, and its due test may or may not start
        // a request.
        scheduler.advance(60);
        // The exchange runs in real time while the virtual clock stands still, so it has to finish
        // before the next minute. If no request was started, the counts are already equal and the
        // wait ends at once.
        if (!spinUntil([&] { return client.completions == client.requests; }))
            return std::fprintf(stderr, "a check never completed\n"), 1;
        // Runs what the completion left on the virtual scheduler, so the failure is dealt with in
        // the minute it belongs to.
        scheduler.runUntilIdle();
        // The average hides bursts: five requests in one minute and none in the other 999 average
        // 0.005, but give 5 here.
        worstPerMinute = std::max(worstPerMinute, client.requests - before);
        // The baseline is read after ten minutes, so that one-time loading in the first checks is
        // not taken for growth.
        if (m == 10)
            rssAt10 = rssKiB();
    }
    const long rssAtEnd = rssKiB();
    std::printf("offline, %d virtual minutes of due tests:\n", minutes);
    std::printf("  requests:                  %d (%.3f a minute, at most %d in one minute)\n",
                client.requests, double(client.requests) / minutes, worstPerMinute);
    std::printf("  state:                     %s, lastUpdateCheck %s\n",
                checker.state() == UpdateChecker::State::idle() ? "idle" : "NOT idle",
                Preferences::standard().object(QStringLiteral("lastUpdateCheck")).isDate()
                    ? "STORED"
                    : "not stored");
    std::printf("  RSS minute 10 -> %d:     %ld KiB -> %ld KiB (%+ld KiB)\n", minutes, rssAt10,
                rssAtEnd, rssAtEnd - rssAt10);
    std::printf("  scheduler blocks pending:  %zu\n", scheduler.pendingCount());
    return 0;
}

int flood(bool inChild) {
    test::LoopbackHttpsServer server;
    if (!server.failure().isEmpty()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.failure()));
        return 1;
    }
    NetworkHttpClient::Options inProcess;
    inProcess.extraCaCertificates = server.caCertificates();
    // The child is this same binary, started with the argument that main() tests first. It gets
    // the test CA as a file, since certificate objects in this process's memory are out of its
    // reach.
    ProcessHttpClient::Options child =
        ProcessHttpClient::Options{QCoreApplication::applicationFilePath(),
                                   {QString::fromLatin1(ExchangeChild::argument)},
                                   server.caFile(),
                                   NetworkHttpClient::defaultMaximumBodySize};
    // Only the client under test is created, so the peak of this process is not raised by the
    // other kind.
    std::unique_ptr<HttpClient> client;
    if (inChild)
        client = std::make_unique<ProcessHttpClient>(child);
    else
        client = std::make_unique<NetworkHttpClient>(inProcess);

    std::printf("%s, 15 s timeout:\n", inChild ? "exchange in a child process (the program)"
                                               : "exchange in this process (before)");
    const long before = rssKiB();
    // The peak, VmHWM, never falls within a process, so the figure printed for "status" includes
    // whatever "headers" reached before it.
    for (const char* what : {"headers", "status"}) {
        server.setReplies(
            QJsonObject{{QStringLiteral("*"),
                         QJsonObject{{QStringLiteral("flood"), QString::fromLatin1(what)}}}});
        QElapsedTimer t;
        t.start();
        bool done = false;
        // Stays empty if the exchange succeeds, which the report shows as NO ERROR.
        std::optional<HttpError> error;
        // The callback writes to this round's locals by reference, so the wait for it has to come
        // before they go out of scope.
        client->get(Feed::request(server.url(), QStringLiteral("1.3")),
                    [&](std::optional<QByteArray>, std::optional<HttpError> e) {
                        done = true;
                        error = std::move(e);
                    });
        if (!spinUntil([&] { return done; }))
            return std::fprintf(stderr, "no completion\n"), 1;
        // Covers only children that have ended and been waited for. On Linux ru_maxrss is in KiB
        // and is the largest single child, not a sum, so the second round may repeat the first
        // round's figure.
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        std::printf("  endless %-8s failed after %5.1f s (%s); peak RSS of this process %6.1f MB "
                    "(%6.1f MB before), of the largest child so far %6.1f MB\n",
                    what, static_cast<double>(t.elapsed()) / 1000.0,
                    error ? qPrintable(error->message) : "NO ERROR",
                    static_cast<double>(statusKiB("VmHWM")) / 1024.0,
                    static_cast<double>(before) / 1024.0,
                    inChild ? static_cast<double>(children.ru_maxrss) / 1024.0 : 0.0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before everything else: in a process started by ProcessHttpClient, this binary
    // only hosts the exchange, and the benchmark's own setup would add to the memory being
    // measured.
    if (ExchangeChild::requested(argc, argv))
        return ExchangeChild::run(argc, argv);
    QCoreApplication app(argc, argv);
    // Preferences go to a temporary directory, removed at exit, so the user's own are neither read
    // nor changed. The variable has to be set before a mode first touches them, and each mode's
    // process makes its own directory.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("system-trust"))
        return firstCheck(false);
    if (mode == QLatin1String("test-ca"))
        return firstCheck(true);
    if (mode == QLatin1String("offline"))
        return offline();
    if (mode == QLatin1String("flood-in-process"))
        return flood(false);
    if (mode == QLatin1String("flood-child"))
        return flood(true);
    // The comma expression prints the usage and then yields 2, which tells a mistyped mode from a
    // failed measurement, which returns 1.
    if (!mode.isEmpty())
        return std::fprintf(
                   stderr,
                   "usage: %s [system-trust|test-ca|offline|flood-in-process|flood-child]\n",
                   argv[0]),
               2;

    std::printf("command: %s\n", argv[0]);
    // A process for each mode keeps one mode's peak memory and already loaded libraries out of the
    // next one's figures.
    for (const char* m :
         {"system-trust", "test-ca", "offline", "flood-in-process", "flood-child"}) {
        // The child writes to the same output. Text still buffered here would otherwise appear
        // after the child's lines when the output is a file or a pipe.
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(m)});
        // A mode that cannot start, runs longer than ten minutes or returns an error ends the
        // whole run, and the modes after it are skipped.
        if (!child.waitForFinished(600000) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}
