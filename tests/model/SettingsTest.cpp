/*
 * Checks Settings, the model of the start date, the day count, the bar form and the milestone
 * alerts, against a real preferences file in a temporary config home and a virtual clock. A test
 * builds a Fixture for a given moment, may write the file by hand, then calls make() as a launch
 * of the program would. It reads the texts from the model and looks into the preferences for what
 * was kept or deleted. Values are set and read under a given TZ and LC_ALL, since days and number
 * formats follow both. Several tests also count announcements from objectWillChange.
 */
#include "model/Settings.h"

#include "Dates.h"
#include "FileModes.h"
#include "TempDir.h"
#include "VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace qm;
using qm::test::localDate;

namespace {

// A model on a virtual clock and a private preferences file.
struct Fixture {
    // Declared first, so that the private config home is in place before a model or a test looks
    // for the preferences.
    test::TempConfigHome home;
    VirtualScheduler clock;
    explicit Fixture(Date now) : clock(now) {}
    // Each call builds a new model on the same file and clock, so a second call stands for the
    // next launch.
    Settings make() { return Settings(Settings::Environment{clock, &Preferences::standard}); }
    Preferences prefs() const { return Preferences::standard(); }
    // The preferences file as another program or a hand edit left it.
    void write(const QByteArray& json) const {
        // The home starts without the program's folder, and QFile does not create folders.
        QDir().mkpath(QFileInfo(prefs().path()).absolutePath());
        // The file is closed when it goes out of scope, so its bytes are written before a model
        // reads them.
        QFile file(prefs().path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
};

} // namespace

// The start has a time of day to show that it does not matter; today is taken at 15:00.
struct CountCase {
    const char* zone;
    const char* locale;
    int sy, sm, sd, sh, smi; // start date, local wall time
    int ty, tm, td;          // today
    std::int64_t days;
    const char* label;
};

class DayCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(DayCount, CountsCalendarDaysInTheCurrentZoneAndLocale) {
    const auto& c = GetParam();
    // Both stay set for the whole test, because the zone decides the day and the locale the number
    // when the texts are made.
    test::ScopedEnv tz("TZ", c.zone), lc("LC_ALL", c.locale);
    Fixture f(localDate(c.zone, c.ty, c.tm, c.td, 15, 0));
    Settings s = f.make();
    s.setStartDate(localDate(c.zone, c.sy, c.sm, c.sd, c.sh, c.smi));
    EXPECT_EQ(s.daysElapsed(), c.days);
    EXPECT_EQ(s.label(), QString::fromUtf8(c.label));
}

// From midnight on 24 March to midnight on 3 April 2026 only 239 hours pass in Berlin, so dividing
// seconds by 86,400 would give 9 days, not 10. In the same way 23:59 yesterday is one day ago
// after some 15 hours. The German locale changes only the separator, "1.234 days": the words stay
// English because no other language is installed.
INSTANTIATE_TEST_SUITE_P(
    ZonesAndLocales, DayCount,
    ::testing::Values(
        CountCase{"Europe/Berlin", "en_US.UTF-8", 2026, 12, 16, 0, 0, 2026, 12, 16, 0, "0 days"},
        CountCase{"Europe/Berlin", "en_US.UTF-8", 2026, 12, 16, 23, 59, 2026, 12, 16, 0, "0 days"},
        CountCase{"Europe/Berlin", "en_US.UTF-8", 2026, 12, 15, 23, 59, 2026, 12, 16, 1, "1 day"},
        // Ten days back across the spring and the autumn change.
        CountCase{"Europe/Berlin", "en_US.UTF-8", 2026, 3, 24, 9, 0, 2026, 4, 3, 10, "10 days"},
        CountCase{"Europe/Berlin", "en_US.UTF-8", 2026, 10, 20, 9, 0, 2026, 10, 30, 10, "10 days"},
        // The day that starts at 01:00.
        CountCase{"America/Sao_Paulo", "en_US.UTF-8", 2018, 11, 4, 12, 0, 2018, 11, 5, 1, "1 day"},
        CountCase{"America/Sao_Paulo", "en_US.UTF-8", 2018, 11, 4, 12, 0, 2018, 11, 14, 10,
                  "10 days"},
        CountCase{"Europe/Berlin", "en_US.UTF-8", 2026, 12, 17, 8, 0, 2026, 12, 16, -1, "-1 day"},
        CountCase{"Europe/Berlin", "en_US.UTF-8", 2026, 12, 18, 8, 0, 2026, 12, 16, -2, "-2 days"},
        CountCase{"UTC", "en_US.UTF-8", 2023, 8, 21, 10, 0, 2026, 12, 16, 1213, "1,213 days"},
        CountCase{"UTC", "en_US.UTF-8", 2023, 7, 31, 10, 0, 2026, 12, 16, 1234, "1,234 days"},
        CountCase{"UTC", "de_DE.UTF-8", 2023, 7, 31, 10, 0, 2026, 12, 16, 1234, "1.234 days"},
        CountCase{"Asia/Tokyo", "C.UTF-8", 2026, 12, 1, 0, 30, 2026, 12, 16, 15, "15 days"}));

// Start day, today and the expected text; the times of day are fixed in the test.
struct BreakdownCase {
    int sy, sm, sd;
    int ty, tm, td;
    const char* text;
};

class Breakdown : public ::testing::TestWithParam<BreakdownCase> {};

// The start is at 18:45 and now is 10:00, so the last day is never a full 24 hours. From 15 to 16
// December only 15 hours and 15 minutes pass, yet the text must say "1 day".
TEST_P(Breakdown, SplitsTheSpanIntoYearsMonthsWeeksAndDays) {
    const auto& c = GetParam();
    test::ScopedEnv tz("TZ", "Europe/Berlin");
    Fixture f(localDate("Europe/Berlin", c.ty, c.tm, c.td, 10));
    Settings s = f.make();
    s.setStartDate(localDate("Europe/Berlin", c.sy, c.sm, c.sd, 18, 45));
    EXPECT_EQ(s.breakdown(), QString::fromLatin1(c.text));
}

// From 1 January to 12 February one month leads to 1 February, and the 11 days left are 1 week and
// 4 days. A month too short for the start day is complete on its last day: 31 January to 28
// February is "1 month", and 29 February 2024 to 28 February 2025 is "1 year".
INSTANTIATE_TEST_SUITE_P(
    Spans, Breakdown,
    ::testing::Values(BreakdownCase{2026, 12, 16, 2026, 12, 16, "0 days"},
                      BreakdownCase{2026, 12, 15, 2026, 12, 16, "1 day"},
                      BreakdownCase{2026, 12, 10, 2026, 12, 16, "6 days"},
                      BreakdownCase{2026, 12, 9, 2026, 12, 16, "1 week"},
                      BreakdownCase{2026, 12, 8, 2026, 12, 16, "1 week, 1 day"},
                      BreakdownCase{2026, 12, 2, 2026, 12, 16, "2 weeks"},
                      BreakdownCase{2026, 1, 1, 2026, 2, 5, "1 month, 4 days"},
                      BreakdownCase{2026, 1, 1, 2026, 2, 12, "1 month, 1 week, 4 days"},
                      BreakdownCase{2025, 3, 10, 2026, 3, 10, "1 year"},
                      BreakdownCase{2025, 2, 10, 2026, 3, 10, "1 year, 1 month"},
                      BreakdownCase{2025, 3, 10, 2026, 3, 11, "1 year, 1 day"},
                      BreakdownCase{2024, 9, 16, 2026, 12, 16, "2 years, 3 months"},
                      BreakdownCase{2026, 1, 31, 2026, 2, 28, "1 month"},
                      BreakdownCase{2024, 2, 29, 2025, 2, 28, "1 year"},
                      // A start date after today has no sign.
                      BreakdownCase{2026, 12, 17, 2026, 12, 16, "1 day"},
                      // Across the spring change.
                      BreakdownCase{2026, 3, 22, 2026, 4, 5, "2 weeks"}));

TEST(Settings, WithoutAStartDateEverythingIsEmptyAndNothingIsWritten) {
    test::ScopedEnv tz("TZ", "Europe/Berlin");
    Fixture f(localDate("Europe/Berlin", 2026, 12, 16, 14, 37));
    Settings s = f.make();
    EXPECT_FALSE(s.startDate());
    EXPECT_EQ(s.daysElapsed(), 0);
    EXPECT_EQ(s.label(), QStringLiteral("Set start date"));
    EXPECT_EQ(s.sinceText(), QString());
    EXPECT_EQ(s.breakdown(), QString());
    // Today is a day: the 14:37 of the clock is dropped.
    EXPECT_EQ(s.today(), localDate("Europe/Berlin", 2026, 12, 16));
    // Building the model and reading its texts must not create the file.
    EXPECT_FALSE(QFile::exists(f.prefs().path()));
}

TEST(Settings, SinceTextNamesTheStoredDayInTheCurrentZone) {
    test::ScopedEnv tz("TZ", "Europe/Berlin"), lc("LC_ALL", "en_US.UTF-8");
    Fixture f(localDate("Europe/Berlin", 2026, 12, 16, 14, 37));
    Settings s = f.make();
    // 23:30 is still 1 December in Berlin, 15 calendar days before the 16th: 2 weeks and 1 day.
    s.setStartDate(localDate("Europe/Berlin", 2026, 12, 1, 23, 30));
    EXPECT_EQ(s.sinceText(), QStringLiteral("since December 1, 2026"));
    EXPECT_EQ(s.breakdown(), QStringLiteral("2 weeks, 1 day"));
    // Set on top of the first LC_ALL while the model lives on. The date's format must follow at
    // the next call, with no refresh in between; "since" stays English, as it belongs to the
    // language.
    test::ScopedEnv de("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(s.sinceText(), QStringLiteral("since 1. Dezember 2026"));
}

TEST(Settings, TheStartDateIsStoredExactlyAndReadBackAtTheNextLaunch) {
    Fixture f(Date(1781612845.0));
    // More decimals than a double holds: near this value neighbouring doubles are about 0.00000024
    // apart. The file must carry enough digits to give back the very same double, for the
    // comparisons below are exact.
    const Date chosen(1781000000.123456789);
    {
        Settings s = f.make();
        int announcements = 0;
        auto h = s.objectWillChange().sink([&] { ++announcements; });
        s.setStartDate(chosen);
        s.setStartDate(chosen);
        // Setting the same date again is announced too; the setter does not compare.
        EXPECT_EQ(announcements, 2);
    }
    // The first model is gone by now, so this one can know the date only from the file.
    Settings relaunched = f.make();
    EXPECT_EQ(relaunched.startDate(), chosen);
    EXPECT_EQ(f.prefs().object(QStringLiteral("startDate")).asDate(), chosen);

    // Clearing the date removes the key rather than storing an empty value under it.
    relaunched.setStartDate(std::nullopt);
    EXPECT_EQ(f.prefs().object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::absent);
    EXPECT_EQ(relaunched.label(), QStringLiteral("Set start date"));
}

TEST(Settings, AStartDateOfAnotherTypeCountsAsAbsentAndIsDeleted) {
    // A string, a bare number, a boolean and an object whose date is no number. Only an object
    // with a number under "date" counts as a date. The raw strings are pasted into the JSON as
    // they stand.
    for (const char* value : {R"("2026-12-01")", "1781000000", "true", R"({"date": "soon"})"}) {
        Fixture f(Date(1781612845.0));
        f.write(QByteArray(R"({"lastUpdateCheck": {"date": 5}, "startDate": )") + value + "}");
        Settings s = f.make();
        EXPECT_FALSE(s.startDate()) << value;
        EXPECT_EQ(s.label(), QStringLiteral("Set start date"));
        EXPECT_EQ(f.prefs().object(QStringLiteral("startDate")).kind, PreferenceValue::Kind::absent)
            << value;
        // Deleting the bad value rewrites the file, and the key next to it must survive that.
        EXPECT_EQ(f.prefs().object(QStringLiteral("lastUpdateCheck")).asDate(), Date(5));
    }
}

TEST(Settings, ACorruptFileStartsWithoutADateAndKeepsTheOldBytes) {
    Fixture f(Date(1781612845.0));
    // Valid up to the end, but both closing braces are missing. The date in it must not be picked
    // out of the broken text.
    const QByteArray corrupt = R"({"startDate": {"date": 1781000000.5)";
    f.write(corrupt);
    Settings s = f.make();
    EXPECT_FALSE(s.startDate());
    QFile file(f.prefs().path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte the same, so that whoever repairs the file by hand still finds the date in it.
    EXPECT_EQ(file.readAll(), corrupt);
}

TEST(Settings, AFileUnreadableAtLaunchIsReadAtTheNextRefresh) {
    test::ScopedEnv tz("TZ", "Europe/Berlin");
    Fixture f(localDate("Europe/Berlin", 2026, 12, 17, 9));
    // Written as another process would: this one has not read it yet.
    const QByteArray stored =
        QByteArray(R"({"startDate": {"date": )") +
        QByteArray::number(localDate("Europe/Berlin", 2026, 12, 5, 8).timeIntervalSince1970(), 'f',
                           0) +
        "}}\n";
    f.write(stored);
    // Built inside the block below but used after it, hence the optional.
    std::optional<Settings> s;
    {
        test::ModeBitsApply modeBits;
        ASSERT_TRUE(test::setMode(f.prefs().path(), 0));
        // The model gets its own way to open the file: a new Preferences on the path for each call
        // instead of Preferences::standard. The lambda refers to f, which is declared before s and
        // so outlives it.
        s.emplace(Settings::Environment{f.clock, [&f] { return Preferences(f.prefs().path()); }});
        EXPECT_EQ(s->label(), QStringLiteral("Set start date"));
        // Still unreadable at a refresh: nothing changes, nothing is written.
        s->updateToday();
        EXPECT_FALSE(s->startDate());
    }
    // From here on the file can be read, but the model learns of it only at its next updateToday.
    ASSERT_TRUE(test::setMode(f.prefs().path(), 0600));
    int announcements = 0;
    auto h = s->objectWillChange().sink([&] { ++announcements; });
    s->updateToday();
    EXPECT_EQ(s->label(), QStringLiteral("12 days"));
    // The day has not changed since launch; it is the date now read that is announced, and once
    // only.
    EXPECT_EQ(announcements, 1);
    // The failed reads have left the stored date as it was: 5 December, 12 days before the 17th.
    EXPECT_EQ(f.prefs().object(QStringLiteral("startDate")).asDate(),
              localDate("Europe/Berlin", 2026, 12, 5, 8));
}

TEST(Settings, UpdateTodayAnnouncesOnlyWhenTheDayChanges) {
    test::ScopedEnv tz("TZ", "Europe/Berlin");
    // Half a minute before midnight.
    Fixture f(localDate("Europe/Berlin", 2026, 12, 16, 23, 59, 30));
    Settings s = f.make();
    int announcements = 0;
    auto h = s.objectWillChange().sink([&] { ++announcements; });
    s.updateToday();
    EXPECT_EQ(announcements, 0);
    // 31 seconds lead to 00:00:01 on the 17th. The model does not move by itself in this test:
    // updateToday has to be called, and its second call finds the same day and stays silent.
    f.clock.advance(31);
    s.updateToday();
    s.updateToday();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(s.today(), localDate("Europe/Berlin", 2026, 12, 17));
}

TEST(Settings, AChangeOfTimeZoneMovesTodayAndTheCount) {
    test::ScopedEnv tz("TZ", "Europe/Berlin");
    // 20:00 in Berlin on the 16th is already the 17th in Tokyo.
    Fixture f(localDate("Europe/Berlin", 2026, 12, 16, 20, 0));
    Settings s = f.make();
    s.setStartDate(localDate("Europe/Berlin", 2026, 12, 6, 12, 0));
    EXPECT_EQ(s.label(), QStringLiteral("10 days"));
    int announcements = 0;
    auto h = s.objectWillChange().sink([&] { ++announcements; });
    // The environment changes under a living model, as when a traveller switches zones. In Tokyo
    // it is now 04:00 on the 17th, while the start, noon on the 6th in Berlin, is 20:00 on the 6th
    // there, so the count goes from 10 to 11.
    qputenv("TZ", "Asia/Tokyo");
    s.updateToday();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(s.label(), QStringLiteral("11 days"));
    // Same date, another zone: the day begins at another instant.
    qputenv("TZ", "Australia/Sydney");
    // It is the 17th in Sydney as well, but that day began two hours earlier than in Tokyo.
    // Comparing only the date would miss the change.
    s.updateToday();
    EXPECT_EQ(announcements, 2);
}

// The number stays text so that it reaches the file exactly as written here, exponent included.
struct StoredCase {
    const char* stored; // the number under "date", as written in the file
    const char* label;  // empty: no date
    const char* since;
    const char* breakdown;
};

class StoredExtremes : public ::testing::TestWithParam<StoredCase> {};

// Stored by hand or by another program: every text is exact for a date the calendar
// places; one it cannot place counts as no date and is not written back.
TEST_P(StoredExtremes, GiveExactTextsOrNoDate) {
    const auto& c = GetParam();
    test::ScopedEnv tz("TZ", "UTC"), lc("LC_ALL", "en_US.UTF-8");
    Fixture f(localDate("UTC", 2026, 12, 16, 15));
    f.write(QByteArray(R"({"lastUpdateCheck": {"date": 5}, "startDate": {"date": )") + c.stored +
            "}}");
    Settings s = f.make();
    // An empty label in the table marks a number that must count as no date.
    const bool placed = *c.label != '\0';
    EXPECT_EQ(s.startDate().has_value(), placed);
    EXPECT_EQ(s.label(), placed ? QString::fromUtf8(c.label) : QStringLiteral("Set start date"));
    EXPECT_EQ(s.sinceText(), QString::fromUtf8(c.since));
    EXPECT_EQ(s.breakdown(), QString::fromLatin1(c.breakdown));
    const auto kept = f.prefs().object(QStringLiteral("startDate"));
    // Both sides come from the same digits, so the doubles must be equal exactly, not just close.
    if (placed)
        EXPECT_EQ(kept.asDate(), Date(std::strtod(c.stored, nullptr)));
    else
        EXPECT_EQ(kept.kind, PreferenceValue::Kind::absent);
    // The neighbouring key stays in either case, also when the start date is deleted.
    EXPECT_EQ(f.prefs().object(QStringLiteral("lastUpdateCheck")).asDate(), Date(5));
}

// The limit is 1e14 seconds on either side of 1970, itself included: 1.0000000000000002e14 is the
// next double after it and is already refused. 9.3e18 and 1e308 do not even fit a signed 64-bit
// integer, so they must be turned away before any conversion to one. The breakdown has no sign,
// while the label shows a start after today as negative.
INSTANTIATE_TEST_SUITE_P(
    Dates, StoredExtremes,
    ::testing::Values(StoredCase{"1e12", "-11,553,271 days", "since September 27, 33658",
                                 "31631 years, 9 months, 1 week, 4 days"},
                      StoredCase{"1e13", "-115,719,937 days", "since May 20, 318857",
                                 "316830 years, 5 months, 4 days"},
                      StoredCase{"-1e13", "115,761,544 days", "since August 13, 314919 BC",
                                 "316944 years, 4 months, 3 days"},
                      StoredCase{"1e14", "-1,157,386,604 days", "since November 7, 3170843",
                                 "3168816 years, 10 months, 3 weeks, 1 day"},
                      StoredCase{"-1e14", "1,157,428,211 days", "since February 24, 3166905 BC",
                                 "3168930 years, 9 months, 3 weeks, 1 day"},
                      // Before 1582 too the days are Gregorian, as the count is.
                      StoredCase{"-30610224000", "375,088 days", "since January 1, 1000",
                                 "1026 years, 11 months, 2 weeks, 1 day"},
                      StoredCase{"1.0000000000000002e14", "", "", ""},
                      StoredCase{"8.64e15", "", "", ""}, StoredCase{"9.3e18", "", "", ""},
                      StoredCase{"1e308", "", "", ""}, StoredCase{"-1e308", "", "", ""}));

TEST(Settings, TheBarFormIsKeptByNameAndAnyOtherValueMeansTheDayCount) {
    using Form = Settings::BarForm;
    // The form is what the model reads; kept says whether the key is still in the file afterwards.
    // A string stays even if its name is unknown, a value of another type is deleted, and both
    // read as the plain day count.
    const struct {
        const char* stored; // JSON
        Form form;
        bool kept;
    } cases[] = {
        {R"("weeksAndDays")", Form::weeksAndDays, true},
        {R"("yearsMonthsDays")", Form::yearsMonthsDays, true},
        {R"("days")", Form::days, true},
        // A name a newer version may know: read as the default, left for it.
        {R"("fortnights")", Form::days, true},
        {"2", Form::days, false},
        {"null", Form::days, false},
        {R"({"form": "weeksAndDays"})", Form::days, false},
    };
    for (const auto& c : cases) {
        Fixture f(Date(1781612845.0));
        f.write(QByteArray(R"({"startDate": {"date": 1780000000}, "laterKey": [1, "a"],)"
                           R"( "showInBar": )") +
                c.stored + "}");
        Settings s = f.make();
        EXPECT_EQ(s.barForm(), c.form) << c.stored;
        EXPECT_EQ(f.prefs().object(QStringLiteral("showInBar")).kind,
                  c.kept ? PreferenceValue::Kind::other : PreferenceValue::Kind::absent)
            << c.stored;
        // An unknown key with an array in it must come through whole, also in the cases where the
        // file is rewritten without showInBar.
        EXPECT_EQ(f.prefs().object(QStringLiteral("laterKey")).json.toArray().size(), 2);
    }
}

TEST(Settings, ABarFormIsStoredUntilTheDayCountIsChosenAgain) {
    test::ScopedEnv tz("TZ", "UTC");
    test::ScopedEnv lc("LC_ALL", "en_US.UTF-8");
    Fixture f(Date(1781612845.0));
    {
        Settings s = f.make();
        // Set before the sink is connected, so the one announcement counted below belongs to the
        // bar form. From 28 May to 16 June 2026 are 19 calendar days, though less than 19 times 24
        // hours: 2 weeks and 5 days.
        s.setStartDate(Date(1780000000.0));
        int announcements = 0;
        auto sub = s.objectWillChange().sink([&] { ++announcements; });
        s.setBarForm(Settings::BarForm::weeksAndDays);
        EXPECT_EQ(announcements, 1);
        EXPECT_EQ(s.barLabel(), QStringLiteral("2 wks, 5 days"));
    }
    // Stored by name and not by number, so the order of the enum's values can change without
    // changing what a file means.
    EXPECT_EQ(f.prefs().object(QStringLiteral("showInBar")).asString(),
              QStringLiteral("weeksAndDays"));
    Settings relaunched = f.make();
    EXPECT_EQ(relaunched.barForm(), Settings::BarForm::weeksAndDays);
    EXPECT_EQ(relaunched.startDate(), Date(1780000000.0));
    // The day count is the default, so choosing it deletes the key instead of storing "days". A
    // file that does hold "days" is still read, as the test above shows.
    relaunched.setBarForm(Settings::BarForm::days);
    EXPECT_EQ(f.prefs().object(QStringLiteral("showInBar")).kind, PreferenceValue::Kind::absent);
    EXPECT_EQ(relaunched.barLabel(), relaunched.label());
}

// A stored false is a valid answer and is kept, although it reads the same as no value. The number
// 1 and the string "yes" are not taken for true: they read as off and their key is deleted.
TEST(Settings, MilestoneAlertsAreOnOnlyForTrueAndAnotherTypeIsDropped) {
    const struct {
        const char* stored; // JSON
        bool on;
        bool kept;
    } cases[] = {
        {"true", true, true},       {"false", false, true}, {"1", false, false},
        {R"("yes")", false, false}, {"null", false, false},
    };
    for (const auto& c : cases) {
        Fixture f(Date(1781612845.0));
        // The file also holds a milestoneTold record with its days but no start date, to see that
        // it is not taken for a complete one.
        f.write(QByteArray(R"({"startDate": {"date": 1780000000}, "laterKey": [1, "a"],)"
                           R"( "milestoneTold": {"days": 7}, "milestoneAlerts": )") +
                c.stored + "}");
        Settings s = f.make();
        EXPECT_EQ(s.milestoneAlerts(), c.on) << c.stored;
        EXPECT_EQ(f.prefs().object(QStringLiteral("milestoneAlerts")).kind,
                  c.kept ? PreferenceValue::Kind::other : PreferenceValue::Kind::absent)
            << c.stored;
        // A record without its start date tells of nothing.
        EXPECT_FALSE(s.milestoneTold(7)) << c.stored;
        EXPECT_EQ(f.prefs().object(QStringLiteral("laterKey")).json.toArray().size(), 2);
    }
}
