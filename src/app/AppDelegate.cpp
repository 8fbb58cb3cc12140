#include "AppDelegate.h"

#include "Calendar.h"
#include "Settings.h"

namespace qm {

AppDelegate::AppDelegate(Services services) : services_(services) {}

std::function<void()> AppDelegate::weakly(void (AppDelegate::*member)()) {
    return [weak = weak_from_this(), member] {
        if (auto self = weak.lock())
            (self.get()->*member)();
    };
}

void AppDelegate::applicationDidFinishLaunching() {
    if (services_.installIfOpenedFromDiskImage && services_.installIfOpenedFromDiskImage())
        return;
    if (services_.registerInstance)
        services_.registerInstance();

    statusItem_ = services_.statusBar.statusItem(StatusBar::variableLength);

    refresh();

    cancellable_ = services_.settings.objectWillChange().sink([this, weak = weak_from_this()] {
        // Told before the model stores its value: read it on the next turn.
        if (weak.lock())
            services_.scheduler.async(weakly(&AppDelegate::refresh));
    });

    for (const auto name : {Notification::calendarDayChanged, Notification::systemClockDidChange,
                            Notification::systemTimeZoneDidChange})
        observers_.push_back(
            services_.defaultCenter.addObserver(name, weakly(&AppDelegate::refresh)));
    for (const auto name : {Notification::screensDidWake, Notification::sessionDidBecomeActive,
                            Notification::didWake})
        observers_.push_back(
            services_.workspaceCenter.addObserver(name, weakly(&AppDelegate::refresh)));

    keepAwake_ = ProcessInfo::beginActivity(ProcessInfo::userInitiatedAllowingIdleSystemSleep,
                                            QStringLiteral("Keep the menu bar day count current"));

    timer_ = services_.scheduler.repeatingTimer(60.0, 5.0, weakly(&AppDelegate::refresh));
}

void AppDelegate::refresh() {
    services_.settings.updateToday();
    scheduleMidnightRefresh();
    const QString label = services_.settings.label();
    if (statusItem_)
        if (StatusItemButton* button = statusItem_->button())
            button->setTitle(label);
}

void AppDelegate::scheduleMidnightRefresh() {
    if (midnightTimer_)
        midnightTimer_->invalidate();
    const Calendar calendar = Calendar::current();
    const Date startOfToday = calendar.startOfDay(services_.scheduler.now());
    const auto nextDay = calendar.dateByAddingDays(1, startOfToday);
    if (!nextDay)
        return;
    midnightTimer_ = services_.scheduler.wallClockTimer(nextDay->addingTimeInterval(1.0),
                                                        weakly(&AppDelegate::refresh));
}

} // namespace qm
