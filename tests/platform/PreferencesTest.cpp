/*
 * Exercises `Preferences` against real files in a temporary folder, checking both what a handle
 * answers and what bytes end up on disk. Tests write a value or raw bytes, harm the file or its
 * permissions, then read through the same handle or a new one. What was written through one handle
 * is known to others on that path in the process, so a new handle is no proof that the disk holds
 * a value; where that matters, the file is parsed directly. Results fall into four kinds: a date,
 * `other` for an entry of another shape, `absent`, and `unknown` when the file could not be read.
 * A false return from a write means it did not reach the disk, though the process still remembers
 * it.
 */
#include "platform/core/Preferences.h"

#include "FileModes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;

namespace {

// The helpers follow the current `path`, while `prefs` is built from its first value. Tests that
// reassign `path` therefore make their own handle and leave `prefs` alone.
class PreferencesTest : public ::testing::Test {
protected:
    // Declaration order matters: `path` is computed from `dir`, and `prefs` from `path`.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("quillmark/preferences.json"));
    Preferences prefs{path};

    // Replaces the whole file, since WriteOnly truncates, and creates the folder if needed. The
    // bytes are flushed when `f` goes out of scope, so callers can read them at once. A failed
    // assertion here leaves only this helper, not the calling test.
    void writeRaw(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened and an empty one both give an empty array. Do not call this on
    // a FIFO: opening one for reading blocks until a writer appears.
    QByteArray readRaw() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lists regular files only, so a FIFO that was set aside does not show up here. The names come
    // sorted, which lets a caller take the last one as the newest.
    QStringList asideFiles() const {
        return QDir(QFileInfo(path).absolutePath())
            .entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
    }
};

// Compares doubles by representation: `==` would let 0.0 pass for -0.0. Copying with memcpy avoids
// the undefined behaviour of reading a double through an integer pointer.
std::uint64_t bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

} // namespace

TEST_F(PreferencesTest, DatesReadBackBitForBit) {
    // The values probe the decimal text form: the largest double, the smallest subnormal, a date
    // before 1970, and neighbours that differ only in the last bit. Near 1781612845 doubles are
    // 2^-22 apart, about 0.00000024, so printing too few digits would merge `nextafter` with the
    // whole second.
    const double values[] = {0.0,
                             1.0,
                             787276800.123456789,
                             1781612845.6789012,
                             std::nextafter(1781612845.0, 2e9),
                             -62135596800.0,
                             1e-300,
                             9007199254740993.0,
                             1.7976931348623157e308,
                             4.9e-324};
    for (const double v : values) {
        ASSERT_TRUE(prefs.setDate(QStringLiteral("startDate"), Date(v)));
        const auto back = Preferences(path).object(QStringLiteral("startDate"));
        ASSERT_TRUE(back.isDate()) << v;
        EXPECT_EQ(bits(back.date.timeIntervalSince1970()), bits(v)) << v;
    }
    // Negative zero comes back as zero: the same instant.
    ASSERT_TRUE(prefs.setDate(QStringLiteral("startDate"), Date(-0.0)));
    EXPECT_EQ(prefs.object(QStringLiteral("startDate")).asDate(), Date(0.0));
}

TEST_F(PreferencesTest, EntriesOfOtherTypesAreRecognisedAndKept) {
    // Only an object whose single member is a numeric `date` counts as a date. So `a` fails for
    // its string, `b` for its second member although its `date` is a number, and `lastUpdateCheck`
    // passes.
    writeRaw(
        R"({"startDate": "2026-12-01", "n": 5, "a": {"date": "x"}, "b": {"date": 1, "extra": 2},
                 "lastUpdateCheck": {"date": 100.5}})");
    EXPECT_EQ(prefs.object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::other);
    EXPECT_EQ(prefs.object(QStringLiteral("n")).kind, PreferenceValue::Kind::other);
    EXPECT_EQ(prefs.object(QStringLiteral("a")).kind, PreferenceValue::Kind::other);
    EXPECT_EQ(prefs.object(QStringLiteral("b")).kind, PreferenceValue::Kind::other);
    EXPECT_EQ(prefs.object(QStringLiteral("missing")).kind, PreferenceValue::Kind::absent);
    EXPECT_EQ(prefs.object(QStringLiteral("lastUpdateCheck")).asDate(), Date(100.5));

