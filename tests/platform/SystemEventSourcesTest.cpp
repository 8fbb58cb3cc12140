// The Linux event sources against private buses: logind, timedated and a
// screensaver are played by objects on their own connections, speaking the
// real interfaces, and only their well-known names are believed.
#include "platform/events/SystemEventSources.h"

#include "Dates.h"
#include "PrivateBus.h"
#include "TempDir.h"
#include "VirtualScheduler.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TimeZoneSource.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qm;
using namespace Qt::StringLiterals;

namespace {

const QString sessionPrefix = QStringLiteral("/org/freedesktop/login1/session/");

// logind's manager: the session of a process (the caller is in `ownSession`, or
// in none), sessions by id, users by uid. Records what it was asked.
class FakeLogindManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // The default puts the caller in a session. Clearing it makes the lookup by process fail.
    QString ownSession = sessionPrefix + u"_31"_s;
    QMap<QString, QString> sessions; // id -> path
    QStringList calls;

public slots:
    QDBusObjectPath GetSessionByPID(uint pid) {
        calls << u"GetSessionByPID"_s;
        // sendErrorReply marks the reply as already handled, so Qt does not send the value
        // returned below. That value is still a valid object path, "/".
        if (ownSession.isEmpty())
            sendErrorReply(u"org.freedesktop.login1.NoSessionForPID"_s,
                           u"PID %1 does not belong to any known session"_s.arg(pid));
        return QDBusObjectPath(ownSession.isEmpty() ? u"/"_s : ownSession);
    }
    QDBusObjectPath GetSession(const QString& id) {
        // The id is recorded with the call, so a test can tell which session was asked for as well
        // as when.
        calls << u"GetSession "_s + id;
        if (!sessions.contains(id))
            sendErrorReply(u"org.freedesktop.login1.NoSuchSession"_s,
                           u"No session '%1' known"_s.arg(id));
        return QDBusObjectPath(sessions.value(id, u"/"_s));
    }
    // The path is built from the uid in the same form under which FakeLogind registers its user
    // object, so for this process's uid the caller is led to that object.
    QDBusObjectPath GetUser(uint uid) {
        calls << u"GetUser"_s;
        return QDBusObjectPath(u"/org/freedesktop/login1/user/_%1"_s.arg(uid));
    }
};

// A logind user object, answering only Properties.Get for its Display: an (so)
// pair, ("", "/") when the user has no display session.
class FakeLogindUser : public QDBusVirtualObject {
public:
    QString displayId;
    QString displayPath = u"/"_s;
    // Points at the manager's list, so calls to both objects land in one sequence and their order
    // can be compared. It must be set before the first matching message, which writes through it.
    QStringList* calls = nullptr;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        // Interface, member and both arguments must match. For anything else, false leaves the
        // message unhandled and nothing is recorded.
        if (m.interface() != u"org.freedesktop.DBus.Properties" || m.member() != u"Get" ||
            m.arguments() != QVariantList{u"org.freedesktop.login1.User"_s, u"Display"_s})
            return false;
        *calls << u"Get Display"_s;
        // The structure is marshalled by hand to get the (so) signature. It is then wrapped in a
        // QDBusVariant because Properties.Get returns a variant, not the bare value.
        QDBusArgument pair;
        pair.beginStructure();
        pair << displayId << QDBusObjectPath(displayPath);
        pair.endStructure();
        return bus.send(
            m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(pair)))));
    }
};

// Owns logind's name on the private system bus while it lives.
struct FakeLogind {
    QDBusConnection bus;
    FakeLogindManager manager;
    FakeLogindUser user;
    bool registered = false;

    explicit FakeLogind(const test::PrivateBus& systemBus) : bus(systemBus.connect()) {
        // Comes before registration, since the user object can be called as soon as it is on the
        // bus.
        user.calls = &manager.calls;
        // The chain stops at the first failure, and the name is claimed last: a client that sees
        // the name owned finds both objects already there. Tests assert on the result before they
        // rely on the fake.
        registered = bus.registerObject(u"/org/freedesktop/login1"_s, &manager,
                                        QDBusConnection::ExportAllSlots) &&
                     bus.registerVirtualObject(
                         u"/org/freedesktop/login1/user/_%1"_s.arg(::getuid()), &user) &&
                     bus.registerService(u"org.freedesktop.login1"_s);
    }
    // Runs while the manager and the user are still alive, as members are destroyed after this
    // body. Releasing the name first means that clients lose the service before its objects go.
    ~FakeLogind() {
        bus.unregisterService(u"org.freedesktop.login1"_s);
        bus.unregisterObject(u"/org/freedesktop/login1"_s);
        bus.unregisterObject(u"/org/freedesktop/login1/user/_%1"_s.arg(::getuid()));
    }
};

