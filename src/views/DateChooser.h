#pragma once

#include "views/Binding.h"
#include "views/MonthGrid.h"
// moc cannot parse the standard <compare> that Date.h needs.
#ifndef Q_MOC_RUN
#include "platform/core/Date.h"
#endif

#include <QDate>
#include <QWidget>

class QDateEdit;

namespace qm {

class Clock;

// A stepper date field above a month calendar, both showing one bound date.
// Neither offers a day after today. Picking a day keeps the bound date's time
// of day, and never goes past the current moment.
class DateChooser final : public QWidget {
    Q_OBJECT
public:
    DateChooser(Binding<Date> date, const Clock& clock, QWidget* parent = nullptr);

    // Shows the bound date again and moves the upper limit to today.
    void reload();
    // Takes over a date typed into the field and not yet confirmed.
    void commitEditing();

    QDateEdit* field() const { return field_; }
    MonthGrid* calendar() const { return calendar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pick(const QDate& day);

    Binding<Date> date_;
    const Clock& clock_;
    QDateEdit* field_;
    MonthGrid* calendar_;
    QDate limit_; // the last day offered
};

} // namespace qm
