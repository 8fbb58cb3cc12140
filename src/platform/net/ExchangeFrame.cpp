/*
 * Turns requests and replies into bytes and back. A request is a QDataStream record that opens
 * with a magic number; a reply is one short text line followed by the raw body or error text. The
 * decoders give nothing at all for input that does not fit exactly, so a caller gets no
 * half-filled message. Each encoder and its decoder must change together.
 */
#include "platform/net/ExchangeFrame.h"

#include <QDataStream>
#include <QIODevice>
#include <cerrno>
#include <unistd.h>

namespace qm {

namespace {

constexpr quint32 requestMagic = 0x514d5831; // "QMX1"
const QByteArray replyMagic = QByteArrayLiteral("QMX1");
constexpr int maximumHeaders = 64;

} // namespace

QByteArray ExchangeFrame::encode(const Request& r) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The decoder names the same stream version and reads the fields in this same order; a change
    // on one side alone would misread the bytes.
    s.setVersion(QDataStream::Qt_6_4);
    s << requestMagic << r.request.url.toString(QUrl::FullyEncoded)
      << static_cast<quint32>(r.request.headers.size());
    for (const auto& [name, value] : r.request.headers)
        s << name << value;
    s << r.request.timeoutInterval << r.request.reloadIgnoringCache << r.extraCaFile
      << r.maximumBodySize;
    return out;
}

std::optional<ExchangeFrame::Request> ExchangeFrame::decodeRequest(const QByteArray& bytes) {
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    QString url;
    quint32 count = 0;
    s >> magic >> url >> count;
    // The count is checked before the loop, so a damaged one cannot make the header list grow
    // without bound.
    if (s.status() != QDataStream::Ok || magic != requestMagic || count > maximumHeaders)
        return std::nullopt;
    Request r;
    r.request.url = QUrl(url, QUrl::StrictMode);
    for (quint32 i = 0; i < count; ++i) {
        QByteArray name, value;
        s >> name >> value;
        r.request.headers.emplace_back(std::move(name), std::move(value));
    }
    s >> r.request.timeoutInterval >> r.request.reloadIgnoringCache >> r.extraCaFile >>
        r.maximumBodySize;
    // A failed read leaves the stream's status set, so this one test also covers the headers read
    // in the loop. A negative maximumBodySize passes here; ExchangeChild::run refuses it.
    if (s.status() != QDataStream::Ok || !s.atEnd() || !r.request.url.isValid())
        return std::nullopt;
    return r;
}

// "QMX1 B <length>\n<body>" or "QMX1 E <code> <length>\n<message>".
QByteArray ExchangeFrame::encode(const Reply& r) {
    if (r.body && !r.error)
        return replyMagic + " B " + QByteArray::number(r.body->size()) + '\n' + *r.body;
    // A reply with neither part goes out as a transport error with no text, "QMX1 E 0 0" and a
    // line feed; with both parts, the error wins.
    const HttpError error = r.error.value_or(HttpError{});
    const QByteArray message = error.message.toUtf8();
    return replyMagic + " E " + QByteArray::number(static_cast<int>(error.code)) + ' ' +
           QByteArray::number(message.size()) + '\n' + message;
}

std::optional<ExchangeFrame::Reply> ExchangeFrame::decodeReply(const QByteArray& bytes) {
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0 || lineEnd > 64)
        return std::nullopt;
    const QList<QByteArray> words = bytes.left(lineEnd).split(' ');
    const QByteArray payload = bytes.mid(lineEnd + 1);
    // Printing the number again and comparing allows just one spelling: "5" passes, "05" and "+5"
    // do not.
    const auto number = [](const QByteArray& word) -> std::optional<qint64> {
        bool ok = false;
        const qint64 n = word.toLongLong(&ok);
        return ok && n >= 0 && word == QByteArray::number(n) ? std::optional(n) : std::nullopt;
    };
    if (words.size() == 3 && words[0] == replyMagic && words[1] == "B") {
        // An unreadable length is an empty optional, which differs from any size and so is refused
        // here too.
        if (number(words[2]) != payload.size())
            return std::nullopt;
        return Reply{payload, std::nullopt};
    }
    if (words.size() == 4 && words[0] == replyMagic && words[1] == "E") {
        const auto code = number(words[2]);
        // bodyTooLarge must stay the last code, or codes added after it would be refused.
        if (!code || *code > static_cast<int>(HttpError::Code::bodyTooLarge) ||
            number(words[3]) != payload.size())
            return std::nullopt;
        return Reply{std::nullopt,
                     HttpError{static_cast<HttpError::Code>(*code), QString::fromUtf8(payload)}};
    }
    return std::nullopt;
}

bool ExchangeFrame::writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A pipe may take only part of the bytes, hence the loop; a write of zero counts as
        // failure so that it cannot spin.
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace qm