// Lets the event loop run for a while, for signals that must not arrive.
void settle(int ms) {
    // The condition is never true, so the wait lasts its full time. Each use adds that much to the
    // test run.
    test::waitFor([] { return false; }, std::chrono::milliseconds(ms));
}

// The signal goes out on the given connection, and the bus stamps it with that connection's unique
// name. This is how one helper plays both the real service and the impostor.
void emitSignal(QDBusConnection& bus, const char* path, const char* interface, const char* name,
                const QVariantList& args) {
    auto msg = QDBusMessage::createSignal(QString::fromLatin1(path), QString::fromLatin1(interface),
                                          QString::fromLatin1(name));
    msg.setArguments(args);
    bus.send(msg);
}

// Builds the three arguments of the standard PropertiesChanged signal: the interface, the new
// values by name, and the names of properties that changed without their value being sent.
QVariantList propertiesChanged(const char* interface, const QVariantMap& changed,
                               const QStringList& invalidated = {}) {
    return {QString::fromLatin1(interface), changed, invalidated};
}

} // namespace

// Shares two private buses between all tests, while the scheduler, the notification centers and
// the counts are fresh for each one. A test starts the event sources on these, sends signals from
// fake services, and reads from the counts what was posted.
class SystemEventSourcesTest : public ::testing::Test {
protected:
    static inline test::PrivateBus* systemBus = nullptr;
    static inline test::PrivateBus* sessionBus = nullptr;

