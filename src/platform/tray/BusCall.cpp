/*
 * Parents the watcher of an asynchronous call to the context, so destroying the context drops both
 * watcher and callback.
 */
#include "platform/tray/BusCall.h"

#include <QDBusPendingCallWatcher>

namespace qm {

void callLater(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusPendingCall&)> answered) {
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                         // Deletion waits for the event loop, so the watcher is still valid below.
                         finished->deleteLater();
                         answered(*finished);
                     });
}

} // namespace qm
