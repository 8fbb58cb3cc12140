#pragma once

#include "model/Counter.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace qm {

class DesktopNotifications;
class Settings;

// Tells the user once of each milestone the count reaches, on its day, with a
// desktop notification, while the user wants that (Settings::milestoneAlerts).
class MilestoneAlerts {
public:
    // A named counter's notifications carry its name.
    MilestoneAlerts(Settings& settings, DesktopNotifications& notifications, Counter counter = {});
    MilestoneAlerts(const MilestoneAlerts&) = delete;
    MilestoneAlerts& operator=(const MilestoneAlerts&) = delete;

    // Run at every refresh: sends today's milestone unless it was told already,
    // for this start date, at any time before. A milestone that no service took
    // is tried again once the count or the start date has moved, or the program
    // has started again.
    void check();

private:
    struct Attempt {
        Date start;
        std::int64_t days;
        bool operator==(const Attempt&) const = default;
    };

    Settings& settings_;
    DesktopNotifications& notifications_;
    Counter counter_;
    std::optional<Attempt> tried_;
    // Answers that come after this object is gone are dropped.
    std::shared_ptr<MilestoneAlerts*> self_ = std::make_shared<MilestoneAlerts*>(this);
};

} // namespace qm
