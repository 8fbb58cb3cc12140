/*
 * Checks how the interface language is chosen and what installing it changes. The table-driven
 * test sets four environment variables, turns them into a list of requested languages and lets the
 * chooser pick one that is shipped. The other tests compare the list of shipped languages, then
 * install several in a row and look at the layout direction and at translated texts. Installation
 * acts on the whole application, so the steps of that test depend on their order.
 */
#include "platform/core/Translations.h"

#include "TempDir.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace qm;

namespace {

struct LanguageCase {
    const char* language; // LANGUAGE
    const char* all;      // LC_ALL
    const char* messages; // LC_MESSAGES
    const char* lang;     // LANG
    const char* chosen;
};

class InterfaceLanguage : public ::testing::TestWithParam<LanguageCase> {};

} // namespace

TEST_P(InterfaceLanguage, IsTakenFromTheEnvironmentAsGettextDoes) {
    const auto& c = GetParam();
    // All four variables are set in every case, empty ones included, so the developer's own locale
    // cannot leak into the result.
    test::ScopedEnv a("LANGUAGE", c.language), b("LC_ALL", c.all), m("LC_MESSAGES", c.messages),
        l("LANG", c.lang);
    EXPECT_EQ(Translations::choose(Translations::requestedLanguages()),
              QString::fromLatin1(c.chosen));
}

// The first three rows show that LC_ALL beats LC_MESSAGES, which beats LANG. A full name is tried
// before its language alone: pt_BR is shipped and stays, while de_AT becomes de once codeset and
// modifier are dropped. In "pt_PT:pl_PL" neither pt_PT nor pt is shipped, so pl_PL is next and
// gives pl. C.UTF-8 does not count as C, so LANGUAGE is still heard there.
INSTANTIATE_TEST_SUITE_P(
    Environments, InterfaceLanguage,
    ::testing::Values(LanguageCase{"", "", "", "de_DE.UTF-8", "de"},
                      LanguageCase{"", "", "ru_RU.UTF-8", "de_DE.UTF-8", "ru"},
                      LanguageCase{"", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8", "fr"},
                      LanguageCase{"", "", "", "pt_BR.UTF-8", "pt_BR"},
                      LanguageCase{"", "", "", "zh_CN.UTF-8", "zh_CN"},
                      LanguageCase{"", "", "", "ar_EG.UTF-8", "ar"},
                      LanguageCase{"", "", "", "de_AT.UTF-8@euro", "de"},
                      // LANGUAGE is a list by priority; the first language shipped wins.
                      LanguageCase{"it:pt_BR:de", "", "", "en_US.UTF-8", "pt_BR"},
                      LanguageCase{"pt_PT:pl_PL", "", "", "en_US.UTF-8", "pl"},
                      LanguageCase{"sr@latin:ja", "", "", "sr_RS.UTF-8@latin", "ja"},
                      LanguageCase{"en:de", "", "", "de_DE.UTF-8", "en"},
                      LanguageCase{"it:es", "", "", "fr_FR.UTF-8", "es"},
                      // LANGUAGE alone decides: a list without a shipped language is English.
                      LanguageCase{"it:nl", "", "", "de_DE.UTF-8", "en"},
                      // Ignored, as by gettext, where the messages locale is C or unset.
                      LanguageCase{"de", "C", "", "fr_FR.UTF-8", "en"},
                      LanguageCase{"de", "", "POSIX", "fr_FR.UTF-8", "en"},
                      LanguageCase{"de", "", "", "", "en"},
                      LanguageCase{"de", "", "", "C.UTF-8", "de"},
                      LanguageCase{"", "", "", "it_IT.UTF-8", "en"},
                      LanguageCase{"", "", "", "", "en"}));

TEST(Translations, ShipsEnglishAndNineOtherLanguages) {
    QStringList shipped = Translations::shipped();
    // Sorted so that the comparison does not depend on the order in which the languages are
    // listed.
    shipped.sort();
    EXPECT_EQ(shipped,
              (QStringList{QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("en"),
                           QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("ja"),
                           QStringLiteral("pl"), QStringLiteral("pt_BR"), QStringLiteral("ru"),
                           QStringLiteral("zh_CN")}));
}

TEST(Translations, ARightToLeftLanguageMirrorsTheLayoutAndAnUnknownOneFallsBackToEnglish) {
    // install returns the language really put in place, which can differ from the one asked for,
    // as with "it" below.
    EXPECT_EQ(Translations::install(QStringLiteral("ar")), QStringLiteral("ar"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(QCoreApplication::translate("qm::WelcomeView", "Start counting"),
              QStringLiteral("بدء العد"));

    // Installed over Arabic, so this also shows that the earlier texts and the mirrored layout are
    // given up.
    EXPECT_EQ(Translations::install(QStringLiteral("de")), QStringLiteral("de"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QCoreApplication::translate("qm::WelcomeView", "Start counting"),
              QStringLiteral("Zählung starten"));

    // A language without a catalogue reads in English, plural forms included.
    EXPECT_EQ(Translations::install(QStringLiteral("it")), QStringLiteral("en"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QCoreApplication::translate("qm::WelcomeView", "Start counting"),
              QStringLiteral("Start counting"));
    // Without an English catalogue Qt would only fill in the number and return "1 day(s)". Getting
    // "1 day" shows that English has plural forms loaded too.
    EXPECT_EQ(QCoreApplication::translate("Settings", "%n day(s)", nullptr, 1),
              QStringLiteral("1 day"));
}
