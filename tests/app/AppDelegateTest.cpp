/*
 * Drives the app delegate through a harness that stands in for the clock, scheduler, tray item,
 * HTTP client and login item, and checks the titles, badges, menu lines and windows that result. A
 * test prepares the harness, calls launch, then moves time with scheduler.advance (elapsed
 * seconds) or setWallClock (a jump). A model change queues its refresh, so the scheduler has to
 * run before the effect can be checked, while a system notification refreshes at once. Later
 * suites cover the tray menu, starts without a tray, and named counters.
 */
#include "app/AppDelegate.h"

#include "Dates.h"
#include "DelegateHarness.h"
#include "TempDir.h"
#include "platform/panel/PanelWindow.h"
#include "update/UpdateStatusView.h"
#include "views/CounterNameDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;
using qm::test::wallText;

using Harness = qm::test::DelegateHarness;

namespace {

// The delegate launched on 16 December 2026 at `hour`:`minute` in Berlin,
// counting from noon on the 6th.
struct LaunchedOnTheSixteenth : Harness {
    // Launches from the constructor, so a test that must change the harness before launch has to
    // use Harness itself.
    explicit LaunchedOnTheSixteenth(int hour, int minute = 0)
        : Harness(localDate("Europe/Berlin", 2026, 12, 16, hour, minute),
                  localDate("Europe/Berlin", 2026, 12, 6, 12, 0)) {
        launch();
    }
};

} // namespace

// Checks the title straight after launch, without running the scheduler, so a first title that
// came from a queued refresh would fail here.
TEST(AppDelegate, TheFirstTitleIsThereAtLaunch) {
    Harness withDate(localDate("Europe/Berlin", 2026, 12, 16, 14, 37),
                     localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    withDate.launch();
    EXPECT_EQ(withDate.bar.itemsCreated, 1);
    EXPECT_EQ(withDate.button().title(), QStringLiteral("12 days"));
    // Icon-only hosts get the count alone.
    EXPECT_EQ(withDate.button().badge, (TitleBadge{12, std::nullopt}));

    // Calendar days are counted, not spans of 24 hours: 23:59 to five seconds past the next
    // midnight is barely a minute and already reads as one day.
    Harness yesterday(localDate("Europe/Berlin", 2026, 12, 16, 0, 0, 5),
                      localDate("Europe/Berlin", 2026, 12, 15, 23, 59));
    yesterday.launch();
    EXPECT_EQ(yesterday.button().title(), QStringLiteral("1 day"));

    // Without a start date the title is a prompt and the badge carries no count.
    Harness without(localDate("Europe/Berlin", 2026, 12, 16, 14, 37));
    without.launch();
    EXPECT_EQ(without.button().title(), QStringLiteral("Set start date"));
    EXPECT_EQ(without.button().badge, (TitleBadge{std::nullopt, std::nullopt}));
}

TEST(AppDelegate, AnItemWithoutAButtonGetsNoTitleAndNothingBreaks) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 14, 37));
    h.bar.withButton = false;
    h.launch();
    // Three days take the minute and midnight timers through many refreshes, each of which has to
    // cope with the absent button.
    h.scheduler.advance(3 * 86400);
    EXPECT_TRUE(h.button().titlesSet.isEmpty());
}

TEST(AppDelegate, TheMidnightTimerFiresOneSecondIntoTheNextDay) {
    struct Case {
        int y, m, d;
        const char* expected;
    } cases[] = {
        {2026, 3, 3, "2026-03-04 00:00:01"},
        {2026, 3, 28, "2026-03-29 00:00:01"},  // the night the clocks go forward
        {2026, 3, 29, "2026-03-30 00:00:01"},  // a 23-hour day
        {2026, 10, 25, "2026-10-26 00:00:01"}, // a 25-hour day
    };
    for (const auto& c : cases) {
        // Starting the count at 08:00 on the same day makes it 0 at launch, so the step to 1 can
        // come from the midnight timer alone.
        Harness h(localDate("Europe/Berlin", c.y, c.m, c.d, 14, 37),
                  localDate("Europe/Berlin", c.y, c.m, c.d, 8, 0));
        h.launch();
        ASSERT_EQ(h.button().title(), QStringLiteral("0 days"));
        // Keeps the time of the first announcement after this point: an interval of zero marks the
        // variable as not yet set, and later announcements leave it alone.
        Date changedAt;
        auto watch = h.settings.objectWillChange().sink([&] {
            if (!changedAt.timeIntervalSince1970())
                changedAt = h.scheduler.now();
        });
        // One second before midnight, 1.5 s leads to 00:00:00.5, where the old count still stands,
        // and 1.0 s more to 00:00:01.5, just past the timer. The jump also puts the night's clock
        // change, where there is one, between setting the timer and its firing.
        h.scheduler.setWallClock(localDate("Europe/Berlin", c.y, c.m, c.d, 23, 59, 59));
        h.scheduler.advance(1.5);
        EXPECT_EQ(h.button().title(), QStringLiteral("0 days")) << c.d; // 00:00:00.5
        h.scheduler.advance(1.0);
        EXPECT_EQ(h.button().title(), QStringLiteral("1 day")) << c.d;
        EXPECT_EQ(wallText("Europe/Berlin", changedAt), QString::fromLatin1(c.expected));
    }
}

