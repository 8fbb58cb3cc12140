#include "app/AppDelegate.h"

#include "model/Settings.h"
#include "platform/core/Calendar.h"
#include "platform/core/Preferences.h"
#include "platform/panel/PanelWindow.h"
#include "platform/tray/TrayHost.h"
#include "update/CheckButton.h"
#include "update/UpdateChecker.h"
#include "update/UpdateStatusView.h"
#include "views/CounterNameDialog.h"
#include "views/PanelView.h"

#include <QApplication>
#include <QIcon>
#include <utility>

namespace qm {
namespace {

// How long a host takes to close its menu after the user picked an entry.
constexpr double menuCloseDelay = 0.3;

// One line on how to get the count into the bar of this desktop.
QString trayHint() {
    if (TrayHost::fromEnvironment().kind == TrayHost::Kind::gnome)
        return QCoreApplication::translate("NoTray",
                                           "To see the count in the top bar, install and "
                                           "turn on the AppIndicator extension (package %1).")
            .arg(QStringLiteral("gnome-shell-extension-appindicator"));
    return QCoreApplication::translate("NoTray",
                                       "To see the count in your panel, add a system tray to it.");
}

// The app's icon on its windows (the panel where there is no tray, the new
// counter's dialog). Looked up when the first of them shows: the lookup reads
// the icon theme's folders, about 0.2 MB that a tray item alone never needs.
void provideWindowIcon() {
    if (!QApplication::windowIcon().isNull())
        return;
    QApplication::setWindowIcon(QIcon::fromTheme(QApplication::desktopFileName(),
                                                 QIcon(QStringLiteral(":/icons/quillmark.svg"))));
}

} // namespace

AppDelegate::AppDelegate(Services services)
    : services_(std::move(services)), popover_(std::make_unique<PanelWindow>()) {
    if (services_.notifications)
        milestones_.emplace(services_.settings, *services_.notifications, services_.counter);
    // What a window list and a screen reader call the panel.
    popover_->setWindowTitle(services_.counter.programName());
}

TrayMenu AppDelegate::makeMenu() {
    return TrayMenu({services_.settings, services_.updater, services_.loginItem, services_.opener,
                     afterMenuCloses(&AppDelegate::openPanel), weakly(&AppDelegate::updateMenu),
                     weakly(&AppDelegate::quit),
                     services_.startCounter ? afterMenuCloses(&AppDelegate::askForNewCounter)
                                            : std::function<void()>(),
                     services_.counter});
}

std::function<void()> AppDelegate::afterMenuCloses(void (AppDelegate::*member)()) {
    return [weak = weak_from_this(), member] {
        if (auto self = weak.lock())
            self->services_.scheduler.asyncAfter(menuCloseDelay, self->weakly(member));
    };
}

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
    if (services_.registerInstance && !services_.registerInstance()) {
        quit();
        return;
    }

    statusItem_ = services_.statusBar.statusItem();
    menu_.emplace(makeMenu());

    if (StatusItemButton* button = statusItem_ ? statusItem_->button() : nullptr)
        button->setAction(weakly(&AppDelegate::togglePanel));
    if (statusItem_) {
        statusItem_->setMenuWillOpen(weakly(&AppDelegate::menuWillOpen));
        statusItem_->setShownChanged(weakly(&AppDelegate::shownChanged));
    }
    QObject::connect(popover_.get(), &PanelWindow::windowClosed, popover_.get(),
                     weakly(&AppDelegate::windowClosed));
    ViewServices views{services_.settings, services_.scheduler, loginItem(),
                       weakly(&AppDelegate::quit)};
    views.counterName = services_.counter.name();
    views.makeUpdateRow = [this](QWidget* parent) -> QWidget* {
        return new UpdateStatusView({updater(), services_.scheduler, opener()}, parent);
    };
    views.makeCheckButton = [this](QWidget* parent) -> QWidget* {
        return new CheckButton({updater(), services_.scheduler}, parent);
    };
    // The views are built when the panel is first shown, or a moment after the
    // start (prepareViews): the launch itself builds no widgets.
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
    observers_.push_back(services_.workspaceCenter.addObserver(Notification::didWake,
                                                               weakly(&AppDelegate::refresh)));
    for (const auto name : {Notification::screensDidWake, Notification::sessionDidBecomeActive})
        observers_.push_back(
            services_.workspaceCenter.addObserver(name, weakly(&AppDelegate::sessionResumed)));

