#pragma once

#include "platform/core/ApplicationInfo.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scheduler.h"
#include "update/UpdateChecker.h"

#include <functional>
#include <memory>

namespace qm {

// The running program's update checker: each exchange runs in a child process
// of this program, and automatic checks go out only while a route or a proxy
// leads to the feed's host.
std::unique_ptr<UpdateChecker> programUpdateChecker(Scheduler& scheduler,
                                                    const ApplicationInfo& info,
                                                    std::function<Preferences()> preferences);

} // namespace qm
