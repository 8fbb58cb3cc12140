/*
 * Moves items into a trash folder that pairs each entry in `files/` with a record in `info/`.
 * trashItem creates the folders, then tries one name after another until it can create an info
 * file exclusively, writes and syncs the record, and only then moves the item. A record therefore
 * exists before its item arrives, and it is deleted again if the name turns out to be occupied or
 * nothing was moved.
 */
#include "platform/files/Trash.h"

#include "platform/files/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

constexpr int maxNameAttempts = 10000;

// "Name.app", "Name.2.app", "Name.3.app", ...
QString candidateName(const QString& name, int attempt) {
    if (attempt == 1)
        return name;
    // Only the last dot splits the name: attempt 2 turns "a.tar.gz" into "a.tar.2.gz".
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 starts no suffix, so ".bashrc" becomes ".bashrc.2", just as "notes"
    // becomes "notes.2".
    if (dot <= 0)
        return name + u'.' + QString::number(attempt);
    return name.left(dot) + u'.' + QString::number(attempt) + name.mid(dot);
}

bool makeFolder(const QString& path, mode_t mode) {
    if (::mkdir(QFile::encodeName(path).constData(), mode) == 0)
        return true;
    // An existing folder will do and keeps its mode; a file of that name makes the call fail.
    return errno == EEXIST && QFileInfo(path).isDir();
}

// The trash folder and its two subfolders, private to the user.
bool prepare(const QString& directory) {
    const QFileInfo trash(directory);
    return QDir().mkpath(trash.absolutePath()) && makeFolder(directory, 0700) &&
           makeFolder(directory + QStringLiteral("/files"), 0700) &&
           makeFolder(directory + QStringLiteral("/info"), 0700);
}

// Encoding keeps slashes but turns a space into %20 and a line break into %0A, so a path can't
// spill into another line of the record.
QByteArray trashInfo(const QString& originalPath, const QDateTime& deletionDate) {
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(originalPath, "/") + "\nDeletionDate=" +
           deletionDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss")).toLatin1() +
           "\n";
}

bool writeAndClose(int fd, const QByteArray& content) {
    const char* data = content.constData();
    qsizetype left = content.size();
    bool ok = true;
    // A write may take only part of the data: if 4 of 10 bytes go out, the next round starts at
    // byte 4 with 6 left. An interrupted call is repeated from the same position.
    while (ok && left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        data += ok ? written : 0;
        left -= ok ? written : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing or syncing failed.
    return ::close(fd) == 0 && ok;
}

} // namespace

Trash::Trash(QString directory) : directory_(std::move(directory)) {}

Trash Trash::home() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return Trash(dataHome + QStringLiteral("/Trash"));
}

std::optional<QString> Trash::trashItem(const QString& path, const QDateTime& deletionDate) const {
    // Cleaning drops a trailing slash, so "/tmp/a/" gives the name "a". The root folder has no
    // name and is refused below.
    const QString original = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString name = QFileInfo(original).fileName();
    if (name.isEmpty() || !FileTree::occupied(original) || !prepare(directory_))
        return std::nullopt;

    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        const QString entry = candidateName(name, attempt);
        const QString infoPath =
            directory_ + QStringLiteral("/info/") + entry + QStringLiteral(".trashinfo");
        const QString target = directory_ + QStringLiteral("/files/") + entry;

        // The info file claims the name; whoever creates it first owns it.
        const int fd = ::open(QFile::encodeName(infoPath).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a name already taken is worth another attempt; other errors would meet the next
            // name too.
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        if (!writeAndClose(fd, trashInfo(original, deletionDate))) {
            QFile::remove(infoPath);
            return std::nullopt;
        }
        if (FileTree::occupied(target)) { // a stray item without an info file
            QFile::remove(infoPath);
            continue;
        }
        switch (FileTree::move(original, target)) {
        case FileTree::MoveResult::moved:
            return target;
        case FileTree::MoveResult::copiedOnly:
            // The complete copy stays a valid entry, so nothing is lost.
            return std::nullopt;
        case FileTree::MoveResult::failed:
            QFile::remove(infoPath);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace qm
