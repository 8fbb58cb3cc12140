#include "FakeHttpClient.h"
#include "FakeStatusBar.h"
#include "StaticApplicationInfo.h"
#include "UpdateFakes.h"
#include "ViewHarness.h"
#include "app/AppDelegate.h"
#include "platform/panel/PanelSize.h"
#include "platform/panel/PanelWindow.h"
#include "update/UpdateChecker.h"
#include "views/MainView.h"
#include "views/PanelView.h"
#include "views/WelcomeView.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;

namespace {

// The delegate with its panel on a virtual clock and a fake tray.
struct Harness : test::ViewHarness {
    test::FakeStatusBar bar;
    NotificationCenter defaultCenter, workspaceCenter;
    test::FakeHttpClient http;
    StaticApplicationInfo info = StaticApplicationInfo::release("1.3");
    UpdateChecker checker{
        UpdateChecker::Environment{scheduler, http, &Preferences::standard, info}};
    test::RecordingOpener opener;
    std::shared_ptr<AppDelegate> delegate;

    explicit Harness(std::optional<Date> stored = std::nullopt, bool withButton = true) {
        if (stored)
            settings->setStartDate(*stored);
        bar.withButton = withButton;
        AppDelegate::Services services{*settings,       scheduler, bar,       defaultCenter,
                                       workspaceCenter, checker,   loginItem, opener};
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
    EXPECT_FALSE(h.panel().isVisible());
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
    early.scheduler.advance(0.5);
    EXPECT_FALSE(early.panel().isVisible());
}

TEST(PanelPopover, StaysClosedWithADateAndOpensAsAWindowWithoutAButton) {
    Harness dated(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    Harness buttonless(std::nullopt, false);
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
    EXPECT_EQ(opened.center().x(), 600 - 1); // centred, within a pixel
    EXPECT_EQ(opened.size(), PanelSize::fitting(h.content()));

    h.button().click(QPoint(600, 12));
    EXPECT_FALSE(h.panel().isVisible());

    const int titles = static_cast<int>(h.button().titlesSet.size());
    h.button().click(QPoint(300, 12));
    EXPECT_TRUE(h.panel().isVisible());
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
    EXPECT_TRUE(h.panel().isVisible());
    EXPECT_NE(h.panel().height(), welcomeHeight);
    EXPECT_EQ(h.panel().size(), PanelSize::fitting(h.content()));
}

TEST(PanelPopover, TheQuitButtonsEndTheProgram) {
    Harness h;
    h.scheduler.advance(0.5);
    qobject_cast<WelcomeView*>(h.content().content())->quitButton()->click();
    EXPECT_EQ(h.quits, 1);
}

TEST(PanelPopover, TheOpenPanelFollowsEveryChangeOfItsContentAtOnce) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    h.button().click(QPoint(600, 12));
    ASSERT_TRUE(h.panel().isVisible());
    std::vector<int> heights{h.panel().height()};
    // Lets the views and the delegate do what each change leaves them, then records
    // the panel's height before anything else measures the content.
    const auto settled = [&](const char* step) {
        h.scheduler.runUntilIdle();
        test::settle();
        const int height = h.panel().height();
        EXPECT_EQ(height, PanelSize::fitting(h.content()).height()) << step;
        EXPECT_TRUE(h.panel().isVisible()) << step;
        heights.push_back(height);
    };

    h.checker.check(true);
    h.http.replyBody(0, R"({"version":"1.3","build":11,"url":"https://e.example/q"})");
    settled("up to date shown");
    h.scheduler.advance(5);
    settled("up to date cleared");
    h.checker.check(true);
    h.http.fail(0);
    settled("failure shown");
    h.scheduler.advance(5);
    settled("failure cleared");
    h.checker.check(false);
    h.http.replyBody(
        0, R"({"version":"1.4","build":12,"notes":"Faster.\nFixes.","url":"https://e.example/q"})");
    settled("offer arrived");
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_EQ(heights[0], heights[2]);
    EXPECT_LT(heights[0], heights[3]);
    EXPECT_EQ(heights[0], heights[4]);
    EXPECT_LT(heights[1], heights[5]);
}

TEST(PanelPopover, NoFeedTextPushesThePanelOffTheScreen) {
    Harness h(localDate("Europe/Berlin", 2026, 12, 4, 9, 0));
    const QString notes = QStringLiteral("Line of notes that goes on. ").repeated(3700); // ~100 KB
    h.checker.check(false);
    h.http.replyBody(
        0,
        QByteArray(
            R"({"version":"1.4\nFAKE: Security alert","build":12,"url":"https://e.example/q","notes":")") +
            notes.toUtf8() + "\"}");
    h.scheduler.runUntilIdle();
    h.button().click(QPoint(600, 12));
    ASSERT_TRUE(h.panel().isVisible());
    test::settle();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(h.panel().geometry())) << h.panel().height();
    EXPECT_EQ(h.panel().width(), 280);
    // Both ends of the panel can still be reached.
    for (const QString& text :
         {QStringLiteral("Download update"), QStringLiteral("Quit Quillmark")}) {
        QPushButton* button = nullptr;
        for (auto* b : h.panel().findChildren<QPushButton*>())
            if (b->text() == text)
                button = b;
        ASSERT_NE(button, nullptr) << text.toStdString();
        const QRect inPanel(button->mapTo(&h.panel(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(h.panel().rect().contains(inPanel)) << text.toStdString();
    }
}
