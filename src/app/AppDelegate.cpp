#include "AppDelegate.h"

#include "AutostartLoginItem.h"
#include "Calendar.h"
#include "CheckButton.h"
#include "PanelSize.h"
#include "PanelView.h"
#include "PanelWindow.h"
#include "Settings.h"
#include "UpdateChecker.h"
#include "UpdateStatusView.h"
#include "UrlOpener.h"

#include <QCoreApplication>

namespace qm {

AppDelegate::AppDelegate(Services services)
    : services_(std::move(services)), popover_(std::make_unique<PanelWindow>()) {}

AppDelegate::~AppDelegate() = default;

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

    if (StatusItemButton* button = statusItem_ ? statusItem_->button() : nullptr)
        button->setAction(weakly(&AppDelegate::togglePanel));
    LoginItemService& loginItem =
        services_.loginItem ? *services_.loginItem : AutostartLoginItem::mainApp();
    std::function<void()> quit = services_.quit;
    if (!quit)
        quit = [] { QCoreApplication::quit(); };
    ViewServices views{services_.settings, services_.scheduler, loginItem, quit};
    UrlOpener& opener = services_.opener ? *services_.opener : UrlOpener::system();
    views.makeUpdateRow = [this, &opener](QWidget* parent) -> QWidget* {
        return new UpdateStatusView({updater(), services_.scheduler, opener}, parent);
    };
    views.makeCheckButton = [this](QWidget* parent) -> QWidget* {
        return new CheckButton({updater(), services_.scheduler}, parent);
    };
    // The views are built when the panel is first shown, as a hosted view is
    // loaded on first display: an unopened panel costs no widgets.
    panelServices_.emplace(std::move(views));

    refresh();

    cancellable_ = services_.settings.objectWillChange().sink([this, weak = weak_from_this()] {
        // Told before the model stores its value: read it on the next turn.
        if (weak.lock())
            services_.scheduler.async(weakly(&AppDelegate::refresh));
    });

    updateCancellable_ = updater().objectWillChange().sink([this, weak = weak_from_this()] {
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

    UpdateChecker& checker = updater();
    timer_ = services_.scheduler.repeatingTimer(
        60.0, 5.0, [refresh = weakly(&AppDelegate::refresh), &checker] {
            refresh();
            checker.checkIfDue();
        });

    services_.scheduler.asyncAfter(10.0, [&checker] { checker.checkIfDue(); });

    // First run: the panel opens by itself (it toggles, so an early click is undone).
    if (!services_.settings.startDate())
        services_.scheduler.asyncAfter(0.5, weakly(&AppDelegate::togglePanel));
}

void AppDelegate::refresh() {
    services_.settings.updateToday();
    scheduleMidnightRefresh();
    const QString label = services_.settings.label();
    if (statusItem_)
        if (StatusItemButton* button = statusItem_->button())
            setTitle(*button, label);
    if (popover_->isShown())
        sizePanel();
}

UpdateChecker& AppDelegate::updater() const {
    return services_.updater ? *services_.updater : UpdateChecker::shared();
}

void AppDelegate::setTitle(StatusItemButton& button, const QString& label) {
    const bool marked = updater().updateAvailable();
    TitleBadge badge;
    if (services_.settings.startDate())
        badge.days = services_.settings.daysElapsed();
    if (marked)
        badge.mark = UpdateStatusView::accentColor();
    button.setBadge(badge);
    if (!marked) {
        button.setTitle(label);
        return;
    }
    // A small dot in the accent colour marks an offered update.
    button.setAttributedTitle(
        {TitleRun{label + QLatin1Char(' '), {}, {}},
         TitleRun{QStringLiteral("\u25CF"), UpdateStatusView::accentColor(), 8.0}});
}

void AppDelegate::togglePanel() {
    StatusItemButton* button = statusItem_ ? statusItem_->button() : nullptr;
    if (!button)
        return;
    if (popover_->isShown()) {
        popover_->performClose();
        return;
    }
    refresh();
    sizePanel();
    popover_->showAt(button->clickPoint());
}

PanelView& AppDelegate::hosting() {
    if (!hosting_) {
        hosting_ = new PanelView(std::move(*panelServices_));
        panelServices_.reset();
        popover_->setContentView(hosting_);
    }
    return *hosting_;
}

void AppDelegate::sizePanel() {
    PanelView& content = hosting();
    content.reload();
    popover_->setContentSize(PanelSize::fitting(content));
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
