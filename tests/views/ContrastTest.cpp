// What the panel draws in each palette the program meets, read from its pixels:
// every text at 4.5:1 or more against what is behind it, every control's
// boundary, state mark and focus ring at 3:1 or more.
#include "Contrast.h"

#include "ViewHarness.h"
#include "platform/tray/KdeColors.h"
#include "platform/tray/SchemePalette.h"
#include "views/DateChooser.h"
#include "views/MainView.h"
#include "views/MonthGrid.h"
#include "views/ViewStyle.h"
#include "views/WelcomeView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace qm;
using qm::test::contrast;
using qm::test::localDate;
using namespace Qt::StringLiterals;

namespace {

constexpr double forText = 4.5;
constexpr double forGraphics = 3.0;

// Breeze's colour schemes as KDE ships them (BreezeLight.colors, BreezeDark.colors):
// the entries the program reads, light and dark.
const struct {
    const char* group;
    const char* key;
    const char* light;
    const char* dark;
} breeze[] = {
    {"Colors:Button", "BackgroundNormal", "252,252,252", "49,54,59"},
    {"Colors:Button", "ForegroundNormal", "35,38,41", "252,252,252"},
    {"Colors:Selection", "BackgroundNormal", "61,174,233", "61,174,233"},
    {"Colors:Selection", "ForegroundNormal", "255,255,255", "252,252,252"},
    {"Colors:Tooltip", "BackgroundNormal", "247,247,247", "49,54,59"},
    {"Colors:Tooltip", "ForegroundNormal", "35,38,41", "252,252,252"},
    {"Colors:View", "BackgroundAlternate", "247,247,247", "35,38,41"},
    {"Colors:View", "BackgroundNormal", "255,255,255", "27,30,32"},
    {"Colors:View", "ForegroundInactive", "112,125,138", "161,169,177"},
    {"Colors:View", "ForegroundLink", "41,128,185", "29,153,243"},
    {"Colors:View", "ForegroundNormal", "35,38,41", "252,252,252"},
    {"Colors:View", "ForegroundVisited", "155,89,182", "155,89,182"},
    {"Colors:Window", "BackgroundNormal", "239,240,241", "42,46,50"},
    {"Colors:Window", "ForegroundNormal", "35,38,41", "252,252,252"},
};

// That scheme as a kdeglobals file.
QByteArray breezeScheme(bool dark) {
    QByteArray file;
    QByteArray group;
    for (const auto& entry : breeze) {
        if (group != entry.group) {
            group = entry.group;
            file += '[' + group + "]\n";
        }
        file += QByteArray(entry.key) + '=' + (dark ? entry.dark : entry.light) + '\n';
    }
    return file;
}

QPalette fusionLight() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    return fusion->standardPalette();
}

struct Source {
    const char* name;
    QPalette palette;
};

std::vector<Source> sources() {
    return {{"Fusion light", fusionLight()},
            {"our dark", SchemePalette::dark()},
            {"Breeze light", KdeColors::palette(breezeScheme(false), fusionLight()).value()},
            {"Breeze dark", KdeColors::palette(breezeScheme(true), fusionLight()).value()}};
}

// One picture of a window as it is drawn.
class Picture {
public:
    explicit Picture(QWidget& window) : window_(window), image_(window.grab().toImage()) {}

    QRect rectOf(const QWidget* widget) const {
        return {widget->mapTo(&window_, QPoint(0, 0)), widget->size()};
    }
    QColor at(QPoint point) const { return QColor::fromRgb(image_.pixel(point)); }
    bool holds(QPoint point) const { return image_.rect().contains(point); }

    // The colour most pixels in the rectangle have: what its content lies on.
    QColor ground(const QRect& rect) const {
        QHash<QRgb, int> counts;
        const QRect inside = rect & image_.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[image_.pixel(x, y)];
        if (counts.isEmpty())
            return {};
        return QColor::fromRgb(std::max_element(counts.begin(), counts.end()).key());
    }

