/*
 * Drives a PanelView on the test harness and checks which view its content() holds. A missing
 * start date gives the WelcomeView, a stored one the MainView; the date changes through the
 * welcome button or directly in the settings. The panel reacts on a later turn of the event loop,
 * so the tests call settle() between a change and the next look at content(). The last test puts
 * the panel in a real PanelWindow and measures the laid-out items against the size asked for.
 */
#include "views/PanelView.h"

#include "ViewHarness.h"
#include "ViewInspection.h"
#include "platform/panel/PanelSize.h"
#include "platform/panel/PanelWindow.h"
#include "views/MainView.h"
#include "views/WelcomeView.h"

#include <QCheckBox>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;
using Status = LoginItemService::Status;

TEST(PanelView, WelcomeUntilADateIsChosenThenTheMainViewWithTheServicesStatus) {
    const struct {
        Status before;
        bool registerFails;
        bool toggle;
    } cases[] = {
        {Status::notRegistered, false, true},
        {Status::notRegistered, true, false}, // a failed registration still leads on
        {Status::enabled, true, true},        // registered before
    };
    // A fresh harness per case: the click stores a start date, and a panel built on those settings
    // would open on the main view straight away.
    for (const auto& c : cases) {
        test::ViewHarness h;
        h.loginItem.current = c.before;
        h.loginItem.registerFails = c.registerFails;
        PanelView panel(h.services());
        auto* welcome = qobject_cast<WelcomeView*>(panel.content());
        ASSERT_TRUE(welcome);

        welcome->startButton()->click();
        EXPECT_EQ(panel.content(), welcome); // read on the next turn
        test::settle();
        auto* main = qobject_cast<MainView*>(panel.content());
        ASSERT_TRUE(main);
        EXPECT_EQ(main->countLabel()->text(), QStringLiteral("0 days"));
        // The toggle follows the service's status, not the outcome of the click: in the third case
        // registering fails, yet the item was enabled before and the toggle is on.
        EXPECT_EQ(main->loginToggle()->isChecked(), c.toggle) << c.registerFails;
    }
}

TEST(PanelView, AViewKeepsItsStateWhileItStaysAndWelcomeStartsAfresh) {
    test::ViewHarness h;
    h.settings->setStartDate(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    PanelView panel(h.services());
    auto* main = qobject_cast<MainView*>(panel.content());
    ASSERT_TRUE(main);
    // The service's status stays off after the click, so the toggle's state lives in the view
    // alone. A MainView rebuilt on the date change would read the status and lose it, which
    // launchAtLogin() below would show.
    h.loginItem.registerEnables = false; // on, but not reported as enabled
    main->loginToggle()->click();
    test::settle();

    h.settings->setStartDate(localDate("Europe/Berlin", 2026, 12, 1, 9, 0));
    test::settle();
    EXPECT_EQ(panel.content(), main);
    EXPECT_TRUE(main->launchAtLogin());
    // The clock stands at 16 December, so the new start on the 1st gives 15; the first date, the
    // 4th, would have given 12.
    EXPECT_EQ(main->countLabel()->text(), QStringLiteral("15 days"));

    // An hour passes so that a draft taken earlier would differ from now() below.
    h.scheduler.advance(3600);
    h.settings->setStartDate(std::nullopt);
    test::settle();
    auto* welcome = qobject_cast<WelcomeView*>(panel.content());
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->draft(), h.scheduler.now());
}

TEST(PanelView, TheFittingSizeHoldsAllOfEitherViewAtTheFixedWidth) {
    test::ViewHarness h;
    PanelWindow window;
    auto* panel = new PanelView(h.services());
    window.setContentView(panel);
    // Welcome has to come first, while no date is stored. The second round stores a date almost
    // eleven years back and measures the main view with a long count.
    for (const bool counting : {false, true}) {
        if (counting) {
            h.settings->setStartDate(localDate("Europe/Berlin", 2016, 1, 31, 9, 0));
            test::settle();
        }
        const QSize size = PanelSize::fitting(*panel);
        window.setContentSize(size);
        window.showAt(QPoint(400, 10));
        QCoreApplication::processEvents();

        EXPECT_EQ(window.width(), 280);
        EXPECT_EQ(panel->content()->width(), 248);
        // Sorted by top edge, so back() is an item of the lowest row. QRect's bottom is inclusive,
        // hence the + 1 in the sum below.
        const auto items = test::visualItems(*panel->content());
        ASSERT_FALSE(items.empty());
        // Nothing is cut off, and no room is left over below the padding.
        EXPECT_EQ(panel->content()->mapTo(panel, items.back().rect.bottomLeft()).y() + 1 +
                      PanelView::padding,
                  size.height())
            << counting;
        for (const auto& item : items) {
            if (auto* label = qobject_cast<QLabel*>(item.widget); label && label->wordWrap()) {
                EXPECT_TRUE(test::showsAllLines(label)) << item.what.toStdString();
            }
        }
        window.dismiss();
    }
}
