#pragma once

#include "platform/core/Clock.h"

#include <functional>
#include <memory>

namespace qm {

// A block that can be cancelled before it runs.
class DispatchWorkItem {
public:
    explicit DispatchWorkItem(std::function<void()> block) : block_(std::move(block)) {}
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    void perform() {
        if (!cancelled_ && block_)
            block_();
    }

private:
    std::function<void()> block_;
    bool cancelled_ = false;
};

// A scheduled timer. Destroying the handle invalidates the timer.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

// All deferred work of the program runs on the main thread through this
// interface, and "now" comes from it too, so tests can run in virtual time.
class Scheduler : public Clock {
public:
    // Runs the block on a later turn of the main loop.
    virtual void async(std::function<void()> block) = 0;
    // Runs the block on the main loop after the given number of seconds of elapsed time.
    virtual void asyncAfter(double seconds, std::function<void()> block) = 0;
    void asyncAfter(double seconds, const std::shared_ptr<DispatchWorkItem>& item) {
        asyncAfter(seconds, [item] { item->perform(); });
    }
    // Fires every `interval` seconds of elapsed time, possibly up to `tolerance` late.
    virtual std::unique_ptr<Timer> repeatingTimer(double interval, double tolerance,
                                                  std::function<void()> block) = 0;
    // Fires once when the wall clock reaches `fireDate`, also when the clock is set
    // past it or the machine sleeps through it.
    virtual std::unique_ptr<Timer> wallClockTimer(Date fireDate, std::function<void()> block) = 0;
};

} // namespace qm
