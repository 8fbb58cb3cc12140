#include "app/ProgramUpdateChecker.h"

#include "platform/net/ProcessHttpClient.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/RouteTable.h"

namespace qm {

std::unique_ptr<UpdateChecker> programUpdateChecker(Scheduler& scheduler,
                                                    const ApplicationInfo& info,
                                                    std::function<Preferences()> preferences) {
    // The client lives until the process ends: it is never torn down after Qt.
    auto* client = new ProcessHttpClient(ProcessHttpClient::forThisProgram(info));
    auto checker = std::make_unique<UpdateChecker>(
        UpdateChecker::Environment{scheduler, *client, std::move(preferences), info});
    // A proxy is a route too: behind one, the feed's host may have no route of its own.
    checker->setRouteCheck([](const QString& host) {
        return RouteTable::current().reaches(host) || ProxySettings::mayCarry(host);
    });
    return checker;
}

} // namespace qm
