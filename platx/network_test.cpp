/*
 * Runs the override parser and the route scan over tables of literal text. Interface state comes
 * from a lambda, so the outcome does not depend on the machine's own network.
 */
#include "platx/network.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using platx::network_state;
using platx::network_detail::has_default_route;
using platx::network_detail::parse_override;

TEST(NetworkOverride, ReadsThreeFlags) {
  // Malformed texts must give no value, which differs from a state with three false flags: the
  // probe moves on after the first but would accept the second.
  struct row {
    const char* text;
    std::optional<network_state> want;
  } rows[] = {
      {"1,0,0", network_state{true, false, false}},
      {"1,1,1", network_state{true, true, true}},
      {"0,0,1", network_state{false, false, true}},
      {"", std::nullopt},
      {"1,0", std::nullopt},
      {"1,0,0,", std::nullopt},
      {"2,0,0", std::nullopt},
      {"1;0;0", std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(parse_override(r.text), r.want) << r.text;
}

// The heading stays in the samples to show that the scan passes over it without being told to.
constexpr const char* ipv4_header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(NetworkRoutes, DefaultRouteThroughAnUpInterface) {
  auto only_eth0 = [](std::string_view name) { return name == "eth0"; };
  // The first row has destination and mask zero and so is the default route; the second is a plain
  // subnet route.
  std::string v4_default = std::string(ipv4_header) +
                           "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                           "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  std::string v4_on_wlan =
      std::string(ipv4_header) + "wlan0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
  std::string v4_local_only =
      std::string(ipv4_header) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  // Flags 0201 combine RTF_UP with RTF_REJECT, so the route is up yet refuses traffic.
  std::string v4_rejected =
      std::string(ipv4_header) + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string zeros(32, '0');
  std::string v6_default =
      zeros + " 00 " + zeros +
      " 00 fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
  // Destination and prefix length match a default route here; the flags 00200200 rule it out, with
  // the reject bit set and the up bit clear.
  std::string v6_unreachable =
      zeros + " 00 " + zeros + " 00 " + zeros + " ffffffff 00000001 00000000 00200200       lo\n";
  struct row {
    const char* name;
    std::string v4, v6;
    bool want;
  } rows[] = {
      {"ipv4 default", v4_default, "", true},
      {"default on a down interface", v4_on_wlan, "", false},
      {"no default route", v4_local_only, v6_unreachable, false},
      {"rejecting default route", v4_rejected, "", false},
      {"ipv6 default", "", v6_default, true},
      {"empty tables", "", "", false},
  };
  // The streamed name tells which row failed.
  for (const auto& r : rows) EXPECT_EQ(has_default_route(r.v4, r.v6, only_eth0), r.want) << r.name;
}

}  // namespace
