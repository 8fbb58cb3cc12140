#pragma once

#include "platform/core/Scheduler.h"
#include "platform/system/DesktopNotifications.h"

#include <QStringList>

namespace qm::test {

// Takes notifications as a notification service does, answering on the
// scheduler's next turn; with `serviceRuns` false it answers as a bus without one.
struct RecordingNotifications final : DesktopNotifications {
    explicit RecordingNotifications(Scheduler& on) : scheduler(on) {}

    void post(const QString& summary, const QString& body,
              std::function<void(bool taken)> done) override {
        ++posts;
        if (serviceRuns)
            shown << summary + QStringLiteral(" | ") + body;
        scheduler.async([done = std::move(done), taken = serviceRuns] { done(taken); });
    }

    Scheduler& scheduler;
    bool serviceRuns = true;
    int posts = 0;
    // "summary | body" of each notification shown.
    QStringList shown;
};

} // namespace qm::test
