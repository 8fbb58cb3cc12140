// Every text of the panel, the window shown without a tray and the new
// counter's dialog is whole and every control in its place, in each shipped
// language, at small and large fonts and text scales, with the widest dates,
// in light and dark colours: what the user sees, not what a screen reader
// reads (that text is whole even where the pixels are cut).
#include "Contrast.h"
#include "DelegateHarness.h"
#include "ViewHarness.h"
#include "platform/core/Translations.h"
#include "platform/panel/PanelWindow.h"
#include "platform/tray/SchemePalette.h"
#include "views/CounterNameDialog.h"
#include "views/MonthGrid.h"
#include "views/PanelView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTableView>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;

namespace {

// One combination of appearance settings; the test builds every view anew for each of them.
struct Look {
    QString style;
    double points; // the font's size at a text scale of 1
    double scale;  // the desktop's text scale
    bool dark;
};

// Qt's own style, and KDE's where it is installed.
QStringList styles() {
    // Fusion is part of Qt itself, so the list has at least one style on every machine.
    QStringList found{QStringLiteral("Fusion")};
    if (QStyleFactory::keys().contains(QStringLiteral("Breeze"), Qt::CaseInsensitive))
        found << QStringLiteral("Breeze");
    return found;
}

std::string describe(const QString& language, const Look& look) {
    // Gives for instance "de, Fusion, 9 pt x 2, dark". The text serves both as the failure trace
    // and as the start of a picture's file name.
    return QStringLiteral("%1, %2, %3 pt x %4, %5")
        .arg(language, look.style)
        .arg(look.points)
        .arg(look.scale)
        .arg(look.dark ? QStringLiteral("dark") : QStringLiteral("light"))
        .toStdString();
}

// The language, the fonts and the colours the audited views are built in.
class Setting {
public:
    // The initialiser list reads the current style, font, palette and locale before the body
    // replaces them. The views have to be built after this, so that they start out with the new
    // values.
    Setting(const QString& language, const Look& look)
        : style_(QApplication::style()->name()), font_(QApplication::font()),
          palette_(QApplication::palette()), locale_(QLocale()) {
        QApplication::setStyle(look.style);
        Translations::install(language);
        // The translations supply the words and the default locale the form of dates and numbers,
        // so both have to follow the language.
        QLocale::setDefault(QLocale(language));
        QFont font = font_;
        // 9 points at a text scale of 2 become 18. The font is a copy of the saved one, so only
        // its size differs.
        font.setPointSizeF(look.points * look.scale);
        QApplication::setFont(font);
        if (look.dark)
            QApplication::setPalette(SchemePalette::dark());
    }
    // Puts the saved values back, so one look does not leak into the next; the views built under
    // this setting have to be gone by then.
    ~Setting() {
        QApplication::setStyle(style_);
        QApplication::setFont(font_);
        QApplication::setPalette(palette_);
        QLocale::setDefault(locale_);
        // The language before was not recorded, so this goes back to English whatever was
        // installed earlier.
        Translations::install(QStringLiteral("en"));
    }
    // A copy would restore the application's settings a second time, at the wrong moment.
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    // Kept by name, because QApplication owns its style object and deletes it when another is set.
    QString style_;
    QFont font_;
    QPalette palette_;
    QLocale locale_;
};

// Gives the class, and the object name after a # where there is one, so that a fault can be traced
// to one of many similar widgets.
QString named(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += u'#' + w->objectName();
    return name;
}

// Rectangles of widgets with different parents can be compared once both are in the root's
// coordinates. The root has to be an ancestor of the widget, or mapTo has no path to follow.
QRect placeIn(const QWidget* w, const QWidget* root) {
    return {w->mapTo(root, QPoint(0, 0)), w->size()};
}

// The room a line edit gives its text: inside its frame, less its margins.
int textRoom(const QLineEdit* edit) {
    // Filled in by hand, since QLineEdit keeps its own way of filling a style option protected.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // A line edit without a frame, such as the one inside a date field, loses no room to a border.
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // Qt keeps two pixels free on either side of the text.
    return contents.width() - margins.left() - margins.right() - 4;
}

// Collects the faults of one window as readable lines. It keeps a reference to the window, which
// has to outlive it, and its list grows with each run, so one object serves one audit.
class Audit {
public:
    explicit Audit(QWidget& root) : root_(root) {}

