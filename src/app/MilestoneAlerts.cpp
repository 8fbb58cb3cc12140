/*
 * Posts a desktop notification for today's milestone and records it as told once the answer says
 * it was taken. The answer arrives through a callback, so tried_ covers the wait and the stored
 * mark covers later runs.
 */
#include "app/MilestoneAlerts.h"

#include "model/Settings.h"
#include "platform/system/DesktopNotifications.h"

namespace qm {

MilestoneAlerts::MilestoneAlerts(Settings& settings, DesktopNotifications& notifications,
                                 Counter counter)
    : settings_(settings), notifications_(notifications), counter_(std::move(counter)) {}

void MilestoneAlerts::check() {
    const auto start = settings_.startDate();
    if (!settings_.milestoneAlerts() || !start)
        return;
    const auto milestone = settings_.milestoneToday();
    if (!milestone)
        return;
    const Attempt attempt{*start, milestone->days};
    if (tried_ == attempt || settings_.milestoneTold(milestone->days))
        return;
    // Set before posting, so a refresh that comes before the answer does not post again. A refusal
    // leaves it set, which holds back the same start date and day count.
    tried_ = attempt;
    notifications_.post(counter_.titled(Settings::milestoneText(*milestone)), settings_.sinceText(),
                        [weak = std::weak_ptr(self_), attempt](bool taken) {
                            // self_ is the sole lasting owner, so the lock fails once this object
                            // is gone.
                            const auto self = weak.lock();
                            if (!self || !taken)
                                return;
                            // Kept for the start date it was told of only.
                            Settings& settings = (*self)->settings_;
                            if (settings.startDate() == attempt.start)
                                settings.setMilestoneTold(attempt.days);
                        });
}

} // namespace qm
