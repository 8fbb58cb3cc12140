#pragma once

#include <QString>
#include <QUrl>

namespace qm {

// File operations of the self-installer. Each answers whether it succeeded; the
// reason is not reported, since nobody shows it.
class FileManager {
public:
    virtual ~FileManager() = default;
    // True when a file or folder is at `path` (links followed).
    virtual bool fileExists(const QString& path) const = 0;
    // Moves the item to the user's trash.
    virtual bool trashItem(const QUrl& url) = 0;
    // Copies the item to `to`, which must not exist, keeping permissions and links.
    // A failed copy leaves nothing at `to`.
    virtual bool copyItem(const QUrl& from, const QUrl& to) = 0;
};

} // namespace qm
