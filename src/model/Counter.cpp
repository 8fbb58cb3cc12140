#include "model/Counter.h"

#include "platform/core/Calendar.h"
#include "platform/core/Preferences.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QTextBoundaryFinder>

namespace qm {

CounterCheck Counter::named(const QString& name) {
    // One spelling of each text: "café" typed composed or decomposed is one name.
    const QString trimmed = name.trimmed().normalized(QString::NormalizationForm_C);
    if (trimmed.isEmpty())
        return {std::nullopt,
                QCoreApplication::translate("Counter", "a counter's name cannot be empty")};
    if (trimmed == u"." || trimmed == u".." || trimmed.contains(u'/'))
        return {std::nullopt,
                QCoreApplication::translate(
                    "Counter", "a counter's name cannot be \".\" or \"..\" or hold a \"/\"")};
    const auto codePoints = trimmed.toUcs4();
    for (const char32_t c : codePoints)
        if (QChar::category(c) == QChar::Other_Control || c == 0x2028 || c == 0x2029)
            return {std::nullopt,
                    QCoreApplication::translate(
                        "Counter", "a counter's name cannot hold a control character")};
    // What bytes that were not UTF-8 became on the way in: two such names
    // would be one.
    if (trimmed.contains(QChar::ReplacementCharacter))
        return {std::nullopt, QCoreApplication::translate(
                                  "Counter", "a counter's name must be valid UTF-8 text")};
    // Direction overrides and isolates, zero-width spaces and joiners: a name
    // that reads like another, or turns the title around.
    for (const char32_t c : codePoints)
        if (QChar::category(c) == QChar::Other_Format)
            return {std::nullopt,
                    QCoreApplication::translate(
                        "Counter", "a counter's name cannot hold invisible formatting characters")};
    // Characters as the eye counts them: an emoji with its modifiers is one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype characters = 0;
    while (graphemes.toNextBoundary() > 0)
        ++characters;
    if (characters > longestName)
        return {std::nullopt, QCoreApplication::translate(
                                  "Counter", "a counter's name can have at most %1 characters")
                                  .arg(inLocaleDigits(QString::number(longestName)))};
    // A folder's name is at most 255 bytes.
    if (trimmed.toUtf8().size() > 255)
        return {std::nullopt,
                QCoreApplication::translate("Counter", "a counter's name can take at most %1 bytes")
                    .arg(inLocaleDigits(QStringLiteral("255")))};
    // A name that differs from an existing counter's in case alone is that counter.
    const QDir counters(Preferences::configHome() + QStringLiteral("/quillmark/counters"));
    for (const QString& existing : counters.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (existing != trimmed && existing.toCaseFolded() == trimmed.toCaseFolded())
            return {Counter(existing), {}};
    return {Counter(trimmed), {}};
}

QString Counter::key() const {
    return QString::fromLatin1(
        QCryptographicHash::hash(name_.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QString Counter::preferencesPath() const {
    if (isDefault())
        return Preferences::standardPath();
    return Preferences::configHome() + QStringLiteral("/quillmark/counters/") + name_ +
           QStringLiteral("/preferences.json");
}

QString Counter::instanceName(const QString& identifier) const {
    if (isDefault() || identifier.isEmpty())
        return identifier;
    // A bus name element: letters, digits and "_", never a digit first.
    return identifier + QStringLiteral(".Counter.c") + key();
}

QString Counter::itemId() const {
    return isDefault() ? QStringLiteral("quillmark") : QStringLiteral("quillmark-") + key();
}

QString Counter::autostartFileName() const {
    return isDefault() ? QStringLiteral("quillmark.desktop")
                       : QStringLiteral("quillmark-counter-") + key() + QStringLiteral(".desktop");
}

QStringList Counter::arguments() const {
    return isDefault() ? QStringList() : QStringList{QStringLiteral("--counter"), name_};
}

QString Counter::programName() const {
    return isDefault() ? QStringLiteral("Quillmark") : QStringLiteral("Quillmark (%1)").arg(name_);
}

QString Counter::titled(const QString& text) const {
    if (isDefault())
        return text;
    //: A counter's name, then what it shows: "Work: 12 days"
    return QCoreApplication::translate("Counter", "%1: %2").arg(name_, text);
}

} // namespace qm
