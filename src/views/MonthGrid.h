#pragma once

#include <QCalendarWidget>

class QAbstractItemView;

namespace qm {

// The month calendar of the date chooser. Its day cells speak their full date
// to screen readers, the month buttons say what they do, and the focused day
// carries a ring that reads on light and dark palettes alike.
class MonthGrid final : public QCalendarWidget {
    Q_OBJECT
public:
    explicit MonthGrid(QWidget* parent = nullptr);

    // The grid of days inside, which takes the focus.
    QAbstractItemView* dayView() const { return view_; }
    // The day shown in a cell of the day view's model; invalid for the row of
    // day names and outside the grid.
    QDate dateAt(int row, int column) const;
    // The first model row that holds days.
    int firstDayRow() const;
    // The day view's model column that shows `day` of the week.
    int columnOf(Qt::DayOfWeek day) const;

    // What a cell of `view` keeps free beside its text, left and right together.
    static int cellTextMargins(const QAbstractItemView& view);
    // Room for every day name and day number whole in its column, and for
    // what the base calendar asks.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    void changeEvent(QEvent* event) override;

private:
    void nameParts();
    // The least width the seven columns need.
    int columnsWidth() const;

    QAbstractItemView* view_;
};

} // namespace qm
