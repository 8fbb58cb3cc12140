#pragma once

#include <QString>
#include <functional>

namespace qm {

// Notifications in the desktop's own list and bubbles.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;
    // Shows one notification without waiting for it; `done` learns later whether
    // a notification service took it.
    virtual void post(const QString& summary, const QString& body,
                      std::function<void(bool taken)> done) = 0;
};

} // namespace qm