    // Removal goes by key, whatever the entry's type: here it drops a string that was never a
    // valid date.
    ASSERT_TRUE(prefs.remove(QStringLiteral("startDate")));
    EXPECT_EQ(prefs.object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::absent);
    // Other keys survive a write.
    EXPECT_EQ(prefs.object(QStringLiteral("n")).kind, PreferenceValue::Kind::other);
    EXPECT_EQ(prefs.object(QStringLiteral("lastUpdateCheck")).asDate(), Date(100.5));
}

// Removing a key that is not there succeeds, as the wanted state already holds, and must not
// create a file as a side effect.
TEST_F(PreferencesTest, RemovingFromNoFileWritesNothing) {
    EXPECT_TRUE(prefs.remove(QStringLiteral("startDate")));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PreferencesTest, DamagedFilesFoundFirstReadAsEmptyAndAreSetAsideBeforeAnyWrite) {
    // A marker, not content: the loop compares against it to make a FIFO instead of writing these
    // bytes.
    const QByteArray fifo = "(a FIFO)";
    // The samples are truncated JSON, valid JSON whose root is not an object, and bytes that are
    // not UTF-8. The length 11 takes in the literal's ten characters and its terminating NUL.
    for (const QByteArray& damaged :
         {QByteArray(R"({"startDate": {"date": 17816)"), QByteArray("[1,2,3]"),
          QByteArray("\xff\xfe garbage", 11), fifo}) {
        SCOPED_TRACE(damaged.constData());
        // A new file each time: this process has never seen a good one there.
        path = dir.filePath(QStringLiteral("first-%1/preferences.json").arg(qHash(damaged)));
        Preferences fresh(path);
        if (damaged == fifo) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            writeRaw(damaged);
        }
        // Read without blocking, even on a FIFO nobody writes to.
        EXPECT_EQ(fresh.object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::absent);
        // Removing keeps the damaged file where it is.
        EXPECT_TRUE(fresh.remove(QStringLiteral("startDate")));
        // The FIFO is checked by type, because reading it back would block the test.
        if (damaged == fifo)
            EXPECT_TRUE(QFileInfo(path).exists() && !QFileInfo(path).isFile());
        else
            EXPECT_EQ(readRaw(), damaged);
        // Writing moves it aside first.
        ASSERT_TRUE(fresh.setDate(QStringLiteral("startDate"), Date(42)));
        EXPECT_EQ(fresh.object(QStringLiteral("startDate")).asDate(), Date(42));
        const QString folder = QFileInfo(path).absolutePath();
        // QDir::System is needed to list a FIFO, which `asideFiles` would miss.
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("*.damaged-*")}, QDir::System | QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        if (damaged != fifo) {
            QFile kept(folder + QLatin1Char('/') + aside.first());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), damaged);
        }
    }
}

