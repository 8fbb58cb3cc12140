#include "SignalRecorder.h"

namespace qm::test {

SignalRecorder::SignalRecorder(QDBusConnection bus, const QString& service, const QString& path,
                               const QString& interface, const QStringList& names) {
    // QtDBus offers only the string form of connect for bus signals.
    for (const QString& name : names)
        bus.connect(service, path, interface, name, this, SLOT(record(QDBusMessage)));
}

QStringList SignalRecorder::names() const {
    QStringList result;
    for (const QDBusMessage& message : messages_)
        result.append(message.member());
    return result;
}

} // namespace qm::test
