/*
 * Converts between wall-clock times in a named zone and instants, so tests can state and check
 * times as people read them.
 */
#pragma once

#include "platform/core/Date.h"

#include <QDateTime>
#include <QTimeZone>

namespace qm::test {

// The instant of a wall-clock time in a zone ("Europe/Berlin").
inline Date localDate(const char* zone, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    // Working in the zone applies its offset on that day: noon in Berlin is 11:00 UTC in January.
    const QDateTime dt(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(QByteArray(zone)));
    return Date(static_cast<double>(dt.toSecsSinceEpoch()));
}

inline QString wallText(const char* zone, Date date) {
    // The cast drops fractions of a second.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(date.timeIntervalSince1970()),
                                         QTimeZone(QByteArray(zone)))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace qm::test
