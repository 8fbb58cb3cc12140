#include "platform/net/RouteTable.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

const QByteArray ipv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU"
    "\tWindow\tIRTT\n";
// A default route through 192.0.2.1 and the link 192.0.2.0/24.
const QByteArray ipv4Online = ipv4Header +
                              "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                              "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// Only the link 192.0.2.0/24.
const QByteArray ipv4LinkOnly =
    ipv4Header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// What the kernel lists with every interface down but loopback.
const QByteArray ipv6Offline =
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000000 00000002 00000000 80200001       lo\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
const QByteArray ipv6LinkLocal =
    ipv6Offline + "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
                  "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
                  "ff000000000000000000000000000000 08 00000000000000000000000000000000 00 "
                  "00000000000000000000000000000000 00000100 00000003 00000000 00000001     eth0\n";
const QByteArray ipv6Default =
    ipv6LinkLocal +
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
const QByteArray ipv4DownDefault =
    ipv4Header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";

struct RouteCase {
    const char* name;
    QByteArray ipv4;
    QByteArray ipv6;
    const char* host;
    bool reachable;
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class RouteTableCases : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTableCases, SaysWhetherAHostCanBeReached) {
    const auto& c = GetParam();
    EXPECT_EQ(RouteTable(c.ipv4, c.ipv6).reaches(QString::fromLatin1(c.host)), c.reachable);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RouteTableCases,
    ::testing::Values(
        RouteCase{"NameWithADefaultRoute", ipv4Online, ipv6Offline, "updates.example", true},
        RouteCase{"NameWithOnlyALink", ipv4LinkOnly, ipv6Offline, "updates.example", true},
        RouteCase{"NameWithNoRoute", ipv4Header, ipv6Offline, "updates.example", false},
        RouteCase{"NameWithNoTablesAtAll", QByteArray(), QByteArray(), "updates.example", false},
        RouteCase{"NameWithARouteThatIsDown", ipv4DownDefault, ipv6Offline, "updates.example",
                  false},
        RouteCase{"NameWithOnlyLinkLocalIpv6", ipv4Header, ipv6LinkLocal, "updates.example", false},
        RouteCase{"NameWithAnIpv6DefaultRoute", ipv4Header, ipv6Default, "updates.example", true},
        RouteCase{"LoopbackAddress", QByteArray(), QByteArray(), "127.0.0.1", true},
        RouteCase{"LoopbackIpv6", QByteArray(), QByteArray(), "::1", true},
        RouteCase{"Localhost", QByteArray(), QByteArray(), "LocalHost", true},
        RouteCase{"AddressOnTheLink", ipv4LinkOnly, ipv6Offline, "192.0.2.77", true},
        RouteCase{"AddressOffTheLink", ipv4LinkOnly, ipv6Offline, "198.51.100.7", false},
        RouteCase{"AddressThroughTheDefault", ipv4Online, ipv6Offline, "198.51.100.7", true},
        RouteCase{"Ipv6AddressWithoutARoute", ipv4Online, ipv6LinkLocal, "2001:db8::1", false},
        RouteCase{"Ipv6AddressThroughTheDefault", ipv4Header, ipv6Default, "2001:db8::1", true},
        RouteCase{"GarbledTables", "Iface x\nzz", "nonsense", "updates.example", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
