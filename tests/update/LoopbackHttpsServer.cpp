/*
 * Runs a throwaway HTTPS server as a python3 child process and reads back what it recorded.
 * Construction makes a CA and a server certificate with openssl in a temporary directory, writes
 * the first replies, starts the script and takes the port from its first output line. From then on
 * the two sides share only files in that directory: replies.json goes out, and the .jsonl logs are
 * read afresh on each query. A step that fails during construction leaves its reason in failure_,
 * so check failure() before using the port or URLs.
 */
#include "LoopbackHttpsServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#ifndef QUILLMARK_FEED_SERVER
#error "QUILLMARK_FEED_SERVER must name feed_server.py"
#endif

namespace qm::test {

// Header names match in any case. A repeated header gives one entry per occurrence, in stored
// order, so a test can detect duplicates; an absent one gives an empty list.
QStringList LoopbackHttpsServer::Request::values(const QString& name) const {
    QStringList out;
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            out << v;
    return out;
}

bool LoopbackHttpsServer::run(std::initializer_list<const char*> words) {
    QStringList arguments;
    for (const char* word : words)
        arguments << QString::fromLatin1(word);
    QProcess p;
    // The bare file names in the openssl arguments, such as ca.key, resolve against this
    // directory.
    p.setWorkingDirectory(dir_.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    // waitForFinished also returns false when openssl could not be started, so a missing program
    // is reported here too.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        failure_ = QStringLiteral("openssl ") + arguments.join(u' ') + QStringLiteral(": ") +
                   QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

LoopbackHttpsServer::LoopbackHttpsServer() : LoopbackHttpsServer(Naming{}) {}

LoopbackHttpsServer::LoopbackHttpsServer(Naming naming) : host_(naming.host) {
    const char* ec = "ec";
    const char* curve = "ec_paramgen_curve:prime256v1";
    {
        // The inner scope closes the file, flushing it to disk before openssl reads it through
        // -extfile.
        QFile ext(file("server.ext"));
        if (!ext.open(QIODevice::WriteOnly)) {
            failure_ = QStringLiteral("cannot write server.ext");
            return;
        }
        ext.write("basicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\n"
                  "extendedKeyUsage=serverAuth\n");
        if (!naming.subjectAltName.isEmpty())
            ext.write("subjectAltName=" + naming.subjectAltName.toLatin1() + '\n');
    }
    // Each step needs the files of the one before: the CA, then the server key and request, then
    // the signing. The && chain stops at the first failure, so failure_ keeps that command's
    // output.
    const bool made =
        run({"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", "ca.key",
             "-out", "ca.pem", "-days", "2", "-subj", "/CN=Quillmark Test CA", "-addext",
             "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}) &&
        run({"req", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", "server.key", "-out",
             "server.csr", "-subj", ("/CN=" + naming.commonName.toLatin1()).constData()}) &&
        run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
             "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
    if (!made)
        return;

    // Written before the process starts, so a replies file is already there; until a test replaces
    // it, every path maps to 404.
    setReplies(QJsonObject{{QStringLiteral("*"), reply(404, QString())}});
    // Standard output carries the port line, so errors are kept apart for the failure text below.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(QStringLiteral("python3"),
                  {QStringLiteral(QUILLMARK_FEED_SERVER), QStringLiteral("--cert"),
                   file("server.pem"), QStringLiteral("--key"), file("server.key"),
                   QStringLiteral("--control"), dir_.path()});
    if (!server_.waitForStarted(10000)) {
        failure_ = QStringLiteral("python3 did not start");
        return;
    }
    // Output may arrive in pieces, so wait for a whole line. The loop also ends when the process
    // exits or stays silent for 10 seconds; the parse below then fails.
    while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
    }
    bool ok = false;
    port_ = server_.readLine().trimmed().toInt(&ok);
    if (!ok || port_ <= 0)
        failure_ = QStringLiteral("feed server: ") +
                   QString::fromLocal8Bit(server_.readAllStandardError());
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    // After an early return in the constructor there is no process to stop. Otherwise it is ended
    // here, before the members are destroyed and the temporary directory is removed.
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
    // QSaveFile replaces the target only on commit, so a reader finds the old set or the new one,
    // never half a file. The whole set is replaced, including any "*" entry.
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
// Parses one JSON object per line, skipping blank lines. A log that does not exist yet counts as
// no entries.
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
        // Each header is a [name, value] array; keeping them as a list of pairs preserves order
        // and duplicates.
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
