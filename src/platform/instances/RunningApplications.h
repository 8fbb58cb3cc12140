#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace qm {

// One running instance of an application.
struct RunningApplication {
    qint64 processIdentifier = 0;
    QString address; // where it takes requests; empty when it takes none

    // The same process.
    friend bool operator==(const RunningApplication& a, const RunningApplication& b) {
        return a.processIdentifier == b.processIdentifier;
    }
};

// The running instances of applications, by bundle identifier.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    virtual RunningApplication currentApplication() const = 0;
    virtual std::vector<RunningApplication>
    runningApplications(const QString& identifier) const = 0;
    // Asks the instance to end. Does not wait for it to do so.
    virtual void terminate(const RunningApplication& application) = 0;
    // Makes this process findable under `identifier`; `onTerminate` runs when it is asked to
    // end, `onShowPanel` when another launch asks it to show its panel.
    virtual bool registerCurrentApplication(const QString& identifier,
                                            std::function<void()> onTerminate,
                                            std::function<void()> onShowPanel = {}) = 0;

    enum class Claim {
        primary,    // this is the one instance of the identifier
        handedOver, // another instance runs and has been asked to show its panel
        unavailable // no way to tell here; run on
    };
    // Makes this registered process the one instance of `identifier`, or hands over to the
    // instance that is. With `replace` it takes over instead. `onReplaced` runs when a
    // later instance takes over from this one.
    virtual Claim claimPrimary(const QString& identifier, bool replace,
                               std::function<void()> onReplaced) = 0;
};

} // namespace qm
