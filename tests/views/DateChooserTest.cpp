/*
 * Drives a DateChooser through its two pickers, a date field and a calendar, and checks what
 * reaches the date it is bound to. The fixture hands the chooser a pair of functions: one reads
 * the bound date, the other stores a picked one and counts the write, so a test can tell a silent
 * redraw from a real change. Time comes from the harness's scheduler, which sets the latest day on
 * offer. A test that changes the bound date or the clock behind the chooser's back has to call
 * reload() before looking at the pickers.
 */
#include "views/DateChooser.h"

#include "ViewHarness.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTextCharFormat>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;
using qm::test::wallText;

namespace {

// A chooser bound to a plain date, counting what goes through the set side.
struct Fixture {
    // Declared before the chooser because members are built in this order and the chooser is given
    // this harness's scheduler; it also outlives the chooser on the way down.
    test::ViewHarness h; // now: 16 Dec 2026, 14:37:00.25 in Berlin
    Date bound;
    int writes = 0;
    DateChooser chooser;

    // The second argument moves the harness's clock, and with it the last day the pickers allow.
    explicit Fixture(Date start, Date now = test::viewTestNow())
        : h(now), bound(start), chooser({[this] { return bound; },
                                         [this](Date d) {
                                             // Every call is counted, even one that stores the
                                             // date already held, so an echo between the pickers
                                             // would show in the count.
                                             bound = d;
                                             ++writes;
                                         }},
                                        h.scheduler) {}
    QString boundText() const { return wallText("Europe/Berlin", bound); }
};

// Has to be the Berlin day of the harness's default clock, as the limits are compared with it.
const QDate today(2026, 12, 16);

} // namespace

TEST(DateChooser, APickInEitherPickerShowsInTheOtherAndKeepsTheTimeOfDay) {
    Fixture f(localDate("Europe/Berlin", 2026, 12, 10, 9, 15));
    EXPECT_EQ(f.chooser.field()->date(), QDate(2026, 12, 10));
    EXPECT_EQ(f.chooser.calendar()->selectedDate(), QDate(2026, 12, 10));

    f.chooser.calendar()->setSelectedDate(QDate(2026, 12, 3));
    EXPECT_EQ(f.chooser.field()->date(), QDate(2026, 12, 3));
    EXPECT_EQ(f.boundText(), QStringLiteral("2026-12-03 09:15:00"));

    // stepBy moves the current section, so the day is chosen first; one step down from 3 December
    // gives the 2nd.
    f.chooser.field()->setCurrentSection(QDateTimeEdit::DaySection);
    f.chooser.field()->stepBy(-1);
    EXPECT_EQ(f.chooser.calendar()->selectedDate(), QDate(2026, 12, 2));
    EXPECT_EQ(f.boundText(), QStringLiteral("2026-12-02 09:15:00"));

    // Across the change to summer time the wall-clock time stays.
    f.chooser.calendar()->setSelectedDate(QDate(2026, 3, 30));
    // Berlin is an hour further from UTC on 30 March than on 2 December, so going back by whole
    // days of 86400 seconds would land on 10:15.
    EXPECT_EQ(f.boundText(), QStringLiteral("2026-03-30 09:15:00"));
    // One write for each of the three changes: bringing the other picker into line does not write
    // again.
    EXPECT_EQ(f.writes, 3);
}

TEST(DateChooser, NeitherPickerOffersADayAfterToday) {
    Fixture f(localDate("Europe/Berlin", 2026, 12, 14, 9, 15));
    EXPECT_EQ(f.chooser.field()->maximumDate(), today);
    EXPECT_EQ(f.chooser.calendar()->maximumDate(), today);
    // Days after today are drawn as unavailable.
    const QColor unavailable = f.chooser.palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_EQ(f.chooser.calendar()->dateTextFormat(today.addDays(1)).foreground().color(),
              unavailable);
    // 16 + 15 is the 31st, so the marking is checked up to the end of the month and not just on
    // the next day.
    EXPECT_EQ(f.chooser.calendar()->dateTextFormat(today.addDays(15)).foreground().color(),
              unavailable);
    EXPECT_FALSE(
        f.chooser.calendar()->dateTextFormat(today).hasProperty(QTextFormat::ForegroundBrush));
    f.chooser.show();

    QDateEdit* field = f.chooser.field();
    field->setCurrentSection(QDateTimeEdit::DaySection);
    // 14 + 5 would be the 19th; the field stops at its maximum, the 16th.
    field->stepBy(5);
    EXPECT_EQ(f.boundText(), QStringLiteral("2026-12-16 09:15:00")); // today is allowed
    EXPECT_EQ(f.chooser.calendar()->selectedDate(), today);
    field->stepBy(1);
    EXPECT_EQ(field->date(), today);

    // The arrow keys in the calendar stop at today too.
    QWidget* days = f.chooser.calendar()->focusProxy();
    // The calendar passes its focus to an inner widget, and that is where the keys have to be
    // sent.
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Down);
    EXPECT_EQ(f.chooser.calendar()->selectedDate(), today);
    QTest::keyClick(days, Qt::Key_Left);
    EXPECT_EQ(f.boundText(), QStringLiteral("2026-12-15 09:15:00"));
    EXPECT_EQ(field->date(), QDate(2026, 12, 15));
    // The step to the 16th and the Left key to the 15th; the attempts to go past today wrote
    // nothing.
    EXPECT_EQ(f.writes, 2);
}

TEST(DateChooser, TodayPickedFromALaterHourStopsAtTheCurrentMoment) {
    Fixture f(localDate("Europe/Berlin", 2026, 12, 15, 23, 0));
    // Keeping 23:00 would put the date hours after the clock's 14:37 on the same day, so the
    // current moment is stored instead, down to its fraction of a second.
    f.chooser.calendar()->setSelectedDate(today);
    EXPECT_EQ(f.bound, f.h.scheduler.now());
}

