#pragma once

#include "platform/instances/RunningApplications.h"

#include <QDBusConnection>
#include <QObject>
#include <memory>

namespace qm {

class InstanceEndpoint;

// Instances found on a D-Bus bus: each owns the name `<identifier>.instance<pid>`
// and exports InstanceEndpoint. A name goes away with its process, so the list
// never holds a stale entry, and ending an instance is a message, never a signal.
class DBusRunningApplications final : public RunningApplications {
public:
    explicit DBusRunningApplications(QDBusConnection bus);
    ~DBusRunningApplications() override;

    RunningApplication currentApplication() const override;
    std::vector<RunningApplication> runningApplications(const QString& identifier) const override;
    void terminate(const RunningApplication& application) override;
    bool registerCurrentApplication(const QString& identifier, std::function<void()> onTerminate,
                                    std::function<void()> onShowPanel = {}) override;
    // The one instance owns the bus name `<identifier>` besides its own; a launch that
    // finds it owned calls ShowPanel there. Names are requested without queueing, so
    // of two launches at the same moment exactly one gets it.
    Claim claimPrimary(const QString& identifier, bool replace,
                       std::function<void()> onReplaced) override;

    // What this instance tells others of a newer build (--follow shows it).
    void setOfferedVersion(const QString& version);

    // The bus name of an instance, or nothing when the identifier cannot form one.
    static QString serviceName(const QString& identifier, qint64 processIdentifier);

private:
    QDBusConnection bus_;
    std::unique_ptr<InstanceEndpoint> endpoint_;
    QString registeredName_;
    QString primaryName_;
    std::unique_ptr<QObject> primaryWatch_;
};

} // namespace qm
