/*
 * Starts a dbus-daemon, reads the address it prints and opens named connections to it. The
 * constructor goes step by step and returns early on failure, leaving address_ empty so that
 * isRunning() is false. The destructor closes the connections and restores the environment before
 * it stops the daemon.
 */
#include "PrivateBus.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <csignal>
#include <sys/prctl.h>

namespace qm::test {
namespace {

// Gives each bus its own connection name, since Qt hands back the existing connection when a name
// is reused.
QAtomicInt counter;

} // namespace

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() alone leaves deleteLater() objects alive when no event loop is running,
        // so they are deleted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

PrivateBus::PrivateBus(const char* addressVariable, bool startsServices)
    : name_(QStringLiteral("private-bus-%1").arg(counter.fetchAndAddRelaxed(1))) {
    QStringList arguments{QStringLiteral("--session")};
    if (!startsServices) {
        // A session bus's rules without its service folders.
        const QString file = config_.filePath(QStringLiteral("bus.conf"));
        QFile config(file);
        if (!config.open(QIODevice::WriteOnly) ||
            config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                         "<auth>EXTERNAL</auth><policy context=\"default\">"
                         "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>") < 0)
            return;
        config.close();
        arguments = {QStringLiteral("--config-file=") + file};
    }
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    // The daemon ends with the test program, even when that crashes.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start(QStringLiteral("dbus-daemon"),
                  arguments + QStringList{QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                          QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(10'000))
        return;
    // Output can arrive in pieces, so this reads until a whole line is there. It also ends when
    // the daemon exits or stays silent for ten seconds.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10'000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty())
        return;
    // Set before any connection is opened, and only once the address is known.
    if (addressVariable)
        env_ = std::make_unique<ScopedEnv>(addressVariable, address_.toUtf8());
    QDBusConnection::connectToBus(address_, name_);
}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(name_);
    for (const QString& other : others_)
        QDBusConnection::disconnectFromBus(other);
    env_.reset();
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        // A daemon that ignores the polite request for five seconds is killed, and the wait below
        // then collects it.
        if (!daemon_.waitForFinished(5'000))
            daemon_.kill();
        daemon_.waitForFinished(5'000);
    }
}

QDBusConnection PrivateBus::connection() const {
    return QDBusConnection(name_);
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    // The number is the count before appending: on "private-bus-0" the first unnamed connection is
    // "private-bus-0-0". The name is kept so the destructor can close it.
    others_.append(name.isEmpty() ? name_ + u'-' + QString::number(others_.size()) : name);
    return QDBusConnection::connectToBus(address_, others_.last());
}

} // namespace qm::test
