/*
 * Runs one HTTPS GET by hand over a blocking QSslSocket, following redirects itself. run() sets
 * one deadline for the whole exchange, and fetch() then goes through connect, request, head and
 * body for each hop. Every read passes through fill() into buffer_, which may hold bytes beyond
 * the part just parsed; the next reader takes them from there. Any failure is thrown by fail() and
 * turned into an error reply in run(), so the steps between need no error returns.
 */
#include "platform/net/HttpExchange.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>
#include <QSslSocket>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Also the socket's own read buffer size, so a fast server cannot pile up more than this between
// two reads.
constexpr qint64 readChunk = 64 * 1024;

// Holds a header name to the characters HTTP allows in a token. A blank is not among them, so
// "Name : x" is refused.
bool isToken(const QByteArray& s) {
    static const QByteArray extra = QByteArrayLiteral("!#$%&'*+-.^_`|~");
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               extra.contains(c);
    });
}

// Takes digits alone, with no sign or blank. Eighteen digits always fit a qint64, whose largest
// value has nineteen, so the conversion cannot overflow.
std::optional<qint64> decimal(const QByteArray& s) {
    if (s.isEmpty() || s.size() > 18 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return s.toLongLong();
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// Gives the values in the order they arrived, repeats included, so that callers can refuse a field
// that comes twice.
QList<QByteArray> HttpExchange::Head::values(const QByteArray& name) const {
    QList<QByteArray> out;
    for (const auto& [k, v] : fields)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            out << v;
    return out;
}

HttpExchange::HttpExchange(QList<QSslCertificate> extraCaCertificates, Limits limits)
    : extraCa_(std::move(extraCaCertificates)), limits_(limits) {}

ExchangeFrame::Reply HttpExchange::run(const HttpRequest& request) {
    const double seconds = std::clamp(request.timeoutInterval, 0.0, 86400.0);
    // Rounds up, so 0.2505 s becomes 251 ms. The upper bound of a day is 86,400,000 ms, which fits
    // the int that the socket's waits take.
    deadline_ = QDeadlineTimer(static_cast<qint64>(std::ceil(seconds * 1000)), Qt::PreciseTimer);
    try {
        return {fetch(request), std::nullopt};
    } catch (const Failure& f) {
        return {std::nullopt, f.error};
    }
}

// Does not return. Callers depend on that: they use the checked value right after the test, as
// readHead() does with *status.
void HttpExchange::fail(HttpError::Code code, const QString& message) const {
    throw Failure{HttpError{code, message}};
}

QByteArray HttpExchange::fetch(const HttpRequest& request) {
    QUrl url = request.url;
    for (int redirects = 0;; ++redirects) {
        // Tested on every hop, the first included, so a redirect to plain http ends the exchange
        // before a connection is made.
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
            fail(HttpError::Code::transport,
                 QStringLiteral("Refused to follow a redirect away from https."));
        QSslSocket socket;
        // Bytes left over from the previous hop would otherwise be read as the start of this
        // reply.
        buffer_.clear();
        connect(socket, url);
        socket.write(requestBytes(request, url));
        Head head = readHead(socket);
        // Interim replies (103 Early Hints and the like) come before the real one.
        for (int interim = 1; head.status < 200; ++interim) {
            // 101 would switch to another protocol, which the request never asks for. A final
            // reply after exactly maximumInterimReplies interim ones is still accepted.
            if (head.status == 101 || interim > limits_.maximumInterimReplies)
                fail(HttpError::Code::transport, QStringLiteral("Unexpected interim replies."));
            head = readHead(socket);
        }
        const QList<QByteArray> location = head.values("Location");
        // A redirect status without a Location is taken as the final reply, and its body is
        // returned.
        if (isRedirect(head.status) && !location.isEmpty()) {
            // With a limit of 5, five redirects are followed and the sixth is refused. Two
            // Location fields are refused as well, as they leave the target unclear.
            if (redirects >= limits_.maximumRedirects || location.size() > 1)
                fail(HttpError::Code::transport, QStringLiteral("Too many redirects."));
            const QUrl target(QString::fromLatin1(location.first()), QUrl::StrictMode);
            if (!target.isValid())
                fail(HttpError::Code::transport, QStringLiteral("A redirect to nowhere."));
            // A relative target is resolved against the current address: "z" seen at /x/y leads to
            // /x/z on the same host.
            url = url.resolved(target);
            socket.abort();
            continue;
        }
        QByteArray body = readBody(socket, head);
        socket.abort();
        return body;
    }
}

void HttpExchange::connect(QSslSocket& socket, const QUrl& url) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    // Setting a list replaces the default one, so the system's certificates have to be added back.
    if (!extraCa_.isEmpty())
        ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCa_);
    socket.setSslConfiguration(ssl);
    // The user's proxy, as the desktop's other programs find it.
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    socket.setProxy(proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first());
    socket.setReadBufferSize(readChunk);
    socket.connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
    if (!socket.waitForEncrypted(static_cast<int>(deadline_.remainingTime()))) {
        // The deadline is tested first because a wait that runs out also leaves an error on the
        // socket, which would then be reported as a transport failure.
        if (deadline_.hasExpired())
            fail(HttpError::Code::timedOut, QStringLiteral("The request timed out."));
        if (!socket.sslHandshakeErrors().isEmpty() ||
            socket.error() == QAbstractSocket::SslHandshakeFailedError)
            fail(HttpError::Code::tls, socket.errorString());
        fail(HttpError::Code::transport, socket.errorString());
    }
    // Qt would take the common name where subjectAltName names no host;
    // current clients refuse such certificates, and so does this one.
    if (socket.peerCertificate().subjectAlternativeNames().isEmpty())
        fail(HttpError::Code::tls, QStringLiteral("The certificate names no host."));
}

