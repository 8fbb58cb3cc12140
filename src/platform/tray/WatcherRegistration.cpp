#include "platform/tray/WatcherRegistration.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qm {

WatcherRegistration::WatcherRegistration(QDBusConnection bus, QString itemService, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), itemService_(std::move(itemService)),
      serviceWatcher_(watcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&serviceWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &WatcherRegistration::ownerChanged);
}

void WatcherRegistration::start() {
    registerItem();
}

void WatcherRegistration::ownerChanged(const QString&, const QString&, const QString& newOwner) {
    if (newOwner.isEmpty()) {
        ++request_;
        emit watcherMissing();
    } else {
        registerItem();
    }
}

void WatcherRegistration::registerItem(bool confirming) {
    const quint64 request = ++request_;
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    call << itemService_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, request, confirming](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (request != request_ || confirming)
                    return;
                const QDBusPendingReply<> reply = *finished;
                if (!reply.isError()) {
                    emit registered();
                    // By now the watcher has the item's properties: this repeat
                    // reaches it after it has taken them in.
                    registerItem(true);
                    return;
                }
                const QDBusError error = reply.error();
                if (error.type() == QDBusError::ServiceUnknown ||
                    error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
                    emit watcherMissing();
                // Any other failure waits for the next watcher to take the name.
            });
}

} // namespace qm
