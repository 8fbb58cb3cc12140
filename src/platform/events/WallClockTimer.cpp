#include "platform/events/WallClockTimer.h"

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
    if (nanos >= 1000000000L) {
        whole += 1;
        nanos -= 1000000000L;
    }
    // An expiry at or before the epoch would disarm the timer; fire at once instead.
    if (whole < 0 || (whole == 0 && nanos == 0)) {
        whole = 0;
        nanos = 1;
    }
    constexpr double maxSeconds = static_cast<double>(std::numeric_limits<time_t>::max()) / 2;
    spec.it_value.tv_sec = static_cast<time_t>(std::min(whole, maxSeconds));
    spec.it_value.tv_nsec = nanos;
    return spec;
}

// Far in the future: a timer armed here never expires, it is only there to be cancelled.
constexpr double never = 4.0 * std::numeric_limits<std::int32_t>::max();

} // namespace

RealtimeTimerFd::RealtimeTimerFd(std::function<void(Event)> onEvent)
    : onEvent_(std::move(onEvent)) {
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
}

RealtimeTimerFd::~RealtimeTimerFd() {
    close();
}

bool RealtimeTimerFd::arm(double secondsSince1970) {
    if (fd_ < 0)
        return false;
    const itimerspec spec = absoluteExpiry(secondsSince1970);
    if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0)
        return true;
    close();
    return false;
}

void RealtimeTimerFd::onReadable() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED)
        onEvent_(Event::clockSet);
    else if (n == sizeof expirations)
        onEvent_(Event::expired);
}

void RealtimeTimerFd::close() {
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

WallClockTimer::WallClockTimer(Date fireDate, std::function<void()> block)
    : fireDate_(fireDate), block_(std::move(block)),
      fd_(std::make_unique<RealtimeTimerFd>([this](auto event) { onEvent(event); })) {
    fd_->arm(fireDate_.timeIntervalSince1970());
}

void WallClockTimer::onEvent(RealtimeTimerFd::Event event) {
    if (event == RealtimeTimerFd::Event::clockSet) {
        // The same instant may now be nearer, farther or already past.
        fd_->arm(fireDate_.timeIntervalSince1970());
        return;
    }
    auto block = block_;
    invalidate(); // ends the timerfd this call comes from: touch nothing of it after
    if (block)
        block();
}

ClockSetWatcher::ClockSetWatcher(std::function<void()> onClockSet)
    : onClockSet_(std::move(onClockSet)), fd_([this](RealtimeTimerFd::Event event) {
          if (event != RealtimeTimerFd::Event::clockSet)
              return;
          fd_.arm(never);
          if (onClockSet_)
              onClockSet_();
      }) {
    fd_.arm(never);
}

} // namespace qm
