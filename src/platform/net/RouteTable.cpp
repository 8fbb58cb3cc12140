/*
 * Asks the kernel for its IPv4 and IPv6 routes over a netlink socket, reduces the dump to the
 * unicast routes that lead off the machine, and matches hosts against them. dump() collects raw
 * messages, fromDump() turns them into routes, and reaches() sorts a host into loopback, literal
 * address or name before routed() searches the list. A failure to read either family becomes an
 * unknown table, which is different from an empty one: unknown reaches every host, empty only
 * loopback.
 */
#include "platform/net/RouteTable.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm {

namespace {

quint8 byte(const QByteArray& a, int i) {
    return static_cast<quint8>(a[i]);
}

bool covers(const RouteTable::Route& route, const QByteArray& address) {
    for (int bit = 0; bit < route.prefix; ++bit) {
        const int mask = 0x80 >> (bit % 8);
        if ((byte(route.destination, bit / 8) & mask) != (byte(address, bit / 8) & mask))
            return false;
    }
    return true;
}

// A name may resolve anywhere beyond the link: link-local and multicast routes
// do not take it there.
bool leavesTheLink(const RouteTable::Route& route) {
    if (route.destination.size() != 16)
        return true;
    // fe80::/10 fixes ten bits: the whole first byte and the top two of the second, hence the 0xc0
    // mask. A route with a shorter prefix also covers addresses outside that range, so it is not
    // counted as link-local.
    const bool linkLocal = byte(route.destination, 0) == 0xfe &&
                           (byte(route.destination, 1) & 0xc0) == 0x80 && route.prefix >= 10;
    const bool multicast = byte(route.destination, 0) == 0xff && route.prefix >= 8;
    return !linkLocal && !multicast;
}

// Every route of one address family, as RTM_NEWROUTE messages; nullopt when
// the kernel cannot be asked.
std::optional<QByteArray> dump(unsigned char family) {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        rtmsg message;
    } request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.rtm_family = family;
    QByteArray routes;
    // A failed send skips the loop with `complete` still false, so the result is nullopt.
    bool done = send(fd, &request, sizeof(request), 0) < 0;
    bool complete = false;
    // A route table of a few MiB at most; anything larger cannot be told.
    while (!done && routes.size() < 8 * 1024 * 1024) {
        // Aligned because the headers are read in place.
        alignas(nlmsghdr) char buffer[32768];
        const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        auto length = static_cast<unsigned>(got);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, length);
             h = NLMSG_NEXT(h, length)) {
            if (h->nlmsg_type == NLMSG_DONE) {
                // Only the kernel's end marker makes the dump complete. An error message, a failed
                // read or the size limit leaves it incomplete, and a partial table is never
                // returned.
                done = complete = true;
                break;
            }
            if (h->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            // The padded length is kept so that the next header starts on the boundary where
            // NLMSG_NEXT looks for it.
            routes.append(reinterpret_cast<const char*>(h),
                          static_cast<qsizetype>(NLMSG_ALIGN(h->nlmsg_len)));
        }
    }
    close(fd);
    return complete ? std::optional(routes) : std::nullopt;
}

} // namespace

RouteTable RouteTable::current() {
    const auto ipv4 = dump(AF_INET);
    const auto ipv6 = dump(AF_INET6);
    // Half a table could wrongly rule out hosts of the other family, so both dumps must succeed.
    if (!ipv4 || !ipv6)
        return unknown();
    return fromDump(*ipv4 + *ipv6, static_cast<int>(if_nametoindex("lo")));
}

RouteTable RouteTable::fromDump(const QByteArray& messages, int loopbackIndex) {
    std::vector<Route> routes;
    const auto bytes = static_cast<size_t>(messages.size());
    auto length = static_cast<unsigned>(bytes);
    // The messages are copied to aligned memory: a QByteArray's data need not be.
    std::vector<nlmsghdr> aligned(bytes / sizeof(nlmsghdr) + 1);
    std::memcpy(aligned.data(), messages.constData(), bytes);
    for (auto* h = aligned.data(); NLMSG_OK(h, length); h = NLMSG_NEXT(h, length)) {
        if (h->nlmsg_type != RTM_NEWROUTE || h->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
            continue;
        const auto* message = static_cast<const rtmsg*>(NLMSG_DATA(h));
        const int size = message->rtm_family == AF_INET    ? 4
                         : message->rtm_family == AF_INET6 ? 16
                                                           : 0;
        // The prefix limit keeps covers() from reading past the 4 or 16 bytes of a destination.
        if (!size || message->rtm_type != RTN_UNICAST || message->rtm_dst_len > size * 8 ||
            (message->rtm_flags & (RTNH_F_LINKDOWN | RTNH_F_DEAD)))
            continue;
        // A default route carries no RTA_DST attribute; the zero bytes set here then stand, with
        // prefix 0, for every address of the family.
        Route route{QByteArray(size, '\0'), message->rtm_dst_len};
        bool loopback = false;
        auto attributesLength = static_cast<unsigned>(RTM_PAYLOAD(h));
        for (auto* a = RTM_RTA(message); RTA_OK(a, attributesLength);
             a = RTA_NEXT(a, attributesLength)) {
            const auto payload = static_cast<int>(RTA_PAYLOAD(a));
            if (a->rta_type == RTA_DST && payload == size)
                route.destination = QByteArray(static_cast<const char*>(RTA_DATA(a)), size);
            else if (a->rta_type == RTA_OIF && payload == sizeof(int))
                loopback =
                    *static_cast<const int*>(RTA_DATA(a)) == loopbackIndex && loopbackIndex > 0;
        }
        if (!loopback)
            routes.push_back(route);
    }
    return RouteTable(std::move(routes));
}

bool RouteTable::reaches(const QString& host) const {
    const QString h = host.toLower();
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    const QByteArray text = h.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1) {
        // s_addr is in network order, so byte 0 is the first number of the dotted address.
        const QByteArray address(reinterpret_cast<const char*>(&v4.s_addr), 4);
        return byte(address, 0) == 127 || routed(address, 4);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1) {
        const QByteArray address(reinterpret_cast<const char*>(v6.s6_addr), 16);
        static const QByteArray loopback = QByteArray(15, '\0') + '\1';
        return address == loopback || routed(address, 16);
    }
    // Neither parser took the text, so it is treated as a name, for which no address is known.
    return routed(std::nullopt, 0);
}

bool RouteTable::routed(const std::optional<QByteArray>& address, int size) const {
    if (!routes_)
        return true;
    for (const Route& route : *routes_) {
        // The size check comes first: it keeps an IPv4 address from being matched against an IPv6
        // route, whose bytes mean something else.
        if (address ? route.destination.size() == size && covers(route, *address)
                    : leavesTheLink(route))
            return true;
    }
    return false;
}

} // namespace qm
