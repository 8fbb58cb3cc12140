/*
 * Mirrors the version string that a D-Bus service offers and runs a callback when it changes.
 * Answers to a question, change signals and the loss of the service's owner all end in set(),
 * which drops repeats. With no bus connection or an empty service name nothing is followed and the
 * version stays empty.
 */
#include "app/OfferWatch.h"

#include "platform/instances/InstanceEndpoint.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <utility>

namespace qm {

OfferWatch::OfferWatch(QDBusConnection bus, QString service, std::function<void()> changed)
    : bus_(std::move(bus)), service_(std::move(service)), changed_(std::move(changed)),
      watcher_(
          new QDBusServiceWatcher(service_, bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
    if (!bus_.isConnected() || service_.isEmpty())
        return;
    bus_.connect(service_, QLatin1String(InstanceEndpoint::objectPath),
                 QLatin1String(InstanceEndpoint::interfaceName), QStringLiteral("OfferChanged"),
                 this, SLOT(offerChanged(QString)));
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // An empty new owner means the name was released. A new owner may offer something
                // else, so it is asked afresh.
                if (owner.isEmpty())
                    set({});
                else
                    ask();
            });
    // Asked after both subscriptions are requested, so a change during the call can still arrive
    // as a signal.
    ask();
}

void OfferWatch::ask() {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        service_, QLatin1String(InstanceEndpoint::objectPath),
        QLatin1String(InstanceEndpoint::interfaceName), QStringLiteral("OfferedVersion"));
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<QString> reply = *finished;
                // No instance, or one that cannot say: nothing is offered.
                set(reply.isValid() ? reply.value() : QString());
                // Deleted later because this runs inside the watcher's own signal.
                finished->deleteLater();
            });
}

void OfferWatch::offerChanged(const QString& version) {
    set(version);
}

void OfferWatch::set(const QString& version) {
    if (version == version_)
        return;
    // Stored before the callback, so version() already gives the new value there.
    version_ = version;
    if (changed_)
        changed_();
}

} // namespace qm
