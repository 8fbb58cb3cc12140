#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <chrono>
#include <functional>

namespace qm::test {

// Runs the event loop until `done` holds or `timeout` passes; says whether it held.
bool waitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A dbus-daemon of our own for the life of the object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& address() const { return address_; }
    // A new connection to the bus, as another program would open one.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess daemon_;
    QString address_;
};

// Sends `call` and waits for the answer while the event loop runs, so objects
// of this thread can answer in the meantime.
QDBusMessage callAndWait(const QDBusConnection& bus, const QDBusMessage& call);

// Properties.Get / GetAll from outside, as a host reads them.
QVariant readProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                      const QString& interface, const QString& name);
QVariantMap readAllProperties(const QDBusConnection& bus, const QString& service,
                              const QString& path, const QString& interface);

} // namespace qm::test
