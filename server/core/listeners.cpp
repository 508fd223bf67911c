/*
 * Turns socket settings into running servers and ends them again. start_servers gathers
 * candidates, reads the settings, installs the components and then opens the listeners, because a
 * server thread may take requests as soon as it starts. Threads share the server list, guarded by
 * servers_mutex, and stop_flag, which also answers the progress object's cancel. Shutdown runs in
 * the order stop_servers, join_servers, destroy_servers.
 */
#include "server/core/listeners.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <mutex>
#include <system_error>

#include "platx/paths.hpp"
#include "server/core/log.hpp"
#include "server/core/request_log.hpp"
#include "server/core/url.hpp"
#include "vantil/strings.hpp"

namespace VexStr {

activated_sockets activated;
std::atomic<bool> stop_flag{false};

namespace {

std::mutex servers_mutex;
std::vector<std::unique_ptr<Server>> servers;

std::string exception_text(const std::exception& e) {
  std::string text;
  vantil::get_exception_text(text, e);
  return text;
}

bool iequals_ascii(const std::string& a, const char* b) { return http::iequals(a, b); }

// Tells the administrator which key to correct: the path of the job description, a colon, then a
// key path such as Parametri/DatotekaDnevnika.
std::string job_reference(const char* key_path) {
  return platx::paths::job_description(job_label).string() + ":" + key_path;
}

// Adds a started server to the list; a stop that came meanwhile stops it at once.
void append_server(std::unique_ptr<Server> server) {
  // stop_servers sets the flag before it takes this lock. A server added before its loop is
  // therefore stopped by the loop, and one added after it sees the flag here, so neither order
  // leaves a server running.
  std::lock_guard lock(servers_mutex);
  servers.push_back(std::move(server));
  if (stop_flag) servers.back()->stop();
}

// The caller owns the returned list and must free it with freeaddrinfo; null means that the lookup
// failed.
addrinfo* lookup(const char* host, const char* service, const addrinfo* hints) {
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, service, hints, &found) == 0) return found;
  // Without any configured address but loopback, AI_ADDRCONFIG hides even the loopback
  // addresses; a local server must still find them.
  if (hints && (hints->ai_flags & AI_ADDRCONFIG)) {
    addrinfo plain = *hints;
    plain.ai_flags &= ~AI_ADDRCONFIG;
    if (::getaddrinfo(host, service, &plain, &found) == 0) return found;
  }
  return nullptr;
}

}  // namespace

// Destroying a std::thread that is still joinable would terminate the process, so the destructor
// waits. It does not call stop, so a server that is still running blocks here until its run
// returns.
Server::~Server() { join(); }

void Server::start() {
  try {
    thread_ = std::thread([this] { server_->run(); });
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(), "thread constructor failed");
  }
}

void Server::join() {
  if (thread_.joinable()) thread_.join();
}

Server::progress_t& process_progress() {
  static Server::progress_t progress;
  return progress;
}

void resolve_listener(std::vector<listener>& list, plist_t entry, bool https) {
  const std::optional<std::string> host = plist_text(plist_item(entry, "SockNodeName"));
  if (!host) return;

  // The default holds when SockServiceName is absent or neither text nor an unsigned integer. An
  // integer is turned into decimal text for getaddrinfo, so 8080 becomes "8080".
  std::string service = https ? "4225" : "225";
  plist_t service_node = plist_item(entry, "SockServiceName");
  if (std::optional<std::string> text = plist_text(service_node)) {
    service = *text;
  } else if (service_node && plist_get_node_type(service_node) == PLIST_UINT) {
    uint64_t number = 0;
    plist_get_uint_val(service_node, &number);
    service = std::to_string(number);
  }

  addrinfo hints{};
  // AI_V4MAPPED has an effect with family IPv6 alone: a host that has just IPv4 addresses then
  // yields them in mapped form, such as ::ffff:127.0.0.1.
  hints.ai_flags = AI_ADDRCONFIG | AI_V4MAPPED;
  const std::string family = plist_text(plist_item(entry, "SockFamily")).value_or("");
  hints.ai_family = iequals_ascii(family, "IPv4")   ? AF_INET
                    : iequals_ascii(family, "IPv6") ? AF_INET6
                                                    : AF_UNSPEC;
  const std::string type = plist_text(plist_item(entry, "SockType")).value_or("");
  hints.ai_socktype = iequals_ascii(type, "dgram")       ? SOCK_DGRAM
                      : iequals_ascii(type, "seqpacket") ? SOCK_SEQPACKET
                                                         : SOCK_STREAM;
  const std::string protocol = plist_text(plist_item(entry, "SockProtocol")).value_or("");
  // Text other than UDP, or none, means TCP. UDP addresses that resolve are left out later by
  // listener_addresses.
  hints.ai_protocol = iequals_ascii(protocol, "UDP") ? IPPROTO_UDP : IPPROTO_TCP;

  if (addrinfo* found = lookup(host->c_str(), service.c_str(), &hints))
    list.push_back({-1, *host, service, https, std::unique_ptr<addrinfo, addrinfo_deleter>(found)});
}

