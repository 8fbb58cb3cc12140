#include "platform/system/SystemServices.h"

#include "platform/system/DBusRunningApplications.h"
#include "platform/system/LocalFileManager.h"
#include "platform/system/MessageBoxAlert.h"
#include "platform/system/ProcessLauncher.h"
#include "platform/system/QtApplication.h"

namespace qm {

SystemServices& SystemServices::shared() {
    static LocalFileManager fileManager;
    // Never destroyed: the bus name lasts as long as the process, and no bus call
    // runs after Qt has shut its connections down.
    static auto* runningApplications = new DBusRunningApplications(QDBusConnection::sessionBus());
    static ProcessLauncher launcher;
    static MessageBoxAlert alert;
    static QtApplication application;
    static SystemServices services{fileManager, *runningApplications, launcher, alert, application};
    return services;
}

} // namespace qm
