#pragma once

#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <atomic>

namespace qm::test {

// org.kde.StatusNotifierWatcher as a tray host runs it. Like real hosts, it
// reads the item's properties with a blocking call before it answers a
// registration, so an item that blocks on its own registration deadlocks.
class StatusNotifierWatcher final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    using QObject::QObject;

    QStringList registeredItems() const;
    bool isHostRegistered() const {
        ++hostQueries;
        return hostRegistered_;
    }
    // A host comes or goes, with the watcher's signal.
    void setHostRegistered(bool registered);
    // How often IsStatusNotifierHostRegistered was read.
    mutable std::atomic<int> hostQueries = 0;
    int protocolVersion() const { return 0; }
    // The label each item had when it registered, in order of registration.
    QStringList labelsAtRegistration() const;
    // The host lets an item go while it runs, with the watcher's signal.
    void dropItem(const QString& entry);
    // The next registrations are answered with an error (as GNOME's extension
    // does when it fails to set an item up), or accepted and then not listed.
    std::atomic<int> refuseNext = 0;
    std::atomic<int> loseNext = 0;

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString& service);

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& service);
    Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString& service);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();
    Q_SCRIPTABLE void StatusNotifierHostUnregistered();

private:
    mutable QMutex mutex_;
    QStringList items_;
    QStringList labels_;
    std::atomic<bool> hostRegistered_ = true;
};

} // namespace qm::test