TEST(AppDelegate, EachModelAnnouncementGivesOneDeferredRefresh) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 14, 37));
    h.launch();
    // titles() grows with every refresh, even one that sets the same text again, so differences in
    // it count refreshes.
    const int before = h.titles();
    h.settings.setStartDate(localDate("Europe/Berlin", 2026, 12, 6, 12, 0));
    h.settings.setStartDate(localDate("Europe/Berlin", 2026, 12, 4, 12, 0));
    EXPECT_EQ(h.titles(), before); // never from inside the announcement
    // Two changes queue two tasks: announcements are not merged into one refresh. Both run after
    // the second change, so the title counts from the 4th, 12 days before the 16th.
    EXPECT_EQ(h.scheduler.runUntilIdle(), 2);
    EXPECT_EQ(h.titles(), before + 2);
    EXPECT_EQ(h.button().title(), QStringLiteral("12 days"));
}

TEST(AppDelegate, AChangeOfDayCausesExactlyOneExtraRefresh) {
    LaunchedOnTheSixteenth h(14, 37);
    const int before = h.titles();
    // The clock is set forward two days: the midnight timer is past due and fires,
    // its refresh moves the day, and the announcement brings one more refresh,
    // which finds the day current and stays silent.
    h.scheduler.setWallClock(localDate("Europe/Berlin", 2026, 12, 18, 9, 0));
    EXPECT_EQ(h.titles(), before + 2);
    // From the 6th to the 18th.
    EXPECT_EQ(h.button().title(), QStringLiteral("12 days"));
    // The day is already current, so this refresh announces nothing and leaves no task in the
    // queue, as the idle count of 0 confirms.
    h.defaultCenter.post(Notification::systemClockDidChange);
    EXPECT_EQ(h.titles(), before + 3);
    EXPECT_EQ(h.scheduler.runUntilIdle(), 0);
}

TEST(AppDelegate, EverySystemNotificationRefreshesAtOnce) {
    LaunchedOnTheSixteenth h(14, 37);
    // Each name is paired with the centre it is posted on: waking and session changes come through
    // the workspace centre, the rest through the default one.
    struct {
        NotificationCenter* center;
        Notification name;
    } posts[] = {{&h.defaultCenter, Notification::calendarDayChanged},
                 {&h.defaultCenter, Notification::systemClockDidChange},
                 {&h.defaultCenter, Notification::systemTimeZoneDidChange},
                 {&h.workspaceCenter, Notification::screensDidWake},
                 {&h.workspaceCenter, Notification::sessionDidBecomeActive},
                 {&h.workspaceCenter, Notification::didWake}};
    for (const auto& p : posts) {
        const int before = h.titles();
        // Counts how often the item has told its hosts the title, which is separate from how often
        // the title was set.
        const int announced = h.item().announced;
        p.center->post(p.name);
        EXPECT_EQ(h.titles(), before + 1) << static_cast<int>(p.name);
        // An unlock or the screens waking tells the hosts the title again, even
        // unchanged: some lose it over a lock.
        const bool resumed = p.name == Notification::screensDidWake ||
                             p.name == Notification::sessionDidBecomeActive;
        // didWake is the case to note: it comes through the workspace centre like the other two,
        // and refreshes, but does not repeat the title to the hosts.
        EXPECT_EQ(h.item().announced, announced + (resumed ? 1 : 0)) << static_cast<int>(p.name);
    }
}

TEST(AppDelegate, TheNextRefreshAfterAZoneChangeCountsInTheNewZone) {
    // 20:00 in Berlin on the 16th is 06:00 on the 17th in Sydney.
    LaunchedOnTheSixteenth h(20);
    ASSERT_EQ(h.button().title(), QStringLiteral("10 days"));
    // Changes the zone of the running process, as a real change would. The start, noon on the 6th
    // in Berlin, is 22:00 on the 6th in Sydney, so the day there stays the 6th and the count goes
    // from 16 - 6 = 10 to 17 - 6 = 11.
    qputenv("TZ", "Australia/Sydney");
    h.defaultCenter.post(Notification::systemTimeZoneDidChange);
    EXPECT_EQ(h.button().title(), QStringLiteral("11 days"));
    // Runs the refresh that the change of day queued, which must not move the count again.
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.button().title(), QStringLiteral("11 days"));
}

TEST(AppDelegate, TheMinuteTimerRefreshesEverySixtySeconds) {
    // With a start date, so the panel does not open by itself and refresh.
    LaunchedOnTheSixteenth h(10);
    const int before = h.titles();
    // One second short of the first tick. After the tick at 60 s, 600 s more bring ten, hence
    // eleven in all.
    h.scheduler.advance(59);
    EXPECT_EQ(h.titles(), before);
    h.scheduler.advance(1);
    EXPECT_EQ(h.titles(), before + 1);
    h.scheduler.advance(600);
    EXPECT_EQ(h.titles(), before + 11);
}

TEST(AppDelegate, BlocksHoldTheDelegateWeakly) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 14, 37));
    h.launch();
    // Queues a refresh that is deliberately not run, so that it is still waiting when the delegate
    // goes away.
    h.settings.setStartDate(localDate("Europe/Berlin", 2026, 12, 6, 12, 0));
    const Date today = h.settings.today();
    // The harness's pointer has to be the last strong one. A timer, observer or queued block that
    // captured a shared_ptr would keep the delegate alive and fail the assertion on expired().
    std::weak_ptr<AppDelegate> weak = h.delegate;
    h.delegate.reset();
    ASSERT_TRUE(weak.expired());
    // The deferred refresh, the timers and the observers find no delegate: no
    // refresh runs, so nothing moves the model's day.
    h.scheduler.advance(3 * 86400);
    h.workspaceCenter.post(Notification::didWake);
    h.defaultCenter.post(Notification::calendarDayChanged);
    EXPECT_EQ(h.settings.today(), today);
}

