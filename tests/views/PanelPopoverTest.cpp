#include "AppDelegate.h"
#include "FakeStatusBar.h"
#include "MainView.h"
#include "PanelSize.h"
#include "PanelView.h"
#include "PanelWindow.h"
#include "ViewHarness.h"
#include "WelcomeView.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;

namespace {

// The delegate with its panel on a virtual clock and a fake tray.
struct Harness : test::ViewHarness {
    test::FakeStatusBar bar;
    NotificationCenter defaultCenter, workspaceCenter;
    std::shared_ptr<AppDelegate> delegate;

    explicit Harness(std::optional<Date> stored = std::nullopt, bool withButton = true) {
        if (stored)
            settings->setStartDate(*stored);
        bar.withButton = withButton;
        AppDelegate::Services services{*settings, scheduler, bar, defaultCenter, workspaceCenter};
        services.loginItem = &loginItem;
        services.quit = [this] { ++quits; };
        delegate = std::make_shared<AppDelegate>(std::move(services));
        delegate->applicationDidFinishLaunching();
        scheduler.runUntilIdle();
    }
    test::FakeStatusButton& button() { return bar.lastItem->button_; }
    PanelWindow& panel() { return delegate->panel(); }
    PanelView& content() { return *qobject_cast<PanelView*>(panel().contentView()); }
};

} // namespace

TEST(PanelPopover, OnFirstRunThePanelOpensByItselfAfterHalfASecond) {
    Harness h;
    h.scheduler.advance(0.49);
    EXPECT_FALSE(h.panel().isShown());
    const int titles = static_cast<int>(h.button().titlesSet.size());
    h.scheduler.advance(0.01);
    ASSERT_TRUE(h.panel().isShown());
    EXPECT_TRUE(qobject_cast<WelcomeView*>(h.content().content()));
    EXPECT_EQ(h.button().titlesSet.size(), titles + 1); // opening renders the title
    EXPECT_EQ(h.panel().size(), PanelSize::fitting(h.content()));
    EXPECT_EQ(h.panel().width(), 280);

    // A click in that half second is undone: the delayed call toggles.
    Harness early;
    early.button().click(QPoint(600, 12));
    EXPECT_TRUE(early.panel().isShown());
    early.scheduler.advance(0.5);
    EXPECT_FALSE(early.panel().isShown());
}

TEST(PanelPopover, StaysClosedWithADateOrWithoutAButton) {
    Harness dated(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    Harness buttonless(std::nullopt, false);
    dated.scheduler.advance(5);
    buttonless.scheduler.advance(5);
    EXPECT_FALSE(dated.panel().isShown());
    EXPECT_FALSE(buttonless.panel().isShown());
}

TEST(PanelPopover, ClickingTheTitleOpensBelowTheClickAndClosesAgain) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    h.button().click(QPoint(600, 12));
    ASSERT_TRUE(h.panel().isShown());
    const QRect opened = h.panel().geometry();
    EXPECT_EQ(opened.top(), 16);
    EXPECT_EQ(opened.center().x(), 600 - 1); // centred, within a pixel
    EXPECT_EQ(opened.size(), PanelSize::fitting(h.content()));

    h.button().click(QPoint(600, 12));
    EXPECT_FALSE(h.panel().isShown());

    const int titles = static_cast<int>(h.button().titlesSet.size());
    h.button().click(QPoint(300, 12));
    EXPECT_TRUE(h.panel().isShown());
    EXPECT_EQ(h.button().titlesSet.size(), titles + 1);
    EXPECT_EQ(h.panel().geometry().top(), 16);
    EXPECT_LT(h.panel().geometry().left(), opened.left());
}

TEST(PanelPopover, StartCountingLeadsToTheMainViewAndTheRefreshResizesThePanel) {
    Harness h;
    h.scheduler.advance(0.5);
    auto* welcome = qobject_cast<WelcomeView*>(h.content().content());
    ASSERT_TRUE(welcome);
    const int welcomeHeight = h.panel().height();

    welcome->startButton()->click();
    // The delegate's deferred refresh alone brings title, view and size up to date.
    h.scheduler.runUntilIdle();
    EXPECT_EQ(h.button().title(), QStringLiteral("0 days"));
    EXPECT_EQ(h.loginItem.calls, QStringList{QStringLiteral("register")});
    ASSERT_TRUE(qobject_cast<MainView*>(h.content().content()));
    EXPECT_TRUE(h.panel().isShown());
    EXPECT_NE(h.panel().height(), welcomeHeight);
    EXPECT_EQ(h.panel().size(), PanelSize::fitting(h.content()));
}

TEST(PanelPopover, TheQuitButtonsEndTheProgram) {
    Harness h;
    h.scheduler.advance(0.5);
    qobject_cast<WelcomeView*>(h.content().content())->quitButton()->click();
    EXPECT_EQ(h.quits, 1);
}
