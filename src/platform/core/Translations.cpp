/*
 * Turns the environment's locale variables into an interface language and keeps its catalogues
 * loaded in one process-wide set of translators. install() without arguments feeds
 * requestedLanguages() to choose(), which picks from shipped(), and passes the result to the other
 * install(). That one swaps the translators and records the language that current() returns. An
 * application object must exist before install(), because translators are registered with it.
 */
#include "platform/core/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qm {
namespace {

const QString catalogueFolder = QStringLiteral(":/i18n");
const QString cataloguePrefix = QStringLiteral("quillmark_");
const QString english = QStringLiteral("en");

// A variable set to nothing counts as unset, so an empty LC_ALL falls through to LC_MESSAGES.
QString firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (const QString value = qEnvironmentVariable(name); !value.isEmpty())
            return value;
    return {};
}

// The catalogues in use, kept for the life of the process.
struct Installed {
    QTranslator english;
    QTranslator chosen;
    QTranslator qt;
    QString language = QStringLiteral("en");
};

Installed& installed() {
    static Installed translators;
    return translators;
}

// Qt's own texts (context menus, the calendar's buttons), where the system has them.
bool loadQtTexts(QTranslator& translator, const QString& language) {
    // For "de_AT" this tries qtbase_de_AT, then qtbase_de. On false the translator holds nothing
    // worth installing.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& name : Translations::candidates(language))
        if (translator.load(QStringLiteral("qtbase_") + name, folder))
            return true;
    return false;
}

} // namespace

QStringList Translations::candidates(const QString& localeName) {
    QString name = localeName;
    QString modifier;
    // The modifier is cut off before the codeset, since it comes last: "sr_RS.UTF-8@latin" first
    // leaves "sr_RS.UTF-8" and "@latin", then "sr_RS".
    if (const qsizetype at = name.indexOf(u'@'); at >= 0) {
        modifier = name.sliced(at);
        name.truncate(at);
    }
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return {};
    QStringList names;
    const qsizetype underscore = name.indexOf(u'_');
    const QString language = underscore >= 0 ? name.first(underscore) : name;
    // Without a territory the name and the language are the same text, so "de" is listed once.
    if (underscore >= 0) {
        if (!modifier.isEmpty())
            names << name + modifier;
        names << name;
    }
    if (!modifier.isEmpty())
        names << language + modifier;
    names << language;
    return names;
}

QStringList Translations::requestedLanguages() {
    const QString messages = firstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    // Like gettext, which reads LANGUAGE only when the messages locale is not "C".
    if (messages.isEmpty() || messages == u"C" || messages == u"POSIX")
        return {};
    const QString priority = qEnvironmentVariable("LANGUAGE");
    // A LANGUAGE list replaces the messages locale rather than adding to it.
    const QStringList wanted =
        priority.isEmpty() ? QStringList{messages} : priority.split(u':', Qt::SkipEmptyParts);
    QStringList languages;
    // A repeated name keeps its first, most wanted place: "de_AT:de:fr" gives de_AT, de, fr.
    for (const QString& entry : wanted)
        for (const QString& name : candidates(entry))
            if (!languages.contains(name))
                languages << name;
    return languages;
}

QStringList Translations::shipped() {
    QStringList languages;
    // Matched by hand: a name filter would compile a regular expression at every start.
    const QString suffix = QStringLiteral(".qm");
    const QStringList files = QDir(catalogueFolder).entryList(QDir::Files, QDir::Name);
    // The strict size test rejects "quillmark_.qm", which would yield an empty language.
    // "quillmark_de.qm" has 15 characters against 13 for prefix and suffix, which leaves "de".
    for (const QString& file : files)
        if (file.size() > cataloguePrefix.size() + suffix.size() &&
            file.startsWith(cataloguePrefix) && file.endsWith(suffix))
            languages << file.sliced(cataloguePrefix.size()).chopped(suffix.size());
    return languages;
}

QString Translations::choose(const QStringList& requested) {
    const QStringList available = shipped();
    // The user's order decides, not the folder's.
    for (const QString& language : requested)
        if (available.contains(language))
            return language;
    return english;
}

QString Translations::install() {
    return install(choose(requestedLanguages()));
}

QString Translations::install(const QString& language) {
    Installed& t = installed();
    // All three come out before any is loaded again, so a repeated call rebuilds the lookup order
    // from nothing. Removing one that was never installed does no harm.
    for (QTranslator* translator : {&t.english, &t.chosen, &t.qt})
        QCoreApplication::removeTranslator(translator);

    // The later a catalogue is installed, the earlier it is asked.
    if (t.english.load(cataloguePrefix + english, catalogueFolder))
        QCoreApplication::installTranslator(&t.english);
    const bool chosen =
        language != english && t.chosen.load(cataloguePrefix + language, catalogueFolder);
    // Qt's texts go in before the chosen catalogue, so lookups ask the chosen one, then Qt's, then
    // English. If the chosen catalogue did not load, Qt's texts stay out too, which avoids a mixed
    // interface.
    if (chosen) {
        if (loadQtTexts(t.qt, language))
            QCoreApplication::installTranslator(&t.qt);
        QCoreApplication::installTranslator(&t.chosen);
    }

    // The catalogue tells the direction its language is written in, under the key Qt reads.
    const QString direction = QCoreApplication::translate(
        "QGuiApplication", "QT_LAYOUT_DIRECTION",
        "Translate this string to the string 'LTR' in left-to-right languages or to 'RTL' in "
        "right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.");
    // Only a graphical application lays anything out (the command line has none).
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(direction == u"RTL" ? Qt::RightToLeft
                                                                : Qt::LeftToRight);
    // The result can differ from the argument: a language whose catalogue failed to load is
    // recorded as "en".
    t.language = chosen ? language : english;
    return t.language;
}

QString Translations::current() {
    return installed().language;
}

} // namespace qm