namespace {

// A reply from the update feed. In these tests build 11 counts as not newer than the running
// program and build 12 as an update to offer.
QByteArray feed(int build) {
    return QStringLiteral(R"({"version": "1.4", "build": %1, "url": "https://example.org/q.tar"})")
        .arg(build)
        .toUtf8();
}

} // namespace

TEST(AppDelegate, UpdateChecksStartTenSecondsAfterLaunchAndAreConsideredEveryMinute) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 10, 0),
              localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    h.launch();
    // Stops a tenth of a second short of the first check; the next 0.1 s reaches it exactly.
    h.scheduler.advance(9.9);
    EXPECT_EQ(h.http.requestCount, 0);
    h.scheduler.advance(0.1);
    ASSERT_EQ(h.http.requestCount, 1);
    // Offline: every minute tick tries again.
    h.http.fail(0);
    // A failed check does not put off the next one, so a single minute tick is enough for the
    // second request.
    h.scheduler.advance(60);
    EXPECT_EQ(h.http.requestCount, 2);
    // A readable reply makes the next check due a day later.
    h.http.replyBody(0, feed(11));
    // An hour brings sixty more ticks. None sends a request, because the reply has moved the next
    // check a day away.
    h.scheduler.advance(3600);
    EXPECT_EQ(h.http.requestCount, 2);
}

TEST(AppDelegate, AnOfferedUpdateMarksTheTitleWithAnAccentDot) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 10, 0),
              localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    h.launch();
    h.scheduler.advance(10);
    h.http.replyBody(0, feed(12));
    EXPECT_FALSE(h.button().lastWasAttributed); // not from inside the announcement
    // The updater's change reaches the title by the same queued refresh as a settings change.
    h.scheduler.runUntilIdle();
    ASSERT_TRUE(h.button().lastWasAttributed);
    EXPECT_EQ(h.button().title(), QStringLiteral("12 days \u25CF"));
    // The title is two runs, so that the colour touches the dot alone: the words keep the bar's
    // own colour, and the space between belongs to them.
    const AttributedTitle& runs = h.button().lastAttributed;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, QStringLiteral("12 days "));
    EXPECT_FALSE(runs[0].color);
    EXPECT_EQ(runs[1].color, UpdateStatusView::accentColor());
    EXPECT_EQ(runs[1].pointSize, 8.0);
    // Where only an icon is shown there is no text to carry the dot, so the badge takes the accent
    // colour as well as the count.
    EXPECT_EQ(h.button().badge, (TitleBadge{12, UpdateStatusView::accentColor()}));

    // A manual check hides the dot while it runs; a not-newer reply keeps it off.
    h.updater.check(true);
    // Lets the queued refresh draw the running state before the reply arrives; the plain title
    // setter is used again once there is no dot.
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.button().title(), QStringLiteral("12 days"));
    EXPECT_FALSE(h.button().lastWasAttributed);
    EXPECT_EQ(h.button().badge, (TitleBadge{12, std::nullopt}));
    h.http.replyBody(0, feed(11));
    h.scheduler.advance(6);
    EXPECT_EQ(h.button().title(), QStringLiteral("12 days"));
}

