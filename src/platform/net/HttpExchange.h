#pragma once

#include "platform/net/ExchangeFrame.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

class QSslSocket;

namespace qm {

// One HTTPS GET, start to end, on blocking sockets: what the exchange child
// runs. Every part of the reply is bounded, not the body alone.
//
// - HTTP/1.1 over TLS only, one fresh connection per request ("Connection:
//   close"), closed on every way out. Peers are verified against the system's
//   certificates plus the extra ones, and must name the host in subjectAltName.
// - Sends the request's headers, Host, "Accept-Language: *", Connection and,
//   when the cache is bypassed, "Cache-Control: no-cache" and "Pragma:
//   no-cache"; asks for no compression and accepts none.
// - Interim 1xx replies are read past; a status line and its headers may take
//   at most maximumHead bytes and maximumHeaderCount lines.
// - Follows up to 5 redirects, https to https only; any other redirect fails.
// - A reply with any HTTP status is a reply: its body, no error.
// - The timeout bounds the whole exchange; the body is capped.
class HttpExchange {
public:
    struct Limits {
        qint64 maximumBodySize = 1024 * 1024;
        qint64 maximumHead = 64 * 1024;
        int maximumHeaderCount = 100;
        int maximumInterimReplies = 16;
        int maximumRedirects = 5;
    };

    HttpExchange(QList<QSslCertificate> extraCaCertificates, Limits limits);
    ExchangeFrame::Reply run(const HttpRequest& request);

private:
    struct Head {
        int status = 0;
        std::vector<std::pair<QByteArray, QByteArray>> fields;
        QList<QByteArray> values(const QByteArray& name) const;
    };
    struct Failure {
        HttpError error;
    };

    QByteArray fetch(const HttpRequest& request);
    void connect(QSslSocket& socket, const QUrl& url);
    QByteArray requestBytes(const HttpRequest& request, const QUrl& url) const;
    Head readHead(QSslSocket& socket);
    QByteArray readBody(QSslSocket& socket, const Head& head);
    QByteArray readLine(QSslSocket& socket, qint64& budget);
    QByteArray readExactly(QSslSocket& socket, qint64 size);
    bool fill(QSslSocket& socket);
    [[noreturn]] void fail(HttpError::Code code, const QString& message) const;

    QList<QSslCertificate> extraCa_;
    Limits limits_;
    QDeadlineTimer deadline_;
    QByteArray buffer_;
};

} // namespace qm