    QStringList run() {
        // The panel places itself; a window or a dialog is the window
        // manager's to place, and only has to fit.
        const QRect screen = root_.screen() ? root_.screen()->availableGeometry() : QRect();
        // Null for a root of another class, which is then judged by its size alone.
        const auto* panel = qobject_cast<PanelWindow*>(&root_);
        const bool placed = panel && !panel->isShownAsWindow();
        // A root that is not a window, or has no screen, skips this check and goes straight to its
        // contents.
        if (root_.isWindow() && !screen.isNull() &&
            !(placed ? screen.contains(root_.geometry())
                     : root_.width() <= screen.width() && root_.height() <= screen.height()))
            faults_ << QStringLiteral("the window at %1,%2 %3x%4 is not on the %5x%6 screen")
                           .arg(root_.x())
                           .arg(root_.y())
                           .arg(root_.width())
                           .arg(root_.height())
                           .arg(screen.width())
                           .arg(screen.height());
        const auto widgets = root_.findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            // Asks whether the widget would show with its root, so pages and rows that are hidden
            // at the moment are not judged.
            if (!w->isVisibleTo(&root_))
                continue;
            // Applies to every visible widget, whatever its class; the checks below add what is
            // special to the kinds that carry text.
            inside(w);
            if (auto* label = qobject_cast<QLabel*>(w))
                checkLabel(label);
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                checkButton(button);
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                checkEdit(edit);
            else if (auto* grid = qobject_cast<MonthGrid*>(w))
                checkGrid(grid);
        }
        // Runs after the loop because it compares widgets with each other and not one at a time.
        checkOverlaps();
        return faults_;
    }

private:
    void fault(const QWidget* w, const QString& text, const QString& why) {
        faults_ << QStringLiteral("%1 \"%2\": %3").arg(named(w), text, why);
    }

    // Climbs from the widget towards the root. The first scroll area that accounts for the widget
    // settles the matter; without one, the widget has to lie inside the window itself.
    void inside(const QWidget* w) {
        // What scrolls lies within what it scrolls in, the view's width whole.
        for (const QWidget* up = w->parentWidget(); up && up != &root_; up = up->parentWidget())
            if (auto* area = qobject_cast<const QScrollArea*>(up)) {
                // Contents are held against the whole scrolled widget and not the visible part, so
                // a row that is scrolled out of sight is no fault.
                if (area->widget() && area->widget()->isAncestorOf(w) &&
                    area->widget()->rect().contains(placeIn(w, area->widget())))
                    return;
                // The scrolled widget may be taller than the viewport, as one scrolls down to the
                // rest, but being wider would hide part of every row.
                if (area->widget() == w && w->width() <= area->viewport()->width())
                    return;
            }
        // The whole rectangle has to be inside, so a widget sticking out by a single pixel is
        // reported.
        if (!root_.rect().contains(placeIn(w, &root_)))
            fault(w, {},
                  QStringLiteral("at %1,%2 %3x%4 lies outside the %5x%6 window")
                      .arg(placeIn(w, &root_).x())
                      .arg(placeIn(w, &root_).y())
                      .arg(w->width())
                      .arg(w->height())
                      .arg(root_.width())
                      .arg(root_.height()));
    }

    // Looks for both spellings of an ellipsis, the single character and three full stops, since a
    // shortened text can fit its widget perfectly and pass the size checks.
    void checkText(const QWidget* w, const QString& text) {
        if (!text.contains(u'\u2026') && !text.contains(QLatin1String("...")))
            return;
        fault(w, text, QStringLiteral("shows an ellipsis"));
    }

    void checkContrast(const QWidget* w, const QString& text, QPalette::ColorRole foreground,
                       QPalette::ColorRole background) {
        const double ratio =
            test::contrast(w->palette().color(foreground), w->palette().color(background));
        // A ratio of exactly 4.5 passes. The message rounds to two decimals, so 4.496 is reported
        // as 4.50.
        if (ratio < 4.5)
            fault(w, text, QStringLiteral("text contrast %1:1").arg(ratio, 0, 'f', 2));
    }

    void checkLabel(const QLabel* label) {
        const QString text = label->text();
        if (text.isEmpty())
            return;
        checkText(label, text);
        // A wrapped label may be narrower than its hint as long as it is high enough for the lines
        // that its width produces; one that does not wrap needs both the width and the height of
        // its hint.
        const bool fits = label->wordWrap()
                              ? label->height() >= label->heightForWidth(label->width())
                              : label->width() >= label->sizeHint().width() &&
                                    label->height() >= label->sizeHint().height();
        if (!fits)
            fault(label, text,
                  QStringLiteral("needs %1x%2, has %3x%4")
                      .arg(label->sizeHint().width())
                      .arg(label->wordWrap() ? label->heightForWidth(label->width())
                                             : label->sizeHint().height())
                      .arg(label->width())
                      .arg(label->height()));
        // The text colour follows the label's own role, while the background is taken to be the
        // window's, on which a label without a fill of its own is drawn.
        checkContrast(label, text, label->foregroundRole(), QPalette::Window);
    }

