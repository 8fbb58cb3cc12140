/*
 * Turns system events into notifications: clock, time zone and day changes go to default_, while
 * wake, session and screensaver changes go to workspace_. start() sets up the clock watcher, the
 * midnight timer and the zone file watches, then adds D-Bus proxies for each bus that is
 * connected. The logind session is found by a chain of asynchronous questions, each asked only
 * when the one before gave no path. Clock changes, zone changes and wake-ups all re-arm the day
 * timer, since each can alter when the next local midnight is due.
 */
#include "platform/events/SystemEventSources.h"

#include "platform/core/Calendar.h"
#include "platform/core/TimeZoneSource.h"
#include "platform/events/dbus/login1.h"
#include "platform/events/dbus/properties.h"
#include "platform/events/dbus/screensaver.h"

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

using Login1Manager = OrgFreedesktopLogin1ManagerInterface;
using Login1Session = OrgFreedesktopLogin1SessionInterface;
using Properties = OrgFreedesktopDBusPropertiesInterface;

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1User = QStringLiteral("org.freedesktop.login1.User");

// Has `slot` hear the ActiveChanged(bool) of one screensaver; the proxy is the receiver's child.
template <typename Proxy, typename Receiver>
void followScreenSaver(const QDBusConnection& bus, const char* service, const char* path,
                       Receiver* receiver, void (Receiver::*slot)(bool)) {
    auto* proxy = new Proxy(QString::fromLatin1(service), QString::fromLatin1(path), bus, receiver);
    QObject::connect(proxy, &Proxy::ActiveChanged, receiver, slot);
}

// The object path a logind method answered with; empty for an error.
QString objectPathIn(const QDBusMessage& reply) {
    // An error, or a reply without exactly one argument, gives an empty path, which the session
    // lookup takes as "not found".
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    return qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
}

// The session path of a User's Display property, an (so) pair; "/" for none.
QString displaySessionIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    // QtDBus hands over a structure inside a variant as a QDBusArgument still to be unpacked. The
    // signature is checked before extraction, because the reads below must match it in type and
    // order.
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

SystemEventSources::SystemEventSources(Scheduler& scheduler, NotificationCenter& defaultCenter,
                                       NotificationCenter& workspaceCenter, QObject* parent)
    : QObject(parent), scheduler_(scheduler), default_(defaultCenter), workspace_(workspaceCenter) {
}

SystemEventSources::~SystemEventSources() = default;

void SystemEventSources::start() {
    // Setting the clock can change which midnight comes next. If it goes from the 3rd back to the
    // 1st, the old timer would still wait for the 4th; re-arming takes the start of the 2nd.
    clockWatcher_ = std::make_unique<ClockSetWatcher>([this] {
        default_.post(Notification::systemClockDidChange);
        armDayTimer();
    });
    armDayTimer();
    watchLocaltime();

    // Each proxy hears its signals only from the current owner of its service's name.
    const QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        manager_ = new Login1Manager(login1Service, login1Path, system, this);
        connect(manager_, &Login1Manager::PrepareForSleep, this,
                &SystemEventSources::onPrepareForSleep);
        auto* timedate = new Properties(QStringLiteral("org.freedesktop.timedate1"),
                                        QStringLiteral("/org/freedesktop/timedate1"), system, this);
        connect(timedate, &Properties::PropertiesChanged, this,
                &SystemEventSources::onTimedatePropertiesChanged);
        // Must follow the creation of manager_, which the lookup steps call.
        lookUpSession(SessionLookup::byProcess);
    }

    // Session-bus screensavers that announce ActiveChanged(bool), each under its own interface.
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        const auto slot = &SystemEventSources::onScreenSaverActiveChanged;
        followScreenSaver<OrgFreedesktopScreenSaverInterface>(
            session, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", this, slot);
        followScreenSaver<OrgFreedesktopScreenSaverInterface>(
            session, "org.freedesktop.ScreenSaver", "/ScreenSaver", this, slot);
        followScreenSaver<OrgGnomeScreenSaverInterface>(session, "org.gnome.ScreenSaver",
                                                        "/org/gnome/ScreenSaver", this, slot);
        followScreenSaver<OrgXfceScreenSaverInterface>(session, "org.xfce.ScreenSaver",
                                                       "/org/xfce/ScreenSaver", this, slot);
        followScreenSaver<OrgMateScreenSaverInterface>(session, "org.mate.ScreenSaver",
                                                       "/org/mate/ScreenSaver", this, slot);
        followScreenSaver<OrgCinnamonScreenSaverInterface>(session, "org.cinnamon.ScreenSaver",
                                                           "/org/cinnamon/ScreenSaver", this, slot);
    }
}