    UpdateChecker& checker = updater();
    timer_ = services_.scheduler.repeatingTimer(
        60.0, 5.0, [refresh = weakly(&AppDelegate::refresh), &checker] {
            refresh();
            checker.checkIfDue();
        });

    services_.scheduler.asyncAfter(10.0, [&checker] { checker.checkIfDue(); });
    services_.scheduler.asyncAfter(2.0, weakly(&AppDelegate::prepareViews));

    // First run: the panel opens by itself.
    if (!services_.settings.startDate())
        services_.scheduler.asyncAfter(0.5, weakly(&AppDelegate::openFirstRunPanel));
    // Started by the user where no tray shows the item: it shows itself.
    if (!services_.startedAtLogin)
        services_.scheduler.asyncAfter(trayWait, weakly(&AppDelegate::showWindowIfNoTray));
}

bool AppDelegate::itemShown() const {
    return statusItem_ && statusItem_->button() && statusItem_->isShown();
}

void AppDelegate::openFirstRunPanel() {
    // It toggles, so an early click is undone. Without a tray yet it opens
    // when one shows the item, or as a window after the tray check.
    if (itemShown() || trayShowedItem_ || services_.startedAtLogin)
        togglePanel();
    else
        firstRunWaits_ = true;
}

void AppDelegate::showWindowIfNoTray() {
    // A tray host still answering is a slow tray, not none: the answer decides,
    // or at the latest the longer wait.
    if (statusItem_ && statusItem_->isDeciding()) {
        trayCheckWaits_ = true;
        services_.scheduler.asyncAfter(slowTrayWait - trayWait, weakly(&AppDelegate::trayWaitOver));
        return;
    }
    decideWindow();
}

void AppDelegate::trayWaitOver() {
    if (trayCheckWaits_)
        decideWindow();
}

void AppDelegate::decideWindow() {
    trayCheckWaits_ = false;
    const bool firstRun = std::exchange(firstRunWaits_, false);
    // A tray that showed the item and is just restarting is no reason for a window.
    if (!itemShown() && !trayShowedItem_)
        showWindow();
    else if (firstRun)
        togglePanel();
}

void AppDelegate::showWindow() {
    refresh();
    if (!std::exchange(hintDecided_, true)) {
        Preferences preferences = services_.preferences();
        if (preferences.object(trayHintKey).kind == PreferenceValue::Kind::absent) {
            popover_->setNote(trayHint());
            preferences.setDate(trayHintKey, services_.scheduler.now());
        }
    }
    sizePanel();
    provideWindowIcon();
    popover_->showAsWindow();
}

void AppDelegate::shownChanged() {
    if (trayCheckWaits_ && !statusItem_->isDeciding())
        decideWindow();
    if (!itemShown())
        return;
    trayShowedItem_ = true;
    // The item is now where the hint says to look for it.
    popover_->setNote({});
    if (std::exchange(firstRunWaits_, false))
        togglePanel();
}

void AppDelegate::windowClosed() {
    // Started by the user with no tray to show the item, nothing would be left
    // to see or reach the program by: closing its window ends it, as it ends
    // an ordinary application. Started at login, it waits for a tray again.
    if (!itemShown() && !services_.startedAtLogin)
        quit();
}

void AppDelegate::reopen() {
    if (!itemShown() || popover_->isShownAsWindow()) {
        showWindow();
        return;
    }
    if (popover_->isVisible())
        return;
    refresh();
    sizePanel();
    // Not at the pointer: the launch came from a dock, a menu or a terminal.
    popover_->showAt(statusItem_->button()->clickPoint());
}

