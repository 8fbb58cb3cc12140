/*
 * Starts a dbus-daemon as a child process, reads the address it prints and opens named connections
 * to it, so tests do not touch the session bus. waitFor is the base of the waiting helpers: it
 * polls a condition while running the event loop, and the D-Bus calls below use it to wait for
 * their replies.
 */
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace qm::test {

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // zero timeout and runs no events.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents alone can leave objects given to deleteLater alive when no outer event
        // loop runs, so their deletion is delivered here explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

PrivateBus::PrivateBus() {
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    // The daemon ends with the test program, even when that crashes.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With --nofork the daemon stays our direct child, so terminate() and the parent-death signal
    // reach it. Descriptor 1 is its standard output, where the constructor reads the address.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000))
        throw std::runtime_error("dbus-daemon did not start");
    // Output may come in pieces, so this loops until a whole line is there; each wait gets its own
    // 5 s.
    while (!daemon_.canReadLine())
        if (!daemon_.waitForReadyRead(5000))
            throw std::runtime_error("dbus-daemon gave no address");
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    daemon_.terminate();
    // SIGTERM gets 3 s to work before SIGKILL; the second wait reaps the killed process before
    // QProcess is destroyed.
    if (!daemon_.waitForFinished(3000)) {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    // QtDBus keeps connections by name, so a name still in use gives back the existing connection,
    // not a second one.
    return QDBusConnection::connectToBus(address_, name);
}

QDBusMessage callAndWait(const QDBusConnection& bus, const QDBusMessage& call) {
    QDBusPendingCall pending = bus.asyncCall(call, 5000);
    waitFor([&] { return pending.isFinished(); }, std::chrono::seconds(10));
    return pending.reply();
}

QVariant readProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                      const QString& interface, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = callAndWait(bus, call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QVariantMap readAllProperties(const QDBusConnection& bus, const QString& service,
                              const QString& path, const QString& interface) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << interface;
    const QDBusMessage reply = callAndWait(bus, call);
    QVariantMap properties;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    return properties;
}

} // namespace qm::test
