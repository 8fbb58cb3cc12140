/*
 * Turns palette and theme events of the application, and changes to KDE's config files, into the
 * one signal changed(). The events arrive through an event filter, the file changes through
 * files_; in a KDE session the latter may also set the application's palette before signalling.
 */
#include "platform/tray/ThemeWatch.h"

#include "platform/tray/BarColors.h"
#include "platform/tray/KdeColors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

namespace qm {
namespace {

QByteArray readKdeglobals() {
    // Reads at most 1 MiB (1 << 20 bytes); a file that cannot be opened counts as empty.
    QFile file(BarColors::kdeConfigFiles().back());
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

} // namespace

ThemeWatch::ThemeWatch(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // KDE replaces its config files rather than writing into them: the folder
    // tells of new files, the files of changes in place.
    const QStringList paths = BarColors::kdeConfigFiles();
    const QString folder = QFileInfo(paths.front()).absolutePath();
    if (QFileInfo::exists(folder))
        files_.addPath(folder);
    // Filled before the first fileChanged(), so followKdeScheme() compares against the content at
    // start and leaves the palette alone unless the file has changed since.
    kdeglobals_ = readKdeglobals();
    fileChanged();
    connect(&files_, &QFileSystemWatcher::directoryChanged, this, &ThemeWatch::fileChanged);
    connect(&files_, &QFileSystemWatcher::fileChanged, this, &ThemeWatch::fileChanged);
}

bool ThemeWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        emit changed();
    return QObject::eventFilter(watched, event);
}

void ThemeWatch::fileChanged() {
    // QFileSystemWatcher drops a file that is removed or replaced, so missing paths are added
    // again on each notice.
    for (const QString& path : BarColors::kdeConfigFiles())
        if (!files_.files().contains(path) && QFileInfo::exists(path))
            files_.addPath(path);
    followKdeScheme();
    emit changed();
}

void ThemeWatch::followKdeScheme() {
    if (qEnvironmentVariable("KDE_FULL_SESSION") != QLatin1String("true"))
        return;
    QByteArray current = readKdeglobals();
    if (current == kdeglobals_)
        return;
    kdeglobals_ = std::move(current);
    if (const auto palette = KdeColors::palette(kdeglobals_, QApplication::palette()))
        QApplication::setPalette(*palette);
}

} // namespace qm
