/*
 * Checks civil-day arithmetic, locale-dependent text and time-zone lookup against fixed expected
 * values. Most tests walk a table: a wall time in a named zone becomes a Date, a Calendar for the
 * same zone works on it, and the resulting wall time or component counts are compared with the
 * row. Many rows sit where clocks jump at or near midnight, or where a date is missing, so
 * arithmetic that takes a day for 86400 seconds fails here. The locale and zone lookup tests steer
 * the code through environment variables, which belong to the whole process, so they set each
 * variable they depend on.
 */
#include "platform/core/Calendar.h"

#include "Dates.h"
#include "TempDir.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZoneSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace qm;
using qm::test::localDate;
using qm::test::wallText;

struct StartOfDayCase {
    const char* zone;
    int y, m, d, h, mi;
    const char* expected; // wall time of the day's first instant
};

class StartOfDay : public ::testing::TestWithParam<StartOfDayCase> {};

TEST_P(StartOfDay, IsTheFirstInstantOfTheCivilDay) {
    const auto& c = GetParam();
    const Calendar cal{QTimeZone(QByteArray(c.zone))};
    const Date start = cal.startOfDay(localDate(c.zone, c.y, c.m, c.d, c.h, c.mi));
    EXPECT_EQ(wallText(c.zone, start), QString::fromLatin1(c.expected));
    // Every instant of the day maps to the same start.
    EXPECT_EQ(cal.startOfDay(start), start);
    // One second earlier belongs to the day before, whose start must be strictly earlier. A start
    // placed too late would leave this instant in the same day and give the same start again.
    EXPECT_EQ(cal.startOfDay(start.addingTimeInterval(-1)) < start, true);
}

// In Berlin 29 March has 23 hours and 25 October has 25, so subtracting the clock reading misses
// midnight by an hour: 14:37 minus 14 h 37 min lands on 23:00 of 28 March.
INSTANTIATE_TEST_SUITE_P(
    Zones, StartOfDay,
    ::testing::Values(
        StartOfDayCase{"Europe/Berlin", 2026, 3, 29, 14, 37, "2026-03-29 00:00:00"},
        StartOfDayCase{"Europe/Berlin", 2026, 10, 25, 23, 59, "2026-10-25 00:00:00"},
        // Clocks jump from 00:00 to 01:00: the day begins at 01:00.
        StartOfDayCase{"America/Sao_Paulo", 2018, 11, 4, 12, 0, "2018-11-04 01:00:00"},
        StartOfDayCase{"America/Sao_Paulo", 2018, 11, 5, 0, 30, "2018-11-05 00:00:00"},
        // Clocks fall back from 00:00 to 23:00 the evening before: midnight comes once.
        StartOfDayCase{"America/Sao_Paulo", 2019, 2, 16, 9, 0, "2019-02-16 00:00:00"},
        StartOfDayCase{"Asia/Tokyo", 2026, 12, 16, 23, 59, "2026-12-16 00:00:00"},
        StartOfDayCase{"Pacific/Apia", 2011, 12, 31, 12, 0, "2011-12-31 00:00:00"}));

TEST(Calendar, NextDayIsTheNextCivilDayStartAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        int y, m, d;
        const char* expected;
        // Real hours between the two starts. In Sao Paulo 3 November lasts 24 although the next
        // day begins at 01:00, because the clock jumps at that very instant; 4 November then has
        // 23 left.
        double hours;
    } cases[] = {
        {"Europe/Berlin", 2026, 3, 28, "2026-03-29 00:00:00", 24},
        {"Europe/Berlin", 2026, 3, 29, "2026-03-30 00:00:00", 23},
        {"Europe/Berlin", 2026, 10, 25, "2026-10-26 00:00:00", 25},
        {"America/Sao_Paulo", 2018, 11, 3, "2018-11-04 01:00:00", 24},
        {"America/Sao_Paulo", 2018, 11, 4, "2018-11-05 00:00:00", 23},
        // Samoa skipped 30 December 2011 altogether.
        {"Pacific/Apia", 2011, 12, 29, "2011-12-31 00:00:00", 24},
    };
    for (const auto& c : cases) {
        const Calendar cal{QTimeZone(QByteArray(c.zone))};
        // Noon lies well inside the day, so both the start and the next start have to be worked
        // out rather than handed back.
        const Date noon = localDate(c.zone, c.y, c.m, c.d, 12);
        const Date day = cal.startOfDay(noon);
        const auto next = cal.startOfNextDay(noon);
        ASSERT_TRUE(next.has_value()) << c.zone;
        EXPECT_EQ(wallText(c.zone, *next), QString::fromLatin1(c.expected)) << c.zone;
        // Comparing doubles exactly works because both starts are whole seconds, which a double
        // holds without rounding at this size.
        EXPECT_EQ(next->timeIntervalSince(day), c.hours * 3600) << c.zone << " " << c.d;
    }
}

