/*
 * Runs a dbus-daemon as a child process and takes its address from the first line it prints. That
 * address goes into the environment for programs started later, and into the connections opened
 * from here. Destruction closes those connections first, then drops the environment setting and
 * stops the daemon.
 */
#include "PrivateBus.h"

#include <QAtomicInt>

namespace qm::test {
namespace {

QAtomicInt counter;

} // namespace

PrivateBus::PrivateBus()
    : name_(QStringLiteral("private-bus-%1").arg(counter.fetchAndAddRelaxed(1))) {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(10'000))
        return;
    // Waits for a whole line; ten silent seconds or the daemon's end stop the loop too.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10'000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty())
        return;
    env_ = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    QDBusConnection::connectToBus(address_, name_);
}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(name_);
    for (const QString& other : others_)
        QDBusConnection::disconnectFromBus(other);
    env_.reset();
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5'000))
            daemon_.kill();
        daemon_.waitForFinished(5'000);
    }
}

QDBusConnection PrivateBus::connection() const {
    return QDBusConnection(name_);
}

QDBusConnection PrivateBus::connectAgain() {
    // The size before appending makes the suffix: private-bus-0-0 comes first, then
    // private-bus-0-1.
    others_.append(name_ + u'-' + QString::number(others_.size()));
    return QDBusConnection::connectToBus(address_, others_.last());
}

} // namespace qm::test