TEST(DateChooser, TheLimitFollowsTheClockAndRereadingNeverWrites) {
    Fixture f(localDate("Europe/Berlin", 2026, 12, 16, 9, 15));
    // A full day in seconds, which takes the clock to 17 December at the same hour.
    f.h.scheduler.advance(86400);
    f.chooser.reload();
    EXPECT_EQ(f.chooser.field()->maximumDate(), today.addDays(1));
    EXPECT_EQ(f.chooser.calendar()->maximumDate(), today.addDays(1));

    // A bound date past the limit (the clock was set back) is shown at the limit
    // but left as it is.
    f.bound = localDate("Europe/Berlin", 2026, 12, 20, 8, 0);
    f.chooser.reload();
    EXPECT_EQ(f.chooser.field()->date(), today.addDays(1));
    // Covers both reloads, the one that raised the limit and the one that met a date beyond it.
    EXPECT_EQ(f.writes, 0);
    EXPECT_EQ(f.boundText(), QStringLiteral("2026-12-20 08:00:00"));
}

TEST(DateChooser, ATypedDateCountsOnceConfirmed) {
    Fixture f(localDate("Europe/Berlin", 2026, 12, 10, 9, 15));
    f.chooser.show();
    QDateEdit* field = f.chooser.field();
    field->setFocus();
    // With the year selected, the typed digits replace it and leave day and month alone.
    field->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(field, QStringLiteral("2025"));
    EXPECT_EQ(field->text(), QStringLiteral("12/10/2025"));
    // The text already shows 2025, yet the bound date waits for commitEditing().
    EXPECT_EQ(f.writes, 0);
    f.chooser.commitEditing();
    EXPECT_EQ(f.boundText(), QStringLiteral("2025-12-10 09:15:00"));
    EXPECT_EQ(f.chooser.calendar()->selectedDate(), QDate(2025, 12, 10));
}

// Whether the field's text fits the room its line edit gives it, unscrolled.
::testing::AssertionResult wholeInField(QDateEdit& field) {
    auto* edit = field.findChild<QLineEdit*>();
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps 2 px on each side of its text.
    const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
    // The advance width is measured in the line edit's own font, the one the text is drawn in.
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    if (needed <= room)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << edit->text().toStdString() << "\" needs "
                                         << needed << " px, the field has " << room;
}

TEST(DateChooser, TheFieldShowsEveryDayPickedWithTheKeyboardWhole) {
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "ar_EG", "ja_JP"}) {
        SCOPED_TRACE(name);
        // A default-constructed QLocale is a copy of the current default, kept here for putting
        // back.
        const QLocale before;
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        {
            // The widest day and month numbers come in the autumn; early in the
            // year today's date, the latest the field offers, is a short one.
            Fixture f(localDate("Europe/Berlin", 2026, 11, 1, 9, 15),
                      localDate("Europe/Berlin", 2027, 1, 4, 10, 0));
            f.chooser.show();
            test::settle();
            f.chooser.calendar()->setFocus();
            for (int day = 1; day <= 30; ++day) {
                // The first is already selected at the start, so n - 1 presses reach day n.
                if (day > 1)
                    QTest::keyClick(f.chooser.calendar()->findChild<QWidget*>(
                                        QStringLiteral("qt_calendar_calendarview")),
                                    Qt::Key_Right);
                // Stops the test if a key press did not move by one day, since the width check
                // would then measure another date.
                ASSERT_EQ(f.chooser.field()->date(), QDate(2026, 11, day));
                EXPECT_TRUE(wholeInField(*f.chooser.field())) << "November " << day;
            }
        }
        QLocale::setDefault(before);
    }
}

TEST(DateChooser, FitsThePanelWidthWithoutWeekNumbers) {
    Fixture f(localDate("Europe/Berlin", 2026, 12, 10, 9, 15));
    EXPECT_EQ(f.chooser.calendar()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    // Both hints are held to the limit: the preferred width and the least width a layout may
    // squeeze the chooser to.
    EXPECT_LE(f.chooser.sizeHint().width(), 248);
    EXPECT_LE(f.chooser.minimumSizeHint().width(), 248);
}

TEST(DateChooser, DatesBeyondWhatItOffersShowAtTheNearestDayAndAreLeftAsTheyAre) {
    // The bound values are seconds counted from the start of 1970, negative before it.
    struct Case {
        double bound;
        QDate shown;
    } cases[] = {
        {1e13, today},                      // year 318857
        {-1e13, QDate(100, 1, 1)},          // 314919 BC
        {-62162035200.0, QDate(100, 1, 1)}, // 1 March of year 0 (1 BC)
        {-59011459200.0, QDate(100, 1, 1)}, // the first day offered
    };
    for (const auto& c : cases) {
        // Starts on an ordinary day and swaps the bound date afterwards, so the extreme value
        // arrives through reload().
        Fixture f(localDate("Europe/Berlin", 2026, 12, 10, 9, 15));
        f.bound = Date(c.bound);
        f.chooser.reload();
        EXPECT_EQ(f.chooser.field()->date(), c.shown) << c.bound;
        EXPECT_EQ(f.chooser.calendar()->selectedDate(), c.shown) << c.bound;
        EXPECT_EQ(f.writes, 0);
        EXPECT_EQ(f.bound, Date(c.bound));
        // A day picked from there is that day.
        f.chooser.calendar()->setSelectedDate(QDate(2026, 12, 3));
        // Just the first ten characters, the day, are compared; the time of day carried over from
        // so distant a date is left open.
        EXPECT_EQ(f.boundText().left(10), QStringLiteral("2026-12-03")) << c.bound;
    }
}
