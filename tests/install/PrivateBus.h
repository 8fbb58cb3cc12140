#pragma once

#include "TempDir.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace qm::test {

// A session bus of our own: a dbus-daemon started for the test, named in
// DBUS_SESSION_BUS_ADDRESS while it lives, so programs the test starts use it too.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return connection().isConnected(); }
    QString address() const { return address_; }
    // This process's connection to it.
    QDBusConnection connection() const;
    // Another connection from this process, as a second client would have.
    QDBusConnection connectAgain();

private:
    QProcess daemon_;
    QString address_;
    QString name_;
    QStringList others_;
    std::unique_ptr<ScopedEnv> env_;
};

} // namespace qm::test
