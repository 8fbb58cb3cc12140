#include "platform/events/SystemEventSources.h"

#include "platform/core/Calendar.h"
#include "platform/core/Clock.h"
#include "platform/core/TimeZoneSource.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <unistd.h>

namespace qm {
namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString login1Session = QStringLiteral("org.freedesktop.login1.Session");
const QString login1User = QStringLiteral("org.freedesktop.login1.User");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString propertiesChanged = QStringLiteral("PropertiesChanged");

struct ScreenSaver {
    const char* service;
    const char* path;
    const char* interface;
};
// Session-bus screensavers that announce ActiveChanged(bool).
constexpr ScreenSaver screenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
    {"org.xfce.ScreenSaver", "/org/xfce/ScreenSaver", "org.xfce.ScreenSaver"},
    {"org.mate.ScreenSaver", "/org/mate/ScreenSaver", "org.mate.ScreenSaver"},
    {"org.cinnamon.ScreenSaver", "/org/cinnamon/ScreenSaver", "org.cinnamon.ScreenSaver"},
};

QDBusMessage managerCall(const QString& method, const QVariant& argument) {
    auto call = QDBusMessage::createMethodCall(login1Service, login1Path, login1Manager, method);
    call << argument;
    return call;
}

// The object path a logind method answered with; empty for an error.
QString objectPathIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    return qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
}

// The session path of a User's Display property, an (so) pair; "/" for none.
QString displaySessionIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const auto pair = qvariant_cast<QDBusArgument>(value);
    if (pair.currentSignature() != u"(so)")
        return {};
    QString id;
    QDBusObjectPath path;
    pair.beginStructure();
    pair >> id >> path;
    pair.endStructure();
    return path.path();
}

} // namespace

SystemEventSources::SystemEventSources(NotificationCenter& defaultCenter,
                                       NotificationCenter& workspaceCenter, QObject* parent)
    : QObject(parent), default_(defaultCenter), workspace_(workspaceCenter) {}

SystemEventSources::~SystemEventSources() = default;

void SystemEventSources::start() {
    clockWatcher_ = std::make_unique<ClockSetWatcher>([this] {
        default_.post(Notification::systemClockDidChange);
        armDayTimer();
    });
    armDayTimer();
    watchLocaltime();

    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        system.connect(login1Service, login1Path, login1Manager, QStringLiteral("PrepareForSleep"),
                       this, SLOT(onPrepareForSleep(bool)));
        system.connect(QStringLiteral("org.freedesktop.timedate1"),
                       QStringLiteral("/org/freedesktop/timedate1"), propertiesInterface,
                       propertiesChanged, this,
                       SLOT(onTimedatePropertiesChanged(QString, QVariantMap, QStringList)));
        lookUpSession(SessionLookup::byProcess);
    }

    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        for (const auto& s : screenSavers)
            session.connect(QString::fromLatin1(s.service), QString::fromLatin1(s.path),
                            QString::fromLatin1(s.interface), QStringLiteral("ActiveChanged"), this,
                            SLOT(onScreenSaverActiveChanged(bool)));
    }
}

void SystemEventSources::askLogind(const QDBusMessage& call,
                                   std::function<void(const QDBusMessage&)> done) {
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* w) {
                done(w->reply());
                w->deleteLater();
            });
}