TEST(AppDelegateMenu, ShowsTheCountTheDatesAndTheUpdateState) {
    // Without a date there is nothing to format or celebrate, so the choices for the bar and the
    // milestone switch are left out, and the date entry says "Set" where it otherwise says
    // "Change".
    Harness without(localDate("Europe/Berlin", 2026, 12, 16, 14, 37));
    without.launch();
    // menuLines() writes the menu as text: "-" is a separator, "[x]" and "[ ]" a check box, "(o)"
    // and "( )" a choice among several, "(off)" a disabled entry.
    EXPECT_EQ(without.item().menuLines(),
              (QStringList{QStringLiteral("Set start date"), QStringLiteral("-"),
                           QStringLiteral("Set start date\u2026"),
                           QStringLiteral("[ ] Open at login"), QStringLiteral("Check for updates"),
                           QStringLiteral("-"), QStringLiteral("Quit Quillmark")}));

    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 10, 0),
              localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    // Set before launch, so that the first menu already shows the box ticked.
    h.loginItem.current = LoginItemService::Status::enabled;
    h.launch();
    // Taken from the model, so the menu is compared with what the settings say and the wording is
    // not repeated here. The two assertions keep empty texts from matching each other.
    const QString since = h.settings.sinceText();
    const QString breakdown = h.settings.breakdown();
    ASSERT_TRUE(since.startsWith(QStringLiteral("since ")));
    ASSERT_FALSE(breakdown.isEmpty());
    const QStringList withDate{QStringLiteral("12 days"),
                               since,
                               breakdown,
                               QStringLiteral("-"),
                               QStringLiteral("Show in bar"),
                               QStringLiteral("(o) 12 days"),
                               QStringLiteral("( ) 1 wk, 5 days"),
                               QStringLiteral("( ) 12d"),
                               QStringLiteral("-"),
                               QStringLiteral("Change start date\u2026"),
                               QStringLiteral("[x] Open at login"),
                               QStringLiteral("[ ] Tell me at milestones"),
                               QStringLiteral("Check for updates"),
                               QStringLiteral("-"),
                               QStringLiteral("Quit Quillmark")};
    EXPECT_EQ(h.item().menuLines(), withDate);
    // The three lines at the top are information and must not be built as entries to pick.
    for (const char* key : {"title", "since", "breakdown"})
        EXPECT_EQ(h.item().entry(QString::fromLatin1(key))->kind, MenuEntry::Kind::text);

    // The automatic check finds a newer build: the title gets its dot and the
    // download is offered, handing the feed's address to the opener.
    h.scheduler.advance(10);
    h.http.replyBody(0, feed(12));
    h.scheduler.runUntilIdle();
    QStringList offered = withDate;
    offered[0] = QStringLiteral("12 days \u25CF");
    offered.insert(13, QStringLiteral("Download version \u20681.4\u2069"));
    EXPECT_EQ(h.item().menuLines(), offered);
    h.pick("download");
    EXPECT_EQ(h.opener.opened, QStringList{QStringLiteral("https://example.org/q.tar")});

    // A manual check from the menu: disabled while it runs, then back.
    h.pick("check");
    // One request from the automatic check and one from the menu: a check asked for by hand does
    // not wait until the next is due.
    EXPECT_EQ(h.http.requestCount, 2);
    h.scheduler.runUntilIdle();
    // Starts from withDate and not from offered, since a running check takes away both the dot and
    // the download entry.
    QStringList checking = withDate;
    checking[12] = QStringLiteral("(off) Check for updates");
    EXPECT_EQ(h.item().menuLines(), checking);
    h.http.replyBody(0, feed(11));
    // The entry is compared six seconds after the reply, not at once.
    h.scheduler.advance(6);
    EXPECT_EQ(h.item().menuLines(), withDate);
}

TEST(AppDelegateMenu, AFormPickedForTheBarRetitlesTheItemAndIsStored) {
    // 11 November 2025 to 16 December 2026 is 365 + 30 + 5 = 400 days, which gives each form its
    // own text: 57 weeks (399 days) and 1 day, or 1 year, 1 month and 5 days.
    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 10, 0),
              localDate("Europe/Berlin", 2025, 11, 11, 9, 0));
    h.launch();
    h.pick("barWeeksAndDays");
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.button().title(), QStringLiteral("57 wks, 1 day"));
    // Said in words, and drawn as a day count where only an icon is shown.
    EXPECT_EQ(h.button().toolTip.first, QStringLiteral("400 days"));
    EXPECT_EQ(h.button().badge, (TitleBadge{400, std::nullopt}));
    // The choices exclude each other, so picking one has to clear the one that was set.
    EXPECT_TRUE(h.item().entry(QStringLiteral("barWeeksAndDays"))->checked);
    EXPECT_FALSE(h.item().entry(QStringLiteral("barDays"))->checked);

    h.pick("barYearsMonthsDays");
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.button().title(), QStringLiteral("1y 1m 5d"));
    // Read back from the preferences rather than the menu, to show that the choice would outlast
    // the program.
    EXPECT_EQ(Preferences::standard().object(QStringLiteral("showInBar")).asString(),
              QStringLiteral("yearsMonthsDays"));

    h.pick("barDays");
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.button().title(), QStringLiteral("400 days"));
    // Days are the default form, and choosing them removes the key instead of storing a value.
    EXPECT_EQ(Preferences::standard().object(QStringLiteral("showInBar")).kind,
              PreferenceValue::Kind::absent);
}

TEST(AppDelegateMenu, TheOfferedVersionStaysOneShortIsolatedLine) {
    // Three versions that would spoil a menu line: a line break, which becomes a space; U+202E,
    // which would draw "gpj.exe" backwards as "exe.jpg" and is dropped; and a long one, which is
    // cut and ends in an ellipsis.
    const struct {
        const char* version; // as JSON
        QString label;
    } cases[] = {
        {R"(1.4\nFAKE: Security alert)", QStringLiteral("1.4 FAKE: Security alert")},
        {R"(1.4\u202Egpj.exe)", QStringLiteral("1.4gpj.exe")},
        {"1.4.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0",
         QStringLiteral("1.4.0.0.0.0.0.0.0.0.0.0.0.0.0.0\u2026")},
    };
    for (const auto& c : cases) {
        Harness h(localDate("Europe/Berlin", 2026, 12, 16, 10, 0),
                  localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
        h.launch();
        h.scheduler.advance(10);
        // The version is pasted into the JSON as it stands. Its escapes are in raw strings, so the
        // feed's parser decodes them and the compiler does not.
        h.http.replyBody(0, QByteArray(R"({"version": ")") + c.version +
                                R"(", "build": 12, "url": "https://example.org/q.tar"})");
        h.scheduler.runUntilIdle();
        const auto* entry = h.item().entry(QStringLiteral("download"));
        // Stops here when the feed was rejected, before the entry is dereferenced.
        ASSERT_NE(entry, nullptr) << c.version;
        EXPECT_EQ(entry->label,
                  QStringLiteral("Download version \u2068") + c.label + QStringLiteral("\u2069"))
            << c.version;
    }
}

