#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

namespace qm {

// Keeps one item registered with org.kde.StatusNotifierWatcher: registers
// when started and again whenever a watcher takes the name (a host starting
// or restarting), and says when there is no watcher at all. Once a watcher
// has accepted the item it is registered once more: GNOME's AppIndicator
// extension can show an item before it has set up reading its label, and
// reads it again only on a change or a repeated registration. Every call to the
// watcher is asynchronous: a watcher that calls back into the item before
// answering must not find the event loop blocked.
class WatcherRegistration final : public QObject {
    Q_OBJECT
public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    WatcherRegistration(QDBusConnection bus, QString itemService, QObject* parent = nullptr);

    void start();

signals:
    // The watcher accepted the item.
    void registered();
    // No watcher owns the name (at start, or the one there went away).
    void watcherMissing();

private:
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    // `confirming`: the repeat after a first acceptance.
    void registerItem(bool confirming = false);

    QDBusConnection bus_;
    QString itemService_;
    QDBusServiceWatcher serviceWatcher_;
    // Answers to an older request than the latest are stale and ignored.
    quint64 request_ = 0;
};

} // namespace qm
