#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/ProgramUpdateChecker.h"
#include "install/Installer.h"
#include "model/Settings.h"
#include "platform/core/ApplicationInfo.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Translations.h"
#include "platform/events/ColorSchemeSource.h"
#include "platform/events/QtScheduler.h"
#include "platform/events/SystemEventSources.h"
#include "platform/files/Bundle.h"
#include "platform/files/LocalFileManager.h"
#include "platform/instances/DBusRunningApplications.h"
#include "platform/instances/QtApplication.h"
#include "platform/login/AutostartLoginItem.h"
#include "platform/system/FreedesktopNotifications.h"
#include "platform/system/MessageBoxAlert.h"
#include "platform/system/ProcessLauncher.h"
#include "platform/system/UrlOpener.h"
#include "platform/tray/SchemePalette.h"
#include "platform/tray/StatusNotifierItem.h"
#include "platform/tray/TrayStatusBar.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

namespace {

// Silent unless asked: QUILLMARK_DEBUG=1 lets Qt's messages through to stderr.
void installMessageFilter() {
    if (qEnvironmentVariableIntValue("QUILLMARK_DEBUG") == 1)
        return;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// A native Wayland client cannot say where its windows go, so the panel could
// not open at the tray. Where Xwayland runs it can: use it, unless the user
// chose a platform or the desktop is one whose bars report clicks relative to
// themselves (the wlroots family), where a centred floating panel serves best.
// Returns whether the choice was made here, so it is not passed on to the
// programs Quillmark starts.
bool preferXwaylandForPanel() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsSet("DISPLAY"))
        return false;
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!wayland)
        return false;
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    for (const auto* wlroots : {"sway", "hyprland", "river", "wayfire", "labwc", "niri"})
        if (desktop.contains(QLatin1String(wlroots)))
            return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

// The app's icon for notifications: the file beside the program where it runs
// from its folder or bundle, else the installed icon by name.
QString notificationIcon() {
    const QString beside = qm::StatusNotifierItem::iconThemePath();
    if (beside.isEmpty())
        return QApplication::desktopFileName();
    return QUrl::fromLocalFile(beside + QStringLiteral("/hicolor/scalable/apps/quillmark.svg"))
        .toString();
}

} // namespace

int main(int argc, char** argv) {
    installMessageFilter();
    // What every part reads: the build's facts, the wall clock, the user's preferences.
    const qm::ApplicationInfo& info = qm::ApplicationInfo::main();
    const qm::SystemClock& clock = qm::SystemClock::instance();

    const qm::CommandLine command = qm::CommandLine::parse(argc, argv);
    // Each counter keeps its own file; the default one today's.
    const qm::Counter& counter = command.counter;
    const std::function<qm::Preferences()> preferences = [counter] {
        return qm::Preferences(counter.preferencesPath());
    };
    if (command.action != qm::CommandLine::Action::run)
        return command.execute(argc, argv, {clock, info, preferences});
    const bool choseXwayland = preferXwaylandForPanel();
    QApplication app(argc, argv);
    if (choseXwayland)
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setDesktopFileName(info.bundleIdentifier().value_or(QStringLiteral("quillmark")));
    qm::Translations::install();
    // An accessory: no window of its own, so closing the panel must not quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop's light or dark preference, before any window shows.
    qm::ColorSchemeSource colorScheme(QDBusConnection::sessionBus());
    const qm::SchemePalette schemePalette(colorScheme);
    colorScheme.start();

    qm::QtScheduler scheduler(clock);
    qm::NotificationCenter defaultCenter;
    qm::NotificationCenter workspaceCenter;
    qm::SystemEventSources events(scheduler, defaultCenter, workspaceCenter);

    // The desktop's services. The instance registry is never destroyed: its bus
    // name lasts as long as the process, and no bus call runs after Qt has shut
    // its connections down.
    qm::LocalFileManager fileManager;
    auto* runningApplications = new qm::DBusRunningApplications(QDBusConnection::sessionBus());
    qm::ProcessLauncher launcher;
    qm::MessageBoxAlert alert;
    qm::QtApplication application;

    const qm::Bundle bundle = qm::Bundle::main();
    qm::Settings settings(qm::Settings::Environment{clock, preferences});
    const auto updater = qm::programUpdateChecker(scheduler, info, preferences);
    qm::AutostartLoginItem loginItem(
        QCoreApplication::applicationFilePath(),
        {counter.autostartFileName(), counter.programName(), counter.arguments()});
    loginItem.renewOlderEntry();
    qm::SystemUrlOpener opener;
    qm::TrayStatusBar statusBar(QDBusConnection::sessionBus(), counter.itemId());
    qm::AppDelegate::Services services{settings,      scheduler,       statusBar,
                                       defaultCenter, workspaceCenter, *updater,
                                       loginItem,     opener,          preferences};
    services.startedAtLogin = command.autostart;
    services.counter = counter;
    services.startCounter = [](const QString& name) {
        // A process of its own, tied to neither this one's life nor its terminal.
        QProcess process;
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--counter"), name});
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.startDetached();
    };
    qm::FreedesktopNotifications notifications(
        QDBusConnection::sessionBus(),
        {QStringLiteral("Quillmark"), notificationIcon(), QApplication::desktopFileName()});
    services.notifications = &notifications;
    const qm::Installer::Environment installation{
        bundle,
        fileManager,
        *runningApplications,
        launcher,
        alert,
        application,
        scheduler,
        qm::Installer::expandedLocation(info.installLocation(), QDir::homePath())};
    services.installIfOpenedFromDiskImage = [&installation] {
        return qm::Installer::installIfOpenedFromDiskImage(installation);
    };
    std::weak_ptr<qm::AppDelegate> running;
    services.registerInstance = [&running, runningApplications, &application, &bundle, &counter,
                                 replace = command.replace] {
        const QString identifier = bundle.identifier().value_or(QString());
        const auto end = [&application] { application.terminate(); };
        runningApplications->registerCurrentApplication(identifier, end, [&running] {
            if (const auto delegate = running.lock())
                delegate->reopen();
        });
        // One instance a counter: a later launch opens this one's panel and ends.
        return runningApplications->claimPrimary(counter.instanceName(identifier), replace, end) !=
               qm::RunningApplications::Claim::handedOver;
    };
    auto delegate = std::make_shared<qm::AppDelegate>(std::move(services));
    running = delegate;

    QTimer::singleShot(0, &app, [weak = std::weak_ptr(delegate), &events] {
        if (const auto launched = weak.lock())
            launched->applicationDidFinishLaunching();
        // Clock, session and sleep events can wait until the item is shown: the
        // launch itself brought the title up to date.
        events.start();
    });
    return QApplication::exec();
}
