/*
 * Plays the tray's watcher on a test bus: a registration is answered only after the item's label
 * has been read back over the bus, and is then listed and announced. The slots run in the thread
 * the object lives in while tests read the lists and drop items from their own, so one mutex
 * guards both lists, and signals are emitted outside it.
 */
#include "StatusNotifierWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <QMutexLocker>

namespace qm::test {

QStringList StatusNotifierWatcher::registeredItems() const {
    QMutexLocker lock(&mutex_);
    return items_;
}

QStringList StatusNotifierWatcher::labelsAtRegistration() const {
    QMutexLocker lock(&mutex_);
    return labels_;
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    // Looked at before loseNext, so with both set the refusals are used up first.
    if (refuseNext > 0) {
        --refuseNext;
        sendErrorReply(QStringLiteral("org.gnome.gjs.JSError.TypeError"),
                       QStringLiteral("Argument two may not be null"));
        return;
    }
    if (loseNext > 0) {
        --loseNext;
        // With no error sent, QtDBus answers with an empty reply, which the item takes for
        // success.
        return;
    }
    // An item may name its bus name, or just its object path on the sender.
    const bool isPath = service.startsWith(QLatin1Char('/'));
    // A path of "/StatusNotifierItem" sent by :1.7 is listed as ":1.7/StatusNotifierItem".
    const QString busName = isPath ? message().service() : service;
    const QString path = isPath ? service : QStringLiteral("/StatusNotifierItem");

    QDBusMessage get = QDBusMessage::createMethodCall(
        busName, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("XAyatanaLabel");
    const QDBusMessage reply = connection().call(get, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("The item did not answer"));
        return;
    }
    const QString label = reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    const QString entry = busName + path;
    {
        // A repeated registration is no second item.
        QMutexLocker lock(&mutex_);
        if (items_.contains(entry))
            return;
        items_.append(entry);
        labels_.append(label);
    }
    // Outside the lock, since a directly connected slot may call registeredItems() and the mutex
    // is not recursive.
    emit StatusNotifierItemRegistered(entry);
}

void StatusNotifierWatcher::dropItem(const QString& entry) {
    {
        QMutexLocker lock(&mutex_);
        // labels_ keeps its entry, so its size counts the registrations taken in so far, not the
        // items listed now.
        items_.removeAll(entry);
    }
    QMetaObject::invokeMethod(this, [this, entry] { emit StatusNotifierItemUnregistered(entry); });
}

void StatusNotifierWatcher::setHostRegistered(bool registered) {
    hostRegistered_ = registered;
    // Signals reach the bus only from the watcher's own thread.
    QMetaObject::invokeMethod(this, [this, registered] {
        if (registered)
            emit StatusNotifierHostRegistered();
        else
            emit StatusNotifierHostUnregistered();
    });
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {
    emit StatusNotifierHostRegistered();
}

} // namespace qm::test
