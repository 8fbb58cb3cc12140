/*
 * Copies, removes, renames and moves files and whole folders through direct system calls. copy()
 * recurses through copyNode(), which picks a routine by file type and recreates links instead of
 * following them. move() tries rename() first and falls back to copy and remove across
 * filesystems; it decides by the errno that rename() leaves, so nothing may disturb errno between
 * the two. A failed copy() can leave a partial target, which move() clears away but other callers
 * must remove themselves.
 */
#include "platform/files/FileTree.h"

#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qm {
namespace {

using Path = std::string;

Path native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Closes a descriptor on every path out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives up ownership first, so the destructor does not close the number again. The result
    // matters because some filesystems report a failed write only at close.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// A write may take fewer bytes than asked, so the rest is offered again until none is left.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool copyContent(int in, int out) {
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(out, buffer.data(), got))
            return false;
    }
}

// Access time first, then modification time, as utimensat() and futimens() expect.
std::array<timespec, 2> times(const struct stat& st) {
    return {st.st_atim, st.st_mtim};
}

bool copyLink(const Path& from, const Path& to, const struct stat& st) {
    // readlink() cuts a long target silently, so one spare byte tells a full read from a cut one:
    // for a size of 12 the buffer is 13, and a length of 12 is accepted while 13 means try again
    // larger.
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    for (;;) {
        const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
        if (length < 0)
            return false;
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            break;
        }
        target.resize(target.size() * 2); // the link grew meanwhile
    }
    if (::symlink(target.c_str(), to.c_str()) != 0)
        return false;
    // Stamping the link is best effort; its failure does not fail the copy.
    const auto stamps = times(st);
    ::utimensat(AT_FDCWD, to.c_str(), stamps.data(), AT_SYMLINK_NOFOLLOW);
    return true;
}

bool copyFile(const Path& from, const Path& to, const struct stat& st) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.get() < 0)
        return false;
    // O_EXCL refuses an existing target, and mode 0600 keeps the content private until the final
    // mode is set.
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (out.get() < 0)
        return false;
    const auto stamps = times(st);
    // The times come after the content, since writing would change them again. The mask 07777
    // keeps the setuid, setgid and sticky bits along with the permissions.
    return copyContent(in.get(), out.get()) && ::fchmod(out.get(), st.st_mode & 07777) == 0 &&
           ::futimens(out.get(), stamps.data()) == 0 && out.close();
}

bool copyNode(const Path& from, const Path& to);

bool copyFolder(const Path& from, const Path& to, const struct stat& st) {
    // Owner-only until filled, so a read-only source folder can still be copied into.
    if (::mkdir(to.c_str(), 0700) != 0)
        return false;
    DIR* folder = ::opendir(from.c_str());
    if (!folder)
        return false;
    bool ok = true;
    // readdir() returns null both at the end and on an error, and only errno tells them apart, so
    // it is cleared before reading on.
    errno = 0;
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!copyNode(from + '/' + name, to + '/' + name)) {
            ok = false;
            break;
        }
        errno = 0;
    }
    if (ok && errno != 0)
        ok = false;
    ::closedir(folder);
    // Mode and times wait until the folder is filled: adding entries changes its modification
    // time, and a read-only mode would block them.
    const auto stamps = times(st);
    return ok && ::chmod(to.c_str(), st.st_mode & 07777) == 0 &&
           ::utimensat(AT_FDCWD, to.c_str(), stamps.data(), 0) == 0;
}

bool copyNode(const Path& from, const Path& to) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return copyLink(from, to, st);
    if (S_ISREG(st.st_mode))
        return copyFile(from, to, st);
    if (S_ISDIR(st.st_mode))
        return copyFolder(from, to, st);
    // Sockets, pipes and devices are not copied; meeting one fails the whole copy.
    return false;
}

} // namespace

bool FileTree::copy(const QString& from, const QString& to) {
    // Copying a folder into itself would keep finding its own output. The same path for both is
    // refused too.
    if (isWithin(to, from))
        return false;
    return copyNode(native(from), native(to));
}

bool FileTree::remove(const QString& path) {
    std::error_code error;
    std::filesystem::remove_all(native(path), error);
    // A path that was already absent counts as removed.
    return !error && !occupied(path);
}

bool FileTree::rename(const QString& from, const QString& to) {
    const Path source = native(from), target = native(to);
    // The kernel checks and renames in one step, so a target that appears meanwhile is not
    // overwritten.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A filesystem without no-replace renames.
    if (occupied(to)) {
        // Set by hand because move() reads errno after a failure.
        errno = EEXIST;
        return false;
    }
    return ::rename(source.c_str(), target.c_str()) == 0;
}

FileTree::MoveResult FileTree::move(const QString& from, const QString& to) {
    if (rename(from, to))
        return MoveResult::moved;
    // errno is tested first, as occupied() may change it. An existing target must stop here:
    // copy() would fail on it, and the cleanup below would delete what was there.
    if (errno != EXDEV || occupied(to))
        return MoveResult::failed;
    if (!copy(from, to)) {
        remove(to);
        return MoveResult::failed;
    }
    // With copiedOnly the copy is complete, but the source is still there, perhaps in part.
    return remove(from) ? MoveResult::moved : MoveResult::copiedOnly;
}

// lstat() does not follow links, so a dangling link also counts as occupied.
bool FileTree::occupied(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).c_str(), &st) == 0;
}

bool FileTree::isWithin(const QString& path, const QString& folder) {
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist yet, as a copy's target usually
    // does not.
    const auto outer = std::filesystem::weakly_canonical(native(folder), error);
    if (error)
        return false;
    const auto inner = std::filesystem::weakly_canonical(native(path), error);
    if (error)
        return false;
    // Climbing by whole components keeps "/a/bc" from counting as inside "/a/b", which a text
    // prefix test would allow.
    for (auto p = inner; !p.empty(); p = p.parent_path()) {
        if (p == outer)
            return true;
        // The root is its own parent, so without this the loop would not end.
        if (p == p.parent_path())
            break;
    }
    return false;
}

} // namespace qm