void SystemEventSources::lookUpSession(SessionLookup step) {
    // The next way to find a session, unless this one found it.
    const auto orNext = [this, step](const QString& path) {
        if (!path.isEmpty() && path != u"/")
            followSession(path);
        else if (step != SessionLookup::automatic)
            lookUpSession(static_cast<SessionLookup>(static_cast<int>(step) + 1));
    };
    switch (step) {
    case SessionLookup::byProcess:
        askLogind(managerCall(QStringLiteral("GetSessionByPID"),
                              QVariant::fromValue(static_cast<uint>(::getpid()))),
                  [orNext](const QDBusMessage& reply) { orNext(objectPathIn(reply)); });
        return;
    case SessionLookup::byEnvironment: {
        const QString id = qEnvironmentVariable("XDG_SESSION_ID");
        if (id.isEmpty())
            return orNext({});
        askLogind(managerCall(QStringLiteral("GetSession"), id),
                  [orNext](const QDBusMessage& reply) { orNext(objectPathIn(reply)); });
        return;
    }
    case SessionLookup::userDisplay:
        askLogind(managerCall(QStringLiteral("GetUser"),
                              QVariant::fromValue(static_cast<uint>(::getuid()))),
                  [this, orNext](const QDBusMessage& reply) {
                      const QString user = objectPathIn(reply);
                      if (user.isEmpty())
                          return orNext({});
                      auto get = QDBusMessage::createMethodCall(
                          login1Service, user, propertiesInterface, QStringLiteral("Get"));
                      get << login1User << QStringLiteral("Display");
                      askLogind(get,
                                [orNext](const QDBusMessage& r) { orNext(displaySessionIn(r)); });
                  });
        return;
    case SessionLookup::automatic:
        askLogind(managerCall(QStringLiteral("GetSession"), QStringLiteral("auto")),
                  [orNext](const QDBusMessage& reply) { orNext(objectPathIn(reply)); });
        return;
    }
}

void SystemEventSources::followSession(const QString& sessionPath) {
    sessionPath_ = sessionPath;
    QDBusConnection system = QDBusConnection::systemBus();
    system.connect(login1Service, sessionPath, login1Session, QStringLiteral("Unlock"), this,
                   SLOT(onSessionUnlock()));
    system.connect(login1Service, sessionPath, propertiesInterface, propertiesChanged, this,
                   SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void SystemEventSources::armDayTimer() {
    // A wall-clock timer at the next midnight; it re-arms itself for the one after.
    const Calendar calendar = Calendar::current();
    const Date today = calendar.startOfDay(SystemClock::instance().now());
    const auto next = calendar.dateByAddingDays(1, today);
    dayTimer_.reset();
    if (!next)
        return;
    dayTimer_ = std::make_unique<WallClockTimer>(*next, [this] {
        default_.post(Notification::calendarDayChanged);
        armDayTimer();
    });
}

void SystemEventSources::watchLocaltime() {
    zoneId_ = TimeZoneSource::currentId();
    const QString path = TimeZoneSource::localtimePath();
    fileWatcher_ = new QFileSystemWatcher(this);
    // The link is usually replaced, not edited: watch the folder, and the file for in-place edits.
    fileWatcher_->addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        fileWatcher_->addPath(path);
    connect(fileWatcher_, &QFileSystemWatcher::directoryChanged, this,
            [this] { onLocaltimeChanged(); });
    connect(fileWatcher_, &QFileSystemWatcher::fileChanged, this, [this] { onLocaltimeChanged(); });
}

void SystemEventSources::onLocaltimeChanged() {
    const QString path = TimeZoneSource::localtimePath();
    if (QFileInfo::exists(path) && !fileWatcher_->files().contains(path))
        fileWatcher_->addPath(path);
    if (TimeZoneSource::currentId() != zoneId_)
        timeZoneChanged();
}

void SystemEventSources::timeZoneChanged() {
    zoneId_ = TimeZoneSource::currentId();
    default_.post(Notification::systemTimeZoneDidChange);
    armDayTimer();
}

void SystemEventSources::onTimedatePropertiesChanged(const QString&, const QVariantMap& changed,
                                                     const QStringList& invalidated) {
    const QString key = QStringLiteral("Timezone");
    if (changed.contains(key) || invalidated.contains(key))
        timeZoneChanged();
}

void SystemEventSources::onPrepareForSleep(bool start) {
    if (!start) {
        workspace_.post(Notification::didWake);
        armDayTimer();
    }
}

void SystemEventSources::onSessionUnlock() {
    workspace_.post(Notification::sessionDidBecomeActive);
}

void SystemEventSources::onSessionPropertiesChanged(const QString& interface,
                                                    const QVariantMap& changed,
                                                    const QStringList&) {
    if (interface == login1Session && changed.value(QStringLiteral("Active")).toBool())
        workspace_.post(Notification::sessionDidBecomeActive);
}

void SystemEventSources::onScreenSaverActiveChanged(bool active) {
    if (!active)
        workspace_.post(Notification::screensDidWake);
}

} // namespace qm
