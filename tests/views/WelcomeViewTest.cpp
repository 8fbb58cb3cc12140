/*
 * Checks the welcome view on its own: its layout, its two buttons and the Return key. Starting
 * stores the draft date in the settings and the preferences and asks the login item to register;
 * quitting calls the harness's counter and does neither. These effects are there as soon as the
 * click or key press returns, so no settle() is needed.
 */
#include "views/WelcomeView.h"

#include "ViewHarness.h"
#include "ViewInspection.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;

namespace {

const QString explanation =
    QStringLiteral("Pick the date you want to count from. You can change it "
                   "any time by clicking the count in your menu bar.");

// Reads the preferences past the Settings object, so a date that was kept in memory but not
// written would be noticed.
std::optional<Date> storedStartDate() {
    return Preferences::standard().object(QStringLiteral("startDate")).asDate();
}

} // namespace

TEST(WelcomeView, GreetsThenOffersTheChooserAndTwoButtons) {
    test::ViewHarness h;
    WelcomeView view(h.services());
    test::layOut(view, 248);

    const auto items = test::visualItems(view);
    EXPECT_EQ(
        test::descriptions(items),
        (QStringList{QStringLiteral("label:Welcome to Quillmark"),
                     QStringLiteral("label:") + explanation, QStringLiteral("chooser"),
                     QStringLiteral("button:Quit"), QStringLiteral("button:Start counting")}));
    // Stops here on a wrong count, as the lines below index up to 4.
    ASSERT_EQ(items.size(), 5u);
    // QRect's bottom is the last row inside it: an item ending at row 23 and the next starting at
    // 28 leave 28 - 23 - 1 = 4 free.
    EXPECT_EQ(items[1].rect.top() - items[0].rect.bottom() - 1, 4);
    EXPECT_EQ(items[2].rect.top() - items[1].rect.bottom() - 1, 14);
    EXPECT_EQ(items[3].rect.top() - items[2].rect.bottom() - 1, 14);
    EXPECT_EQ(items[3].rect.top(), items[4].rect.top()); // one row
    EXPECT_EQ(items[4].rect.right(), view.width() - 1);  // pushed to the trailing edge

    const QFont title = items[0].widget->font();
    EXPECT_EQ(title.pixelSize(), 20);
    EXPECT_EQ(title.weight(), QFont::DemiBold);

    auto* text = qobject_cast<QLabel*>(items[1].widget);
    EXPECT_TRUE(test::isSecondary(text));
    EXPECT_TRUE(test::showsAllLines(text));
    // Taller than two lines means that it takes at least three.
    EXPECT_GT(text->height(), 2 * text->fontMetrics().lineSpacing()); // wraps within 248
    EXPECT_LE(text->width(), 248);
}

TEST(WelcomeView, StartCountingStoresTheDraftEvenWhenRegistrationFails) {
    for (const bool registerFails : {false, true}) {
        test::ViewHarness h;
        h.loginItem.registerFails = registerFails;
        const Date appeared = h.scheduler.now();
        WelcomeView view(h.services());
        h.scheduler.advance(42); // the draft is the moment the view appeared

        view.startButton()->click();
        EXPECT_EQ(h.settings->startDate(), appeared) << registerFails;
        // The harness's clock starts a quarter of a second past the minute, so equality also
        // demands that the stored date keeps its fraction.
        EXPECT_EQ(storedStartDate(), appeared) << registerFails;
        EXPECT_EQ(h.settings->label(), QStringLiteral("0 days"));
        EXPECT_EQ(h.loginItem.calls, QStringList{QStringLiteral("register")});
        EXPECT_EQ(h.quits, 0);
    }
}

TEST(WelcomeView, ReturnStartsCountingWhereverTheFocusIs) {
    enum class Focus { none, field, calendar, quit };
    for (const Focus focus : {Focus::none, Focus::field, Focus::calendar, Focus::quit}) {
        test::ViewHarness h;
        WelcomeView view(h.services());
        test::layOut(view, 248);
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        // keyClick() delivers to the widget it is given, wherever the focus is. The calendar hands
        // its focus to a proxy, so the key has to be sent to that one.
        QWidget* target = &view;
        if (focus == Focus::field)
            target = view.chooser()->field();
        else if (focus == Focus::calendar)
            target = view.chooser()->calendar()->focusProxy();
        else if (focus == Focus::quit)
            target = view.quitButton();
        target->setFocus();

        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(h.settings->startDate(), h.scheduler.now()) << static_cast<int>(focus);
        // Return must start the count even with the focus on Quit, instead of pressing that
        // button.
        EXPECT_EQ(h.quits, 0) << static_cast<int>(focus);
    }
}

TEST(WelcomeView, ReturnTakesADateTypedButNotYetConfirmed) {
    test::ViewHarness h;
    WelcomeView view(h.services());
    test::layOut(view, 248);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QDateEdit* field = view.chooser()->field();
    field->setFocus();
    field->selectAll();
    // The harness's US locale reads this as month first, 1 December. The time of day, 14:37, is
    // kept from the draft.
    QTest::keyClicks(field, QStringLiteral("12/1/2026"));
    // One key press has to do both: take over the typed text, then start. Starting first would
    // store the 16th.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(h.settings->startDate());
    EXPECT_EQ(test::wallText("Europe/Berlin", *h.settings->startDate()),
              QStringLiteral("2026-12-01 14:37:00"));
}

TEST(WelcomeView, QuitEndsTheProgramAndStoresNothing) {
    test::ViewHarness h;
    WelcomeView view(h.services());
    view.quitButton()->click();
    EXPECT_EQ(h.quits, 1);
    EXPECT_FALSE(h.settings->startDate());
    EXPECT_TRUE(h.loginItem.calls.isEmpty());
}
