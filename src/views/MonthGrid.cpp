/*
 * Extends Qt's calendar with cells that screen readers can name, a focus ring and columns wide
 * enough for their texts. Qt asks dayTableFactory for the day view's accessible interface and gets
 * a DayTable, which makes a DayCell when a child is first asked for. Cells store only their row
 * and column and work out the date through dateAt at each call, so they follow the month on show.
 * The accessible classes, the grid's date lookup and the width measuring all count in the rows and
 * columns of the view's model, where day names and week numbers may take the first ones.
 */
#include "views/MonthGrid.h"

#include "views/ViewStyle.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTextCharFormat>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <map>

namespace qm {
namespace {

// Wide enough to see at a glance, on the selection's fill and around it.
constexpr qreal ringWidth = 2.0;

// Qt numbers a table view's accessible children over its (hidden) headers too:
// a header row and a header column come first. Focus events name a cell that way.
int childIndex(int row, int column, int columns) {
    // Row and column are those of the model, with -1 for the hidden headers. With 8 columns, cell
    // (1, 1) gives 2 * 9 + 1 + 1 = 20, and DayTable::child takes it apart again: 20 / 9 - 1 = 1
    // and 20 % 9 - 1 = 1. Both must change together.
    return (row + 1) * (columns + 1) + column + 1;
}

// One cell of the day view: a day, a day name, or one of the hidden header cells.
class DayCell final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DayCell(QAbstractItemView* view, MonthGrid* grid, int row, int column)
        : view_(view), grid_(grid), row_(row), column_(column) {}

    int row() const { return row_; }
    int column() const { return column_; }

