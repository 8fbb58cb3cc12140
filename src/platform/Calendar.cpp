/*
 * Turns instants into calendar days of one time zone and back, counts the time between days, and
 * spells dates and numbers for the locale. An instant is shifted by the zone's UTC offset and
 * floored to a day number; the arithmetic then runs on civil days, and startOfDay() leads back to
 * an instant. A Calendar keeps the zone it was made with, so a later change of the system zone
 * shows only in a new one from current().
 */
#include "Calendar.h"

#include "Locale.h"
#include "TimeZoneSource.h"

#include <QDateTime>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/numfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace qm {
namespace {

using namespace std::chrono;

constexpr std::int64_t secondsPerDay = 86400;

// Plain division rounds toward zero, which would put the last day before 1970 into 1970: -1 /
// 86400 is 0, while floorDiv(-1, 86400) is -1, the day number of December 31, 1969.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t daysSinceEpoch(const year_month_day& d) {
    return sys_days(d).time_since_epoch().count();
}

year_month_day fromDays(std::int64_t days) {
    return year_month_day(sys_days(std::chrono::days(days)));
}

// Adds months and clamps the day to the end of a shorter month (Jan 31 + 1 month = Feb 28).
year_month_day addMonths(const year_month_day& d, std::int64_t months) {
    // Counts months from year 0 with January as 0. November 2025 plus 3 months is 2025 * 12 + 10 +
    // 3 = 24313, which splits into year 2026 and remainder 1, so February 2026.
    const std::int64_t total =
        static_cast<int>(d.year()) * 12 + (static_cast<unsigned>(d.month()) - 1) + months;
    const year y(static_cast<int>(floorDiv(total, 12)));
    const month m(static_cast<unsigned>(total - floorDiv(total, 12) * 12 + 1));
    const day last = year_month_day_last(y, month_day_last(m)).day();
    return year_month_day(y, m, std::min(d.day(), last));
}

// Both string types hold UTF-16, so the units are copied unchanged; the length is passed because
// ICU's buffer need not end in a null.
QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace

Calendar::Calendar(QTimeZone zone) : zone_(std::move(zone)) {}

Calendar Calendar::current() {
    return Calendar(TimeZoneSource::current());
}

std::int64_t Calendar::offsetAt(std::int64_t utcSeconds) const {
    return zone_.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC));
}

year_month_day Calendar::civilDate(Date date) const {
    const double t = date.timeIntervalSince1970();
    // Floored before the cast, so -0.5 becomes second -1 and not 0. The cast needs a finite value;
    // dateByAddingDays() checks that before it comes here.
    const auto utc = static_cast<std::int64_t>(std::floor(t));
    return fromDays(floorDiv(utc + offsetAt(utc), secondsPerDay));
}

Date Calendar::startOfDay(year_month_day day) const {
    // Local midnight counted as if the zone were UTC. Subtracting the zone's offset gives the real
    // instant: two hours ahead of UTC, it is 7200 seconds less.
    const std::int64_t localMidnight = daysSinceEpoch(day) * secondsPerDay;
    // Midnight as it would be under the offsets in force the day before and the day after.
    const std::int64_t before = offsetAt(localMidnight - secondsPerDay);
    const std::int64_t after = offsetAt(localMidnight + secondsPerDay);
    std::optional<std::int64_t> best;
    for (const std::int64_t offset : {before, after}) {
        const std::int64_t candidate = localMidnight - offset;
        // A candidate counts only if the offset in force at that very instant leads back to local
        // midnight. When the clocks go back over midnight both can pass, and the earlier one
        // begins the day.
        if ((!best || candidate < *best) && candidate + offsetAt(candidate) == localMidnight)
            best = candidate;
        if (before == after)
            break;
    }
    if (best)
        return Date(static_cast<double>(*best));
    // Midnight does not exist (the clocks jumped over it): the day begins at the
    // transition that skipped it.
    const std::int64_t skipped = localMidnight - before;
    // Asked from one second earlier because nextTransition() returns only transitions after the
    // given time, and a jump that starts at midnight lies exactly at skipped.
    const auto next = zone_.nextTransition(QDateTime::fromSecsSinceEpoch(skipped - 1, Qt::UTC));
    if (next.atUtc.isValid())
        return Date(static_cast<double>(next.atUtc.toSecsSinceEpoch()));
    return Date(static_cast<double>(skipped));
}