void AppDelegate::refresh() {
    services_.settings.updateToday();
    scheduleMidnightRefresh();
    if (milestones_)
        milestones_->check();
    const QString label = services_.settings.barLabel();
    if (statusItem_)
        if (StatusItemButton* button = statusItem_->button())
            setTitle(*button, label);
    if (popover_->isVisible())
        sizePanel();
    updateMenu();
}

void AppDelegate::sessionResumed() {
    refresh();
    if (statusItem_)
        statusItem_->announce();
}

UpdateChecker& AppDelegate::updater() const {
    return services_.updater;
}

LoginItemService& AppDelegate::loginItem() const {
    return services_.loginItem;
}

UrlOpener& AppDelegate::opener() const {
    return services_.opener;
}

void AppDelegate::quit() {
    if (services_.quit)
        services_.quit();
    else
        QCoreApplication::quit();
}

void AppDelegate::setTitle(StatusItemButton& button, const QString& label) {
    const bool marked = updater().updateAvailable();
    TitleBadge badge;
    if (services_.settings.startDate())
        badge.days = services_.settings.daysElapsed();
    if (marked)
        badge.mark = UpdateStatusView::accentColor();
    badge.plate = !services_.counter.isDefault();
    button.setBadge(badge);
    // Said in words, whatever short form the bar shows.
    button.setToolTip(services_.counter.titled(services_.settings.label()),
                      services_.settings.sinceText());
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
    if (popover_->isVisible()) {
        popover_->dismiss();
        return;
    }
    // The click on the item is what just closed the panel: leave it closed.
    if (popover_->justClosedByOutsideClick())
        return;
    refresh();
    sizePanel();
    popover_->showAt(button->clickPoint());
}

void AppDelegate::openPanel() {
    StatusItemButton* button = statusItem_ ? statusItem_->button() : nullptr;
    if (!button || popover_->isVisible())
        return;
    refresh();
    sizePanel();
    // Opened from the item's menu: the pointer is on the menu, next to the item.
    const std::optional<QPoint> pointer = popover_->pointerAnchor();
    popover_->showAt(pointer ? pointer : button->clickPoint());
}

void AppDelegate::askForNewCounter() {
    if (!counterDialog_)
        counterDialog_ = std::make_unique<CounterNameDialog>(services_.startCounter);
    if (!counterDialog_->isVisible())
        counterDialog_->clear();
    provideWindowIcon();
    counterDialog_->show();
    counterDialog_->raise();
    counterDialog_->activateWindow();
}

void AppDelegate::menuWillOpen() {
    // The user clicked the item while the panel was open: that click closes it.
    popover_->closeForItemClick();
    updateMenu();
}

PanelView& AppDelegate::hosting() {
    if (!hosting_) {
        hosting_ = new PanelView(std::move(*panelServices_));
        panelServices_.reset();
        popover_->setContentView(hosting_);
    }
    return *hosting_;
}

void AppDelegate::prepareViews() {
    // Built while nothing else happens, so that the first click opens the panel
    // as fast as every later one.
    if (!hosting_ && panelServices_)
        sizePanel();
}

void AppDelegate::sizePanel() {
    hosting().reload();
    popover_->fitContent();
}

void AppDelegate::scheduleMidnightRefresh() {
    const auto nextDay = Calendar::current().startOfNextDay(services_.scheduler.now());
    const std::optional<Date> fireDate =
        nextDay ? std::optional(nextDay->addingTimeInterval(1.0)) : std::nullopt;
    // Every refresh asks for the same instant all day: a timer set for it stays.
    if (midnightTimer_ && midnightTimer_->isValid() && fireDate == midnightFireDate_)
        return;
    if (midnightTimer_)
        midnightTimer_->invalidate();
    midnightTimer_.reset();
    midnightFireDate_ = fireDate;
    if (fireDate)
        midnightTimer_ =
            services_.scheduler.wallClockTimer(*fireDate, weakly(&AppDelegate::refresh));
}

void AppDelegate::updateMenu() {
    if (statusItem_ && menu_)
        statusItem_->setMenu(menu_->entries());
}

} // namespace qm
