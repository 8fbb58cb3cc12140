#pragma once

#include "StatusItem.h"

namespace qm {

// The desktop's tray.
class TrayStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusItem> statusItem(double length) override;
};

} // namespace qm
