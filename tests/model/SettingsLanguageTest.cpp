/*
 * Checks the texts of Settings in each interface language: the day count, the short bar forms, the
 * breakdown, the since line and the milestones. Two things are set apart throughout: the language,
 * installed through Translations, picks words and plural forms, while the locale variables of the
 * environment pick the number format, the digits and the date format. Tests set the environment
 * and the language first, then build a Counting model whose today is fixed, and read the text
 * while both still hold. Tables of cases drive most tests, and the last ones demand a single set
 * of digits across the lines of one count.
 */
#include "Dates.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "VirtualScheduler.h"
#include "model/Settings.h"
#include "platform/core/Translations.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace qm;
using qm::test::localDate;

namespace {

// The interface in one language for the test's life, English again afterwards.
class Language {
public:
    // The name is a language code such as "de" or "pt_BR".
    explicit Language(const char* name) { Translations::install(QString::fromLatin1(name)); }
    // The installed language outlives the test unless it is put back, and other tests expect
    // English texts.
    ~Language() { Translations::install(QStringLiteral("en")); }
    // A copy would install English again as soon as it was destroyed, in the middle of the test.
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
};

// A model whose today is 16 December 2026 (UTC), started `days` days before it.
struct Counting {
    // The order of the members matters: the config home, the time zone and the clock must stand
    // before settings is built from them, and they are destroyed after it.
    test::TempConfigHome home;
    test::ScopedEnv tz{"TZ", "UTC"};
    VirtualScheduler clock{localDate("UTC", 2026, 12, 16, 15)};
    Settings settings{Settings::Environment{clock, &Preferences::standard}};

    // The start is at 9:00 and now is 15:00, but only the calendar days count. A negative number
    // puts the start after today: -2 gives 18 December 2026.
    void startDaysAgo(std::int64_t days) {
        const QDate day = QDate(2026, 12, 16).addDays(-days);
        settings.setStartDate(localDate("UTC", day.year(), day.month(), day.day(), 9));
    }
    void startOn(int y, int m, int d) { settings.setStartDate(localDate("UTC", y, m, d, 9)); }
};

// A text of a model in `language`, numbers as in the locale `numbers`, started `days` ago.
QString countedIn(const char* language, const char* numbers, std::int64_t days,
                  const std::function<QString(const Settings&)>& text) {
    // Locale and language are in force before the model is built and are undone only after the
    // text has been made, because the locals die after the return value is complete.
    test::ScopedEnv lc("LC_ALL", numbers);
    Language interface(language);
    Counting f;
    f.startDaysAgo(days);
    return text(f.settings);
}

struct TitleCase {
    const char* language;
    const char* numbers; // LC_ALL: the number's format
    std::int64_t days;
    const char* title;
};

class TranslatedTitle : public ::testing::TestWithParam<TitleCase> {};

} // namespace

// The language and the number's locale are separate columns, so a case can mix them, as German
// words with an American "1,234".
TEST_P(TranslatedTitle, TakesTheLanguagesPluralFormAndTheLocalesNumber) {
    const auto& c = GetParam();
    // The pointer to the member function serves as the std::function: it is called on the Settings
    // that countedIn passes.
    EXPECT_EQ(countedIn(c.language, c.numbers, c.days, &Settings::label),
              QString::fromUtf8(c.title));
}

// Arabic's count is isolated (LRI, PDI) after a right-to-left mark, so that it
// stands right of the word also in a bar that lays text out left to right.
#define AR(count, word) "\u200F\u2066" count "\u2069 " word

