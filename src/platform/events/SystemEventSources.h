#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/events/WallClockTimer.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QDBusMessage;
class QDBusPendingCall;
class OrgFreedesktopLogin1ManagerInterface;

namespace qm {

class Scheduler;

// Turns what Linux reports into the six notifications of the two centres:
// day changed (the scheduler's wall-clock timer at each midnight), clock set (timerfd
// cancel-on-set), time zone changed (/etc/localtime watched, timedated),
// machine woke (logind PrepareForSleep(false)), session active again (logind
// Unlock, or the session's Active property turning true), screens woke (a
// screensaver's ActiveChanged(false)). A bus or service that is missing just
// means that notification never comes.
class SystemEventSources final : public QObject {
    Q_OBJECT
public:
    SystemEventSources(Scheduler& scheduler, NotificationCenter& defaultCenter,
                       NotificationCenter& workspaceCenter, QObject* parent = nullptr);
    ~SystemEventSources() override;

    void start();

    // The logind session whose Unlock and Active are followed; empty until found.
    const QString& sessionPath() const { return sessionPath_; }

private:
    void onPrepareForSleep(bool start);
    void onSessionUnlock();
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);
    void onScreenSaverActiveChanged(bool active);
    void onTimedatePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                     const QStringList& invalidated);
    void armDayTimer();
    void watchLocaltime();
    void onLocaltimeChanged();
    void timeZoneChanged();
    // This process's own session; for a program that the user's service manager
    // started outside any session, the one XDG_SESSION_ID names, else the user's
    // display session (its Display property, else logind's "auto").
    enum class SessionLookup { byProcess, byEnvironment, userDisplay, automatic };
    void lookUpSession(SessionLookup step);
    void askLogind(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> done);
    void followSession(const QString& sessionPath);

    Scheduler& scheduler_;
    NotificationCenter& default_;
    NotificationCenter& workspace_;
    std::unique_ptr<ClockSetWatcher> clockWatcher_;
    std::unique_ptr<Timer> dayTimer_;
    QFileSystemWatcher* fileWatcher_ = nullptr;
    QByteArray zoneId_;
    QString sessionPath_;
    OrgFreedesktopLogin1ManagerInterface* manager_ = nullptr; // a child
};

} // namespace qm
