/*
 * Builds paths from fixed relative locations and the environment, without creating or checking
 * anything on disk. Installation paths go through under_root, while the user's home and settings
 * do not, so VESKAL_ROOT leaves those where they are. The environment is read again on each call,
 * so a changed variable takes effect at once.
 */
#include "platx/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platx::paths {
namespace {

// Unset and empty variables look the same to callers, so an empty VESKAL_ROOT means "/".
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Joins a root-relative location; a leading "/" in rel must not replace the root.
fs::path under_root(std::string_view rel) { return root() / fs::path(rel).relative_path(); }

}  // namespace

fs::path root() {
  std::string r = env("VESKAL_ROOT");
  return r.empty() ? fs::path("/") : fs::path(r);
}

fs::path maker_dir() { return under_root("opt/morvik"); }
fs::path support_dir() { return under_root("opt/morvik/veskal"); }
fs::path default_collection_dir() { return support_dir() / "Zbirke"; }
fs::path preuninstall_dir() { return support_dir() / "preuninstall.d"; }

fs::path system_settings(std::string_view domain) {
  return under_root("etc/veskal") / (std::string(domain) + ".plist");
}

fs::path home_dir() {
  std::string h = env("HOME");
  if (!h.empty()) return h;
  // The password database is asked when HOME is unset or empty; without an entry there, "/" is the
  // last resort.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

fs::path user_settings(std::string_view domain) {
  std::string xdg = env("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME replaces the whole "~/.config" part, not just the home folder.
  fs::path base = xdg.empty() ? home_dir() / ".config" : fs::path(xdg);
  return base / "veskal" / (std::string(domain) + ".plist");
}

fs::path job_description(std::string_view label) {
  return under_root("etc/veskal/jobs") / (std::string(label) + ".plist");
}
fs::path systemd_unit_dir() { return under_root("etc/systemd/system"); }
fs::path resources_dir(std::string_view program) {
  return under_root("usr/share/veskal") / std::string(program);
}
fs::path trust_anchor_dir() { return under_root("usr/local/share/ca-certificates/veskal"); }
fs::path update_dir() { return under_root("var/cache/veskal/update"); }
fs::path receipts_dir() { return under_root("var/lib/veskal/receipts"); }

}  // namespace platx::paths
