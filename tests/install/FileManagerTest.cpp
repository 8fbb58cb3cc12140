/*
 * Checks that moving an item to the trash and copying a tree keep everything, or on failure leave
 * things as they were. Most tests build the same awkward tree, take a snapshot of it, run one
 * operation and compare snapshots, so that a lost link or a changed mode shows up. The trash tests
 * also read the info file written beside each item. Everything happens in temporary folders on the
 * real filesystem.
 */
#include "InstallFixture.h"
#include "QtPrinters.h"
#include "platform/files/LocalFileManager.h"
#include "platform/files/Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qm;
using test::snapshot;

namespace {

// Creates the missing parent folders first. A failed ASSERT_TRUE leaves only this helper, and the
// calling test goes on.
void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The marker for a file that cannot be opened keeps it apart from an empty one in a comparison.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A small tree with the things a plain copy gets wrong.
void writeTree(const QString& root) {
    // The mode 04751 set next includes the set-user-ID bit, which a copy of the plain rwx bits
    // would lose.
    write(root + QStringLiteral("/bin/run"), "#!/bin/sh\n");
    ::chmod(QFile::encodeName(root + QStringLiteral("/bin/run")).constData(), 04751);
    write(root + QStringLiteral("/secret"), "s");
    ::chmod(QFile::encodeName(root + QStringLiteral("/secret")).constData(), 0600);
    // The target is relative to the link, so the link still works after the whole tree has moved,
    // as long as it is kept as a link with its text unchanged.
    QFile::link(QStringLiteral("bin/run"), root + QStringLiteral("/link"));
    QFile::link(QStringLiteral("nowhere"), root + QStringLiteral("/dangling"));
    QDir().mkpath(root + QStringLiteral("/empty"));
    // The file goes in before the folder becomes read-only. A copy has the same constraint: it has
    // to fill the folder before it takes the write permission away.
    write(root + QStringLiteral("/locked/inside"), "i");
    ::chmod(QFile::encodeName(root + QStringLiteral("/locked")).constData(), 0555);
}

QUrl url(const QString& path) {
    return QUrl::fromLocalFile(path);
}

} // namespace

TEST(Trash, AnItemGoesToFilesWithAnInfoFileSayingWhereFromAndWhen) {
    QTemporaryDir temp;
    // The space, percent sign, umlaut and hash each need escaping in the info file, while the name
    // under "files" must stay as it is.
    const QString item = temp.path() + QStringLiteral("/a folder/Quill mark%ü#.app");
    writeTree(item);
    const auto content = snapshot(item);
    const Trash trash(temp.path() + QStringLiteral("/share/Trash"));
    const QDateTime when(QDate(2026, 12, 16), QTime(14, 37, 5));

    const auto trashed = trash.trashItem(item, when);

    ASSERT_TRUE(trashed);
    EXPECT_EQ(*trashed, trash.directory() + QStringLiteral("/files/Quill mark%ü#.app"));
    EXPECT_FALSE(QFile::exists(item));
    EXPECT_EQ(snapshot(*trashed), content);
    const QString infoPath =
        trash.directory() + QStringLiteral("/info/Quill mark%ü#.app.trashinfo");
    // Slashes are left alone so that the result still reads as a path; a space becomes %20, "#"
    // becomes %23 and "%" becomes %25.
    const QByteArray encoded = QUrl::toPercentEncoding(item, "/");
    EXPECT_EQ(read(infoPath),
              "[Trash Info]\nPath=" + encoded + "\nDeletionDate=2026-12-16T14:37:05\n");
    EXPECT_FALSE(encoded.contains(' ') || encoded.contains('#')) << encoded.constData();
    for (const char* folder : {"", "/files", "/info"}) {
        struct stat st {};
        ASSERT_EQ(
            ::lstat(QFile::encodeName(trash.directory() + QLatin1String(folder)).constData(), &st),
            0);
        // The mask leaves the permission bits: the trash and both its folders are open to their
        // owner only.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

TEST(Trash, ItemsWithTheSameNameGetEntriesOfTheirOwn) {
    QTemporaryDir temp;
    const Trash trash(temp.path() + QStringLiteral("/Trash"));
    // A leftover item without an info file holds its name too.
    write(trash.directory() + QStringLiteral("/files/Quillmark.2.app"), "stray");

    // The first item keeps its plain name. The second would be number 2, but the stray file holds
    // that name, so it gets 3, and the third gets 4.
    QStringList entries;
    for (const char* folder : {"/one", "/two", "/three"}) {
        const QString item = temp.path() + QLatin1String(folder) + QStringLiteral("/Quillmark.app");
        write(item + QStringLiteral("/from"), folder);
        const auto trashed = trash.trashItem(item);
        ASSERT_TRUE(trashed) << folder;
        entries.append(QFileInfo(*trashed).fileName());
        // Each item carries the name of the folder it came from, which shows that no entry was
        // mixed up with another.
        EXPECT_EQ(read(*trashed + QStringLiteral("/from")), QByteArray(folder));
        const auto info = test::readTrashInfo(trash.directory() + QStringLiteral("/info/") +
                                              entries.last() + QStringLiteral(".trashinfo"));
        EXPECT_EQ(info.value(QStringLiteral("Path")), item);
    }
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("Quillmark.app"), QStringLiteral("Quillmark.3.app"),
                           QStringLiteral("Quillmark.4.app")}));
    // The stray file is neither overwritten nor given an info file.
    EXPECT_EQ(read(trash.directory() + QStringLiteral("/files/Quillmark.2.app")), "stray");
    EXPECT_FALSE(
        QFile::exists(trash.directory() + QStringLiteral("/info/Quillmark.2.app.trashinfo")));
}

