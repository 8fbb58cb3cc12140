#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

namespace qm {

// Keeps one item registered with org.kde.StatusNotifierWatcher, under the
// connection's unique name: registers when started, again whenever a watcher
// takes the name (a host starting or restarting) and when the watcher drops the
// item while it still runs (a few times a minute at most, and once more each
// minute after), again a few times when a watcher refuses it or accepts it
// without listing it, and says when there is no watcher at all. Every call to
// the watcher is asynchronous: a watcher that calls back into the item before
// answering must not find the event loop blocked.
class WatcherRegistration final : public QObject {
    Q_OBJECT
public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    // A watcher that drops the item is answered with a registration three times
    // within `dropWindow` at most, and once more when that window has passed.
    WatcherRegistration(QDBusConnection bus, QString itemService, QObject* parent = nullptr,
                        std::chrono::milliseconds dropWindow = std::chrono::minutes(1));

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
    void itemUnregistered(const QString& item);

private:
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    void registerItem();
    // Registers again in a moment, a few times for each watcher at most.
    void retrySoon();
    // Whether a watcher's entry names this item.
    bool namesThisItem(const QString& entry) const;
    // Reads one of the watcher's properties; `answered` gets the reply.
    void askWatcher(const QString& property, std::function<void(const QDBusPendingCall&)> answered);
    void askAfterRegistration(quint64 request);
    void askForHost(quint64 request);

    QDBusConnection bus_;
    QString itemService_;
    QDBusServiceWatcher serviceWatcher_;
    // Answers to an older request than the latest are stale and ignored.
    quint64 request_ = 0;
    // When the watcher dropped the item and it registered again (ms on clock_),
    // newest last: a host that keeps dropping it is not argued with, but the
    // item is not given up either (GNOME 43's extension drops a new item when
    // its name's owner shows up late, over and over on a busy machine).
    std::chrono::milliseconds dropWindow_;
    QElapsedTimer clock_;
    QList<qint64> reRegistrations_;
    QTimer afterWindow_;
    // Tries since this watcher took the name that it refused or did not list.
    int retries_ = 0;
};

} // namespace qm
