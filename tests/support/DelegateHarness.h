#pragma once

#include "FakeLoginItem.h"
#include "FakeNotifications.h"
#include "FakeStatusBar.h"
#include "Locale.h"
#include "TempDir.h"
#include "UpdateFixture.h"
#include "VirtualScheduler.h"
#include "app/AppDelegate.h"
#include "model/Settings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/panel/PanelWindow.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace qm::test {

// What an AppDelegate runs on in tests: private notification centres, a fake
// tray, the preferences in the current config home (set one up first), an
// update checker whose feed only the test answers, and a login item and a
// notification service that record their calls.
struct DelegateServices {
    Scheduler& scheduler;
    NotificationCenter defaultCenter;
    NotificationCenter workspaceCenter;
    Settings settings;
    FakeStatusBar bar;
    FakeUpdates updates;
    FakeLoginItem loginItem;
    RecordingNotifications notifications;

    // `storedStartDate`: a start date already in the preferences, as left by an earlier run.
    explicit DelegateServices(Scheduler& on, std::optional<Date> storedStartDate = std::nullopt)
        : scheduler(on), settings(settingsOver(on, storedStartDate)), updates(on),
          notifications(on) {}

    // The delegate's services on these; the launch gates, quit and startedAtLogin
    // are the test's to set.
    AppDelegate::Services services() {
        AppDelegate::Services services{settings,      scheduler,       bar,
                                       defaultCenter, workspaceCenter, *updates.checker,
                                       loginItem,     updates.opener,  &Preferences::standard};
        services.notifications = &notifications;
        return services;
    }

private:
    static Settings::Environment settingsOver(const Clock& clock, std::optional<Date> stored) {
        if (stored)
            Preferences::standard().setDate(QStringLiteral("startDate"), *stored);
        return {clock, &Preferences::standard};
    }
};

// The delegate on those services, in Berlin and US English, on a virtual clock
// and private preferences, counting the times it asks to quit.
struct DelegateHarness {
    InBerlinInEnglish place;
    TempConfigHome home;
    VirtualScheduler scheduler;
    DelegateServices app;
    FakeStatusBar& bar = app.bar;
    NotificationCenter& defaultCenter = app.defaultCenter;
    NotificationCenter& workspaceCenter = app.workspaceCenter;
    Settings& settings = app.settings;
    UpdateChecker& updater = *app.updates.checker;
    FakeHttpClient& http = app.updates.http;
    FakeLoginItem& loginItem = app.loginItem;
    RecordingOpener& opener = app.updates.opener;
    RecordingNotifications& notifications = app.notifications;
    int quits = 0;
    std::shared_ptr<AppDelegate> delegate;

    explicit DelegateHarness(Date now, std::optional<Date> stored = std::nullopt,
                             bool atLogin = false)
        : scheduler(now), app(scheduler, stored) {
        AppDelegate::Services services = app.services();
        services.quit = [this] { ++quits; };
        services.startedAtLogin = atLogin;
        delegate = std::make_shared<AppDelegate>(std::move(services));
    }
    // What the program does once it has started; the tray's state is the test's to set first.
    void launch() {
        delegate->applicationDidFinishLaunching();
        scheduler.runUntilIdle();
    }
    FakeStatusButton& button() { return bar.lastItem->button_; }
    FakeStatusItem& item() { return *bar.lastItem; }
    PanelWindow& panel() { return delegate->panel(); }
    // Picks the menu entry with `key`, as a host does.
    void pick(const char* key) {
        const MenuEntry* entry = item().entry(QString::fromLatin1(key));
        ASSERT_NE(entry, nullptr) << key;
        ASSERT_TRUE(entry->action) << key;
        entry->action();
    }
    int titles() const { return static_cast<int>(bar.lastItem->button_.titlesSet.size()); }
};

} // namespace qm::test
