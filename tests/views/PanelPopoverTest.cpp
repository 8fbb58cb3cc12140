/*
 * Drives the whole program through the delegate harness: launch, clicks on the item, keys, update
 * replies and assistive technology, then checks the panel that results. Time and deferred delegate
 * work advance through the harness's scheduler, while Qt's own events are handled by
 * test::settle(), so a change that touches both needs both. The panel holds a PanelView, whose
 * content is a WelcomeView without a stored date and a MainView with one. Later tests start from
 * an open main panel with an update on offer, so the optional controls are present too.
 */
#include "DelegateHarness.h"
#include "ViewHarness.h"
#include "platform/panel/PanelSize.h"
#include "platform/panel/PanelWindow.h"
#include "update/CheckButton.h"
#include "views/DateChooser.h"
#include "views/MainView.h"
#include "views/PanelView.h"
#include "views/WelcomeView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

using namespace qm;
using qm::test::localDate;

namespace {

// The delegate launched with its panel, at the views' moment.
struct Harness : test::DelegateHarness {
    // Without a stored date the launch counts as a first run. withButton decides whether the bar
    // offers an item to click.
    explicit Harness(std::optional<Date> stored = std::nullopt, bool withButton = true)
        : DelegateHarness(test::viewTestNow(), stored) {
        // Set before launch() so that the program meets the bar in this state from the start.
        bar.withButton = withButton;
        launch();
    }
    // Relies on the panel's content view being a PanelView. Calling content() on the result gives
    // the view now shown in it, which changes when counting starts.
    PanelView& content() { return *qobject_cast<PanelView*>(panel().contentView()); }
};

} // namespace

// Steps to just before and then exactly onto the half-second mark: 0.49 leaves the panel closed,
// another 0.01 opens it.
TEST(PanelPopover, OnFirstRunThePanelOpensByItselfAfterHalfASecond) {
    Harness h;
    h.scheduler.advance(0.49);
    EXPECT_FALSE(h.panel().isVisible());
    // A baseline, since launching has already set titles; what matters is that opening adds
    // exactly one.
    const int titles = static_cast<int>(h.button().titlesSet.size());
    h.scheduler.advance(0.01);
    ASSERT_TRUE(h.panel().isVisible());
    EXPECT_TRUE(qobject_cast<WelcomeView*>(h.content().content()));
    EXPECT_EQ(h.button().titlesSet.size(), titles + 1); // opening renders the title
    EXPECT_EQ(h.panel().size(), PanelSize::fitting(h.content()));
    EXPECT_EQ(h.panel().width(), 280);

    // A click in that half second is undone: the delayed call toggles.
    Harness early;
    early.button().click(QPoint(600, 12));
    EXPECT_TRUE(early.panel().isVisible());
    // The early click opened the panel, and the pending call closes it again because it toggles
    // rather than opens.
    early.scheduler.advance(0.5);
    EXPECT_FALSE(early.panel().isVisible());
}

TEST(PanelPopover, StaysClosedWithADateAndOpensAsAWindowWithoutAButton) {
    Harness dated(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    Harness buttonless(std::nullopt, false);
    // Five seconds is well past the half-second delay, so an automatic opening would have happened
    // by now in either harness.
    dated.scheduler.advance(5);
    buttonless.scheduler.advance(5);
    EXPECT_FALSE(dated.panel().isVisible());
    // No item to open it from: the program shows itself.
    EXPECT_TRUE(buttonless.panel().isShownAsWindow());
}

TEST(PanelPopover, ClickingTheTitleOpensBelowTheClickAndClosesAgain) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    h.button().click(QPoint(600, 12));
    ASSERT_TRUE(h.panel().isVisible());
    const QRect opened = h.panel().geometry();
    EXPECT_EQ(opened.top(), 16);
    // QRect::center() rounds down for an even width. A panel 280 wide centred on 600 spans 460 to
    // 739, whose middle, 599.5, becomes 599.
    EXPECT_EQ(opened.center().x(), 600 - 1); // centred, within a pixel
    EXPECT_EQ(opened.size(), PanelSize::fitting(h.content()));

    h.button().click(QPoint(600, 12));
    EXPECT_FALSE(h.panel().isVisible());

    // Counted after the close, so that the one extra title belongs to this second opening.
    const int titles = static_cast<int>(h.button().titlesSet.size());
    h.button().click(QPoint(300, 12));
    EXPECT_TRUE(h.panel().isVisible());
    EXPECT_EQ(h.button().titlesSet.size(), titles + 1);
    EXPECT_EQ(h.panel().geometry().top(), 16);
    // The second click is 300 pixels further left, so the panel has to follow the click rather
    // than reuse its earlier position.
    EXPECT_LT(h.panel().geometry().left(), opened.left());
}

