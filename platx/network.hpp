#pragma once
// Whether the network may be used now: NetworkManager's view over the system bus
// when it runs, else whether a default route leaves through an interface that is up.
// VESKAL_NETWORK_STATE="S,E,C" (each 0 or 1: satisfied, expensive, constrained)
// replaces the probe.
#include <functional>
#include <optional>
#include <string_view>

namespace platx {

struct network_state {
  bool satisfied = false;
  bool expensive = false;    // metered
  bool constrained = false;  // a data-saving mode; Linux has none, so always false
  bool operator==(const network_state&) const = default;
};

network_state network_probe();

// Building blocks of the probe, exposed for tests.
namespace network_detail {

// "1,0,0" and the like; none for any other text.
std::optional<network_state> parse_override(std::string_view text);

// Whether /proc/net/route (IPv4) or /proc/net/ipv6_route (IPv6) text holds a usable
// default route through an interface for which interface_up answers true.
bool has_default_route(std::string_view ipv4_routes, std::string_view ipv6_routes,
                       const std::function<bool(std::string_view)>& interface_up);

}  // namespace network_detail

}  // namespace platx
