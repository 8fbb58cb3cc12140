#include "platform/tray/TrayStatusBar.h"

#include "platform/tray/TrayItem.h"

#include <atomic>

namespace qm {

TrayStatusBar::TrayStatusBar() : TrayStatusBar(QDBusConnection::sessionBus()) {}

TrayStatusBar::TrayStatusBar(std::optional<QDBusConnection> bus, QString itemId)
    : bus_(std::move(bus)), itemId_(std::move(itemId)) {}

// The tray sizes the item to its content; the length is not used.
std::unique_ptr<StatusItem> TrayStatusBar::statusItem() {
    static std::atomic<int> serial = 0;
    return std::make_unique<TrayItem>(bus_, ++serial, nullptr, itemId_);
}

} // namespace qm
