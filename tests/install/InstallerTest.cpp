/*
 * Runs the installer against real files, real processes and a private session bus, all below a
 * temporary root, and judges it by what is left on disk and which helpers reported. Each Rig holds
 * one such world and hands it to the installer as an Environment. Alerts and terminations go into
 * one shared log, so their order can be checked, and deferred work waits in a virtual scheduler
 * until a test calls runUntilIdle. Folder snapshots taken before and after serve as the main
 * evidence, and the last two tests put the install step inside AppDelegate's launch.
 */
#include "install/Installer.h"

#include "DelegateHarness.h"
#include "InstallFixture.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "VirtualScheduler.h"
#include "app/AppDelegate.h"
#include "install/LauncherEntry.h"
#include "platform/core/Preferences.h"
#include "platform/files/LocalFileManager.h"
#include "platform/instances/DBusRunningApplications.h"
#include "platform/system/ProcessLauncher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qm;
using test::BundleContent;
using test::snapshot;
using test::waitUntil;

namespace {

// Has the form RecordingAlert logs: "alert: ", the message, " | ", then the informative text.
const QString expectedAlert = QStringLiteral(
    "alert: Quillmark couldn't install itself | Please drag Quillmark onto the Applications folder "
    "in the install window, then open it from Applications.");

// A temporary root with real files, a private session bus, the real file manager,
// launcher and instance list; only the alert and the termination are recorded.
struct Rig {
    // The order of these members matters. The root is needed by dataHome, and log must exist
    // before alert and application, which keep references to it. The environment variables set
    // here are inherited by programs started later, which is how the helpers find the bus and the
    // report folder.
    QTemporaryDir temp;
    QString root = temp.path();
    test::ScopedEnv dataHome{"XDG_DATA_HOME", (root + QStringLiteral("/home/share")).toUtf8()};
    test::HelperReports reports;
    test::PrivateBus bus{"DBUS_SESSION_BUS_ADDRESS"};
    QStringList log;
    LocalFileManager files;
    DBusRunningApplications running{bus.connection()};
    ProcessLauncher launcher;
    test::RecordingAlert alert{log};
    test::RecordingApplication application{log};
    VirtualScheduler scheduler{Date(1'800'000'000)};

    // An EXPECT, because GoogleTest's ASSERT macros return from the function and cannot be used in
    // a constructor.
    Rig() { EXPECT_TRUE(bus.isRunning()); }
    // The body runs before any member is destroyed, so the bus, the reports and the folder are
    // still there. Copies are first asked to end over the bus, then given up to five seconds each,
    // and whatever still runs from the root is ended by signal.
    ~Rig() {
        // End the copies the installer started.
        for (const RunningApplication& other : running.runningApplications(test::testIdentifier))
            if (!(other == running.currentApplication()))
                running.terminate(other);
        for (const qint64 pid : reports.started().keys())
            waitUntil([pid] { return !test::processAlive(pid); }, 5'000);
        // A copy launched too late to be on the bus above.
        test::endProgramsUnder(root);
    }

    QString path(const QString& underRoot) const { return root + underRoot; }
    QString installLocation() const { return path(QStringLiteral("/Applications/Quillmark.app")); }
    // Lies below the folder that dataHome puts in XDG_DATA_HOME.
    QString trash() const { return path(QStringLiteral("/home/share/Trash")); }
    // The installed copy has a menu entry that starts it, and its icon.
    bool inTheMenu() const {
        const Bundle installed = Bundle::at(installLocation());
        const QString home = path(QStringLiteral("/home/share"));
        QFile entry(LauncherEntry::entryPath(installed, home));
        QFile icon(LauncherEntry::iconPath(installed, home));
        QFile source(installLocation() +
                     QStringLiteral("/share/icons/hicolor/scalable/apps/quillmark.svg"));
        // The icon is compared byte for byte with the installed bundle's, whose title holds the
        // marker, so an icon kept from a bundle with another marker fails. The newlines around
        // Exec make the whole line match, with nothing after the quoted path.
        return entry.open(QIODevice::ReadOnly) && icon.open(QIODevice::ReadOnly) &&
               source.open(QIODevice::ReadOnly) && icon.readAll() == source.readAll() &&
               QString::fromUtf8(entry.readAll())
                   .contains(QStringLiteral("\nExec=\"") + installed.executablePath() +
                             QStringLiteral("\"\n"));
    }

    // The install location is given without the root, which is passed separately as the last
    // value, while the bundle path already includes it. Results are therefore looked for at
    // installLocation(), which joins the two.
    Installer::Environment environment(const QString& bundlePath) {
        return {Bundle::at(bundlePath),
                files,
                running,
                launcher,
                alert,
                application,
                scheduler,
                QStringLiteral("/Applications/Quillmark.app"),
                root};
    }
    bool install(const QString& bundlePath) {
        return Installer::installIfOpenedFromDiskImage(environment(bundlePath));
    }
    // Waits for a copy started from the install location, other than `earlier`;
    // its process id, or 0.
    qint64 waitForInstalledCopy(qint64 earlier = 0) const {
        // An old copy runs from the same path and its report stays after it ends, so only the
        // process id tells the two apart. The default 0 excludes nothing.
        qint64 found = 0;
        waitUntil([&] {
            const auto started = reports.started();
            for (auto it = started.begin(); it != started.end(); ++it)
                if (it.value() == installLocation() && it.key() != earlier)
                    found = it.key();
            return found != 0;
        });
        return found;
    }
};

} // namespace

// The rows that must not install are mostly near misses: a mount folder without a volume level
// (/media/me/Quillmark.app), a longer name (/mediax, /VolumesX), other letter case (/volumes), or
// the right folders deeper in the path (/home/me/media/...). The bundle sits below the rig's root,
// so the installer has to judge the path with that root taken off.
TEST(Installer, OnlyAStartFromAVolumeOrATranslocatedPlaceInstalls) {
    const struct Case {
        const char* bundlePath;
        bool installs;
    } cases[] = {
        {"/Volumes/Quillmark/Quillmark.app", true},
        {"/private/var/folders/x1/T/AppTranslocation/5A1F-77/d/Quillmark.app", true},
        {"/media/me/QUILLMARK/Quillmark.app", true},
        {"/run/media/me/Quillmark 1.0/Quillmark.app", true},
        {"/media/me/Quillmark.app", false},
        {"/mediax/me/QUILLMARK/Quillmark.app", false},
        {"/home/me/media/me/QUILLMARK/Quillmark.app", false},
        {"/run/user/1000/media/me/QUILLMARK/Quillmark.app", false},
        {"/VolumesX/Quillmark.app", false},
        {"/volumes/Quillmark/Quillmark.app", false},
        {"/Volumes", false},
        {"/Applications/Quillmark.app", false},
        {"/home/me/Downloads/Quillmark.app", false},
        {"/home/me/AppTranslocation-notes/Quillmark.app", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundlePath);
        // A new rig for each row, so an installed copy or menu entry from one row cannot affect
        // the next.
        Rig rig;
        const QString bundle = rig.path(QString::fromUtf8(c.bundlePath));
        test::writeBundle(bundle, {QStringLiteral("new")});
        // Another copy runs from elsewhere; nothing here may ask it to end.
        const QString elsewhere = rig.path(QStringLiteral("/opt/other/Quillmark.app"));
        test::writeBundle(elsewhere, {QStringLiteral("other")});
        test::RunningCopy other(elsewhere);
        ASSERT_TRUE(other.waitUntilRegistered(rig.reports));
        // Taken once the other copy is up. The helpers report into a separate temporary folder, so
        // their files do not disturb this comparison.
        const auto before = snapshot(rig.root);

        EXPECT_EQ(rig.install(bundle), c.installs);

        if (c.installs) {
            // Snapshots include modification times, so the copy must keep those as well as
            // content, modes and links.
            EXPECT_EQ(snapshot(rig.installLocation()), snapshot(bundle));
            EXPECT_TRUE(rig.inTheMenu());
            EXPECT_NE(rig.waitForInstalledCopy(), 0) << "the installed copy was not started";
            // The new copy has already reported here, yet nothing may be logged: the termination
            // is expected only once the scheduler is run.
            EXPECT_TRUE(rig.log.isEmpty()) << "this instance must end only after the launch report";
            rig.scheduler.runUntilIdle();
            EXPECT_EQ(rig.log, QStringList{QStringLiteral("terminate")});
        } else {
            // Covers the entire root, so a stray folder or a changed modification time anywhere
            // below it fails the row.
            EXPECT_EQ(snapshot(rig.root), before);
            EXPECT_TRUE(rig.log.isEmpty());
            EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
        }
        EXPECT_FALSE(QFile::exists(rig.trash())) << "nothing goes to the trash without an old copy";
        // Gives a wrongly sent request to end time to arrive before the other copy is checked.
        test::runEventsFor(300);
        EXPECT_EQ(other.process().state(), QProcess::Running);
        EXPECT_FALSE(rig.reports.quitReported(other.pid()));
        // Two reports are the copy from elsewhere and the installed one; one is the copy from
        // elsewhere alone.
        EXPECT_EQ(rig.reports.started().size(), c.installs ? 2 : 1);
    }
}

TEST(Installer, AHomeInstallLocationIsExpandedAndItsFolderMade) {
    const struct Case {
        const char* configured;
        const char* expanded;
    } cases[] = {
        {"~/Applications/Quillmark.app", "/home/me/Applications/Quillmark.app"},
        {"~", "/home/me"},
        {"/opt/Quillmark.app", "/opt/Quillmark.app"},
        {"~other/Quillmark.app", "~other/Quillmark.app"},
        {"/srv/~/Quillmark.app", "/srv/~/Quillmark.app"},
    };
    // A tilde stands for the home folder only when it is the whole path or is followed by a slash.
    // "~other" and a tilde further inside the path stay as they are.
    for (const Case& c : cases)
        EXPECT_EQ(Installer::expandedLocation(QString::fromUtf8(c.configured),
                                              QStringLiteral("/home/me")),
                  QString::fromUtf8(c.expanded));

    // ~/Applications does not exist yet in a fresh home.
    Rig rig;
    const QString bundle = rig.path(QStringLiteral("/media/me/QUILLMARK/Quillmark.app"));
    test::writeBundle(bundle, {QStringLiteral("new")});
    Installer::Environment environment = rig.environment(bundle);
    // The expanded location is still relative to the rig's root, so the bundle is expected at root
    // + /home/me/Applications/Quillmark.app.
    environment.installLocation = Installer::expandedLocation(
        QStringLiteral("~/Applications/Quillmark.app"), QStringLiteral("/home/me"));
    const QString installed = rig.path(QStringLiteral("/home/me/Applications/Quillmark.app"));
    // Makes sure that more than the last folder is missing, so the installer has to create the
    // parents too.
    ASSERT_FALSE(QFile::exists(rig.path(QStringLiteral("/home/me"))));

    ASSERT_TRUE(Installer::installIfOpenedFromDiskImage(environment));

    EXPECT_EQ(snapshot(installed), snapshot(bundle));
    rig.scheduler.runUntilIdle();
    EXPECT_EQ(rig.log, QStringList{QStringLiteral("terminate")});
}

TEST(Installer, AnOldCopyThatIsRunningIsEndedTrashedAndReplaced) {
    Rig rig;
    const QString bundle = rig.path(QStringLiteral("/Volumes/Quillmark 2/Quillmark.app"));
    test::writeBundle(bundle, {QStringLiteral("new")});
    test::writeBundle(rig.installLocation(), {QStringLiteral("old")});
    // Taken before the move, for comparison with what arrives in the trash, modification times
    // included.
    const auto oldContent = snapshot(rig.installLocation());

    test::RunningCopy old(rig.installLocation());
    ASSERT_TRUE(old.waitUntilRegistered(rig.reports));
    // This process is an instance too, and must not ask itself to end.
    bool selfAsked = false;
    // With this registration two instances of the identifier are on the bus, and the installer
    // must pick out only the old copy.
    ASSERT_TRUE(
        rig.running.registerCurrentApplication(test::testIdentifier, [&] { selfAsked = true; }));
    // The deletion date has whole seconds only. A move at 12:00:05.9 is recorded as 12:00:05,
    // which would lie before a start at 12:00:05.3; one second less gives 12:00:04.3 and the
    // comparison holds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    ASSERT_TRUE(rig.install(bundle));

    ASSERT_TRUE(old.process().waitForFinished(15'000))
        << "the running old copy was not asked to end";
    EXPECT_TRUE(rig.reports.quitReported(old.pid()));
    // A copy ended by a signal would show CrashExit, so this and the quit report together prove
    // that it was asked and left by itself.
    EXPECT_EQ(old.process().exitStatus(), QProcess::NormalExit);

    // The old copy is in the trash, with where it came from and when.
    const QString trashed = rig.trash() + QStringLiteral("/files/Quillmark.app");
    EXPECT_EQ(snapshot(trashed), oldContent);
    const auto info =
        test::readTrashInfo(rig.trash() + QStringLiteral("/info/Quillmark.app.trashinfo"));
    EXPECT_EQ(info.value(QString()), QStringLiteral("[Trash Info]"));
    // The path is stored percent-encoded and has to be decoded before comparing.
    EXPECT_EQ(QUrl::fromPercentEncoding(info.value(QStringLiteral("Path")).toUtf8()),
              rig.installLocation());
    const QDateTime deleted = QDateTime::fromString(info.value(QStringLiteral("DeletionDate")),
                                                    QStringLiteral("yyyy-MM-dd'T'hh:mm:ss"));
    EXPECT_TRUE(deleted >= before && deleted <= QDateTime::currentDateTime()) << deleted.toString();

    // The new copy is in place, with its permissions and link, and was started.
    EXPECT_EQ(snapshot(rig.installLocation()), snapshot(bundle));
    // symLinkTarget gives an absolute path, resolved from the link's own folder, so this shows
    // that the link leads into the installed copy and not back to the volume.
    EXPECT_EQ(QFile::symLinkTarget(rig.installLocation() + QStringLiteral("/share/notes")),
              rig.installLocation() + QStringLiteral("/share/doc/notes.txt"));
    EXPECT_NE(rig.waitForInstalledCopy(old.pid()), 0) << "the new copy was not started";
    EXPECT_TRUE(rig.inTheMenu());

    // Time for a request sent to this process by mistake to be delivered to its handler.
    test::runEventsFor(200);
    EXPECT_FALSE(selfAsked);
    EXPECT_TRUE(rig.log.isEmpty());
    rig.scheduler.runUntilIdle();
    EXPECT_EQ(rig.log, QStringList{QStringLiteral("terminate")});
}

TEST(Installer, WhenTheInstalledCopyCannotStartThisInstanceEndsAllTheSame) {
    Rig rig;
    const QString bundle = rig.path(QStringLiteral("/Volumes/Quillmark/Quillmark.app"));
    // Mode 0644 leaves the program without execute permission, so the copy succeeds but starting
    // it fails.
    test::writeBundle(bundle, {QStringLiteral("new"), test::testIdentifier, 0644});

    EXPECT_TRUE(rig.install(bundle));
    rig.scheduler.runUntilIdle();

    EXPECT_EQ(rig.log, QStringList{QStringLiteral("terminate")}) << "no alert for a failed launch";
    EXPECT_EQ(snapshot(rig.installLocation()), snapshot(bundle));
    // The helper writes a report as soon as it runs, so no report means that nothing was started.
    EXPECT_TRUE(rig.reports.started().isEmpty());
}

TEST(Installer, WhenItCannotInstallTheAlertShowsAndTheProgramEndsWithoutAStatusItem) {
    // What becomes of an earlier installed copy: there is none, it stays in place because the
    // failure comes before the move, or it is already in the trash when copying fails.
    enum class Old { none, stays, trashed };
    const struct Case {
        const char* name;
        Old old;
        std::function<void(Rig&)> obstruct;
        bool pipeInBundle;
    } cases[] = {
        {"the install folder is a file", Old::none,
         [](Rig& rig) {
             // A regular file where the Applications folder belongs, so no folder can be made
             // there.
             QFile file(rig.path(QStringLiteral("/Applications")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false},
        {"the trash cannot be made", Old::stays,
         [](Rig& rig) {
             // XDG_DATA_HOME names this path; as a regular file it cannot hold a trash folder.
             QDir().mkpath(rig.path(QStringLiteral("/home")));
             QFile file(rig.path(QStringLiteral("/home/share")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false},
        {"the bundle cannot be copied", Old::trashed, [](Rig&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const QString bundle = rig.path(QStringLiteral("/Volumes/Quillmark/Quillmark.app"));
        test::writeBundle(bundle,
                          {QStringLiteral("new"), test::testIdentifier, 0755, c.pipeInBundle});
        // Optional because the first row has no old copy. It is declared after rig, so it is
        // destroyed first, while the report folder and the bus still exist.
        std::optional<test::RunningCopy> old;
        QMap<QString, QString> oldContent;
        if (c.old != Old::none) {
            test::writeBundle(rig.installLocation(), {QStringLiteral("old")});
            oldContent = snapshot(rig.installLocation());
            old.emplace(rig.installLocation());
            ASSERT_TRUE(old->waitUntilRegistered(rig.reports));
        }
        // Done after the old copy has been written and has registered, so the obstacle affects
        // only the installer.
        c.obstruct(rig);

        test::TempConfigHome home;
        test::DelegateServices app(rig.scheduler);
        AppDelegate::Services services = app.services();
        // Only these two hooks are replaced: the first runs the real installer on the rig, the
        // second merely notes that the launch got as far as registering.
        services.installIfOpenedFromDiskImage = [&] { return rig.install(bundle); };
        bool registered = false;
        services.registerInstance = [&] {
            registered = true;
            return true;
        };
        const auto delegate = std::make_shared<AppDelegate>(services);

        delegate->applicationDidFinishLaunching();

        // Both entries are there without running the scheduler: after a failure the program ends
        // at once, and only after the alert has been shown.
        EXPECT_EQ(rig.log, (QStringList{expectedAlert, QStringLiteral("terminate")}));
        EXPECT_EQ(app.bar.itemsCreated, 0);
        EXPECT_FALSE(registered);
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << "no timer or deferred work";
        // The only report allowed is that of the old copy this test started itself.
        EXPECT_EQ(rig.reports.started().size(), old ? 1 : 0) << "nothing was launched";

        switch (c.old) {
        case Old::none:
            break;
        case Old::stays:
            EXPECT_EQ(snapshot(rig.installLocation()), oldContent);
            break;
        case Old::trashed:
            EXPECT_FALSE(QFile::exists(rig.installLocation())) << "no half-copied bundle";
            EXPECT_EQ(snapshot(rig.trash() + QStringLiteral("/files/Quillmark.app")), oldContent);
            // The listing includes hidden entries, so a temporary folder with a dot name would be
            // found too.
            EXPECT_EQ(QDir(rig.path(QStringLiteral("/Applications")))
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{})
                << "no staging folder left behind";
            break;
        }
        if (old) { // asked to end before the move was tried
            EXPECT_TRUE(old->process().waitForFinished(15'000));
            EXPECT_TRUE(rig.reports.quitReported(old->pid()));
        }
    }
}

TEST(Installer, AStartElsewhereLetsTheLaunchGoOnAndRegistersTheInstance) {
    Rig rig;
    const QString bundle = rig.path(QStringLiteral("/home/me/Downloads/Quillmark.app"));
    test::writeBundle(bundle, {QStringLiteral("new")});

    test::TempConfigHome home;
    test::DelegateServices app(rig.scheduler);
    AppDelegate::Services services = app.services();
    services.installIfOpenedFromDiskImage = [&] { return rig.install(bundle); };
    // Stays -1 if the hook is never called, which keeps that case apart from the expected 0, a
    // call made before any status item exists.
    int itemsWhenRegistered = -1;
    services.registerInstance = [&] {
        itemsWhenRegistered = app.bar.itemsCreated;
        return true;
    };
    const auto delegate = std::make_shared<AppDelegate>(services);

    delegate->applicationDidFinishLaunching();

    EXPECT_EQ(itemsWhenRegistered, 0) << "registered after the gate, before the status item";
    EXPECT_EQ(app.bar.itemsCreated, 1);
    // An ordinary start shows no alert and does not end the program.
    EXPECT_TRUE(rig.log.isEmpty());
}
