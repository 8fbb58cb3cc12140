#pragma once

#include <QString>

namespace qm {

// Whole-tree file operations that never follow symbolic links.
class FileTree {
public:
    enum class MoveResult {
        moved,
        failed,     // nothing changed
        copiedOnly, // across filesystems: the copy is complete, the original only partly removed
    };

    // Copies a file, link or folder tree to `to`, which must not exist: permission bits,
    // modification times and symbolic links (as links) are kept. Fails on device files,
    // pipes and sockets, and when `to` would lie inside `from`. A failed copy may leave
    // a partial tree at `to`.
    static bool copy(const QString& from, const QString& to);
    // Removes a file, link or folder tree. True when nothing is left at `path`.
    static bool remove(const QString& path);
    // Renames without replacing anything at `to`.
    static bool rename(const QString& from, const QString& to);
    // Renames, or across filesystems copies and then removes the original.
    static MoveResult move(const QString& from, const QString& to);
    // True when something, even a dangling link, is at `path`.
    static bool occupied(const QString& path);
    // True when `path` is `folder` or lies inside it, links resolved.
    static bool isWithin(const QString& path, const QString& folder);
};

} // namespace qm
