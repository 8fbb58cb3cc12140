#pragma once

#include "platform/tray/TrayHost.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

namespace qm {

// Finds out which tray host runs the StatusNotifierWatcher: asks the bus for
// the process that owns the watcher's name and reads its name from /proc, at
// start and again whenever the name changes hands. Bus calls are asynchronous.
class TrayHostLookup final : public QObject {
    Q_OBJECT
public:
    explicit TrayHostLookup(QDBusConnection bus, QObject* parent = nullptr);

    // Looks up the current owner; `found` follows once the bus answers.
    void start();
    // The latest answer, or the desktop's guess before the first one.
    const TrayHost& host() const { return host_; }

signals:
    void found(const qm::TrayHost& host);

private:
    void lookUp(const QString& owner);
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

    QDBusConnection bus_;
    QDBusServiceWatcher serviceWatcher_;
    TrayHost host_ = TrayHost::fromEnvironment();
    quint64 request_ = 0;
};

} // namespace qm