    // Where the rectangle shows `color`: the bounds of those pixels.
    QRect areaOf(const QRect& rect, const QColor& color) const {
        QRect area;
        const QRect inside = rect & image_.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (image_.pixel(x, y) == color.rgb())
                    area |= QRect(x, y, 1, 1);
        return area;
    }

    // The pixel that stands out most from the ground (a glyph's stem, a mark), and how far.
    QColor inkColor(const QRect& rect, const QColor& ground) const {
        QColor most = ground;
        const QRect inside = rect & image_.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (contrast(at({x, y}), ground) > contrast(most, ground))
                    most = at({x, y});
        return most;
    }
    double ink(const QRect& rect) const { return ink(rect, ground(rect)); }
    double ink(const QRect& rect, const QColor& ground) const {
        return contrast(inkColor(rect, ground), ground);
    }

    // The control's edge against what lies around it: on the middle of each side,
    // the pixel within a few of the edge that stands out most from the pixel just
    // outside; the weakest side counts.
    double boundary(const QRect& rect) const {
        const QPoint middle = rect.center();
        const struct {
            QPoint edge;
            QPoint inwards;
        } sides[] = {{{rect.left(), middle.y()}, {1, 0}},
                     {{rect.right(), middle.y()}, {-1, 0}},
                     {{middle.x(), rect.top()}, {0, 1}},
                     {{middle.x(), rect.bottom()}, {0, -1}}};
        double weakest = 21;
        for (const auto& side : sides) {
            const QPoint outside = side.edge - 3 * side.inwards;
            if (!holds(outside))
                return 0;
            const QColor around = at(outside);
            double strongest = 1;
            for (int step = -2; step <= 2; ++step)
                strongest =
                    std::max(strongest, contrast(at(side.edge + step * side.inwards), around));
            weakest = std::min(weakest, strongest);
        }
        return weakest;
    }

private:
    QWidget& window_;
    QImage image_;
};

// The focus ring: what focusing the control changes near it. On the middle
// line of each side of the changed area, from a few pixels outside to its
// middle, the changed pixel that stands out most both from what was there
// before (a ring that only shifts the hue of a boundary does not count) and
// from the panel around; the weakest side counts.
double focusRing(const Picture& before, const Picture& after, const QRect& near) {
    QRect changed;
    const QRect around = near.adjusted(-4, -4, 4, 4);
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (before.holds({x, y}) && before.at({x, y}) != after.at({x, y}))
                changed |= QRect(x, y, 1, 1);
    if (changed.isEmpty())
        return 1;
    const QPoint middle = changed.center();
    const struct {
        QPoint from;
        QPoint inwards;
        int length;
    } sides[] = {{{changed.left() - 3, middle.y()}, {1, 0}, changed.width() / 2 + 3},
                 {{changed.right() + 3, middle.y()}, {-1, 0}, changed.width() / 2 + 3},
                 {{middle.x(), changed.top() - 3}, {0, 1}, changed.height() / 2 + 3},
                 {{middle.x(), changed.bottom() + 3}, {0, -1}, changed.height() / 2 + 3}};
    double weakest = 21;
    for (const auto& side : sides) {
        if (!before.holds(side.from))
            return 0;
        const QColor panel = before.at(side.from);
        double strongest = 1;
        for (int step = 0; step < side.length; ++step) {
            const QPoint p = side.from + step * side.inwards;
            strongest = std::max(strongest, std::min(contrast(after.at(p), before.at(p)),
                                                     contrast(after.at(p), panel)));
        }
        weakest = std::min(weakest, strongest);
    }
    return weakest;
}

struct Reading {
    QString what;
    double ratio;
    double least;
};

