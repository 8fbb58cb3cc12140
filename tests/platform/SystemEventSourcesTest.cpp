// The Linux event sources against private buses: logind, timedated and a
// screensaver are played by objects on their own connections, speaking the
// real interfaces, and only their well-known names are believed.
#include "SystemEventSources.h"

#include "NotificationCenter.h"
#include "PrivateBus.h"
#include "TempDir.h"
#include "TimeZoneSource.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qm;

namespace {

class FakeLogindManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    QDBusObjectPath GetSessionByPID(uint) {
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_31"));
    }
};

// Lets the event loop run for a while, for signals that must not arrive.
void settle(int ms) {
    test::waitFor([] { return false; }, std::chrono::milliseconds(ms));
}

void emitSignal(QDBusConnection& bus, const char* path, const char* interface, const char* name,
                const QVariantList& args) {
    auto msg = QDBusMessage::createSignal(QString::fromLatin1(path), QString::fromLatin1(interface),
                                          QString::fromLatin1(name));
    msg.setArguments(args);
    bus.send(msg);
}

QVariantList propertiesChanged(const char* interface, const QVariantMap& changed,
                               const QStringList& invalidated = {}) {
    return {QString::fromLatin1(interface), changed, invalidated};
}

} // namespace

class SystemEventSourcesTest : public ::testing::Test {
protected:
    static inline test::PrivateBus* systemBus = nullptr;
    static inline test::PrivateBus* sessionBus = nullptr;

    static void SetUpTestSuite() {
        systemBus = new test::PrivateBus("DBUS_SYSTEM_BUS_ADDRESS");
        sessionBus = new test::PrivateBus("DBUS_SESSION_BUS_ADDRESS");
    }
    static void TearDownTestSuite() {
        delete systemBus;
        delete sessionBus;
    }

    NotificationCenter defaults, workspace;
    std::map<Notification, int> counts;
    std::vector<AnyCancellable> handles;

    void SetUp() override {
        ASSERT_FALSE(systemBus->address().isEmpty()) << "dbus-daemon did not start";
        for (auto n : {Notification::calendarDayChanged, Notification::systemClockDidChange,
                       Notification::systemTimeZoneDidChange})
            handles.push_back(defaults.addObserver(n, [this, n] { ++counts[n]; }));
        for (auto n : {Notification::screensDidWake, Notification::sessionDidBecomeActive,
                       Notification::didWake})
            handles.push_back(workspace.addObserver(n, [this, n] { ++counts[n]; }));
    }
};

TEST_F(SystemEventSourcesTest, TurnsSystemSignalsIntoNotificationsAndIgnoresImpostors) {
    QDBusConnection logind = systemBus->connect(QStringLiteral("fake-logind"));
    QDBusConnection timedated = systemBus->connect(QStringLiteral("fake-timedated"));
    QDBusConnection impostor = systemBus->connect(QStringLiteral("impostor"));
    QDBusConnection saver = sessionBus->connect(QStringLiteral("fake-saver"));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(timedated.registerService(QStringLiteral("org.freedesktop.timedate1")));
    ASSERT_TRUE(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    FakeLogindManager manager;
    ASSERT_TRUE(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                      QDBusConnection::ExportAllSlots));

    SystemEventSources sources(defaults, workspace);
    sources.start();
    // Let the session lookup come back before the session's signals are sent.
    QDBusConnection::systemBus().interface()->serviceOwner(
        QStringLiteral("org.freedesktop.login1"));
    settle(400);

    // Going to sleep is not waking; waking is.
    emitSignal(logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
               "PrepareForSleep", {true});
    emitSignal(logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
               "PrepareForSleep", {false});
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::didWake] == 1; }));

    emitSignal(logind, "/org/freedesktop/login1/session/_31", "org.freedesktop.login1.Session",
               "Unlock", {});
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::sessionDidBecomeActive] == 1; }));
    emitSignal(
        logind, "/org/freedesktop/login1/session/_31", "org.freedesktop.DBus.Properties",
        "PropertiesChanged",
        propertiesChanged("org.freedesktop.login1.Session", {{QStringLiteral("Active"), false}}));
    emitSignal(
        logind, "/org/freedesktop/login1/session/_31", "org.freedesktop.DBus.Properties",
        "PropertiesChanged",
        propertiesChanged("org.freedesktop.login1.Session", {{QStringLiteral("Active"), true}}));
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::sessionDidBecomeActive] == 2; }));

    emitSignal(timedated, "/org/freedesktop/timedate1", "org.freedesktop.DBus.Properties",
               "PropertiesChanged",
               propertiesChanged("org.freedesktop.timedate1",
                                 {{QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo")}}));
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::systemTimeZoneDidChange] == 1; }));

    emitSignal(saver, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
               "ActiveChanged", {true});
    emitSignal(saver, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
               "ActiveChanged", {false});
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::screensDidWake] == 1; }));

    // The same signals from a peer that does not own the service's name change nothing.
    emitSignal(impostor, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
               "PrepareForSleep", {false});
    emitSignal(impostor, "/org/freedesktop/timedate1", "org.freedesktop.DBus.Properties",
               "PropertiesChanged",
               propertiesChanged("org.freedesktop.timedate1", {}, {QStringLiteral("Timezone")}));
    settle(300);
    EXPECT_EQ(counts[Notification::didWake], 1);
    EXPECT_EQ(counts[Notification::systemTimeZoneDidChange], 1);
    EXPECT_EQ(counts[Notification::screensDidWake], 1);
}

TEST_F(SystemEventSourcesTest, ReplacingTheLocaltimeLinkReportsANewZone) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("localtime"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"), link));
    TimeZoneSource::setSystemPaths(link, dir.filePath(QStringLiteral("timezone")));
    test::ScopedEnv noTz("TZ", "");
    qunsetenv("TZ");
    {
        SystemEventSources sources(defaults, workspace);
        sources.start();
        // As timedatectl does it: a new link renamed over the old one.
        const QString next = dir.filePath(QStringLiteral("localtime.new"));
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), next));
        ASSERT_EQ(
            ::rename(QFile::encodeName(next).constData(), QFile::encodeName(link).constData()), 0);
        EXPECT_TRUE(
            test::waitFor([&] { return counts[Notification::systemTimeZoneDidChange] == 1; }));
        EXPECT_EQ(TimeZoneSource::currentId(), "Asia/Tokyo");
        // Touching the folder without changing the zone is not a change.
        QFile other(dir.filePath(QStringLiteral("unrelated")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.close();
        settle(300);
        EXPECT_EQ(counts[Notification::systemTimeZoneDidChange], 1);
    }
    TimeZoneSource::setSystemPaths(QStringLiteral("/etc/localtime"),
                                   QStringLiteral("/etc/timezone"));
}

TEST_F(SystemEventSourcesTest, MissingServicesMeanNoNotificationsAndNoHang) {
    SystemEventSources sources(defaults, workspace);
    sources.start();
    settle(200);
    int total = 0;
    for (const auto& [name, n] : counts)
        total += n;
    EXPECT_EQ(total, 0);
}

#include "SystemEventSourcesTest.moc"
