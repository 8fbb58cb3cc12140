#pragma once

#include "Alert.h"
#include "Application.h"
#include "ApplicationLauncher.h"
#include "FileManager.h"
#include "RunningApplications.h"

namespace qm {

// The desktop's services, one of each for the whole process.
struct SystemServices {
    FileManager& fileManager;
    RunningApplications& runningApplications; // on the session bus
    ApplicationLauncher& launcher;
    Alert& alert;
    Application& application;

    // Needs the QApplication to exist.
    static SystemServices& shared();
};

} // namespace qm
