/*
 * Builds the main view on a test harness with a fixed day and checks what it shows, in what order
 * and spacing, and how it reacts to input. Input goes through the view's widgets or straight into
 * the harness's settings and login item, and results are read back from labels, toggles and
 * recorded calls. View updates and service calls may be deferred to the event loop, so most tests
 * call test::settle() between a change and its check. Where geometry matters, test::layOut() has
 * to run first, and again after a row appears.
 */
#include "views/MainView.h"

#include "ViewHarness.h"
#include "ViewInspection.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;
using Status = LoginItemService::Status;

using namespace Qt::StringLiterals;

namespace {

// A main view counting from 4 Dec 2026 on 16 Dec 2026.
struct Fixture {
    // Declared before the view because members are destroyed in reverse order: the view goes
    // first, while the settings and login item it was given still exist.
    test::ViewHarness h;
    std::unique_ptr<MainView> view;

    // The start date and login status are set before the view is built, so the view's first texts
    // and toggle state come from them without an event loop turn. With the default status the
    // login toggle starts off.
    explicit Fixture(Status status = Status::notRegistered) {
        h.settings->setStartDate(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
        h.loginItem.current = status;
        view = std::make_unique<MainView>(h.services());
    }
};

} // namespace

// Checks the full list of visible items from top to bottom. From December 4 to December 16 is 12
// days, which the breakdown label splits into 1 week and 5 days.
TEST(MainView, ShowsTheCountItsTextsTheChooserTheToggleAndQuit) {
    Fixture f;
    test::layOut(*f.view, 248);

    const auto items = test::visualItems(*f.view);
    EXPECT_EQ(test::descriptions(items),
              (QStringList{QStringLiteral("label:12 days"),
                           QStringLiteral("label:since December 4, 2026"),
                           QStringLiteral("label:1 week, 5 days"), QStringLiteral("divider"),
                           QStringLiteral("label:Start date"), QStringLiteral("chooser"),
                           QStringLiteral("divider"), QStringLiteral("toggle:Open at login"),
                           QStringLiteral("toggle:Tell me at milestones"),
                           QStringLiteral("button:Quit Quillmark")}));
    // An assertion rather than an expectation, since the code below indexes up to items[9] and
    // walks nine gaps between ten items.
    ASSERT_EQ(items.size(), 10u);
    // The empty update row and the hidden milestone line take no room.
    const int gaps[] = {4, 4, 14, 14, 14, 14, 14, 14, 14};
    // QRect::bottom() is top + height - 1, so the free space between two items needs a further 1
    // subtracted. An item at top 0 with height 20 has bottom 19; a next top of 24 gives 24 - 19 -
    // 1 = 4.
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        EXPECT_EQ(items[i + 1].rect.top() - items[i].rect.bottom() - 1, gaps[i])
            << items[i].what.toStdString();
    // Item 9 is the quit button, which must end flush with the view's right edge; right() is
    // inclusive, like bottom().
    EXPECT_EQ(items[9].rect.right(), f.view->width() - 1);

    EXPECT_EQ(f.view->countLabel()->font().pixelSize(), 22);
    EXPECT_EQ(f.view->countLabel()->font().weight(), QFont::DemiBold);
    // Item 4 is the "Start date" caption, reached by position in the list checked above.
    EXPECT_EQ(items[4].widget->font().weight(), QFont::DemiBold);
    EXPECT_TRUE(test::isSecondary(f.view->sinceLabel()));
    EXPECT_TRUE(test::isSecondary(f.view->breakdownLabel()));
    EXPECT_TRUE(f.view->breakdownLabel()->wordWrap());
    EXPECT_FALSE(test::isSecondary(f.view->countLabel()));
}

// The fixture is not used here because both factories must be in the services before the view is
// constructed. Each factory parents its widget to the view it is handed, so the view deletes it.
TEST(MainView, FillsTheUpdateRowAndCheckButtonSlotsWhenGiven) {
    test::ViewHarness h;
    h.settings->setStartDate(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    ViewServices services = h.services();
    services.makeUpdateRow = [](QWidget* parent) {
        return new QLabel(QStringLiteral("row"), parent);
    };
    services.makeCheckButton = [](QWidget* parent) {
        return new QPushButton(QStringLiteral("check"), parent);
    };
    MainView view(services);
    test::layOut(view, 248);
    const QStringList order = test::descriptions(test::visualItems(view));
    // mid(7) drops the three count labels, the first divider, the date caption, the chooser and
    // the second divider. What remains shows the update row below the toggles and the check button
    // just before Quit.
    EXPECT_EQ(
        order.mid(7),
        (QStringList{QStringLiteral("toggle:Open at login"),
                     QStringLiteral("toggle:Tell me at milestones"), QStringLiteral("label:row"),
                     QStringLiteral("button:check"), QStringLiteral("button:Quit Quillmark")}));

    // A screen reader meets them in the same order, made late or early.
    QStringList spoken;
    // Walks the view's direct accessible children. Those that are not widgets or are hidden within
    // the view are passed over, so the spoken list can be compared with the visual one item by
    // item.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < tree->childCount(); ++i)
        if (auto* w = qobject_cast<QWidget*>(tree->child(i)->object()); w && w->isVisibleTo(&view))
            spoken << test::describe(w);
    EXPECT_EQ(spoken, order);
}

// Separates two moments: the model has the new date at once, while the labels change after the
// event loop has run.
TEST(MainView, TextsFollowTheModelOnTheNextTurn) {
    Fixture f;
    // A day picked in the calendar goes into the model.
    f.view->chooser()->calendar()->setSelectedDate(QDate(2025, 11, 2));
    // Asserted because the optional is dereferenced next. The picked day replaces the date but
    // keeps the stored time of day, 09:00.
    ASSERT_TRUE(f.h.settings->startDate());
    EXPECT_EQ(test::wallText("Europe/Berlin", *f.h.settings->startDate()),
              QStringLiteral("2025-11-02 09:00:00"));
    test::settle();
    // November 2, 2025 to November 2, 2026 is 365 days, 30 more reach December 2, and 14 more
    // reach December 16: 409 days, or 1 year, 1 month and 2 weeks.
    EXPECT_EQ(f.view->countLabel()->text(), QStringLiteral("409 days"));
    EXPECT_EQ(f.view->sinceLabel()->text(), QStringLiteral("since November 2, 2025"));
    EXPECT_EQ(f.view->breakdownLabel()->text(), QStringLiteral("1 year, 1 month, 2 weeks"));

    // A change from elsewhere is read once the model has stored it.
    f.h.settings->setStartDate(localDate("Europe/Berlin", 2026, 12, 15, 9, 0));
    // Still the old text on purpose: before the event loop runs, the view must not have reacted to
    // the new date.
    EXPECT_EQ(f.view->countLabel()->text(), QStringLiteral("409 days"));
    test::settle();
    EXPECT_EQ(f.view->countLabel()->text(), QStringLiteral("1 day"));
    EXPECT_EQ(f.view->chooser()->calendar()->selectedDate(), QDate(2026, 12, 15));
}

// Giving the toggle its first state must not count as a user's switch. If it did, building the
// view with the service enabled would record a call to register.
TEST(MainView, TheToggleStartsFromTheServiceAndIsNotActedOnWhenBuilt) {
    for (const Status status : {Status::notRegistered, Status::enabled}) {
        Fixture f(status);
        test::settle();
        EXPECT_EQ(f.view->loginToggle()->isChecked(), status == Status::enabled);
        EXPECT_TRUE(f.h.loginItem.calls.isEmpty());
    }
}

// The table pairs a starting status and the failures to simulate with the calls expected in order
// and the final toggle state. In the first case the click turns the toggle on, register fails, the
// toggle goes back off, and that change itself calls unregister. The second case shows where this
// ends: unregister fails too, yet no third call follows.
TEST(MainView, AFailedSwitchSetsTheToggleBackToTheServicesState) {
    const struct {
        const char* what;
        Status start;
        bool registerFails, unregisterFails, registerEnables;
        QStringList calls;
        bool toggle;
    } cases[] = {
        {"on, registration fails: back off, and off is acted on",
         Status::notRegistered,
         true,
         false,
         true,
         {u"register"_s, u"unregister"_s},
         false},
        {"on, both fail: back off, no further change",
         Status::notRegistered,
         true,
         true,
         true,
         {u"register"_s, u"unregister"_s},
         false},
        {"off, unregistration fails: back on, and on is acted on",
         Status::enabled,
         false,
         true,
         true,
         {u"unregister"_s, u"register"_s},
         true},
        {"on, registered but awaiting approval: stays on",
         Status::notRegistered,
         false,
         false,
         false,
         {u"register"_s},
         true},
        {"on, succeeds", Status::notRegistered, false, false, true, {u"register"_s}, true},
        {"off, succeeds", Status::enabled, false, false, true, {u"unregister"_s}, false},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case keeps the recorded calls and the toggle from carrying over. The
        // failure flags are set before the click, as they decide how the calls it triggers turn
        // out.
        Fixture f(c.start);
        f.h.loginItem.registerFails = c.registerFails;
        f.h.loginItem.unregisterFails = c.unregisterFails;
        f.h.loginItem.registerEnables = c.registerEnables;
        f.view->loginToggle()->click();
        test::settle();
        EXPECT_EQ(f.h.loginItem.calls, c.calls) << c.what;
        EXPECT_EQ(f.view->loginToggle()->isChecked(), c.toggle) << c.what;
        // The view's own launchAtLogin() has to agree with the toggle after a rollback as well,
        // not just after a plain switch.
        EXPECT_EQ(f.view->launchAtLogin(), c.toggle) << c.what;
    }
}

// A registration awaiting approval leaves the first view's toggle on, but the service does not
// report enabled. The second view, built on the same services, takes its state from the service
// and so starts off.
TEST(MainView, AToggleLeftOnWhileAwaitingApprovalStartsOffNextTime) {
    Fixture f;
    f.h.loginItem.registerEnables = false;
    f.view->loginToggle()->click();
    test::settle();
    EXPECT_TRUE(f.view->loginToggle()->isChecked());
    MainView next(f.h.services());
    EXPECT_FALSE(next.loginToggle()->isChecked());
}

TEST(MainView, ReturnNeverQuits) {
    Fixture f;
    test::layOut(*f.view, 248);
    f.view->activateWindow();
    // Key presses and focus depend on an active window, so the test stops here if activation does
    // not come through.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    EXPECT_TRUE(f.view->quitButton()->shortcut().isEmpty());
    // The quit button, the view itself and a toggle each receive both Return and the keypad's
    // Enter, so neither a focused button nor a default button may respond.
    for (QWidget* target :
         {static_cast<QWidget*>(f.view->quitButton()), static_cast<QWidget*>(f.view.get()),
          static_cast<QWidget*>(f.view->loginToggle())}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
    }
    EXPECT_EQ(f.h.quits, 0);
    // Confirms that the quit counter is connected; without this, the zero above would also hold
    // for a button that does nothing.
    f.view->quitButton()->click();
    EXPECT_EQ(f.h.quits, 1);
}

// Covers both directions: the toggle writes the setting and reveals the milestone line, and a
// setting changed elsewhere moves the toggle and hides the line.
TEST(MainView, TheMilestoneToggleShowsTheNextMilestoneWhileOnAndFollowsTheMenu) {
    Fixture f;
    test::layOut(*f.view, 248);
    // isHidden() reports whether the label itself is hidden, whatever its parents' state, so it
    // tells apart a hidden line and a view not on screen.
    EXPECT_TRUE(f.view->nextMilestoneLabel()->isHidden());

    f.view->milestoneToggle()->click();
    test::settle();
    EXPECT_TRUE(f.h.settings->milestoneAlerts());
    EXPECT_FALSE(f.view->nextMilestoneLabel()->isHidden());
    // Day 12 of the count: 30 days is next.
    EXPECT_EQ(f.view->nextMilestoneLabel()->text(), u"Next: 30 days, in 18 days"_s);
    EXPECT_TRUE(test::isSecondary(f.view->nextMilestoneLabel()));
    // Set close under the toggle, as its second line.
    test::layOut(*f.view, 248);
    // The gap is 4, as between the count's own lines, rather than the 14 used between separate
    // items. The layout was run again because the label had no place while hidden.
    EXPECT_EQ(f.view->nextMilestoneLabel()->geometry().top() -
                  f.view->milestoneToggle()->geometry().bottom() - 1,
              4);

    // Turned off elsewhere (the item's menu): the panel follows.
    f.h.settings->setMilestoneAlerts(false);
    test::settle();
    EXPECT_FALSE(f.view->milestoneToggle()->isChecked());
    EXPECT_TRUE(f.view->nextMilestoneLabel()->isHidden());
}

// A file too large to read is left alone, and the panel says why the count is
// not what the file holds; a file that reads again takes the line away.
TEST(MainView, SaysSoWhileThePreferencesFileIsTooLargeToRead) {
    // The notice must be absent with an ordinary file first, so that its appearance below can be
    // put down to the file's size.
    Fixture f;
    EXPECT_TRUE(f.view->preferencesNotice()->isHidden());
    QFile file(f.h.home.preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused. resize() extends the file
    // without the test writing its contents.
    ASSERT_TRUE(file.resize(Preferences::maxFileSize + 1));
    file.close();
    f.h.settings->updateToday();
    f.view->reload();
    EXPECT_FALSE(f.view->preferencesNotice()->isHidden());
    EXPECT_TRUE(f.view->preferencesNotice()->text().contains(u"64 MiB"_s));
    // An unchanged size shows that the file was not overwritten with the settings held in memory.
    EXPECT_EQ(QFileInfo(file).size(), Preferences::maxFileSize + 1);

    ASSERT_TRUE(QFile::remove(f.h.home.preferencesPath()));
    f.h.settings->updateToday();
    f.view->reload();
    EXPECT_TRUE(f.view->preferencesNotice()->isHidden());
}
