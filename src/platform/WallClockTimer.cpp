/*
 * Runs callbacks from timerfd descriptors on the real-time clock, each watched by a
 * QSocketNotifier and so dependent on a running Qt event loop. One class waits for a given
 * instant, runs its block once and closes; the other waits only for the clock to be set. Both are
 * armed to be cancelled by such a change, which makes read() fail with ECANCELED, and they then
 * arm again. A negative fd_ means that nothing is being waited for.
 */
#include "WallClockTimer.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace qm {
namespace {

itimerspec absoluteExpiry(double seconds) {
    itimerspec spec{};
    double whole = std::floor(seconds);
    long nanos = static_cast<long>(std::llround((seconds - whole) * 1e9));
    // Rounding can reach a full second: a fraction of 0.9999999999 gives 1000000000 nanoseconds,
    // which timerfd_settime() rejects, so it is carried over.
    if (nanos >= 1000000000L) {
        whole += 1;
        nanos -= 1000000000L;
    }
    // An expiry at or before the epoch would disarm the timer; fire at once instead.
    if (whole < 0 || (whole == 0 && nanos == 0)) {
        whole = 0;
        nanos = 1;
    }
    // Half of the range, because the maximum of a 64-bit time_t rounds up as a double and would no
    // longer fit when cast back.
    constexpr double maxSeconds = static_cast<double>(std::numeric_limits<time_t>::max() / 2);
    spec.it_value.tv_sec = static_cast<time_t>(std::min(whole, maxSeconds));
    spec.it_value.tv_nsec = nanos;
    return spec;
}

} // namespace

WallClockTimer::WallClockTimer(Date fireDate, std::function<void()> block)
    : fireDate_(fireDate), block_(std::move(block)) {
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    // Without a descriptor isValid() stays false and the block never runs.
    if (fd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
    arm();
}

WallClockTimer::~WallClockTimer() {
    invalidate();
}

void WallClockTimer::arm() {
    const itimerspec spec = absoluteExpiry(fireDate_.timeIntervalSince1970());
    if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0)
        invalidate();
}

void WallClockTimer::onReadable() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        // The clock was set: the same instant may now be nearer, farther or past.
        arm();
        return;
    }
    // The descriptor does not block, so a wake-up with nothing to read ends here and the timer
    // keeps waiting.
    if (n != sizeof expirations)
        return;
    // The block is copied and the timer closed before the call, so the block finds isValid() false
    // and no member is used after it.
    auto block = block_;
    invalidate();
    if (block)
        block();
}

void WallClockTimer::invalidate() {
    // The notifier goes before the descriptor, so it never watches a closed number. A second call
    // finds both gone and does nothing.
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

ClockSetWatcher::ClockSetWatcher(std::function<void()> onClockSet)
    : onClockSet_(std::move(onClockSet)) {
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
    arm();
}

ClockSetWatcher::~ClockSetWatcher() {
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void ClockSetWatcher::arm() {
    // Far in the future: it never expires, it is only there to be cancelled.
    itimerspec spec{};
    // 2147483647 * 4 is 8589934588 seconds, about 272 years after 1970.
    spec.it_value.tv_sec = std::numeric_limits<std::int32_t>::max() * time_t{4};
    if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
        notifier_.reset();
        ::close(fd_);
        fd_ = -1;
    }
}

void ClockSetWatcher::onReadable() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        // Armed before the callback, so the watcher is already waiting for the next change while
        // it runs.
        arm();
        if (onClockSet_)
            onClockSet_();
    }
}

} // namespace qm
