/*
 * Shows one button and one menu through whichever of two presentations works. With a connected bus
 * the constructor exports the item, then starts the registration and the host lookup, whose
 * signals drive the rest: an accepted registration switches to the status notifier, a missing
 * watcher to the XEmbed icon. Both are fed from the same button_, entries_ and willOpen_, so a
 * switch keeps the menu and its handler. Changes of presentation and answers about the host end in
 * updateShown, which calls the owner's handler only when something differs.
 */
#include "platform/tray/TrayItem.h"

#include "platform/tray/DBusMenu.h"
#include "platform/tray/EmbeddedTrayIcon.h"
#include "platform/tray/SniTypes.h"
#include "platform/tray/StatusNotifierItem.h"
#include "platform/tray/TrayHostLookup.h"
#include "platform/tray/WatcherRegistration.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <utility>

namespace qm {

TrayItem::TrayItem(std::optional<QDBusConnection> bus, int serial, QObject* parent,
                   const QString& id)
    : QObject(parent), id_(id) {
    if (bus && bus->isConnected()) {
        bus_ = std::move(bus);
        service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(serial);
    }
    // Without a bus, or when the export fails, no registration or lookup is made, so the item
    // stays embedded for its whole life.
    if (!bus_ || !exportOnBus()) {
        presentEmbedded();
        return;
    }
    registration_ = std::make_unique<WatcherRegistration>(*bus_, service_);
    connect(registration_.get(), &WatcherRegistration::registered, this,
            &TrayItem::presentAsStatusNotifier);
    // Comes after `registered`, so the presentation is already statusNotifier and a postponed
    // announce() goes through. The flag is cleared first, so it is announced once; announce()
    // sends the label itself.
    connect(registration_.get(), &WatcherRegistration::settled, this, [this] {
        if (std::exchange(announcePending_, false))
            announce();
        else
            announceLabel();
    });
    connect(registration_.get(), &WatcherRegistration::watcherMissing, this, [this] {
        // The next watcher has to report a host of its own; the old answer would otherwise count
        // the item as shown as soon as it is registered.
        hostPresent_ = false;
        presentEmbedded();
    });
    connect(registration_.get(), &WatcherRegistration::hostChanged, this,
            &TrayItem::setHostPresent);
    registration_->start();
    hostLookup_ = std::make_unique<TrayHostLookup>(*bus_);
    // Connected before serveMenu on purpose: slots run in the order of connection, and serveMenu
    // reads the host that setHost has just stored.
    connect(hostLookup_.get(), &TrayHostLookup::found, item_.get(), &StatusNotifierItem::setHost);
    // Whether the host shows the label decides which entries it gets.
    connect(hostLookup_.get(), &TrayHostLookup::found, this, &TrayItem::serveMenu);
    hostLookup_->start();
}

TrayItem::~TrayItem() {
    if (bus_ && item_) {
        bus_->unregisterService(service_);
        bus_->unregisterObject(itemPath);
        bus_->unregisterObject(menuPath);
    }
}

bool TrayItem::exportOnBus() {
    registerSniTypes();
    menu_ = std::make_unique<DBusMenu>();
    menu_->setMenuWillOpen(willOpen_);
    item_ = std::make_unique<StatusNotifierItem>(button_, QDBusObjectPath(menuPath));
    serveMenu();
    item_->setId(id_);
    constexpr auto scriptable = QDBusConnection::ExportScriptableSlots |
                                QDBusConnection::ExportScriptableSignals |
                                QDBusConnection::ExportScriptableProperties;
    // Objects first, name last: a watcher may read the item as soon as it sees the name.
    if (bus_->registerObject(menuPath, menu_.get(), scriptable) &&
        bus_->registerObject(itemPath, item_.get(), scriptable) && bus_->registerService(service_))
        return true;
    bus_->unregisterObject(itemPath);
    bus_->unregisterObject(menuPath);
    // A null item_ tells the other methods that nothing is on the bus.
    item_.reset();
    menu_.reset();
    return false;
}

void TrayItem::setMenu(StatusMenu menu) {
    entries_ = std::move(menu);
    serveMenu();
}

void TrayItem::serveMenu() {
    // Both presentations are refreshed, even a hidden one, so that either can take over with the
    // current entries.
    if (menu_ && item_)
        menu_->setMenu(shownBy(entries_, item_->host().showsLabel));
    // XEmbed trays show no label.
    if (embedded_)
        embedded_->setMenu(shownBy(entries_, false));
}

void TrayItem::setMenuWillOpen(std::function<void()> handler) {
    willOpen_ = std::move(handler);
    if (menu_)
        menu_->setMenuWillOpen(willOpen_);
    if (embedded_)
        embedded_->setMenuWillOpen(willOpen_);
}

bool TrayItem::isShown() const {
    switch (presentation_) {
    case Presentation::statusNotifier:
        return hostPresent_;
    case Presentation::embedded:
        // An XEmbed tray is there when a window owns its selection.
        return QSystemTrayIcon::isSystemTrayAvailable();
    case Presentation::waiting:
        break;
    }
    return false;
}

bool TrayItem::isDeciding() const {
    return presentation_ == Presentation::waiting ||
           (presentation_ == Presentation::statusNotifier && !hostKnown_);
}

void TrayItem::setShownChanged(std::function<void()> handler) {
    shownChanged_ = std::move(handler);
}

void TrayItem::announce() {
    if (!item_)
        return;
    // A host that left (GNOME's extension is off on the lock screen) hears it
    // once its watcher has taken the item in again.
    if (presentation_ != Presentation::statusNotifier) {
        announcePending_ = true;
        return;
    }
    item_->announce();
    announceLabel();
}

void TrayItem::setHostPresent(bool present) {
    hostPresent_ = present;
    hostKnown_ = true;
    updateShown();
}

void TrayItem::updateShown() {
    const bool shown = isShown();
    const bool deciding = isDeciding();
    // Either value alone is worth a call. At first shown is false and deciding true; registration
    // changes neither, so nothing is called. If the watcher then reports no host, shown stays
    // false but deciding turns false, and the handler learns that the wait is over.
    if (shown == shown_ && deciding == deciding_)
        return;
    shown_ = shown;
    deciding_ = deciding;
    if (shownChanged_)
        shownChanged_();
}

void TrayItem::presentAsStatusNotifier() {
    // Only hidden, so that presentEmbedded can show the same icon again if the watcher goes away.
    if (embedded_)
        embedded_->hide();
    setPresentation(Presentation::statusNotifier);
}

void TrayItem::announceLabel() {
    // GNOME's AppIndicator extension (59) can show a new item before it has
    // set up reading the label, and reads it again only when told it changed.
    // The standard signal reaches it past its own check for an unchanged value.
    QDBusMessage changed =
        QDBusMessage::createSignal(itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // Needs bus_ to be set: the callers are the registration's signal and announce(), which
    // returns early without an item_.
    const QString label = button_.title();
    changed << QStringLiteral("org.kde.StatusNotifierItem")
            << QVariantMap{{QStringLiteral("XAyatanaLabel"), label},
                           {QStringLiteral("XAyatanaLabelGuide"), label}}
            << QStringList();
    bus_->send(changed);
}

void TrayItem::presentEmbedded() {
    // Built on first need. setMenu and setMenuWillOpen skip an icon that does not exist yet, so it
    // is given the stored entries and handler here.
    if (!embedded_) {
        embedded_ = std::make_unique<EmbeddedTrayIcon>(button_);
        embedded_->setMenu(shownBy(entries_, false));
        embedded_->setMenuWillOpen(willOpen_);
    }
    embedded_->show();
    setPresentation(Presentation::embedded);
}

void TrayItem::setPresentation(Presentation presentation) {
    // A watcher that accepts the item again causes no second signal. Otherwise the new value is
    // stored before the signal, so that a slot reading presentation() sees it.
    if (presentation_ == presentation)
        return;
    presentation_ = presentation;
    emit presentationChanged(presentation_);
    updateShown();
}

} // namespace qm
