#pragma once

#include "platform/tray/StatusItem.h"
#include "platform/tray/ThemeWatch.h"
#include "platform/tray/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <optional>

namespace qm {

class TrayButton;

// The item as a classic XEmbed tray icon, for desktops without a
// StatusNotifierWatcher: the day count is drawn into the icon, the title is
// its tool tip, a left click clicks the button and a right click opens the
// menu. It must only be created while no watcher exists, since Qt decides once
// per process between its own StatusNotifierItem and XEmbed.
class EmbeddedTrayIcon final : public QObject {
    Q_OBJECT
public:
    explicit EmbeddedTrayIcon(TrayButton& button, QObject* parent = nullptr);

    void show();
    void hide();
    bool isShown() const { return icon_.isVisible(); }

    void setMenu(const StatusMenu& menu);
    void setMenuWillOpen(std::function<void()> handler) { willOpen_ = std::move(handler); }
    QMenu& menu() { return menu_; }

private:
    void updateIcon();
    void updateToolTip();

    TrayButton& button_;
    QMenu menu_; // outlives the icon that shows it
    QSystemTrayIcon icon_;
    std::function<void()> willOpen_;
    ThemeWatch theme_;
    std::optional<TrayIcon> drawn_;
};

} // namespace qm