TEST(AppDelegateMenu, TheLoginToggleShowsWhatTheServiceReports) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 10, 0),
              localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    h.launch();
    // Looks the entry up on each call, because a rebuilt menu replaces the entries and a pointer
    // kept from before could dangle.
    const auto checked = [&] { return h.item().entry(QStringLiteral("login"))->checked; };
    ASSERT_FALSE(checked());

    // A refused registration leaves the service as it was, and the box has to follow the service,
    // not the click.
    h.loginItem.registerFails = true;
    const int menus = h.item().menusSet;
    // The scheduler is not run after this, so a menu rebuilt by a queued refresh would come too
    // late for the checks below.
    h.pick("login");
    EXPECT_EQ(h.loginItem.calls, QStringList{QStringLiteral("register")});
    EXPECT_GT(h.item().menusSet, menus); // rebuilt at once, without waiting for a refresh
    EXPECT_FALSE(checked());

    h.loginItem.registerFails = false;
    h.pick("login");
    EXPECT_TRUE(checked());

    // The same rule the other way round: the service still reports the item as enabled after a
    // failed removal, so the box stays ticked.
    h.loginItem.unregisterFails = true;
    h.pick("login");
    EXPECT_EQ(h.loginItem.calls.last(), QStringLiteral("unregister"));
    EXPECT_TRUE(checked());

    // Switched elsewhere (the panel's toggle): the menu is current when a host opens it.
    h.loginItem.current = LoginItemService::Status::notRegistered;
    // The status changed without any announcement, so opening the menu is the moment at which it
    // has to be read again.
    h.item().openMenu();
    EXPECT_FALSE(checked());
}

TEST(AppDelegateMenu, FollowsTheModelAndItsEntriesAct) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 10, 0));
    h.launch();
    // With no start date the panel opens by itself within a second. It is closed here so that the
    // date entry below starts from a closed panel.
    h.scheduler.advance(1); // the first-run panel
    ASSERT_TRUE(h.panel().isVisible());
    h.delegate->togglePanel();
    ASSERT_FALSE(h.panel().isVisible());

    h.settings.setStartDate(localDate("Europe/Berlin", 2026, 12, 6, 12, 0));
    // The start date was set directly on the model, so this also shows that the menu follows
    // changes made outside it.
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.item().entry(QStringLiteral("title"))->label, QStringLiteral("10 days"));
    EXPECT_EQ(h.item().entry(QStringLiteral("since"))->label, h.settings.sinceText());
    EXPECT_EQ(h.item().entry(QStringLiteral("date"))->label,
              QStringLiteral("Change start date\u2026"));

    // The date entry opens the panel once the host's menu is gone, and never closes it.
    h.pick("date");
    // Still closed right after the pick: the opening waits on the scheduler, and 0.3 s later it
    // has happened.
    EXPECT_FALSE(h.panel().isVisible());
    h.scheduler.advance(0.3);
    EXPECT_TRUE(h.panel().isVisible());
    // The panel is open by now, so an entry that toggled it would close it here.
    h.pick("date");
    h.scheduler.advance(0.3);
    EXPECT_TRUE(h.panel().isVisible());

    h.pick("quit");
    EXPECT_EQ(h.quits, 1);

    // Entries hold the delegate weakly.
    const MenuEntry quit = *h.item().entry(QStringLiteral("quit"));
    // The entry was copied first, so its action can still be called when the delegate is gone. The
    // count of quits stays at 1 because the action then finds nothing to act on.
    h.delegate.reset();
    quit.action();
    EXPECT_EQ(h.quits, 1);
}

namespace {

// The moment of launch and the start date that most tests below share: 4 to 16 December, 12 days.
const Date noon = localDate("Europe/Berlin", 2026, 12, 16, 12, 0);
const Date twelveDaysAgo = localDate("Europe/Berlin", 2026, 12, 4, 9, 0);

// The panel's texts that mention the tray: the hint, when it is there.
QStringList hints(const PanelWindow& panel) {
    // isVisibleTo asks whether a label would show along with the panel, so a hint that exists but
    // is hidden is not counted, whether or not the panel itself is open.
    QStringList found;
    for (const QLabel* label : panel.findChildren<QLabel*>())
        if (label->isVisibleTo(&panel) && (label->text().contains(QStringLiteral("tray")) ||
                                           label->text().contains(QStringLiteral("extension"))))
            found << label->text();
    return found;
}

// The centre of the area left free by docks and bars, which is not always the centre of the
// screen.
QPoint screenCentre() {
    return QGuiApplication::primaryScreen()->availableGeometry().center();
}

} // namespace

