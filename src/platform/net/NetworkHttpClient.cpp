#include "platform/net/NetworkHttpClient.h"

#include "platform/core/ApplicationInfo.h"

#include <QDeadlineTimer>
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
namespace {
constexpr int maximumRedirects = 5;
} // namespace

// One request in flight, and the redirects it leads to: each hop is a request
// of its own, made here (Qt's own following ends a chain of two hops on one
// host with no reply). Owned by its reply; reports once, then goes away with it.
class NetworkHttpClient::Transfer final : public QObject {
public:
    struct Exchange {
        QNetworkAccessManager* manager;
        qint64 cap;
        QDeadlineTimer deadline;
        int hopsLeft;
        // Hosts whose certificate names them, checked on an earlier hop.
        QSet<QString> verifiedHosts;
    };

    Transfer(const QNetworkRequest& request, Exchange exchange, Completion completion)
        : reply_(exchange.manager->get(request)), host_(request.url().host()),
          exchange_(std::move(exchange)), completion_(std::move(completion)) {
        setParent(reply_);
        // Keep Qt from buffering much more than we are about to read.
        reply_->setReadBufferSize(64 * 1024);
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(static_cast<int>(exchange_.deadline.remainingTime()));
        connect(&timer_, &QTimer::timeout, this, [this] {
            abort(HttpError::Code::timedOut, QStringLiteral("The request timed out."));
        });
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
            checkPeerNames(true);
            checkDeclaredLength();
        });
        connect(reply_, &QNetworkReply::readyRead, this, &Transfer::read);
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
        if (length.isValid() && length.toLongLong() > exchange_.cap && !isRedirect())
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
        const QByteArray chunk = reply_->read(exchange_.cap + 1 - body_.size());
        body_ += chunk;
        if (body_.size() > exchange_.cap)
            abort(HttpError::Code::bodyTooLarge, QStringLiteral("The reply was too large."));
    }

    // Runs in the handshake, before the request is sent: Qt also takes the
    // common name, which current clients no longer accept. A hop of a
    // redirect that Qt sends on a connection it opened beside the first may
    // carry no certificate of its own in the reply; Qt has verified that
    // connection's chain and name, and the host is one this exchange checked.
    void checkPeerNames(bool headArrived) {
        const QSslCertificate leaf = reply_->sslConfiguration().peerCertificate();
        if (leaf.isNull() && (!headArrived || exchange_.verifiedHosts.contains(host_)))
            return;
        if (!namesHost(leaf.subjectAlternativeNames(), host_))
            return abort(HttpError::Code::tls,
                         QStringLiteral("The certificate does not name the host."));
        exchange_.verifiedHosts.insert(host_);
    }

    // The next hop, as a request of its own with what is left of the time.
    void follow(const QByteArray& location) {
        const QUrl target = reply_->url().resolved(QUrl::fromEncoded(location));
        if (target.scheme() != QLatin1String("https") || target.host().isEmpty())
            return report(
                std::nullopt,
                HttpError{HttpError::Code::transport,
                          QStringLiteral("Refused to follow a redirect away from https.")});
        if (exchange_.hopsLeft <= 0)
            return report(std::nullopt, HttpError{HttpError::Code::transport,
                                                  QStringLiteral("Too many redirects.")});
        QNetworkRequest next = reply_->request();
        next.setUrl(target);
        --exchange_.hopsLeft;
        reply_->deleteLater();
        new Transfer(next, std::move(exchange_), std::move(completion_));
    }

    // The one length a reply states, digits only; nullopt for none or one
    // that cannot be read (a sign, a list, two headers, past any size).
    static std::optional<qint64> statedLength(const QByteArray& value) {
        if (value.isEmpty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return value.toLongLong();
    }

    // What Qt hands over as a reply but is not a whole one.
    std::optional<QString> incomplete() const {
        const int s = status();
        // A status of more than three digits is none: read whole it is past 599;
        // read as three, its last digits begin the reason phrase.
        const QByteArray reason =
            reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        if (s > 599 || (!reason.isEmpty() && reason.front() >= '0' && reason.front() <= '9'))
            return QStringLiteral("The reply's status is not an HTTP status.");
        if (s < 200)
            return QStringLiteral("No final reply.");
        const QByteArray coding = reply_->rawHeader("Content-Encoding");
        if (!coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0)
            return QStringLiteral("A compressed reply.");
        // Qt takes a reset connection for the end of a body of no stated
        // length, so such a body could be cut anywhere.
        const bool chunked =
            reply_->rawHeader("Transfer-Encoding").compare("chunked", Qt::CaseInsensitive) == 0;
        if (s == 204 || s == 304 || chunked)
            return std::nullopt;
        if (!reply_->hasRawHeader("Content-Length"))
            return QStringLiteral("The reply did not state its length.");
        // Qt joins repeated headers with ", ", and reads an unreadable length
        // as none: until the connection ends.
        const auto length = statedLength(reply_->rawHeader("Content-Length").trimmed());
        if (!length || *length != body_.size())
            return QStringLiteral("The reply's length cannot be read.");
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
        const int s = status();
        const bool moved = s == 301 || s == 302 || s == 303 || s == 307 || s == 308;
        if (moved && reply_->hasRawHeader("Location") &&
            (reply_->error() == QNetworkReply::NoError || isHttpReply()))
            return follow(reply_->rawHeader("Location"));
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
    Exchange exchange_;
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
    // Each hop is followed by the transfer itself.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setTransferTimeout(0); // our own timer bounds the whole exchange

    r.setSslConfiguration(*ssl_);

    const double ms = std::ceil(std::clamp(request.timeoutInterval, 0.0, 86400.0) * 1000);
    new Transfer(r,
                 {manager_.get(),
                  options_.maximumBodySize,
                  QDeadlineTimer(static_cast<qint64>(ms), Qt::PreciseTimer),
                  maximumRedirects,
                  {}},
                 std::move(completion));
}

} // namespace qm