// Unlike the test before, the process has already written a good value to this path when the harm
// is done. It must then answer from what it knows and put that back with the next write.
TEST_F(PreferencesTest, WhateverHappensToTheFileKnownValuesAreWrittenBack) {
    // Whether the harmed file leaves a copy behind. An emptied or deleted file has no content to
    // keep, so it counts as lost rather than damaged.
    enum class Aside { none, one };
    const struct {
        const char* what;
        std::function<void(const QString&)> damage;
        Aside aside;
    } cases[] = {
        {"emptied", [](const QString& p) { QFile(p).resize(0); }, Aside::none},
        {"deleted", [](const QString& p) { QFile::remove(p); }, Aside::none},
        {"deleted with its folder",
         [](const QString& p) { QDir(QFileInfo(p).absolutePath()).removeRecursively(); },
         Aside::none},
        {"given an invalid byte",
         [](const QString& p) {
             // ReadWrite keeps the existing content, so just the byte at offset 2 changes;
             // WriteOnly would empty the file and repeat the first case.
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(2);
             f.write("\xff");
         },
         Aside::one},
        {"replaced by a FIFO",
         [](const QString& p) {
             // mkfifo fails if the name exists, so the regular file has to go first.
             QFile::remove(p);
             mkfifo(QFile::encodeName(p).constData(), 0600);
         },
         Aside::one},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        path = dir.filePath(QStringLiteral("%1/preferences.json").arg(QLatin1String(c.what)));
        Preferences running(path);
        ASSERT_TRUE(running.setDate(QStringLiteral("startDate"), Date(1781000000.5)));
        c.damage(path);

        // The count still reads, and the next write (an update check) holds both values.
        EXPECT_EQ(running.object(QStringLiteral("startDate")).asDate(), Date(1781000000.5));
        ASSERT_TRUE(running.setDate(QStringLiteral("lastUpdateCheck"), Date(1781600000)));
        // Parsed from disk, since a handle could answer from memory and hide a value that was
        // never stored. This must follow the write: until then the path may still be a FIFO, and
        // opening it would block.
        const QJsonObject stored = QJsonDocument::fromJson(readRaw()).object();
        EXPECT_EQ(
            stored.value(QStringLiteral("startDate")).toObject().value(QStringLiteral("date")),
            1781000000.5);
        EXPECT_TRUE(stored.contains(QStringLiteral("lastUpdateCheck")));
        const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                      .entryList({QStringLiteral("*.damaged-*")},
                                                 QDir::System | QDir::Files | QDir::Hidden);
        EXPECT_EQ(aside.size(), c.aside == Aside::one ? 1 : 0);
        for (const QString& name : aside)
            QFile::remove(QFileInfo(path).absolutePath() + QLatin1Char('/') + name);
    }
}

// A second handle gets the value written through the first, so the knowledge belongs to the
// process and path rather than to one object. The read also rewrites the file, which then holds
// the one known key.
TEST_F(PreferencesTest, ALostFileIsRestoredAtTheNextReadAlone) {
    ASSERT_TRUE(prefs.setDate(QStringLiteral("startDate"), Date(1781000000)));
    QFile(path).resize(0);
    EXPECT_EQ(Preferences(path).object(QStringLiteral("startDate")).asDate(), Date(1781000000));
    EXPECT_EQ(QJsonDocument::fromJson(readRaw()).object().size(), 1);
}

