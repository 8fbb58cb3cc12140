/*
 * Makes D-Bus calls from a test without blocking its thread, so an object on that same thread can
 * still answer. Both property readers build a call to the standard Properties interface, send it
 * through callAndWait and unpack the reply; an error or empty reply becomes an invalid QVariant or
 * an empty map.
 */
#include "DBusProbe.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace qm::test {

QDBusMessage callAndWait(const QDBusConnection& bus, const QDBusMessage& call) {
    QDBusPendingCall pending = bus.asyncCall(call, 5000);
    // The call itself times out after 5 s with an error reply, so the 10 s here is just an outer
    // bound.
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
    // The map arrives still marshalled as a QDBusArgument, so it has to be streamed out rather
    // than cast.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    return properties;
}

} // namespace qm::test
