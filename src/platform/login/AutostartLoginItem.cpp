/*
 * Keeps a desktop entry in the autostart folder and treats that file as the sole record of whether
 * the program starts at login. status reads it, registerApp writes it whole, unregisterApp deletes
 * it, and renewOlderEntry rewrites an enabled entry that lacks the `--autostart` switch. They
 * share entryPath and hold no state in memory, so an edit made by another program counts from the
 * next call on.
 */
#include "platform/login/AutostartLoginItem.h"

#include "platform/core/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qm {
namespace {

// Values of the [Desktop Entry] group that switch an entry off.
bool switchedOff(const QString& text) {
    // Lines ahead of the first group header are skipped, as are those of other groups, whose keys
    // say nothing about the entry itself.
    bool inMainGroup = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Values are matched exactly, so "True" or "1" does not switch the entry off.
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return true;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return true;
    }
    return false;
}

} // namespace

AutostartLoginItem::AutostartLoginItem(QString programPath)
    : AutostartLoginItem(std::move(programPath), Entry{}) {}

AutostartLoginItem::AutostartLoginItem(QString programPath, Entry entry)
    : program_(std::move(programPath)), entry_(std::move(entry)) {}

QString AutostartLoginItem::entryPath() const {
    return Preferences::configHome() + QStringLiteral("/autostart/") + entry_.fileName;
}

// Applies two layers of escaping, in the reverse of the order in which a reader undoes them. For
// `/opt/a$b` the first gives `"/opt/a\$b"` and the second `"/opt/a\\$b"`; a single backslash in
// the path ends up as four.
QString AutostartLoginItem::execValue(const QString& program) {
    // Quoting rule of the Exec key: inside double quotes, escape " ` $ and \.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // A literal percent sign is doubled, or it reads as a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Then the escapes of every string value, which a parser undoes first.
    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

LoginItemService::Status AutostartLoginItem::status() const {
    QFile file(entryPath());
    // A missing or unreadable file counts as not registered, and so does a folder of that name.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    return switchedOff(QString::fromUtf8(file.readAll())) ? Status::notRegistered : Status::enabled;
}

std::optional<LoginItemError> AutostartLoginItem::registerApp() {
    const QString path = entryPath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return LoginItemError{QStringLiteral("Cannot create the folder %1").arg(dir)};

    // The switch is added unquoted because renewOlderEntry searches for this very text. Each
    // further argument is quoted by itself, so one that contains spaces stays a single argument.
    QString exec = execValue(program_) + QStringLiteral(" --autostart");
    for (const QString& argument : entry_.arguments)
        exec += u' ' + execValue(argument);
    // A string value escapes its backslashes; the name holds no control characters.
    QString name = entry_.name;
    name.replace(u'\\', QStringLiteral("\\\\"));
    // Both values go in through one arg call, so a "%2" inside the name is not taken for a
    // placeholder.
    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Version=1.5\n"
                                            "Name=%1\n"
                                            "Exec=%2\n"
                                            "Terminal=false\n"
                                            "X-GNOME-Autostart-enabled=true\n")
                                 .arg(name, exec)
                                 .toUtf8();
    // QSaveFile replaces the entry only on commit, so a failed or short write leaves the former
    // file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit())
        return LoginItemError{QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    return std::nullopt;
}

void AutostartLoginItem::renewOlderEntry() {
    // registerApp writes an enabled entry, so without this check renewing would turn a
    // switched-off or removed one back on.
    if (status() != Status::enabled)
        return;
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // An Exec line that already has the switch ends the search, and the file keeps whatever else
    // was edited in it.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.trimmed().startsWith("Exec=") && line.contains(" --autostart"))
            return;
    file.close();
    registerApp();
}

std::optional<LoginItemError> AutostartLoginItem::unregisterApp() {
    const QString path = entryPath();
    const QFileInfo info(path);
    // exists() is false for a dangling link, so the link test is needed to have it removed as
    // well. With nothing there, the call succeeds.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QFile file(path);
    if (!file.remove())
        return LoginItemError{QStringLiteral("Cannot remove %1: %2").arg(path, file.errorString())};
    return std::nullopt;
}

} // namespace qm
