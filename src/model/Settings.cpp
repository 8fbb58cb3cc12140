#include "Settings.h"

#include "Calendar.h"

#include <QStringList>
#include <cstdlib>

namespace qm {

Settings& Settings::shared() {
    static Settings instance{Environment{}};
    return instance;
}

Settings::Settings(Environment environment) : env_(std::move(environment)) {
    today_.setSilently(Calendar::current().startOfDay(env_.clock->now()));
    // Written back through the setter: a stored date is rewritten unchanged, and
    // an entry that is not a date is dropped.
    const std::optional<Date> stored = env_.preferences().object(QString::fromLatin1(key)).asDate();
    if (env_.readOnly)
        startDate_.setSilently(stored);
    else
        setStartDate(stored);
}

void Settings::setStartDate(std::optional<Date> date) {
    startDate_.set(date);
    Preferences prefs = env_.preferences();
    if (date)
        prefs.setDate(QString::fromLatin1(key), *date);
    else
        prefs.remove(QString::fromLatin1(key));
}

void Settings::updateToday() {
    const Date t = Calendar::current().startOfDay(env_.clock->now());
    if (t == today_.get())
        return;
    today_.set(t);
}

std::int64_t Settings::daysElapsed() const {
    const auto start = startDate_.get();
    if (!start)
        return 0;
    const Date s = Calendar::current().startOfDay(*start);
    return Calendar::current().dateComponents(CalendarUnits::Day, s, today()).day.value_or(0);
}

QString Settings::label() const {
    if (!startDate_.get())
        return QStringLiteral("Set start date");
    const std::int64_t n = daysElapsed();
    const QString number = decimalNumberText(n).value_or(QString::number(n));
    return number + (std::llabs(n) == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString Settings::sinceText() const {
    const auto start = startDate_.get();
    if (!start)
        return {};
    return QStringLiteral("since ") + Calendar::current().longDateText(*start);
}

QString Settings::breakdown() const {
    const auto start = startDate_.get();
    if (!start)
        return {};
    const Date s = Calendar::current().startOfDay(*start);
    const Date t = today();
    const Date from = s <= t ? s : t;
    const Date to = s <= t ? t : s;
    const DateComponents c =
        Calendar::current().dateComponents(CalendarUnits::YearMonthDay, from, to);
    const std::int64_t y = c.year.value_or(0);
    const std::int64_t m = c.month.value_or(0);
    const std::int64_t d = c.day.value_or(0);
    const std::int64_t w = d / 7;
    const std::int64_t r = d - 7 * w;

    const auto part = [](std::int64_t n, const char* unit) -> std::optional<QString> {
        if (n == 0)
            return std::nullopt;
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(unit) +
               (n == 1 ? QString() : QStringLiteral("s"));
    };
    QStringList pieces;
    for (const auto& piece : {part(y, "year"), part(m, "month"), part(w, "week"), part(r, "day")})
        if (piece)
            pieces << *piece;
    return pieces.isEmpty() ? QStringLiteral("0 days") : pieces.join(QStringLiteral(", "));
}

} // namespace qm