void add_default_listener(std::vector<listener>& list, bool https) {
  const char* service = https ? "4225" : "225";
  if (addrinfo* found = lookup("localhost", service, nullptr))
    list.push_back(
        {-1, "localhost", service, https, std::unique_ptr<addrinfo, addrinfo_deleter>(found)});
}

namespace {

// What step 9 makes of one address or descriptor.
struct listener_address {
  std::string text;  // "http://127.0.0.1:8225"
  std::string host;
  std::uint16_t port = 0;
  // At 0 or above it is an inherited socket, and host and port stay unset.
  int descriptor = -1;
  bool https = false;
};

std::vector<listener_address> listener_addresses(const std::vector<listener>& candidates) {
  std::vector<listener_address> out;
  for (const listener& c : candidates) {
    const char* scheme = c.https ? "https" : "http";
    if (c.descriptor >= 0) {
      out.push_back({std::string(scheme) + "://socket(" + std::to_string(c.descriptor) + ")",
                     {},
                     0,
                     c.descriptor,
                     c.https});
      continue;
    }
    for (const addrinfo* a = c.addresses.get(); a; a = a->ai_next) {
      if (a->ai_protocol != IPPROTO_TCP && a->ai_protocol != 0) continue;
      char host[INET6_ADDRSTRLEN] = {};
      listener_address l;
      l.https = c.https;
      if (a->ai_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        l.port = ntohs(in->sin_port);
        l.text = std::string(scheme) + "://" + host + ":" + std::to_string(l.port);
      } else if (a->ai_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        l.port = ntohs(in6->sin6_port);
        l.text = std::string(scheme) + "://[" + host + "]:" + std::to_string(l.port);
      } else {
        // This leaves through open_listeners, whose try block covers the opening of a listener but
        // not the building of this list, so it ends the whole start-up.
        throw std::invalid_argument("Unsupported address family");
      }
      l.host = host;
      out.push_back(std::move(l));
    }
  }
  return out;
}

// Opens the listeners and starts their threads; answers the ready list.
std::string open_listeners(const std::vector<listener>& candidates) {
  const http::tls_files tls{platx::paths::support_dir() / "VexStr.cer",
                            platx::paths::support_dir() / "VexStr.key"};
  // The handler comes from the components, so set_app_components must have run before.
  const auto handler = get_component<http::connection_handler>();
  std::string ready;
  for (const listener_address& l : listener_addresses(candidates)) {
    try {
      auto network =
          l.descriptor >= 0
              ? http::network_server::adopt(l.descriptor, l.https ? &tls : nullptr, handler)
              : http::network_server::listen(l.host, l.port, l.https ? &tls : nullptr, handler);
      auto server = std::make_unique<Server>(std::move(network));
      // Started before it joins the list, so a server whose thread could not be created is not
      // counted as running by start_servers.
      server->start();
      append_server(std::move(server));
      if (!ready.empty()) ready += ", ";
      ready += l.text;
    } catch (const std::exception& e) {
      log_message(platx::log_level::error, "VEXSTR_DOG_POZOR_SPREJEMNIK2",
                  {l.text, exception_text(e)});
    }
  }
  return ready;
}

}  // namespace

