#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <functional>

namespace qm {

// Sends `call` on `bus` without waiting for it: a host that calls back into the
// item before answering must not find the event loop blocked. `answered` gets
// the reply on `context`'s thread, and not at all once `context` is gone.
void callLater(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusPendingCall&)> answered);

} // namespace qm