TEST(AppDelegateNoTray, AUserStartWithoutATrayOpensAWindowAndALoginStartWaits) {
    // Three things decide: who started the program, whether the tray shows the item, and whether
    // there is a date. A window needs a user start without a tray. A first run opens the panel
    // early, except in a user start without a tray, which waits for the check and then gets the
    // window.
    const struct {
        const char* name;
        bool atLogin;
        bool tray;
        bool date;
        bool panelAtFirstRun; // open half a second after launch, before the tray check
        bool window;          // open as a window after the tray check
    } cases[] = {
        {"user, no tray", false, false, true, false, true},
        {"user, no tray, first run", false, false, false, false, true},
        {"login, no tray", true, false, true, false, false},
        {"login, no tray, first run", true, false, false, true, false},
        {"user, tray", false, true, true, false, false},
        {"user, tray, first run", false, true, false, true, false},
    };
    for (const auto& c : cases) {
        Harness h(noon, c.date ? std::optional(twelveDaysAgo) : std::nullopt, c.atLogin);
        // Set before launch, so the item is created already shown or already missing.
        h.bar.shown = c.tray;
        h.launch();
        h.scheduler.advance(0.5);
        EXPECT_EQ(h.panel().isVisible(), c.panelAtFirstRun) << c.name;
        // 0.5 s have passed, so this stops 0.1 s before the tray check and the 0.2 s further down
        // end 0.1 s after it. Between them they pin the check to that moment.
        h.scheduler.advance(AppDelegate::trayWait - 0.6);
        EXPECT_EQ(h.panel().isVisible(), c.panelAtFirstRun) << c.name;
        h.scheduler.advance(0.2);
        EXPECT_EQ(h.panel().isShownAsWindow(), c.window) << c.name;
        EXPECT_EQ(h.panel().isVisible(), c.window || c.panelAtFirstRun) << c.name;
        // Nothing later changes it, and the title is there all along.
        h.scheduler.advance(120);
        // Two minutes on, the check has not been repeated and a login start is still waiting
        // without a window.
        EXPECT_EQ(h.panel().isShownAsWindow(), c.window) << c.name;
        EXPECT_EQ(h.button().title(),
                  c.date ? QStringLiteral("12 days") : QStringLiteral("Set start date"))
            << c.name;
        EXPECT_EQ(h.quits, 0) << c.name;
    }
}

TEST(AppDelegateNoTray, ATrayHostStillAnsweringAtTheCheckDecidesWhenItAnswers) {
    const struct {
        const char* name;
        std::optional<bool> answer; // what the host says after the check: shown, not, or nothing
        bool window;
    } cases[] = {
        {"shows the item", true, false},
        {"does not show it", false, true},
        {"never answers", std::nullopt, true},
    };
    for (const auto& c : cases) {
        Harness h(noon, twelveDaysAgo, false);
        h.bar.shown = false;
        h.launch();
        // The item now counts as undecided, so the check at trayWait finds neither a yes nor a no.
        h.item().setDeciding(true);
        h.scheduler.advance(AppDelegate::trayWait + 1);
        EXPECT_FALSE(h.panel().isVisible())
            << c.name << ": a window while the host is still answering";
        if (c.answer) {
            // The answer is set before the deciding ends, so that whoever is told of the end
            // already finds it.
            h.item().setShown(*c.answer);
            h.item().setDeciding(false);
        }
        // A "no" opens the window without further waiting, while a host that has said nothing does
        // not cause one yet.
        EXPECT_EQ(h.panel().isShownAsWindow(), c.window && c.answer.has_value()) << c.name;
        // The wait for an answer has a limit: after slowTrayWait, silence is treated like a "no".
        // The two hosts that answered stay as they were.
        h.scheduler.advance(AppDelegate::slowTrayWait);
        EXPECT_EQ(h.panel().isShownAsWindow(), c.window) << c.name;
    }
}

TEST(AppDelegateNoTray, TheWindowIsCentredWideEnoughAndKeepsTheCountCurrent) {
    Harness h(noon, twelveDaysAgo);
    h.bar.shown = false;
    h.launch();
    h.scheduler.advance(AppDelegate::trayWait);
    const PanelWindow& window = h.panel();
    ASSERT_TRUE(window.isShownAsWindow());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmark"));
    // An ordinary window with a title bar, unlike the usual panel at the item, so it can be moved
    // and closed like others.
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_GE(window.width(), 250);
    // Sized to its content: nothing to maximize.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    // Two pixels of slack allow for rounding when the window's size or the screen's is odd.
    EXPECT_LE((window.geometry().center() - screenCentre()).manhattanLength(), 2);
    // Midnight passes while it is open.
    h.scheduler.setWallClock(localDate("Europe/Berlin", 2026, 12, 17, 0, 0, 2));
    EXPECT_EQ(h.button().title(), QStringLiteral("13 days"));
    EXPECT_TRUE(window.isShownAsWindow());
}

TEST(AppDelegateNoTray, ATrayThatComesLateShowsTheItemTheWindowStaysAndLosesTheHint) {
    Harness h(noon, twelveDaysAgo);
    h.bar.shown = false;
    h.launch();
    h.scheduler.advance(AppDelegate::trayWait);
    PanelWindow& window = h.panel();
    ASSERT_TRUE(window.isShownAsWindow());
    ASSERT_EQ(hints(window).size(), 1);
    // Kept so that the window can be shown to shrink once the hint goes, instead of leaving a gap.
    const int withHint = window.height();

    h.item().setShown(true);
    EXPECT_TRUE(window.isShownAsWindow());
    EXPECT_TRUE(hints(window).isEmpty());
    EXPECT_LT(window.height(), withHint);
    // Closed now, it leaves the program running in the tray.
    window.dismiss();
    EXPECT_EQ(h.quits, 0);
    // The item's click opens the usual panel at the item.
    h.button().click({500, 10});
    h.scheduler.runUntilIdle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isShownAsWindow());
}