Date Calendar::startOfDay(Date date) const {
    return startOfDay(civilDate(date));
}

std::optional<Date> Calendar::dateByAddingDays(int days, Date date) const {
    if (!std::isfinite(date.timeIntervalSince1970()))
        return std::nullopt;
    const auto target = fromDays(daysSinceEpoch(civilDate(date)) + days);
    if (!target.ok() || std::abs(static_cast<int>(target.year())) > 200000)
        return std::nullopt;
    // The time of day is carried over as seconds since the day began, not as a clock reading: noon
    // of an ordinary day becomes 13:00 on a day whose clocks jumped ahead an hour in the morning.
    const double sinceDayStart = date.timeIntervalSince(startOfDay(date));
    return startOfDay(target).addingTimeInterval(sinceDayStart);
}

DateComponents Calendar::dateComponents(CalendarUnits units, Date from, Date to) const {
    const year_month_day a = civilDate(from);
    const year_month_day b = civilDate(to);
    if (units == CalendarUnits::Day)
        return {std::nullopt, std::nullopt, daysSinceEpoch(b) - daysSinceEpoch(a)};

    // Largest whole years, then months, then days that do not pass the later date.
    const bool forward = daysSinceEpoch(a) <= daysSinceEpoch(b);
    const std::int64_t sign = forward ? 1 : -1;
    const auto passes = [&](const year_month_day& d) {
        return forward ? daysSinceEpoch(d) > daysSinceEpoch(b)
                       : daysSinceEpoch(d) < daysSinceEpoch(b);
    };
    // Starts one above the difference in years, which is sure to pass b, so the countdown stops at
    // the largest count that fits. From January 31, 2024 to March 1, 2025, 2 years pass and 1
    // fits; then 1 month fits, clamped to February 28, and 1 day is left.
    std::int64_t years = (static_cast<int>(b.year()) - static_cast<int>(a.year())) * sign + 1;
    while (years > 0 && passes(addMonths(a, sign * years * 12)))
        --years;
    const year_month_day afterYears = addMonths(a, sign * years * 12);
    std::int64_t months = 12;
    while (months > 0 && passes(addMonths(afterYears, sign * months)))
        --months;
    const year_month_day afterMonths = addMonths(afterYears, sign * months);
    // When b lies before a, the day difference is already zero or negative, so only years and
    // months need the sign.
    return {sign * years, sign * months, daysSinceEpoch(b) - daysSinceEpoch(afterMonths)};
}

QString Calendar::longDateText(Date date) const {
    const year_month_day d = civilDate(date);
    const icu::Locale locale(Locale::icuLocaleId(Locale::Category::Time).c_str());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kLong, locale));
    if (!format)
        return QString::fromLatin1(QDate(static_cast<int>(d.year()),
                                         static_cast<unsigned>(d.month()),
                                         static_cast<unsigned>(d.day()))
                                       .toString(Qt::ISODate)
                                       .toLatin1());
    // The civil date was found with the system zone database; ICU only spells it,
    // at noon UTC so no zone of its own can move it to another day.
    format->setTimeZone(*icu::TimeZone::getGMT());
    // ICU takes milliseconds since 1970, and 43200 seconds is noon: day 1 gives (86400 + 43200) *
    // 1000 = 129600000.
    const double noonUtcMillis =
        (static_cast<double>(daysSinceEpoch(d)) * secondsPerDay + 43200) * 1000.0;
    icu::UnicodeString text;
    format->format(noonUtcMillis, text);
    return fromIcu(text);
}

std::optional<QString> decimalNumberText(std::int64_t n) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(Locale::icuLocaleId(Locale::Category::Numeric).c_str());
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
    // No value tells the caller to use its own spelling; Settings::label() then falls back to
    // plain digits.
    if (U_FAILURE(status) || !format)
        return std::nullopt;
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(n), text);
    if (text.isEmpty())
        return std::nullopt;
    return fromIcu(text);
}

} // namespace qm
