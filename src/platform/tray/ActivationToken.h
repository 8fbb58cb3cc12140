#pragma once

#include <QString>

namespace qm {

// A token the desktop gave out for the user's click on the tray item
// (xdg-activation; mutter accepts it as an X11 startup id too). Handed to the
// window system, it lets the next window the program shows take the focus.
struct ActivationToken {
    // Hands `token` to the running platform: as the startup id of the next
    // window on xcb, as XDG_ACTIVATION_TOKEN on Wayland. False where the
    // platform has no use for it or the token is empty.
    static bool use(const QString& token);
};

} // namespace qm
