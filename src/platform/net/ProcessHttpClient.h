#pragma once

#include "platform/net/HttpClient.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace qm {

class ApplicationInfo;

// HttpClient that runs each exchange in a short-lived child process (see
// ExchangeChild), so this process never loads the TLS and proxy libraries nor
// keeps network threads, and a hostile server can only exhaust the child.
//
// - Every request starts a fresh child: no connection, session or cookie
//   outlives it.
// - The child's memory and CPU time are capped; it is killed a moment after the
//   request's timeout and when this client goes away.
// - Its output may not exceed the body cap plus a small head.
// - What the child's NetworkHttpClient promises holds for the exchange itself.
class ProcessHttpClient final : public HttpClient {
public:
    struct Options {
        // The program to run and its arguments; the request goes to its input.
        QString program;
        QStringList arguments;
        // Test builds: a PEM file of CA certificates trusted beside the system's.
        QString extraCaFile;
        qint64 maximumBodySize = defaultMaximumBodySize;
    };

    explicit ProcessHttpClient(Options options);
    ~ProcessHttpClient() override;

    // The quillmark-exchange helper beside the running executable, started with
    // ExchangeChild's argument, and the build's extra CA file.
    static Options forThisProgram(const ApplicationInfo& info);

    void get(const HttpRequest& request, Completion completion) override;

private:
    class Exchange;
    Options options_;
    // Parent of the exchanges in flight: they end, child and all, with the client.
    QObject exchanges_;
};

} // namespace qm
