#pragma once

#include "platform/system/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>

namespace qm {

// Sends desktop notifications to org.freedesktop.Notifications on `bus`. Without such a
// service the call fails, and nothing else happens.
class FreedesktopNotifications final : public DesktopNotifications {
public:
    struct Sender {
        QString appName;
        // An icon name from the theme.
        QString icon;
        // The desktop entry's id without ".desktop", for the service's settings.
        QString desktopEntry;
    };

    // timeoutMs: how long a call may wait for the service's answer (-1: D-Bus's own).
    FreedesktopNotifications(QDBusConnection bus, Sender sender, int timeoutMs = -1);

    // Whether a Notify call that ended so reached the service and was not
    // refused: a late, wrong-typed or cut-off answer still means it was shown.
    static bool taken(const QDBusError& error);

    void post(const QString& summary, const QString& body,
              std::function<void(bool taken)> done) override;

private:
    QDBusConnection bus_;
    Sender sender_;
    int timeoutMs_;
    // Replies are dropped once this object is gone.
    QObject context_;
};

} // namespace qm
