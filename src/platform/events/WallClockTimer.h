#pragma once

#include "platform/core/Scheduler.h"

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace qm {

// A timerfd on CLOCK_REALTIME with an absolute expiry, which the kernel also
// cancels whenever the system clock is set (TFD_TIMER_CANCEL_ON_SET).
class RealtimeTimerFd final {
public:
    enum class Event { expired, clockSet };

    explicit RealtimeTimerFd(std::function<void(Event)> onEvent);
    ~RealtimeTimerFd();
    RealtimeTimerFd(const RealtimeTimerFd&) = delete;
    RealtimeTimerFd& operator=(const RealtimeTimerFd&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Arms the timer for the instant; false (and closed) when the kernel refuses.
    bool arm(double secondsSince1970);

private:
    void onReadable();
    void close();

    std::function<void(Event)> onEvent_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// One-shot timer at a wall-clock instant: it fires on time after the clock is
// set or the machine wakes.
class WallClockTimer final : public Timer {
public:
    WallClockTimer(Date fireDate, std::function<void()> block);
    void invalidate() override { fd_.reset(); }
    bool isValid() const override { return fd_ && fd_->isOpen(); }

private:
    void onEvent(RealtimeTimerFd::Event event);

    Date fireDate_;
    std::function<void()> block_;
    std::unique_ptr<RealtimeTimerFd> fd_;
};

// Reports each setting of the system's wall clock.
class ClockSetWatcher final {
public:
    explicit ClockSetWatcher(std::function<void()> onClockSet);
    bool isWatching() const { return fd_.isOpen(); }

private:
    std::function<void()> onClockSet_;
    RealtimeTimerFd fd_;
};

} // namespace qm
