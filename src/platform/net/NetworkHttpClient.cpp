#include "platform/net/NetworkHttpClient.h"

#include "platform/core/ApplicationInfo.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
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
        : QObject(reply), reply_(reply), host_(reply->url().host()), cap_(cap),
          completion_(std::move(completion)) {
        // Keep Qt from buffering much more than we are about to read.
        reply_->setReadBufferSize(64 * 1024);
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        const double ms = std::ceil(std::clamp(timeout, 0.0, 86400.0) * 1000);
        timer_.setInterval(static_cast<int>(ms));
        connect(&timer_, &QTimer::timeout, this, [this] {
            abort(HttpError::Code::timedOut, QStringLiteral("The request timed out."));
        });
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
            checkPeerNames(true);
            checkDeclaredLength();
        });
        connect(reply_, &QNetworkReply::readyRead, this, &Transfer::read);
        connect(reply_, &QNetworkReply::redirected, this, &Transfer::redirected);
        connect(reply_, &QNetworkReply::encrypted, this, [this] { checkPeerNames(false); });
        connect(reply_, &QNetworkReply::finished, this, &Transfer::finished);
        timer_.start();
    }

private:
    void abort(HttpError::Code code, const QString& message) {
        if (aborted_)
            return;
        aborted_ = HttpError{code, message};
        body_.clear();
        body_.squeeze();
        reply_->abort(); // emits finished
    }

    void checkDeclaredLength() {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap_ && !isRedirect())
            abort(HttpError::Code::bodyTooLarge, QStringLiteral("The reply was too large."));
    }

    int status() const {
        return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    bool isRedirect() const { return status() >= 300 && status() < 400; }

    void read() {
        if (aborted_)
            return;
        // Read one byte past the cap at most: enough to know it was passed.
        const QByteArray chunk = reply_->read(cap_ + 1 - body_.size());
        body_ += chunk;
        if (body_.size() > cap_)
            abort(HttpError::Code::bodyTooLarge, QStringLiteral("The reply was too large."));
    }

    // Runs in the handshake, before the request is sent: Qt also takes the
    // common name, which current clients no longer accept. A hop of a
    // redirect that Qt sends on a connection it opened beside the first may
    // carry no certificate of its own in the reply; Qt has verified that
    // connection's chain and name, and the host is one this exchange checked.
    void checkPeerNames(bool headArrived) {
        const QSslCertificate leaf = reply_->sslConfiguration().peerCertificate();
        if (leaf.isNull() && (!headArrived || verifiedHosts_.contains(host_)))
            return;
        if (!namesHost(leaf.subjectAlternativeNames(), host_))
            return abort(HttpError::Code::tls,
                         QStringLiteral("The certificate does not name the host."));
        verifiedHosts_.insert(host_);
    }

    void redirected(const QUrl& target) {
        if (target.scheme() != QLatin1String("https"))
            return abort(HttpError::Code::transport,
                         QStringLiteral("Refused to follow a redirect away from https."));
        host_ = target.host();
        emit reply_->redirectAllowed();
    }

    // What Qt hands over as a reply but is not a whole one.
    std::optional<QString> incomplete() const {
        const int s = status();
        if (s < 200)
            return QStringLiteral("No final reply.");
        if (isRedirect() && reply_->hasRawHeader("Location"))
            return QStringLiteral("Too many redirects.");
        const QByteArray coding = reply_->rawHeader("Content-Encoding");
        if (!coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0)
            return QStringLiteral("A compressed reply.");
        // Qt takes a reset connection for the end of a body of no stated
        // length, so such a body could be cut anywhere.
        const bool chunked =
            reply_->rawHeader("Transfer-Encoding").compare("chunked", Qt::CaseInsensitive) == 0;
        if (s != 204 && s != 304 && !chunked && !reply_->hasRawHeader("Content-Length"))
            return QStringLiteral("The reply did not state its length.");
        return std::nullopt;
    }

    void finished() {
        if (done_)
            return;
        done_ = true;
        timer_.stop();
        if (!aborted_)
            read();
        if (aborted_)
            return report(std::nullopt, aborted_);
        if (reply_->error() == QNetworkReply::NoError || isHttpReply()) {
            if (const auto why = incomplete())
                return report(std::nullopt, HttpError{HttpError::Code::transport, *why});
            return report(body_, std::nullopt);
        }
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

    void report(std::optional<QByteArray> body, std::optional<HttpError> error) {
        // Whatever the completion does, the reply goes on the next turn.
        reply_->deleteLater();
        auto completion = std::move(completion_);
        completion(std::move(body), std::move(error));
    }

    QNetworkReply* reply_;
    QString host_;
    QSet<QString> verifiedHosts_;
    qint64 cap_;
    Completion completion_;
    QTimer timer_;
    QByteArray body_;
    std::optional<HttpError> aborted_;
    bool done_ = false;
};

bool NetworkHttpClient::namesHost(const QMultiMap<QSsl::AlternativeNameEntryType, QString>& names,
                                  const QString& host) {
    if (const QHostAddress address(host); !address.isNull()) {
        const QStringList ips = names.values(QSsl::IpAddressEntry);
        return std::any_of(ips.begin(), ips.end(),
                           [&](const QString& ip) { return QHostAddress(ip) == address; });
    }
    QString name = QString::fromLatin1(QUrl::toAce(host)).toLower();
    if (name.endsWith(u'.'))
        name.chop(1);
    const qsizetype dot = name.indexOf(u'.');
    const QStringList dnsNames = names.values(QSsl::DnsEntry);
    return !name.isEmpty() && std::any_of(dnsNames.begin(), dnsNames.end(), [&](QString pattern) {
        pattern = pattern.toLower();
        // A wildcard stands for the whole leftmost label, and below two labels at least.
        if (pattern.startsWith(QLatin1String("*.")) && pattern.count(u'.') >= 2)
            return dot > 0 && QStringView(name).mid(dot) == QStringView(pattern).mid(1);
        return pattern == name;
    });
}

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
    // Compressed, the body would have no length to check its end against.
    r.setRawHeader("Accept-Encoding", "identity");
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