// Russian goes by the last digits: 21 takes the form of 1, but 111 ends in 11 and takes that of 5,
// and 1234 ends in 4 and takes that of 2. French uses the singular for 0 too, Polish the plural. A
// negative count takes the form of its absolute value, so -22 reads like 22. In Arabic 103 goes by
// its last two digits, 03, and so counts as a few.
INSTANTIATE_TEST_SUITE_P(
    Languages, TranslatedTitle,
    ::testing::Values(
        TitleCase{"en", "en_US.UTF-8", 1, "1 day"}, TitleCase{"en", "en_US.UTF-8", 0, "0 days"},
        TitleCase{"en", "en_US.UTF-8", -1, "-1 day"}, TitleCase{"en", "en_US.UTF-8", -2, "-2 days"},
        TitleCase{"en", "en_US.UTF-8", 1234, "1,234 days"},
        TitleCase{"de", "de_DE.UTF-8", 1, "1 Tag"}, TitleCase{"de", "de_DE.UTF-8", 0, "0 Tage"},
        TitleCase{"de", "de_DE.UTF-8", 12345, "12.345 Tage"},
        // Numbers keep following their own locale.
        TitleCase{"de", "en_US.UTF-8", 1234, "1,234 Tage"},
        TitleCase{"fr", "fr_FR.UTF-8", 0, "0 jour"}, TitleCase{"fr", "fr_FR.UTF-8", 1, "1 jour"},
        TitleCase{"fr", "fr_FR.UTF-8", 2, "2 jours"}, TitleCase{"fr", "fr_FR.UTF-8", -1, "-1 jour"},
        TitleCase{"ru", "ru_RU.UTF-8", 1, "1 день"}, TitleCase{"ru", "ru_RU.UTF-8", 2, "2 дня"},
        TitleCase{"ru", "ru_RU.UTF-8", 5, "5 дней"}, TitleCase{"ru", "ru_RU.UTF-8", 11, "11 дней"},
        TitleCase{"ru", "ru_RU.UTF-8", 21, "21 день"},
        TitleCase{"ru", "ru_RU.UTF-8", 111, "111 дней"},
        TitleCase{"ru", "ru_RU.UTF-8", 0, "0 дней"}, TitleCase{"ru", "ru_RU.UTF-8", -1, "-1 день"},
        TitleCase{"ru", "ru_RU.UTF-8", -22, "-22 дня"},
        TitleCase{"ru", "ru_RU.UTF-8", 1234, "1\u00A0234 дня"},
        TitleCase{"pl", "pl_PL.UTF-8", 1, "1 dzień"}, TitleCase{"pl", "pl_PL.UTF-8", 2, "2 dni"},
        TitleCase{"pl", "pl_PL.UTF-8", 5, "5 dni"}, TitleCase{"pl", "pl_PL.UTF-8", 0, "0 dni"},
        TitleCase{"pl", "pl_PL.UTF-8", -1, "-1 dzień"}, TitleCase{"es", "es_ES.UTF-8", 1, "1 día"},
        TitleCase{"es", "es_ES.UTF-8", 0, "0 días"}, TitleCase{"pt_BR", "pt_BR.UTF-8", 1, "1 dia"},
        TitleCase{"pt_BR", "pt_BR.UTF-8", 2, "2 dias"}, TitleCase{"ja", "ja_JP.UTF-8", 1, "1日"},
        TitleCase{"ja", "ja_JP.UTF-8", 0, "0日"}, TitleCase{"ja", "ja_JP.UTF-8", -3, "-3日"},
        TitleCase{"ja", "ja_JP.UTF-8", 1234, "1,234日"},
        TitleCase{"zh_CN", "zh_CN.UTF-8", 1, "1 天"},
        TitleCase{"zh_CN", "zh_CN.UTF-8", 12, "12 天"},
        // Arabic's six forms: none, one, two, a few (3-10), many (11-99), and the rest.
        TitleCase{"ar", "en_US.UTF-8", 0, AR("0", "يوم")},
        TitleCase{"ar", "en_US.UTF-8", 1, AR("1", "يوم")},
        TitleCase{"ar", "en_US.UTF-8", 2, AR("2", "يومان")},
        TitleCase{"ar", "en_US.UTF-8", 3, AR("3", "أيام")},
        TitleCase{"ar", "en_US.UTF-8", 10, AR("10", "أيام")},
        TitleCase{"ar", "en_US.UTF-8", 11, AR("11", "يومًا")},
        TitleCase{"ar", "en_US.UTF-8", 99, AR("99", "يومًا")},
        TitleCase{"ar", "en_US.UTF-8", 100, AR("100", "يوم")},
        TitleCase{"ar", "en_US.UTF-8", 103, AR("103", "أيام")},
        TitleCase{"ar", "en_US.UTF-8", -2, AR("-2", "يومان")},
        // With its own digits where the locale writes them.
        TitleCase{"ar", "ar_EG.UTF-8", 12, AR("١٢", "يومًا")}));