TEST(Trash, AcrossFilesystemsTheItemIsCopiedThenRemoved) {
    QTemporaryDir home;
    QTemporaryDir other(QStringLiteral("/dev/shm/quillmark-trash-XXXXXX"));
    struct stat a {
    }, b{};
    // A rename works only within one filesystem. With equal device numbers the copying path would
    // not be exercised, so the test is skipped instead of passing for the wrong reason.
    if (!other.isValid() || ::stat(QFile::encodeName(home.path()).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "needs a second filesystem at /dev/shm";
    const QString item = other.path() + QStringLiteral("/Quillmark.app");
    writeTree(item);
    const auto content = snapshot(item);
    const Trash trash(home.path() + QStringLiteral("/Trash"));

    const auto trashed = trash.trashItem(item);

    ASSERT_TRUE(trashed);
    EXPECT_FALSE(QFile::exists(item));
    EXPECT_EQ(snapshot(*trashed), content);
    EXPECT_EQ(
        test::readTrashInfo(trash.directory() + QStringLiteral("/info/Quillmark.app.trashinfo"))
            .value(QStringLiteral("Path")),
        item);
}

TEST(Trash, WhenTheMoveFailsTheItemStaysAndNoInfoIsLeft) {
    // In the first case no trash folder can be created, because a plain file stands in its path;
    // in the second the trash could be made but there is nothing to move.
    const struct Case {
        const char* name;
        const char* trashUnder; // relative to the temporary folder
        bool itemExists;
    } cases[] = {
        {"the trash lies under a file", "/file/Trash", true},
        {"the item is gone", "/Trash", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        write(temp.path() + QStringLiteral("/file"), "not a folder");
        const QString item = temp.path() + QStringLiteral("/Quillmark.app");
        if (c.itemExists)
            writeTree(item);
        const auto content = snapshot(item);
        const Trash trash(temp.path() + QLatin1String(c.trashUnder));

        EXPECT_FALSE(trash.trashItem(item));

        EXPECT_EQ(snapshot(item), content);
        EXPECT_EQ(QFile::exists(item), c.itemExists);
        // A folder that does not exist lists as empty too, so this check holds in both cases.
        EXPECT_TRUE(QDir(trash.directory() + QStringLiteral("/info"))
                        .entryList(QDir::Files | QDir::Hidden)
                        .isEmpty());
    }
}

TEST(LocalFileManager, CopiesATreeKeepingPermissionsTimesAndLinks) {
    QTemporaryDir temp;
    const QString from = temp.path() + QStringLiteral("/Quillmark.app");
    writeTree(from);
    // None of the parent folders exist yet, so the copy has to create them.
    const QString to = temp.path() + QStringLiteral("/not/yet/there/Quillmark.app");
    LocalFileManager files;

    ASSERT_TRUE(files.copyItem(url(from), url(to)));

    // The snapshots name their entries relative to the root given, so trees in different places
    // can be compared.
    EXPECT_EQ(snapshot(to), snapshot(from));
    EXPECT_TRUE(QFileInfo(to + QStringLiteral("/link")).isSymLink());
    // Hidden entries are listed as well, so a temporary folder left beside the copy would be
    // found.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/not/yet/there"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Quillmark.app")})
        << "the staging folder is gone";
    EXPECT_TRUE(files.fileExists(to));
    // The copied link is there, but its target is not, and fileExists answers for the target.
    EXPECT_FALSE(files.fileExists(to + QStringLiteral("/dangling")));
}

TEST(LocalFileManager, AFailedCopyLeavesTheTargetAsItWas) {
    const struct Case {
        const char* name;
        bool targetExists;
        bool pipeInSource;
        bool sourceIsTarget; // copying a folder into itself
    } cases[] = {
        {"the target exists", true, false, false},
        {"the source holds a pipe", false, true, false},
        {"the target lies inside the source", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const QString from = temp.path() + QStringLiteral("/Quillmark.app");
        writeTree(from);
        // The pipe sits inside the tree, so the copy cannot tell from the top folder alone that it
        // has to fail.
        if (c.pipeInSource)
            ::mkfifo(QFile::encodeName(from + QStringLiteral("/empty/pipe")).constData(), 0600);
        const QString to = c.sourceIsTarget
                               ? from + QStringLiteral("/empty/Quillmark.app")
                               : temp.path() + QStringLiteral("/Applications/Quillmark.app");
        if (c.targetExists)
            write(to + QStringLiteral("/keep"), "keep");
        // Taken of the whole temporary folder, so it covers the source, the target and anything
        // left beside them.
        const auto before = snapshot(temp.path());

        EXPECT_FALSE(LocalFileManager().copyItem(url(from), url(to)));

        QMap<QString, QString> after = snapshot(temp.path());
        // Creating the target's folder is allowed; nothing else may change.
        after.remove(QStringLiteral("/Applications"));
        // Only the entry of the folder itself is dropped, on both sides. What lies inside it has
        // entries of its own, so a changed "keep" file or a half-made copy still makes the
        // comparison fail.
        QMap<QString, QString> expected = before;
        expected.remove(QStringLiteral("/Applications"));
        EXPECT_EQ(after, expected);
    }
}
