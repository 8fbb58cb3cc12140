// Stands in for a running copy of the program in tests: registers as an instance of
// the bundle it runs from and ends when asked. Reports into $QM_HELPER_REPORT_DIR:
// <pid>.started holds its bundle path and whether it registered; <pid>.quit appears
// when it was asked to end.
#include "platform/files/Bundle.h"
#include "platform/instances/DBusRunningApplications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSaveFile>
#include <QTimer>

namespace {

void report(const QString& name, const QByteArray& content) {
    const QString folder = qEnvironmentVariable("QM_HELPER_REPORT_DIR");
    if (folder.isEmpty())
        return;
    QSaveFile file(folder + u'/' + QString::number(QCoreApplication::applicationPid()) + name);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
        file.commit();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qm::Bundle bundle = qm::Bundle::main();
    qm::DBusRunningApplications instances(QDBusConnection::sessionBus());
    const bool registered =
        instances.registerCurrentApplication(bundle.identifier().value_or(QString()), [&app] {
            report(QStringLiteral(".quit"), {});
            app.quit();
        });
    report(QStringLiteral(".started"),
           bundle.path().toUtf8() + (registered ? "\nregistered" : "\nunregistered"));
    if (!registered)
        return 1;
    // Never outlives a test run, whatever happens to the test.
    QTimer::singleShot(60'000, &app, [&app] { app.exit(3); });
    return QCoreApplication::exec();
}
