/*
 * Picks the ink colour that suits the desktop's panel. ink() maps some tray hosts straight to a
 * fixed light colour; for KDE it reads two config files and lets kdeInk() decide from the theme
 * name, then from the scheme's colours. Where that gives no answer, and for the other hosts, the
 * application palette's window text colour is used.
 */
#include "platform/tray/BarColors.h"

#include "platform/tray/KdeColors.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>
#include <optional>

namespace qm::BarColors {
namespace {

const QColor lightInk(0xee, 0xee, 0xec);
const QColor darkInk(0x23, 0x26, 0x29);

QByteArray read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives empty content, and at most 1 MiB is read.
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

bool isDark(const QColor& color) {
    return color.lightnessF() < 0.5;
}

} // namespace

std::optional<QColor> kdeInk(const QByteArray& plasmarc, const QByteArray& kdeglobals) {
    // Named Plasma themes have fixed panels; the default one follows the colour scheme.
    const QByteArray theme = KdeColors::entry(plasmarc, "Theme", "name").toLower();
    if (theme.contains("dark"))
        return lightInk;
    if (theme.contains("light"))
        return darkInk;
    // The first group with a background decides; Colors:Header counts only when Colors:Window has
    // none.
    for (const char* group : {"Colors:Window", "Colors:Header"}) {
        const std::optional<QColor> background =
            KdeColors::color(kdeglobals, group, "BackgroundNormal");
        if (!background)
            continue;
        const std::optional<QColor> text = KdeColors::color(kdeglobals, group, "ForegroundNormal");
        // The scheme's own text colour is used only if it lies on the other side of 0.5 lightness:
        // on a background of 0.2, text of 0.3 is dropped for lightInk.
        if (text && isDark(*text) != isDark(*background))
            return text;
        return isDark(*background) ? lightInk : darkInk;
    }
    return std::nullopt;
}

QStringList kdeConfigFiles() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {folder + QStringLiteral("/plasmarc"), folder + QStringLiteral("/kdeglobals")};
}

QColor ink(TrayHost::Kind kind) {
    switch (kind) {
    case TrayHost::Kind::gnome:
    case TrayHost::Kind::waybar:
    case TrayHost::Kind::cinnamon:
        return lightInk;
    case TrayHost::Kind::kde: {
        const QStringList files = kdeConfigFiles();
        if (const auto color = kdeInk(read(files[0]), read(files[1])))
            return *color;
        break;
    }
    case TrayHost::Kind::xfce:
    case TrayHost::Kind::mate:
    case TrayHost::Kind::lxqt:
    case TrayHost::Kind::unknown:
        break;
    }
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

} // namespace qm::BarColors