TEST(PanelPopover, StartCountingLeadsToTheMainViewAndTheRefreshResizesThePanel) {
    Harness h;
    h.scheduler.advance(0.5);
    auto* welcome = qobject_cast<WelcomeView*>(h.content().content());
    ASSERT_TRUE(welcome);
    // Kept for the comparison below: the two views differ in height, so an unchanged height would
    // mean that the panel was never resized.
    const int welcomeHeight = h.panel().height();

    welcome->startButton()->click();
    // The delegate's deferred refresh alone brings title, view and size up to date.
    h.scheduler.runUntilIdle();
    // The count starts today, hence 0 days. Starting also registers the login item, exactly once.
    EXPECT_EQ(h.button().title(), QStringLiteral("0 days"));
    EXPECT_EQ(h.loginItem.calls, QStringList{QStringLiteral("register")});
    ASSERT_TRUE(qobject_cast<MainView*>(h.content().content()));
    EXPECT_TRUE(h.panel().isVisible());
    EXPECT_NE(h.panel().height(), welcomeHeight);
    EXPECT_EQ(h.panel().size(), PanelSize::fitting(h.content()));
}

TEST(PanelPopover, TheQuitButtonsEndTheProgram) {
    Harness h;
    h.scheduler.advance(0.5);
    // Goes through the welcome view's quit button, which must reach the same quit counter as the
    // one in the main view.
    qobject_cast<WelcomeView*>(h.content().content())->quitButton()->click();
    EXPECT_EQ(h.quits, 1);
}

