#include "platform/core/Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMap>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

// Up to `cap` bytes, in pieces the size of the file as it was seen: a small
// file costs a small buffer, not one of the largest size allowed.
QByteArray readUpTo(QFile& file, qint64 cap, qint64 sizeHint) {
    QByteArray bytes;
    qint64 piece = std::clamp<qint64>(sizeHint + 1, 4096, cap);
    while (bytes.size() < cap) {
        const QByteArray more = file.read(std::min(piece, cap - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
        piece = std::min(piece * 4, cap);
    }
    return bytes;
}

std::optional<Date> dateFrom(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    if (o.size() != 1 || !o.contains(QStringLiteral("date")))
        return std::nullopt;
    const QJsonValue seconds = o.value(QStringLiteral("date"));
    if (!seconds.isDouble() || !std::isfinite(seconds.toDouble()))
        return std::nullopt;
    return Date(seconds.toDouble());
}

} // namespace

struct Preferences::View {
    // The file as last read, with the changes not yet in it (nullopt: removed).
    QJsonObject values;
    QMap<QString, std::optional<QJsonValue>> unsaved;
    // The file was found missing, empty or damaged while values were known.
    bool fileBehind = false;
    // Written as it was read: all on one line, or indented (as new files are).
    bool compact = false;
    // The file is over the limit; said once for the process.
    bool tooLarge = false;
    bool toldTooLarge = false;

    void apply() {
        for (auto it = unsaved.cbegin(); it != unsaved.cend(); ++it) {
            if (it.value())
                values.insert(it.key(), *it.value());
            else
                values.remove(it.key());
        }
    }
};

// One view per file for the whole process: main thread only, like its callers.
std::shared_ptr<Preferences::View> Preferences::viewOf(const QString& path) {
    static std::map<QString, std::shared_ptr<Preferences::View>> views;
    auto& view = views[QDir::cleanPath(QFileInfo(path).absoluteFilePath())];
    if (!view)
        view = std::make_shared<Preferences::View>();
    return view;
}

Preferences::Preferences(QString filePath) : path_(std::move(filePath)), view_(viewOf(path_)) {}

Preferences Preferences::readOnly(QString filePath) {
    Preferences preferences(std::move(filePath));
    preferences.view_ = std::make_shared<View>();
    preferences.readOnly_ = true;
    return preferences;
}

QString Preferences::configHome() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base;
}

QString Preferences::standardPath() {
    return configHome() + QStringLiteral("/quillmark/preferences.json");
}

Preferences Preferences::standard() {
    return Preferences(standardPath());
}

Preferences::LoadStatus Preferences::load(QJsonObject& out) const {
    // Only a file that is not there is missing; a folder or file we may not
    // read, or an I/O error, is a passing fault and says nothing of the content.
    const QByteArray name = QFile::encodeName(path_);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? LoadStatus::missing : LoadStatus::unreadable;
    if (S_ISDIR(info.st_mode))
        return LoadStatus::unreadable;
    if (!S_ISREG(info.st_mode))
        return LoadStatus::damaged;
    // Non-blocking, and checked again once open: whatever took the file's place
    // meanwhile must not hold the program up.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return LoadStatus::unreadable;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return LoadStatus::unreadable;
    }
    if (::fstat(fd, &info) != 0)
        return LoadStatus::unreadable;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? LoadStatus::unreadable : LoadStatus::damaged;
    if (info.st_size > maxFileSize)
        return LoadStatus::tooLarge;
    const QByteArray bytes = readUpTo(file, maxFileSize + 1, static_cast<qint64>(info.st_size));
    if (file.error() != QFileDevice::NoError)
        return LoadStatus::unreadable;
    if (bytes.size() > maxFileSize)
        return LoadStatus::tooLarge;
    // Emptied: nothing to set aside, and nothing the user chose to forget.
    if (bytes.trimmed().isEmpty())
        return LoadStatus::missing;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON, only deeper than the parser follows: not damage.
    if (error.error == QJsonParseError::DeepNesting)
        return LoadStatus::tooLarge;
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return LoadStatus::damaged;
    out = doc.object();
    view_->compact = !bytes.trimmed().contains('\n');
    return LoadStatus::loaded;
}