    // One pair for the whole program, every suite: Qt connects to each bus only once.
    static void SetUpTestSuite() {
        // GoogleTest calls this once for each suite, and SessionLookup inherits it. Without the
        // check the second suite would replace buses to which Qt is already connected.
        if (systemBus)
            return;
        systemBus = new test::PrivateBus("DBUS_SYSTEM_BUS_ADDRESS");
        sessionBus = new test::PrivateBus("DBUS_SESSION_BUS_ADDRESS");
    }

public:
    // Public so that the registration at namespace scope can name it; being nested, it may still
    // reach the protected pointers. Its TearDown runs once, after the last suite. If no suite was
    // set up the pointers are null and the deletes do nothing.
    struct Buses : ::testing::Environment {
        void TearDown() override {
            delete systemBus;
            delete sessionBus;
        }
    };

protected:
    // Virtual time does not follow real time, so however long a test waits for the bus, no
    // midnight comes by itself.
    VirtualScheduler scheduler{Date(1'800'000'000)};
    NotificationCenter defaults, workspace;
    // Reading a notification that was never posted through operator[] adds an entry of 0, so tests
    // can compare without checking for presence.
    std::map<Notification, int> counts;
    // Declared last and so destroyed first, before the counts and the centers that the observers
    // use.
    std::vector<AnyCancellable> handles;

    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on without a bus.
        ASSERT_FALSE(systemBus->address().isEmpty()) << "dbus-daemon did not start";
        // Each notification is observed on one center only: these three on the default center, the
        // next three on the workspace one. If posted to the other center it would not be counted.
        for (auto n : {Notification::calendarDayChanged, Notification::systemClockDidChange,
                       Notification::systemTimeZoneDidChange})
            handles.push_back(defaults.addObserver(n, [this, n] { ++counts[n]; }));
        for (auto n : {Notification::screensDidWake, Notification::sessionDidBecomeActive,
                       Notification::didWake})
            handles.push_back(workspace.addObserver(n, [this, n] { ++counts[n]; }));
    }
};

// Initialised before main, which is early enough for RUN_ALL_TESTS to know the environment.
// GoogleTest owns the object from then on, so it must not be deleted here.
[[maybe_unused]] const auto* const buses =
    ::testing::AddGlobalTestEnvironment(new SystemEventSourcesTest::Buses);

TEST_F(SystemEventSourcesTest, TurnsSystemSignalsIntoNotificationsAndIgnoresImpostors) {
    FakeLogind fakeLogind(*systemBus);
    QDBusConnection& logind = fakeLogind.bus;
    QDBusConnection timedated = systemBus->connect(QStringLiteral("fake-timedated"));
    QDBusConnection impostor = systemBus->connect(QStringLiteral("impostor"));
    // The screensaver lives on the session bus, unlike logind and timedated, which are on the
    // system bus.
    QDBusConnection saver = sessionBus->connect(QStringLiteral("fake-saver"));
    ASSERT_TRUE(fakeLogind.registered);
    ASSERT_TRUE(timedated.registerService(QStringLiteral("org.freedesktop.timedate1")));
    ASSERT_TRUE(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    SystemEventSources sources(scheduler, defaults, workspace);
    sources.start();
    // Let the session lookup come back before the session's signals are sent, then
    // make a round trip on each bus: past it, the bus has our match rules.
    ASSERT_TRUE(test::waitFor([&] { return !sources.sessionPath().isEmpty(); }));
    // The answer is not used. What matters is that the call blocks until the bus has replied, and
    // the bus handles one connection's messages in order.
    QDBusConnection::systemBus().interface()->serviceOwner(u"org.freedesktop.login1"_s);
    QDBusConnection::sessionBus().interface()->serviceOwner(u"org.freedesktop.ScreenSaver"_s);

    // Going to sleep is not waking; waking is.
    emitSignal(logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
               "PrepareForSleep", {true});
    // The argument tells the two moments apart: true is sent before sleep, false after it. Only
    // the second may raise the count, and the check at the end of the test would show a 2 if both
    // did.
    emitSignal(logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
               "PrepareForSleep", {false});
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::didWake] == 1; }));

    emitSignal(logind, "/org/freedesktop/login1/session/_31", "org.freedesktop.login1.Session",
               "Unlock", {});
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::sessionDidBecomeActive] == 1; }));
    // Besides Unlock, the session's Active property is heard. It goes to false and back to true,
    // and the return to true takes the count from 1 to 2.
    emitSignal(
        logind, "/org/freedesktop/login1/session/_31", "org.freedesktop.DBus.Properties",
        "PropertiesChanged",
        propertiesChanged("org.freedesktop.login1.Session", {{QStringLiteral("Active"), false}}));
    emitSignal(
        logind, "/org/freedesktop/login1/session/_31", "org.freedesktop.DBus.Properties",
        "PropertiesChanged",
        propertiesChanged("org.freedesktop.login1.Session", {{QStringLiteral("Active"), true}}));
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::sessionDidBecomeActive] == 2; }));

    // Here the new zone arrives as a value. The impostor below uses the other form, where Timezone
    // is only named as invalidated.
    emitSignal(timedated, "/org/freedesktop/timedate1", "org.freedesktop.DBus.Properties",
               "PropertiesChanged",
               propertiesChanged("org.freedesktop.timedate1",
                                 {{QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo")}}));
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::systemTimeZoneDidChange] == 1; }));

    emitSignal(saver, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
               "ActiveChanged", {true});
    // The screensaver going off is what counts as the screens waking; its start, sent just before,
    // must not count.
    emitSignal(saver, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
               "ActiveChanged", {false});
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::screensDidWake] == 1; }));

    // The same signals from a peer that does not own the service's name change nothing.
    emitSignal(impostor, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
               "PrepareForSleep", {false});
    emitSignal(impostor, "/org/freedesktop/timedate1", "org.freedesktop.DBus.Properties",
               "PropertiesChanged",
               propertiesChanged("org.freedesktop.timedate1", {}, {QStringLiteral("Timezone")}));
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // before the counts are compared with their earlier values.
    settle(300);
    EXPECT_EQ(counts[Notification::didWake], 1);
    EXPECT_EQ(counts[Notification::systemTimeZoneDidChange], 1);
    EXPECT_EQ(counts[Notification::screensDidWake], 1);
}

