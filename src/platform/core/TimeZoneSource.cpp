#include "platform/core/TimeZoneSource.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <climits>
#include <unistd.h>

namespace qm {
namespace {

QByteArray& localtimeFile() {
    static QByteArray path = QByteArrayLiteral("/etc/localtime");
    return path;
}

QString& timezoneFile() {
    static QString path = QStringLiteral("/etc/timezone");
    return path;
}

QByteArray idFromZoneinfoPath(QByteArrayView target) {
    constexpr QByteArrayView marker("zoneinfo/");
    const qsizetype at = target.lastIndexOf(marker);
    if (at < 0)
        return {};
    QByteArrayView id = target.sliced(at + marker.size());
    // Debian also ships "posix/" and "right/" copies of every zone.
    for (const QByteArrayView prefix : {QByteArrayView("posix/"), QByteArrayView("right/")})
        if (id.startsWith(prefix))
            id = id.sliced(prefix.size());
    return id.toByteArray();
}

QByteArray idFromTzVariable(QByteArray tz) {
    if (tz.startsWith(':'))
        tz = tz.mid(1);
    if (tz.startsWith('/'))
        return idFromZoneinfoPath(tz);
    return tz;
}

} // namespace

void TimeZoneSource::setSystemPaths(const QString& localtimePath, const QString& timezonePath) {
    localtimeFile() = QFile::encodeName(localtimePath);
    timezoneFile() = timezonePath;
}

QString TimeZoneSource::localtimePath() {
    return QFile::decodeName(localtimeFile());
}

QByteArray TimeZoneSource::currentId() {
    if (qEnvironmentVariableIsSet("TZ")) {
        const QByteArray id = idFromTzVariable(qgetenv("TZ"));
        if (!id.isEmpty())
            return id;
    }
    // readlink(2) directly: this runs several times per refresh.
    char target[PATH_MAX];
    const ssize_t n = ::readlink(localtimeFile().constData(), target, sizeof target);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof target) {
        const QByteArray id = idFromZoneinfoPath(QByteArrayView(target, n));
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