void start_servers(const controller_factory& controllers) {
  std::vector<listener> candidates;
  bool configured = activated.launched;
  if (activated.launched) {
    for (int fd : activated.http) candidates.push_back({fd, {}, {}, false, nullptr});
    for (int fd : activated.https) candidates.push_back({fd, {}, {}, true, nullptr});
  }

  std::string upstream_text = VESKAL_UPSTREAM_URL;
  std::string request_log_path;
  if (const plist_ptr job = read_plist_dictionary(platx::paths::job_description(job_label))) {
    if (plist_t sockets = plist_item(job.get(), "Sockets"); sockets && !activated.launched) {
      for (const auto& [name, https] : {std::pair{"http", false}, std::pair{"https", true}}) {
        plist_t entry = plist_item(sockets, name);
        if (!entry) continue;
        if (plist_get_node_type(entry) == PLIST_DICT) {
          resolve_listener(candidates, entry, https);
        } else if (plist_get_node_type(entry) == PLIST_ARRAY) {
          for (uint32_t i = 0; i < plist_array_get_size(entry); ++i)
            resolve_listener(candidates, plist_array_get_item(entry, i), https);
        }
      }
      // Set even if Sockets held no usable entry. The built-in ports are then not opened in its
      // place, and start-up ends with "Failed to initialize any servers".
      configured = true;
    }
    if (plist_t parameters = plist_item(job.get(), "Parametri")) {
      if (auto text = plist_text(plist_item(parameters, "RivivoroZodoStreznik")))
        upstream_text = *text;
      if (auto text = plist_text(plist_item(parameters, "DatotekaDnevnika")))
        request_log_path = *text;
    }
  }
  if (!configured) {
    add_default_listener(candidates, false);
    add_default_listener(candidates, true);
  }

  // A text ending in "/api" becomes "/api/". Empty text is left as it is, since back() needs at
  // least one character.
  if (!upstream_text.empty() && upstream_text.back() != '/') upstream_text += '/';
  url upstream;
  try {
    parse_url(upstream, upstream_text);
  } catch (const std::exception&) {
    // An invalid URL is reported but does not end the start-up. The text may hold a password, so
    // it is redacted before it reaches the log.
    log_message(
        platx::log_level::error, "VEXSTR_DOG_POZOR_LT_NEVELJAVEN_URL",
        {redact_url_password(upstream_text), job_reference("Parametri/RivivoroZodoStreznik")});
  }

  if (!request_log_path.empty()) {
    // The result is an error number, 0 for success; a log file that cannot be opened is reported
    // and start-up goes on.
    if (int error = the_request_log().open_file(request_log_path))
      log_message(
          platx::log_level::error, "VEXSTR_DOG_POZOR_DNEVNIK_NEVELJAVNA_POT",
          {request_log_path, std::strerror(error), job_reference("Parametri/DatotekaDnevnika")});
  }

  try {
    set_app_components(std::make_shared<AppComponents>(
        controllers, garbage_collector::server_idle_interval, http::documentation_folder()));
    // Assigned before the listeners open, so no server thread started below can see it half
    // written.
    upstream_server = std::move(upstream);
  } catch (const std::exception&) {
    std::throw_with_nested(std::runtime_error("Failed to initialize servers"));
  }

  try {
    const std::string ready = open_listeners(candidates);
    {
      std::lock_guard lock(servers_mutex);
      if (servers.empty()) throw std::runtime_error("Failed to initialize any servers");
    }
    log_message(platx::log_level::info, "VEXSTR_DOG_SP_PRIPRAVLJEN",
                {bundle_identifier_text, ready});
  } catch (...) {
    // Servers that did start must end before the exception leaves. stop_flag stays set afterwards,
    // so unless it is cleared, servers of a later start would be stopped as they are added.
    stop_servers();
    join_servers();
    throw;
  }
}

void join_servers() {
  // These plain pointers do not own the servers, so destroy_servers must not run until the joins
  // are done.
  std::vector<Server*> running;
  {
    // Not held while joining: the stop routine needs the list to end the threads.
    std::lock_guard lock(servers_mutex);
    for (const auto& s : servers) running.push_back(s.get());
  }
  for (Server* s : running) s->join();
  // Dropped after the joins, because the server threads may still use the components until they
  // end.
  set_app_components(nullptr);
}

void stop_servers() {
  stop_flag = true;
  std::lock_guard lock(servers_mutex);
  for (const auto& s : servers) s->stop();
}

void destroy_servers() {
  // Declared outside the locked block so that the servers are destroyed after the mutex is
  // released; their destructors join threads and could block. Once swapped out they are beyond the
  // reach of stop_servers, so they must be stopped first.
  std::vector<std::unique_ptr<Server>> gone;
  {
    std::lock_guard lock(servers_mutex);
    gone.swap(servers);
  }
}

}  // namespace VexStr
