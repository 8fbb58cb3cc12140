#pragma once

#include "FakeHttpClient.h"
#include "StaticApplicationInfo.h"
#include "TempDir.h"
#include "VirtualScheduler.h"
#include "update/UpdateChecker.h"

#include <memory>
#include <optional>

namespace qm::test {

// A checker of version 1.3 (build 11) in virtual time, on a fake network and a
// private preferences file, counting its announcements.
struct UpdateCheckerFixture {
    TempConfigHome home;
    VirtualScheduler scheduler{Date(1'700'000'000)};
    FakeHttpClient http;
    StaticApplicationInfo info = StaticApplicationInfo::release("1.3");
    // Owned apart so that a test can let it go while replies are still on their way.
    std::unique_ptr<UpdateChecker> checker = std::make_unique<UpdateChecker>(
        UpdateChecker::Environment{scheduler, http, &Preferences::standard, info});
    int announcements = 0;
    AnyCancellable counting = checker->objectWillChange().sink([this] { ++announcements; });

    static std::optional<Date> lastCheck() {
        return Preferences::standard().object(QStringLiteral("lastUpdateCheck")).asDate();
    }
};

} // namespace qm::test
