#include "AppDelegate.h"
#include "Bundle.h"
#include "Installer.h"
#include "NotificationCenter.h"
#include "QtScheduler.h"
#include "Settings.h"
#include "SystemEventSources.h"
#include "SystemServices.h"
#include "TrayStatusBar.h"

#include <QApplication>
#include <QTimer>
#include <memory>

namespace {

// Silent unless asked: QUILLMARK_DEBUG=1 lets Qt's messages through to stderr.
void installMessageFilter() {
    if (qEnvironmentVariableIntValue("QUILLMARK_DEBUG") == 1)
        return;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

} // namespace

int main(int argc, char** argv) {
    installMessageFilter();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setDesktopFileName(QStringLiteral("quillmark"));
    // An accessory: no window of its own, so closing the panel must not quit.
    QApplication::setQuitOnLastWindowClosed(false);

    qm::SystemEventSources events(qm::NotificationCenter::defaultCenter(),
                                  qm::NotificationCenter::workspaceCenter());
    events.start();

    qm::TrayStatusBar statusBar;
    qm::AppDelegate::Services services{qm::Settings::shared(), qm::QtScheduler::instance(),
                                       statusBar, qm::NotificationCenter::defaultCenter(),
                                       qm::NotificationCenter::workspaceCenter()};
    services.installIfOpenedFromDiskImage = [] {
        return qm::Installer::installIfOpenedFromDiskImage();
    };
    services.registerInstance = [] {
        qm::SystemServices& system = qm::SystemServices::shared();
        system.runningApplications.registerCurrentApplication(
            qm::Bundle::main().identifier().value_or(QString()),
            [&system] { system.application.terminate(); });
    };
    auto delegate = std::make_shared<qm::AppDelegate>(std::move(services));

    QTimer::singleShot(0, &app, [delegate] { delegate->applicationDidFinishLaunching(); });
    return QApplication::exec();
}
