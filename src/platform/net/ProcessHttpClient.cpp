#include "platform/net/ProcessHttpClient.h"

#include "platform/core/ApplicationInfo.h"
#include "platform/net/ExchangeChild.h"
#include "platform/net/ExchangeFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
// The request and the reply pass through anonymous files rather than pipes,
// and only the child's end is watched (a pidfd): an exchange costs this
// process one wakeup, when the child is gone. The child may write no more
// than the reply's cap into its file (a larger write kills it).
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
        if (!start(options, ExchangeFrame::encode(ExchangeFrame::Request{
                                request, options.extraCaFile, options.maximumBodySize}))) {
            // Reported on the next turn, as every other outcome is.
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
        for (const int fd : {input_, output_})
            if (fd >= 0)
                ::close(fd);
    }

private:
    bool start(const Options& options, const QByteArray& frame) {
        input_ = anonymousFile("quillmark-request");
        output_ = anonymousFile("quillmark-reply");
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (input_ < 0 || output_ < 0 || null < 0 || !ExchangeFrame::writeAll(input_, frame) ||
            ::lseek(input_, 0, SEEK_SET) != 0) {
            if (null >= 0)
                ::close(null);
            return false;
        }
        // Everything the child needs, made before the fork: after it only
        // async-signal-safe calls.
        const QByteArray program = QFile::encodeName(options.program);
        QList<QByteArray> arguments{program};
        for (const QString& argument : options.arguments)
            arguments << argument.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const rlimit fileSize{static_cast<rlim_t>(cap_) + 1, static_cast<rlim_t>(cap_) + 1};
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0) {
            ::close(null);
            return false;
        }

        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input_, STDIN_FILENO);
            ::dup2(output_, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            ::execve(argv[0], argv.data(), environ);
            const char failed = 1; // tells the parent exec failed
            (void)!::write(started[1], &failed, 1);
            ::_exit(127);
        }
        ::close(null);
        ::close(started[1]);
        bool running = pid_ > 0;
        if (running) {
            // Closed by a successful exec; a byte means it failed.
            char failed = 0;
            ssize_t n;
            do
                n = ::read(started[0], &failed, 1);
            while (n < 0 && errno == EINTR);
            if (n > 0) {
                reap(true);
                running = false;
            }
        }
        ::close(started[0]);
        if (!running)
            return false;
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        if (pidfd_ < 0) {
            stop();
            return false;
        }
        ended_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
        connect(ended_, &QSocketNotifier::activated, this, &Exchange::childEnded);
        return true;
    }

    // Waits for the child (blocking only when it is known to be ending) and
    // returns its wait status; -1 if it was not there to reap.
    int reap(bool block) {
        if (pid_ <= 0)
            return -1;
        int status = 0;
        pid_t r;
        do
            r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
        while (r < 0 && errno == EINTR);
        if (r == 0)
            return -1;
        pid_ = -1;
        if (ended_)
            ended_->setEnabled(false);
        if (pidfd_ >= 0) {
            ::close(pidfd_);
            pidfd_ = -1;
        }
        return r < 0 ? -1 : status;
    }

    void stop() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL); // ends it at once; then reap it
        reap(true);
    }

    void childEnded() {
        const int status = reap(true);
        if (done_)
            return;
        if (status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
            return report(HttpError::Code::bodyTooLarge,
                          QStringLiteral("The reply was too large."));
        if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return report(HttpError::Code::transport,
                          QStringLiteral("The exchange ended without a reply."));
        const QByteArray output = readUpTo(output_, cap_ + 1);
        if (output.size() > cap_)
            return report(HttpError::Code::bodyTooLarge,
                          QStringLiteral("The reply was too large."));
        const auto reply = ExchangeFrame::decodeReply(output);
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
    QSocketNotifier* ended_ = nullptr;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int input_ = -1;
    int output_ = -1;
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
