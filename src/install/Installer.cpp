/*
 * Moves a program started from a mounted volume to its install location and hands over to the copy
 * there. The steps run in a fixed order: end other instances, trash the earlier copy, copy the
 * bundle, write the menu entry, launch, terminate. A failure to trash or copy shows an alert and
 * ends the process. Either way the caller gets true and must not go on starting up.
 */
#include "install/Installer.h"

#include "install/LauncherEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qm {
namespace {

// The bundle path as seen from the environment's root.
QString underRoot(const QString& path, const QString& root) {
    // With root "/tmp/r", "/tmp/r/media/u/v/app" becomes "/media/u/v/app". The added slash keeps a
    // sibling such as "/tmp/rest" from matching.
    if (root.isEmpty() || !path.startsWith(root + u'/'))
        return path;
    return path.mid(root.size());
}

// Returns true because the process is ending here too: to the caller, a failed installation is
// still a takeover.
bool fail(const Installer::Environment& environment) {
    environment.alert.runModal(Installer::failureMessageText(),
                               Installer::failureInformativeText());
    environment.application.terminate();
    return true;
}

} // namespace

QString Installer::failureMessageText() {
    return QCoreApplication::translate("Installer", "Quillmark couldn't install itself");
}

QString Installer::failureInformativeText() {
    return QCoreApplication::translate("Installer",
                                       "Please drag Quillmark onto the Applications folder in the "
                                       "install window, then open it from Applications.");
}

bool Installer::isOpenedFromDiskImage(const QString& path) {
    if (path.startsWith(QStringLiteral("/Volumes/")))
        return true;
    // Removable media as the desktop mounts them: /media/<user>/<volume>/...
    QStringView rest(path);
    // Drops "/run" but keeps the next slash, so "/run/media/..." goes through the same test as
    // "/media/...".
    if (rest.startsWith(u"/run/"))
        rest = rest.mid(4);
    if (rest.startsWith(u"/media/")) {
        // "/media/user/disk/app" leaves "user", "disk" and "app", three parts, and matches.
        // "/media/user/disk" leaves two and does not: something must lie inside the volume.
        const auto parts = rest.mid(7).split(u'/');
        if (parts.size() >= 3 && !parts[0].isEmpty() && !parts[1].isEmpty())
            return true;
    }
    return path.contains(QStringLiteral("/AppTranslocation/"));
}

QString Installer::expandedLocation(const QString& location, const QString& home) {
    if (location == u"~")
        return home;
    // Keeps the slash after the tilde: "~/Applications" with home "/home/u" gives
    // "/home/u/Applications". A form such as "~other/x" is returned unchanged.
    if (location.startsWith(QStringLiteral("~/")))
        return home + location.mid(1);
    return location;
}

bool Installer::installIfOpenedFromDiskImage(const Environment& environment) {
    const Bundle& bundle = environment.bundle;
    if (!isOpenedFromDiskImage(underRoot(bundle.path(), environment.root)))
        return false;

    const QUrl installLocation =
        QUrl::fromLocalFile(environment.root + environment.installLocation);

    if (environment.fileManager.fileExists(installLocation.toLocalFile())) {
        RunningApplications& running = environment.runningApplications;
        const RunningApplication current = running.currentApplication();
        const QString identifier = bundle.identifier().value_or(QString());
        // Other instances with this identifier are asked to end before their bundle goes to the
        // trash. This process is skipped, as it still has the copying to do.
        for (const RunningApplication& application : running.runningApplications(identifier))
            if (!(application == current))
                running.terminate(application);
        if (!environment.fileManager.trashItem(installLocation))
            return fail(environment);
    }

    // ~/Applications may not exist yet.
    QDir().mkpath(QFileInfo(installLocation.toLocalFile()).absolutePath());
    if (!environment.fileManager.copyItem(bundle.url(), installLocation))
        return fail(environment);
    // In the menu; a copy that is not there still runs.
    LauncherEntry::write(Bundle::at(installLocation.toLocalFile()), environment.dataHome.isEmpty()
                                                                        ? LauncherEntry::dataHome()
                                                                        : environment.dataHome);

    // This instance ends once the launch is reported, whether it worked or not.
    Scheduler* scheduler = &environment.scheduler;
    // The callback may run after this function has returned, so it captures pointers to the two
    // services and not the environment. Termination goes through the scheduler, so it is not
    // called from inside the launcher's own callback.
    Application* application = &environment.application;
    environment.launcher.openApplication(installLocation, [scheduler, application](bool) {
        scheduler->async([application] { application->terminate(); });
    });
    return true;
}

} // namespace qm
