#pragma once

#include "RunningApplications.h"

#include <QDBusConnection>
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
    bool registerCurrentApplication(const QString& identifier,
                                    std::function<void()> onTerminate) override;

    // The bus name of an instance, or nothing when the identifier cannot form one.
    static QString serviceName(const QString& identifier, qint64 processIdentifier);

private:
    QDBusConnection bus_;
    std::unique_ptr<InstanceEndpoint> endpoint_;
    QString registeredName_;
};

} // namespace qm
