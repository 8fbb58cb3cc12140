#pragma once

#include "platform/system/Alert.h"
#include "platform/system/Application.h"
#include "platform/system/ApplicationLauncher.h"
#include "platform/system/FileManager.h"
#include "platform/system/RunningApplications.h"

namespace qm {

// The desktop's services, one of each for the whole process; main() builds them.
struct SystemServices {
    FileManager& fileManager;
    RunningApplications& runningApplications; // on the session bus
    ApplicationLauncher& launcher;
    Alert& alert;
    Application& application;
};

} // namespace qm