TEST(AppDelegateNoTray, AFirstRunWhoseTrayComesWithinTheWaitOpensWhenItDoes) {
    Harness h(noon);
    h.bar.shown = false;
    h.launch();
    // Without a tray at launch, a first run started by the user holds the panel back: at this
    // point it could become either the panel or the window.
    h.scheduler.advance(1.0);
    ASSERT_FALSE(h.panel().isVisible());
    // The item's appearance opens the panel directly, with no wait for the tray check.
    h.item().setShown(true);
    EXPECT_TRUE(h.panel().isVisible());
    EXPECT_FALSE(h.panel().isShownAsWindow());
    // The tray check finds the item shown and leaves the panel alone.
    h.scheduler.advance(AppDelegate::trayWait);
    EXPECT_TRUE(h.panel().isVisible());
    EXPECT_FALSE(h.panel().isShownAsWindow());
}

TEST(AppDelegateNoTray, ATrayRestartingAtTheCheckIsNoReasonForAWindow) {
    Harness h(noon, twelveDaysAgo);
    h.bar.shown = false;
    h.launch();
    // The item has been seen once before the check. That is enough to prove that a tray exists, so
    // its absence at the check is taken for a restart.
    h.item().setShown(true);
    h.scheduler.advance(1.0);
    h.item().setShown(false);
    h.scheduler.advance(AppDelegate::trayWait);
    EXPECT_FALSE(h.panel().isVisible());
}

TEST(AppDelegateNoTray, ClosingTheWindowEndsAUserStartAndLeavesALoginStartWaiting) {
    Harness user(noon, twelveDaysAgo);
    user.bar.shown = false;
    user.launch();
    user.scheduler.advance(AppDelegate::trayWait);
    ASSERT_TRUE(user.panel().isShownAsWindow());
    // With no item in the tray, closing the window would leave the user no way to reach the
    // program, so it quits.
    user.panel().dismiss();
    EXPECT_EQ(user.quits, 1);

    // The third argument marks a start at login, which stays in the background until a tray
    // appears or the program is launched again.
    Harness login(noon, twelveDaysAgo, true);
    login.bar.shown = false;
    login.launch();
    login.scheduler.advance(60);
    // A later launch brings the window up; closing it goes back to waiting.
    login.delegate->reopen();
    ASSERT_TRUE(login.panel().isShownAsWindow());
    login.panel().dismiss();
    // The same window and the same missing tray as above, but a login start goes on running, and
    // the minute that follows does not bring the window back.
    EXPECT_EQ(login.quits, 0);
    login.scheduler.advance(60);
    EXPECT_FALSE(login.panel().isVisible());
}

TEST(AppDelegateNoTray, ALaterLaunchOpensAtTheItemOrCentredNeverAtThePointer) {
    // The fallback position. A launch from elsewhere says nothing about where the item is, so the
    // panel is centred unless an earlier click gave a place.
    const QPoint centre = screenCentre();
    const struct {
        const char* name;
        bool tray;
        std::optional<QPoint> clicked; // where the item was last clicked
        bool window;
        QPoint panelTopMiddle; // where the panel's top edge is centred, or the window's centre
    } cases[] = {
        {"clicked before", true, QPoint(500, 10), false, QPoint(500, 14)},
        {"never clicked", true, std::nullopt, false, {}},
        {"no tray", false, std::nullopt, true, {}},
    };
    for (const auto& c : cases) {
        Harness h(noon, twelveDaysAgo);
        h.bar.shown = c.tray;
        h.launch();
        if (c.clicked) {
            // Opens the panel at the item and closes it again, which leaves the delegate knowing
            // where the item was clicked.
            h.button().click(*c.clicked);
            h.scheduler.runUntilIdle();
            h.panel().dismiss();
        }
        h.delegate->reopen();
        const PanelWindow& panel = h.panel();
        ASSERT_TRUE(panel.isVisible()) << c.name;
        EXPECT_EQ(panel.isShownAsWindow(), c.window) << c.name;
        const QRect frame = panel.geometry();
        // A click at (500, 10) puts the middle of the panel's top edge at (500, 14), 4 px below
        // it, and is checked exactly. The other cases are compared with the screen's centre, again
        // with 2 px for rounding.
        if (c.clicked)
            EXPECT_EQ(QPoint(frame.left() + frame.width() / 2, frame.top()), c.panelTopMiddle)
                << c.name;
        else
            EXPECT_LE((frame.center() - centre).manhattanLength(), 2) << c.name;
        // Launched again while open: still one panel, where it was.
        h.delegate->reopen();
        EXPECT_TRUE(panel.isVisible()) << c.name;
        EXPECT_EQ(panel.geometry(), frame) << c.name;
    }
}

