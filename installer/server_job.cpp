/*
 * Fills in the server's job description and turns it into systemd units. set_server_job_keys comes
 * first, since server_units reads the program, account and sockets back from the dictionary. For
 * each socket name listen_lines resolves the entries to addresses and writes them as listen
 * directives, and names that yield none get no unit. The service text is made last because it
 * lists the socket units, yet it stands first in the result. Nodes added to a dictionary or array
 * belong to it from then on.
 */
#include "installer/server_job.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

#include "platx/account.hpp"
#include "platx/paths.hpp"
#include "server/core/listeners.hpp"

namespace installer {
namespace {

// Replaces the value when the key is already there.
void set_text(plist_t dict, const char* key, const std::string& value) {
  plist_dict_set_item(dict, key, plist_new_string(value.c_str()));
}

// localhost on the port, once for IPv4 and once for IPv6.
plist_t default_socket_entries(uint64_t port) {
  plist_t array = plist_new_array();
  for (const char* family : {"IPv4", "IPv6"}) {
    plist_t entry = plist_new_dict();
    set_text(entry, "SockFamily", family);
    set_text(entry, "SockNodeName", "localhost");
    set_text(entry, "SockProtocol", "TCP");
    plist_dict_set_item(entry, "SockServiceName", plist_new_uint(port));
    plist_array_append_item(array, entry);
  }
  return array;
}

// The numeric address as systemd reads it; an IPv4-mapped IPv6 address is written as IPv4
// so that it is not bound twice.
std::string listen_address(const addrinfo* a) {
  char host[INET6_ADDRSTRLEN] = {};
  if (a->ai_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
  }
  if (a->ai_family != AF_INET6) return {};
  const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
  const std::string port = std::to_string(ntohs(in6->sin6_port));
  if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
    ::inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], host, sizeof host);
    return std::string(host) + ":" + port;
  }
  ::inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
  // The brackets part the address from the port, as in [::1]:225.
  return "[" + std::string(host) + "]:" + port;
}

const char* listen_directive(int socket_type) {
  switch (socket_type) {
    case SOCK_DGRAM:
      return "ListenDatagram=";
    case SOCK_SEQPACKET:
      return "ListenSequentialPacket=";
    // Covers SOCK_STREAM and also a type left at 0.
    default:
      return "ListenStream=";
  }
}

// The listen lines of one socket name, the way the server itself reads its entries.
std::vector<std::string> listen_lines(plist_t sockets, const char* name, bool https) {
  std::vector<VexStr::listener> candidates;
  plist_t value = VexStr::plist_item(sockets, name);
  // A name may hold one entry or an array of them; with anything else, or nothing, no lines
  // result.
  if (value && plist_get_node_type(value) == PLIST_DICT) {
    VexStr::resolve_listener(candidates, value, https);
  } else if (value && plist_get_node_type(value) == PLIST_ARRAY) {
    for (uint32_t i = 0; i < plist_array_get_size(value); ++i)
      VexStr::resolve_listener(candidates, plist_array_get_item(value, i), https);
  }
  std::vector<std::string> lines;
  for (const VexStr::listener& c : candidates) {
    for (const addrinfo* a = c.addresses.get(); a; a = a->ai_next) {
      const std::string address = listen_address(a);
      if (address.empty()) continue;
      const std::string line = listen_directive(a->ai_socktype) + address;
      // Several entries can resolve to the same address, and systemd could not bind it twice; the
      // first one keeps its place.
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace

void set_server_job_keys(plist_t job) {
  set_text(job, "Label", server_label);
  plist_t arguments = plist_new_array();
  plist_array_append_item(arguments,
                          plist_new_string((platx::paths::support_dir() / "VexStr").c_str()));
  plist_dict_set_item(job, "ProgramArguments", arguments);
  // Set again on each run, so an account edited into the job does not last.
  set_text(job, "UserName", platx::account::service_user());
  set_text(job, "GroupName", platx::account::service_group());
  // Sockets already in the job stay as they are, even if they name only one of http and https.
  if (!plist_dict_get_item(job, "Sockets")) {
    plist_t sockets = plist_new_dict();
    plist_dict_set_item(sockets, "http", default_socket_entries(225));
    plist_dict_set_item(sockets, "https", default_socket_entries(4225));
    plist_dict_set_item(job, "Sockets", sockets);
  }
  plist_dict_set_item(job, "RunAtLoad", plist_new_bool(0));
  plist_dict_set_item(job, "KeepAlive", plist_new_bool(0));
}

std::string server_socket_unit(const char* socket_name) {
  return std::string(server_label) + "-" + socket_name + ".socket";
}

std::vector<unit_file> server_units(plist_t job) {
  const std::string service = std::string(server_label) + ".service";
  plist_t sockets = VexStr::plist_item(job, "Sockets");
  std::vector<unit_file> units;
  std::string socket_list;
  for (const char* name : server_socket_names) {
    const std::vector<std::string> lines =
        listen_lines(sockets, name, name == std::string("https"));
    // The name then stays out of socket_list too, so the service does not require a unit that was
    // never made.
    if (lines.empty()) continue;
    std::string text = "[Unit]\nDescription=Veskal proofing server, " + std::string(name) +
                       " listeners\n\n[Socket]\n";
    for (const std::string& line : lines) text += line + "\n";
    // The descriptor name is what tells the server which sockets are http and which https.
    text += "FileDescriptorName=" + std::string(name) + "\nService=" + service +
            "\n\n[Install]\nWantedBy=sockets.target\n";
    units.push_back({server_socket_unit(name), text});
    socket_list += (socket_list.empty() ? "" : " ") + units.back().name;
  }
  std::string text = "[Unit]\nDescription=Veskal proofing server\n";
  // The service needs its sockets and starts after them, so the descriptors exist when it runs.
  if (!socket_list.empty()) text += "Requires=" + socket_list + "\nAfter=" + socket_list + "\n";
  text += "\n[Service]\nExecStart=" + exec_line(program_arguments(job)) + "\n";
  if (auto user = VexStr::plist_text(VexStr::plist_item(job, "UserName")))
    text += "User=" + *user + "\n";
  if (auto group = VexStr::plist_text(VexStr::plist_item(job, "GroupName")))
    text += "Group=" + *group + "\n";
  if (!socket_list.empty()) text += "Sockets=" + socket_list + "\n";
  // Callers can rely on the service being first, with the sockets following in the order of
  // server_socket_names.
  units.insert(units.begin(), unit_file{service, text});
  return units;
}

}  // namespace installer
