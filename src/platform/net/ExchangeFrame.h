#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm {

// The messages between the program and the short-lived process that runs one
// HTTPS exchange for it: the request on the child's standard input, the outcome
// on its standard output. Both sides check every length and reject leftovers.
class ExchangeFrame {
public:
    struct Request {
        HttpRequest request;
        QString extraCaFile;
        qint64 maximumBodySize = 0;
    };
    struct Reply {
        std::optional<QByteArray> body;
        std::optional<HttpError> error;
    };

    // Room for the reply's head and an error text beside the body.
    static constexpr qint64 replyOverhead = 4096;

    static QByteArray encode(const Request& request);
    static std::optional<Request> decodeRequest(const QByteArray& bytes);

    static QByteArray encode(const Reply& reply);
    static std::optional<Reply> decodeReply(const QByteArray& bytes);

    // Writes all of bytes to fd, through interruptions; false on any failure.
    static bool writeAll(int fd, const QByteArray& bytes);
};

} // namespace qm
