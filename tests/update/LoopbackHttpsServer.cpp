/*
 * Runs a Python HTTPS server as a child process and talks to it through files in one temporary
 * directory. The constructor lets certificates.py fill that directory, writes a first
 * replies.json, then starts the server and reads its port from the first line of standard output.
 * After that, setReplies() swaps the replies, and the query methods parse the logs found in the
 * directory afresh on each call. A start that went wrong is reported only through failure(), so
 * check it before using the port or a URL.
 */
#include "LoopbackHttpsServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#if !defined(QUILLMARK_FEED_SERVER) || !defined(QUILLMARK_CERTIFICATES)
#error "the build names feed_server.py and certificates.py in QUILLMARK_FEED_SERVER/_CERTIFICATES"
#endif

namespace qm::test {

// Header names match in either case, and a repeated header gives one value per occurrence, in the
// order received.
QStringList LoopbackHttpsServer::Request::values(const QString& name) const {
    QStringList out;
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            out << v;
    return out;
}

LoopbackHttpsServer::LoopbackHttpsServer() : LoopbackHttpsServer(Naming{}) {}

LoopbackHttpsServer::LoopbackHttpsServer(Naming naming) : host_(naming.host) {
    QProcess maker;
    // Merged, so that readAll() below also brings what the script wrote to standard error.
    maker.setProcessChannelMode(QProcess::MergedChannels);
    maker.start(QStringLiteral("python3"),
                {QStringLiteral(QUILLMARK_CERTIFICATES), dir_.path(), QStringLiteral("--cn"),
                 naming.commonName, QStringLiteral("--san"), naming.subjectAltName});
    // Waits without a time limit. waitForFinished() also returns false when python3 cannot be
    // started.
    if (!maker.waitForFinished(-1) || maker.exitStatus() != QProcess::NormalExit ||
        maker.exitCode() != 0) {
        failure_ = QStringLiteral("certificates.py: ") + QString::fromLocal8Bit(maker.readAll());
        return;
    }

    // Written before the server starts, so the file is there from its first request on.
    setReplies(QJsonObject{{QStringLiteral("*"), reply(404, QString())}});
    // Standard output carries the port line, while standard error is kept apart for the failure
    // message.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(QStringLiteral("python3"),
                  {QStringLiteral(QUILLMARK_FEED_SERVER), QStringLiteral("--cert"),
                   file("server.pem"), QStringLiteral("--key"), file("server.key"),
                   QStringLiteral("--control"), dir_.path()});
    if (!server_.waitForStarted(10000)) {
        failure_ = QStringLiteral("python3 did not start");
        return;
    }
    // One read may bring only part of a line. The loop also ends after ten seconds without output;
    // the empty line then fails in toInt() and sets failure_.
    while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
    }
    bool ok = false;
    port_ = server_.readLine().trimmed().toInt(&ok);
    if (!ok || port_ <= 0)
        failure_ = QStringLiteral("feed server: ") +
                   QString::fromLocal8Bit(server_.readAllStandardError());
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    // Ends the process while dir_ still exists: members are destroyed after this body.
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

QList<QSslCertificate> LoopbackHttpsServer::caCertificates() const {
    return QSslCertificate::fromPath(caFile(), QSsl::Pem);
}

QString LoopbackHttpsServer::caFile() const {
    return file("ca.pem");
}

QUrl LoopbackHttpsServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://%1:%2%3").arg(host_).arg(port_).arg(path));
}

void LoopbackHttpsServer::setReplies(const QJsonObject& replies) {
    // QSaveFile replaces the file only in commit(), so a reader finds the old replies or the new
    // ones, not half of them.
    QSaveFile f(file("replies.json"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(replies).toJson());
        f.commit();
    }
}

QJsonObject LoopbackHttpsServer::reply(int status, const QString& body) {
    return QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("body"), body}};
}

namespace {
// Reads one JSON object per line. A file that cannot be opened, as before the first entry, gives
// an empty list.
std::vector<QJsonObject> lines(const QString& path) {
    std::vector<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.isEmpty())
            out.push_back(QJsonDocument::fromJson(line).object());
    }
    return out;
}
} // namespace

std::vector<LoopbackHttpsServer::Request> LoopbackHttpsServer::requests() const {
    std::vector<Request> out;
    for (const QJsonObject& o : lines(file("requests.jsonl"))) {
        Request r;
        r.requestLine = o.value(QStringLiteral("requestLine")).toString();
        // Each header is a [name, value] array, which keeps order and repeats.
        for (const QJsonValue h : o.value(QStringLiteral("headers")).toArray())
            r.headers.emplace_back(h.toArray().at(0).toString(), h.toArray().at(1).toString());
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<qint64> LoopbackHttpsServer::streamed() const {
    std::vector<qint64> out;
    for (const QJsonObject& o : lines(file("streamed.jsonl")))
        out.push_back(o.value(QStringLiteral("sent")).toInteger());
    return out;
}

std::vector<qint64> LoopbackHttpsServer::flooded() const {
    std::vector<qint64> out;
    for (const QJsonObject& o : lines(file("flooded.jsonl")))
        out.push_back(o.value(QStringLiteral("sent")).toInteger());
    return out;
}

QStringList LoopbackHttpsServer::serverNames() const {
    QStringList out;
    for (const QJsonObject& o : lines(file("sni.jsonl")))
        out << o.value(QStringLiteral("name")).toString();
    return out;
}

std::size_t LoopbackHttpsServer::closedStalls() const {
    return lines(file("stalled.jsonl")).size();
}

} // namespace qm::test