// One situation for the session lookup and its expected outcome: which session is followed, and
// the exact questions logind gets on the way. The second part catches a lookup that finds the
// right session but asks too much or in the wrong order.
struct SessionCase {
    const char* name;
    bool inSession; // GetSessionByPID finds this process's own session
    // nullopt means the variable is absent, while an empty array means it is set to nothing. Both
    // are tried.
    std::optional<QByteArray> xdgSessionId;
    QStringList knownSessions; // ids GetSession knows, each at sessionPrefix + id
    QString display;           // the user's display session, "/" for none
    QString followed;          // the session heard, empty for none
    QStringList calls;         // what logind is asked, in order
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionLookup : public SystemEventSourcesTest,
                      public ::testing::WithParamInterface<SessionCase> {};

// A program that the user's service manager started belongs to no session: it
// still hears its user's session unlock.
TEST_P(SessionLookup, FollowsTheFirstSessionFound) {
    const auto& c = GetParam();
    FakeLogind logind(*systemBus);
    ASSERT_TRUE(logind.registered);
    // Makes GetSessionByPID answer with an error, as for a process outside any session.
    if (!c.inSession)
        logind.manager.ownSession.clear();
    for (const auto& id : c.knownSessions)
        logind.manager.sessions.insert(id, sessionPrefix + id);
    // The id stays "7" even in cases whose display path is "/". The lookup must therefore take the
    // path, not an empty id, as the sign that there is no display session.
    logind.user.displayId = u"7"_s;
    logind.user.displayPath = c.display;
    // Set first and then removed again for nullopt, so the environment is settled before start()
    // begins the lookup.
    test::ScopedEnv sessionId("XDG_SESSION_ID", c.xdgSessionId.value_or(QByteArray()));
    if (!c.xdgSessionId)
        qunsetenv("XDG_SESSION_ID");

    SystemEventSources sources(scheduler, defaults, workspace);
    sources.start();
    // Waits for at least the expected number of calls. The exact comparisons below then fail on
    // any extra or misplaced one.
    ASSERT_TRUE(test::waitFor([&] { return logind.manager.calls.size() >= c.calls.size(); }));
    if (c.followed.isEmpty()) {
        // Gives the last error reply time to arrive, and a further unwanted call time to show up,
        // before checking that no session was chosen.
        settle(200);
        EXPECT_EQ(sources.sessionPath(), QString());
        EXPECT_EQ(logind.manager.calls, c.calls);
        return;
    }
    // Needs its own wait: logind records a call when it receives it, which is before the reply
    // reaches the event sources and sets the path.
    ASSERT_TRUE(test::waitFor([&] { return !sources.sessionPath().isEmpty(); }));
    EXPECT_EQ(sources.sessionPath(), c.followed);
    EXPECT_EQ(logind.manager.calls, c.calls);

    // Another blocking round trip, so that the match rule for the session just found is on the bus
    // before Unlock is sent.
    QDBusConnection::systemBus().interface()->serviceOwner(u"org.freedesktop.login1"_s);
    const QByteArray path = c.followed.toUtf8();
    emitSignal(logind.bus, path.constData(), "org.freedesktop.login1.Session", "Unlock", {});
    EXPECT_TRUE(test::waitFor([&] { return counts[Notification::sessionDidBecomeActive] == 1; }));
}

// The opening and the middle part of the expected call lists. The cases join them in lookup order:
// with an unknown id the list is GetSessionByPID, GetSession gone, GetUser, Get Display.
const QStringList byProcess{u"GetSessionByPID"_s};
const QStringList byDisplay{u"GetUser"_s, u"Get Display"_s};

// Each case takes away more of the earlier answers, which fixes the order: the process's own
// session, XDG_SESSION_ID, the user's display session, then the id "auto". In the first case all
// but the last would give an answer, yet only one call is expected. In the last case the variable
// is set but empty, and no GetSession is expected for it. The lambda's names become part of the
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SystemEvents, SessionLookup,
    ::testing::Values(SessionCase{"OwnSessionFirst",
                                  true,
                                  "c2",
                                  {u"c2"_s},
                                  sessionPrefix + u"_37"_s,
                                  sessionPrefix + u"_31"_s,
                                  byProcess},
                      SessionCase{"ThenTheOneXdgSessionIdNames",
                                  false,
                                  "c2",
                                  {u"c2"_s},
                                  sessionPrefix + u"_37"_s,
                                  sessionPrefix + u"c2"_s,
                                  byProcess + QStringList{u"GetSession c2"_s}},
                      SessionCase{"ThenTheUsersDisplaySession",
                                  false,
                                  std::nullopt,
                                  {},
                                  sessionPrefix + u"_37"_s,
                                  sessionPrefix + u"_37"_s,
                                  byProcess + byDisplay},
                      SessionCase{"AnUnknownXdgSessionIdFallsThrough",
                                  false,
                                  "gone",
                                  {},
                                  sessionPrefix + u"_37"_s,
                                  sessionPrefix + u"_37"_s,
                                  byProcess + QStringList{u"GetSession gone"_s} + byDisplay},
                      SessionCase{"LastLogindsOwnChoice",
                                  false,
                                  std::nullopt,
                                  {u"auto"_s},
                                  u"/"_s,
                                  sessionPrefix + u"auto"_s,
                                  byProcess + byDisplay + QStringList{u"GetSession auto"_s}},
                      SessionCase{"NoneAtAll",
                                  false,
                                  "",
                                  {},
                                  u"/"_s,
                                  QString(),
                                  byProcess + byDisplay + QStringList{u"GetSession auto"_s}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SystemEventSourcesTest, ReplacingTheLocaltimeLinkReportsANewZone) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("localtime"));
    // The link's target need not be opened to tell the zone: its path ends in the zone's id.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"), link));
    // Points the zone lookup at the temporary folder, so the test can change "the system's" zone
    // without touching /etc.
    TimeZoneSource::setSystemPaths(link, dir.filePath(QStringLiteral("timezone")));
    test::ScopedEnv noTz("TZ", "");
    // TZ is removed altogether rather than left empty, so that the zone comes from the link.
    qunsetenv("TZ");
    {
        // The inner scope destroys the sources before the system paths are put back and the folder
        // is deleted, so neither can reach them as a change.
        SystemEventSources sources(scheduler, defaults, workspace);
        sources.start();
        // As timedatectl does it: a new link renamed over the old one.
        const QString next = dir.filePath(QStringLiteral("localtime.new"));
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), next));
        // rename replaces the old link in one step, so there is no moment without a localtime
        // link. The watcher has to notice a new entry in the folder, not a write to the old file.
        ASSERT_EQ(
            ::rename(QFile::encodeName(next).constData(), QFile::encodeName(link).constData()), 0);
        EXPECT_TRUE(
            test::waitFor([&] { return counts[Notification::systemTimeZoneDidChange] == 1; }));
        EXPECT_EQ(TimeZoneSource::currentId(), "Asia/Tokyo");
        // Touching the folder without changing the zone is not a change.
        QFile other(dir.filePath(QStringLiteral("unrelated")));
        // Creating this file alters the same folder, but the zone is still Asia/Tokyo, so the
        // count has to stay at 1.
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.close();
        settle(300);
        EXPECT_EQ(counts[Notification::systemTimeZoneDidChange], 1);
    }
    // The paths are static state that outlives this test, and the temporary folder is about to go.
    TimeZoneSource::setSystemPaths(QStringLiteral("/etc/localtime"),
                                   QStringLiteral("/etc/timezone"));
}