QByteArray HttpExchange::requestBytes(const HttpRequest& request, const QUrl& url) const {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 address without its brackets, but the Host field needs them: ::1 becomes
    // [::1].
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    // The default port is left out even when the address spells it: port 443 gives just the host,
    // 8443 gives host:8443.
    if (url.port() != -1 && url.port() != 443)
        host += ':' + QByteArray::number(url.port());

    QByteArray out = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool language = false;
    for (const auto& [name, value] : request.headers) {
        out += name + ": " + value + "\r\n";
        language = language || name.compare("Accept-Language", Qt::CaseInsensitive) == 0;
    }
    // The user's locale says something about them; "*" says nothing.
    if (!language)
        out += "Accept-Language: *\r\n";
    if (request.reloadIgnoringCache)
        out += "Cache-Control: no-cache\r\nPragma: no-cache\r\n";
    // Asking the server to close suits the fresh socket of each hop, and gives a body without a
    // stated length its end in readBody().
    out += "Connection: close\r\n\r\n";
    return out;
}

// Adds at least one wait's worth of bytes to buffer_, or returns false when no more will come.
// Waiting bytes are looked for first, since waitForReadyRead() waits for new data and could block
// while some is already there.
bool HttpExchange::fill(QSslSocket& socket) {
    if (socket.bytesAvailable() == 0 &&
        !socket.waitForReadyRead(static_cast<int>(deadline_.remainingTime()))) {
        if (deadline_.hasExpired())
            fail(HttpError::Code::timedOut, QStringLiteral("The request timed out."));
        return false; // the server closed the connection
    }
    buffer_ += socket.read(readChunk);
    return true;
}

