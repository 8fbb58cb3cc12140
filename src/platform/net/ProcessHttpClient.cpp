#include "platform/net/ProcessHttpClient.h"

#include "platform/core/ApplicationInfo.h"
#include "platform/net/ExchangeChild.h"
#include "platform/net/ExchangeFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace qm {

// One child and its output. Reports once, then goes away on the next turn.
class ProcessHttpClient::Exchange final : public QObject {
public:
    Exchange(QObject* owner, const Options& options, const HttpRequest& request,
             Completion completion)
        : QObject(owner), cap_(options.maximumBodySize + ExchangeFrame::replyOverhead),
          completion_(std::move(completion)) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setStandardErrorFile(QProcess::nullDevice());
        connect(&process_, &QProcess::readyReadStandardOutput, this, &Exchange::read);
        connect(&process_, &QProcess::finished, this, &Exchange::finished);
        connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                report(HttpError::Code::transport, QStringLiteral("The exchange did not start."));
        });
        // The child keeps the request's own timeout; this one is for a child
        // that cannot keep it.
        const double seconds = std::clamp(request.timeoutInterval, 0.0, 86400.0) + 1.0;
        deadline_.setSingleShot(true);
        deadline_.setInterval(static_cast<int>(std::ceil(seconds * 1000)));
        connect(&deadline_, &QTimer::timeout, this, [this] {
            report(HttpError::Code::timedOut, QStringLiteral("The request timed out."));
        });

        process_.start(options.program, options.arguments, QIODevice::ReadWrite);
        process_.write(ExchangeFrame::encode(
            ExchangeFrame::Request{request, options.extraCaFile, options.maximumBodySize}));
        process_.closeWriteChannel();
        deadline_.start();
    }

    ~Exchange() override {
        done_ = true; // the client is going away: no report
        stop();
    }

private:
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(1000); // reaps it; SIGKILL ends it at once
    }

    void read() {
        const qint64 room = cap_ + 1 - output_.size();
        output_ += process_.readAllStandardOutput().left(room);
        if (output_.size() > cap_)
            report(HttpError::Code::bodyTooLarge, QStringLiteral("The reply was too large."));
    }

    void finished(int exitCode, QProcess::ExitStatus status) {
        if (done_)
            return;
        read();
        if (done_)
            return;
        const auto reply = status == QProcess::NormalExit && exitCode == 0
                               ? ExchangeFrame::decodeReply(output_)
                               : std::nullopt;
        if (!reply)
            return report(HttpError::Code::transport,
                          QStringLiteral("The exchange ended without a reply."));
        finish(reply->body, reply->error);
    }

    void report(HttpError::Code code, const QString& message) {
        if (done_)
            return;
        done_ = true; // before the kill, whose finished() must not report again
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
        output_.clear();
        deleteLater();
        auto completion = std::move(completion_);
        completion(std::move(body), std::move(error));
    }

    qint64 cap_;
    Completion completion_;
    QProcess process_;
    QTimer deadline_;
    QByteArray output_;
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