    // A screen reader may hold a cell longer than the calendar lives. The guarded pointers turn
    // null then, and the methods that need the view or the grid check this first.
    bool isValid() const override { return view_ && grid_ && view_->model(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override {
        // The column is tested first, so the corner at (-1, -1) counts as a row header. Row -1 and
        // the row of day names are both column headers.
        if (column_ < 0)
            return QAccessible::RowHeader;
        if (row_ < (grid_ ? grid_->firstDayRow() : 0))
            return QAccessible::ColumnHeader;
        return QAccessible::Cell;
    }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        if (role() == QAccessible::Cell) {
            // A week number's cell has no date, so its name stays empty.
            const QDate day = date();
            return day.isValid() ? grid_->locale().toString(day, QLocale::LongFormat) : QString();
        }
        if (role() == QAccessible::ColumnHeader)
            return grid_->locale().dayName(weekday(), QLocale::LongFormat);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid() || row_ < 0 || column_ < 0)
            return {};
        QRect r = view_->visualRect(view_->model()->index(row_, column_));
        if (r.isNull())
            return r;
        // visualRect answers in the viewport's coordinates, so the rectangle moves to the view's
        // first and then to the screen's.
        r.translate(view_->viewport()->mapTo(view_, QPoint(0, 0)));
        return r.translated(view_->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        if (!view_->isVisible() || row_ < 0 || column_ < 0)
            s.invisible = true;
        if (role() != QAccessible::Cell)
            return s;
        const QDate day = date();
        s.focusable = true;
        s.selectable = true;
        // Days outside the allowed range stay in the table but are disabled, and doAction refuses
        // them by this same flag.
        if (day < grid_->minimumDate() || day > grid_->maximumDate())
            s.disabled = true;
        if (day == grid_->selectedDate()) {
            s.selected = true;
            s.focused = view_->hasFocus();
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast to the action base matters: the caller gets a bare void pointer, and that base
        // lies at another address than the first one.
        if (type == QAccessible::ActionInterface && role() == QAccessible::Cell)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Pressing a day picks it, as a click does.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || !isValid() || state().disabled)
            return;
        grid_->setSelectedDate(date());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QDate date() const { return grid_->dateAt(row_, column_); }
    Qt::DayOfWeek weekday() const {
        // Searches with columnOf rather than inverting it, so the two agree whatever the first day
        // of the week.
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
            if (grid_->columnOf(static_cast<Qt::DayOfWeek>(day)) == column_)
                return static_cast<Qt::DayOfWeek>(day);
        return Qt::Monday;
    }

    QPointer<QAbstractItemView> view_;
    QPointer<MonthGrid> grid_;
    int row_;
    int column_;
};

// The day view as a table of cells named by their date.
class DayTable final : public QAccessibleWidget {
public:
    DayTable(QAbstractItemView* view, MonthGrid* grid)
        : QAccessibleWidget(view, QAccessible::Table), grid_(grid) {}
    // The cells have no QObject whose end would release them, so the table gives back each one it
    // registered.
    ~DayTable() override {
        for (const auto& [index, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return (rows() + 1) * (columns() + 1); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount() || !grid_)
            return nullptr;
        // Asking twice for an index gives the same cell, so its identity holds for the screen
        // reader. The map keeps the id, while the registry owns the object.
        if (const auto found = cells_.find(index); found != cells_.end())
            return QAccessible::accessibleInterface(found->second);
        auto* cell =
            new DayCell(view(), grid_, index / (columns() + 1) - 1, index % (columns() + 1) - 1);
        cells_[index] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const DayCell*>(child);
        return cell ? childIndex(cell->row(), cell->column(), columns()) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QAbstractItemView* v = view();
        // The point comes in screen coordinates, but indexAt expects the viewport's.
        const QModelIndex index = v->indexAt(v->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(childIndex(index.row(), index.column(), columns()))
                               : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        QAbstractItemView* v = view();
        if (!v->hasFocus() || !grid_)
            return nullptr;
        // Focus lies on the view as a whole, so the selected day stands for it. If another month
        // is on show and the grid doesn't include that day, there is no focused child.
        for (int row = grid_->firstDayRow(); row < rows(); ++row)
            for (int column = 0; column < columns(); ++column)
                if (grid_->dateAt(row, column) == grid_->selectedDate())
                    return child(childIndex(row, column, columns()));
        return nullptr;
    }

private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
    int rows() const { return view()->model() ? view()->model()->rowCount() : 0; }
    int columns() const { return view()->model() ? view()->model()->columnCount() : 0; }

    QPointer<MonthGrid> grid_;
    mutable std::map<int, QAccessible::Id> cells_;
};

QAccessibleInterface* dayTableFactory(const QString& className, QObject* object) {
    // The calendar's private view class (in QtPrivate:: since Qt 6.5).
    if (!className.endsWith(QLatin1String("QCalendarView")))
        return nullptr;
    auto* view = qobject_cast<QAbstractItemView*>(object);
    // Any other calendar fails this cast and keeps Qt's own interface. So does this one while its
    // base constructor runs, as it is not a MonthGrid yet.
    auto* grid = view ? qobject_cast<MonthGrid*>(view->parentWidget()) : nullptr;
    return grid ? new DayTable(view, grid) : nullptr;
}

} // namespace

// The base constructor has already made the day view, which is found by its object name. The
// methods here rely on view_ being set.
MonthGrid::MonthGrid(QWidget* parent)
    : QCalendarWidget(parent),
      view_(findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"))) {
    QAccessible::installFactory(dayTableFactory);
    // With a screen reader listening, the view was asked for its interface while
    // the calendar was being built, before it was this grid: that answer goes.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view_);
        iface && !dynamic_cast<DayTable*>(iface)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
    nameParts();
    style::readableCalendar(this);
    // The columns are wide enough for every day name by Qt's measures; a style
    // that keeps wider margins of its own (Breeze) would otherwise cut "mar."
    // down to "m…" in them.
    view_->setTextElideMode(Qt::ElideNone);
}

int MonthGrid::firstDayRow() const {
    return horizontalHeaderFormat() == NoHorizontalHeader ? 0 : 1;
}

int MonthGrid::columnOf(Qt::DayOfWeek day) const {
    const int first = verticalHeaderFormat() == NoVerticalHeader ? 0 : 1;
    // Adding 7 keeps the remainder from going negative. With weeks starting on Sunday (7) and a
    // week number column, Monday (1) gives 1 + (1 - 7 + 7) % 7 = 2.
    return first + (day - firstDayOfWeek() + 7) % 7;
}

QDate MonthGrid::dateAt(int row, int column) const {
    const int week = row - firstDayRow();
    // Counts from the first day column, so a week number column gives -1 and no date.
    const int weekday = column - columnOf(firstDayOfWeek());
    if (week < 0 || week > 5 || weekday < 0 || weekday > 6)
        return {};
    const QCalendar cal = calendar();
    const QDate first(yearShown(), monthShown(), 1, cal);
    // A month that starts in the first column shows a whole week before it.
    int lead = (cal.dayOfWeek(first) - firstDayOfWeek() + 7) % 7;
    if (lead == 0)
        lead = 7;
    return first.addDays(week * 7 + weekday - lead);
}

int MonthGrid::cellTextMargins(const QAbstractItemView& view) {
    // What the calendar's item delegate keeps free on either side of a text.
    return (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) * 2;
}

int MonthGrid::columnsWidth() const {
    const int margin = cellTextMargins(*view_);
    // What the header format leaves open comes from the widget's own font, so a larger font counts
    // here too.
    QFont headerFont = headerTextFormat().font().resolve(font());
    const QFontMetrics header(headerFont);
    const QFontMetrics days(font());
    int column = days.horizontalAdvance(QStringLiteral("00"));
    const QAbstractItemModel* model = view_->model();
    // Row 0 holds the day names when they are shown. The widest text sets the width of every
    // column, as they all get the same share.
    for (int c = 0; model && c < model->columnCount(); ++c)
        column = std::max(column, header.horizontalAdvance(model->index(0, c).data().toString()));
    // One pixel over: the view shares out its width in whole pixels.
    const int columns = model ? model->columnCount() : 7;
    // With a widest text of 30, a margin of 6, 8 columns and a frame of 1, this is 37 * 8 + 2 =
    // 298.
    return (column + margin + 1) * columns + view_->frameWidth() * 2;
}

QSize MonthGrid::sizeHint() const {
    QSize hint = QCalendarWidget::sizeHint();
    hint.setWidth(std::max(hint.width(), columnsWidth()));
    return hint;
}

QSize MonthGrid::minimumSizeHint() const {
    QSize hint = QCalendarWidget::minimumSizeHint();
    // Same floor as in sizeHint, so a layout short of room can't squeeze the names either.
    hint.setWidth(std::max(hint.width(), columnsWidth()));
    return hint;
}

void MonthGrid::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    QCalendarWidget::paintCell(painter, rect, date);
    if (date != selectedDate() || !view_->hasFocus())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(palette().color(QPalette::Active, QPalette::Text), ringWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A pen straddles its path, so the path moves in by half the width. In a cell of 40 by 30 it
    // measures 38 by 28, and the ring's outer edge meets the cell's.
    painter->drawRect(
        QRectF(rect).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    painter->restore();
}

void MonthGrid::changeEvent(QEvent* event) {
    // The names are stored as translated text, so a new language needs them set again.
    if (event->type() == QEvent::LanguageChange)
        nameParts();
    QCalendarWidget::changeEvent(event);
}

void MonthGrid::nameParts() {
    const std::pair<const char*, QString> names[] = {
        {"qt_calendar_prevmonth", tr("Previous month")},
        {"qt_calendar_nextmonth", tr("Next month")},
    };
    for (const auto& [objectName, name] : names)
        if (auto* button = findChild<QToolButton*>(QLatin1String(objectName))) {
            button->setAccessibleName(name);
            button->setToolTip(name);
        }
    if (auto* year = findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
        year->setAccessibleName(tr("Year"));
    view_->setAccessibleName(tr("Calendar"));
}

} // namespace qm