// Takes one line off buffer_ and its length, line feed included, off the caller's budget. A line
// may end in a bare line feed or in CR LF.
QByteArray HttpExchange::readLine(QSslSocket& socket, qint64& budget) {
    qsizetype end;
    while ((end = buffer_.indexOf('\n')) < 0) {
        if (buffer_.size() > budget)
            fail(HttpError::Code::transport, QStringLiteral("The reply's head is too large."));
        if (!fill(socket))
            fail(HttpError::Code::transport, QStringLiteral("The connection closed early."));
    }
    // The test in the loop only sees text with no line feed yet. With a budget of 100, a line of
    // 150 bytes that arrives in one read skips it and is caught here.
    if (end + 1 > budget)
        fail(HttpError::Code::transport, QStringLiteral("The reply's head is too large."));
    budget -= end + 1;
    QByteArray line = buffer_.left(end);
    buffer_.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

HttpExchange::Head HttpExchange::readHead(QSslSocket& socket) {
    // One budget covers the status line and all header lines together; each interim head starts
    // with a new one.
    qint64 budget = limits_.maximumHead;
    const QByteArray statusLine = readLine(socket, budget);
    // HTTP/1.x 200 Reason
    const bool shaped = statusLine.size() >= 12 && statusLine.startsWith("HTTP/1.") &&
                        statusLine[8] == ' ' && (statusLine.size() == 12 || statusLine[12] == ' ');
    // "HTTP/1.1" fills the first eight bytes and a space the ninth, so the status is the three
    // bytes from index 9.
    const auto status = shaped ? decimal(statusLine.mid(9, 3)) : std::nullopt;
    if (!status || *status < 100 || *status > 599)
        fail(HttpError::Code::transport, QStringLiteral("Not an HTTP reply."));
    Head head;
    head.status = static_cast<int>(*status);
    for (;;) {
        const QByteArray line = readLine(socket, budget);
        if (line.isEmpty())
            return head;
        const qsizetype colon = line.indexOf(':');
        // A continuation line, which starts with a blank, fails here too, since its name is not a
        // token.
        if (colon <= 0 || !isToken(line.left(colon)) ||
            static_cast<int>(head.fields.size()) >= limits_.maximumHeaderCount)
            fail(HttpError::Code::transport, QStringLiteral("A malformed header."));
        head.fields.emplace_back(line.left(colon), line.mid(colon + 1).trimmed());
    }
}

// Bytes past size stay in buffer_ for the next read. The caller must hold size to the cap first,
// as nothing here limits it.
QByteArray HttpExchange::readExactly(QSslSocket& socket, qint64 size) {
    while (buffer_.size() < size)
        if (!fill(socket))
            fail(HttpError::Code::transport, QStringLiteral("The connection closed early."));
    QByteArray out = buffer_.left(size);
    buffer_.remove(0, size);
    return out;
}

// Picks how the body ends, in a fixed order: statuses that have none, then chunks, then a stated
// length, then the close of the connection. A Transfer-Encoding therefore takes precedence over a
// Content-Length.
QByteArray HttpExchange::readBody(QSslSocket& socket, const Head& head) {
    const qint64 cap = limits_.maximumBodySize;
    const auto tooLarge = [this] {
        fail(HttpError::Code::bodyTooLarge, QStringLiteral("The reply was too large."));
    };
    // Nothing here decompresses, so a coded body would reach the caller as unreadable bytes.
    for (const QByteArray& coding : head.values("Content-Encoding"))
        if (coding.compare("identity", Qt::CaseInsensitive) != 0)
            fail(HttpError::Code::transport, QStringLiteral("A compressed reply."));
    if (head.status == 204 || head.status == 304)
        return {};

    const QList<QByteArray> transfer = head.values("Transfer-Encoding");
    if (!transfer.isEmpty()) {
        if (transfer.size() != 1 || transfer.first().compare("chunked", Qt::CaseInsensitive) != 0)
            fail(HttpError::Code::transport, QStringLiteral("An unknown transfer coding."));
        QByteArray body;
        // Shared by all size lines, the line ends after chunks and the trailer, but not the data.
        // A chunk of 5 bytes costs 5: three for "5" with CR LF, two for the closing CR LF. Endless
        // tiny chunks thus run out.
        qint64 budget = limits_.maximumHead;
        for (;;) {
            QByteArray sizeLine = readLine(socket, budget);
            if (const qsizetype ext = sizeLine.indexOf(';'); ext >= 0)
                sizeLine.truncate(ext);
            bool ok = false;
            const QByteArray digits = sizeLine.trimmed();
            // The size is hexadecimal: "1A;name=v" has lost its extension by now and gives 26.
            // Fifteen digits stay below 2 to the power of 60, so the value fits.
            const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0)
                fail(HttpError::Code::transport, QStringLiteral("A malformed chunk."));
            if (size == 0)
                break;
            // Checked before the data is read, so an oversized chunk is never collected.
            if (body.size() + size > cap)
                tooLarge();
            body += readExactly(socket, size);
            // The data must be followed by an empty line; anything else means the stated size was
            // wrong.
            if (!readLine(socket, budget).isEmpty())
                fail(HttpError::Code::transport, QStringLiteral("A malformed chunk."));
        }
        while (!readLine(socket, budget).isEmpty()) {
            // trailer fields, bounded by the budget and ignored
        }
        return body;
    }

    const QList<QByteArray> length = head.values("Content-Length");
    if (!length.isEmpty()) {
        const auto size = decimal(length.first());
        // Repeats are fine when identical: "5" twice gives 5, while "5" and "6" are refused.
        if (!size || std::any_of(length.begin(), length.end(),
                                 [&](const QByteArray& v) { return v != length.first(); }))
            fail(HttpError::Code::transport, QStringLiteral("A malformed length."));
        if (*size > cap)
            tooLarge();
        return readExactly(socket, *size);
    }

    // Until the server closes the connection.
    while (buffer_.size() <= cap)
        if (!fill(socket))
            return buffer_;
    // The loop goes on at exactly cap bytes, so a body of that size is returned once the
    // connection closes; one byte more ends up here.
    tooLarge();
    return {};
}

} // namespace qm
