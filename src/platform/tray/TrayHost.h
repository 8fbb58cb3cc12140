#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// What the program knows of the tray host that shows its item: which desktop's
// bar it is, whether it shows the text label beside the icon, and whether the
// points it sends with clicks are screen coordinates.
struct TrayHost {
    enum class Kind { unknown, gnome, kde, waybar, xfce, mate, cinnamon, lxqt };

    Kind kind = Kind::unknown;
    bool showsLabel = false;
    bool screenCoordinates = true;
    // Whether it draws a symbolic icon in the bar's own colour; hosts that draw
    // it as it is (MATE: light grey) get the full-colour app icon instead.
    bool recoloursSymbolic = true;

    bool operator==(const TrayHost&) const = default;

    // The host behind a StatusNotifierWatcher run by `process` (its /proc comm
    // or executable name) with the command line `arguments`, on the desktop
    // named by XDG_CURRENT_DESKTOP. An empty process name (it could not be
    // found) leaves the answer to the desktop; an unknown process is an
    // icon-only host with screen coordinates.
    static TrayHost of(const QString& process, const QStringList& arguments,
                       const QString& desktop);
    // The best guess from the desktop alone, before the watcher is known.
    static TrayHost fromEnvironment();
};

} // namespace qm
