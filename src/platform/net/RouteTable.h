#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace qm {

// The kernel's routes, every table of them (policy routing and VPNs keep
// theirs outside the main one): whether any route could carry a connection to
// a host. Without a route a connection fails at once, so an attempt can be
// skipped. Routes that cannot be read say nothing, and then every host counts
// as reachable.
class RouteTable {
public:
    // A route out of this machine: its destination (4 or 16 bytes) and prefix.
    struct Route {
        QByteArray destination;
        int prefix = 0;
    };

    // The routes of this system, asked of the kernel now.
    static RouteTable current();
    // The routes in a dump of RTM_NEWROUTE messages; those that carry nothing
    // out (local, blackhole, unreachable, through loopback, link down) are left out.
    static RouteTable fromDump(const QByteArray& messages, int loopbackIndex);
    // Routes that could not be read.
    static RouteTable unknown() { return RouteTable(std::nullopt); }
    explicit RouteTable(std::optional<std::vector<Route>> routes) : routes_(std::move(routes)) {}

    // Loopback hosts are always reachable. An address is reachable through a
    // route that covers it; a name through any route leaving the link (where
    // it resolves to is not known without asking the network).
    bool reaches(const QString& host) const;

private:
    bool routed(const std::optional<QByteArray>& address, int size) const;
    std::optional<std::vector<Route>> routes_;
};

} // namespace qm
