#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

struct CounterCheck;

// Which count this process keeps: the default one, or one the user named
// (`--counter NAME`). Each named counter has its own preferences file, tray
// item, instance name and login entry, all derived from its name.
class Counter {
public:
    // Longest name, in characters as the eye counts them (graphemes).
    static constexpr qsizetype longestName = 64;

    // The default counter: today's file and names.
    Counter() = default;

    // A counter for `name`, with spaces around it dropped, in Unicode's
    // composed form (NFC). Refused: an empty name, "." and "..", a "/", a
    // control or invisible formatting character, text that was not UTF-8, more
    // than 64 characters as the eye counts them or 255 bytes. A name that
    // differs from an existing counter's in case alone gives that counter.
    static CounterCheck named(const QString& name);

    bool isDefault() const { return name_.isEmpty(); }
    // Empty for the default counter.
    const QString& name() const { return name_; }

    // $XDG_CONFIG_HOME/quillmark/preferences.json, or
    // $XDG_CONFIG_HOME/quillmark/counters/NAME/preferences.json; looked up anew.
    QString preferencesPath() const;
    // The bus name that makes this counter's process the one instance of it.
    QString instanceName(const QString& identifier) const;
    // The tray item's Id.
    QString itemId() const;
    // The file name of its login entry in the autostart folder.
    QString autostartFileName() const;
    // What starts this counter, after the program's path.
    QStringList arguments() const;
    // The program's name as this counter's windows and login entry carry it:
    // "Quillmark", or "Quillmark (Work)".
    QString programName() const;
    // `text` as it names this counter: "Work: 12 days"; the default's is `text`.
    QString titled(const QString& text) const;

private:
    explicit Counter(QString name) : name_(std::move(name)) {}
    // A short, stable form of the name made only of letters and digits.
    QString key() const;

    QString name_;
};

// A name as checked for a counter: the counter, or why the name was refused.
struct CounterCheck {
    std::optional<Counter> counter;
    // In the user's language.
    QString error;
};

} // namespace qm
