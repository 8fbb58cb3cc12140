#include "TimeZoneSource.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <climits>
#include <unistd.h>

namespace qm {
namespace {

QString& localtimeFile() {
    static QString path = QStringLiteral("/etc/localtime");
    return path;
}

QString& timezoneFile() {
    static QString path = QStringLiteral("/etc/timezone");
    return path;
}

QByteArray idFromZoneinfoPath(const QString& target) {
    const QString marker = QStringLiteral("zoneinfo/");
    const int at = target.lastIndexOf(marker);
    if (at < 0)
        return {};
    QString id = target.mid(at + marker.size());
    // Debian also ships "posix/" and "right/" copies of every zone.
    for (const char* prefix : {"posix/", "right/"})
        if (id.startsWith(QLatin1String(prefix)))
            id = id.mid(static_cast<int>(qstrlen(prefix)));
    return id.toUtf8();
}

QByteArray idFromTzVariable(QByteArray tz) {
    if (tz.startsWith(':'))
        tz = tz.mid(1);
    if (tz.startsWith('/'))
        return idFromZoneinfoPath(QString::fromUtf8(tz));
    return tz;
}

} // namespace

void TimeZoneSource::setSystemPaths(const QString& localtimePath, const QString& timezonePath) {
    localtimeFile() = localtimePath;
    timezoneFile() = timezonePath;
}

QString TimeZoneSource::localtimePath() {
    return localtimeFile();
}

QByteArray TimeZoneSource::currentId() {
    if (qEnvironmentVariableIsSet("TZ")) {
        const QByteArray id = idFromTzVariable(qgetenv("TZ"));
        if (!id.isEmpty())
            return id;
    }
    // readlink(2) directly: this runs several times per refresh.
    char target[PATH_MAX];
    const ssize_t n =
        ::readlink(QFile::encodeName(localtimeFile()).constData(), target, sizeof target);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof target) {
        const QByteArray id = idFromZoneinfoPath(QString::fromUtf8(target, static_cast<int>(n)));
        if (!id.isEmpty())
            return id;
    }
    QFile names(timezoneFile());
    if (names.open(QIODevice::ReadOnly)) {
        const QByteArray id = names.readLine(256).trimmed();
        if (!id.isEmpty())
            return id;
    }
    return QByteArrayLiteral("UTC");
}

QTimeZone TimeZoneSource::current() {
    // The id is looked up every time; only the parsed rules of a zone are kept,
    // as building them is most of the cost.
    static QHash<QByteArray, QTimeZone> zones;
    const QByteArray id = currentId();
    auto it = zones.constFind(id);
    if (it == zones.constEnd())
        it = zones.insert(id, QTimeZone(id));
    const QTimeZone& zone = *it;
    // A zone the database lacks counts in UTC rather than failing.
    return zone.isValid() ? zone : QTimeZone::utc();
}

} // namespace qm
