#pragma once

#include "platform/net/HttpClient.h"

#include <QList>
#include <QMultiMap>
#include <QSslCertificate>
#include <memory>

class QNetworkAccessManager;
class QSslConfiguration;

namespace qm {

class ApplicationInfo;

// HttpClient on QNetworkAccessManager, on the main thread.
//
// - Trusts the system's certificate store only, plus the extra CA certificates
//   given here (test builds). Peers are always verified, and the certificate
//   must name the host in subjectAltName; the common name does not count.
// - Sends the request's own headers. Qt adds Host, Connection and, when the
//   cache is bypassed, "Cache-Control: no-cache" and "Pragma: no-cache"; it
//   would add the user's locale as Accept-Language, so that is set to "*".
//   No compression is asked for, no cookies are sent or kept, no cache is
//   used, HTTP/1.1 only.
// - Follows up to 5 redirects (301, 302, 303, 307, 308), https to https only,
//   each as a request of its own; any other redirect fails.
// - A reply with any HTTP status (404, 500) is a reply: its body, no error.
//   Its body must come whole: a body of no stated length (ended by closing
//   the connection, which Qt cannot tell from a reset) is refused, as is a
//   connection that ends before the stated length or the last chunk.
// - The timeout bounds the whole exchange (connecting included), not a silence.
// - The body is capped; as soon as it passes the cap the transfer is aborted.
// - Nothing is set up, and no TLS library loaded, before the first request.
class NetworkHttpClient final : public HttpClient {
public:
    struct Options {
        QList<QSslCertificate> extraCaCertificates;
        qint64 maximumBodySize = defaultMaximumBodySize;
    };

    NetworkHttpClient();
    explicit NetworkHttpClient(Options options);
    ~NetworkHttpClient() override;

    // The options of a build: the extra CA file, when one is configured and readable.
    static Options optionsFor(const ApplicationInfo& info);

    void get(const HttpRequest& request, Completion completion) override;

    // Whether a certificate's subjectAltNames name host: an IP address as an
    // address, a DNS name without regard to case or a final dot, where
    // "*.example.org" names any one label before "example.org".
    static bool namesHost(const QMultiMap<QSsl::AlternativeNameEntryType, QString>& names,
                          const QString& host);

private:
    class Transfer;
    void prepare();
    Options options_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::unique_ptr<QSslConfiguration> ssl_;
};

} // namespace qm
