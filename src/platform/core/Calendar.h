#pragma once

#include "platform/core/Date.h"

#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>

namespace qm {

struct DateComponents {
    std::optional<std::int64_t> year;
    std::optional<std::int64_t> month;
    std::optional<std::int64_t> day;
};

enum class CalendarUnits { day, yearMonthDay };

// A day of the proleptic Gregorian calendar; years are numbered astronomically
// (0 is 1 BC, -1 is 2 BC).
struct CivilDate {
    std::int64_t year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    bool operator==(const CivilDate&) const = default;
};

// Whole days from one civil date to another; negative when `to` comes first.
std::int64_t daysBetween(const CivilDate& from, const CivilDate& to);
// The same day `years` later; a 29 February falls on the 28th in a common year,
// the day on which a year has passed (Calendar::dateComponents).
CivilDate addingYears(const CivilDate& date, std::int64_t years);

// The Gregorian calendar in one time zone. Calendar::current() is the user's
// calendar with the system's time zone as of this call; never keep it around.
// Differences are taken between civil dates, never by dividing seconds.
//
// It places instants within 10^14 seconds (about three million years) of 1970
// (and the days they fall on); every text of a date it places is exact. Of
// instants further out it yields no day, no components and no text.
class Calendar {
public:
    static constexpr double limitSeconds = 1e14;

    explicit Calendar(const QTimeZone& zone);
    static Calendar current();

    const QTimeZone& timeZone() const { return zone_; }

    static bool places(Date date);
    // The civil date that `date` falls on in this calendar's zone.
    std::optional<CivilDate> civilDate(Date date) const;
    // The first instant of the civil day, also when a day begins after 00:00.
    Date startOfDay(const CivilDate& day) const;
    // The date itself when the calendar does not place it.
    Date startOfDay(Date date) const;
    // The instant as far into the civil day `days` later as `date` is into its own
    // day; for a calendar day, the start of that later day. Nothing when out of range.
    std::optional<Date> dateByAddingDays(int days, Date date) const;
    // The first instant of the civil day after the one `date` falls on: the next
    // midnight. Nothing when out of range.
    std::optional<Date> startOfNextDay(Date date) const;
    // Whole days, or years then months then days, from one date's civil day to another's.
    DateComponents dateComponents(CalendarUnits units, Date from, Date to) const;

    // The date in the long style of the user's locale, without a time ("December 16, 2026";
    // with the era before year 1: "March 1, 5 BC"), its numbers in the digits of the
    // user's number format (LC_NUMERIC); empty when the date is not placed.
    QString longDateText(Date date) const;

private:
    std::int64_t offsetAt(std::int64_t utcSeconds) const;

    QTimeZone zone_;
};

// Whole years, months, weeks and days, in units of one language's short or
// narrow width ("1 wk, 5 days", "1y 2m 3d" in English) from ICU's measure
// formats. The digits are those of the user's number format (LC_NUMERIC), the
// grouping the language's. Units of 0 are left out, the days unless all are 0.
// Nothing for a negative amount or when ICU cannot format them.
struct DurationAmounts {
    std::int64_t years = 0;
    std::int64_t months = 0;
    std::int64_t weeks = 0;
    std::int64_t days = 0;
};
enum class UnitWidth { short_, narrow };
std::optional<QString> durationText(const DurationAmounts& amounts, UnitWidth width,
                                    const QString& language);

// The integer in the user's decimal number format ("1,234", "1.234"), or
// nothing when the locale's formatter cannot produce one.
std::optional<QString> decimalNumberText(std::int64_t n);

// `text` with its Latin digits in the digits of the user's number format, those
// decimalNumberText writes ("١٢" for "12" in ar_EG): for numbers that another
// formatter wrote. Unchanged where those digits are Latin or not a plain set of ten.
QString inLocaleDigits(const QString& text);

} // namespace qm
