#pragma once

#include "platform/core/Scheduler.h"
#include "platform/files/Bundle.h"
#include "platform/files/FileManager.h"
#include "platform/instances/Application.h"
#include "platform/instances/RunningApplications.h"
#include "platform/system/Alert.h"
#include "platform/system/ApplicationLauncher.h"

#include <QString>

namespace qm {

// Copies the program into place when it was started from a mounted volume, removable
// media or a translocated location, puts it in the menu, starts the installed copy and
// ends this one.
class Installer {
public:
    struct Environment {
        Bundle bundle;
        FileManager& fileManager;
        RunningApplications& runningApplications;
        ApplicationLauncher& launcher;
        Alert& alert;
        Application& application;
        Scheduler& scheduler;
        QString installLocation;
        // The folder that stands for "/" in the path tests and the install location;
        // empty except in tests.
        QString root = {};
        // Where the menu entry of the installed copy goes; LauncherEntry::dataHome() when empty.
        QString dataHome = {};
    };

    // True when the installer has taken over the process: it is about to end and the
    // caller must set nothing else up. False when the program starts normally.
    static bool installIfOpenedFromDiskImage(const Environment& environment);

    // Whether a bundle at `path` was started from a disk image, a removable volume or a
    // translocated location.
    static bool isOpenedFromDiskImage(const QString& path);
    // The install location with a leading "~" made the home folder.
    static QString expandedLocation(const QString& location, const QString& home);

    static QString failureMessageText();
    static QString failureInformativeText();

    Installer() = delete;
};

} // namespace qm
