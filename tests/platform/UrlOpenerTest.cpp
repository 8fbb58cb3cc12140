/*
 * Runs SystemUrlOpener against a real executable that records its arguments, and against a path
 * that can't start. In the first two tests the opened addresses go through the script into files
 * in a temporary folder, which firstRun() polls until one appears. In the last, a Qt URL handler
 * takes the address inside this process instead.
 */
#include "platform/system/UrlOpener.h"

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// A stand-in for xdg-open that writes its arguments, NUL-separated, to one
// file per run.
struct RecordingProgram {
    QTemporaryDir dir;
    // Built from dir, so dir must stay declared before it.
    QString path = dir.filePath(QStringLiteral("open.sh"));

    RecordingProgram() {
        QFile f(path);
        // The script writes to partial.<pid> and then renames it, so a run.* file is complete as
        // soon as runs() can list it.
        if (f.open(QIODevice::WriteOnly))
            f.write("#!/bin/sh\n"
                    "out=\"$(dirname \"$0\")/run.$$\"\n"
                    "tmp=\"$(dirname \"$0\")/partial.$$\"\n"
                    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$tmp\"\n"
                    "mv \"$tmp\" \"$out\"\n");
        // Closing flushes the script, and Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList runs() const {
        return QDir(dir.path()).entryList({QStringLiteral("run.*")}, QDir::Files);
    }
    // Waits for the first run (a hang guard, not a speed target) and gives its arguments.
    std::optional<QStringList> firstRun() const {
        QElapsedTimer t;
        t.start();
        while (runs().isEmpty() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (runs().isEmpty())
            return std::nullopt;
        QFile f(dir.filePath(runs().first()));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        // One argument "a" is stored as "a" and a NUL, which splits into "a" and an empty string.
        // A run without arguments leaves an empty file and so an empty list.
        QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
        args.removeLast(); // after the last NUL
        return args;
    }
};

// QDesktopServices calls the slot by its name, so the class needs Q_OBJECT and the moc file
// included at the end.
class Recorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

} // namespace

TEST(SystemUrlOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
    RecordingProgram program;
    const QString text = QStringLiteral("https://dl.example/a%20b?x=$(touch%20pwned);y&z='q'#f");
    SystemUrlOpener(program.path).open(*Url::parse(text));
    EXPECT_EQ(program.firstRun(), QStringList{text});
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST(SystemUrlOpener, DoesNotHandOverAnAddressWithoutAScheme) {
    RecordingProgram program;
    SystemUrlOpener opener(program.path);
    opener.open(*Url::parse(QStringLiteral("-relative")));
    // This address gives firstRun() a run to wait for, so the test needn't sit out the timeout to
    // show that the first one started nothing.
    opener.open(*Url::parse(QStringLiteral("https://dl.example/q.tgz")));
    EXPECT_EQ(program.firstRun(), QStringList{QStringLiteral("https://dl.example/q.tgz")});
    EXPECT_EQ(program.runs().size(), 1);
}

TEST(SystemUrlOpener, FallsBackToDesktopServicesWhenTheProgramCannotStart) {
    Recorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    SystemUrlOpener(QStringLiteral("/nonexistent/xdg-open"))
        .open(*Url::parse(QStringLiteral("https://dl.example/q.tgz")));
    // The handler goes before its local recorder does; the check below therefore needs open() to
    // have called it before returning.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://dl.example/q.tgz"))});
}

#include "UrlOpenerTest.moc"
