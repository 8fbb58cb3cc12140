/*
 * Turns file URLs into absolute local paths and runs existence checks, trashing and copying on
 * local files. A URL that yields no absolute local path makes trashing and copying return false
 * before the disk is touched. A copy is built in a temporary folder, which is then removed whether
 * or not the copy worked.
 */
#include "platform/files/LocalFileManager.h"

#include "platform/files/FileTree.h"
#include "platform/files/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <sys/stat.h>

namespace qm {
namespace {

std::optional<QString> localPath(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

} // namespace

bool LocalFileManager::fileExists(const QString& path) const {
    // stat follows links, so a dangling link counts as missing here, though FileTree::occupied
    // reports it as present.
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool LocalFileManager::trashItem(const QUrl& url) {
    const auto path = localPath(url);
    return path && Trash::home().trashItem(*path).has_value();
}

bool LocalFileManager::copyItem(const QUrl& from, const QUrl& to) {
    const auto source = localPath(from);
    const auto target = localPath(to);
    if (!source || !target || FileTree::occupied(*target) || FileTree::isWithin(*target, *source))
        return false;
    const QFileInfo targetInfo(*target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return false;

    // Build the copy in a private folder beside the target and rename it into place,
    // so the target only ever appears complete.
    QByteArray staging =
        QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.quillmark-copy-XXXXXX"));
    // mkdtemp fills in the X's within `staging` itself, so the folder's name can be read only
    // afterwards.
    if (!::mkdtemp(staging.data()))
        return false;
    const QString stagingFolder = QFile::decodeName(staging);
    const QString staged = stagingFolder + u'/' + targetInfo.fileName();
    const bool copied = FileTree::copy(*source, staged) && FileTree::rename(staged, *target);
    FileTree::remove(stagingFolder);
    return copied;
}

} // namespace qm