Preferences::LoadStatus Preferences::reload() const {
    QJsonObject file;
    const LoadStatus status = load(file);
    switch (status) {
    case LoadStatus::loaded:
        // A readable file is the truth, hand edits included.
        view_->values = file;
        view_->apply();
        view_->fileBehind = false;
        break;
    case LoadStatus::missing:
    case LoadStatus::damaged:
        // Lost or spoilt on disk: what this process knows is still so.
        view_->fileBehind = !view_->values.isEmpty();
        break;
    case LoadStatus::unreadable:
        break; // keep what we know
    case LoadStatus::tooLarge:
        if (!view_->toldTooLarge && !readOnly_)
            std::fprintf(stderr,
                         "quillmark: %s is larger than %lld MiB or nested too deeply to be "
                         "read; it is left as it is, and changes are kept until the program "
                         "ends\n",
                         qPrintable(path_), static_cast<long long>(maxFileSize >> 20));
        view_->toldTooLarge = view_->toldTooLarge || !readOnly_;
        break;
    }
    view_->tooLarge = status == LoadStatus::tooLarge;
    return status;
}

bool Preferences::tooLarge() const {
    return view_->tooLarge;
}

bool Preferences::save(LoadStatus status) const {
    if (readOnly_)
        return false;
    // Never replace a file we could not read: it may hold more than we know.
    if (status == LoadStatus::unreadable || status == LoadStatus::tooLarge)
        return false;
    if (status == LoadStatus::damaged && !setAsideDamaged())
        return false;
    if (!write(view_->values))
        return false;
    view_->unsaved.clear();
    view_->fileBehind = false;
    return true;
}

PreferenceValue Preferences::object(const QString& key) const {
    const LoadStatus status = reload();
    // Changes that could not be stored before, and values the file lost, go
    // out as soon as they can.
    const bool unknown = status == LoadStatus::unreadable || status == LoadStatus::tooLarge;
    if ((!view_->unsaved.isEmpty() || view_->fileBehind) && !unknown)
        save(status);
    const QJsonObject& root = view_->values;
    if (!root.contains(key))
        return {
            unknown ? PreferenceValue::Kind::unknown : PreferenceValue::Kind::absent, Date(), {}};
    if (const auto date = dateFrom(root.value(key)))
        return {PreferenceValue::Kind::date, *date, {}};
    return {PreferenceValue::Kind::other, Date(), root.value(key)};
}

bool Preferences::setAsideDamaged() const {
    const QFileInfo info(path_);
    QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QStringLiteral(".damaged-");
    // Oldest first: the names end in the time they were set aside.
    const QStringList copies = folder.entryList(
        {prefix + QLatin1Char('*')}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    if (info.isFile()) {
        QFile damaged(path_);
        if (damaged.open(QIODevice::ReadOnly)) {
            const QByteArray content = readUpTo(damaged, maxFileSize + 1, info.size());
            for (const QString& name : copies) {
                QFile copy(folder.filePath(name));
                if (copy.size() == content.size() && copy.open(QIODevice::ReadOnly) &&
                    copy.readAll() == content)
                    // Kept already: the file can go.
                    return QFile::remove(path_);
            }
        }
    }
    // Named by the time, and sorting after every copy kept, those made in the
    // same millisecond too.
    const QString base =
        prefix + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    QString aside = base;
    for (int n = 2; folder.exists(aside) || (!copies.isEmpty() && aside <= copies.last()); ++n)
        aside = base + QStringLiteral("-%1").arg(n, 3, 10, QLatin1Char('0'));
    if (!QFile::rename(path_, folder.filePath(aside)))
        return false;
    for (qsizetype i = 0; i + keptDamagedCopies <= copies.size(); ++i)
        QFile::remove(folder.filePath(copies[i]));
    return true;
}

bool Preferences::write(const QJsonObject& root) const {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    const QByteArray bytes = QJsonDocument(root).toJson(view_->compact ? QJsonDocument::Compact
                                                                       : QJsonDocument::Indented);
    // The next read would refuse it.
    if (bytes.size() > maxFileSize)
        return false;
    QSaveFile file(path_);
    // Unbuffered, so a failing write (a full disk) is seen here: a buffered
    // QSaveFile can lose the error in its final flush and commit a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool Preferences::setDate(const QString& key, Date date) {
    if (!std::isfinite(date.timeIntervalSince1970()))
        return false;
    return setValue(key, QJsonObject{{QStringLiteral("date"), date.timeIntervalSince1970()}});
}

bool Preferences::setString(const QString& key, const QString& text) {
    return setValue(key, text);
}

bool Preferences::setValue(const QString& key, const QJsonValue& value) {
    const LoadStatus status = reload();
    view_->values.insert(key, value);
    view_->unsaved.insert(key, value);
    return save(status);
}

bool Preferences::remove(const QString& key) {
    const LoadStatus status = reload();
    // Nothing known to remove: a missing, damaged or unreadable file stays as it is.
    if (!view_->values.contains(key))
        return true;
    view_->values.remove(key);
    view_->unsaved.insert(key, std::nullopt);
    return save(status);
}

} // namespace qm
