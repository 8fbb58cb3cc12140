#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

// One GET request. The headers are the only ones the program sets itself.
struct HttpRequest {
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // The whole exchange must end within this many seconds.
    double timeoutInterval = 60.0;
    // Always fetch from the server; neither use nor keep a cached copy.
    bool reloadIgnoringCache = false;

    friend bool operator==(const HttpRequest&, const HttpRequest&) = default;
};

// Why no reply could be read. A reply with any HTTP status is not an error.
struct HttpError {
    enum class Code {
        transport,    // connection, name lookup, protocol or refused redirect
        tls,          // the server's certificate was not trusted, or the handshake failed
        timedOut,     // the timeout passed before the reply was complete
        bodyTooLarge, // the body passed the size cap
    };
    Code code = Code::transport;
    QString message;
};

// Fetches over HTTP(S). The completion runs once, on the main thread, with the
// body of the reply (absent on error) or the error.
class HttpClient {
public:
    using Completion =
        std::function<void(std::optional<QByteArray> body, std::optional<HttpError> error)>;
    // The cap on a body, unless a client is given another.
    static constexpr qint64 defaultMaximumBodySize = 1024 * 1024;

    virtual ~HttpClient() = default;
    // A client owns its exchanges in flight: it is never copied.
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    virtual void get(const HttpRequest& request, Completion completion) = 0;

protected:
    HttpClient() = default;
};

} // namespace qm
