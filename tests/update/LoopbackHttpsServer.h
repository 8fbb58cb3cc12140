#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <utility>
#include <vector>

namespace qm::test {

// A real HTTPS server on 127.0.0.1 (feed_server.py), with a certificate from a
// CA made for it by certificates.py. Clients trust it only when given caCertificates().
// Its URLs name the host given in Naming, which must lead to 127.0.0.1.
class LoopbackHttpsServer {
public:
    struct Request {
        QString requestLine;
        std::vector<std::pair<QString, QString>> headers;
        QStringList values(const QString& name) const;
    };

    // What the server's certificate names, and the host its URLs name.
    struct Naming {
        QString commonName = QStringLiteral("127.0.0.1");
        QString subjectAltName = QStringLiteral("IP:127.0.0.1"); // none when empty
        QString host = QStringLiteral("127.0.0.1");
    };

    LoopbackHttpsServer();
    explicit LoopbackHttpsServer(Naming naming);
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    // Empty when the server is running; otherwise what went wrong.
    const QString& failure() const { return failure_; }

    QList<QSslCertificate> caCertificates() const;
    QString caFile() const;
    int port() const { return port_; }
    QUrl url(const QString& path = QStringLiteral("/version.json")) const;

    // Replies by path, "*" for any other (see feed_server.py).
    void setReplies(const QJsonObject& replies);
    static QJsonObject reply(int status, const QString& body);

    std::vector<Request> requests() const;
    // Body bytes the server could send for each streamed reply.
    std::vector<qint64> streamed() const;
    // Bytes sent by each header or status-line flood, once it ended.
    std::vector<qint64> flooded() const;
    // The server names clients asked for in their TLS hello (SNI).
    QStringList serverNames() const;
    // Stalled handshakes whose connection the client has closed.
    std::size_t closedStalls() const;

private:
    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    QProcess server_;
    QString host_;
    int port_ = 0;
    QString failure_;
};

} // namespace qm::test