// 4 November 2018 has only 23 hours in this zone, so dividing the 82800 seconds between the starts
// by 86400 would give 0 days instead of 1.
TEST(Calendar, WholeDaysCountCivilDaysNotSeconds) {
    const Calendar saoPaulo{QTimeZone("America/Sao_Paulo")};
    const Date nov4 = saoPaulo.startOfDay(localDate("America/Sao_Paulo", 2018, 11, 4, 12));
    const Date nov5 = saoPaulo.startOfDay(localDate("America/Sao_Paulo", 2018, 11, 5, 12));
    EXPECT_EQ(saoPaulo.dateComponents(CalendarUnits::day, nov4, nov5).day, 1);
    EXPECT_EQ(saoPaulo.dateComponents(CalendarUnits::day, nov5, nov4).day, -1);
}

// Years are counted first, then months, then the days left over. From 29 February 2024, one year
// ends on 28 February 2025, which makes 1 year and 0 days; up to 1 March one day remains. In the
// last row the second date is earlier, and the difference shows up as -1 day.
TEST(Calendar, YearsMonthsDaysNeverPassTheLaterDate) {
    struct Case {
        int y1, m1, d1, y2, m2, d2;
        std::int64_t years, months, days;
    } cases[] = {
        {2026, 1, 1, 2026, 2, 5, 0, 1, 4},
        {2026, 1, 31, 2026, 2, 28, 0, 1, 0}, // a month from the 31st ends at the month's end
        {2026, 1, 31, 2026, 3, 1, 0, 1, 1},
        {2024, 2, 29, 2025, 2, 28, 1, 0, 0},
        {2024, 2, 29, 2025, 3, 1, 1, 0, 1},
        {2025, 5, 10, 2027, 8, 10, 2, 3, 0},
        {2025, 5, 10, 2025, 5, 9, 0, 0, -1},
    };
    const Calendar utc{QTimeZone::utc()};
    for (const auto& c : cases) {
        const auto r =
            utc.dateComponents(CalendarUnits::yearMonthDay, localDate("UTC", c.y1, c.m1, c.d1),
                               localDate("UTC", c.y2, c.m2, c.d2));
        EXPECT_EQ(r.year, c.years)
            << c.y1 << "-" << c.m1 << "-" << c.d1 << " to " << c.y2 << "-" << c.m2 << "-" << c.d2;
        EXPECT_EQ(r.month, c.months) << c.y2 << "-" << c.m2 << "-" << c.d2;
        EXPECT_EQ(r.day, c.days) << c.y2 << "-" << c.m2 << "-" << c.d2;
    }
}

