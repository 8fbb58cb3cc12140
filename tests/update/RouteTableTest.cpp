/*
 * Builds routing-table dumps byte for byte and checks which hosts a RouteTable read from them
 * calls reachable. RouteMessage serialises one route, dump() joins several, and the parameterised
 * cases hand the bytes to RouteTable::fromDump together with the loopback index. The last test
 * uses a real kernel table instead: a forked child enters its own network namespace, sets up a
 * tunnel and asks RouteTable::current() before and after a default route exists. That child cannot
 * report gtest failures to the parent, so it answers through its exit code.
 */
#include "platform/net/RouteTable.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/if_tun.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;

namespace {

// Also passed to fromDump: a default route out of this interface must not make a host reachable.
constexpr int loopbackIndex = 1;
constexpr int eth0 = 2;

// One RTM_NEWROUTE message as the kernel sends it in a dump.
struct RouteMessage {
    const char* destination = nullptr; // an address; none for a default route
    unsigned char prefix = 0;
    unsigned char type = RTN_UNICAST;
    int oif = eth0;
    unsigned flags = 0;
    // Wider than the 8-bit rtm_table field, because ids such as 51820 have to fit.
    unsigned table = RT_TABLE_MAIN;

    // Attributes are built first because the header's length depends on them. An IPv4 default
    // route takes 28 bytes of headers plus 8 each for RTA_OIF and RTA_TABLE, 44 in all; an IPv4
    // destination adds 8 more.
    QByteArray bytes() const {
        // A null destination counts as IPv4, so an IPv6 default route has to be spelled "::" with
        // prefix 0.
        const bool v6 = destination && QByteArray(destination).contains(':');
        const int size = v6 ? 16 : 4;
        QByteArray address(size, '\0');
        if (destination)
            inet_pton(v6 ? AF_INET6 : AF_INET, destination, address.data());
        QByteArray attributes;
        const auto attribute = [&](unsigned short kind, const QByteArray& data) {
            rtattr a{};
            // The length covers the attribute header and the data but not the padding: 4 bytes of
            // data give 8, an IPv6 address gives 20.
            a.rta_len = static_cast<unsigned short>(RTA_LENGTH(data.size()));
            a.rta_type = kind;
            QByteArray one(reinterpret_cast<const char*>(&a), sizeof(a));
            one += data;
            one.resize(static_cast<qsizetype>(RTA_ALIGN(one.size())), '\0');
            attributes += one;
        };
        if (destination)
            attribute(RTA_DST, address);
        // Interface and table numbers go in host byte order, as netlink expects, while inet_pton
        // has already put the address in network order.
        attribute(RTA_OIF, QByteArray(reinterpret_cast<const char*>(&oif), sizeof(oif)));
        attribute(RTA_TABLE, QByteArray(reinterpret_cast<const char*>(&table), sizeof(table)));
        rtmsg message{};
        message.rtm_family = v6 ? AF_INET6 : AF_INET;
        message.rtm_dst_len = prefix;
        message.rtm_type = type;
        // Ids from 256 up do not fit here, so the field says RT_TABLE_COMPAT and RTA_TABLE carries
        // the real id. A plain cast would turn 51820 into table 108.
        message.rtm_table =
            static_cast<unsigned char>(table < 256 ? table : unsigned{RT_TABLE_COMPAT});
        message.rtm_flags = flags;
        nlmsghdr header{};
        header.nlmsg_len = static_cast<unsigned>(NLMSG_LENGTH(sizeof(rtmsg)) + attributes.size());
        header.nlmsg_type = RTM_NEWROUTE;
        QByteArray out(reinterpret_cast<const char*>(&header), sizeof(header));
        out += QByteArray(reinterpret_cast<const char*>(&message), sizeof(message));
        out.resize(static_cast<qsizetype>(NLMSG_LENGTH(sizeof(rtmsg))), '\0');
        out += attributes;
        // Padding comes after nlmsg_len was set and is not counted in it; it puts the next message
        // of a dump on an aligned offset.
        out.resize(static_cast<qsizetype>(NLMSG_ALIGN(out.size())), '\0');
        return out;
    }
};

// Messages simply follow one another with no NLMSG_DONE at the end, so the end of the bytes ends
// the dump.
QByteArray dump(std::initializer_list<RouteMessage> routes) {
    QByteArray out;
    for (const RouteMessage& route : routes)
        out += route.bytes();
    return out;
}

// What a machine with every interface down but loopback lists.
const std::initializer_list<RouteMessage> offline{
    {"127.0.0.0", 8, RTN_LOCAL, loopbackIndex, 0, RT_TABLE_LOCAL},
    {"::1", 128, RTN_LOCAL, loopbackIndex, 0, RT_TABLE_LOCAL},
    {nullptr, 0, RTN_UNREACHABLE, loopbackIndex}};
const RouteMessage ipv4Default{nullptr, 0};
const RouteMessage ipv4Link{"192.0.2.0", 24};
const RouteMessage ipv6LinkLocal{"fe80::", 64};
const RouteMessage ipv6Multicast{"ff00::", 8};
const RouteMessage ipv6Default{"::", 0};

struct RouteCase {
    const char* name;
    QByteArray dump;
    const char* host;
    bool reachable;
};

// gtest prints parameters through this overload, which keeps failure output to the case name
// instead of raw bytes.
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class RouteTableCases : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTableCases, SaysWhetherAHostCanBeReached) {
    const auto& c = GetParam();
    EXPECT_EQ(RouteTable::fromDump(c.dump, loopbackIndex).reaches(QString::fromLatin1(c.host)),
              c.reachable);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RouteTableCases,
    ::testing::Values(
        RouteCase{"NameWithADefaultRoute", dump({ipv4Default, ipv4Link}), "updates.example", true},
        RouteCase{"NameWithOnlyALink", dump({ipv4Link}), "updates.example", true},
        RouteCase{"NameOffline", dump(offline), "updates.example", false},
        RouteCase{"NameWithNoRoutesAtAll", QByteArray(), "updates.example", false},
        RouteCase{"NameWithARouteWhoseLinkIsDown",
                  dump({{nullptr, 0, RTN_UNICAST, eth0, RTNH_F_LINKDOWN}}), "updates.example",
                  false},
        RouteCase{"NameWithOnlyBlackholeAndProhibit",
                  dump({{nullptr, 0, RTN_BLACKHOLE}, {"198.51.100.0", 24, RTN_PROHIBIT}}),
                  "updates.example", false},
        RouteCase{"NameWithADefaultThroughLoopback",
                  dump({{nullptr, 0, RTN_UNICAST, loopbackIndex}}), "updates.example", false},
        // A VPN's own table (wg-quick's 51820) beside a main table without a default.
        RouteCase{"NameThroughAVpnsTable", dump({ipv4Link, {nullptr, 0, RTN_UNICAST, 7, 0, 51820}}),
                  "updates.example", true},
        RouteCase{"AddressThroughAVpnsTable", dump({{nullptr, 0, RTN_UNICAST, 7, 0, 51820}}),
                  "198.51.100.7", true},
        RouteCase{"NameWithOnlyLinkLocalIpv6", dump({ipv6LinkLocal, ipv6Multicast}),
                  "updates.example", false},
        RouteCase{"NameWithAnIpv6DefaultRoute", dump({ipv6LinkLocal, ipv6Default}),
                  "updates.example", true},
        RouteCase{"LoopbackAddress", QByteArray(), "127.0.0.1", true},
        RouteCase{"LoopbackIpv6", QByteArray(), "::1", true},
        RouteCase{"Localhost", QByteArray(), "LocalHost", true},
        RouteCase{"AddressOnTheLink", dump({ipv4Link}), "192.0.2.77", true},
        RouteCase{"AddressOffTheLink", dump({ipv4Link}), "198.51.100.7", false},
        RouteCase{"AddressThroughTheDefault", dump({ipv4Default, ipv4Link}), "198.51.100.7", true},
        RouteCase{"Ipv4AddressThroughAnIpv6Default", dump({ipv6Default}), "198.51.100.7", false},
        RouteCase{"Ipv6AddressWithoutARoute", dump({ipv4Default, ipv6LinkLocal}), "2001:db8::1",
                  false},
        RouteCase{"Ipv6AddressThroughTheDefault", dump({ipv6Default}), "2001:db8::1", true},
        RouteCase{"TruncatedDump", dump({ipv4Default}).left(20), "updates.example", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Unknown routes differ from an empty dump: the empty one refuses "updates.example" in the cases
// above, while here nothing may be refused.
TEST(RouteTable, RoutesThatCannotBeReadLetEveryHostThrough) {
    for (const char* host : {"updates.example", "198.51.100.7", "2001:db8::1"})
        EXPECT_TRUE(RouteTable::unknown().reaches(QString::fromLatin1(host))) << host;
}

// In a network namespace of its own: a tunnel whose default route lives in
// its own table, chosen by a rule, as wg-quick sets up a VPN.
TEST(RouteTable, FindsTheDefaultRouteOfAVpnInItsOwnTable) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a network namespace needs root";
    // An exit code apart from 0 (passed) and 1 (failed), so the parent can tell a missing facility
    // from a wrong answer.
    constexpr int cannot = 77;
    // unshare() changes the calling process, so a child does it and the test process keeps its own
    // network.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The tunnel belongs to the namespace its device was opened in.
        const int tun = unshare(CLONE_NEWNET) == 0 ? open("/dev/net/tun", O_RDWR | O_CLOEXEC) : -1;
        ifreq request{};
        // The zeroed request and the limit of IFNAMSIZ - 1 keep the name null-terminated.
        std::strncpy(request.ifr_name, "qmvpn0", IFNAMSIZ - 1);
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        if (tun < 0 || ioctl(tun, TUNSETIFF, &request) != 0 ||
            std::system("ip link set lo up && ip link set qmvpn0 up && "
                        "ip address add 10.9.0.2/32 dev qmvpn0") != 0)
            _exit(cannot);
        const auto reachable = [] {
            const RouteTable table = RouteTable::current();
            return table.reaches(QStringLiteral("updates.example")) &&
                   table.reaches(QStringLiteral("198.51.100.7"));
        };
        // The /32 address brings no subnet route with it, so at this point there should be no way
        // out yet.
        const bool before = reachable();
        if (std::system("ip route add default dev qmvpn0 table 51820 && "
                        "ip rule add not fwmark 51820 table 51820") != 0)
            _exit(cannot);
        // _exit skips the exit handlers and buffered output the child inherited from the test
        // process. Closing the descriptor on exit also removes the tunnel.
        _exit(!before && reachable() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here rather than being taken for a skip.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannot)
        GTEST_SKIP() << "no network namespace with a tunnel here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no route before the VPN's, or none found after";
}

} // namespace
