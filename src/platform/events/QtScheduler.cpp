/*
 * Maps the scheduler's calls onto Qt timers and queued calls, with the application object as
 * context for one-off blocks. Repeating and wall-clock timers belong to the handle the caller
 * gets, so dropping it stops them. The time comes from the clock passed in.
 */
#include "platform/events/QtScheduler.h"

#include "platform/events/WallClockTimer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace qm {
namespace {

class QtRepeatingTimer final : public Timer {
public:
    QtRepeatingTimer(double interval, double tolerance, std::function<void()> block) {
        // Whole milliseconds: 0.25 s becomes 250. With an interval of 60 s the limit below is 3 s,
        // so a tolerance of 5 gives a coarse timer and 1 a precise one.
        timer_.setInterval(static_cast<int>(std::lround(interval * 1000)));
        // Qt's coarse timers may fire up to 5% late, which lets the system batch
        // wakeups; pick it whenever the allowed lateness covers that.
        timer_.setTimerType(tolerance >= interval * 0.05 ? Qt::CoarseTimer : Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(block));
        timer_.start();
    }
    void invalidate() override { timer_.stop(); }
    bool isValid() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

Date QtScheduler::now() const {
    return clock_.now();
}

void QtScheduler::async(std::function<void()> block) {
    // Queued even when called on the main thread, so the block never runs inside the caller.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(block), Qt::QueuedConnection);
}

void QtScheduler::asyncAfter(double seconds, std::function<void()> block) {
    // Rounded up so that the delay is not cut short: 1.2345 s becomes 1235 ms. A negative delay
    // counts as zero.
    const int ms = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000));
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(block));
}

std::unique_ptr<Timer> QtScheduler::repeatingTimer(double interval, double tolerance,
                                                   std::function<void()> block) {
    return std::make_unique<QtRepeatingTimer>(interval, tolerance, std::move(block));
}

std::unique_ptr<Timer> QtScheduler::wallClockTimer(Date fireDate, std::function<void()> block) {
    return std::make_unique<WallClockTimer>(fireDate, std::move(block));
}

} // namespace qm
