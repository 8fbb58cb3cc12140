#pragma once

#include "FakeHttpClient.h"
#include "StaticApplicationInfo.h"
#include "TempDir.h"
#include "VirtualScheduler.h"
#include "platform/core/Preferences.h"
#include "platform/system/UrlOpener.h"
#include "update/UpdateChecker.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace qm::test {

// Records the addresses it is asked to open, and opens none.
struct RecordingOpener final : UrlOpener {
    QStringList opened;
    void open(const Url& url) override { opened << url.toString(); }
};

// The update side of the program: a checker of version 1.3 (build 11) on the
// test's scheduler and the preferences in the current config home (set one up
// first), whose feed only the test answers, counting its announcements; and an
// opener that opens nothing.
struct FakeUpdates {
    FakeHttpClient http;
    StaticApplicationInfo info = StaticApplicationInfo::release("1.3");
    // Owned apart so that a test can let it go while replies are still on their way.
    std::unique_ptr<UpdateChecker> checker;
    RecordingOpener opener;
    int announcements = 0;
    AnyCancellable counting;

    explicit FakeUpdates(Scheduler& scheduler)
        : checker(std::make_unique<UpdateChecker>(
              UpdateChecker::Environment{scheduler, http, &Preferences::standard, info})),
          counting(checker->objectWillChange().sink([this] { ++announcements; })) {}

    static std::optional<Date> lastCheck() {
        return Preferences::standard().object(QStringLiteral("lastUpdateCheck")).asDate();
    }
};

// Private preferences and virtual time, ready before the updates that use them.
struct UpdateGround {
    TempConfigHome home;
    VirtualScheduler scheduler{Date(1'700'000'000)};
};

// The update side on its own.
struct UpdateFixture : UpdateGround, FakeUpdates {
    UpdateFixture() : FakeUpdates(scheduler) {}
};

} // namespace qm::test
