/*
 * Reads the system's wall clock as fractional seconds since 1970; the time can jump when the clock
 * is set.
 */
#include "platform/core/Clock.h"

#include <ctime>

namespace qm {

Date SystemClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return Date(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
}

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

} // namespace qm
