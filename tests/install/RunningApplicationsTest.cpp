/*
 * Checks how running copies find each other and ask one another to end, using bus names made of an
 * identifier, ".instance" and a process id. The first two tests work on names alone, within this
 * process: which ones are listed and which identifiers are refused. The last installs the built
 * program, starts it on the private bus, finds it by its identifier and ends it through the same
 * interface. The bus has to be up before a program is started, since the program takes the address
 * from its environment.
 */
#include "InstallFixture.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "platform/core/ApplicationInfo.h"
#include "platform/files/Bundle.h"
#include "platform/instances/DBusRunningApplications.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Sorted, so that a comparison does not depend on the order in which the bus lists its names.
QStringList addresses(const std::vector<RunningApplication>& applications) {
    QStringList list;
    for (const RunningApplication& application : applications)
        list.append(application.address);
    list.sort();
    return list;
}

} // namespace

TEST(RunningApplications, ListsTheInstancesOfOneIdentifierOnly) {
    test::PrivateBus bus{"DBUS_SESSION_BUS_ADDRESS"};
    ASSERT_TRUE(bus.isRunning());
    DBusRunningApplications running(bus.connection());
    ASSERT_TRUE(running.registerCurrentApplication(test::testIdentifier, [] {}));
    const qint64 pid = QCoreApplication::applicationPid();
    // For process 4242 this is "app.quillmark.test.Quillmark.instance4242".
    const QString self = test::testIdentifier + QStringLiteral(".instance") + QString::number(pid);
    EXPECT_EQ(running.currentApplication().address, self);

    QDBusConnection other = bus.connect();
    // Only the first name should be listed. The others have no number, letters in its place,
    // something after it, or belong to a longer or shorter identifier.
    for (const QString& name : {QStringLiteral("app.quillmark.test.Quillmark.instance77"),
                                QStringLiteral("app.quillmark.test.Quillmark.instanceX"),
                                QStringLiteral("app.quillmark.test.Quillmark.instance"),
                                QStringLiteral("app.quillmark.test.Quillmark.instance7.more"),
                                QStringLiteral("app.quillmark.test.QuillmarkPro.instance12"),
                                QStringLiteral("app.quillmark.test.instance13")})
        ASSERT_TRUE(other.registerService(name)) << name.toStdString();

    const auto found = running.runningApplications(test::testIdentifier);

    QStringList expected{QStringLiteral("app.quillmark.test.Quillmark.instance77"), self};
    // The order depends on this process's id: as text, instance4242 comes before instance77, but
    // instance9000 after it.
    expected.sort();
    EXPECT_EQ(addresses(found), expected);
    // The process comes from the bus, not from the name.
    for (const RunningApplication& application : found) {
        // This process owns both names, so the entry for instance77 must carry this process's id
        // and not 77. Both also equal the current application although their addresses differ.
        EXPECT_EQ(application.processIdentifier, pid);
        EXPECT_TRUE(application == running.currentApplication());
    }
}

TEST(RunningApplications, AnIdentifierThatCannotNameABusGivesNothing) {
    test::PrivateBus bus{"DBUS_SESSION_BUS_ADDRESS"};
    ASSERT_TRUE(bus.isRunning());
    bus.connect().registerService(QStringLiteral("app.instance5"));
    // Each breaks a D-Bus naming rule: empty, a space, a leading digit, an empty part, a trailing
    // dot, a slash, and excess length. The last has 254 characters, within the limit of 255 until
    // ".instance5" makes it 264.
    for (const QString& identifier :
         {QString(), QStringLiteral("app quillmark"), QStringLiteral("1app.quillmark"),
          QStringLiteral("app..quillmark"), QStringLiteral("app.quillmark."),
          QStringLiteral("app/x"), QStringLiteral("app.") + QString(250, u'q')}) {
        SCOPED_TRACE(identifier.toStdString());
        DBusRunningApplications running(bus.connection());
        EXPECT_TRUE(DBusRunningApplications::serviceName(identifier, 5).isEmpty());
        EXPECT_FALSE(running.registerCurrentApplication(identifier, [] {}));
        EXPECT_TRUE(running.runningApplications(identifier).empty());
    }
    // A single word is no valid bus name by itself, but the suffix supplies the second part that
    // D-Bus requires.
    EXPECT_EQ(DBusRunningApplications::serviceName(QStringLiteral("app"), 5),
              QStringLiteral("app.instance5"));
}

// The real program, installed as a bundle, on a private session bus.
TEST(RunningApplications, TheInstalledProgramCanBeFoundAndAskedToEnd) {
    QTemporaryDir prefix;
    QProcess install;
    // Installs only the bundle component of the finished build into a temporary prefix, so the
    // test runs the program as laid out for users.
    install.start(QStringLiteral(QM_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QM_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix.path(), QStringLiteral("--component"),
                   QStringLiteral("bundle")});
    ASSERT_TRUE(install.waitForFinished(60'000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const Bundle bundle = Bundle::at(prefix.path() + QStringLiteral("/Quillmark.app"));
    const auto identifier = ApplicationInfo::main().bundleIdentifier();
    ASSERT_TRUE(identifier);
    // The identifier in the installed bundle must be the one this test program reads from
    // ApplicationInfo, because the search below uses the latter.
    EXPECT_EQ(bundle.identifier(), identifier);
    ASSERT_TRUE(QFileInfo(bundle.executablePath()).isExecutable());

    test::PrivateBus bus{"DBUS_SESSION_BUS_ADDRESS"};
    ASSERT_TRUE(bus.isRunning());
    test::TempConfigHome config;
    QTemporaryDir data;
    // Set before the start, so the program inherits it and keeps its data out of the user's own
    // folder.
    test::ScopedEnv dataHome("XDG_DATA_HOME", data.path().toUtf8());
    DBusRunningApplications running(bus.connection());
    QProcess program;
    program.start(bundle.executablePath(), {});
    ASSERT_TRUE(program.waitForStarted(10'000));

    std::vector<RunningApplication> found;
    // Also stops when the program has exited, so an early end fails at the size check below
    // instead of using up the whole timeout.
    ASSERT_TRUE(test::waitUntil([&] {
        found = running.runningApplications(*identifier);
        return !found.empty() || program.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().processIdentifier, program.processId());

    running.terminate(found.front());

    // The result is kept so that a program ignoring the request can be killed before the
    // expectation reports it; otherwise it would outlive the check.
    const bool ended = program.waitForFinished(15'000);
    if (!ended)
        program.kill();
    EXPECT_TRUE(ended);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Collects the process after a kill; if it has already finished, this returns at once.
    program.waitForFinished(5'000);
}
