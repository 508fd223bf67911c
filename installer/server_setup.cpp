// 50-VexStr: the server's TLS identity, then its job description, units and start.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <mbedtls/platform_util.h>

#include "installer/certificate.hpp"
#include "installer/files.hpp"
#include "installer/mbedtls_error.hpp"
#include "installer/server_job.hpp"
#include "installer/step_support.hpp"
#include "installer/steps.hpp"
#include "installer/trust_store.hpp"
#include "platx/account.hpp"
#include "platx/paths.hpp"
#include "platx/tools.hpp"
#include "server/core/settings.hpp"

namespace installer {
namespace {

fs::path certificate_file() { return platx::paths::support_dir() / "VexStr.cer"; }
fs::path key_file() { return platx::paths::support_dir() / "VexStr.key"; }

// Raises when the existing pair cannot be used as it is.
void check_existing_certificate(const trust_store& store) {
  // Each check raises instead of returning a result, and server_setup answers any exception from
  // here by making a new pair.
  parsed_certificate certificate(certificate_file());
  parsed_key key(key_file());
  if (const int r = mbedtls_pk_check_pair(&certificate.get()->pk, key.get()); r != 0)
    throw vantil::mbedtls::runtime_error(r, "Certificate and private key do not match");
  // The store lookup compares these file bytes with the DER of the stored certificates, so the
  // same certificate kept as PEM text could not match.
  if (!is_der_certificate(certificate.file_bytes()))
    throw std::invalid_argument("Certificate is not DER encoded");
  if (!store.contains(certificate.file_bytes()))
    throw std::runtime_error("Certificate not found in System keychain");
  secure_private_file(key_file());
}

// Certificates with the same subject leave the store, the new one becomes trusted, and only then
// are the two files written. If trusting it throws, the files stay as they were. If only the key
// cannot be written, an older key beside the new certificate fails the pair check on the next run,
// and a new pair is made.
void make_new_certificate(entropy& pool, const trust_store& store, const platx::logger& log) {
  certificate_generator generator(pool);
  generator.generate_key();
  const std::vector<subject_alt_name> names = server_names();
  generator.set_certificate(names);
  const bytes certificate = generator.certificate_der();
  bytes key = generator.private_key_der();
  log.info("Configuring VexStr HTTPS certificate system-wide trust");
  // The first server name is part of the subject, so server_names() must not be empty. The system
  // store is not rebuilt until install_trusted does it for both changes.
  store.remove_matching({names.front().text, organisational_unit, maker_identity::legal_name});
  store.install_trusted(certificate);
  write_file(certificate_file(), certificate);
  write_private_file(key_file(), key);
  // Wipes the DER copy of the private key once it is on disk, with a call the optimiser does not
  // drop.
  mbedtls_platform_zeroize(key.data(), key.size());
}

// Silent when the update daemon started this installation and said so with a number (a
// boolean counts as one; a text does not).
bool silent_installation() {
  const VexStr::plist_ptr marker = VexStr::read_plist_dictionary(update_marker());
  plist_t silent = VexStr::plist_item(marker.get(), "Silent");
  // A missing key gives false, and so does the text "true", because the type is tested before
  // plist_bool sees the node.
  return silent && plist_get_node_type(silent) != PLIST_STRING &&
         VexStr::plist_bool(silent).value_or(false);
}

// Opens the installation page for the user of the console session, as that user and with
// a fresh environment. Failures are logged; the installation never fails for them.
void open_install_page(const platx::logger& log) {
  try {
    const std::optional<uid_t> user = platx::account::console_user();
    if (!user || *user == 0) return;
    passwd pw{};
    passwd* found = nullptr;
    // pw_name and pw_dir point into this buffer, so it has to outlive the child's change of user.
    std::vector<char> buffer(16384);
    ::getpwuid_r(*user, &pw, buffer.data(), buffer.size(), &found);
    if (!found)
      throw std::system_error(errno ? errno : ENOENT, std::generic_category(),
                              "Failed to get user info");

    const std::string opener = platx::tools::path("xdg-open", "/usr/bin/xdg-open");
    const std::string url = VESKAL_INSTALL_PAGE_URL;
    // For user id 1000 this is /run/user/1000, and the bus address below becomes
    // unix:path=/run/user/1000/bus.
    const std::string runtime = "/run/user/" + std::to_string(*user);
    std::vector<std::string> environment = {
        "PATH=/usr/local/bin:/usr/bin:/bin",
        "HOME=" + std::string(pw.pw_dir),
        "USER=" + std::string(pw.pw_name),
        "LOGNAME=" + std::string(pw.pw_name),
        "XDG_RUNTIME_DIR=" + runtime,
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus"};
    // These pointers refer to the strings in environment, which must not change after the loop;
    // execve needs the closing null pointer.
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};

    if (::fork() != 0) return;  // the parent (also after a failed fork) does not wait
    // Only the child gets here, and it must not return into the installation: execve replaces it,
    // or _exit ends it without the exit handlers inherited from the parent. Groups change before
    // the user, because after setuid the right to change them is gone.
    try {
      // Only root can change users; a step run by the console user itself keeps its own.
      if (pw.pw_uid != ::geteuid() &&
          (::setgid(pw.pw_gid) != 0 || ::initgroups(pw.pw_name, pw.pw_gid) != 0 ||
           ::setuid(pw.pw_uid) != 0))
        throw std::system_error(errno, std::generic_category(), "Failed to setuid");
      ::execve(opener.c_str(), argv, envp.data());
      throw std::system_error(errno, std::generic_category(), "Failed to exec open");
    } catch (const std::exception& e) {
      log.error(exception_text(e));
    }
    ::_exit(0);
  } catch (const std::exception& e) {
    log.error(exception_text(e));
  }
}

// The units are derived from the job description just written, so that both describe the same
// server. Exceptions pass to server_setup and become exit status 1.
int install_server_job(const platx::logger& log) {
  log.info("Installing VexStr daemon");
  const fs::path path = platx::paths::job_description(server_label);
  create_folder_or_log(path.parent_path(), log);
  VexStr::plist_ptr job = read_dictionary_or_empty(path);
  set_server_job_keys(job.get());
  if (!write_plist_atomically(job.get(), path))
    throw std::runtime_error("Failed to write to " + path.string());
  give_to_system_owner(path);
  make_world_readable(path);

  const std::vector<unit_file> units = server_units(job.get());
  std::vector<std::string> stale, sockets;
  // A known socket for which the job description yields a unit is enabled below; one without a
  // unit is stale and gets removed.
  for (const char* name : server_socket_names) {
    const std::string unit = server_socket_unit(name);
    const bool written =
        std::any_of(units.begin(), units.end(), [&](const unit_file& u) { return u.name == unit; });
    (written ? sockets : stale).push_back(unit);
  }
  if (!stale.empty()) {
    std::vector<std::string> disable = {"disable", "--now"};
    disable.insert(disable.end(), stale.begin(), stale.end());
    // Stale sockets are stopped and disabled before their unit files go, since systemctl works
    // from those files.
    systemctl(disable);
    remove_units(stale);
  }
  write_units(units);
  // systemd drops its loaded definitions here, so that the sockets start from the files just
  // written.
  systemctl({"daemon-reload"});
  std::vector<std::string> enable = {"enable", "--now"};
  enable.insert(enable.end(), sockets.begin(), sockets.end());
  if (!sockets.empty()) systemctl(enable);

  if (silent_installation()) return 0;
  open_install_page(log);
  return 0;
}

}  // namespace

// A failed check of the existing pair is caught inside and only selects the path that makes a new
// one; an exception from that path, or from any other step, reaches the outer catch and gives exit
// status 1.
int server_setup() {
  const platx::logger log("si.morvik.Veskal.VexStr", "postinstall");
  try {
    entropy pool;
    // mbedtls 2.28 parses and checks keys without a generator; seeding this one first
    // still proves the entropy source before anything is written.
    random_generator seeded(pool, "VexStrInstaller");
    create_folder_or_log(platx::paths::support_dir(), log);
    const trust_store store(platx::paths::trust_anchor_dir());

    log.info("Detecting existing VexStr HTTPS certificate");
    try {
      check_existing_certificate(store);
      log.info("Reusing VexStr HTTPS certificate");
    } catch (const std::exception& e) {
      log.info(exception_text(e));
      log.info("Creating a new VexStr HTTPS certificate");
      make_new_certificate(pool, store, log);
    }
    return install_server_job(log);
  } catch (const std::exception& e) {
    log.error(exception_text(e));
    return 1;
  }
}

}  // namespace installer