namespace {

// One bar text: the form, the count and the exact string, including any narrow no-break space or
// right-to-left mark.
struct BarCase {
    const char* language;
    const char* numbers; // LC_ALL
    std::int64_t days;
    Settings::BarForm form;
    const char* title;
};

class BarForms : public ::testing::TestWithParam<BarCase> {};

// Short names for the table below; the form days needs none, as it has no case here.
constexpr auto weeks = Settings::BarForm::weeksAndDays;
constexpr auto ymd = Settings::BarForm::yearsMonthsDays;

} // namespace

TEST_P(BarForms, WriteTheLanguagesOwnShortUnitsWithTheLocalesNumbers) {
    const auto& c = GetParam();
    // countedIn passes only the model, so the lambda carries the form along. It holds c by
    // reference, which is fine as it is called before the test ends.
    const auto inForm = [&c](const Settings& s) { return s.barLabel(c.form); };
    EXPECT_EQ(countedIn(c.language, c.numbers, c.days, inForm), QString::fromUtf8(c.title));
}

// 10,000 days are 1,428 weeks (9,996 days) and 4 days. Counted by the calendar they start on 31
// July 1999: 27 years lead to 31 July 2026, 4 months to 30 November, the last day of that month,
// and 16 days to 16 December. Parts that are zero are left out, as in "1 wk" for 7, but a count of
// 0 still shows its days. A start after today falls back to the plain count in both forms, "-3
// days".
INSTANTIATE_TEST_SUITE_P(
    Languages, BarForms,
    ::testing::Values(BarCase{"en", "en_US.UTF-8", 12, weeks, "1 wk, 5 days"},
                      BarCase{"en", "en_US.UTF-8", 12, ymd, "12d"},
                      BarCase{"en", "en_US.UTF-8", 0, weeks, "0 days"},
                      BarCase{"en", "en_US.UTF-8", 0, ymd, "0d"},
                      BarCase{"en", "en_US.UTF-8", 1, weeks, "1 day"},
                      BarCase{"en", "en_US.UTF-8", 7, weeks, "1 wk"},
                      BarCase{"en", "en_US.UTF-8", 14, weeks, "2 wks"},
                      BarCase{"en", "en_US.UTF-8", 400, ymd, "1y 1m 5d"},
                      BarCase{"en", "en_US.UTF-8", 10000, weeks, "1,428 wks, 4 days"},
                      BarCase{"en", "en_US.UTF-8", 10000, ymd, "27y 4m 16d"},
                      BarCase{"en", "en_US.UTF-8", -3, weeks, "-3 days"},
                      BarCase{"en", "en_US.UTF-8", -3, ymd, "-3 days"},
                      BarCase{"de", "de_DE.UTF-8", 12, weeks, "1 Wo., 5 Tg."},
                      BarCase{"de", "de_DE.UTF-8", 400, ymd, "1 J, 1 M und 5 T"},
                      BarCase{"de", "de_DE.UTF-8", 10000, weeks, "1.428 Wo., 4 Tg."},
                      BarCase{"fr", "fr_FR.UTF-8", 12, weeks, "1\u202Fsem. et 5\u202Fj"},
                      BarCase{"fr", "fr_FR.UTF-8", 400, ymd, "1a 1m. 5j"},
                      BarCase{"es", "es_ES.UTF-8", 12, weeks, "1 sem. y 5 d"},
                      BarCase{"es", "es_ES.UTF-8", 400, ymd, "1a 1m 5d"},
                      BarCase{"pt_BR", "pt_BR.UTF-8", 12, weeks, "1 sem. e 5 dias"},
                      BarCase{"pt_BR", "pt_BR.UTF-8", 400, ymd, "1 ano 1 mês 5 dias"},
                      BarCase{"ru", "ru_RU.UTF-8", 12, weeks, "1 нед. 5 дн."},
                      BarCase{"ru", "ru_RU.UTF-8", 35, weeks, "5 нед."},
                      BarCase{"ru", "ru_RU.UTF-8", 400, ymd, "1 г. 1 м. 5 д."},
                      BarCase{"pl", "pl_PL.UTF-8", 7, weeks, "1 tydz."},
                      BarCase{"pl", "pl_PL.UTF-8", 400, ymd, "1 r., 1 m-c i 5 d."},
                      BarCase{"ja", "ja_JP.UTF-8", 12, weeks, "1 週間 5 日"},
                      BarCase{"ja", "ja_JP.UTF-8", 400, ymd, "1y1m5d"},
                      BarCase{"zh_CN", "zh_CN.UTF-8", 12, weeks, "1周5天"},
                      BarCase{"zh_CN", "zh_CN.UTF-8", 400, ymd, "1年1个月5天"},
                      BarCase{"ar", "en_US.UTF-8", 12, weeks, "\u200Fأسبوع و5 أيام"},
                      BarCase{"ar", "en_US.UTF-8", 400, ymd, "\u200F1 سنة وشهر و5 ي"},
                      BarCase{"ar", "ar_EG.UTF-8", 12, weeks, "\u200Fأسبوع و٥ أيام"},
                      BarCase{"ar", "ar_EG.UTF-8", 400, ymd, "\u200F١ سنة وشهر و٥ ي"}));

