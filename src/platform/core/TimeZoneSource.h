#pragma once

#include <QByteArray>
#include <QTimeZone>

namespace qm {

// Finds the system's current time zone anew at each call, so a zone changed
// while the program runs applies to the next computation. Order: $TZ, the
// /etc/localtime link, /etc/timezone, then UTC. Rules come from the system
// zone database.
class TimeZoneSource {
public:
    static QTimeZone current();
    static QByteArray currentId();
    // Where the zone link and name file are looked for; tests point these elsewhere.
    static void setSystemPaths(const QString& localtimePath, const QString& timezonePath);
    static QString localtimePath();
};

} // namespace qm
