#include "platform/net/ExchangeChild.h"

#include "platform/net/ExchangeFrame.h"
#include "platform/net/NetworkHttpClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qm::ExchangeChild {

namespace {

// A check needs 60 to 80 MB of address space and about 0.2 s of CPU; the limits
// leave room for a proxy lookup and a slow machine, and none for a flood.
constexpr rlim_t addressSpace = 256ul * 1024 * 1024;
constexpr rlim_t cpuSeconds = 5;
constexpr qint64 maximumRequest = 64 * 1024;

enum Status { replied = 0, badRequest = 2, unfinished = 3 };

void limit(int resource, rlim_t value) {
    const rlimit r{value, value};
    setrlimit(resource, &r);
}

void applyLimits() {
    // Gone with the parent, whatever ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        _exit(unfinished);
    // Few malloc arenas keep the address space small enough to cap tightly.
    mallopt(M_ARENA_MAX, 2);
#ifndef __SANITIZE_ADDRESS__
    // Not under AddressSanitizer, whose shadow memory alone reserves terabytes
    // of address space: there the cap would fail every allocation.
    limit(RLIMIT_AS, addressSpace);
#endif
    limit(RLIMIT_CPU, cpuSeconds);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_NOFILE, 64);
}

QByteArray readInput() {
    QByteArray in;
    char buffer[4096];
    while (in.size() <= maximumRequest) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        in.append(buffer, n);
    }
    return in;
}

QList<QSslCertificate> extraCertificates(const QString& file) {
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(f.read(1024 * 1024), QSsl::Pem);
}

} // namespace

bool requested(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], argument) == 0;
}

int run(int argc, char** argv) {
    applyLimits();
    if (qEnvironmentVariableIntValue("QUILLMARK_DEBUG") != 1)
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const std::optional<ExchangeFrame::Request> request = ExchangeFrame::decodeRequest(readInput());
    if (!request || request->maximumBodySize < 0)
        return badRequest;

    QCoreApplication app(argc, argv);
    // The user's proxy, as the desktop's other programs find it.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    NetworkHttpClient client({extraCertificates(request->extraCaFile), request->maximumBodySize});
    ExchangeFrame::Reply reply;
    client.get(request->request,
               [&](std::optional<QByteArray> body, std::optional<HttpError> error) {
                   reply = {std::move(body), std::move(error)};
                   app.quit();
               });
    app.exec();
    const bool sent = ExchangeFrame::writeAll(STDOUT_FILENO, ExchangeFrame::encode(reply));
    // Nothing to tear down that matters: leave at once.
    _exit(sent ? replied : unfinished);
}

} // namespace qm::ExchangeChild
