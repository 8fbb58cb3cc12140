#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm {

// The kernel's routing tables, as /proc/net/route and /proc/net/ipv6_route
// give them: whether any route could carry a connection to a host. Without a
// route a connection fails at once, so an attempt can be skipped.
class RouteTable {
public:
    // The tables of this system, read now.
    static RouteTable current();
    RouteTable(QByteArray ipv4, QByteArray ipv6) : ipv4_(std::move(ipv4)), ipv6_(std::move(ipv6)) {}

    // Loopback hosts are always reachable. An address is reachable through a
    // route that covers it; a name through any route leaving the machine (where
    // it resolves to is not known without asking the network).
    bool reaches(const QString& host) const;

private:
    bool ipv4Route(std::optional<quint32> address) const;
    bool ipv6Route(const std::optional<QByteArray>& address) const;
    QByteArray ipv4_;
    QByteArray ipv6_;
};

} // namespace qm