    void checkButton(const QAbstractButton* button) {
        const QString text = button->text();
        // The hint includes the style's padding and any icon, so buttons without text are measured
        // as well.
        const QSize needs = button->sizeHint();
        if (button->width() < needs.width() || button->height() < needs.height())
            fault(button, text,
                  QStringLiteral("needs %1x%2, has %3x%4")
                      .arg(needs.width())
                      .arg(needs.height())
                      .arg(button->width())
                      .arg(button->height()));
        if (!text.isEmpty())
            checkText(button, text);
    }

    void checkEdit(const QLineEdit* edit) {
        // The displayed text is what has to fit; it differs from text() where the characters are
        // masked.
        const QString text = edit->displayText();
        const int needs = edit->fontMetrics().horizontalAdvance(text);
        const int room = textRoom(edit);
        if (needs > room)
            fault(edit, text, QStringLiteral("needs %1 px, has %2").arg(needs).arg(room));
        // Height is checked apart from width, as a large font can be cut at top and bottom while
        // the line is long enough.
        if (edit->height() < edit->fontMetrics().height())
            fault(edit, text,
                  QStringLiteral("%1 px high for %2 px text")
                      .arg(edit->height())
                      .arg(edit->fontMetrics().height()));
    }

    // The calendar's day names and day numbers, each whole in its cell.
    void checkGrid(const MonthGrid* grid) {
        const QAbstractItemView* view = grid->dayView();
        const auto* table = qobject_cast<const QTableView*>(view);
        const QAbstractItemModel* model = view->model();
        if (!table || !model)
            return;
        // The room a cell keeps free beside its text, asked of MonthGrid so that the audit and the
        // grid reckon with the same figure.
        const int margin = MonthGrid::cellTextMargins(*view);
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                // Qt reports a hidden row or column as having no size, so measuring one would
                // count its text as cut.
                if (table->isRowHidden(row) || table->isColumnHidden(column))
                    continue;
                const QModelIndex index = model->index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                // A cell can have a font of its own, wider than the view's; the view's font counts
                // only where the model gives none.
                const QVariant font = index.data(Qt::FontRole);
                const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
                const int needs = metrics.horizontalAdvance(text) + margin;
                const int width = table->columnWidth(column);
                const int height = table->rowHeight(row);

                // With text 14 px wide and a margin of 6, a column of 20 passes and one of 19 is a
                // fault.
                if (needs > width || metrics.height() > height)
                    fault(view, text,
                          QStringLiteral("cell %1,%2 needs %3x%4, has %5x%6")
                              .arg(row)
                              .arg(column)
                              .arg(needs)
                              .arg(metrics.height())
                              .arg(width)
                              .arg(height));
            }
    }

    // Controls side by side never cover each other: the leaves of the tree
    // (a composite control counts as one), compared pairwise.
    void checkOverlaps() {
        std::vector<const QWidget*> leaves;
        for (const QWidget* w : root_.findChildren<QWidget*>()) {
            // A widget without area covers nothing.
            if (!w->isVisibleTo(&root_) || w->size().isEmpty())
                continue;
            // Plain containers are left out, since they lie under their children by design and
            // would overlap with all of them.
            const bool control =
                qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                qobject_cast<const QDateEdit*>(w) || qobject_cast<const MonthGrid*>(w) ||
                qobject_cast<const QLineEdit*>(w);
            if (!control)
                continue;
            // Parts of a composite control are its own business.
            bool part = false;
            // The line edit inside a date field, or a button inside the month grid, is dropped
            // here because the field or the grid stands for it. The climb ends at the root.
            for (const QWidget* up = w->parentWidget(); up && up != &root_; up = up->parentWidget())
                if (qobject_cast<const QDateEdit*>(up) || qobject_cast<const MonthGrid*>(up))
                    part = true;
            if (!part)
                leaves.push_back(w);
        }
        // Starting j after i takes each pair once: three leaves give 0-1, 0-2 and 1-2.
        for (std::size_t i = 0; i < leaves.size(); ++i)
            for (std::size_t j = i + 1; j < leaves.size(); ++j) {
                const QRect a = placeIn(leaves[i], &root_), b = placeIn(leaves[j], &root_);
                // A control inside another shares its area by nature, so such a pair is no fault.
                if (leaves[i]->isAncestorOf(leaves[j]) || leaves[j]->isAncestorOf(leaves[i]))
                    continue;
                // Neighbours that only touch do not intersect: one at x 0 with width 10 ends at
                // pixel 9, and the next may start at 10.
                if (a.intersects(b))
                    faults_ << QStringLiteral("%1 and %2 overlap")
                                   .arg(named(leaves[i]), named(leaves[j]));
            }
    }

    QWidget& root_;
    QStringList faults_;
};

