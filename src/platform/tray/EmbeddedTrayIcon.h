#pragma once

#include "ThemeWatch.h"
#include "TrayIcon.h"

#include <QSystemTrayIcon>
#include <optional>

namespace qm {

class TrayButton;

// The item as a classic XEmbed tray icon, for desktops without a
// StatusNotifierWatcher: the day count is drawn into the icon, the title is
// its tool tip. It must only be created while no watcher exists, since Qt
// decides once per process between its own StatusNotifierItem and XEmbed.
class EmbeddedTrayIcon final : public QObject {
    Q_OBJECT
public:
    explicit EmbeddedTrayIcon(TrayButton& button, QObject* parent = nullptr);

    void show();
    void hide();
    bool isShown() const { return icon_.isVisible(); }

private:
    void updateIcon();
    void updateToolTip();

    TrayButton& button_;
    QSystemTrayIcon icon_;
    ThemeWatch theme_;
    std::optional<TrayIcon> drawn_;
};

} // namespace qm
