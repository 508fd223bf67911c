/*
 * Finds the user and group ids that installed files and processes belong to, from environment
 * overrides, the account database and the login service. The overrides are read again at each
 * call. A missing service account throws, since the caller cannot go on without ids, while a
 * missing console user is an ordinary empty result.
 */
#include "platx/account.hpp"

#include <grp.h>
#include <pwd.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace platx::account {
namespace {

std::string env_or(const char* name, const char* fallback) {
  // A variable that is set but empty counts as unset.
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string(fallback);
}

// errno of a failed look-up; 0 (no such entry) reads as ENOENT.
std::error_code lookup_error(int err) { return {err ? err : ENOENT, std::generic_category()}; }

std::optional<uid_t> user_id(const std::string& name, int& err) {
  passwd pw{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // The look-up returns its error number instead of setting errno, and returns 0 with a null
  // result when the name does not exist.
  err = ::getpwnam_r(name.c_str(), &pw, buffer.data(), buffer.size(), &found);
  if (!found) return std::nullopt;
  return pw.pw_uid;
}

}  // namespace

std::string service_user() { return env_or("VESKAL_SERVICE_USER", "nobody"); }
std::string service_group() { return env_or("VESKAL_SERVICE_GROUP", "nogroup"); }

ids service_ids() {
  ids r;
  int err = 0;
  const std::optional<uid_t> uid = user_id(service_user(), err);
  if (!uid) throw std::system_error(lookup_error(err), "Failed to get nobody UID");
  r.uid = *uid;
  group gr{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
  err = ::getgrnam_r(service_group().c_str(), &gr, buffer.data(), buffer.size(), &found);
  if (!found) throw std::system_error(lookup_error(err), "Failed to get nobody GID");
  r.gid = gr.gr_gid;
  return r;
}

ids system_owner() {
  // The default ids are 0 and 0, root's user and group.
  if (::geteuid() == 0) return {};
  return {::geteuid(), ::getegid()};
}

std::optional<uid_t> console_user() {
  const std::string given = env_or("VESKAL_CONSOLE_USER", "");
  if (!given.empty()) {
    // Digits alone, such as "1000", are taken as an id without checking that the user exists;
    // "web1" is looked up as a name.
    if (given.find_first_not_of("0123456789") == std::string::npos)
      return static_cast<uid_t>(std::stoul(given));
    int err = 0;
    return user_id(given, err);
  }
  uid_t uid = 0;
  if (::sd_seat_get_active("seat0", nullptr, &uid) < 0) return std::nullopt;
  return uid;
}

}  // namespace platx::account
