#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// The interface language, chosen from the environment as gettext does, and the
// catalogues that speak it. Numbers and dates do not follow it: they keep
// LC_NUMERIC and LC_TIME (see Locale).
class Translations final {
public:
    // Languages the user asks for, most wanted first, each with its fallbacks
    // ("de_AT", "de"): LANGUAGE's list unless the messages locale (LC_ALL,
    // LC_MESSAGES, LANG) is C or POSIX, then that locale itself.
    static QStringList requestedLanguages();
    // The locale names a gettext-style name stands for, most specific first:
    // "pt_BR.UTF-8@x" gives "pt_BR@x", "pt_BR", "pt@x", "pt".
    static QStringList candidates(const QString& localeName);
    // The languages the program ships catalogues for, English among them.
    static QStringList shipped();
    // The first requested language with a catalogue; "en" when there is none.
    static QString choose(const QStringList& requested);

    // Installs English beneath the chosen language (so a text a catalogue lacks
    // reads in English) and Qt's own texts, then lays the application out in the
    // language's direction. Replaces what an earlier call installed. Returns the
    // language chosen.
    static QString install();
    static QString install(const QString& language);
    // The language the last install() chose; "en" before any.
    static QString current();
};

} // namespace qm
