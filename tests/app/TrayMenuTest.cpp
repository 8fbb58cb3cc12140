/*
 * Checks which entries the tray menu offers and what picking them stores, without drawing a menu.
 * A fixture sets the clock and the start date, builds the menu over test services and turns its
 * entries into plain lists of labels or keys. The tests change the stored bar form or run an
 * entry's action, then read the entries again, since the choices depend on both the day count and
 * the stored form.
 */
#include "app/TrayMenu.h"

#include "Dates.h"
#include "DelegateHarness.h"
#include "QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::localDate;

// In seconds, the unit in which the scheduler advances.
constexpr double day = 24 * 60 * 60;

// The item's menu in Berlin and US English on 16 December 2026, counting from
// noon `daysAgo` days before.
struct MenuAt {
    // The menu comes last because it is built from the services, which in turn are built from the
    // scheduler.
    test::InBerlinInEnglish place;
    test::TempConfigHome home;
    VirtualScheduler scheduler;
    test::DelegateServices app;
    TrayMenu menu;

    // The start is noon on day 16 - daysAgo: 12 gives 4 December, and -3 gives 19 December, a
    // start still to come. The empty callbacks stand for actions these tests do not run.
    explicit MenuAt(int daysAgo)
        : scheduler(localDate("Europe/Berlin", 2026, 12, 16, 10, 0)),
          app(scheduler, localDate("Europe/Berlin", 2026, 12, 16 - daysAgo, 12, 0)),
          menu({app.settings, *app.updates.checker, app.loginItem, app.updates.opener, [] {}, [] {},
                [] {}}) {}

    // The "Show in bar" choices as a host shows them: "(o) " before the picked one.
    QStringList choices() const {
        // The labels keep the menu's order, and the list is empty when the menu has no choices.
        QStringList lines;
        for (const MenuEntry& entry : menu.entries())
            if (entry.kind == MenuEntry::Kind::choice)
                lines << (entry.checked ? QStringLiteral("(o) ") : QStringLiteral("( ) ")) +
                             entry.label;
        return lines;
    }

    // Runs the action of the first entry with this key and returns, so the failure below is
    // reached only when no entry has it. FAIL can be used only in a function that returns void.
    void pick(const QString& key) {
        for (const MenuEntry& entry : menu.entries())
            if (entry.key == key)
                return entry.action();
        FAIL() << key.toStdString();
    }

    // Separators count as entries too, so the result shows the grouping as well as the order.
    static QStringList keys(const StatusMenu& entries) {
        QStringList result;
        for (const MenuEntry& entry : entries)
            result << entry.key;
        return result;
    }
};

TEST(TrayMenu, ShowInBarNeverOffersTwoChoicesThatReadTheSame) {
    using Form = Settings::BarForm;
    // Each row gives the age in days, the stored form and the expected lines. At 12 days the weeks
    // read "1 wk, 5 days" and differ from "12 days", so three choices remain; at 1 day both read
    // "1 day", and that one line is marked although weeks are stored.
    const struct {
        int daysAgo;
        Form stored;
        QStringList choices;
    } cases[] = {
        // Before the 7th day the weeks read as the days do: one choice, picked for either.
        {0, Form::days, {QStringLiteral("(o) 0 days"), QStringLiteral("( ) 0d")}},
        {1, Form::weeksAndDays, {QStringLiteral("(o) 1 day"), QStringLiteral("( ) 1d")}},
        {6, Form::yearsMonthsDays, {QStringLiteral("( ) 6 days"), QStringLiteral("(o) 6d")}},
        {7,
         Form::weeksAndDays,
         {QStringLiteral("( ) 7 days"), QStringLiteral("(o) 1 wk"), QStringLiteral("( ) 7d")}},
        {12,
         Form::days,
         {QStringLiteral("(o) 12 days"), QStringLiteral("( ) 1 wk, 5 days"),
          QStringLiteral("( ) 12d")}},
        // A start date still to come reads the same in every form: nothing to choose.
        {-3, Form::yearsMonthsDays, {}},
    };
    for (const auto& c : cases) {
        MenuAt at(c.daysAgo);
        at.app.settings.setBarForm(c.stored);
        EXPECT_EQ(at.choices(), c.choices) << c.daysAgo << " days";
        // The heading must come and go with its choices, so that it never stands over an empty
        // group.
        const QStringList keys = MenuAt::keys(at.menu.entries());
        EXPECT_EQ(keys.contains(QStringLiteral("showInBar")), !c.choices.isEmpty()) << c.daysAgo;
    }
}

TEST(TrayMenu, TheChoiceForDaysAndWeeksKeepsTheWeeksUntilTheyShow) {
    using Form = Settings::BarForm;
    // On day 5 the days and the weeks share one choice, under the key "barDays", and it is already
    // marked for the stored weeks.
    MenuAt at(5);
    at.app.settings.setBarForm(Form::weeksAndDays);
    // Picking what is already picked changes nothing: on day 7 the weeks show.
    at.pick(QStringLiteral("barDays"));
    EXPECT_EQ(at.app.settings.barForm(), Form::weeksAndDays);
    // 5 + 2 = 7 days, the first day on which the weeks have a reading of their own. The settings
    // are brought up to the new day before the menu is read.
    at.scheduler.advance(2 * day);
    at.app.settings.updateToday();
    EXPECT_EQ(at.choices(), (QStringList{QStringLiteral("( ) 7 days"), QStringLiteral("(o) 1 wk"),
                                         QStringLiteral("( ) 7d")}));

    MenuAt other(5);
    other.app.settings.setBarForm(Form::yearsMonthsDays);
    // Here the shared choice is not the marked one, so picking it does store a form: plain days,
    // not weeks.
    other.pick(QStringLiteral("barDays"));
    EXPECT_EQ(other.app.settings.barForm(), Form::days);
    other.pick(QStringLiteral("barYearsMonthsDays"));
    EXPECT_EQ(other.app.settings.barForm(), Form::yearsMonthsDays);
}

TEST(TrayMenu, AHostThatShowsNoLabelGetsNoShowInBar) {
    MenuAt at(12);
    // At 12 days all three choices exist, so the same entries can be filtered for both kinds of
    // host. Without labels the heading, the choices and the separator after them drop out
    // together, which leaves no doubled separator.
    const StatusMenu entries = at.menu.entries();
    const QStringList common{QStringLiteral("date"),       QStringLiteral("login"),
                             QStringLiteral("milestones"), QStringLiteral("check"),
                             QStringLiteral("separator"),  QStringLiteral("quit")};
    const QStringList counts{QStringLiteral("title"), QStringLiteral("since"),
                             QStringLiteral("breakdown"), QStringLiteral("separator")};
    EXPECT_EQ(MenuAt::keys(shownBy(entries, false)), counts + common);
    const QStringList choices{QStringLiteral("showInBar"), QStringLiteral("barDays"),
                              QStringLiteral("barWeeksAndDays"),
                              QStringLiteral("barYearsMonthsDays"), QStringLiteral("separator")};
    EXPECT_EQ(MenuAt::keys(shownBy(entries, true)), counts + choices + common);
}

} // namespace
} // namespace qm
