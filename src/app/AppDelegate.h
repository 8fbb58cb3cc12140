#pragma once

#include "app/MilestoneAlerts.h"
#include "app/TrayMenu.h"
#include "model/Counter.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Observable.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scheduler.h"
#include "platform/tray/StatusItem.h"
#include "views/ViewServices.h"

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class CounterNameDialog;
class DesktopNotifications;
class LoginItemService;
class PanelView;
class PanelWindow;
class Settings;
class UpdateChecker;
class UrlOpener;

// Owns the tray item and keeps its title current. Lives for the whole process.
class AppDelegate final : public std::enable_shared_from_this<AppDelegate> {
public:
    struct Services {
        Settings& settings;
        Scheduler& scheduler;
        StatusBar& statusBar;
        NotificationCenter& defaultCenter;
        NotificationCenter& workspaceCenter;
        // The update checker behind the title's marker and the panel's update row.
        UpdateChecker& updater;
        // The login item the panel switches.
        LoginItemService& loginItem;
        // Opens the download address.
        UrlOpener& opener;
        // The user's preferences, fetched anew for every access.
        std::function<Preferences()> preferences;
        // Launch gate: true when the self-installer has taken over the process.
        std::function<bool()> installIfOpenedFromDiskImage = {};
        // Makes this instance findable and askable to end; run once the gate has passed.
        // False when another instance runs and has taken the launch over: this one ends.
        std::function<bool()> registerInstance = {};
        // Ends the program; the panel's Quit buttons call it. QCoreApplication::quit by default.
        std::function<void()> quit = {};
        // Started by the session as the login item: where no tray shows the
        // item, it waits unseen for one instead of opening a window.
        bool startedAtLogin = false;
        // Where milestones are told; none: they are not.
        DesktopNotifications* notifications = nullptr;
        // The counter this process keeps; a named one shows its name.
        Counter counter = {};
        // Starts the counter of that name (its own process); none: the menu
        // offers no new counter.
        std::function<void(const QString& name)> startCounter = {};
    };

    // How long a tray gets to show the item after launch before the panel
    // opens as a window instead.
    static constexpr double trayWait = 3.0;
    // How long a tray host that is there but still answering may take before
    // the window opens all the same.
    static constexpr double slowTrayWait = 30.0;
    // The preferences key that records when the window first said how to get a tray.
    static inline const QString trayHintKey = QStringLiteral("trayHintShown");

    explicit AppDelegate(Services services);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The launch sequence, run once when the event loop has started.
    void applicationDidFinishLaunching();
    // Re-renders the tray title.
    void refresh();
    // The session was unlocked or the screens woke: the title again, and told
    // to the hosts again, as some lose it over a lock.
    void sessionResumed();
    // Opens the panel under the tray item, or closes it when it is open.
    void togglePanel();
    // Opens the panel under the tray item; an open panel stays as it is.
    void openPanel();
    // Another launch asked for the panel: at the item, or in the middle of the
    // screen, and as a window where no tray shows the item.
    void reopen();

    StatusItem* statusItem() const { return statusItem_.get(); }
    PanelWindow& panel() const { return *popover_; }

private:
    void scheduleMidnightRefresh();
    // A tray shows the item.
    bool itemShown() const;
    void openFirstRunPanel();
    void showWindowIfNoTray();
    // The panel as a window of its own, with the tray hint the first time.
    void showWindow();
    void shownChanged();
    // After the tray check: a window where no tray shows the item.
    void decideWindow();
    void trayWaitOver();
    void windowClosed();
    void setTitle(StatusItemButton& button, const QString& label);
    UpdateChecker& updater() const;
    LoginItemService& loginItem() const;
    UrlOpener& opener() const;
    void quit();
    TrayMenu makeMenu();
    // Hands the tray item a menu built from the current state.
    void updateMenu();
    void menuWillOpen();
    // Asks for a new counter's name, in a window of its own.
    void askForNewCounter();
    // Builds the panel's content ahead of the first click, if nothing has yet.
    void prepareViews();
    // Sizes the panel to its content, brought up to date first.
    void sizePanel();
    // The panel's content, built on first use.
    PanelView& hosting();
    // Every block handed to the scheduler holds the delegate weakly.
    std::function<void()> weakly(void (AppDelegate::*member)());
    // Runs `member` once the host's menu has closed and handed back the focus
    // and input it held, so the window it opens keeps them.
    std::function<void()> afterMenuCloses(void (AppDelegate::*member)());

    Services services_;
    std::unique_ptr<StatusItem> statusItem_;
    std::optional<TrayMenu> menu_;
    std::optional<MilestoneAlerts> milestones_;
    std::unique_ptr<PanelWindow> popover_;
    PanelView* hosting_ = nullptr; // owned by popover_
    std::unique_ptr<CounterNameDialog> counterDialog_;
    std::optional<ViewServices> panelServices_;
    std::unique_ptr<Timer> timer_;
    std::unique_ptr<Timer> midnightTimer_;
    std::optional<Date> midnightFireDate_;
    // The first-run panel waits for the tray check to know where to open.
    bool firstRunWaits_ = false;
    // The tray check waits for a tray host that has not answered yet.
    bool trayCheckWaits_ = false;
    bool trayShowedItem_ = false;
    bool hintDecided_ = false;
    AnyCancellable cancellable_;
    AnyCancellable updateCancellable_;
    std::vector<AnyCancellable> observers_;
};

} // namespace qm