// A plain test may share the name with the parameterised suite, whose instances run under the
// prefix "Languages/".
TEST(TranslatedTitle, WithoutAStartDateAsksForOneInTheLanguage) {
    Language language("ru");
    Counting f;
    EXPECT_EQ(f.settings.label(), QStringLiteral("Задать дату начала"));
    // Without a date there is nothing to describe: these two are empty, and only the label asks
    // for one.
    EXPECT_EQ(f.settings.sinceText(), QString());
    EXPECT_EQ(f.settings.breakdown(), QString());
}

namespace {

// SettingsTest.cpp has another struct of this name with other fields, at global scope. The unnamed
// namespace keeps the two types apart if both files are linked into one program.
struct BreakdownCase {
    const char* language;
    int y, m, d; // start date; today is 16 December 2026
    const char* text;
};

class TranslatedBreakdown : public ::testing::TestWithParam<BreakdownCase> {};

} // namespace

// The locale is left as it is, since these numbers are too small for a thousands separator.
TEST_P(TranslatedBreakdown, NamesEachUnitInItsPluralForm) {
    const auto& c = GetParam();
    Language language(c.language);
    Counting f;
    f.startOn(c.y, c.m, c.d);
    EXPECT_EQ(f.settings.breakdown(), QString::fromUtf8(c.text));
}

// Years are taken off first, then months, then weeks. From 8 November 2025 one year leads to 8
// November 2026 and one month to 8 December; the 8 days left are 1 week and 1 day. From 2
// September 2024 it is 2 years, 3 months and 14 days, so 2 weeks and no days part. Each unit picks
// its own plural form, as in "5 лет, 5 месяцев, 5 дней".
INSTANTIATE_TEST_SUITE_P(
    Languages, TranslatedBreakdown,
    ::testing::Values(BreakdownCase{"ru", 2026, 12, 16, "0 дней"},
                      BreakdownCase{"ru", 2025, 11, 8, "1 год, 1 месяц, 1 неделя, 1 день"},
                      BreakdownCase{"ru", 2024, 9, 2, "2 года, 3 месяца, 2 недели"},
                      BreakdownCase{"ru", 2021, 7, 11, "5 лет, 5 месяцев, 5 дней"},
                      BreakdownCase{"pl", 2024, 9, 2, "2 lata, 3 miesiące, 2 tygodnie"},
                      BreakdownCase{"pl", 2021, 7, 11, "5 lat, 5 miesięcy, 5 dni"},
                      BreakdownCase{"pl", 2025, 11, 8, "1 rok, 1 miesiąc, 1 tydzień, 1 dzień"},
                      BreakdownCase{"ja", 2024, 9, 2, "2年 3か月 2週間"},
                      BreakdownCase{"ja", 2026, 12, 16, "0日"},
                      BreakdownCase{"ar", 2024, 9, 2, "2 سنتان، 3 أشهر، 2 أسبوعان"},
                      BreakdownCase{"ar", 2026, 12, 16, "0 يوم"},
                      // A start date after today: the span has no sign.
                      BreakdownCase{"ru", 2026, 12, 18, "2 дня"}));

TEST(TranslatedSinceText, PutsTheLocalesLongDateIntoTheLanguagesPhrase) {
    // The date's wording comes from this locale and only the "с" from the language, so both have
    // to be Russian here. The expected text has a narrow no-break space before "г.", which looks
    // like a plain space.
    test::ScopedEnv lc("LC_ALL", "ru_RU.UTF-8");
    Language language("ru");
    Counting f;
    f.startOn(2026, 12, 4);
    EXPECT_EQ(f.settings.sinceText(), QStringLiteral("с 4 декабря 2026\u202Fг."));
}