// Takes an open panel through five changes of its update area. After each one the panel must
// already have the height its content asks for, without being closed and reopened.
TEST(PanelPopover, TheOpenPanelFollowsEveryChangeOfItsContentAtOnce) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    h.button().click(QPoint(600, 12));
    ASSERT_TRUE(h.panel().isVisible());
    // Index 0 is the height before any check; each settled() call appends one. So 1 is up to date,
    // 2 cleared, 3 failure, 4 cleared and 5 the offer.
    std::vector<int> heights{h.panel().height()};
    // Lets the views and the delegate do what each change leaves them, then records
    // the panel's height before anything else measures the content.
    const auto settled = [&](const char* step) {
        // The scheduler goes first because delegate work may post Qt events, which settle() then
        // delivers.
        h.scheduler.runUntilIdle();
        test::settle();
        const int height = h.panel().height();
        EXPECT_EQ(height, PanelSize::fitting(h.content()).height()) << step;
        EXPECT_TRUE(h.panel().isVisible()) << step;
        heights.push_back(height);
    };

    // Each check is answered before the next is started, and the answer goes to request 0 each
    // time. Build 11 yields the up-to-date message here, while build 12 below yields an offer.
    h.updater.check(true);
    h.http.replyBody(0, R"({"version":"1.3","build":11,"url":"https://e.example/q"})");
    settled("up to date shown");
    // Five seconds is when the message goes away again, after which the panel must shrink back to
    // its first height.
    h.scheduler.advance(5);
    settled("up to date cleared");
    h.updater.check(true);
    h.http.fail(0);
    settled("failure shown");
    h.scheduler.advance(5);
    settled("failure cleared");
    h.updater.check(false);
    h.http.replyBody(
        0, R"({"version":"1.4","build":12,"notes":"Faster.\nFixes.","url":"https://e.example/q"})");
    settled("offer arrived");
    // Equal heights after clearing show that no empty space is left behind by either message. The
    // offer has to be taller than the one-off message because it brings notes and a button.
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_EQ(heights[0], heights[2]);
    EXPECT_LT(heights[0], heights[3]);
    EXPECT_EQ(heights[0], heights[4]);
    EXPECT_LT(heights[1], heights[5]);
}

// Larger text, as set for reading comfort, with everything built after it.
struct TextScale {
    // Captured by the member initializer, before the constructor's body replaces the application
    // font; the destructor puts it back for the tests that follow.
    QFont before = QApplication::font();
    explicit TextScale(double factor) {
        QFont larger = before;
        // Needs a font sized in points: pointSizeF() is -1 for a font sized in pixels, and scaling
        // that gives no usable size.
        larger.setPointSizeF(before.pointSizeF() * factor);
        QApplication::setFont(larger);
    }
    // Runs after widgets declared later in the same scope are gone, so they live their whole life
    // with the larger font.
    ~TextScale() { QApplication::setFont(before); }
};

// The parameter is the factor applied to the application's font size.
class LongNotes : public ::testing::TestWithParam<double> {};

// 1.7: near the largest text at which every control fits the 800-px test screen.
INSTANTIATE_TEST_SUITE_P(PanelPopover, LongNotes, ::testing::Values(1.0, 1.6, 1.7));

// Update text of extreme length must not cost the user the controls: the panel stays on the
// screen, and the notes area is what gives way.
TEST_P(LongNotes, NoFeedTextPushesThePanelOffTheScreen) {
    // Declared before the harness because widgets have to be built with the larger font already in
    // place.
    const TextScale larger(GetParam());
    Harness h(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    // The sentence has 28 characters, so 3700 copies make 103,600.
    const QString notes = QStringLiteral("Line of notes that goes on. ").repeated(3700); // ~100 KB
    h.updater.check(false);
    // In the raw string the \n of the version stays two characters, which JSON reads as an escape;
    // the parsed version therefore contains a line break.
    h.http.replyBody(
        0,
        QByteArray(
            R"({"version":"1.4\nFAKE: Security alert","build":12,"url":"https://e.example/q","notes":")") +
            notes.toUtf8() + "\"}");
    h.scheduler.runUntilIdle();
    // Opened after the offer has arrived, so the very first size of the panel already has to cope
    // with the long notes.
    h.button().click(QPoint(600, 12));
    ASSERT_TRUE(h.panel().isVisible());
    test::settle();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(h.panel().geometry())) << h.panel().height();
    // Wider for larger text, never narrower than its least width.
    EXPECT_GE(h.panel().width(), PanelSize::width);
    // Both ends of the panel can still be reached.
    for (const QString& text :
         {QStringLiteral("Download update"), QStringLiteral("Quit Quillmark")}) {
        QPushButton* button = nullptr;
        for (auto* b : h.panel().findChildren<QPushButton*>())
            if (b->text() == text)
                button = b;
        ASSERT_NE(button, nullptr) << text.toStdString();
        // The button sits inside nested widgets, so its corner is mapped to the panel's
        // coordinates before the two rectangles are compared.
        const QRect inPanel(button->mapTo(&h.panel(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(h.panel().rect().contains(inPanel)) << text.toStdString();
    }
    // The notes give up height, not the calendar: all its rows are there.
    auto* calendar = h.panel().findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    const QRect calendarInPanel(calendar->mapTo(&h.panel(), QPoint(0, 0)), calendar->size());
    EXPECT_TRUE(h.panel().rect().contains(calendarInPanel))
        << "calendar at y " << calendarInPanel.y() << "-" << calendarInPanel.bottom() << ", panel "
        << h.panel().height() << " high";
    // Lying within the panel is not enough, as a squeezed calendar would too; it must also have
    // its full preferred height.
    EXPECT_EQ(calendar->height(), calendar->sizeHint().height());
    auto* notesArea = h.panel().findChild<QScrollArea*>();
    ASSERT_NE(notesArea, nullptr);
    // However little room is left, at least one line of the notes stays readable.
    EXPECT_GE(notesArea->viewport()->height(), notesArea->fontMetrics().lineSpacing());
}

namespace {

const Date fourthOfDecember = localDate("Europe/Berlin", 2026, 12, 4, 9, 0);

// The open main panel with every control it can have: an update is offered.
struct OpenMainPanel : Harness {
    // These stay null when the lookup in the constructor finds nothing, so tests assert the ones
    // they use before going on.
    MainView* main = nullptr;
    QPushButton* download = nullptr;
    CheckButton* check = nullptr;

    // The base class has launched the program by now. The update is answered before the click, so
    // the panel opens with the download button already in it and its starting focus is decided
    // with all controls present.
    OpenMainPanel() : Harness(fourthOfDecember) {
        updater.check(false);
        http.replyBody(0, R"({"version":"1.4","build":12,"url":"https://e.example/q"})");
        scheduler.runUntilIdle();
        test::settle();
        button().click(QPoint(600, 12));
        main = qobject_cast<MainView*>(content().content());
        // Guarded because the cast above gives null when another view is shown.
        check = main ? main->findChild<CheckButton*>() : nullptr;
        for (auto* b : panel().findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Download update"))
                download = b;
    }
};

// The control among `controls` that holds the focus (itself or a part of it).
QString focusedAmong(const std::vector<std::pair<QString, QWidget*>>& controls) {
    // Focus often rests on a part inside a compound control, so an ancestor counts as a match. The
    // other two results, a class name or "nothing", make a failed comparison say where the focus
    // went.
    QWidget* focus = QApplication::focusWidget();
    for (const auto& [name, w] : controls)
        if (focus && (focus == w || w->isAncestorOf(focus)))
            return name;
    return focus ? QStringLiteral("elsewhere: ") +
                       QString::fromLatin1(focus->metaObject()->className())
                 : QStringLiteral("nothing");
}

// Walks the accessible tree depth first and returns the class names of controls a screen reader
// could not announce; an empty list is the passing result. The interface passed in must not be
// null.
QStringList unnamedControls(QAccessibleInterface* iface) {
    // Roles outside this list, such as plain text or containers, may go unnamed, but their
    // children are still visited.
    static const QAccessible::Role named[] = {QAccessible::PushButton, QAccessible::CheckBox,
                                              QAccessible::SpinBox,    QAccessible::Table,
                                              QAccessible::ComboBox,   QAccessible::ButtonMenu};
    QStringList found;
    // A name made of spaces counts as missing. Interfaces without a QObject behind them are
    // reported as "cell", since there is no class name to read.
    if (std::find(std::begin(named), std::end(named), iface->role()) != std::end(named) &&
        iface->text(QAccessible::Name).trimmed().isEmpty())
        found << QString::fromLatin1(iface->object() ? iface->object()->metaObject()->className()
                                                     : "cell");
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i))
            found << unnamedControls(child);
    return found;
}

} // namespace

// Compares the order in which Tab reaches the controls with the order listed from top to bottom,
// including the wrap back to the start.
TEST(PanelKeyboard, FocusStartsOnTheFirstControlAndTabFollowsTheScreenOrder) {
    OpenMainPanel h;
    ASSERT_TRUE(h.panel().isVisible());
    ASSERT_TRUE(h.main && h.download && h.check);
    const std::vector<std::pair<QString, QWidget*>> screenOrder{
        {QStringLiteral("date field"), h.main->chooser()->field()},
        {QStringLiteral("calendar"), h.main->chooser()->calendar()},
        {QStringLiteral("Open at login"), h.main->loginToggle()},
        {QStringLiteral("Tell me at milestones"), h.main->milestoneToggle()},
        {QStringLiteral("Download update"), h.download},
        {QStringLiteral("Check for updates"), h.check},
        {QStringLiteral("Quit"), h.main->quitButton()},
    };
    ASSERT_EQ(focusedAmong(screenOrder), QStringLiteral("date field"));

    // Tab steps through the date field's parts before it leaves the field.
    QStringList reached{focusedAmong(screenOrder)};
    // Repeated names are recorded once, so the steps within the date field collapse into one
    // entry. The loop ends at eight entries, the seven controls plus the return to the first, or
    // after 20 presses if the focus gets stuck.
    for (int press = 0; press < 20 && reached.size() <= int(screenOrder.size()); ++press) {
        // Sent to the current focus widget, looked up anew each time because the previous press
        // moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (const QString now = focusedAmong(screenOrder); now != reached.last())
            reached << now;
    }
    QStringList expected;
    for (const auto& control : screenOrder)
        expected << control.first;
    expected << screenOrder.front().first; // and round again
    EXPECT_EQ(reached, expected);

    // Each opening starts at the top again.
    h.main->quitButton()->setFocus(Qt::TabFocusReason);
    h.button().click(QPoint(600, 12));
    h.button().click(QPoint(600, 12));
    ASSERT_TRUE(h.panel().isVisible());
    EXPECT_EQ(focusedAmong(screenOrder), QStringLiteral("date field"));
}

// Qt moves the focus away from a widget that is disabled or hidden, so a control that did either
// to itself while working would strand a keyboard user. Three controls are activated by key and
// must still hold the focus afterwards.
TEST(PanelKeyboard, ActivatingAControlKeepsTheFocusOnIt) {
    OpenMainPanel h;
    ASSERT_TRUE(h.main && h.check);

    h.check->setFocus(Qt::TabFocusReason);
    QTest::keyClick(h.check, Qt::Key_Space);
    test::settle();
    EXPECT_TRUE(h.check->busy());
    EXPECT_TRUE(h.check->hasFocus()) << "while the check runs";
    // Ends the running check with a failure, so the focus is tested after the button has left its
    // busy state too.
    h.http.fail(0);
    h.scheduler.runUntilIdle();
    test::settle();
    EXPECT_FALSE(h.check->busy());
    EXPECT_TRUE(h.check->hasFocus()) << "after the check";

    QCheckBox* toggle = h.main->loginToggle();
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    h.scheduler.runUntilIdle();
    test::settle();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(h.loginItem.calls, QStringList{QStringLiteral("register")});
    EXPECT_TRUE(toggle->hasFocus());

    MonthGrid* calendar = h.main->chooser()->calendar();
    calendar->setFocus(Qt::TabFocusReason);
    // The key goes to whichever widget really has the focus, which may be a part of the calendar.
    // Left moves the selection from December 4 to December 3, and 16 - 3 gives the 13 days in the
    // title.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    h.scheduler.runUntilIdle();
    test::settle();
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 3));
    EXPECT_EQ(h.button().title(), QStringLiteral("13 days"));
    EXPECT_TRUE(calendar->hasFocus());
}

// Return starts the count and the welcome view gives way to the main view, so the focus cannot
// stay where it was and has to land on the date field.
TEST(PanelKeyboard, StartCountingLeavesTheFocusOnTheMainViewsFirstControl) {
    Harness h;
    h.scheduler.advance(0.5);
    ASSERT_TRUE(qobject_cast<WelcomeView*>(h.content().content()));
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    h.scheduler.runUntilIdle();
    test::settle();
    auto* main = qobject_cast<MainView*>(h.content().content());
    ASSERT_TRUE(main);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    // The field may pass the focus to its inner editor, so a descendant is accepted as well.
    EXPECT_TRUE(focus == main->chooser()->field() || main->chooser()->field()->isAncestorOf(focus))
        << focus->metaObject()->className();
}

TEST(PanelAccessibility, TheOpenPanelIsANamedDialogOfTheApplication) {
    OpenMainPanel h;
    ASSERT_TRUE(h.panel().isVisible());
    ASSERT_EQ(h.panel().windowType(), Qt::Popup) << "the case Qt leaves out by itself";
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&h.panel());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->role(), QAccessible::Dialog);
    EXPECT_EQ(panel->text(QAccessible::Name), QStringLiteral("Quillmark"));

    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_TRUE(app);
    // The link is checked both ways: the application lists the panel at an index, that index leads
    // back to the panel, and the panel names the application as its parent. indexOfChild() gives
    // -1 for an unlisted child.
    const int index = app->indexOfChild(panel);
    ASSERT_GE(index, 0) << "the application does not list the panel";
    EXPECT_EQ(app->child(index), panel);
    EXPECT_EQ(panel->parent(), app);
}

TEST(PanelAccessibility, EveryControlHasANameTheFieldItsLabels) {
    OpenMainPanel h;
    ASSERT_TRUE(h.main);
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&h.panel());
    // Covers the whole panel, the calendar's cells included, and a failure prints the classes of
    // the nameless controls.
    EXPECT_EQ(unnamedControls(panel), QStringList());

    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(h.main->chooser()->field());
    EXPECT_EQ(field->role(), QAccessible::SpinBox);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Start date"));
    const auto labels = h.main->findChildren<QLabel*>();
    // The visible caption must be tied to the field as its buddy, so that the two belong together
    // for more than the eye.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
        return label->text() == QStringLiteral("Start date") &&
               label->buddy() == h.main->chooser()->field();
    }));

    QStringList monthButtons;
    // The calendar's arrow buttons have object names ending in "month"; the button showing the
    // month's name ends in "monthbutton" and is left out.
    for (auto* b : h.main->chooser()->calendar()->findChildren<QToolButton*>())
        if (b->objectName().endsWith(QLatin1String("month")))
            monthButtons << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
    // Sorted so that the result does not depend on the order in which the children were created.
    monthButtons.sort();
    EXPECT_EQ(monthButtons,
              (QStringList{QStringLiteral("Next month"), QStringLiteral("Previous month")}));
}

