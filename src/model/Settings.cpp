#include "model/Settings.h"

#include "platform/core/Calendar.h"
#include "platform/core/Translations.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QStringList>
#include <limits>

namespace qm {
namespace {

// The count that picks a plural form: its size, as plural rules go by that
// ("-1 day"); past int's range one with the same last six digits.
int pluralCount(std::int64_t n) {
    const auto size = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (size <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return static_cast<int>(size);
    return static_cast<int>(size % 1000000 + 1000000);
}

// "12 days", "-1 day", "1,234 days".
QString daysText(std::int64_t n) {
    const QString number = decimalNumberText(n).value_or(inLocaleDigits(QString::number(n)));
    //: The count in the bar; %1 is the number as the locale writes it, maybe negative.
    return QCoreApplication::translate("Settings", "%1 day(s)", nullptr, pluralCount(n))
        .arg(number);
}

// A unit's text with its count (Qt writes "%n" in Latin digits), in the count's digits.
QString unitText(const char* unit, std::int64_t n) {
    return inLocaleDigits(QCoreApplication::translate("Settings", unit, nullptr, pluralCount(n)));
}

// "100 days", "1 year".
QString milestoneName(const Milestone& milestone) {
    if (milestone.years > 0)
        return unitText(QT_TRANSLATE_N_NOOP("Settings", "%n year(s)"), milestone.years);
    return daysText(milestone.days);
}

struct BarFormName {
    Settings::BarForm form;
    const char* name;
};
constexpr BarFormName barFormNames[] = {{Settings::BarForm::days, "days"},
                                        {Settings::BarForm::weeksAndDays, "weeksAndDays"},
                                        {Settings::BarForm::yearsMonthsDays, "yearsMonthsDays"}};

} // namespace

Settings::Settings(Environment environment) : env_(std::move(environment)) {
    today_.setSilently(Calendar::current().startOfDay(env_.clock.now()));
    // Written back through the setter: a stored date is rewritten unchanged, and
    // an entry that is not a date is dropped.
    const PreferenceValue value = env_.preferences().object(QString::fromLatin1(key));
    if (env_.readOnly || value.kind == PreferenceValue::Kind::unknown) {
        startDate_.setSilently(value.asDate());
        startDateUnread_ = value.kind == PreferenceValue::Kind::unknown;
    } else {
        setStartDate(value.asDate());
    }
    readBarForm();
    readMilestoneAlerts();
}

void Settings::readMilestoneAlerts() {
    const PreferenceValue value = env_.preferences().object(QString::fromLatin1(alertsKey));
    if (value.kind != PreferenceValue::Kind::other)
        return;
    if (value.json.isBool())
        milestoneAlerts_.setSilently(value.json.toBool());
    else if (!env_.readOnly)
        env_.preferences().remove(QString::fromLatin1(alertsKey));
}

void Settings::setMilestoneAlerts(bool on) {
    milestoneAlerts_.set(on);
    Preferences prefs = env_.preferences();
    if (on)
        prefs.setValue(QString::fromLatin1(alertsKey), true);
    else
        prefs.remove(QString::fromLatin1(alertsKey));
}

std::optional<CivilDate> Settings::startDay() const {
    const auto start = startDate_.get();
    return start ? Calendar::current().civilDate(*start) : std::nullopt;
}

std::optional<Milestone> Settings::milestoneToday() const {
    const auto start = startDay();
    return start ? milestoneOn(*start, daysElapsed()) : std::nullopt;
}

// Kept as {"days": 100, "startDate": {"date": seconds}}: a record of another
// start day, or one that cannot be read, tells nothing.
bool Settings::milestoneTold(std::int64_t days) const {
    const auto start = startDay();
    const QJsonObject told =
        env_.preferences().object(QString::fromLatin1(toldKey)).json.toObject();
    const QJsonValue seconds =
        told.value(QLatin1String("startDate")).toObject().value(QLatin1String("date"));
    if (!start || !told.value(QLatin1String("days")).isDouble() || !seconds.isDouble())
        return false;
    return Calendar::current().civilDate(Date(seconds.toDouble())) == start &&
           told.value(QLatin1String("days")).toDouble() >= static_cast<double>(days);
}

void Settings::setMilestoneTold(std::int64_t days) {
    const auto start = startDate_.get();
    if (!start || env_.readOnly)
        return;
    env_.preferences().setValue(
        QString::fromLatin1(toldKey),
        QJsonObject{{QStringLiteral("days"), static_cast<double>(days)},
                    {QStringLiteral("startDate"),
                     QJsonObject{{QStringLiteral("date"), start->timeIntervalSince1970()}}}});
}

QString Settings::milestoneText(const Milestone& milestone) {
    //: A milestone's notification; %1 is "100 days" or "1 year".
    return QCoreApplication::translate("Settings", "%1 today").arg(milestoneName(milestone));
}

QString Settings::nextMilestoneText() const {
    const auto start = startDay();
    if (!start)
        return {};
    const std::int64_t n = daysElapsed();
    const Milestone next = nextMilestone(*start, n);
    //: %1 is the next milestone ("100 days", "1 year"), %2 how far off it is ("12 days").
    return QCoreApplication::translate("Settings", "Next: %1, in %2")
        .arg(milestoneName(next), daysText(next.days - n));
}

void Settings::readBarForm() {
    const PreferenceValue value = env_.preferences().object(QString::fromLatin1(barFormKey));
    const auto name = value.asString();
    for (const auto& [form, known] : barFormNames)
        if (name == QLatin1String(known)) {
            barForm_.setSilently(form);
            return;
        }
    // Any other value means the default. A name stays, as a newer version may
    // know it; a value of another type is dropped.
    if (value.kind == PreferenceValue::Kind::other && !name && !env_.readOnly)
        env_.preferences().remove(QString::fromLatin1(barFormKey));
}

void Settings::setBarForm(BarForm form) {
    barForm_.set(form);
    Preferences prefs = env_.preferences();
    if (form == BarForm::days) {
        prefs.remove(QString::fromLatin1(barFormKey));
        return;
    }
    for (const auto& [known, name] : barFormNames)
        if (known == form)
            prefs.setString(QString::fromLatin1(barFormKey), QString::fromLatin1(name));
}

void Settings::readUnreadStartDate() {
    const PreferenceValue value = env_.preferences().object(QString::fromLatin1(key));
    if (value.kind == PreferenceValue::Kind::unknown)
        return;
    startDateUnread_ = false;
    // Announced with the date below.
    readBarForm();
    readMilestoneAlerts();
    if (env_.readOnly)
        startDate_.set(value.asDate());
    else
        setStartDate(value.asDate());
}

void Settings::setStartDate(std::optional<Date> date) {
    // A date the calendar cannot place has no day to count from: no date, and
    // nothing of it is written back.
    if (date && !Calendar::places(*date))
        date.reset();
    // The user's choice stands over whatever the file held.
    startDateUnread_ = false;
    startDate_.set(date);
    Preferences prefs = env_.preferences();
    if (date)
        prefs.setDate(QString::fromLatin1(key), *date);
    else
        prefs.remove(QString::fromLatin1(key));
}

void Settings::updateToday() {
    if (startDateUnread_)
        readUnreadStartDate();
    const Date t = Calendar::current().startOfDay(env_.clock.now());
    if (t == today_.get())
        return;
    today_.set(t);
}

std::int64_t Settings::daysElapsed() const {
    const auto start = startDate_.get();
    if (!start)
        return 0;
    const Date s = Calendar::current().startOfDay(*start);
    return Calendar::current().dateComponents(CalendarUnits::day, s, today()).day.value_or(0);
}

QString Settings::label() const {
    if (!startDate_.get())
        return QCoreApplication::translate("Settings", "Set start date");
    return daysText(daysElapsed());
}

QString Settings::sinceText() const {
    const auto start = startDate_.get();
    if (!start)
        return {};
    //: %1 is the start date in the locale's long form, such as "December 4, 2026".
    return QCoreApplication::translate("Settings", "since %1")
        .arg(Calendar::current().longDateText(*start));
}

DateComponents Settings::elapsedComponents() const {
    const Date s = Calendar::current().startOfDay(*startDate_.get());
    const Date t = today();
    const Date from = s <= t ? s : t;
    const Date to = s <= t ? t : s;
    return Calendar::current().dateComponents(CalendarUnits::yearMonthDay, from, to);
}

QString Settings::barLabel(BarForm form) const {
    const std::int64_t n = daysElapsed();
    if (form == BarForm::days || !startDate_.get() || n < 0)
        return label();
    std::optional<QString> text;
    if (form == BarForm::weeksAndDays) {
        text = durationText({.weeks = n / 7, .days = n % 7}, UnitWidth::short_,
                            Translations::current());
    } else {
        const DateComponents c = elapsedComponents();
        text = durationText(
            {.years = c.year.value_or(0), .months = c.month.value_or(0), .days = c.day.value_or(0)},
            UnitWidth::narrow, Translations::current());
    }
    if (!text)
        return label();
    // Right to left from its first character, also in a bar laid out left to right.
    return text->isRightToLeft() ? QChar(0x200F) + *text : *text;
}

QString Settings::breakdown() const {
    const auto start = startDate_.get();
    if (!start)
        return {};
    const DateComponents c = elapsedComponents();
    const std::int64_t y = c.year.value_or(0);
    const std::int64_t m = c.month.value_or(0);
    const std::int64_t d = c.day.value_or(0);
    const std::int64_t w = d / 7;
    const std::int64_t r = d - 7 * w;

    const auto part = [](std::int64_t n, const char* unit) -> std::optional<QString> {
        if (n == 0)
            return std::nullopt;
        return unitText(unit, n);
    };
    QStringList pieces;
    for (const auto& piece : {part(y, QT_TRANSLATE_N_NOOP("Settings", "%n year(s)")),
                              part(m, QT_TRANSLATE_N_NOOP("Settings", "%n month(s)")),
                              part(w, QT_TRANSLATE_N_NOOP("Settings", "%n week(s)")),
                              part(r, QT_TRANSLATE_N_NOOP("Settings", "%n day(s)"))})
        if (piece)
            pieces << *piece;
    if (pieces.isEmpty())
        return unitText(QT_TRANSLATE_N_NOOP("Settings", "%n day(s)"), 0);
    //: Between the pieces of "1 year, 2 months, 1 week, 3 days".
    return pieces.join(QCoreApplication::translate("Settings", ", ", "breakdown separator"));
}

bool Settings::preferencesTooLarge() const {
    // As the file is now.
    const Preferences prefs = env_.preferences();
    prefs.object(QString::fromLatin1(key));
    return prefs.tooLarge();
}

QString Settings::preferencesTooLargeText() {
    return QCoreApplication::translate(
               "Settings", "Your preferences file cannot be read: it is larger than %1 MiB or "
                           "nested too deeply. It is left as it is; changes last until "
                           "Quillmark quits.")
        .arg(inLocaleDigits(QString::number(Preferences::maxFileSize >> 20)));
}

} // namespace qm
