/*
 * Runs a title follower on a virtual clock and checks the exact lines it hands to its output. The
 * fixture stores a start date, then starts a follower whose callbacks print the title from the
 * preferences file, collect the lines and count failures. The tests drive it from three sides:
 * they advance the clock past midnight, post notifications, or change the file and poll until the
 * number of lines grows. The last test leaves the follower's own output aside and checks how an
 * offer seen over a private D-Bus marks the printed title.
 */
#include "app/TitleFollower.h"

#include "Dates.h"
#include "Locale.h"
#include "PrivateBus.h"
#include "TempDir.h"
#include "VirtualScheduler.h"
#include "app/OfferWatch.h"
#include "app/TitlePrinter.h"
#include "platform/core/Preferences.h"
#include "platform/instances/InstanceEndpoint.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;

namespace {

// The month is fixed, so an expected count is the difference of two day numbers, whatever the
// hours: from noon on the 4th to 23:59 on the 16th is 12 days, and 00:00:30 on the 17th already
// makes 13.
Date berlin(int day, int hour, int minute = 0, int second = 0) {
    return localDate("Europe/Berlin", 2026, 12, day, hour, minute, second);
}

// A status bar's follower of the default counter's title, in Berlin, on a
// virtual clock, with its preferences in a private folder; the lines it wrote.
struct Following {
    // Members are built from top to bottom and destroyed in reverse. The time zone and the private
    // folder are in place before the constructor stores a date, and the follower, whose callbacks
    // reach into the members above it, goes first.
    test::InBerlinInEnglish place;
    test::TempConfigHome home;
    VirtualScheduler scheduler;
    NotificationCenter defaultCenter;
    NotificationCenter workspaceCenter;
    QStringList lines;
    // Set to false, this makes the output callback drop the line and report failure, which is how
    // a test plays a broken output.
    bool writable = true;
    int failures = 0;
    std::unique_ptr<TitleFollower> follower;

    // The start date is stored before the follower starts, so the first line already counts from
    // it. Without a value the key stays unset in the private folder.
    explicit Following(Date now, std::optional<Date> start) : scheduler(now) {
        if (start)
            Preferences::standard().setDate(QStringLiteral("startDate"), *start);
        const QString path = Preferences::standardPath();
        follower = std::make_unique<TitleFollower>(TitleFollower::Environment{
            scheduler, defaultCenter, workspaceCenter,
            [this, path] {
                // A new printer over a read-only view of the file is made for each title, so a
                // line shows what is on disk at that moment and printing does not write to it.
                return TitlePrinter(Settings::Environment{
                                        scheduler, [path] { return Preferences::readOnly(path); }})
                    .text();
            },
            path,
            [this](const QString& line) {
                if (writable)
                    lines << line;
                return writable;
            },
            [this] { ++failures; }});
        follower->start();
    }

    // The file's events come through the real event loop; the read after them
    // waits on the virtual clock.
    bool linesReach(qsizetype count) {
        return test::waitFor(
            [&] {
                // Each poll moves the virtual clock by a quarter of a second so that the delayed
                // read can fall due. From 10:00 it would take 201,600 polls to reach midnight, so
                // the steps do not add a line for a new day.
                scheduler.advance(0.25);
                return lines.size() >= count;
            },
            std::chrono::milliseconds(10000));
    }
};

} // namespace

TEST(TitleFollower, WritesALineAtOnceAndOneMoreAtMidnightAndNothingInBetween) {
    Following f(berlin(16, 23, 59), berlin(4, 12));
    EXPECT_EQ(f.lines, QStringList{QStringLiteral("12 days\n")});

    // This stops at 23:59:30, still on the 16th; the next step reaches 00:00:30 on the 17th.
    f.scheduler.advance(30);
    EXPECT_EQ(f.lines.size(), 1);
    f.scheduler.advance(60);
    EXPECT_EQ(f.lines, (QStringList{QStringLiteral("12 days\n"), QStringLiteral("13 days\n")}));

    // A day without events: no line, and it looked again only at the next midnight.
    const int looks = f.follower->looks();
    f.scheduler.advance(23 * 3600);
    EXPECT_EQ(f.lines.size(), 2);
    EXPECT_EQ(f.follower->looks(), looks);
    // From 23:00:30 the clock passes midnight into the 18th: 18 - 4 = 14.
    f.scheduler.advance(3600);
    EXPECT_EQ(f.lines.last(), QStringLiteral("14 days\n"));
    EXPECT_EQ(f.follower->looks(), looks + 1);
}

TEST(TitleFollower, EventsThatChangeNothingWriteNothingAndAClockSetBackDoes) {
    Following f(berlin(16, 10), berlin(4, 12));
    for (const auto name : {Notification::systemClockDidChange, Notification::calendarDayChanged})
        f.defaultCenter.post(name);
    for (const auto name : {Notification::didWake, Notification::screensDidWake,
                            Notification::sessionDidBecomeActive})
        f.workspaceCenter.post(name);
    EXPECT_EQ(f.lines, QStringList{QStringLiteral("12 days\n")});

    // The clock set back two days: the title says so, and the next midnight is
    // the one of the new day.
    f.scheduler.setWallClock(berlin(14, 23, 0));
    f.defaultCenter.post(Notification::systemClockDidChange);
    EXPECT_EQ(f.lines.last(), QStringLiteral("10 days\n"));
    // One second past midnight makes it the 15th, so 15 - 4 = 11. A follower still waiting for the
    // midnight after the 16th would write nothing here.
    f.scheduler.advance(3600 + 1);
    EXPECT_EQ(f.lines.last(), QStringLiteral("11 days\n"));

    // 16:00 in Berlin is 02:00 of the next day in Sydney.
    f.scheduler.advance(16 * 3600);
    EXPECT_EQ(f.lines.last(), QStringLiteral("11 days\n"));
    const test::ScopedEnv sydney("TZ", "Australia/Sydney");
    f.defaultCenter.post(Notification::systemTimeZoneDidChange);
    // The start, noon on the 4th in Berlin, is 22:00 on the 4th in Sydney, so only today's date
    // moves: 16 - 4 = 12 instead of 15 - 4 = 11.
    EXPECT_EQ(f.lines.last(), QStringLiteral("12 days\n"));
}

