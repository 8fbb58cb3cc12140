#include "platform/tray/TrayHost.h"

#include <QFileInfo>

namespace qm {
namespace {

TrayHost gnome() {
    // The AppIndicator extension shows the label beside the icon.
    return {TrayHost::Kind::gnome, true, true};
}

TrayHost kde() {
    return {TrayHost::Kind::kde, false, true};
}

TrayHost waybar() {
    // Clicks come relative to the tray widget.
    return {TrayHost::Kind::waybar, false, false};
}

TrayHost xfce() {
    // The systray plugin shows icons only. The sntray plugin shows the label
    // only when asked to in its settings; it is counted as icon-only.
    return {TrayHost::Kind::xfce, false, true};
}

TrayHost mate() {
    // The panel's notification area draws the label beside the icon. Its
    // applet sends points relative to itself, and it draws symbolic icons
    // uncoloured (MATE 1.27).
    return {TrayHost::Kind::mate, true, false, false};
}

TrayHost cinnamon() {
    // xapp-sn-watcher hands items to Cinnamon's own status icons, which show the icon only.
    return {TrayHost::Kind::cinnamon, false, true};
}

TrayHost lxqt() {
    return {TrayHost::Kind::lxqt, false, true};
}

TrayHost byDesktop(const QString& desktop) {
    for (const QString& name : desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString lower = name.trimmed().toLower();
        if (lower == QLatin1String("gnome") || lower == QLatin1String("ubuntu"))
            return gnome();
        if (lower == QLatin1String("kde"))
            return kde();
        if (lower == QLatin1String("xfce"))
            return xfce();
        if (lower == QLatin1String("mate"))
            return mate();
        if (lower == QLatin1String("x-cinnamon") || lower == QLatin1String("cinnamon"))
            return cinnamon();
        if (lower == QLatin1String("lxqt"))
            return lxqt();
    }
    return {};
}

} // namespace

TrayHost TrayHost::of(const QString& process, const QStringList& arguments,
                      const QString& desktop) {
    const QString name = QFileInfo(process).fileName();
    if (name.isEmpty())
        return byDesktop(desktop);
    if (name == QLatin1String("gnome-shell"))
        return gnome();
    if (name == QLatin1String("plasmashell") || name == QLatin1String("kded5") ||
        name == QLatin1String("kded6"))
        return kde();
    if (name == QLatin1String("waybar"))
        return waybar();
    if (name == QLatin1String("xfce4-panel"))
        return xfce();
    if (name == QLatin1String("mate-panel") || name == QLatin1String("notification-area-applet"))
        return mate();
    if (name == QLatin1String("xapp-sn-watcher"))
        return cinnamon();
    if (name == QLatin1String("lxqt-panel"))
        return lxqt();
    // Xfce runs external panel plugins in a wrapper named after the panel's API version.
    if (name.startsWith(QLatin1String("wrapper-")) &&
        !arguments.filter(QLatin1String("xfce4/panel")).isEmpty())
        return xfce();
    return {};
}

TrayHost TrayHost::fromEnvironment() {
    return byDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

} // namespace qm