TEST_F(PreferencesTest, AReadOnlyHandleSeesTheFileAsItIsAndNeverWrites) {
    // What this process knows puts a lost file back; a reader must not.
    ASSERT_TRUE(prefs.setDate(QStringLiteral("startDate"), Date(1781000000)));
    // Makes a new read-only handle for each call, so every check looks at the file in its present
    // state.
    const auto reader = [this] { return Preferences::readOnly(path); };
    EXPECT_EQ(reader().object(QStringLiteral("startDate")).asDate(), Date(1781000000));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(reader().object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::absent);
    EXPECT_FALSE(QFile::exists(path));
    writeRaw("not json");
    EXPECT_EQ(reader().object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::absent);
    // A writable handle would move the bad content aside and write here. The read-only one
    // refuses, and both the content and the folder stay as they were.
    EXPECT_FALSE(reader().setDate(QStringLiteral("startDate"), Date(1)));
    EXPECT_EQ(readRaw(), QByteArray("not json"));
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(PreferencesTest, AnUnreadablePathIsNotReplaced) {
    // A folder where the file should be cannot be read, nor renamed over.
    QDir().mkpath(path);
    // A directory gives `unknown`, not `absent`: nothing can be said about its content. That also
    // sets it apart from a FIFO, which is treated as damage and moved aside.
    EXPECT_EQ(prefs.object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::unknown);
    EXPECT_TRUE(prefs.remove(QStringLiteral("startDate")));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// The limit is set in a forked child because it applies to a whole process and would break later
// writes of the test run.
TEST_F(PreferencesTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    ASSERT_TRUE(prefs.setDate(QStringLiteral("startDate"), Date(1000)));
    const QByteArray before = readRaw();
    const pid_t child = fork();
    if (child == 0) {
        // The file size limit makes every write fail as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        // Sixteen bytes is less than the JSON for one date needs: `{"startDate"` alone takes 12.
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // child.
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = Preferences(path).setDate(QStringLiteral("startDate"), Date(2000));
        // `_exit` skips destructors and exit handlers, which would otherwise delete the temporary
        // folder the parent still uses. Status 0 means the write failed as expected.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no meaningful exit status, so that is ruled out before the
    // status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    EXPECT_EQ(readRaw(), before);
    // The child's 2000 stayed in its own memory, so the parent still answers 1000.
    EXPECT_EQ(prefs.object(QStringLiteral("startDate")).asDate(), Date(1000));
}

// Stops a constantly writing child at varying moments and checks that the parent finds a whole
// file each time. The fixed seed repeats the same sequence of delays, though not the exact point
// each kill hits.
TEST_F(PreferencesTest, AWriteKilledAtAnyPointLeavesTheOldFileOrTheNew) {
    ASSERT_TRUE(prefs.setDate(QStringLiteral("startDate"), Date(1)));
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            Preferences p(path);
            // The loop has no end, so the child leaves only by SIGKILL and never runs the parent's
            // remaining test code.
            for (int i = 2;; ++i)
                p.setDate(QStringLiteral("startDate"), Date(i));
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        kill(child, SIGKILL);
        // Waits until the child is gone, so no write can still be under way during the checks, and
        // no zombie is left.
        waitpid(child, nullptr, 0);
        const auto value = prefs.object(QStringLiteral("startDate"));
        ASSERT_TRUE(value.isDate()) << "round " << round << ": " << readRaw().constData();
        // Each child starts again at 2, so a later round may hold a smaller number than an earlier
        // one. The bound is therefore 1, the value written before the first round, which also
        // remains if a child dies before its first write.
        EXPECT_GE(value.date.timeIntervalSince1970(), 1);
        EXPECT_TRUE(asideFiles().isEmpty());
    }
}

TEST_F(PreferencesTest, AFileUnreadableForAMomentLosesNothing) {
    ASSERT_TRUE(prefs.setDate(QStringLiteral("startDate"), Date(1781000000.5)));
    const QByteArray before = readRaw();
    {
        test::ModeBitsApply modeBits;
        ASSERT_TRUE(test::setMode(path, 0));
        // Root normally ignores permission bits, so this confirms that the mode really blocks
        // reading; otherwise the checks below would prove nothing.
        ASSERT_FALSE(QFile(path).open(QIODevice::ReadOnly)) << "the file is still readable";
        // Not corrupt, only unreadable: nothing is set aside and nothing replaced;
        // the value holds for this process, in every handle on the file.
        EXPECT_FALSE(
            Preferences(path).setDate(QStringLiteral("lastUpdateCheck"), Date(1781600000)));
        // The write just returned false, yet its value is readable through another handle: false
        // means not stored, not forgotten.
        EXPECT_EQ(Preferences(path).object(QStringLiteral("lastUpdateCheck")).asDate(),
                  Date(1781600000));
        EXPECT_EQ(Preferences(path).object(QStringLiteral("startDate")).asDate(),
                  Date(1781000000.5));
        // Nothing known to remove, nothing recorded to remove later.
        EXPECT_TRUE(Preferences(path).remove(QStringLiteral("other")));
    }
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_EQ(readRaw(), before);

    // Readable again: the next access stores both.
    ASSERT_TRUE(test::setMode(path, 0600));
    // This read triggers the postponed write, so it has to come before the file is parsed.
    EXPECT_EQ(Preferences(path).object(QStringLiteral("startDate")).asDate(), Date(1781000000.5));
    const QJsonObject stored = QJsonDocument::fromJson(readRaw()).object();
    EXPECT_EQ(stored.value(QStringLiteral("startDate")).toObject().value(QStringLiteral("date")),
              1781000000.5);
    EXPECT_EQ(
        stored.value(QStringLiteral("lastUpdateCheck")).toObject().value(QStringLiteral("date")),
        1781600000.0);
    EXPECT_TRUE(asideFiles().isEmpty());
}

// Here the process has not seen the file's content, unlike in the test before. It may remember a
// new value, but must not write it out alone, as that would lose the `startDate` it could not
// read.
TEST_F(PreferencesTest, AFileUnreadableAtTheFirstReadIsNeitherEmptiedNorReplaced) {
    writeRaw(R"({"startDate": {"date": 1781000000}})");
    {
        test::ModeBitsApply modeBits;
        ASSERT_TRUE(test::setMode(path, 0));
        // What an unreadable file holds is unknown: it reads as absent, is not removed
        // from, and a new value does not replace the file.
        EXPECT_EQ(Preferences(path).object(QStringLiteral("startDate")).kind,
                  PreferenceValue::Kind::unknown);
        // Returns true without doing anything, and the request is not kept for later: `startDate`
        // is still there once the file can be read.
        EXPECT_TRUE(Preferences(path).remove(QStringLiteral("startDate")));
        EXPECT_FALSE(Preferences(path).setDate(QStringLiteral("lastUpdateCheck"), Date(7)));
    }
    ASSERT_TRUE(test::setMode(path, 0600));
    // The first access after the mode is restored merges the two sides: `startDate` from the file
    // and the remembered 7, giving the two keys counted below.
    EXPECT_EQ(prefs.object(QStringLiteral("startDate")).asDate(), Date(1781000000));
    EXPECT_EQ(Preferences(path).object(QStringLiteral("lastUpdateCheck")).asDate(), Date(7));
    EXPECT_EQ(QJsonDocument::fromJson(readRaw()).object().size(), 2);
}

TEST_F(PreferencesTest, AReadOnlyFolderKeepsWrittenValuesForTheSession) {
    ASSERT_TRUE(prefs.setDate(QStringLiteral("startDate"), Date(1000)));
    const QString folder = QFileInfo(path).absolutePath();
    {
        test::ModeBitsApply modeBits;
        // The file keeps its own mode and stays readable. Without write permission on the folder,
        // no entry can be created, renamed or deleted in it, which is enough to make storing fail.
        ASSERT_TRUE(test::setMode(folder, 0555));
        EXPECT_FALSE(prefs.setDate(QStringLiteral("lastUpdateCheck"), Date(2000)));
        // Read anew, the file still lacks it; the process still knows it.
        EXPECT_EQ(Preferences(path).object(QStringLiteral("lastUpdateCheck")).asDate(), Date(2000));
        // False, because a known entry could not be taken out of the file. The removal is still
        // remembered, so the key reads as absent at once.
        EXPECT_FALSE(prefs.remove(QStringLiteral("startDate")));
        EXPECT_EQ(prefs.object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::absent);
        ASSERT_TRUE(test::setMode(folder, 0755));
    }
    // This read stores both pending changes, the added key and the removed one, so it must precede
    // the look at the raw file.
    EXPECT_EQ(prefs.object(QStringLiteral("lastUpdateCheck")).asDate(), Date(2000));
    const QJsonObject stored = QJsonDocument::fromJson(readRaw()).object();
    EXPECT_FALSE(stored.contains(QStringLiteral("startDate")));
    EXPECT_TRUE(stored.contains(QStringLiteral("lastUpdateCheck")));
}

TEST_F(PreferencesTest, LargeFilesAreReadWholeAndWrittenBackInTheirOwnForm) {
    // A long history (2 MB indented): compact as a tool writes it, and the same indented.
    QJsonArray history;
    const QJsonObject run{{QStringLiteral("start"), QJsonObject{{QStringLiteral("date"), 1.7e9}}},
                          {QStringLiteral("end"), QJsonObject{{QStringLiteral("date"), 1.8e9}}}};
    for (int i = 0; i < 20000; ++i)
        history.append(run);
    const QJsonObject root{
        {QStringLiteral("history"), history},
        {QStringLiteral("startDate"), QJsonObject{{QStringLiteral("date"), 42}}}};
    for (const auto form : {QJsonDocument::Compact, QJsonDocument::Indented}) {
        SCOPED_TRACE(form == QJsonDocument::Compact ? "compact" : "indented");
        path = dir.filePath(QStringLiteral("%1/preferences.json").arg(int(form)));
        writeRaw(QJsonDocument(root).toJson(form));
        const qint64 size = readRaw().size();
        Preferences own(path);
        EXPECT_EQ(own.object(QStringLiteral("startDate")).asDate(), Date(42));
        // Every write of a day's checks: the file keeps its size and form, no copies.
        for (int check = 0; check < 5; ++check) {
            ASSERT_TRUE(own.setDate(QStringLiteral("lastUpdateCheck"), Date(1000 + check)));
            EXPECT_EQ(Preferences(path).object(QStringLiteral("startDate")).asDate(), Date(42));
        }
        // All five writes set the same key, so the file grows by one entry, about 32 bytes when
        // compact. The margin of 200 also covers an indented entry, but not a compact file
        // rewritten with indentation.
        EXPECT_LT(readRaw().size(), size + 200);
        // Indented output ends with a newline, so the text is trimmed first and only line breaks
        // inside it count.
        EXPECT_EQ(readRaw().trimmed().contains('\n'), form == QJsonDocument::Indented);
        EXPECT_EQ(QJsonDocument::fromJson(readRaw()).object().value(QStringLiteral("history")),
                  history);
        EXPECT_EQ(asideFiles(), QStringList());
    }
}

TEST_F(PreferencesTest, AFileTooLargeOrTooDeepToReadIsNeverMovedOrReplaced) {
    const QByteArray date = R"({"startDate": {"date": 42}, "notes": ")";
    // Builds valid JSON of exactly `size` bytes. The prefix ends inside the open `notes` string,
    // and the 2 subtracted are the closing quote and brace: prefix + (size - prefix - 2) + 2 =
    // size.
    const auto ofSize = [&](qint64 size) {
        return date + QByteArray(size - date.size() - 2, 'x') + "\"}";
    };
    // At the limit, a file reads.
    writeRaw(ofSize(Preferences::maxFileSize));
    EXPECT_EQ(prefs.object(QStringLiteral("startDate")).asDate(), Date(42));
    EXPECT_FALSE(prefs.tooLarge());
    // The two cases reach the same result by different limits. The nested one is only about 200
    // KB, far below the 2 MB that the history test reads, so its depth alone makes it unreadable;
    // `tooLarge` reports both.
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"one byte over the limit", ofSize(Preferences::maxFileSize + 1)},
        {"nested 100,000 deep", R"({"startDate": {"date": 42}, "deep": )" +
                                    QByteArray(100000, '[') + QByteArray(100000, ']') + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        path = dir.filePath(QStringLiteral("%1/preferences.json").arg(qHash(c.content)));
        writeRaw(c.content);
        ASSERT_EQ(readRaw(), c.content);
        Preferences own(path);
        // The content is intact but unread, hence `unknown`. Treating it as damage would move a
        // good file away.
        EXPECT_EQ(own.object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::unknown);
        EXPECT_TRUE(own.tooLarge());
        // A date picked now holds for the session; the file stays as it was.
        EXPECT_FALSE(own.setDate(QStringLiteral("startDate"), Date(7)));
        EXPECT_EQ(own.object(QStringLiteral("startDate")).asDate(), Date(7));
        EXPECT_EQ(readRaw(), c.content);
        EXPECT_EQ(asideFiles(), QStringList());
    }
}

