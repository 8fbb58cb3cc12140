#pragma once

#include "model/Counter.h"
#include "platform/tray/StatusItem.h"

#include <functional>

namespace qm {

class LoginItemService;
class Settings;
class UpdateChecker;
class UrlOpener;

// The tray item's menu: the count and its texts, then the commands, each entry
// labelled and enabled as the state now is.
class TrayMenu {
public:
    struct Services {
        Settings& settings;
        UpdateChecker& updater;
        LoginItemService& loginItem;
        UrlOpener& opener;
        // "Set start date…" and "Change start date…" open the panel through this.
        std::function<void()> openPanel;
        // After "Open at login" was switched, whether or not that worked.
        std::function<void()> loginItemSwitched;
        std::function<void()> quit;
        // "New counter…" asks for a name through this.
        std::function<void()> newCounter = {};
        // The counter this menu belongs to; its name leads the title.
        Counter counter = {};
    };

    explicit TrayMenu(Services services);

    // The entries as of now; their actions stay valid as long as the services do.
    StatusMenu entries() const;

private:
    Services services_;
};

} // namespace qm
