/*
 * Writes the menu entry and icon of an installed bundle below a data directory that the caller
 * passes in. write() copies the icon first and the entry second, and its result speaks only for
 * the entry. The paths and the text are worked out from the bundle on each call, so nothing is
 * kept between calls.
 */
#include "install/LauncherEntry.h"

#include "platform/login/AutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qm {
namespace {

// Both file names and the Icon key take their value from here, so the desktop can match the entry
// to its icon.
QString idOf(const Bundle& bundle) {
    return bundle.identifier().value_or(QStringLiteral("quillmark"));
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile replaces the target only on commit(); after a short write commit() is not reached
    // and an earlier file stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

QString LauncherEntry::dataHome() {
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset variable reads as an empty string, which is not absolute, so it takes the fallback
    // too.
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString LauncherEntry::entryPath(const Bundle& installed, const QString& dataHome) {
    return dataHome + QStringLiteral("/applications/") + idOf(installed) +
           QStringLiteral(".desktop");
}

QString LauncherEntry::iconPath(const Bundle& installed, const QString& dataHome) {
    return dataHome + QStringLiteral("/icons/hicolor/scalable/apps/") + idOf(installed) +
           QStringLiteral(".svg");
}

QString LauncherEntry::entryText(const Bundle& installed) {
    // TryExec hides the entry once the copy is gone; its value is not Exec-quoted.
    QString tryExec = installed.executablePath();
    // Backslash is the escape character in desktop entry values, so each one is doubled.
    tryExec.replace(u'\\', QStringLiteral("\\\\"));
    // The three-argument arg() fills the markers in one pass, so a "%2" inside a path is not taken
    // for a marker.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillmark\n"
                          "Comment=Days since a date of your choosing, in the top bar\n"
                          "Exec=%1\n"
                          "TryExec=%2\n"
                          "Icon=%3\n"
                          "Categories=Utility;\n"
                          "StartupNotify=false\n")
        .arg(AutostartLoginItem::execValue(installed.executablePath()), tryExec, idOf(installed));
}

bool LauncherEntry::write(const Bundle& installed, const QString& dataHome) {
    const QString icon = iconPath(installed, dataHome);
    QFile source(installed.path() +
                 QStringLiteral("/share/icons/hicolor/scalable/apps/quillmark.svg"));
    if (source.open(QIODevice::ReadOnly))
        writeAtomically(icon, source.readAll()); // a missing icon leaves the entry as it is
    return writeAtomically(entryPath(installed, dataHome), entryText(installed).toUtf8());
}

} // namespace qm