TEST(TranslatedMilestones, SayTheMilestoneAndTheNextOneInTheLanguage) {
    struct Case {
        const char* language;
        const char* numbers; // LC_ALL
        Milestone milestone;
        const char* today;
    };
    // A milestone with years is told in years and its days are not shown: {731, 2} says "2 года".
    // With 0 years the days are told, with the separator of the locale.
    const Case told[] = {
        {"en", "en_US.UTF-8", {1000, 0}, "1,000 days today"},
        {"en", "en_US.UTF-8", {365, 1}, "1 year today"},
        {"de", "de_DE.UTF-8", {1000, 0}, "Heute: 1.000 Tage"},
        {"de", "de_DE.UTF-8", {365, 1}, "Heute: 1 Jahr"},
        {"ru", "ru_RU.UTF-8", {100, 0}, "Сегодня 100 дней"},
        {"ru", "ru_RU.UTF-8", {731, 2}, "Сегодня 2 года"},
        {"ru", "ru_RU.UTF-8", {1826, 5}, "Сегодня 5 лет"},
        {"ar", "en_US.UTF-8", {100, 0}, "اليوم " AR("100", "يوم")},
        {"ar", "en_US.UTF-8", {1096, 3}, "اليوم 3 سنوات"},
    };
    for (const auto& c : told) {
        test::ScopedEnv lc("LC_ALL", c.numbers);
        Language interface(c.language);
        EXPECT_EQ(Settings::milestoneText(c.milestone), QString::fromUtf8(c.today)) << c.language;
    }

    // From 88 days the next milestone is 100, 12 days off. From 362 it is the first anniversary:
    // the start is 19 December 2025, no 29 February lies between, so the year is up at 365, in 3
    // days. Each text has two numbers, and each takes its own plural form.
    const auto next = [](const Settings& s) { return s.nextMilestoneText(); };
    EXPECT_EQ(countedIn("en", "en_US.UTF-8", 88, next),
              QStringLiteral("Next: 100 days, in 12 days"));
    EXPECT_EQ(countedIn("de", "de_DE.UTF-8", 88, next),
              QStringLiteral("Nächster Meilenstein: 100 Tage, noch 12 Tage"));
    EXPECT_EQ(countedIn("ru", "ru_RU.UTF-8", 362, next),
              QStringLiteral("Следующая дата: 1 год, через 3 дня"));
    EXPECT_EQ(countedIn("ar", "en_US.UTF-8", 88, next),
              QString::fromUtf8("المحطة التالية: " AR("100", "يوم") "، بعد " AR("12", "يومًا")));
}

namespace {

// The zero of each set of decimal digits `text` writes its numbers in: '0' for
// Latin, U+0660 for Arabic-Indic.
std::set<char32_t> digitSets(const QString& text) {
    // A digit's code point less its value is the zero of its set: U+0663 less 3 is U+0660. Two
    // sets mixed in one text leave two zeros here, and a text without digits leaves none.
    std::set<char32_t> zeros;
    // Whole code points, so that a digit beyond the first 65,536 is not split into two surrogates.
    for (const char32_t c : text.toUcs4())
        if (QChar::isDigit(c))
            zeros.insert(c - static_cast<char32_t>(QChar::digitValue(c)));
    return zeros;
}

// The language, the two locales and the set of digits that must come out of them.
struct DigitsCase {
    const char* language;
    const char* locale;  // LANG: dates and everything else
    const char* numbers; // LC_NUMERIC: the count's number
    char32_t zero;       // of the digits the count is written in
};

class OneSetOfDigits : public ::testing::TestWithParam<DigitsCase> {};

} // namespace

TEST_P(OneSetOfDigits, OnEveryLineOfTheCount) {
    const auto& c = GetParam();
    // LC_ALL outranks both LANG and LC_NUMERIC, so a value left over from the caller's environment
    // would hide the two set below.
    const test::ScopedEnv all("LC_ALL", "");
    const test::ScopedEnv lang("LANG", c.locale);
    const test::ScopedEnv numbers("LC_NUMERIC", c.numbers);
    const Language interface(c.language);
    Counting f;
    // 400 is a round count, so there is a milestone today, and it is also 1 year, 1 month and 5
    // days, so that the lines below have numbers to write.
    f.startDaysAgo(400);
    const auto today = f.settings.milestoneToday();
    // Ends the test here, since today is dereferenced in the table of lines.
    ASSERT_TRUE(today);
    const std::pair<const char*, QString> lines[] = {
        {"label", f.settings.label()},
        {"weeks and days", f.settings.barLabel(Settings::BarForm::weeksAndDays)},
        {"years, months and days", f.settings.barLabel(Settings::BarForm::yearsMonthsDays)},
        {"breakdown", f.settings.breakdown()},
        {"since", f.settings.sinceText()},
        {"milestone", Settings::milestoneText(*today)},
        {"anniversary", Settings::milestoneText({365, 1})},
        {"next milestone", f.settings.nextMilestoneText()},
    };
    // Equality with a set of one asks for two things: the line has digits at all, and they are of
    // the expected set. The since line is the one to watch, because its day and year come with a
    // formatted date.
    for (const auto& [name, text] : lines)
        EXPECT_EQ(digitSets(text), std::set<char32_t>{c.zero}) << name << ": " << text;
}

