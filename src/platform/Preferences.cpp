/*
 * Keeps preferences as one JSON object in a file, with a date stored as an object whose single
 * "date" member holds seconds since 1970. Nothing is cached: each read loads the file again, and a
 * change loads the whole object, alters one key and writes everything back, so the other keys of a
 * readable file survive. load() tells a missing file from a damaged one because the writing
 * methods treat them differently.
 */
#include "Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>
#include <cmath>

namespace qm {
namespace {

constexpr qint64 maxFileSize = 1 << 20;

std::optional<Date> dateFrom(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // An object with further members beside "date" is not taken for a date; object() reports it as
    // Other.
    if (o.size() != 1 || !o.contains(QStringLiteral("date")))
        return std::nullopt;
    const QJsonValue seconds = o.value(QStringLiteral("date"));
    if (!seconds.isDouble() || !std::isfinite(seconds.toDouble()))
        return std::nullopt;
    return Date(seconds.toDouble());
}

} // namespace

Preferences::Preferences(QString filePath) : path_(std::move(filePath)) {}

QString Preferences::standardPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/quillmark/preferences.json");
}

Preferences Preferences::standard() {
    return Preferences(standardPath());
}

Preferences::LoadStatus Preferences::load(QJsonObject& out) const {
    QFile file(path_);
    if (!file.exists())
        return LoadStatus::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return LoadStatus::Damaged;
    // One byte over the limit is asked for, so a file of exactly 1048576 bytes still loads and a
    // larger one is noticed without reading it whole.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize || file.error() != QFileDevice::NoError)
        return LoadStatus::Damaged;
    // A blank file counts as an object without keys. The JSON parser would reject it, and
    // setDate() would then set it aside as damaged.
    if (bytes.trimmed().isEmpty())
        return LoadStatus::Loaded;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return LoadStatus::Damaged;
    out = doc.object();
    return LoadStatus::Loaded;
}

PreferenceValue Preferences::object(const QString& key) const {
    QJsonObject root;
    // A missing file, a damaged one and an absent key all give the same default value, so the
    // caller cannot tell them apart.
    if (load(root) != LoadStatus::Loaded || !root.contains(key))
        return {};
    if (const auto date = dateFrom(root.value(key)))
        return {PreferenceValue::Kind::Date, *date};
    return {PreferenceValue::Kind::Other, Date()};
}

bool Preferences::setAsideDamaged() const {
    // Milliseconds are part of the name because QFile::rename() does not overwrite: a name already
    // taken would make it fail.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    return QFile::rename(path_, path_ + QStringLiteral(".damaged-") + stamp);
}

bool Preferences::write(const QJsonObject& root) const {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    QSaveFile file(path_);
    // Unbuffered, so a failing write (a full disk) is seen here: a buffered
    // QSaveFile can lose the error in its final flush and commit a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool Preferences::setDate(const QString& key, Date date) {
    // JSON has no number for infinity or NaN, so such a date could not be read back.
    if (!std::isfinite(date.timeIntervalSince1970()))
        return false;
    QJsonObject root;
    const LoadStatus status = load(root);
    // The damaged file must be moved away first, since write() would replace it; if the move
    // fails, nothing is written. root is still empty then, so the new file holds this key alone.
    if (status == LoadStatus::Damaged && !setAsideDamaged())
        return false;
    root.insert(key, QJsonObject{{QStringLiteral("date"), date.timeIntervalSince1970()}});
    return write(root);
}

bool Preferences::remove(const QString& key) {
    QJsonObject root;
    const LoadStatus status = load(root);
    if (status == LoadStatus::Missing)
        return true;
    if (status == LoadStatus::Damaged)
        return true; // nothing readable to remove; leave the file for the user
    // Without the key there is nothing to change, and the file is not rewritten.
    if (!root.contains(key))
        return true;
    root.remove(key);
    return write(root);
}

} // namespace qm
