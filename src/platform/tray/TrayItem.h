#pragma once

#include "platform/tray/StatusItem.h"
#include "platform/tray/TrayButton.h"

#include <QDBusConnection>
#include <QObject>
#include <memory>
#include <optional>

namespace qm {

class DBusMenu;
class EmbeddedTrayIcon;
class StatusNotifierItem;
class TrayHostLookup;
class WatcherRegistration;

// One tray item: a StatusNotifierItem on the session bus while a watcher
// takes it, an XEmbed tray icon while none exists, and just the button,
// waiting for a host, when neither can be shown.
class TrayItem final : public QObject, public StatusItem {
    Q_OBJECT
public:
    enum class Presentation { waiting, statusNotifier, embedded };

    static inline const QString itemPath = QStringLiteral("/StatusNotifierItem");
    static inline const QString menuPath = QStringLiteral("/MenuBar");

    // `serial` tells apart the items of one process in the bus name; `id` is the
    // item's Id. Without a connected bus the item is an XEmbed icon only.
    TrayItem(std::optional<QDBusConnection> bus, int serial, QObject* parent = nullptr,
             const QString& id = QStringLiteral("quillmark"));
    ~TrayItem() override;

    StatusItemButton* button() override { return &button_; }
    void setMenu(StatusMenu menu) override;
    void setMenuWillOpen(std::function<void()> handler) override;
    bool isShown() const override;
    bool isDeciding() const override;
    void setShownChanged(std::function<void()> handler) override;
    void announce() override;

    Presentation presentation() const { return presentation_; }
    // The item's bus name, or empty when it is not on a bus.
    const QString& serviceName() const { return service_; }

signals:
    void presentationChanged(qm::TrayItem::Presentation presentation);

private:
    bool exportOnBus();
    // Hands each presentation the entries its host shows.
    void serveMenu();
    void presentAsStatusNotifier();
    // Tells the host the label once more, once it has taken the item in.
    void announceLabel();
    void presentEmbedded();
    void setPresentation(Presentation presentation);
    void setHostPresent(bool present);
    // Tells the owner when isShown() has turned.
    void updateShown();

    TrayButton button_;
    // The latest menu, for whichever presentation comes next.
    StatusMenu entries_;
    std::function<void()> willOpen_;
    std::optional<QDBusConnection> bus_;
    QString id_;
    QString service_;
    std::unique_ptr<StatusNotifierItem> item_;
    std::unique_ptr<DBusMenu> menu_;
    std::unique_ptr<WatcherRegistration> registration_;
    std::unique_ptr<TrayHostLookup> hostLookup_;
    std::unique_ptr<EmbeddedTrayIcon> embedded_;
    Presentation presentation_ = Presentation::waiting;
    // The watcher says a host shows its items.
    bool hostPresent_ = false;
    // Told to announce while no watcher had the item: done once one has it.
    bool announcePending_ = false;
    // The watcher has said whether a host shows its items.
    bool hostKnown_ = false;
    bool shown_ = false;
    bool deciding_ = true;
    std::function<void()> shownChanged_;
};

} // namespace qm