// With QUILLMARK_AUDIT_SHOTS set to a folder, each audited window is kept there
// as a picture, for a person to look at.
QString shotName;

// Returns an empty list for a window without faults, which is what the tests compare with.
// Otherwise the view's name comes first, so the printed list says where the faults are.
QStringList audit(QWidget& root, const char* view) {
    if (const QString folder = qEnvironmentVariable("QUILLMARK_AUDIT_SHOTS"); !folder.isEmpty())
        root.grab().save(QStringLiteral("%1/%2 %3.png").arg(folder, shotName, QLatin1String(view)));
    // A new Audit for each call, so the faults of an earlier view are not carried along.
    QStringList faults = Audit(root).run();
    if (!faults.isEmpty())
        faults.prepend(QLatin1String(view));
    return faults;
}

// The start date whose field text is widest in the current locale and font:
// two-digit days and months, the longest month name.
Date widestStartDate() {
    // Not shown; it is here for the font that a date field gets under the current style and
    // application font.
    QDateEdit probe;
    probe.setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    const QFontMetrics metrics(probe.font());
    QDate widest(2025, 1, 1);
    int most = 0;
    for (int month = 1; month <= 12; ++month)
        for (const int day : {10, 20, 28}) {
            const QDate date(2025, month, day);
            const int width = metrics.horizontalAdvance(
                QLocale().toString(date, QLocale().dateFormat(QLocale::ShortFormat)));
            // The month's full name counts too, even where the short format writes the month as a
            // number, so that among dates of similar width the one with the longer name wins.
            const int longName = metrics.horizontalAdvance(QLocale().monthName(month));
            // Only a larger sum replaces the best so far, so the earliest date wins a tie.
            if (width + longName > most) {
                most = width + longName;
                widest = date;
            }
        }
    return localDate("Europe/Berlin", widest.year(), widest.month(), widest.day(), 12);
}

// The program with its panel open: the welcome view on a first run, the main
// view with milestones on and a start date stored.
struct OpenPanel : test::DelegateHarness {
    // The base class makes the harness first, then the environment and the locale are set, and
    // only then does the body launch the program. A stored date decides which of the two views
    // opens.
    OpenPanel(std::optional<Date> stored, const QString& language)
        : DelegateHarness(test::viewTestNow(), stored),
          env("LC_ALL", (language + QStringLiteral(".UTF-8")).toUtf8()), locale(QLocale(language)) {
        // The panel's window was made before the language was: its views take
        // their locale from it, as they take the program's at its start.
        panel().setLocale(QLocale(language));
        // Switched on before the launch, so the main view comes up with milestones on from the
        // start.
        if (stored)
            settings.setMilestoneAlerts(true);
        launch();
        // With a start date, a click on the tray button opens the panel; on a first run it opens
        // by itself once the clock has moved half a second.
        if (stored)
            button().click(QPoint(600, 12));
        else
            scheduler.advance(0.5);
        test::settle();
    }
    test::ScopedEnv env;
    test::ScopedQtLocale locale;
};

