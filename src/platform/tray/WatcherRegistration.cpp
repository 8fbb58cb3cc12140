#include "platform/tray/WatcherRegistration.h"

#include "platform/tray/BusCall.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>
#include <algorithm>

namespace qm {

WatcherRegistration::WatcherRegistration(QDBusConnection bus, QString itemService, QObject* parent,
                                         std::chrono::milliseconds dropWindow)
    : QObject(parent), bus_(std::move(bus)), itemService_(std::move(itemService)),
      serviceWatcher_(watcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange),
      dropWindow_(dropWindow) {
    afterWindow_.setSingleShot(true);
    connect(&afterWindow_, &QTimer::timeout, this, [this] {
        reRegistrations_.append(clock_.elapsed());
        registerItem();
    });
    connect(&serviceWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &WatcherRegistration::ownerChanged);
    const QString path = QStringLiteral("/StatusNotifierWatcher");
    bus_.connect(watcherService, path, watcherService,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    bus_.connect(watcherService, path, watcherService,
                 QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(hostUnregistered()));
    bus_.connect(watcherService, path, watcherService,
                 QStringLiteral("StatusNotifierItemUnregistered"), this,
                 SLOT(itemUnregistered(QString)));
}

void WatcherRegistration::start() {
    registerItem();
}

void WatcherRegistration::ownerChanged(const QString&, const QString&, const QString& newOwner) {
    if (newOwner.isEmpty()) {
        afterWindow_.stop();
        ++request_;
        emit watcherMissing();
    } else {
        retries_ = 0;
        registerItem();
    }
}

bool WatcherRegistration::namesThisItem(const QString& entry) const {
    // Watchers name an item by its bus name, or by the sender's name with the path.
    const auto names = [&](const QString& name) {
        return entry == name || entry.startsWith(name + QLatin1Char('/')) ||
               entry.startsWith(name + QLatin1Char('@'));
    };
    return names(itemService_) || names(bus_.baseService());
}

void WatcherRegistration::retrySoon() {
    // A watcher that refused the item or lost it on the way (GNOME's extension,
    // busy while a shell restarts) gets a few more tries, each a little later.
    constexpr int mostRetries = 3;
    if (retries_ >= mostRetries)
        return;
    ++retries_;
    QTimer::singleShot(500 * retries_, this, [this, request = request_] {
        if (request == request_)
            registerItem();
    });
}

void WatcherRegistration::registerItem() {
    afterWindow_.stop();
    const quint64 request = ++request_;
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    // Named by this connection's unique name: by its well-known one, GNOME 43's
    // extension watches that name while it sets the item up, and on a busy
    // machine the watch's first answer clears the properties it has just read
    // and it drops the item, again each time the item comes back.
    call << bus_.baseService();
    callLater(bus_, call, this, [this, request](const QDBusPendingCall& answer) {
        if (request != request_)
            return;
        const QDBusPendingReply<> reply = answer;
        if (!reply.isError()) {
            emit registered();
            askAfterRegistration(request);
            askForHost(request);
            return;
        }
        const QDBusError error = reply.error();
        if (error.type() == QDBusError::ServiceUnknown ||
            error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            emit watcherMissing();
        else
            retrySoon();
    });
}

void WatcherRegistration::askWatcher(const QString& property,
                                     std::function<void(const QDBusPendingCall&)> answered) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << watcherService << property;
    callLater(bus_, call, this, std::move(answered));
}

void WatcherRegistration::askAfterRegistration(quint64 request) {
    askWatcher(QStringLiteral("RegisteredStatusNotifierItems"),
               [this, request](const QDBusPendingCall& answer) {
                   if (request != request_ || answer.isError())
                       return;
                   const QDBusPendingReply<QDBusVariant> reply = answer;
                   const QVariant items = reply.value().variant();
                   // Accepted, yet not among the watcher's items: its host never
                   // shows it. A list that cannot be read is taken on trust.
                   if (items.typeId() == QMetaType::QStringList) {
                       const QStringList listed = items.toStringList();
                       if (std::none_of(listed.begin(), listed.end(),
                                        [this](const QString& e) { return namesThisItem(e); }))
                           retrySoon();
                       else
                           retries_ = 0;
                   }
                   emit settled();
               });
}

void WatcherRegistration::askForHost(quint64 request) {
    askWatcher(QStringLiteral("IsStatusNotifierHostRegistered"),
               [this, request](const QDBusPendingCall& answer) {
                   if (request != request_)
                       return;
                   const QDBusPendingReply<QDBusVariant> reply = answer;
                   // A watcher that took the item but cannot say otherwise is
                   // taken at its word: it has a host.
                   const QVariant value = reply.isError() ? QVariant() : reply.value().variant();
                   // An error leaves an invalid QVariant, whose type is not Bool, so it yields
                   // true just as an answer of the wrong type does.
                   emit hostChanged(value.typeId() == QMetaType::Bool ? value.toBool() : true);
               });
}

void WatcherRegistration::itemUnregistered(const QString& item) {
    if (!namesThisItem(item))
        return;
    // GNOME's extension can fail to set up a new item on a busy machine: it
    // drops the item (and refuses the registration still open, an answer that
    // is stale from here on), and the count would be gone from the bar while
    // the program runs.
    constexpr int mostPerWindow = 3;
    if (!clock_.isValid())
        clock_.start();
    const qint64 now = clock_.elapsed();
    const qint64 window = dropWindow_.count();
    while (!reRegistrations_.isEmpty() && now - reRegistrations_.constFirst() > window)
        reRegistrations_.removeFirst();
    if (reRegistrations_.size() >= mostPerWindow) {
        // Once more when the oldest of these has left the window.
        afterWindow_.start(int(reRegistrations_.constFirst() + window + 1 - now));
        return;
    }
    reRegistrations_.append(now);
    registerItem();
}

// One host is enough for true, so nothing needs to be asked.
void WatcherRegistration::hostRegistered() {
    emit hostChanged(true);
}

// Asks under the current number without raising it, so a registration still waiting for its answer
// is not made stale.
void WatcherRegistration::hostUnregistered() {
    // Another host may still be there: ask.
    askForHost(request_);
}

} // namespace qm
