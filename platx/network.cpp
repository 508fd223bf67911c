/*
 * Decides whether the network can be used by asking an environment override, then NetworkManager
 * over the system bus, then the kernel's routing tables, and stopping at the first that answers.
 * The route check cannot decline to answer, so a probe ends with a state whatever came before.
 * That check takes its table text and its interface test as arguments; network_probe supplies the
 * /proc files and interface_up. No result is kept between calls.
 */
#include "platx/network.hpp"

#include <net/if.h>
#include <net/route.h>
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace platx {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so callers need
// no separate error path.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> fields(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

template <class F>
void for_each_line(std::string_view text, F f) {
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    // Without a newline, nl is npos, so substr takes the rest and the loop ends. A final newline
    // adds no empty line: "a\nb\n" calls f with "a" and "b".
    f(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

// The whole string must be hex. This is also what skips the heading of the IPv4 table:
// "Destination" parses as "De" and stops at "s", so the answer is false. v may have changed even
// then.
bool hex_value(const std::string& s, unsigned long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtoul(s.c_str(), &end, 16);
  return *end == '\0';
}

bool interface_up(std::string_view name) {
  // Loopback is up on nearly every machine but leads nowhere outside it.
  if (name == "lo") return false;
  std::string base = "/sys/class/net/" + std::string(name) + "/";
  std::string flags = read_file(base + "flags");
  unsigned long v = 0;
  while (!flags.empty() && (flags.back() == '\n' || flags.back() == ' ')) flags.pop_back();
  // The kernel writes text such as "0x1003\n". The newline had to go because hex_value rejects
  // trailing characters; "1003" then has the IFF_UP bit set.
  if (!hex_value(flags.rfind("0x", 0) == 0 ? flags.substr(2) : flags, v) || !(v & IFF_UP))
    return false;
  std::string oper = read_file(base + "operstate");
  // Some drivers, such as those of tunnels, do not report an operational state and stay at
  // "unknown", so that counts as up.
  return oper.rfind("up", 0) == 0 || oper.rfind("unknown", 0) == 0;
}

struct bus_closer {
  void operator()(sd_bus* b) const { sd_bus_flush_close_unref(b); }
};

// NetworkManager's State and Metered properties; none when it does not answer.
std::optional<network_state> network_manager_state() {
  sd_bus* raw = nullptr;
  if (sd_bus_open_system(&raw) < 0) return std::nullopt;
  std::unique_ptr<sd_bus, bus_closer> bus(raw);
  auto property = [&](const char* name) -> std::optional<std::uint32_t> {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::uint32_t value = 0;
    int r = sd_bus_get_property_trivial(
        bus.get(), "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
        "org.freedesktop.NetworkManager", name, &error, 'u', &value);
    // Freed before r is looked at, so both outcomes release the error's strings.
    sd_bus_error_free(&error);
    if (r < 0) return std::nullopt;
    return value;
  };
  std::optional<std::uint32_t> state = property("State");
  if (!state) return std::nullopt;
  // A missing State means no answer and sends the probe on to the routes; a missing Metered just
  // leaves expensive false.
  std::optional<std::uint32_t> metered = property("Metered");
  network_state s;
  s.satisfied = *state >= 50;                                 // connected: local, site or global
  s.expensive = metered && (*metered == 1 || *metered == 3);  // yes, or guessed yes
  return s;
}

}  // namespace

namespace network_detail {

std::optional<network_state> parse_override(std::string_view text) {
  if (text.size() != 5 || text[1] != ',' || text[3] != ',') return std::nullopt;
  auto bit = [](char c) -> std::optional<bool> {
    if (c == '0' || c == '1') return c == '1';
    return std::nullopt;
  };
  auto s = bit(text[0]), e = bit(text[2]), c = bit(text[4]);
  if (!s || !e || !c) return std::nullopt;
  return network_state{*s, *e, *c};
}

bool has_default_route(std::string_view ipv4_routes, std::string_view ipv6_routes,
                       const std::function<bool(std::string_view)>& up) {
  bool found = false;
  // Iface Destination Gateway Flags ... Mask: a default route has destination and mask 0.
  for_each_line(ipv4_routes, [&](std::string_view line) {
    auto f = fields(line);
    unsigned long dest = 1, flags = 0, mask = 1;
    // for_each_line cannot stop early, so once a route is found the remaining lines return here.
    if (found || f.size() < 8 || !hex_value(f[1], dest) || !hex_value(f[3], flags) ||
        !hex_value(f[7], mask))
      return;
    // up comes last, so the interface files are read just for routes that already qualify.
    if (dest == 0 && mask == 0 && (flags & RTF_UP) && !(flags & RTF_REJECT) && up(f[0]))
      found = true;
  });
  // dest plen src plen next-hop metric refcnt use flags iface
  for_each_line(ipv6_routes, [&](std::string_view line) {
    auto f = fields(line);
    unsigned long plen = 1, flags = 0;
    if (found || f.size() < 10 || !hex_value(f[1], plen) || !hex_value(f[8], flags)) return;
    // Compared as text because 32 hex digits are 128 bits, too wide for the unsigned long of
    // hex_value.
    if (f[0] == std::string(32, '0') && plen == 0 && (flags & RTF_UP) && !(flags & RTF_REJECT) &&
        up(f[9]))
      found = true;
  });
  return found;
}

}  // namespace network_detail

network_state network_probe() {
  if (const char* v = std::getenv("VESKAL_NETWORK_STATE")) {
    // A malformed override is ignored and the real probe runs.
    if (auto s = network_detail::parse_override(v)) return *s;
  }
  if (auto s = network_manager_state()) return *s;
  network_state s;
  s.satisfied = network_detail::has_default_route(read_file("/proc/net/route"),
                                                  read_file("/proc/net/ipv6_route"), interface_up);
  return s;
}

}  // namespace platx