// Varies the first weekday and the month shown, since both shift which date falls in which cell.
// Name, selection and availability must follow the date drawn in the cell, not its position.
TEST(PanelAccessibility, DayCellsAreNamedByTheirWholeDateOnEveryPage) {
    struct Case {
        Qt::DayOfWeek firstDay;
        int monthsBack;
    } cases[] = {
        {Qt::Sunday, 0}, {Qt::Monday, 0}, {Qt::Sunday, 1}, {Qt::Monday, 3}, {Qt::Saturday, 9}};
    for (const Case& c : cases) {
        // A new panel per case, so that page turns and the first weekday do not add up across
        // cases.
        OpenMainPanel h;
        ASSERT_TRUE(h.main);
        MonthGrid* grid = h.main->chooser()->calendar();
        grid->setFirstDayOfWeek(c.firstDay);
        for (int i = 0; i < c.monthsBack; ++i)
            grid->showPreviousMonth();
        QAbstractItemView* view = grid->dayView();
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
        ASSERT_EQ(table->role(), QAccessible::Table);
        int days = 0;
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface* cell = table->child(i);
            ASSERT_TRUE(cell);
            // Headers are included in this check, before they are skipped: an index must lead to a
            // child that reports the same index.
            EXPECT_EQ(table->indexOfChild(cell), i);
            if (cell->role() != QAccessible::Cell)
                continue;
            ++days;
            // What the cell draws, found where it draws it: the day number of its date.
            const QModelIndex at =
                view->indexAt(view->viewport()->mapFromGlobal(cell->rect().center()));
            // The accessible rectangle is in screen coordinates, so its centre was mapped into the
            // viewport to find the model cell there. That gives a date worked out independently of
            // the child index i.
            const QDate date = grid->dateAt(at.row(), at.column());
            SCOPED_TRACE(testing::Message() << "first day " << c.firstDay << ", " << c.monthsBack
                                            << " back, cell " << i);
            ASSERT_TRUE(date.isValid());
            EXPECT_EQ(view->model()->data(at).toInt(), date.day());
            EXPECT_EQ(cell->text(QAccessible::Name), QLocale().toString(date, QLocale::LongFormat));
            // Neighbouring months' days are on the page too, so the start date can appear,
            // selected, on a page other than December's. On pages without it no cell may be
            // selected.
            EXPECT_EQ(bool(cell->state().selected), date == QDate(2026, 12, 4));
            // December 16 is today in these tests; today can still be chosen, later days cannot.
            EXPECT_EQ(bool(cell->state().disabled), date > QDate(2026, 12, 16));
        }
        // Six weeks of seven days, whatever the month or first weekday; this also catches a table
        // whose cells were all skipped.
        EXPECT_EQ(days, 42);
    }
    // The start date by name, as a screen reader says it.
    OpenMainPanel h;
    QAccessibleInterface* table =
        QAccessible::queryAccessibleInterface(h.main->chooser()->calendar()->dayView());
    QStringList selected;
    for (int i = 0; i < table->childCount(); ++i)
        if (table->child(i)->state().selected)
            selected << table->child(i)->text(QAccessible::Name);
    // Comparing the whole list proves that exactly one child is selected, as well as what it is
    // called.
    EXPECT_EQ(selected, QStringList{QStringLiteral("Friday, December 4, 2026")});
}

// The tooltip is ready after launch, without the panel ever having been opened. Its title and text
// match the main view's count and since lines for the same date.
TEST(PanelPopover, TheItemsToolTipSaysTheCountAndSinceWhen) {
    Harness h(fourthOfDecember);
    EXPECT_EQ(h.button().toolTip,
              std::make_pair(QStringLiteral("12 days"), QStringLiteral("since December 4, 2026")));
}
