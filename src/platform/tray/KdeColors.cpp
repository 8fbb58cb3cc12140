/*
 * Reads colours out of the text of KDE config files and builds a QPalette from them. entry finds
 * the raw value, color parses and checks it, and palette maps the scheme's groups to palette roles
 * over a base. Nothing is cached, so each lookup scans the text it is given again.
 */
#include "platform/tray/KdeColors.h"

#include <QList>

namespace qm::KdeColors {

// The header must match the whole line, so "[Colors:Window][Inactive]" is not taken for the group
// Colors:Window. The first match wins, and names are compared with case. A missing key and an
// empty value both come back empty.
QByteArray entry(const QByteArray& file, const char* group, const char* key) {
    const QByteArray header = QByteArray("[") + group + "]";
    bool inGroup = false;
    for (QByteArray line : file.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == header;
        } else if (inGroup) {
            // Splits at the first '=' only, so the value may hold more of them. Spaces around key
            // and value are dropped, and a line with nothing before '=' is skipped.
            const qsizetype equals = line.indexOf('=');
            if (equals > 0 && line.left(equals).trimmed() == key)
                return line.mid(equals + 1).trimmed();
        }
    }
    return {};
}

std::optional<QColor> color(const QByteArray& file, const char* group, const char* key) {
    const QList<QByteArray> parts = entry(file, group, key).split(',');
    // A missing entry ends here too, as its empty value has fewer than three parts. Parts after
    // the third are ignored.
    if (parts.size() < 3)
        return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        channels[i] = parts[i].trimmed().toInt(&ok);
        // One bad channel discards the colour: "35,38,300" gives nothing rather than a clamped
        // value.
        if (!ok || channels[i] < 0 || channels[i] > 255)
            return std::nullopt;
    }
    return QColor(channels[0], channels[1], channels[2]);
}

std::optional<QPalette> palette(const QByteArray& kdeglobals, const QPalette& base) {
    const auto window = color(kdeglobals, "Colors:Window", "BackgroundNormal");
    const auto windowText = color(kdeglobals, "Colors:Window", "ForegroundNormal");
    // Both window colours are required, so that the scheme's text never lands on the base's
    // background or the reverse.
    if (!window || !windowText)
        return std::nullopt;
    QPalette result = base;
    const struct {
        QPalette::ColorRole role;
        const char* group;
        const char* key;
    } roles[] = {
        {QPalette::Window, "Colors:Window", "BackgroundNormal"},
        {QPalette::WindowText, "Colors:Window", "ForegroundNormal"},
        {QPalette::Base, "Colors:View", "BackgroundNormal"},
        {QPalette::AlternateBase, "Colors:View", "BackgroundAlternate"},
        {QPalette::Text, "Colors:View", "ForegroundNormal"},
        {QPalette::PlaceholderText, "Colors:View", "ForegroundInactive"},
        {QPalette::Button, "Colors:Button", "BackgroundNormal"},
        {QPalette::ButtonText, "Colors:Button", "ForegroundNormal"},
        {QPalette::Highlight, "Colors:Selection", "BackgroundNormal"},
        {QPalette::HighlightedText, "Colors:Selection", "ForegroundNormal"},
        {QPalette::ToolTipBase, "Colors:Tooltip", "BackgroundNormal"},
        {QPalette::ToolTipText, "Colors:Tooltip", "ForegroundNormal"},
        {QPalette::Link, "Colors:View", "ForegroundLink"},
        {QPalette::LinkVisited, "Colors:View", "ForegroundVisited"},
    };
    // Roles the scheme does not name keep the base's colour. setColor without a group writes
    // active, inactive and disabled alike, so disabled text is set apart further down.
    for (const auto& r : roles)
        if (const auto c = color(kdeglobals, r.group, r.key))
            result.setColor(r.role, *c);
    // Shades for frames and bevels, from the button colour as QPalette derives them.
    const QColor button = result.color(QPalette::Button);
    // Comes after the loop, as the button colour may have just been replaced.
    result.setColor(QPalette::Light, button.lighter(150));
    result.setColor(QPalette::Midlight, button.lighter(125));
    result.setColor(QPalette::Mid, button.darker(130));
    result.setColor(QPalette::Dark, button.darker(150));
    // Disabled text: halfway into its background.
    for (const auto& [text, background] : {std::pair{QPalette::WindowText, QPalette::Window},
                                           std::pair{QPalette::Text, QPalette::Base},
                                           std::pair{QPalette::ButtonText, QPalette::Button}}) {
        // Takes the active colours, which this loop never writes. Channels of 252 on 42 give (252
        // + 42) / 2 = 147.
        const QColor fg = result.color(QPalette::Active, text);
        const QColor bg = result.color(QPalette::Active, background);
        result.setColor(QPalette::Disabled, text,
                        QColor((fg.red() + bg.red()) / 2, (fg.green() + bg.green()) / 2,
                               (fg.blue() + bg.blue()) / 2));
    }
    return result;
}

} // namespace qm::KdeColors
