#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <functional>

namespace qm {

// Keeps one item registered with org.kde.StatusNotifierWatcher: registers
// when started and again whenever a watcher takes the name (a host starting
// or restarting), and says when there is no watcher at all. Every call to the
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
    // The watcher answered a call made after it accepted the item: what its
    // host does with a new item has had its turn.
    void settled();
    // No watcher owns the name (at start, or the one there went away).
    void watcherMissing();
    // Whether a host shows the watcher's items: told once the item is
    // registered, and again when a host comes or goes.
    void hostChanged(bool present);

private slots:
    void hostRegistered();
    void hostUnregistered();

private:
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    void registerItem();
    // Reads one of the watcher's properties; `answered` gets the reply.
    void askWatcher(const QString& property, std::function<void(const QDBusPendingCall&)> answered);
    void askAfterRegistration(quint64 request);
    void askForHost(quint64 request);

    QDBusConnection bus_;
    QString itemService_;
    QDBusServiceWatcher serviceWatcher_;
    // Answers to an older request than the latest are stale and ignored.
    quint64 request_ = 0;
};

} // namespace qm