// LC_ALL beats LC_TIME and LC_NUMERIC, and those beat LANG; an empty value counts as not set. The
// third row therefore mixes a German date with an English number, and in the last one French wins
// for both.
TEST(Calendar, LongDateAndNumbersFollowTheLocaleEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lcTime;
        const char* lcNumeric;
        const char* lang;
        const char* date;
        const char* number;
    } cases[] = {
        {"", "", "", "en_US.UTF-8", "December 16, 2026", "1,234"},
        {"", "", "", "de_DE.UTF-8", "16. Dezember 2026", "1.234"},
        {"", "de_DE.UTF-8", "", "en_US.UTF-8", "16. Dezember 2026", "1,234"},
        {"", "", "de_DE.UTF-8", "en_US.UTF-8", "December 16, 2026", "1.234"},
        {"fr_FR.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "16 décembre 2026",
         "1\u202f234"},
    };
    const Calendar utc{QTimeZone::utc()};
    for (const auto& c : cases) {
        // All four variables are set for each row, so the host's own settings cannot decide the
        // result. The Calendar was built before the loop, so it has to follow the environment as
        // it is at the time of the call.
        test::ScopedEnv all("LC_ALL", c.lcAll), time("LC_TIME", c.lcTime),
            numeric("LC_NUMERIC", c.lcNumeric), lang("LANG", c.lang);
        // Half an hour before midnight in UTC: formatted in Berlin time, this instant would
        // already read as the 17th.
        EXPECT_EQ(utc.longDateText(localDate("UTC", 2026, 12, 16, 23, 30)),
                  QString::fromUtf8(c.date))
            << c.lang;
        // French groups digits with U+202F, a narrow no-break space, which is easily taken for a
        // plain space in a failure message.
        EXPECT_EQ(decimalNumberText(1234), QString::fromUtf8(c.number)) << c.lang;
    }
}

// The encoding is dropped, and so is @euro, but @latin changes the script and is kept. The C
// locale and an empty name both give en_US_POSIX.
TEST(Locale, PosixNamesMapToIcuIds) {
    EXPECT_EQ(Locale::icuLocaleIdFromPosix("de_DE.UTF-8"), "de_DE");
    EXPECT_EQ(Locale::icuLocaleIdFromPosix("de_DE@euro"), "de_DE");
    EXPECT_EQ(Locale::icuLocaleIdFromPosix("sr_RS.UTF-8@latin"), "sr_RS@latin");
    EXPECT_EQ(Locale::icuLocaleIdFromPosix("C.UTF-8"), "en_US_POSIX");
    EXPECT_EQ(Locale::icuLocaleIdFromPosix(""), "en_US_POSIX");
}

TEST(TimeZoneSource, FollowsTzThenTheLocaltimeLinkAndFallsBackToUtc) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("localtime"));
    // Never created, so once the link is gone no source is left and the lookup ends at UTC.
    const QString names = dir.filePath(QStringLiteral("timezone"));
    // The paths are static state shared by the whole process. The end of the test points them at
    // /etc again, so that later lookups do not search a deleted folder.
    TimeZoneSource::setSystemPaths(link, names);
    {
        test::ScopedEnv tz("TZ", "Asia/Tokyo");
        EXPECT_EQ(TimeZoneSource::currentId(), "Asia/Tokyo");
    }
    qunsetenv("TZ");
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"), link));
    EXPECT_EQ(TimeZoneSource::currentId(), "Europe/Berlin");
    // Replaced while running: the next lookup sees the new zone.
    QFile::remove(link);
    // Creating a link fails if the name is taken, which is why the old one is removed first.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/America/Sao_Paulo"), link));
    EXPECT_EQ(TimeZoneSource::currentId(), "America/Sao_Paulo");
    QFile::remove(link);
    EXPECT_EQ(TimeZoneSource::currentId(), "UTC");
    {
        test::ScopedEnv tz("TZ", "Nowhere/Atlantis");
        // An id that names no zone yields UTC here, not an invalid QTimeZone.
        EXPECT_EQ(TimeZoneSource::current().id(), QByteArray("UTC"));
    }
    qputenv("TZ", "UTC");
    TimeZoneSource::setSystemPaths(QStringLiteral("/etc/localtime"),
                                   QStringLiteral("/etc/timezone"));
}

