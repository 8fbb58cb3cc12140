#pragma once

#include "platform/core/Date.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace qm {

// What a key of the preferences store holds.
struct PreferenceValue {
    // unknown: the file cannot be read just now and this process holds no value
    // for the key; it may well be there.
    enum class Kind { absent, date, other, unknown };
    Kind kind = Kind::absent;
    qm::Date date;
    // The value as stored, for kind other.
    QJsonValue json;

    bool isDate() const { return kind == Kind::date; }
    std::optional<qm::Date> asDate() const {
        return kind == Kind::date ? std::optional<qm::Date>(date) : std::nullopt;
    }
    std::optional<QString> asString() const {
        return json.isString() ? std::optional<QString>(json.toString()) : std::nullopt;
    }
};

// The user's preferences: one small JSON file, read on every access and
// replaced atomically on every write, so hand edits are seen at once.
//
//   {"startDate": {"date": 1765875600.25}, "lastUpdateCheck": {"date": 1765900000}}
//
// A date is an object with the single number "date": seconds since 1970 UTC,
// written in the shortest form that reads back as the same double. Any other
// value under a key is kept as it is and reported with its JSON value; keys
// this program does not know stay in the file through every write.
//
// Every handle on one file shares the process's view of it: what was last
// read, with this process's changes on top. A file that cannot be read for a
// moment (permissions, I/O errors) is never replaced: reads answer from the
// view, and a change that could not be stored stays in it and is written
// with everything else once the file can be read and written again.
//
// A file whose content is not a JSON object is damaged, as is anything at the
// path that is not a regular file (a FIFO, device or socket, never opened so
// that it could block): it is moved aside (to a name ending in
// ".damaged-<time>") before a write replaces it, so the date it held can still
// be recovered by hand. The same content is set aside once, and only the
// newest few such copies are kept. A file that is damaged, emptied or deleted
// while this process knows values loses none of them: they keep answering
// reads, and the next access writes them back.
//
// A file larger than maxFileSize, or nested deeper than JSON can be read here,
// may well be valid: it is never moved aside or replaced. It is said once on
// stderr (and by tooLarge()), and this process keeps what it knows in memory.
// A file is written back in the form it was read in (compact or indented),
// and never larger than the limit.
class Preferences {
public:
    static constexpr qint64 maxFileSize = qint64{64} << 20;
    // How many ".damaged-*" copies of one file are kept.
    static constexpr int keptDamagedCopies = 3;

    explicit Preferences(QString filePath);
    // A handle that only reads: it sees the file as it is now, shares nothing
    // with the process's other handles, and never writes, not even to put back
    // what the file lost.
    static Preferences readOnly(QString filePath);

    // $XDG_CONFIG_HOME/quillmark/preferences.json (~/.config when unset),
    // looked up anew at each call.
    static Preferences standard();
    static QString standardPath();
    // $XDG_CONFIG_HOME, or ~/.config when it is unset or relative.
    static QString configHome();

    PreferenceValue object(const QString& key) const;
    // Each returns false when the file could not be written; the change then
    // holds for this process and is written at a later access.
    bool setDate(const QString& key, Date date);
    bool setString(const QString& key, const QString& text);
    // Any JSON value, as it is; a date goes through setDate.
    bool setValue(const QString& key, const QJsonValue& value);
    bool remove(const QString& key);

    const QString& path() const { return path_; }
    // The file was found too large or too deeply nested to be read at the last
    // access: it stays as it is, and changes hold for this process only.
    bool tooLarge() const;

private:
    struct View;
    static std::shared_ptr<View> viewOf(const QString& path);
    enum class LoadStatus { missing, loaded, unreadable, damaged, tooLarge };
    LoadStatus load(QJsonObject& out) const;
    LoadStatus reload() const;
    bool save(LoadStatus status) const;
    bool write(const QJsonObject& root) const;
    bool setAsideDamaged() const;

    QString path_;
    std::shared_ptr<View> view_;
    bool readOnly_ = false;
};

} // namespace qm
