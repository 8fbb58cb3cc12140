/*
 * Checks where the panel opens and how it closes. The geometry tests call static functions such as
 * PanelWindow::placement with plain rectangles, so their tables fix screens, bars and clicks by
 * number without showing a window. The behaviour tests build a panel, give it a content view and a
 * size, and only then show it. Several of them follow justClosedByOutsideClick, the mark a close
 * leaves so that the same click on the item does not open the panel again. Each test makes its own
 * panel, and the tables print their input or a label when a case fails.
 */
#include "platform/panel/PanelWindow.h"

#include "platform/panel/KWinBars.h"
#include "platform/panel/PanelSize.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;

// The larger value is taken whichever side it is on, then rounded up so that a fraction is never
// cut off: 312.4 needs 313 pixels and 0.01 needs 1. The pair 300 and 299.5 stays at 300, because
// the maximum is whole already.
TEST(PanelSize, TheLargerHeightRoundedUp) {
    const struct {
        double a, b;
        int height;
    } cases[] = {
        {312.4, 200, 313}, {200, 312.4, 313}, {300, 300, 300}, {300, 299.5, 300}, {0.01, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelSize::height(c.a, c.b), c.height) << c.a << " " << c.b;
}

// The panel is centred on the click and starts 4 px below it: a click at 500,15 gives x = 500 -
// 140 = 360 and y = 19. The result is then pushed into the available area, so a click at x = 1010
// gives 1024 - 280 = 744 and not 870.
TEST(PanelWindow, OpensBelowTheClickAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1024, 600);
    const QSize size(280, 400);
    // A click at y = 590 leaves no room below, so the panel flips above it: 590 - 4 - 400 = 186.
    // Merely pushing it in would give 200 and cover the item. A panel taller than the screen keeps
    // its top edge visible at y = 0 and runs over at the bottom.
    const struct {
        const char* what;
        std::optional<QPoint> anchor;
        QRect available;
        QSize size;
        QRect placed;
    } cases[] = {
        {"centred under the click", QPoint(500, 15), screen, size, {360, 19, 280, 400}},
        {"pushed in from the right edge", QPoint(1010, 15), screen, size, {744, 19, 280, 400}},
        {"pushed in from the left edge", QPoint(5, 15), screen, size, {0, 19, 280, 400}},
        {"below the bar's work area",
         QPoint(500, 15),
         QRect(0, 30, 1024, 570),
         size,
         {360, 30, 280, 400}},
        {"above an item at the bottom", QPoint(500, 590), screen, size, {360, 186, 280, 400}},
        {"taller than the screen", QPoint(500, 15), screen, QSize(280, 700), {360, 0, 280, 700}},
        {"no click reported: centred", std::nullopt, screen, size, {372, 100, 280, 400}},
        {"centred in the work area",
         std::nullopt,
         QRect(0, 30, 1024, 570),
         size,
         {372, 115, 280, 400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelWindow::placement(c.size, c.anchor, c.available), c.placed) << c.what;
}

// When the click lies inside a known bar, the 4 px gap is measured from the bar's edge and not
// from the click. Clicks at y = 772 and y = 753 on the same bar therefore both give 744 - 4 - 400
// = 340.
TEST(PanelWindow, OpensClearOfTheWholeBarThatWasClicked) {
    const QSize size(280, 400);
    // Plasma 6's floating panel: a 56 px window whose body is 8 px in from its
    // edges, reserving only 40 px of the work area.
    const QRect floatingBottom(0, 744, 1280, 56);
    // The work area ends at 760 but the bar's window starts at 744, so the two overlap by 16 px.
    // Keeping to the work area alone would let the panel cover part of the bar.
    const QRect aboveFloating(0, 0, 1280, 760);
    // Side bars swap the axes: right of the left bar x is 40 + 4 = 44, and the panel is centred on
    // the click vertically, 300 - 200 = 100. At the right bar that centring gives 300, which is
    // pushed up to 600 - 400 = 200 to stay on the screen. With no bar known, the last case ends
    // flush with the work area at 760 - 400 = 360.
    const struct {
        const char* what;
        QPoint anchor;
        QRect available;
        std::optional<QRect> bar;
        QRect placed;
    } cases[] = {
        {"above a floating bottom bar",
         {1100, 772},
         aboveFloating,
         floatingBottom,
         {960, 340, 280, 400}},
        {"above it from a click on the bar's upper edge",
         {1100, 753},
         aboveFloating,
         floatingBottom,
         {960, 340, 280, 400}},
        {"kept on the screen at its right end",
         {1270, 772},
         aboveFloating,
         floatingBottom,
         {1000, 340, 280, 400}},
        {"under a top bar",
         {500, 15},
         QRect(0, 30, 1024, 570),
         QRect(0, 0, 1024, 30),
         {360, 34, 280, 400}},
        {"under a floating top bar",
         {500, 20},
         QRect(0, 40, 1280, 760),
         QRect(0, 0, 1280, 56),
         {360, 60, 280, 400}},
        {"right of a left bar",
         {20, 300},
         QRect(40, 0, 984, 600),
         QRect(0, 0, 40, 600),
         {44, 100, 280, 400}},
        {"left of a right bar",
         {1000, 500},
         QRect(0, 0, 984, 600),
         QRect(984, 0, 40, 600),
         {700, 200, 280, 400}},
        {"a bar elsewhere does not count",
         {500, 590},
         QRect(0, 0, 1024, 600),
         QRect(0, 0, 1024, 30),
         {360, 186, 280, 400}},
        {"no bar known: the work area alone",
         {1100, 772},
         aboveFloating,
         std::nullopt,
         {960, 360, 280, 400}},
    };
    for (const auto& c : cases) {
        const QRect placed = PanelWindow::placement(size, c.anchor, c.available, c.bar);
        EXPECT_EQ(placed, c.placed) << c.what;
        // Only the bar that holds the click must stay uncovered. A bar elsewhere has no say in the
        // placement, so its case is left out of this check.
        if (c.bar && c.bar->contains(c.anchor)) {
            EXPECT_FALSE(placed.intersects(*c.bar)) << c.what;
        }
    }
}

TEST(PanelWindow, OnPlasma6WaylandOpensClearOfTheFloatingBarKWinReports) {
    // Measured there: the item's click at 1122,772; KWin's dock window 0,744
    // 1280x56 with the bar's body at y 752..791; Xwayland knows no work area.
    const QSize size(280, 506);
    const QPoint item(1122, 772);
    const QRect bar(0, 744, 1280, 56);
    const QRect body(0, 752, 1280, 40);
    // Both work areas must give the same place, since the bar's rectangle decides: 744 - 4 - 506 =
    // 234. Without the bar, the panel would start at 262 in the first area and at 254 in the
    // second, and either way reach into the bar's body, which begins at 752.
    for (const QRect& available : {QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 760)}) {
        const QRect placed = PanelWindow::placement(size, item, available, bar);
        EXPECT_EQ(placed, QRect(982, 234, 280, 506)) << available.height();
        EXPECT_FALSE(placed.intersects(body)) << available.height();
    }
}

// The report is scaled by our desktop size over KWin's: 2560 / 1280 = 2 turns y = 744 into 1488
// and a height of 56 into 112. Fractions are widened outwards, so 744.5 starts at 744 and still
// ends at 800.
TEST(KWinBars, ReadsTheDockWindowsKWinReports) {
    // An empty list and std::nullopt mean different things: the first is a valid report of no
    // bars, the second a report that cannot be used. Numbers sent as strings, a dock without width
    // and an empty desktop count as unusable. The last case passes a default QSize, which is
    // invalid and gives nothing to scale to.
    const struct {
        const char* what;
        const char* report;
        QSize desktop;
        std::optional<QList<QRect>> bars;
    } cases[] = {
        {"a floating bottom bar",
         R"({"desktop":[1280,800],"docks":[[0,744,1280,56]]})",
         {1280, 800},
         QList<QRect>{{0, 744, 1280, 56}}},
        {"two bars, in KWin's stacking order",
         R"({"desktop":[1280,800],"docks":[[0,0,1280,30],[0,744,1280,56]]})",
         {1280, 800},
         QList<QRect>{{0, 0, 1280, 30}, {0, 744, 1280, 56}}},
        {"Xwayland clients that scale themselves: twice KWin's pixels",
         R"({"desktop":[1280,800],"docks":[[0,744,1280,56]]})",
         {2560, 1600},
         QList<QRect>{{0, 1488, 2560, 112}}},
        {"fractional KWin geometry covers whole pixels",
         R"({"desktop":[1280,800],"docks":[[0,744.5,1280,55.5]]})",
         {1280, 800},
         QList<QRect>{{0, 744, 1280, 56}}},
        {"no bars", R"({"desktop":[1280,800],"docks":[]})", {1280, 800}, QList<QRect>{}},
        {"not JSON", "callDBus failed", {1280, 800}, std::nullopt},
        {"no desktop size", R"({"docks":[[0,744,1280,56]]})", {1280, 800}, std::nullopt},
        {"an empty desktop", R"({"desktop":[0,0],"docks":[]})", {1280, 800}, std::nullopt},
        {"a dock of three numbers",
         R"({"desktop":[1280,800],"docks":[[0,744,1280]]})",
         {1280, 800},
         std::nullopt},
        {"a dock in words",
         R"({"desktop":[1280,800],"docks":[["0","744","1280","56"]]})",
         {1280, 800},
         std::nullopt},
        {"a dock of no size",
         R"({"desktop":[1280,800],"docks":[[0,744,0,56]]})",
         {1280, 800},
         std::nullopt},
        {"no screen on our side",
         R"({"desktop":[1280,800],"docks":[[0,744,1280,56]]})",
         {},
         std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KWinBars::parse(QString::fromUtf8(c.report), c.desktop), c.bars) << c.what;
}

// A menu entry is clicked away from the bar, so edgeAnchor replaces the pointer with an anchor at
// the nearer edge of the work area. The pointer at y = 150 is 120 px from the top edge and 420
// from the bottom one, so the panel opens at the top.
TEST(PanelWindow, FromTheMenuItOpensAtTheBarNearerThePointer) {
    const QRect available(0, 30, 1024, 540); // a bar at the top, another at the bottom
    const QSize size(280, 400);
    // These panels lie flush with the work area, without the 4 px gap: the second ends at 170 +
    // 400 = 570, which is where the area ends.
    const struct {
        QPoint pointer;
        QRect placed;
    } cases[] = {
        {{900, 150}, {744, 30, 280, 400}},  // menu under a top bar
        {{500, 520}, {360, 170, 280, 400}}, // menu above a bottom bar
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            PanelWindow::placement(size, PanelWindow::edgeAnchor(c.pointer, available), available),
            c.placed)
            << c.pointer.x() << "," << c.pointer.y();
}

// The device area is brought into the screen's own units by the ratio of the two screen
// rectangles. Edges are rounded inwards: at scale 2 the top 25 becomes 12.5 and then 13, the
// bottom 776 becomes 388, and the height is 388 - 13 = 375.
TEST(PanelWindow, TheWorkAreaUnderAScaleFactorStaysInsideTheScreenAndClearOfItsBars) {
    // The second screen shows that origins are converted too: device x = 1280 becomes 640, where
    // that screen starts. An area reaching past the screen is cut at its edge, 400 - 13 = 387, and
    // an empty one falls back to the whole screen.
    const struct {
        const char* what;
        QRect screen, deviceScreen, deviceArea, area;
    } cases[] = {
        {"unscaled", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {0, 25, 1280, 751}, {0, 25, 1280, 751}},
        // MATE's two bars, 25 and 24 px, at scale 2: the half pixel goes to the bars.
        {"scale 2, odd bars",
         {0, 0, 640, 400},
         {0, 0, 1280, 800},
         {0, 25, 1280, 751},
         {0, 13, 640, 375}},
        {"scale 2, a bar on the left",
         {0, 0, 640, 400},
         {0, 0, 1280, 800},
         {48, 0, 1232, 800},
         {24, 0, 616, 400}},
        {"scale 1.5", {0, 0, 1280, 720}, {0, 0, 1920, 1080}, {0, 0, 1920, 1032}, {0, 0, 1280, 688}},
        // A second screen, right of a first one 1280 px wide.
        {"second screen at scale 2",
         {640, 0, 640, 400},
         {1280, 0, 1280, 800},
         {1280, 32, 1280, 768},
         {640, 16, 640, 384}},
        {"an area reported past the screen",
         {0, 0, 640, 400},
         {0, 0, 1280, 800},
         {0, 25, 1280, 900},
         {0, 13, 640, 387}},
        {"no area", {0, 0, 640, 400}, {0, 0, 1280, 800}, {}, {0, 0, 640, 400}},
    };
    for (const auto& c : cases) {
        const QRect area = PanelWindow::workArea(c.screen, c.deviceScreen, c.deviceArea);
        EXPECT_EQ(area, c.area) << c.what;
        EXPECT_TRUE(c.screen.contains(area)) << c.what;
    }
}
TEST(PanelWindow, ShowsAsAPopupThatAClickOutsideCloses) {
    PanelWindow panel;
    panel.setContentView(new QWidget);
    panel.setContentSize(QSize(280, 300));
    EXPECT_FALSE(panel.isVisible());

    panel.showAt(QPoint(300, 10));
    // An assertion that stops the test, because the checks below mean nothing if the panel never
    // opened.
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), &panel);
    EXPECT_EQ(panel.geometry(), QRect(160, 14, 280, 300));

    // Re-sizing while open keeps the panel in its place.
    panel.setContentSize(QSize(280, 350));
    EXPECT_EQ(panel.geometry(), QRect(160, 14, 280, 350));

    // Placed well clear of the panel, which ends at x = 439, so the click lands outside it.
    QWidget elsewhere;
    elsewhere.setGeometry(600, 400, 100, 100);
    elsewhere.show();
    QTest::mouseClick(&elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(panel.isVisible());

    // The click that closed it may reach the item too: it must not reopen it.
    EXPECT_TRUE(panel.justClosedByOutsideClick());

    // The mark from the outside click does not block showAt itself. Whoever handles the item's
    // click has to ask for it before showing the panel.
    panel.showAt(QPoint(300, 10));
    panel.dismiss();
    EXPECT_FALSE(panel.isVisible());
}

TEST(PanelWindow, ClosesWhenAnotherWindowTakesTheFocusAndThatClickDoesNotReopenIt) {
    for (const auto kind : {PanelWindow::Kind::anchored, PanelWindow::Kind::floating}) {
        PanelWindow panel(kind);
        panel.setContentView(new QWidget);
        panel.setContentSize(QSize(280, 300));
        panel.showAt(std::nullopt);
        ASSERT_TRUE(panel.isVisible());

        // Sent straight to the panel, so the close has happened by the time sendEvent returns and
        // the test does not depend on a window manager moving the focus.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&panel, &deactivate);
        EXPECT_FALSE(panel.isVisible());
        // The click that took the focus may be on the item: it must not reopen the panel.
        EXPECT_TRUE(panel.justClosedByOutsideClick());

        // Opening clears the mark of the previous close, and dismiss leaves it clear, as the
        // program closed the panel and no click did. A mark left over here would make the next
        // click on the item count as the one that closed it.
        panel.showAt(std::nullopt);
        EXPECT_FALSE(panel.justClosedByOutsideClick());
        panel.dismiss();
        EXPECT_FALSE(panel.justClosedByOutsideClick());

        // A click on the item that opens its menu closes the panel the same way.
        panel.showAt(std::nullopt);
        panel.closeForItemClick();
        EXPECT_FALSE(panel.isVisible());
        EXPECT_TRUE(panel.justClosedByOutsideClick());

        // Qt and the window manager close it as a plain QWidget: the user turned elsewhere.
        panel.showAt(std::nullopt);
        // QWidget::close is not virtual, so the cast makes sure that the base class's version
        // runs, whatever PanelWindow declares under that name.
        static_cast<QWidget&>(panel).close();
        EXPECT_FALSE(panel.isVisible());
        EXPECT_TRUE(panel.justClosedByOutsideClick());
    }
}

TEST(PanelWindow, EscapeClosesItInBothKinds) {
    for (const auto kind :
         {PanelWindow::Kind::popup, PanelWindow::Kind::anchored, PanelWindow::Kind::floating}) {
        PanelWindow panel(kind);
        auto* content = new QWidget;
        content->setFocusPolicy(Qt::StrongFocus);
        panel.setContentView(content);
        panel.setContentSize(QSize(280, 300));
        panel.showAt(std::nullopt);
        ASSERT_TRUE(panel.isVisible());
        // The key goes to the content view, not to the panel, so Escape must work while the focus
        // is inside the content.
        QTest::keyClick(content, Qt::Key_Escape);
        EXPECT_FALSE(panel.isVisible()) << static_cast<int>(kind);
    }
}

TEST(PanelWindow, EscapeClosesTheWindowAsItsCloseButtonDoes) {
    const struct {
        const char* how;
        // Each way of closing gets both the panel and the focused content, and uses the one it
        // needs. The window handle exists only once the window has been created, so these run
        // after showAsWindow.
        std::function<void(PanelWindow&, QWidget&)> close;
    } cases[] = {
        {"Escape",
         [](PanelWindow&, QWidget& focused) { QTest::keyClick(&focused, Qt::Key_Escape); }},
        {"the close button", [](PanelWindow& panel, QWidget&) { panel.windowHandle()->close(); }},
    };
    for (const auto& c : cases) {
        PanelWindow panel;
        auto* content = new QWidget;
        content->setFocusPolicy(Qt::StrongFocus);
        panel.setContentView(content);
        panel.setContentSize(QSize(280, 300));
        // Counts the signals instead of noting that one came, so that a close announced twice
        // fails as well as one not announced.
        int closed = 0;
        QObject::connect(&panel, &PanelWindow::windowClosed, [&closed] { ++closed; });
        panel.showAsWindow();
        ASSERT_TRUE(panel.isShownAsWindow()) << c.how;
        c.close(panel, *content);
        EXPECT_FALSE(panel.isVisible()) << c.how;
        // What the program does next (end, or wait for a tray) follows this.
        EXPECT_EQ(closed, 1) << c.how;
    }
}

// The middle is tried first, then the free place nearest to it, 8 px from the other window. Next
// to a window in the middle, right (372 + 280 + 8 = 660) and left (84) are equally far, and the
// right wins.
TEST(PanelWindow, AWindowOpensWhereItHidesNoneOfTheProgramsOthers) {
    const QRect screen(0, 0, 1024, 600);
    const QSize size(280, 400);
    const QRect middle(372, 100, 280, 400);
    // With the other window at x = 400, the left place at 112 is 260 px from the middle and the
    // right one at 688 is 316, so the left wins, and y stays at the middle's 100. When nothing is
    // free, the window overlaps the other but is shifted by 32 px both ways, from 60,50 to 92,82.
    const struct {
        const char* what;
        QRect available;
        QList<QRect> others;
        QRect placed;
    } cases[] = {
        {"alone: in the middle", screen, {}, middle},
        {"another elsewhere leaves the middle free", screen, {{0, 0, 200, 200}}, middle},
        {"another in the middle: beside it", screen, {middle}, {660, 100, 280, 400}},
        {"beside one a little off the middle",
         screen,
         {{400, 120, 280, 400}},
         {112, 100, 280, 400}},
        {"two side by side: on the other side",
         screen,
         QList<QRect>{middle, {660, 100, 280, 400}},
         {84, 100, 280, 400}},
        {"no room beside: below it",
         QRect(0, 0, 400, 1300),
         {{60, 450, 280, 400}},
         {60, 858, 280, 400}},
        {"no room at all: a title bar down and right",
         QRect(0, 0, 400, 500),
         {{60, 50, 280, 400}},
         {92, 82, 280, 400}},
    };
    for (const auto& c : cases) {
        const QRect placed = PanelWindow::windowPlacement(size, c.available, c.others);
        EXPECT_EQ(placed, c.placed) << c.what;
        EXPECT_TRUE(c.available.contains(placed)) << c.what;
    }
}

TEST(PanelWindow, TakesTheFormTheDisplayAllows) {
    using Kind = PanelWindow::Kind;
    // The platform name alone does not settle the kind: xcb gives a popup in an X11 session but an
    // anchored panel in a Wayland one. The offscreen platform stays a popup even when the session
    // is Wayland.
    const struct {
        const char* platform;
        bool waylandSession;
        Kind kind;
    } cases[] = {
        {"xcb", false, Kind::popup},           {"offscreen", false, Kind::popup},
        {"xcb", true, Kind::anchored},         {"wayland", true, Kind::floating},
        {"wayland-egl", true, Kind::floating}, {"offscreen", true, Kind::popup},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelWindow::kindForPlatform(QString::fromLatin1(c.platform), c.waylandSession),
                  c.kind)
            << c.platform << " " << c.waylandSession;

    // Managed by the compositor, not a grab: it must be able to take the focus.
    EXPECT_EQ(PanelWindow(Kind::anchored).windowType(), Qt::Tool);
}

TEST(PanelWindow, FloatsAtAFixedSizeWhereWindowsCannotPlaceThemselves) {
    PanelWindow panel(PanelWindow::Kind::floating);
    // Qt::Tool contains all the bits of Qt::Popup, so this rules out a tool window as well as a
    // popup.
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::Popup));
    panel.setContentView(new QWidget);
    panel.setContentSize(QSize(280, 300));
    // Minimum and maximum alike: tiling compositors float such a window.
    EXPECT_EQ(panel.minimumSize(), QSize(280, 300));
    EXPECT_EQ(panel.maximumSize(), QSize(280, 300));
    // A new size must move both limits. If the old maximum of 300 stayed, the panel could not grow
    // to 340.
    panel.setContentSize(QSize(280, 340));
    EXPECT_EQ(panel.maximumSize(), QSize(280, 340));
}
