#include "BarColors.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>
#include <optional>

namespace qm::BarColors {
namespace {

const QColor lightInk(0xee, 0xee, 0xec);
const QColor darkInk(0x23, 0x26, 0x29);

// One key of one group of a KDE ini-style file.
QByteArray entry(const QByteArray& file, const char* group, const char* key) {
    bool inGroup = false;
    for (QByteArray line : file.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == QByteArray("[") + group + "]";
        } else if (inGroup) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0 && line.left(equals).trimmed() == key)
                return line.mid(equals + 1).trimmed();
        }
    }
    return {};
}

std::optional<QColor> rgb(const QByteArray& text) {
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() < 3)
        return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        channels[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || channels[i] < 0 || channels[i] > 255)
            return std::nullopt;
    }
    return QColor(channels[0], channels[1], channels[2]);
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

bool isDark(const QColor& color) {
    return color.lightnessF() < 0.5;
}

} // namespace

std::optional<QColor> kdeInk(const QByteArray& plasmarc, const QByteArray& kdeglobals) {
    // Named Plasma themes have fixed panels; the default one follows the colour scheme.
    const QByteArray theme = entry(plasmarc, "Theme", "name").toLower();
    if (theme.contains("dark"))
        return lightInk;
    if (theme.contains("light"))
        return darkInk;
    for (const char* group : {"Colors:Window", "Colors:Header"}) {
        const std::optional<QColor> background = rgb(entry(kdeglobals, group, "BackgroundNormal"));
        if (!background)
            continue;
        const std::optional<QColor> text = rgb(entry(kdeglobals, group, "ForegroundNormal"));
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
        return lightInk;
    case TrayHost::Kind::kde: {
        const QStringList files = kdeConfigFiles();
        if (const auto color = kdeInk(read(files[0]), read(files[1])))
            return *color;
        break;
    }
    case TrayHost::Kind::xfce:
    case TrayHost::Kind::unknown:
        break;
    }
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

} // namespace qm::BarColors
