#include "platform/net/ProcessHttpClient.h"

#include "platform/core/ApplicationInfo.h"
#include "platform/net/ExchangeChild.h"
#include "platform/net/ExchangeFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qm {

namespace {

// An anonymous file: the request is read from it, the reply written into it.
int anonymousFile(const char* name) {
    return static_cast<int>(::memfd_create(name, MFD_CLOEXEC));
}

// Up to limit bytes of fd from its start.
QByteArray readUpTo(int fd, qint64 limit) {
    QByteArray out;
    char buffer[16384];
    off_t offset = 0;
    while (out.size() < limit) {
        const auto want = static_cast<size_t>(std::min<qint64>(sizeof buffer, limit - out.size()));
        const ssize_t n = ::pread(fd, buffer, want, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, n);
        offset += n;
    }
    return out;
}

} // namespace

// One child and its output. Reports once, then goes away on the next turn.
//
// The request and the reply pass through anonymous files rather than pipes, so
// this process reads nothing while the child runs: it hears only that the
// child started and that it ended. The child may write no more than the
// reply's cap into its file (a larger write kills it).
class ProcessHttpClient::Exchange final : public QObject {
public:
    Exchange(QObject* owner, const Options& options, const HttpRequest& request,
             Completion completion)
        : QObject(owner), cap_(options.maximumBodySize + ExchangeFrame::replyOverhead),
          completion_(std::move(completion)) {
        // The child keeps the request's own timeout; this one is for a child
        // that cannot keep it.
        const double seconds = std::clamp(request.timeoutInterval, 0.0, 86400.0) + 1.0;
        deadline_.setSingleShot(true);
        deadline_.setInterval(static_cast<int>(std::ceil(seconds * 1000)));
        connect(&deadline_, &QTimer::timeout, this, [this] {
            report(HttpError::Code::timedOut, QStringLiteral("The request timed out."));
        });
        // Queued: a start that fails at once is reported on the next turn too.
        connect(
            &child_, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    report(HttpError::Code::transport,
                           QStringLiteral("The exchange did not start."));
            },
            Qt::QueuedConnection);
        connect(&child_, &QProcess::finished, this, &Exchange::childEnded);
        if (!start(options, ExchangeFrame::encode(ExchangeFrame::Request{
                                request, options.extraCaFile, options.maximumBodySize}))) {
            QTimer::singleShot(0, this, [this] {
                report(HttpError::Code::transport, QStringLiteral("The exchange did not start."));
            });
            return;
        }
        deadline_.start();
    }

    ~Exchange() override {
        done_ = true; // the client is going away: no report
        stop();
        for (const int fd : {input_, output_, null_})
            if (fd >= 0)
                ::close(fd);
    }

private:
    bool start(const Options& options, const QByteArray& frame) {
        input_ = anonymousFile("quillmark-request");
        output_ = anonymousFile("quillmark-reply");
        null_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (input_ < 0 || output_ < 0 || null_ < 0 || !ExchangeFrame::writeAll(input_, frame) ||
            ::lseek(input_, 0, SEEK_SET) != 0)
            return false;
        // The child's streams are set up by the modifier, not by QProcess: no
        // pipes to this process.
        child_.setInputChannelMode(QProcess::ForwardedInputChannel);
        child_.setProcessChannelMode(QProcess::ForwardedChannels);
        // Runs in the child between fork and exec: only async-signal-safe
        // calls, on values made here.
        const std::array<int, 3> streams{input_, output_, null_};
        const rlimit fileSize{static_cast<rlim_t>(cap_) + 1, static_cast<rlim_t>(cap_) + 1};
        const pid_t parent = ::getpid();
        child_.setChildProcessModifier([streams, fileSize, parent] {
            for (int fd = 0; fd < 3; ++fd)
                ::dup2(streams[static_cast<std::size_t>(fd)], fd);
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            // Gone with this process, whatever ends it, also before this line.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            // Nothing but the three streams reaches the program, whatever a
            // library left open without close-on-exec.
            if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0)
                for (int fd = 3; fd < 1024; ++fd)
                    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        });
        child_.start(options.program, options.arguments);
        return true;
    }

    // Ends the child at once and reaps it.
    void stop() {
        if (child_.state() == QProcess::NotRunning)
            return;
        child_.disconnect(this);
        child_.kill();
        child_.waitForFinished(-1);
    }

    void childEnded(int exitCode, QProcess::ExitStatus exitStatus) {
        if (done_)
            return;
        // A write past the cap ends the child (SIGXFSZ) with the file one byte over.
        const QByteArray output = readUpTo(output_, cap_ + 1);
        if (output.size() > cap_)
            return report(HttpError::Code::bodyTooLarge,
                          QStringLiteral("The reply was too large."));
        const auto reply = exitStatus == QProcess::NormalExit && exitCode == 0
                               ? ExchangeFrame::decodeReply(output)
                               : std::nullopt;
        if (!reply)
            return report(HttpError::Code::transport,
                          QStringLiteral("The exchange ended without a reply."));
        finish(reply->body, reply->error);
    }

    void report(HttpError::Code code, const QString& message) {
        if (done_)
            return;
        done_ = true; // before the kill, whose end must not report again
        stop();
        deliver(std::nullopt, HttpError{code, message});
    }

    void finish(std::optional<QByteArray> body, std::optional<HttpError> error) {
        if (done_)
            return;
        done_ = true;
        deliver(std::move(body), std::move(error));
    }

    void deliver(std::optional<QByteArray> body, std::optional<HttpError> error) {
        deadline_.stop();
        deleteLater();
        auto completion = std::move(completion_);
        completion(std::move(body), std::move(error));
    }

    qint64 cap_;
    Completion completion_;
    QTimer deadline_;
    QProcess child_;
    int input_ = -1;
    int output_ = -1;
    int null_ = -1;
    bool done_ = false;
};

ProcessHttpClient::ProcessHttpClient(Options options) : options_(std::move(options)) {}

ProcessHttpClient::~ProcessHttpClient() = default;

ProcessHttpClient::Options ProcessHttpClient::forThisProgram(const ApplicationInfo& info) {
    Options options;
    // The helper beside the running executable (a build or the bundle, wherever it is now),
    // or where a system install keeps it (bin/../libexec/quillmark).
    const QString dir =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    options.program = dir + QStringLiteral("/quillmark-exchange");
    const QString installed = dir + QStringLiteral("/../libexec/quillmark/quillmark-exchange");
    if (!QFileInfo::exists(options.program) && QFileInfo::exists(installed))
        options.program = QFileInfo(installed).canonicalFilePath();
    options.arguments = {QString::fromLatin1(ExchangeChild::argument)};
    options.extraCaFile = info.extraCaFile();
    return options;
}

void ProcessHttpClient::get(const HttpRequest& request, Completion completion) {
    new Exchange(&exchanges_, options_, request, std::move(completion));
}

} // namespace qm
