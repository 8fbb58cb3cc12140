#pragma once

#include "platform/core/Observable.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qm {

enum class Notification {
    // Default centre
    calendarDayChanged,
    systemClockDidChange,
    systemTimeZoneDidChange,
    // Workspace centre
    screensDidWake,
    sessionDidBecomeActive,
    didWake,
};

// Delivers named notifications to observers, synchronously, on the thread that
// posts them (always the main thread here). The program has two: the default
// centre for the calendar and clock, the workspace centre for the session and
// the machine.
class NotificationCenter {
public:
    [[nodiscard]] AnyCancellable addObserver(Notification name, std::function<void()> handler);
    void post(Notification name);

private:
    std::map<Notification, std::unique_ptr<ObservableObjectPublisher>> publishers_;
};

} // namespace qm
