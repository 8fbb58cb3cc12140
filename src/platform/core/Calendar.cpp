/*
 * Turns instants into calendar days of one time zone and back, measures the distance between days,
 * and writes dates, numbers and durations as text. An instant gets the zone's offset added and is
 * floored to a day number counted from 1970-01-01; day arithmetic runs on those numbers, and
 * startOfDay() leads back to an instant. Qt supplies the zone offsets, while ICU is used for text
 * and digits. The text functions follow the user's locale categories and keep their ICU objects in
 * per-thread caches keyed by locale id, so a changed locale takes effect at the next call.
 */
#include "platform/core/Calendar.h"

#include "platform/core/Locale.h"
#include "platform/core/TimeZoneSource.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numfmt.h>
#include <unicode/numsys.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <vector>

namespace qm {
namespace {

constexpr std::int64_t secondsPerDay = 86400;

// Rounds down where C++ division rounds toward zero, which times before 1970 and years before 0
// need: floorDiv(-1, 86400) is -1, the day before the epoch, while -1 / 86400 is 0. Callers pass a
// positive divisor.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 and back (H. Hinnant's civil-date algorithms, on 64 bits).
std::int64_t daysSinceEpoch(const CivilDate& d) {
    // Years are counted from March here, so a leap day falls at the very end of its year and
    // January and February belong to the year before.
    const std::int64_t y = d.year - (d.month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = d.month;
    // Days since 1 March. The month term gives the days before a month: April is 1, and (153 * 1 +
    // 2) / 5 = 31, the length of March.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 days make 400 years, and 719468 shifts day 0 from 0000-03-01 to 1970-01-01. For
    // 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

CivilDate fromDays(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, this
    // is (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year outside
    // the era.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    // Month 0 is March, so 10 and 11 are January and February, which the return below moves into
    // the next civil year.
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

unsigned lastDayOfMonth(std::int64_t year, unsigned month) {
    if (month == 2) {
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        return leap ? 29 : 28;
    }
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// Adds months and clamps the day to the end of a shorter month (Jan 31 + 1 month = Feb 28).
CivilDate addMonths(const CivilDate& d, std::int64_t months) {
    // Months as one running number, so a step can cross years either way. January 2024 less one
    // month is 24287, which splits into year 2023 and remainder 11, December.
    const std::int64_t total = d.year * 12 + (d.month - 1) + months;
    const std::int64_t y = floorDiv(total, 12);
    const auto m = static_cast<unsigned>(total - y * 12 + 1);
    return {y, m, std::min(d.day, lastDayOfMonth(y, m))};
}

// Both types hold UTF-16, so the units are copied as they are, and the result does not depend on
// the life of `s`.
QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace

std::int64_t daysBetween(const CivilDate& from, const CivilDate& to) {
    return daysSinceEpoch(to) - daysSinceEpoch(from);
}

// Goes by months and so takes over their clamping: Feb 29, 2024 plus one year is Feb 28, 2025.
CivilDate addingYears(const CivilDate& date, std::int64_t years) {
    return addMonths(date, years * 12);
}

Calendar::Calendar(const QTimeZone& zone) : zone_(zone) {}

Calendar Calendar::current() {
    return Calendar(TimeZoneSource::current());
}

// Seconds to add to UTC to get local time at that instant; positive east of Greenwich.
std::int64_t Calendar::offsetAt(std::int64_t utcSeconds) const {
    return zone_.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc()));
}

bool Calendar::places(Date date) {
    return std::abs(date.timeIntervalSince1970()) <= limitSeconds; // false for NaN too
}

std::optional<CivilDate> Calendar::civilDate(Date date) const {
    // A day to spare either side: the start of a placed date's day is placed too.
    if (!(std::abs(date.timeIntervalSince1970()) <= limitSeconds + 2 * secondsPerDay))
        return std::nullopt;
    // Rounded down, not toward zero: half a second before the epoch lies in second -1, still on
    // Dec 31, 1969 in UTC. The check above must come first, as NaN or a huge value cannot be cast
    // to an integer.
    const auto utc = static_cast<std::int64_t>(std::floor(date.timeIntervalSince1970()));
    return fromDays(floorDiv(utc + offsetAt(utc), secondsPerDay));
}

// The offset at midnight depends on the instant being sought, so the offsets of the neighbouring
// days are tried and each result is checked against the zone.
Date Calendar::startOfDay(const CivilDate& day) const {
    const std::int64_t localMidnight = daysSinceEpoch(day) * secondsPerDay;
    // Midnight as it would be under the offsets in force the day before and the day after.
    const std::int64_t before = offsetAt(localMidnight - secondsPerDay);
    const std::int64_t after = offsetAt(localMidnight + secondsPerDay);
    std::optional<std::int64_t> best;
    for (const std::int64_t offset : {before, after}) {
        const std::int64_t candidate = localMidnight - offset;
        // A candidate counts only if its own offset leads back to local midnight. When the clocks
        // go back over midnight both can pass, and the earlier one starts the day.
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
    // Asks from one second earlier because nextTransition() looks strictly after the given time,
    // and a jump at midnight itself lies exactly at `skipped`. With offsets -10800 before and
    // -7200 after, that is localMidnight + 10800.
    const auto next =
        zone_.nextTransition(QDateTime::fromSecsSinceEpoch(skipped - 1, QTimeZone::utc()));
    if (next.atUtc.isValid())
        return Date(static_cast<double>(next.atUtc.toSecsSinceEpoch()));
    // With no transition to be found, midnight under the earlier offset stands in.
    return Date(static_cast<double>(skipped));
}

// A date that cannot be placed comes back unchanged.
Date Calendar::startOfDay(Date date) const {
    const auto day = civilDate(date);
    return day ? startOfDay(*day) : date;
}

// Steps by calendar days rather than by 86400 seconds, since a day with a clock change is shorter
// or longer. The seconds elapsed since the start of the day are carried over to the new day.
std::optional<Date> Calendar::dateByAddingDays(int days, Date date) const {
    const auto day = civilDate(date);
    if (!day)
        return std::nullopt;
    const double sinceDayStart = date.timeIntervalSince(startOfDay(*day));
    const Date later = startOfDay(fromDays(daysSinceEpoch(*day) + days));
    if (!places(later))
        return std::nullopt;
    return later.addingTimeInterval(sinceDayStart);
}

// Starting from the day's start leaves no remainder to carry, so the result is exactly the next
// start of day, also after a day of 23 or 25 hours. A date that cannot be placed gives nothing.
std::optional<Date> Calendar::startOfNextDay(Date date) const {
    return dateByAddingDays(1, startOfDay(date));
}

// Compares calendar days; the time of day plays no part. All components stay unset when either
// date cannot be placed.
DateComponents Calendar::dateComponents(CalendarUnits units, Date from, Date to) const {
    const auto fromDay = civilDate(from);
    const auto toDay = civilDate(to);
    if (!fromDay || !toDay)
        return {};
    const CivilDate& a = *fromDay;
    const CivilDate& b = *toDay;
    if (units == CalendarUnits::day)
        return {std::nullopt, std::nullopt, daysSinceEpoch(b) - daysSinceEpoch(a)};

    // Largest whole years, then months, then days that do not pass the later date.
    const bool forward = daysSinceEpoch(a) <= daysSinceEpoch(b);
    // Counts run on positive numbers in both directions and get their sign back at the end, so no
    // component of the breakdown is positive when `to` is the earlier day.
    const std::int64_t sign = forward ? 1 : -1;
    const auto passes = [&](const CivilDate& d) {
        return forward ? daysSinceEpoch(d) > daysSinceEpoch(b)
                       : daysSinceEpoch(d) < daysSinceEpoch(b);
    };
    // Starts one above the plain difference of years and steps down until the date fits. From
    // 2023-01-31 to 2024-03-01: 2 years pass the end, 1 year gives 2024-01-31; 2 months pass, 1
    // month gives 2024-02-29; 1 day remains.
    std::int64_t years = (b.year - a.year) * sign + 1;
    while (years > 0 && passes(addMonths(a, sign * years * 12)))
        --years;
    const CivilDate afterYears = addMonths(a, sign * years * 12);
    std::int64_t months = 12;
    while (months > 0 && passes(addMonths(afterYears, sign * months)))
        --months;
    const CivilDate afterMonths = addMonths(afterYears, sign * months);
    return {sign * years, sign * months, daysSinceEpoch(b) - daysSinceEpoch(afterMonths)};
}

namespace {

// Building an ICU formatter loads the locale's resources, far more work than
// formatting; each thread keeps the last one built per locale.
template <typename Format> struct FormatCache {
    std::string localeId;
    std::unique_ptr<Format> format;

    // The returned pointer belongs to the cache and lasts until a call with another id replaces
    // the object. A failed build is not remembered: the next call tries again.
    template <typename Make> Format* get(const std::string& id, Make make) {
        if (!format || localeId != id) {
            format = make();
            localeId = id;
        }
        return format.get();
    }
};

std::unique_ptr<icu::NumberingSystem> makeNumberingSystem(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberingSystem> made(
        icu::NumberingSystem::createInstance(locale, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
}

// The digits of the user's numbers (LC_NUMERIC): every number of the count is
// written in them. Nothing when ICU knows none for the locale.
const icu::NumberingSystem* numberDigits() {
    // The result is owned by this thread's cache: callers use it at once and neither keep nor
    // delete it.
    const std::string id = Locale::icuLocaleId(Locale::Category::numeric);
    thread_local FormatCache<icu::NumberingSystem> cache;
    return cache.get(id, [&id] { return makeNumberingSystem(icu::Locale(id.c_str())); });
}

// `locale` writing its numbers in `digits` where it would write others.
icu::Locale withDigits(icu::Locale locale, const icu::NumberingSystem* digits) {
    const auto own = makeNumberingSystem(locale);
    if (digits && (!own || std::strcmp(own->getName(), digits->getName()) != 0)) {
        UErrorCode status = U_ZERO_ERROR;
        locale.setKeywordValue("numbers", digits->getName(), status);
    }
    return locale;
}

std::unique_ptr<icu::DateFormat> makeLongDateFormat(const icu::Locale& locale, bool withEra) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format;
    if (!withEra) {
        // This call reports failure by a null pointer and not through `status`, hence the two
        // tests below.
        format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, locale));
    } else {
        // The long style has no era; before year 1 it must say BC.
        std::unique_ptr<icu::DateTimePatternGenerator> patterns(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_SUCCESS(status))
            format = std::make_unique<icu::SimpleDateFormat>(
                patterns->getBestPattern(icu::UnicodeString(u"GyMMMMd"), status), locale, status);
    }
    if (U_FAILURE(status) || !format)
        return nullptr;
    // The civil date was found with the system zone database; ICU only spells it,
    // at noon UTC so no zone of its own can move it to another day, and in the
    // Gregorian calendar throughout (by default ICU turns Julian before 1582).
    format->setTimeZone(*icu::TimeZone::getGMT());
    // The format gives out its calendar as const, so a copy is changed and handed back;
    // adoptCalendar() takes ownership. A calendar that is not a GregorianCalendar is left as it
    // is.
    std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
        gregorian->setGregorianChange(-std::numeric_limits<double>::max(), status);
        format->adoptCalendar(calendar.release());
    }
    return format;
}

} // namespace

QString Calendar::longDateText(Date date) const {
    const auto day = civilDate(date);
    if (!day)
        return {};
    const std::string timeId = Locale::icuLocaleId(Locale::Category::time);
    const icu::NumberingSystem* digits = numberDigits();
    // The format is built from both the dates' locale and the digits, so both are in the key; a
    // change of either builds a new one.
    const std::string id = timeId + '|' + (digits ? digits->getName() : "");
    // Year 0 is 1 BC in this numbering, so the era is needed from there down. The two caches keep
    // a switch between the forms from rebuilding either.
    const bool withEra = day->year < 1;
    thread_local FormatCache<icu::DateFormat> plain, era;
    icu::DateFormat* format = (withEra ? era : plain).get(id, [&] {
        // In the count's digits, also where the dates' locale is another.
        return makeLongDateFormat(withDigits(icu::Locale(timeId.c_str()), digits), withEra);
    });
    // Without a formatter the date is still written, as year-month-day without padding, such as
    // 2024-3-5.
    if (!format)
        return inLocaleDigits(QString::number(day->year) + QLatin1Char('-') +
                              QString::number(day->month) + QLatin1Char('-') +
                              QString::number(day->day));
    const double noonUtcMillis =
        (static_cast<double>(daysSinceEpoch(*day)) * secondsPerDay + 43200) * 1000.0;
    icu::UnicodeString text;
    format->format(noonUtcMillis, text);
    return fromIcu(text);
}

// Gives nothing when ICU cannot build the format or writes no text, which leaves the substitute to
// the caller.
std::optional<QString> decimalNumberText(std::int64_t n) {
    const std::string id = Locale::icuLocaleId(Locale::Category::numeric);
    thread_local FormatCache<icu::NumberFormat> cache;
    icu::NumberFormat* format = cache.get(id, [&id] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> made(
            icu::NumberFormat::createInstance(icu::Locale(id.c_str()), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    });
    if (!format)
        return std::nullopt;
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(n), text);
    if (text.isEmpty())
        return std::nullopt;
    return fromIcu(text);
}

// Replaces the ASCII digits and keeps every other character, signs and separators included.
QString inLocaleDigits(const QString& text) {
    const icu::NumberingSystem* digits = numberDigits();
    // An algorithmic system, such as Roman numerals, has no ten digits to swap in, and Latin
    // digits need no change.
    if (!digits || digits->isAlgorithmic() || digits->getRadix() != 10 ||
        std::strcmp(digits->getName(), "latn") == 0)
        return text;
    // For a system of plain digits the description is the digits themselves, zero first.
    const icu::UnicodeString set = digits->getDescription();
    if (set.countChar32() != 10)
        return text;
    QString written;
    written.reserve(text.size());
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            written += c;
            continue;
        }
        // Steps by code points, as digits beyond the 16-bit range take two units each: '7' is then
        // found at index 14 instead of 7.
        const auto digit =
            static_cast<char32_t>(set.char32At(set.moveIndex32(0, c.unicode() - u'0')));
        written += QString::fromUcs4(&digit, 1);
    }
    return written;
}

// Writes the nonzero amounts from years down to days. Negative amounts give nothing, so a caller
// must word a count before the start date itself.
std::optional<QString> durationText(const DurationAmounts& amounts, UnitWidth width,
                                    const QString& language) {
    if (amounts.years < 0 || amounts.months < 0 || amounts.weeks < 0 || amounts.days < 0)
        return std::nullopt;
    const std::string numeric = Locale::icuLocaleId(Locale::Category::numeric);
    const std::string id = language.toStdString() + '|' + numeric;
    thread_local FormatCache<icu::MeasureFormat> shortUnits, narrowUnits;
    auto& cache = width == UnitWidth::narrow ? narrowUnits : shortUnits;
    icu::MeasureFormat* format = cache.get(id, [&] {
        UErrorCode status = U_ZERO_ERROR;
        // One locale for words and numbers: ICU takes the unit names from a
        // number format's locale. Its digits are those of the number format
        // (Latin or Arabic-Indic alike), the rest is the language's.
        icu::Locale locale(language.toStdString().c_str());
        if (const icu::NumberingSystem* digits = numberDigits())
            locale.setKeywordValue("numbers", digits->getName(), status);
        // Failing to set the digits must not stop the format from being built: ICU calls do
        // nothing once `status` holds an error.
        status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::MeasureFormat>(
            locale, width == UnitWidth::narrow ? UMEASFMT_WIDTH_NARROW : UMEASFMT_WIDTH_SHORT,
            status);
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    });
    if (!format)
        return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    measures.reserve(4);
    // The create calls hand over ownership of the unit. A Measure adopts it; when creation or an
    // earlier step failed, it is deleted here instead.
    const auto add = [&](std::int64_t amount, icu::MeasureUnit* unit) {
        if (U_SUCCESS(status))
            measures.emplace_back(icu::Formattable(static_cast<int64_t>(amount)), unit, status);
        else
            delete unit;
    };
    if (amounts.years)
        add(amounts.years, icu::MeasureUnit::createYear(status));
    if (amounts.months)
        add(amounts.months, icu::MeasureUnit::createMonth(status));
    if (amounts.weeks)
        add(amounts.weeks, icu::MeasureUnit::createWeek(status));
    // Days are also written when nothing else was, so four zeros read as zero days and not as an
    // empty text.
    if (amounts.days || measures.empty())
        add(amounts.days, icu::MeasureUnit::createDay(status));
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format->formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position,
                           status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    return fromIcu(text);
}

} // namespace qm