// The panel as the program shows it: a view inside the popup's margins, made
// in the application's palette, shown once the palette is `shown`.
struct Panel {
    QWidget window;
    Panel(QWidget* view, const QPalette& shown) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(view);
        window.resize(300, window.sizeHint().height());
        QApplication::setPalette(shown);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        QCoreApplication::processEvents();
    }
    // As a keyboard user gets there: Tab after Tab (the date field's parts take one each).
    void focus(QWidget* widget) {
        for (int presses = 0; presses < 40 && !widget->hasFocus(); ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(widget->hasFocus()) << widget->metaObject()->className();
    }
};

QRect indicator(const QCheckBox* box, const QRect& inPicture) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return r.translated(inPicture.topLeft());
}

QRect spinPart(const QDateEdit* field, QStyle::SubControl part, const QRect& inPicture) {
    QStyleOptionSpinBox option;
    option.initFrom(field);
    option.frame = true;
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = field->buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return field->style()
        ->subControlRect(QStyle::CC_SpinBox, &option, part, field)
        .translated(inPicture.topLeft());
}

QRect cellOf(const Picture& picture, MonthGrid* grid, QDate day) {
    QAbstractItemView* view = grid->dayView();
    for (int row = 0; row < view->model()->rowCount(); ++row)
        for (int column = 0; column < view->model()->columnCount(); ++column)
            if (grid->dateAt(row, column) == day)
                return view->visualRect(view->model()->index(row, column))
                    .translated(picture.rectOf(view->viewport()).topLeft());
    return {};
}

QRect headerOf(const Picture& picture, MonthGrid* grid, Qt::DayOfWeek day) {
    QAbstractItemView* view = grid->dayView();
    return view->visualRect(view->model()->index(0, grid->columnOf(day)))
        .translated(picture.rectOf(view->viewport()).topLeft());
}

// The main view in its panel, counting from Thursday 10 Dec 2026 on Wednesday
// 16 Dec, milestones told.
struct MainPanel {
    test::ViewHarness h;
    MainView* view;
    Panel panel;
    MonthGrid* grid;

    explicit MainPanel(const QPalette& shown)
        : view(counting(h)), panel(view, shown),
          grid(static_cast<MonthGrid*>(view->chooser()->calendar())) {}

    static MainView* counting(test::ViewHarness& h) {
        h.settings->setStartDate(localDate("Europe/Berlin", 2026, 12, 10, 9, 0));
        h.settings->setMilestoneAlerts(true);
        return new MainView(h.services());
    }
};

