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
#include "views/ViewStyle.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Silent unless asked: QUILLMARK_DEBUG=1 lets Qt's messages through to stderr.
// The last word before an abort is always said.
void installMessageFilter() {
    if (qEnvironmentVariableIntValue("QUILLMARK_DEBUG") == 1)
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fputs((message + u'\n').toUtf8().constData(), stderr);
    });
}

// A native Wayland client cannot say where its windows go, so the panel could
// not open at the tray. Where Xwayland runs it can: use it, unless the desktop
// is one whose bars report clicks relative to themselves (the wlroots family),
// where a centred floating panel serves best.
bool xwaylandServesThePanel() {
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!wayland)
        return false;
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    for (const auto* wlroots : {"sway", "hyprland", "river", "wayfire", "labwc", "niri"})
        if (desktop.contains(QLatin1String(wlroots)))
            return false;
    return true;
}

// Whether the X server named by DISPLAY lets a client in, as Qt's xcb platform asks.
bool x11Answers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answered = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answered;
}

// Whether a compositor listens on the socket libwayland would connect to: the
// name itself when it is a path, else the name in XDG_RUNTIME_DIR.
bool waylandAnswers(const QByteArray& name) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!name.startsWith('/') && runtime.isEmpty())
        return false;
    const QByteArray path = name.startsWith('/') ? name : runtime + '/' + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool answered =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return answered;
}

// Where Quillmark is to show itself. Qt left alone tries X11 and Wayland in turn
// and, where neither answers, aborts speaking only of its plugins; a stale
// DISPLAY or WAYLAND_DISPLAY is found here first. A platform the user set in
// QT_QPA_PLATFORM is Qt's to open, whatever it is.
struct DesktopSession {
    enum class Problem { none, unset, unreachable };
    Problem problem = Problem::none;
    // The platform Quillmark picked for Qt ("xcb", "wayland"); empty leaves it to Qt.
    QByteArray platform;

    static DesktopSession choose() {
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            return {};
        const QByteArray x11 = qgetenv("DISPLAY");
        const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
        if (x11.isEmpty() && wayland.isEmpty())
            return {Problem::unset, {}};
        const bool xwayland = !x11.isEmpty() && xwaylandServesThePanel();
        if (!x11.isEmpty() && (xwayland || wayland.isEmpty())) {
            if (x11Answers())
                return {Problem::none, xwayland ? QByteArrayLiteral("xcb") : QByteArray()};
            if (!wayland.isEmpty() && waylandAnswers(wayland))
                return {Problem::none, QByteArrayLiteral("wayland")};
        } else {
            // Wayland alone, or a wlroots desktop: Qt tries Wayland first.
            if (waylandAnswers(wayland))
                return {};
            if (!x11.isEmpty() && x11Answers())
                return {Problem::none, QByteArrayLiteral("xcb")};
        }
        return {Problem::unreachable, {}};
    }

    // One line for the terminal, in the user's language.
    QString problemText() const {
        if (problem == Problem::unset)
            return QCoreApplication::translate(
                "CommandLine", "Quillmark needs a desktop session (X11 or Wayland): "
                               "DISPLAY and WAYLAND_DISPLAY are unset");
        QStringList named;
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (!qEnvironmentVariableIsEmpty(variable))
                named << QLatin1String(variable) + u'=' + qEnvironmentVariable(variable);
        QString where = named.join(u' ');
        for (QChar& character : where)
            if (character.category() == QChar::Other_Control)
                character = u'?';
        return QCoreApplication::translate(
                   "CommandLine",
                   "Quillmark cannot reach the desktop session (X11 or Wayland) at %1")
            .arg(where);
    }
};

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
    const DesktopSession session = DesktopSession::choose();
    if (session.problem != DesktopSession::Problem::none) {
        const QCoreApplication core(argc, argv);
        qm::Translations::install();
        std::fputs((session.problemText() + u'\n').toUtf8().constData(), stderr);
        return 1;
    }
    // The choice made here is not passed on to the programs Quillmark starts.
    if (!session.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", session.platform);
    QApplication app(argc, argv);
    if (!session.platform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setDesktopFileName(info.bundleIdentifier().value_or(QStringLiteral("quillmark")));
    qm::Translations::install();
    // An accessory: no window of its own, so closing the panel must not quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Controls, focus and selections that read in whatever colours come, and
    // the desktop's light or dark preference, before any window shows.
    qm::style::keepReadable();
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
    // A status bar's `--print --follow` learns of a newer build from this process.
    const qm::AnyCancellable telling =
        updater->objectWillChange().sink([&scheduler, &updater, runningApplications] {
            // Told before the state is stored: read it on the next turn.
            scheduler.async([&updater, runningApplications] {
                const auto& offer = updater->state().offer();
                runningApplications->setOfferedVersion(
                    updater->updateAvailable() && offer ? offer->version : QString());
            });
        });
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