TEST(AppDelegateNoTray, TheHintIsShownTheFirstTimeOnlyAndSaysWhatFitsTheDesktop) {
    const struct {
        const char* desktop;
        const char* stored; // JSON under the key, or nothing
        const char* hint;   // a part of the hint, or nothing
    } cases[] = {
        {"GNOME", nullptr, "gnome-shell-extension-appindicator"},
        {"ubuntu:GNOME", nullptr, "AppIndicator extension"},
        {"XFCE", nullptr, "add a system tray"},
        {"", nullptr, "add a system tray"},
        {"GNOME", R"({"date": 1765875600})", nullptr},
        // Not a date: taken as shown, and kept as it is.
        {"GNOME", R"("yes")", nullptr},
    };
    for (const auto& c : cases) {
        // Sets the desktop's name for one round of the loop. The variable may hold several names
        // separated by colons, which the "ubuntu:GNOME" case covers.
        test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        Harness h(noon, twelveDaysAgo);
        QByteArray before;
        // The file is written before launch, with a start date of its own so that the run is not a
        // first run. The folder may not exist yet, so it is made first.
        if (c.stored) {
            QDir().mkpath(QFileInfo(h.home.preferencesPath()).absolutePath());
            QFile file(h.home.preferencesPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            before = QByteArray(R"({"startDate": {"date": 1765000000}, "trayHintShown": )") +
                     c.stored + "}";
            file.write(before);
        }
        h.bar.shown = false;
        h.launch();
        h.scheduler.advance(AppDelegate::trayWait);
        ASSERT_TRUE(h.panel().isShownAsWindow()) << c.desktop;
        const QStringList shown = hints(h.panel());
        const PreferenceValue stored = Preferences::standard().object(AppDelegate::trayHintKey);
        if (c.hint) {
            // Exactly one label carries the hint, and the time stored is that of the tray check,
            // when the window opened, not that of the launch.
            ASSERT_EQ(shown.size(), 1) << c.desktop;
            EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.hint))) << shown[0].toStdString();
            EXPECT_EQ(stored.asDate(), noon.addingTimeInterval(AppDelegate::trayWait)) << c.desktop;
        } else {
            EXPECT_TRUE(shown.isEmpty()) << c.desktop;
            // Compared byte for byte: with any value under the key the hint counts as shown, and
            // nothing is written, not even to replace a value that is no date.
            QFile file(h.home.preferencesPath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before) << c.desktop;
        }
        // A later launch while it is open: the same window, the same hint.
        h.delegate->reopen();
        EXPECT_EQ(hints(h.panel()), shown) << c.desktop;
    }
}

TEST(AppDelegateCounters, ANamedCounterSaysItsNameAndItsMenuStartsAnother) {
    // Day 7 of the count, with milestones on: the day's notification is due.
    Harness h(localDate("Europe/Berlin", 2026, 12, 13, 9, 0),
              localDate("Europe/Berlin", 2026, 12, 6, 12, 0));
    // Switched on before launch, so that the notification for day 7 (6 to 13 December) is sent as
    // part of launching.
    h.settings.setMilestoneAlerts(true);
    QStringList started;
    AppDelegate::Services services = h.app.services();
    services.counter = *Counter::named(QStringLiteral("Work")).counter;
    services.startCounter = [&started](const QString& name) { started << name; };
    // Replaces the delegate the harness made, before launch, because the counter and the launcher
    // are handed over with the services.
    h.delegate = std::make_shared<AppDelegate>(std::move(services));
    h.launch();

    // The bar keeps the count alone, drawn on a plate where the bar shows only
    // icons; wherever there are words, the name leads.
    EXPECT_EQ(h.button().title(), QStringLiteral("7 days"));
    // The third field is the plate that sets a named counter's icon apart from the default
    // counter's.
    EXPECT_EQ(h.button().badge, (TitleBadge{7, std::nullopt, true}));
    EXPECT_EQ(h.button().toolTip.first, QStringLiteral("Work: 7 days"));
    EXPECT_EQ(h.item().entry(QStringLiteral("title"))->label, QStringLiteral("Work: 7 days"));
    EXPECT_EQ(h.notifications.shown,
              QStringList{QStringLiteral("Work: 7 days today | since December 6, 2026")});

    // "New counter…" asks for a name once the menu has closed, then starts it.
    h.pick("newCounter");
    // Gives the queued opening of the dialog time to run, as with the date entry.
    h.scheduler.advance(1);
    // The dialog is found among the application's top-level windows, and the visibility test
    // passes over one that exists but is closed.
    CounterNameDialog* dialog = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<CounterNameDialog*>(window); found && found->isVisible())
            dialog = found;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->field()->text().isEmpty());
    EXPECT_FALSE(dialog->startButton()->isEnabled());
    // A name that looks like a path and one of blanks alone are refused; spaces around a good name
    // are accepted and trimmed, so "  Gym " starts "Gym". The button and the problem text have to
    // agree in every case.
    const struct {
        const char* typed;
        bool takes;
    } names[] = {{"../Gym", false}, {"   ", false}, {"  Gym ", true}};
    for (const auto& name : names) {
        dialog->field()->setText(QString::fromUtf8(name.typed));
        EXPECT_EQ(dialog->startButton()->isEnabled(), name.takes) << name.typed;
        EXPECT_EQ(dialog->problem().isEmpty(), name.takes) << name.typed;
    }
    dialog->startButton()->click();
    // One entry shows that the click started a single counter, under the trimmed name.
    EXPECT_EQ(started, QStringList{QStringLiteral("Gym")});
    EXPECT_FALSE(dialog->isVisible());
}

TEST(AppDelegateCounters, TheDefaultCounterShowsNoNameAndOffersNoNewOneWithoutALauncher) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 16, 14, 37),
              localDate("Europe/Berlin", 2026, 12, 6, 12, 0));
    // The harness's own services are used here, with neither a name nor a startCounter, so the
    // name's prefix, the plate and the "newCounter" entry are all absent.
    h.launch();
    EXPECT_EQ(h.button().toolTip.first, QStringLiteral("10 days"));
    EXPECT_EQ(h.button().badge, (TitleBadge{10, std::nullopt, false}));
    EXPECT_EQ(h.item().entry(QStringLiteral("title"))->label, QStringLiteral("10 days"));
    EXPECT_EQ(h.item().entry(QStringLiteral("newCounter")), nullptr);
}