// Hands the reply to `done` from the event loop, errors included, so `done` has to check the
// message type. The watcher is a child of this object and goes with it, so a late answer cannot
// reach a destroyed receiver.
void SystemEventSources::askLogind(const QDBusPendingCall& call,
                                   std::function<void(const QDBusMessage&)> done) {
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* w) {
                done(w->reply());
                w->deleteLater();
            });
}

// Tries one way to find the session and moves to the next by adding one to the enumerator. The
// declared order of SessionLookup is therefore the order of the search, and automatic has to stay
// last because it ends the chain.
void SystemEventSources::lookUpSession(SessionLookup step) {
    // The next way to find a session, unless this one found it.
    const auto orNext = [this, step](const QString& path) {
        // "/" is a valid object path but stands for no session here, so it counts as a miss just
        // like an empty path.
        if (!path.isEmpty() && path != u"/")
            followSession(path);
        else if (step != SessionLookup::automatic)
            lookUpSession(static_cast<SessionLookup>(static_cast<int>(step) + 1));
    };
    switch (step) {
    case SessionLookup::byProcess:
        // Fails for a process outside any session, such as one started by the user's service
        // manager; the error reply then leads to the next step.
        askLogind(manager_->GetSessionByPID(static_cast<uint>(::getpid())),
                  [orNext](const QDBusMessage& reply) { orNext(objectPathIn(reply)); });
        return;
    case SessionLookup::byEnvironment: {
        const QString id = qEnvironmentVariable("XDG_SESSION_ID");
        // With no id there is nothing to ask, so the search goes straight on without a D-Bus call.
        if (id.isEmpty())
            return orNext({});
        askLogind(manager_->GetSession(id),
                  [orNext](const QDBusMessage& reply) { orNext(objectPathIn(reply)); });
        return;
    }
    case SessionLookup::userDisplay:
        // Takes two questions: the first gives the user's object path, the second reads the
        // Display property of that object.
        askLogind(manager_->GetUser(static_cast<uint>(::getuid())),
                  [this, orNext](const QDBusMessage& reply) {
                      const QString user = objectPathIn(reply);
                      if (user.isEmpty())
                          return orNext({});
                      // Needed for this one read only, so the reply handler disposes of it.
                      auto* properties =
                          new Properties(login1Service, user, QDBusConnection::systemBus(), this);
                      askLogind(properties->Get(login1User, QStringLiteral("Display")),
                                [orNext, properties](const QDBusMessage& r) {
                                    properties->deleteLater();
                                    orNext(displaySessionIn(r));
                                });
                  });
        return;
    case SessionLookup::automatic:
        // If this fails as well, no session is followed; the sleep signal and the screensavers are
        // still heard.
        askLogind(manager_->GetSession(QStringLiteral("auto")),
                  [orNext](const QDBusMessage& reply) { orNext(objectPathIn(reply)); });
        return;
    }
}