std::vector<Reading> readMainView(const QPalette& shown) {
    MainPanel main(shown);
    MainView* view = main.view;
    Panel& panel = main.panel;
    MonthGrid* grid = main.grid;
    QDateEdit* field = view->chooser()->field();
    QCheckBox* unchecked = view->loginToggle();
    QCheckBox* checked = view->milestoneToggle();
    QPushButton* quit = view->quitButton();
    std::vector<Reading> readings;
    const auto read = [&](const char* what, double ratio, double least) {
        readings.push_back({QString::fromLatin1(what), ratio, least});
    };

    panel.focus(quit);
    const Picture p(panel.window);
    read("count", p.ink(p.rectOf(view->countLabel())), forText);
    read("since line", p.ink(p.rectOf(view->sinceLabel())), forText);
    read("breakdown", p.ink(p.rectOf(view->breakdownLabel())), forText);
    read("next milestone", p.ink(p.rectOf(view->nextMilestoneLabel())), forText);

    for (QCheckBox* box : {unchecked, checked}) {
        const bool on = box == checked;
        const QRect whole = p.rectOf(box);
        const QRect mark = indicator(box, whole);
        read(on ? "check box (checked): boundary" : "check box: boundary", p.boundary(mark),
             forGraphics);
        QRect label = whole;
        label.setLeft(mark.right() + 3);
        read(on ? "check box (checked): label" : "check box: label", p.ink(label), forText);
        if (on)
            read("check box (checked): mark", p.ink(mark.adjusted(2, 2, -2, -2)), forGraphics);
    }

    const QRect fieldRect = p.rectOf(field);
    read("date field: boundary", p.boundary(fieldRect), forGraphics);
    read("date field: text",
         p.ink(spinPart(field, QStyle::SC_SpinBoxEditField, fieldRect).adjusted(1, 1, -1, -1)),
         forText);
    read("date field: arrows", p.ink(spinPart(field, QStyle::SC_SpinBoxDown, fieldRect)),
         forGraphics);

    const QRect quitRect = p.rectOf(quit);

    // The calendar: its month and year on the bar above, the day names, days.
    for (const auto& [what, name] : {std::pair{"calendar: month name", "qt_calendar_monthbutton"},
                                     std::pair{"calendar: year", "qt_calendar_yearbutton"}})
        read(what, p.ink(p.rectOf(grid->findChild<QToolButton*>(QLatin1String(name)))), forText);
    // The earlier month's: the later one is out of reach, and dimmed, this month.
    read("calendar: month arrow",
         p.ink(p.rectOf(grid->findChild<QToolButton*>(u"qt_calendar_prevmonth"_s))), forGraphics);
    read("calendar: weekday name", p.ink(headerOf(p, grid, Qt::Wednesday)), forText);
    read("calendar: weekend name", p.ink(headerOf(p, grid, Qt::Sunday)), forText);
    read("calendar: weekday", p.ink(cellOf(p, grid, QDate(2026, 12, 9))), forText);
    // The last days of the month before: Qt dims them, and they can be picked.
    read("calendar: earlier month's day", p.ink(cellOf(p, grid, QDate(2026, 11, 30))), forText);
    for (const auto& [what, day] : {std::pair{"calendar: Saturday", QDate(2026, 12, 12)},
                                    std::pair{"calendar: Sunday", QDate(2026, 12, 13)}}) {
        const QRect cell = cellOf(p, grid, day);
        read(what, p.ink(cell), forText);
        // Still the weekend's red.
        const QColor mark = p.inkColor(cell, p.ground(cell));
        EXPECT_TRUE((mark.hslHue() <= 15 || mark.hslHue() >= 345) && mark.hslSaturationF() > 0.6)
            << what << " in " << mark.name().toStdString();
    }
    read("calendar: selected day", p.ink(cellOf(p, grid, QDate(2026, 12, 10))), forText);

    // Focus rings, each against the same panel with the quit button focused.
    const auto ring = [&](const char* what, QWidget* widget, const QRect& rect) {
        panel.focus(widget);
        const Picture focused(panel.window);
        read(what, focusRing(p, focused, rect), forGraphics);
    };
    ring("focus ring: date field", field, fieldRect);
    ring("focus ring: check box", unchecked, p.rectOf(unchecked));
    ring("focus ring: calendar day", grid->dayView(), cellOf(p, grid, QDate(2026, 12, 10)));
    {
        panel.focus(field);
        const Picture fieldFocused(panel.window);
        panel.focus(quit);
        const Picture quitFocused(panel.window);
        // The button unfocused, and focused.
        read("push button: boundary", fieldFocused.boundary(quitRect), forGraphics);
        read("push button: text", fieldFocused.ink(quitRect.adjusted(4, 4, -4, -4)), forText);
        read("focus ring: push button", focusRing(fieldFocused, quitFocused, quitRect),
             forGraphics);
        // The focused field marks the part of the date that keys change.
        const QColor fill = field->palette().color(QPalette::Highlight);
        const QRect part =
            fieldFocused.areaOf(spinPart(field, QStyle::SC_SpinBoxEditField, fieldRect), fill);
        read("date field: selected part", part.isEmpty() ? 0 : fieldFocused.ink(part, fill),
             forText);
    }
    // A weekend day picked: its number on the selection's fill.
    grid->setSelectedDate(QDate(2026, 12, 13));
    QCoreApplication::processEvents();
    const Picture sunday(panel.window);
    read("calendar: selected Sunday", sunday.ink(cellOf(sunday, grid, QDate(2026, 12, 13))),
         forText);
    return readings;
}