TEST_F(PreferencesTest, DamageIsSetAsideOnceForEachContentAndOnlyTheNewestCopiesAreKept) {
    // Each call sets the same date again. The write must still happen, because the damaged file no
    // longer holds the value even though the process knows it.
    const auto damageAndWrite = [&](const QByteArray& damage) {
        writeRaw(damage);
        ASSERT_TRUE(prefs.setDate(QStringLiteral("startDate"), Date(42)));
    };
    // The same damage over and over (a tool that keeps writing it back).
    for (int round = 0; round < 4; ++round)
        damageAndWrite("{not json");
    // Four rounds with identical bytes leave one copy, so a tool that repeats its damage cannot
    // push out older, different copies.
    EXPECT_EQ(asideFiles().size(), 1);
    // Six more distinct contents make seven in all, and the oldest have to go to stay within
    // `keptDamagedCopies`.
    for (int kind = 0; kind < 6; ++kind)
        damageAndWrite("{damage " + QByteArray::number(kind));
    const QStringList kept = asideFiles();
    ASSERT_EQ(kept.size(), Preferences::keptDamagedCopies);
    // The newest.
    QFile last(QFileInfo(path).absolutePath() + QLatin1Char('/') + kept.last());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    // The last name in sorted order must hold the last damage written, so the names given to
    // copies have to sort by age.
    EXPECT_EQ(last.readAll(), "{damage 5");
    EXPECT_EQ(prefs.object(QStringLiteral("startDate")).asDate(), Date(42));
}
