#include "Dates.h"
#include "DelegateHarness.h"
#include "model/Settings.h"
#include "platform/core/Preferences.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;

using Harness = qm::test::DelegateHarness;

namespace {

Date inBerlin(const CivilDate& day, int hour, int minute = 0) {
    return localDate("Europe/Berlin", static_cast<int>(day.year), static_cast<int>(day.month),
                     static_cast<int>(day.day), hour, minute);
}

// A counter from noon on `start`, launched at `now` with milestones on.
struct Counting : Harness {
    Counting(const CivilDate& start, Date now, bool alertsOn = true)
        : Harness(now, inBerlin(start, 12)) {
        if (alertsOn)
            settings.setMilestoneAlerts(true);
        launch();
    }
    // The program started again on the same preferences: what the new run shows.
    test::RecordingNotifications& restart() {
        delegate.reset();
        again.emplace(scheduler);
        relaunched = std::make_shared<AppDelegate>(again->services());
        relaunched->applicationDidFinishLaunching();
        scheduler.runUntilIdle();
        return again->notifications;
    }
    std::optional<test::DelegateServices> again;
    std::shared_ptr<AppDelegate> relaunched;
};

struct AlertCase {
    const char* what;
    CivilDate start;
    CivilDate day;
    const char* shown;
};

} // namespace

TEST(MilestoneAlerts, EachIsToldOnceOnItsDayNotAgainAfterARestartOrAClockSetBack) {
    const AlertCase cases[] = {
        {"7 days", {2026, 12, 1}, {2026, 12, 8}, "7 days today | since December 1, 2026"},
        {"30 days", {2026, 11, 1}, {2026, 12, 1}, "30 days today | since November 1, 2026"},
        {"100 days", {2026, 9, 1}, {2026, 12, 10}, "100 days today | since September 1, 2026"},
        {"365 days, a day before the year is up",
         {2023, 12, 21},
         {2024, 12, 20},
         "365 days today | since December 21, 2023"},
        {"a year", {2025, 12, 18}, {2026, 12, 18}, "1 year today | since December 18, 2025"},
        {"1,000 days", {2024, 3, 23}, {2026, 12, 18}, "1,000 days today | since March 23, 2024"},
        {"2,000 days", {2021, 6, 26}, {2026, 12, 17}, "2,000 days today | since June 26, 2021"},
        {"29 February, four years on",
         {2024, 2, 29},
         {2028, 2, 29},
         "4 years today | since February 29, 2024"},
        {"29 February in a common year",
         {2024, 2, 29},
         {2025, 2, 28},
         "1 year today | since February 29, 2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Counting h(c.start, inBerlin(c.day, 0).addingTimeInterval(-120));
        EXPECT_EQ(h.notifications.posts, 0) << "the day before";

        // Midnight: told at once, and only once however often the day refreshes.
        h.scheduler.advance(125);
        EXPECT_EQ(h.notifications.shown, QStringList{QString::fromUtf8(c.shown)});
        h.scheduler.advance(12 * 3600);
        EXPECT_EQ(h.notifications.posts, 1);

        // Started again later that day: not told again.
        const auto& second = h.restart();
        h.scheduler.advance(3600);
        EXPECT_EQ(second.posts, 0) << "after a restart";

        // The clock set back to the evening before, then midnight again.
        h.scheduler.setWallClock(inBerlin(c.day, 0).addingTimeInterval(-60));
        h.scheduler.advance(120);
        EXPECT_EQ(second.posts, 0) << "after the clock was set back";

        // The next day does not tell it again (day 366 may be an anniversary of its own).
        h.scheduler.advance(24 * 3600);
        EXPECT_FALSE(second.shown.contains(QString::fromUtf8(c.shown))) << "the day after";
    }
}

TEST(MilestoneAlerts, AStartLateOnTheDayStillTellsAndOffTellsNothing) {
    const CivilDate start{2026, 9, 1};
    Counting late(start, inBerlin({2026, 12, 10}, 23, 50));
    EXPECT_EQ(late.notifications.shown.size(), 1);

    Counting off(start, inBerlin({2026, 12, 10}, 9), false);
    off.scheduler.advance(3600);
    EXPECT_EQ(off.notifications.posts, 0);
    // Turned on in the menu on the day: told then.
    off.pick("milestones");
    off.scheduler.runUntilIdle();
    EXPECT_TRUE(off.settings.milestoneAlerts());
    EXPECT_EQ(off.notifications.shown,
              QStringList{QStringLiteral("100 days today | since September 1, 2026")});
}

TEST(MilestoneAlerts, WithoutANotificationServiceNothingIsKeptAndTheCountGoesOn) {
    const CivilDate start{2026, 9, 1};
    Counting h(start, inBerlin({2026, 12, 9}, 23, 58));
    h.notifications.serviceRuns = false;
    h.scheduler.advance(3 * 3600);
    // One try on the day, not one a minute.
    EXPECT_EQ(h.notifications.posts, 1);
    EXPECT_TRUE(h.notifications.shown.isEmpty());
    EXPECT_EQ(h.button().title(), QStringLiteral("100 days"));
    EXPECT_FALSE(h.settings.milestoneTold(100));

    // The service is there at the next start: the milestone is told then.
    auto& second = h.restart();
    EXPECT_EQ(second.shown.size(), 1);
    EXPECT_TRUE(h.settings.milestoneTold(100));
}

TEST(MilestoneAlerts, AMilestoneToldIsKeptForItsOwnStartDateOnly) {
    Counting h({2026, 9, 1}, inBerlin({2026, 12, 10}, 9));
    ASSERT_EQ(h.notifications.posts, 1);
    const QJsonObject told =
        Preferences::standard().object(QStringLiteral("milestoneTold")).json.toObject();
    EXPECT_EQ(told.value(QLatin1String("days")).toInt(), 100);

    // Another start date that makes today day 100 too: its own milestone.
    h.settings.setStartDate(inBerlin({2026, 9, 1}, 18));
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.notifications.posts, 1) << "the same day is the same start";
    h.settings.setStartDate(inBerlin({2026, 11, 10}, 12));
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.notifications.shown.last(),
              QStringLiteral("30 days today | since November 10, 2026"));
}