TEST_F(SystemEventSourcesTest, EveryMidnightPostsADayChange) {
    test::ScopedEnv tz("TZ", "Europe/Berlin");
    // A scheduler of its own, started 30 s before midnight in Berlin on the eve of the change to
    // summer time.
    VirtualScheduler virtualTime(test::localDate("Europe/Berlin", 2026, 3, 28, 23, 59, 30));
    SystemEventSources sources(virtualTime, defaults, workspace);
    sources.start();
    // 29 s lead to 23:59:59, where nothing may be posted yet; the next second is midnight.
    virtualTime.advance(29);
    EXPECT_EQ(counts[Notification::calendarDayChanged], 0);
    virtualTime.advance(1);
    EXPECT_EQ(counts[Notification::calendarDayChanged], 1);
    // The next day has 23 hours: the clocks go forward.
    virtualTime.advance(23 * 3600 - 1);
    // 82,799 s after midnight it is 23:59:59 on the 29th, because 02:00 jumped to 03:00. A timer
    // that simply added 24 hours would come an hour late and miss the second post below.
    EXPECT_EQ(counts[Notification::calendarDayChanged], 1);
    virtualTime.advance(1);
    EXPECT_EQ(counts[Notification::calendarDayChanged], 2);
}

// No fake service is registered here, so the sources find nobody to answer on either bus. Starting
// must still return, and failed lookups must not be taken for events.
TEST_F(SystemEventSourcesTest, MissingServicesMeanNoNotificationsAndNoHang) {
    SystemEventSources sources(scheduler, defaults, workspace);
    sources.start();
    settle(200);
    int total = 0;
    // Sums over all kinds, so a stray post of any observed notification fails the test. An empty
    // map gives 0.
    for (const auto& [name, n] : counts)
        total += n;
    EXPECT_EQ(total, 0);
}

#include "SystemEventSourcesTest.moc"
