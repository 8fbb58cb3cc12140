#pragma once

#include "TempDir.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>

namespace qm::test {

// Runs the event loop until `done` holds or `timeout` passes; says whether it held.
bool waitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A dbus-daemon of our own for the life of the object. Given an environment
// variable (DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS), the bus is named
// there while it lives, so this process's default connection and the programs
// the test starts use it too.
class PrivateBus {
public:
    // startsServices: whether the bus starts the services installed here on
    // demand, as a session's does.
    explicit PrivateBus(const char* addressVariable = nullptr, bool startsServices = true);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty() && connection().isConnected(); }
    const QString& address() const { return address_; }
    // This process's own connection to it.
    QDBusConnection connection() const;
    // Another connection from this process, as a second program would open one;
    // closed with the bus.
    QDBusConnection connect(const QString& name = {}) const;

private:
    QProcess daemon_;
    QTemporaryDir config_;
    QString address_;
    QString name_;
    mutable QStringList others_;
    std::unique_ptr<ScopedEnv> env_;
};

} // namespace qm::test
