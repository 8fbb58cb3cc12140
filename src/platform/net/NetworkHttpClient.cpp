#include "platform/net/NetworkHttpClient.h"

#include "platform/core/ApplicationInfo.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace qm {

// One request in flight. Owned by its reply; reports once, then goes away with it.
class NetworkHttpClient::Transfer final : public QObject {
public:
    Transfer(QNetworkReply* reply, qint64 cap, double timeout, Completion completion)
        : QObject(reply), reply_(reply), cap_(cap), completion_(std::move(completion)) {
        // Keep Qt from buffering much more than we are about to read.
        reply_->setReadBufferSize(64 * 1024);
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        const double ms = std::ceil(std::clamp(timeout, 0.0, 86400.0) * 1000);
        timer_.setInterval(static_cast<int>(ms));
        connect(&timer_, &QTimer::timeout, this, [this] { abort(HttpError::Code::timedOut); });
        connect(reply_, &QNetworkReply::metaDataChanged, this, &Transfer::checkDeclaredLength);
        connect(reply_, &QNetworkReply::readyRead, this, &Transfer::read);
        connect(reply_, &QNetworkReply::redirected, this, &Transfer::redirected);
        connect(reply_, &QNetworkReply::encrypted, this, &Transfer::checkPeerNames);
        connect(reply_, &QNetworkReply::finished, this, &Transfer::finished);
        timer_.start();
    }

private:
    void abort(HttpError::Code why) {
        if (aborted_)
            return;
        aborted_ = why;
        body_.clear();
        body_.squeeze();
        reply_->abort(); // emits finished
    }

    void checkDeclaredLength() {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap_ && !isRedirect())
            abort(HttpError::Code::bodyTooLarge);
    }

    bool isRedirect() const {
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 300 && status < 400;
    }

    void read() {
        if (aborted_)
            return;
        // Read one byte past the cap at most: enough to know it was passed.
        const QByteArray chunk = reply_->read(cap_ + 1 - body_.size());
        body_ += chunk;
        if (body_.size() > cap_)
            abort(HttpError::Code::bodyTooLarge);
    }

    // Qt falls back to the common name when a certificate names no host in
    // subjectAltName; current clients refuse such certificates, and so do we.
    void checkPeerNames() {
        if (reply_->sslConfiguration().peerCertificate().subjectAlternativeNames().isEmpty())
            abort(HttpError::Code::tls);
    }

    void redirected(const QUrl& target) {
        if (target.scheme() == QLatin1String("https"))
            emit reply_->redirectAllowed();
        else
            abort(HttpError::Code::transport);
    }

    void finished() {
        if (done_)
            return;
        done_ = true;
        timer_.stop();
        if (!aborted_)
            read();
        if (aborted_)
            return report(std::nullopt, HttpError{*aborted_, reasonText(*aborted_)});
        if (reply_->error() == QNetworkReply::NoError || isHttpReply())
            return report(body_, std::nullopt);
        const auto code = reply_->error() == QNetworkReply::SslHandshakeFailedError
                              ? HttpError::Code::tls
                              : HttpError::Code::transport;
        report(std::nullopt, HttpError{code, reply_->errorString()});
    }

    // Qt reports HTTP 4xx/5xx as content (201-299) or server (401-499) errors;
    // with a status from the server they are replies like any other.
    bool isHttpReply() const {
        const int e = reply_->error();
        const bool content =
            e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError;
        const bool server =
            e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError;
        return (content || server) &&
               reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }

    static QString reasonText(HttpError::Code code) {
        switch (code) {
        case HttpError::Code::timedOut:
            return QStringLiteral("The request timed out.");
        case HttpError::Code::bodyTooLarge:
            return QStringLiteral("The reply was too large.");
        case HttpError::Code::transport:
            return QStringLiteral("Refused to follow a redirect away from https.");
        case HttpError::Code::tls:
            break;
        }
        return QStringLiteral("The secure connection failed.");
    }

    void report(std::optional<QByteArray> body, std::optional<HttpError> error) {
        // Whatever the completion does, the reply goes on the next turn.
        reply_->deleteLater();
        auto completion = std::move(completion_);
        completion(std::move(body), std::move(error));
    }

    QNetworkReply* reply_;
    qint64 cap_;
    Completion completion_;
    QTimer timer_;
    QByteArray body_;
    std::optional<HttpError::Code> aborted_;
    bool done_ = false;
};

NetworkHttpClient::NetworkHttpClient() : NetworkHttpClient(Options{}) {}

NetworkHttpClient::NetworkHttpClient(Options options) : options_(std::move(options)) {}

// Built on the first request, so a program that never checks loads no TLS.
void NetworkHttpClient::prepare() {
    if (manager_)
        return;
    manager_ = std::make_unique<QNetworkAccessManager>();
    // Neither a cookie jar nor a cache: nothing from one check reaches the next.
    manager_->setCookieJar(nullptr);
    manager_->setCache(nullptr);

    ssl_ = std::make_unique<QSslConfiguration>(QSslConfiguration::defaultConfiguration());
    ssl_->setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Without extras the system store is looked up certificate by certificate
    // as needed; with them it is loaded whole, once.
    if (!options_.extraCaCertificates.isEmpty())
        ssl_->setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                options_.extraCaCertificates);
}

NetworkHttpClient::~NetworkHttpClient() = default;

NetworkHttpClient::Options NetworkHttpClient::optionsFor(const ApplicationInfo& info) {
    Options options;
    const QString caFile = info.extraCaFile();
    if (!caFile.isEmpty()) {
        QFile f(caFile);
        if (f.open(QIODevice::ReadOnly))
            options.extraCaCertificates = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    }
    return options;
}

void NetworkHttpClient::get(const HttpRequest& request, Completion completion) {
    prepare();
    QNetworkRequest r(request.url);
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    // Qt would send the user's locale otherwise; "*" says nothing about them.
    if (!r.hasRawHeader("Accept-Language"))
        r.setRawHeader("Accept-Language", "*");
    if (request.reloadIgnoringCache) {
        r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    }
    r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::UserVerifiedRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    r.setTransferTimeout(0); // our own timer bounds the whole exchange

    r.setSslConfiguration(*ssl_);

    QNetworkReply* reply = manager_->get(r);
    new Transfer(reply, options_.maximumBodySize, request.timeoutInterval, std::move(completion));
}

} // namespace qm
