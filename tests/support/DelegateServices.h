#pragma once

#include "FakeLoginItem.h"
#include "FakeStatusBar.h"
#include "UpdateFakes.h"
#include "app/AppDelegate.h"
#include "model/Settings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"

#include <optional>

namespace qm::test {

// What an AppDelegate runs on in tests: private notification centres, a fake
// tray, the preferences in the current config home (set one up first), an
// update checker whose feed only the test answers and a login item that
// records its calls.
struct DelegateServices {
    Scheduler& scheduler;
    NotificationCenter defaultCenter;
    NotificationCenter workspaceCenter;
    Settings settings;
    FakeStatusBar bar;
    FakeUpdates updates;
    FakeLoginItem loginItem;

    // `storedStartDate`: a start date already in the preferences, as left by an earlier run.
    explicit DelegateServices(Scheduler& on, std::optional<Date> storedStartDate = std::nullopt)
        : scheduler(on), settings(settingsOver(on, storedStartDate)), updates(on) {}

    // The delegate's services on these; the launch gates, quit and startedAtLogin
    // are the test's to set.
    AppDelegate::Services services() {
        return {settings,      scheduler,       bar,
                defaultCenter, workspaceCenter, updates.checker,
                loginItem,     updates.opener,  &Preferences::standard};
    }

private:
    static Settings::Environment settingsOver(const Clock& clock, std::optional<Date> stored) {
        if (stored)
            Preferences::standard().setDate(QStringLiteral("startDate"), *stored);
        return {clock, &Preferences::standard};
    }
};

} // namespace qm::test
