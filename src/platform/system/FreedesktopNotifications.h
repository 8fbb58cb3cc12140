#pragma once

#include "platform/system/DesktopNotifications.h"

#include <QDBusConnection>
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

    FreedesktopNotifications(QDBusConnection bus, Sender sender);

    void post(const QString& summary, const QString& body,
              std::function<void(bool taken)> done) override;

private:
    QDBusConnection bus_;
    Sender sender_;
    // Replies are dropped once this object is gone.
    QObject context_;
};

} // namespace qm
