#include "platform/system/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <utility>

namespace qm {

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, Sender sender)
    : bus_(std::move(bus)), sender_(std::move(sender)) {}

void FreedesktopNotifications::post(const QString& summary, const QString& body,
                                    std::function<void(bool taken)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), sender_.desktopEntry}};
    // No id to replace, no actions, and the service's own timeout.
    call << sender_.appName << 0u << sender_.icon << summary << body << QStringList() << hints
         << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<uint> reply = *finished;
                         if (done)
                             done(!reply.isError());
                     });
}

} // namespace qm