// The notes go into the JSON as they are, so they must not contain quotation marks, backslashes or
// line breaks.
QByteArray offer(const QString& notes) {
    return QStringLiteral(
               R"({"version": "1.4.2", "build": 99, "notes": "%1", "url": "https://example.org/q.tar"})")
        .arg(notes)
        .toUtf8();
}

class LayoutAudit : public ::testing::TestWithParam<QString> {};

// Three font sizes, two scales and two colour schemes make 12 looks for each style. The audits use
// EXPECT, so a fault in one view does not keep the others from being looked at.
TEST_P(LayoutAudit, EveryTextIsWholeAndEveryControlInItsPlace) {
    const QString language = GetParam();
    for (const QString& style : styles())
        for (const double points : {9.0, 11.0, 14.0})
            for (const double scale : {1.0, 2.0})
                for (const bool dark : {false, true}) {
                    const Look look{style, points, scale, dark};
                    SCOPED_TRACE(describe(language, look));
                    // Set before any audit of this look, because audit() takes the picture's name
                    // from it.
                    shotName = QString::fromStdString(describe(language, look));
                    // Stands outside the blocks below, so each block's views are destroyed before
                    // the settings go back.
                    const Setting setting(language, look);

                    {
                        OpenPanel welcome(std::nullopt, language);
                        ASSERT_TRUE(welcome.panel().isVisible());
                        EXPECT_EQ(audit(welcome.panel(), "welcome view"), QStringList());
                    }
                    {
                        const std::optional<Date> start = [&] {
                            // The locale is held just for the measuring and released before the
                            // harness sets its own.
                            const test::ScopedQtLocale speaking{QLocale(language)};
                            return std::optional(widestStartDate());
                        }();
                        OpenPanel open(start, language);
                        ASSERT_TRUE(open.panel().isVisible());
                        EXPECT_EQ(audit(open.panel(), "main view"), QStringList());

                        // The preferences file grown too large to read: the panel says so.
                        {
                            // One byte over the limit is enough. The block closes the file before
                            // the settings are touched again.
                            QFile file(open.home.preferencesPath());
                            ASSERT_TRUE(file.open(QIODevice::WriteOnly) &&
                                        file.resize(Preferences::maxFileSize + 1));
                        }
                        // Off and on again: the setting ends as it began, with two changes made
                        // while the oversized file is in place.
                        open.settings.setMilestoneAlerts(false);
                        open.settings.setMilestoneAlerts(true);
                        test::settle();
                        EXPECT_EQ(audit(open.panel(), "preferences too large"), QStringList());
                        // The file is removed and the setting toggled once more before the update
                        // row is audited.
                        ASSERT_TRUE(QFile::remove(open.home.preferencesPath()));
                        open.settings.setMilestoneAlerts(false);
                        open.settings.setMilestoneAlerts(true);
                        test::settle();

                        // The update row in each of its states.
                        open.updater.check(true);
                        test::settle();
                        EXPECT_EQ(audit(open.panel(), "checking"), QStringList());
                        // The newest request has the highest index, size() - 1, and is the one to
                        // answer; the check just started has to have put one there.
                        open.http.fail(open.http.pending.size() - 1);
                        test::settle();
                        EXPECT_EQ(audit(open.panel(), "check failed"), QStringList());
                        open.scheduler.advance(6);
                        open.updater.check(true);
                        test::settle();
                        open.http.replyBody(open.http.pending.size() - 1,
                                            offer(QStringLiteral("Fixes.")));
                        test::settle();
                        EXPECT_EQ(audit(open.panel(), "offer"), QStringList());
                        open.updater.check(true);
                        test::settle();
                        // The sentence has 32 characters with its closing space, so twelve of them
                        // make notes of 384.
                        open.http.replyBody(
                            open.http.pending.size() - 1,
                            offer(QStringLiteral("A long note about what changed. ").repeated(12)));
                        test::settle();
                        EXPECT_EQ(audit(open.panel(), "offer with long notes"), QStringList());
                    }
                    {
                        // No tray: the panel as a window of its own, with its note.
                        OpenPanel window(std::optional(localDate("Europe/Berlin", 2025, 9, 28, 12)),
                                         language);
                        // The open panel is closed and the tray item hidden before reopen(), so
                        // what appears next is the window and not the panel still standing from
                        // the launch.
                        window.panel().dismiss();
                        window.item().setShown(false);
                        window.delegate->reopen();
                        test::settle();
                        ASSERT_TRUE(window.panel().isVisible());
                        EXPECT_EQ(audit(window.panel(), "window without a tray"), QStringList());
                    }
                    {
                        // The callback does nothing, since only the look of the dialog matters
                        // here.
                        CounterNameDialog dialog([](const QString&) {});
                        dialog.show();
                        test::settle();
                        EXPECT_EQ(audit(dialog, "new counter"), QStringList());
                        // Changed while the dialog is open, so the layout has to make room for
                        // whatever it now shows.
                        dialog.field()->setText(QStringLiteral("a/b"));
                        test::settle();
                        EXPECT_EQ(audit(dialog, "new counter, a name it cannot take"),
                                  QStringList());
                    }
                }
}

INSTANTIATE_TEST_SUITE_P(EveryShippedLanguage, LayoutAudit,
                         ::testing::ValuesIn(Translations::shipped().toVector()),
                         [](const ::testing::TestParamInfo<QString>& param) {
                             // Becomes part of the test's name, where GoogleTest accepts letters,
                             // digits and underscores: a code such as pt_BR works, one with a
                             // hyphen does not.
                             return param.param.toStdString();
                         });

} // namespace
