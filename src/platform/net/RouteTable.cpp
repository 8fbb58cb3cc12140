#include "platform/net/RouteTable.h"

#include <QFile>
#include <QList>
#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>

namespace qm {

namespace {

constexpr quint32 routeUp = 0x0001;
constexpr quint32 routeReject = 0x0200;

// A table of at most 1 MiB, read in pages: the files report no size, and a
// route table is usually a few lines.
QByteArray readAll(const char* path) {
    constexpr qint64 cap = 1024 * 1024;
    QFile f(QString::fromLatin1(path));
    QByteArray table;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return table;
    while (table.size() < cap) {
        const QByteArray page = f.read(std::min<qint64>(4096, cap - table.size()));
        if (page.isEmpty())
            break;
        table += page;
    }
    return table;
}

std::optional<quint32> hex32(const QByteArray& word) {
    bool ok = false;
    const quint32 v = word.toUInt(&ok, 16);
    return ok ? std::optional(v) : std::nullopt;
}

// The lines of a table, split into words.
QList<QList<QByteArray>> rows(const QByteArray& table) {
    QList<QList<QByteArray>> out;
    for (const QByteArray& line : table.split('\n'))
        if (const QByteArray s = line.simplified(); !s.isEmpty())
            out.append(s.split(' '));
    return out;
}

bool usable(const QByteArray& iface, std::optional<quint32> flags) {
    return flags && (*flags & routeUp) && !(*flags & routeReject) && iface != "lo";
}

} // namespace

RouteTable RouteTable::current() {
    return RouteTable(readAll("/proc/net/route"), readAll("/proc/net/ipv6_route"));
}

bool RouteTable::reaches(const QString& host) const {
    const QString h = host.toLower();
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    const QByteArray text = h.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1) {
        const quint32 address = qFromBigEndian(static_cast<quint32>(v4.s_addr));
        return (address >> 24) == 127 || ipv4Route(address);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1) {
        const QByteArray address(reinterpret_cast<const char*>(v6.s6_addr), 16);
        static const QByteArray loopback = QByteArray(15, '\0') + '\1';
        return address == loopback || ipv6Route(address);
    }
    return ipv4Route(std::nullopt) || ipv6Route(std::nullopt);
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask ..., addresses in
// network byte order printed as native 32-bit hex.
bool RouteTable::ipv4Route(std::optional<quint32> address) const {
    for (const QList<QByteArray>& w : rows(ipv4_)) {
        if (w.size() < 8 || w[0] == "Iface" || !usable(w[0], hex32(w[3])))
            continue;
        const auto destination = hex32(w[1]);
        const auto mask = hex32(w[7]);
        if (!destination || !mask)
            continue;
        if (!address)
            return true;
        const quint32 d = qFromBigEndian(*destination);
        const quint32 m = qFromBigEndian(*mask);
        if ((*address & m) == (d & m))
            return true;
    }
    return false;
}

// Destination PrefixLength Source SourcePrefixLength NextHop Metric RefCnt Use
// Flags Iface, addresses as 32 hex digits.
bool RouteTable::ipv6Route(const std::optional<QByteArray>& address) const {
    for (const QList<QByteArray>& w : rows(ipv6_)) {
        if (w.size() < 10 || w[0].size() != 32 || !usable(w[9], hex32(w[8])))
            continue;
        const QByteArray destination = QByteArray::fromHex(w[0]);
        bool ok = false;
        const int prefix = w[1].toInt(&ok, 16);
        if (!ok || prefix > 128 || destination.size() != 16)
            continue;
        const auto byte = [](const QByteArray& a, int i) { return static_cast<quint8>(a[i]); };
        if (!address) {
            // A name: only routes that leave the link count.
            const bool linkLocal = byte(destination, 0) == 0xfe &&
                                   (byte(destination, 1) & 0xc0) == 0x80 && prefix >= 10;
            const bool multicast = byte(destination, 0) == 0xff && prefix >= 8;
            if (!linkLocal && !multicast)
                return true;
            continue;
        }
        bool covered = true;
        for (int bit = 0; bit < prefix && covered; ++bit) {
            const int mask = 0x80 >> (bit % 8);
            covered = (byte(destination, bit / 8) & mask) == (byte(*address, bit / 8) & mask);
        }
        if (covered)
            return true;
    }
    return false;
}

} // namespace qm
