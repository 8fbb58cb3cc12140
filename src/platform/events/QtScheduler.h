#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"

#include <QObject>

namespace qm {

// Scheduler on the Qt event loop of the main thread. Wall-clock timers use
// timerfd on CLOCK_REALTIME, so they follow clock changes and suspend.
class QtScheduler final : public Scheduler {
public:
    explicit QtScheduler(const Clock& clock) : clock_(clock) {}

    Date now() const override;
    void async(std::function<void()> block) override;
    void asyncAfter(double seconds, std::function<void()> block) override;
    using Scheduler::asyncAfter;
    std::unique_ptr<Timer> repeatingTimer(double interval, double tolerance,
                                          std::function<void()> block) override;
    std::unique_ptr<Timer> wallClockTimer(Date fireDate, std::function<void()> block) override;

private:
    const Clock& clock_;
};

} // namespace qm