// The range reaches 1e14 seconds to either side of 1970, bounds included. Days round down, not
// toward zero: -1e13 / 86400 is about -115740740.74 and falls on day -115740741. A year y of 0 or
// less prints as 1 - y BC, so -314918 becomes 314919 BC.
TEST(Calendar, PlacesDatesWithinItsRangeExactlyAndOthersNot) {
    struct Case {
        double seconds;
        std::int64_t year;
        unsigned month, day;
        std::int64_t daysSince1970;
        const char* text;
    } placed[] = {
        {1e12, 33658, 9, 27, 11574074, "September 27, 33658"},
        {1e13, 318857, 5, 20, 115740740, "May 20, 318857"},
        {-1e13, -314918, 8, 13, -115740741, "August 13, 314919 BC"},
        {1e14, 3170843, 11, 7, 1157407407, "November 7, 3170843"},
        {-1e14, -3166904, 2, 24, -1157407408, "February 24, 3166905 BC"},
        // Gregorian before 1582 too, and year 0 is 1 BC.
        {-30610224000.0, 1000, 1, 1, -354285, "January 1, 1000"},
        {-62162035200.0, 0, 3, 1, -719468, "March 1, 1 BC"},
    };
    test::ScopedEnv lc("LC_ALL", "en_US.UTF-8");
    const Calendar utc{QTimeZone::utc()};
    const Date epoch(0);
    for (const auto& c : placed) {
        const Date date(c.seconds);
        ASSERT_TRUE(Calendar::places(date)) << c.seconds;
        EXPECT_EQ(utc.civilDate(date), (CivilDate{c.year, c.month, c.day})) << c.seconds;
        EXPECT_EQ(utc.dateComponents(CalendarUnits::day, epoch, date).day, c.daysSince1970)
            << c.seconds;
        EXPECT_EQ(utc.longDateText(date), QString::fromLatin1(c.text));
        // UTC days all have 86400 seconds, so the start follows from the day count: 11574074 *
        // 86400 is 999999993600, which is 6400 seconds before 1e12.
        EXPECT_EQ(utc.startOfDay(date).timeIntervalSince1970(),
                  static_cast<double>(c.daysSince1970) * 86400)
            << c.seconds;
    }
    // A zone's own rules far ahead and far back: the civil day moves with its offset.
    const Calendar tokyo{QTimeZone("Asia/Tokyo")};
    // 1e13 is 17:46:40 on 20 May in UTC; nine hours more make it 02:46:40 on the 21st.
    EXPECT_EQ(tokyo.civilDate(Date(1e13)), (CivilDate{318857, 5, 21}));

    // The nearest double beyond the bound is already refused, so the limit has no tolerance.
    EXPECT_FALSE(Calendar::places(Date(std::nextafter(1e14, 2e14))));
    EXPECT_FALSE(Calendar::places(Date(-std::nextafter(1e14, 2e14))));
    // 9.3e18 exceeds a signed 64-bit integer, so the range must be checked before any conversion.
    // NaN compares false with everything and would slip through a check that only rejects values
    // that are too large.
    for (const double seconds :
         {1e14 + 3 * 86400, -1e14 - 3 * 86400, 8.64e15, 9.3e18, 1e308, -1e308,
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const Date date(seconds);
        EXPECT_FALSE(Calendar::places(date)) << seconds;
        EXPECT_FALSE(utc.civilDate(date)) << seconds;
        EXPECT_FALSE(utc.dateComponents(CalendarUnits::day, epoch, date).day) << seconds;
        // The unplaceable date comes first here and second in the line above, so both ends are
        // covered.
        EXPECT_FALSE(utc.dateComponents(CalendarUnits::yearMonthDay, date, epoch).year) << seconds;
        EXPECT_EQ(utc.longDateText(date), QString()) << seconds;
        EXPECT_FALSE(utc.dateByAddingDays(1, date)) << seconds;
    }
    // The result has to be in range too: this date lies an hour inside the bound, so a day more
    // passes it by 23 hours, while a day less stays within.
    EXPECT_FALSE(utc.dateByAddingDays(1, Date(1e14 - 3600)));
    EXPECT_TRUE(utc.dateByAddingDays(-1, Date(1e14 - 3600)));
}