TEST(TitleFollower, FollowsTheStartDateWrittenByTheProgramOrByHandAndNeverWrites) {
    Following f(berlin(16, 10), berlin(4, 12));
    // The running program picks another date: it replaces the file.
    Preferences::standard().setDate(QStringLiteral("startDate"), berlin(1, 12));
    // The count is the total since the start, including the line written at once, so each change
    // to the file below waits for one more than the last.
    ASSERT_TRUE(f.linesReach(2)) << f.lines.join(u'|').toStdString();
    EXPECT_EQ(f.lines.last(), QStringLiteral("15 days\n"));

    // By hand, in place.
    const QString path = Preferences::standardPath();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The date is stored as seconds since 1970 under "date"; the format 'f' with no decimals
        // keeps the large number out of exponent form. The block closes the file, and so flushes
        // it, before the wait begins.
        file.write(QStringLiteral(R"({"startDate": {"date": %1}})")
                       .arg(berlin(6, 12).timeIntervalSince1970(), 0, 'f', 0)
                       .toUtf8());
    }
    ASSERT_TRUE(f.linesReach(3)) << f.lines.join(u'|').toStdString();
    EXPECT_EQ(f.lines.last(), QStringLiteral("10 days\n"));

    // Removed, folder and all, then made again: it notices both.
    ASSERT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively());
    ASSERT_TRUE(f.linesReach(4)) << f.lines.join(u'|').toStdString();
    EXPECT_EQ(f.lines.last(), QStringLiteral("Set start date\n"));
    EXPECT_FALSE(QFileInfo::exists(path)) << "the follower wrote the file back";
    Preferences::standard().setDate(QStringLiteral("startDate"), berlin(8, 12));
    ASSERT_TRUE(f.linesReach(5)) << f.lines.join(u'|').toStdString();
    EXPECT_EQ(f.lines.last(), QStringLiteral("8 days\n"));
}

TEST(TitleFollower, AnOutputThatFailsEndsTheFollowingOnce) {
    Following f(berlin(16, 23, 59), berlin(4, 12));
    f.writable = false;
    // The clock reaches 00:01 on the 17th, so the midnight line is tried and refused. The clock
    // change and the full day that follow must not lead to a second report.
    f.scheduler.advance(120);
    EXPECT_EQ(f.failures, 1);
    f.defaultCenter.post(Notification::systemClockDidChange);
    f.scheduler.advance(86400);
    EXPECT_EQ(f.failures, 1);
    EXPECT_EQ(f.lines, QStringList{QStringLiteral("12 days\n")});
}

TEST(TitleFollower, TheRunningProgramsOfferOfANewerBuildMarksTheLineUntilItGoes) {
    const test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QString service = QStringLiteral("app.quillmark.Quillmark");
    QDBusConnection program = bus.connect(QStringLiteral("program"));
    auto endpoint = std::make_unique<InstanceEndpoint>([] {});
    // The object is exported before the service name is taken, so whoever sees the name appear can
    // already reach the endpoint.
    ASSERT_TRUE(program.registerObject(QLatin1String(InstanceEndpoint::objectPath), endpoint.get(),
                                       QDBusConnection::ExportScriptableSlots |
                                           QDBusConnection::ExportScriptableSignals));
    endpoint->setOfferedVersion(QStringLiteral("1.4"));

    Following f(berlin(16, 10), berlin(4, 12));
    int changes = 0;
    OfferWatch offer(bus.connect(QStringLiteral("follower")), service, [&] { ++changes; });
    // Prints directly from the stored preferences and asks for the offered version at each call,
    // so the mark follows the watch and not the follower.
    const auto line = [&] {
        return TitlePrinter(Settings::Environment{f.scheduler, &Preferences::standard},
                            offer.version())
            .text();
    };
    // Not yet running under its name: no offer.
    EXPECT_EQ(line(), QStringLiteral("12 days\n"));

    ASSERT_TRUE(program.registerService(service));
    ASSERT_TRUE(test::waitFor([&] { return offer.version() == u"1.4"; }));
    EXPECT_EQ(line(), QStringLiteral("12 days \u25CF\n"));
    endpoint->setOfferedVersion({});
    ASSERT_TRUE(test::waitFor([&] { return offer.version().isEmpty(); }));
    endpoint->setOfferedVersion(QStringLiteral("1.5"));
    ASSERT_TRUE(test::waitFor([&] { return offer.version() == u"1.5"; }));
    // The program ends: its offer goes with it.
    ASSERT_TRUE(program.unregisterService(service));
    ASSERT_TRUE(test::waitFor([&] { return offer.version().isEmpty(); }));
    // The changes are 1.4, none, 1.5 and none again. Each was waited for before the next was made,
    // so none could merge with another.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(line(), QStringLiteral("12 days\n"));
}