// The welcome view's default button, "Start counting", in the accent's tint.
std::vector<Reading> readWelcomeView(const QPalette& shown) {
    test::ViewHarness h;
    auto* view = new WelcomeView(h.services());
    Panel panel(view, shown);
    QPushButton* start = nullptr;
    for (auto* button : view->findChildren<QPushButton*>())
        if (button->isDefault())
            start = button;
    if (!start)
        return {{u"default button"_s, 0, forGraphics}};
    const Picture p(panel.window);
    const QRect rect = p.rectOf(start);
    return {{u"default button: boundary"_s, p.boundary(rect), forGraphics},
            {u"default button: text"_s, p.ink(rect.adjusted(4, 4, -4, -4)), forText}};
}

void expectReadable(const char* source, const std::vector<Reading>& readings) {
    for (const Reading& r : readings) {
        std::printf("%-14s %-34s %5.2f\n", source, qPrintable(r.what), r.ratio);
        EXPECT_GE(r.ratio, r.least) << source << ", " << r.what.toStdString();
    }
}

std::vector<Reading> readPanels(const QPalette& shown) {
    std::vector<Reading> readings = readMainView(shown);
    for (Reading& r : readWelcomeView(shown))
        readings.push_back(r);
    return readings;
}

class ContrastTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = QApplication::palette();
        // GNOME's, Xfce's and LXQt's style, and KDE's without Qt 6's Breeze, as
        // the program sets it up.
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        style::keepReadable();
    }
    void TearDown() override { QApplication::setPalette(saved); }
    QPalette saved;
};

TEST_F(ContrastTest, EveryTextAndControlReadsInEveryPaletteTheProgramMeets) {
    for (const Source& source : sources()) {
        SCOPED_TRACE(source.name);
        QApplication::setPalette(source.palette);
        expectReadable(source.name, readPanels(source.palette));
    }
}

// The desktop switching between light and dark while the panels exist: each
// palette follows the one before it in the list.
TEST_F(ContrastTest, EverythingStillReadsAfterALiveSwitch) {
    const std::vector<Source> all = sources();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        QApplication::setPalette(all[(i + all.size() - 1) % all.size()].palette);
        expectReadable(all[i].name, readPanels(all[i].palette));
    }
}

// qt6ct hands the program the style it was told to use inside a proxy of its own.
TEST_F(ContrastTest, FusionInsideAPlatformThemesProxyReadsAsWell) {
    QApplication::setStyle(new QProxyStyle(QStyleFactory::create(u"Fusion"_s)));
    style::keepReadable();
    for (const Source& source : sources()) {
        SCOPED_TRACE(source.name);
        QApplication::setPalette(source.palette);
        expectReadable(source.name, readPanels(source.palette));
    }
}

// Under a style of the desktop's own, which draws focus and marks in the accent
// (Breeze on Plasma 6; Qt's Windows style stands in here), a dark window keeps
// its bright accent, and the text on it changes instead.
TEST_F(ContrastTest, UnderAnotherStyleADarkWindowKeepsItsAccentAndTheSelectionStillReads) {
    QApplication::setStyle(QStyleFactory::create(u"Windows"_s));
    style::keepReadable();
    const QPalette breezeDark = sources().back().palette;
    QApplication::setPalette(breezeDark);
    MainPanel main(breezeDark);
    EXPECT_EQ(main.grid->palette().color(QPalette::Highlight).rgb(),
              breezeDark.color(QPalette::Highlight).rgb());
    const Picture p(main.panel.window);
    expectReadable(
        "Breeze dark, Windows style",
        {{u"calendar: selected day"_s, p.ink(cellOf(p, main.grid, QDate(2026, 12, 10))), forText},
         {u"calendar: month name"_s,
          p.ink(p.rectOf(main.grid->findChild<QToolButton*>(u"qt_calendar_monthbutton"_s))),
          forText}});
}

} // namespace
