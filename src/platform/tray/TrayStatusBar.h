#pragma once

#include "platform/tray/StatusItem.h"

#include <QDBusConnection>
#include <optional>

namespace qm {

// The desktop's tray: each item is a StatusNotifierItem while a watcher is on
// the bus, and an XEmbed tray icon otherwise.
class TrayStatusBar final : public StatusBar {
public:
    // Items live on the session bus.
    TrayStatusBar();
    // Items live on `bus`; without one they are XEmbed icons only. `itemId`
    // is every item's Id.
    explicit TrayStatusBar(std::optional<QDBusConnection> bus,
                           QString itemId = QStringLiteral("quillmark"));

    std::unique_ptr<StatusItem> statusItem() override;

private:
    std::optional<QDBusConnection> bus_;
    QString itemId_;
};

} // namespace qm
