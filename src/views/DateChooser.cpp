#include "views/DateChooser.h"

#include "platform/core/Calendar.h"
#include "platform/core/Clock.h"
#include "views/MonthGrid.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {
namespace {

QDate civilDay(const Calendar& calendar, Date date) {
    const auto d = calendar.civilDate(date);
    if (!d)
        return {};
    // QDate has no year 0: 1 BC is its year -1.
    const std::int64_t year = d->year > 0 ? d->year : d->year - 1;
    return {static_cast<int>(year), static_cast<int>(d->month), static_cast<int>(d->day)};
}

// The locale's short date with the full year.
QString fieldFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

const QDate earliest(100, 1, 1);

// A date field as wide as the widest date of its format needs (two-digit days
// and months, the longest month name), not just its least and latest dates:
// the whole date always shows, never a scrolled part of it.
class WholeDateEdit final : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

    QSize sizeHint() const override { return widened(QDateEdit::sizeHint()); }
    QSize minimumSizeHint() const override { return widened(QDateEdit::minimumSizeHint()); }

private:
    QSize widened(QSize hint) const {
        const QFontMetrics metrics(fontMetrics());
        // What the base hint measured: the texts of the range's ends.
        const int measured =
            std::max(metrics.horizontalAdvance(textFromDateTime(minimumDateTime())),
                     metrics.horizontalAdvance(textFromDateTime(maximumDateTime())));
        // Digits need not be equally wide: every one is measured as the widest.
        // Latin digits and the locale's own, whichever the format brings.
        QChar widestDigit;
        int digitWidth = -1;
        for (int digit = 0; digit <= 9; ++digit)
            for (const QString& text : {QString::number(digit), locale().toString(digit)})
                if (text.size() == 1 && metrics.horizontalAdvance(text) > digitWidth) {
                    widestDigit = text.front();
                    digitWidth = metrics.horizontalAdvance(text);
                }
        int widest = measured;
        for (int month = 1; month <= 12; ++month)
            for (const int day : {10, 20, 28}) {
                QString text = textFromDateTime(QDateTime(QDate(2000, month, day), QTime(12, 0)));
                for (QChar& c : text)
                    if (c.isDigit() && digitWidth >= 0)
                        c = widestDigit;
                widest = std::max(widest, metrics.horizontalAdvance(text));
            }
        hint.rwidth() += widest - measured;
        return hint;
    }
};

} // namespace

DateChooser::DateChooser(Binding<Date> date, const Clock& clock, QWidget* parent)
    : QWidget(parent), date_(std::move(date)), clock_(clock), field_(new WholeDateEdit(this)),
      calendar_(new MonthGrid(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    field_->setDisplayFormat(fieldFormat());
    field_->setCalendarPopup(false);
    // Typed dates count once confirmed, not at every keystroke.
    field_->setKeyboardTracking(false);
    field_->setAccessibleName(tr("Start date"));
    layout->addWidget(field_, 0, Qt::AlignLeft);

    // Without the week numbers the month fits the panel.
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Where short day names are whole words (Arabic), they would make the month
    // too wide: one letter heads each column instead.
    const QFontMetrics metrics(calendar_->font());
    const int column = metrics.horizontalAdvance(QStringLiteral("00000"));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        if (metrics.horizontalAdvance(calendar_->locale().dayName(day, QLocale::ShortFormat)) >
            column)
            calendar_->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // As wide as the panel, and never narrower than its day names need.
    calendar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    calendar_->setAccessibleName(tr("Start date"));
    layout->addWidget(calendar_);

    connect(field_, &QDateEdit::dateChanged, this, &DateChooser::pick);
    connect(calendar_, &QCalendarWidget::selectionChanged, this,
            [this] { pick(calendar_->selectedDate()); });
    reload();
}

void DateChooser::reload() {
    const Calendar calendar = Calendar::current();
    const QDate today = civilDay(calendar, clock_.now());
    const QDate shown = civilDay(calendar, date_.get());
    const QSignalBlocker blockField(field_);
    const QSignalBlocker blockCalendar(calendar_);
    if (today != limit_) {
        limit_ = today;
        field_->setDateRange(earliest, today);
        calendar_->setDateRange(earliest, today);
        // Days after today cannot be picked; draw them so (a page shows up to six weeks).
        calendar_->setDateTextFormat(QDate(), QTextCharFormat());
        QTextCharFormat unavailable;
        unavailable.setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
        for (int day = 1; day <= 42; ++day)
            calendar_->setDateTextFormat(today.addDays(day), unavailable);
    }
    field_->setDate(shown);
    calendar_->setSelectedDate(shown);
}

void DateChooser::commitEditing() {
    field_->interpretText();
}

void DateChooser::showEvent(QShowEvent* event) {
    reload();
    QWidget::showEvent(event);
}

void DateChooser::pick(const QDate& day) {
    const Calendar calendar = Calendar::current();
    const Date current = date_.get();
    const auto offset = civilDay(calendar, current).daysTo(day);
    if (day.isValid() && offset != 0) {
        if (auto picked = calendar.dateByAddingDays(static_cast<int>(offset), current)) {
            const Date now = clock_.now();
            date_.set(*picked > now ? now : *picked);
        }
    }
    // Both pickers show what the binding now holds.
    reload();
}

} // namespace qm
