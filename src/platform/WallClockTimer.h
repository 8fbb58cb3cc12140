#pragma once

#include "Scheduler.h"

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace qm {

// One-shot timer at a wall-clock instant, on timerfd(CLOCK_REALTIME) with an
// absolute expiry: it fires on time after the clock is set or the machine wakes.
class WallClockTimer final : public Timer {
public:
    WallClockTimer(Date fireDate, std::function<void()> block);
    ~WallClockTimer() override;
    void invalidate() override;
    bool isValid() const override { return fd_ >= 0; }

private:
    void arm();
    void onReadable();

    Date fireDate_;
    std::function<void()> block_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Reports each setting of the system's wall clock (a timerfd armed with
// TFD_TIMER_CANCEL_ON_SET is cancelled by the kernel whenever that happens).
class ClockSetWatcher final {
public:
    explicit ClockSetWatcher(std::function<void()> onClockSet);
    ~ClockSetWatcher();
    ClockSetWatcher(const ClockSetWatcher&) = delete;
    ClockSetWatcher& operator=(const ClockSetWatcher&) = delete;
    bool isWatching() const { return fd_ >= 0; }

private:
    void arm();
    void onReadable();

    std::function<void()> onClockSet_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace qm
