/*
 * Carries one update attempt from the network check to the installer and turns its outcome into an
 * exit code. run() stops early on an unusable network; otherwise update() reads the channel,
 * fetches the signed list, compares versions, fetches the signed package into the work folder,
 * writes the marker and starts the installer. The order matters: the list is parsed after its
 * signature check, and the installer is handed the package after the same check. Failures inside
 * update() travel as exceptions to run(), which logs them.
 */
#include "updater/update_run.hpp"

#include <plist/plist.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

#include "platx/log.hpp"
#include "platx/network.hpp"
#include "platx/paths.hpp"
#include "platx/strings_table.hpp"
#include "platx/tools.hpp"
#include "server/core/plist.hpp"
#include "server/core/url.hpp"
#include "updater/download.hpp"
#include "updater/update_list.hpp"
#include "updater/work_dir.hpp"
#include "vantil/http/connection.hpp"
#include "vantil/stream/memory_file.hpp"
#include "vantil/strings.hpp"

namespace MUpdate {
namespace {

const platx::logger& log() {
  static const platx::logger logger(settings_domain, "general");
  return logger;
}

std::string message(const char* key, const std::vector<std::string>& arguments) {
  const platx::strings_table table("MUpdate", "MUpdateSp");
  return platx::format_localized(table.lookup(key), arguments);
}

// The key of an unusable network, or none.
const char* network_refusal(const platx::network_state& s) {
  // The first match wins, so a network that is both metered and saving data is reported as
  // metered.
  if (!s.satisfied) return "MUPDATE_MESSAGE_NO_CONNECTIVITY";
  if (s.expensive) return "MUPDATE_MESSAGE_METERED_CONNECTION";
  if (s.constrained) return "MUPDATE_MESSAGE_DATA_LIMIT";
  return nullptr;
}

std::string read_channel() {
  VexStr::plist_ptr settings =
      VexStr::read_plist_dictionary(platx::paths::system_settings(settings_domain));
  // A missing file or a value that is not a string falls back to "stable". An empty string is
  // kept, and update() takes it as a wish for no updates.
  return VexStr::plist_text(VexStr::plist_item(settings.get(), "Channel")).value_or("stable");
}

// Sets Silent in the marker, keeping its other keys. Failures are not examined: the
// package steps then merely speak.
void write_marker(const work_dir& dir) {
  VexStr::plist_ptr marker = VexStr::read_plist_dictionary(dir.path_of(marker_name));
  // Without a readable marker a new dictionary is started, so Silent is then its sole key.
  if (!marker) marker.reset(plist_new_dict());
  plist_dict_set_item(marker.get(), "Silent", plist_new_bool(1));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(marker.get(), &xml, &length);
  if (!xml) return;
  const std::string text(xml, length);
  std::free(xml);
  dir.replace(marker_name, text);
}

// The run after the network check; every failure throws.
exit_code update(const run_config& config, const std::vector<std::string>& args) {
  VexStr::http_connection connection(&vantil::global_curl_runtime(), user_agent);

  const std::string channel = read_channel();
  if (channel.empty()) return exit_code::done;
  if (!is_safe_name(channel)) throw std::invalid_argument("invalid update channel");

  const VexStr::url list_url(VexStr::scheme_http, config.server_port, config.server_host, "", "",
                             list_path(channel));
  const VexStr::header_map no_cache{{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
  vantil::stream::memory_file list_file;
  VexStr::download_verified(connection.bind(list_url), list_url, no_cache, list_file, "text/plain",
                            {config.key, list_cap, list_timeout_seconds});
  // read_update_list() starts at the current position, which the download has moved.
  list_file.seek(0, vantil::stream::seek_t::beg);
  const update_list list = read_update_list(list_file);
  // An empty list or an unreadable version line counts as version 0 and therefore ends here, as
  // nothing new.
  if (list.version <= own_version) return exit_code::done;

  // A suffix that could change the file's path is ignored.
  const std::string suffix = !args.empty() && is_safe_name(args[0]) ? args[0] : std::string();
  if (list.package_base_url.empty()) throw std::invalid_argument("update URL unavailable");
  VexStr::url package_url;
  VexStr::parse_url(package_url, list.package_base_url);
  // The base may come with or without its final slash: "/dir" and "/dir/" both lead to
  // "/dir/Veskal.deb".
  if (package_url.path.empty() || package_url.path.back() != '/') package_url.path += '/';
  package_url.path += package_name(suffix);

  work_dir dir;
  const std::string file_name = package_name(suffix);
  std::unique_ptr<vantil::stream::file> package = dir.open_private(file_name);
  VexStr::download_verified(connection.bind(package_url), package_url, {}, *package, package_type,
                            {config.key, config.max_package_bytes, package_timeout_seconds});
  // The folder is root's alone; still, hand over only the very file that verified.
  if (!dir.still_names(file_name, *package))
    throw std::runtime_error("package file replaced after verification");

  // The marker has to be in place before the installer starts, because the package steps take
  // their silence from it.
  write_marker(dir);
  const std::string log_name = "Veskal" + suffix + ".log";
  // Neither a failure to start nor the installer's status is examined.
  platx::tools::run_logged(config.installer, {"-i", dir.path_of(file_name)}, dir.path_of(log_name));
  return exit_code::done;
}

}  // namespace

std::string list_path(const std::string& channel) { return "/Veskal/MUpdate-" + channel + ".txt"; }

std::string package_name(const std::string& suffix) { return "Veskal" + suffix + ".deb"; }

exit_code run(const run_config& config, const std::vector<std::string>& args) {
  if (const char* key = network_refusal(platx::network_probe())) {
    log().info(message(key, {product_name}));
    return exit_code::no_network;
  }
  try {
    return update(config, args);
  } catch (const std::exception& e) {
    // The exception's text becomes the second argument of the localized message, after the product
    // name.
    std::string text;
    vantil::get_exception_text(text, e);
    log().error(message("MUPDATE_WARNING_UPDATE", {product_name, text}));
    return exit_code::failed;
  }
}

}  // namespace MUpdate