void SystemEventSources::followSession(const QString& sessionPath) {
    sessionPath_ = sessionPath;
    const QDBusConnection system = QDBusConnection::systemBus();
    // Two proxies on the same object: Unlock belongs to the session's own interface, while changes
    // of its Active property are announced by the standard properties interface.
    auto* session = new Login1Session(login1Service, sessionPath, system, this);
    connect(session, &Login1Session::Unlock, this, &SystemEventSources::onSessionUnlock);
    auto* properties = new Properties(login1Service, sessionPath, system, this);
    connect(properties, &Properties::PropertiesChanged, this,
            &SystemEventSources::onSessionPropertiesChanged);
}

void SystemEventSources::armDayTimer() {
    // A wall-clock timer at the next midnight; it re-arms itself for the one after.
    const auto next = Calendar::current().startOfNextDay(scheduler_.now());
    // Dropped before the check, so that no timer for an outdated midnight remains when a next day
    // cannot be computed.
    dayTimer_.reset();
    if (!next)
        return;
    dayTimer_ = scheduler_.wallClockTimer(*next, [this] {
        default_.post(Notification::calendarDayChanged);
        armDayTimer();
    });
}

void SystemEventSources::watchLocaltime() {
    // The id to compare with later; it has to be known before the first file event comes in.
    zoneId_ = TimeZoneSource::currentId();
    const QString path = TimeZoneSource::localtimePath();
    fileWatcher_ = new QFileSystemWatcher(this);
    // The link is usually replaced, not edited: watch the folder, and the file for in-place edits.
    fileWatcher_->addPath(QFileInfo(path).absolutePath());
    // A missing file cannot be watched. The folder watch notices when it appears, and
    // onLocaltimeChanged() adds it then.
    if (QFileInfo::exists(path))
        fileWatcher_->addPath(path);
    connect(fileWatcher_, &QFileSystemWatcher::directoryChanged, this,
            [this] { onLocaltimeChanged(); });
    connect(fileWatcher_, &QFileSystemWatcher::fileChanged, this, [this] { onLocaltimeChanged(); });
}

void SystemEventSources::onLocaltimeChanged() {
    const QString path = TimeZoneSource::localtimePath();
    // QFileSystemWatcher drops a file that was removed or replaced, so the new one has to be added
    // again or later in-place edits would go unheard.
    if (QFileInfo::exists(path) && !fileWatcher_->files().contains(path))
        fileWatcher_->addPath(path);
    // The folder watch also reports changes to unrelated entries; comparing ids filters those out.
    if (TimeZoneSource::currentId() != zoneId_)
        timeZoneChanged();
}

// Stores the id before posting, so a file event that follows for the same change finds nothing
// new. The day timer is re-armed because midnight falls at another moment in the new zone.
void SystemEventSources::timeZoneChanged() {
    zoneId_ = TimeZoneSource::currentId();
    default_.post(Notification::systemTimeZoneDidChange);
    armDayTimer();
}

void SystemEventSources::onTimedatePropertiesChanged(const QString&, const QVariantMap& changed,
                                                     const QStringList& invalidated) {
    const QString key = QStringLiteral("Timezone");
    // An invalidated property comes without its value. That is enough, as the zone is read again
    // from TimeZoneSource and not from the signal.
    if (changed.contains(key) || invalidated.contains(key))
        timeZoneChanged();
}

void SystemEventSources::onPrepareForSleep(bool start) {
    // logind sends true before sleep and false after it; only the return is of interest.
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
    // An absent Active reads as an invalid variant and so as false. Only a change to true posts,
    // not the session going inactive or another property changing.
    if (interface == QLatin1String(Login1Session::staticInterfaceName()) &&
        changed.value(QStringLiteral("Active")).toBool())
        workspace_.post(Notification::sessionDidBecomeActive);
}

// False means the screensaver has ended. Signals are not merged: if two followed screensavers
// announce the same end, the notification is posted twice.
void SystemEventSources::onScreenSaverActiveChanged(bool active) {
    if (!active)
        workspace_.post(Notification::screensDidWake);
}

} // namespace qm