// Where LANG and LC_NUMERIC differ, LC_NUMERIC decides for the dates as well: Arabic with en_US
// numbers writes Latin digits on each line, and English with ar_EG numbers writes Arabic-Indic
// ones. The interface language has no say in it, as the English cases with Persian, Bengali and
// Devanagari digits show.
INSTANTIATE_TEST_SUITE_P(
    Locales, OneSetOfDigits,
    ::testing::Values(DigitsCase{"en", "en_US.UTF-8", "en_US.UTF-8", U'0'},
                      DigitsCase{"de", "de_DE.UTF-8", "de_DE.UTF-8", U'0'},
                      DigitsCase{"es", "es_ES.UTF-8", "es_ES.UTF-8", U'0'},
                      DigitsCase{"fr", "fr_FR.UTF-8", "fr_FR.UTF-8", U'0'},
                      DigitsCase{"ja", "ja_JP.UTF-8", "ja_JP.UTF-8", U'0'},
                      DigitsCase{"pl", "pl_PL.UTF-8", "pl_PL.UTF-8", U'0'},
                      DigitsCase{"pt_BR", "pt_BR.UTF-8", "pt_BR.UTF-8", U'0'},
                      DigitsCase{"ru", "ru_RU.UTF-8", "ru_RU.UTF-8", U'0'},
                      DigitsCase{"zh_CN", "zh_CN.UTF-8", "zh_CN.UTF-8", U'0'},
                      DigitsCase{"ar", "ar_EG.UTF-8", "ar_EG.UTF-8", U'\u0660'},
                      // Arabic where the number format is Latin, and back.
                      DigitsCase{"ar", "ar_EG.UTF-8", "en_US.UTF-8", U'0'},
                      DigitsCase{"en", "en_US.UTF-8", "ar_EG.UTF-8", U'\u0660'},
                      // Locales with digits of their own, in the English interface.
                      DigitsCase{"en", "fa_IR.UTF-8", "fa_IR.UTF-8", U'\u06F0'},
                      DigitsCase{"en", "bn_BD.UTF-8", "bn_BD.UTF-8", U'\u09E6'},
                      DigitsCase{"en", "mr_IN.UTF-8", "mr_IN.UTF-8", U'\u0966'},
                      DigitsCase{"en", "ne_NP.UTF-8", "ne_NP.UTF-8", U'\u0966'},
                      // Hindi's numbers are Latin by default.
                      DigitsCase{"en", "hi_IN.UTF-8", "hi_IN.UTF-8", U'0'},
                      DigitsCase{"ar", "fa_IR.UTF-8", "ar_EG.UTF-8", U'\u0660'}));

// The suite above checks only which digits are used; here the whole texts are compared.
TEST(OneSetOfDigits, ArabicWritesTheBreakdownAndTheYearsInItsOwnDigits) {
    const test::ScopedEnv lc("LC_ALL", "ar_EG.UTF-8");
    const Language interface("ar");
    Counting f;
    f.startDaysAgo(400);
    EXPECT_EQ(f.settings.breakdown(), QString::fromUtf8("١ سنة، ١ شهر، ٥ أيام"));
    EXPECT_EQ(Settings::milestoneText({1096, 3}), QString::fromUtf8("اليوم ٣ سنوات"));
    // After 400 the next milestone is 500, which is 100 days away, well before the second
    // anniversary.
    EXPECT_EQ(f.settings.nextMilestoneText(),
              QString::fromUtf8("المحطة التالية: " AR("٥٠٠", "يوم") "، بعد " AR("١٠٠", "يوم")));
}
