#include "platform/system/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <utility>

namespace qm {

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, Sender sender,
                                                   int timeoutMs)
    : bus_(std::move(bus)), sender_(std::move(sender)), timeoutMs_(timeoutMs) {}

bool FreedesktopNotifications::taken(const QDBusError& error) {
    switch (error.type()) {
    case QDBusError::NoError:
    // Sent, and then no answer in time, or the service left before it answered.
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    // An answer this side cannot read.
    case QDBusError::InvalidSignature:
    case QDBusError::InternalError:
        return true;
    default:
        // No service, no bus, or the service said no.
        return false;
    }
}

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
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs_), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<uint> reply = *finished;
                         if (done)
                             done(taken(reply.error()));
                     });
}

} // namespace qm
