#pragma once

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace qm::test {

// Sends `call` and waits for the answer while the event loop runs, so objects
// of this thread can answer in the meantime.
QDBusMessage callAndWait(const QDBusConnection& bus, const QDBusMessage& call);

// Properties.Get / GetAll from outside, as a host reads them.
QVariant readProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                      const QString& interface, const QString& name);
QVariantMap readAllProperties(const QDBusConnection& bus, const QString& service,
                              const QString& path, const QString& interface);

} // namespace qm::test
