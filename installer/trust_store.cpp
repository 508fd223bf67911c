/*
 * Keeps trusted certificates as .crt files in one folder and has update-ca-certificates carry each
 * change into the system's CA store. Lookup and removal both walk the folder and parse its files,
 * by whole DER content for the one and by subject for the other. Changes to the folder take effect
 * only after the rebuild, which install_trusted and remove_trusted run last; remove_matching alone
 * leaves it to the caller.
 */
#include "installer/trust_store.hpp"

#include <mbedtls/sha256.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "installer/files.hpp"
#include "platx/tools.hpp"
#include "vantil/strings.hpp"

namespace installer {
namespace {

bool same_text(const std::string& a, const std::string& b) {
  return vantil::strnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

// The certificates of the folder's files (a file that is no certificate is skipped).
template <typename Visit>
void for_each_certificate(const fs::path& folder, Visit visit) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) throw std::system_error(ec, "Failed to search for certificates");
  for (const fs::directory_entry& entry : it) {
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".crt") continue;
    // The catch also swallows what visit throws, so a visitor cannot report a failure by
    // exception.
    try {
      parsed_certificate crt(entry.path());
      visit(entry.path(), *crt.get());
    } catch (const std::exception&) {}
  }
}

// The name takes the first 8 digest bytes as 16 hex digits: a byte 0x3f gives 3 (63 >> 4) and f
// (63 & 15). The same certificate always gets the same name, so installing it again replaces its
// file instead of adding a second.
std::string file_name(const bytes& der) {
  unsigned char digest[32];
  mbedtls_sha256_ret(der.data(), der.size(), digest, 0);
  std::string name = "VexStr-";
  static constexpr char hex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    name += hex[digest[i] >> 4];
    name += hex[digest[i] & 15];
  }
  return name + ".crt";
}

// The system's CA store follows the folders' certificates, added and removed ones alike.
void rebuild_system_store(const std::string& failure) {
  const std::string tool =
      platx::tools::path("update-ca-certificates", "/usr/sbin/update-ca-certificates");
  const platx::tools::result r = platx::tools::run(tool, {});
  if (r.exit_status != 0)
    throw std::runtime_error(failure + ": " + tool + " exited with " +
                             std::to_string(r.exit_status));
}

}  // namespace

trust_store::trust_store(fs::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) throw std::system_error(ec, "Failed to open System keychain");
}

bool trust_store::contains(const bytes& der) const {
  bool found = false;
  for_each_certificate(folder_, [&](const fs::path&, const mbedtls_x509_crt& crt) {
    found = found || (crt.raw.len == der.size() && std::equal(der.begin(), der.end(), crt.raw.p));
  });
  return found;
}

// Paths are collected first and deleted afterwards, so that the folder does not change while it is
// being iterated. A failed deletion raises.
void trust_store::remove_matching(const subject_fields& subject) const {
  std::vector<fs::path> matching;
  for_each_certificate(folder_, [&](const fs::path& path, const mbedtls_x509_crt& crt) {
    const subject_fields s = subject_of(crt);
    if (same_text(s.common_name, subject.common_name) &&
        same_text(s.organisational_unit, subject.organisational_unit) &&
        same_text(s.organisation, subject.organisation))
      matching.push_back(path);
  });
  for (const fs::path& path : matching) fs::remove(path);
}

// The file holds PEM, the form update-ca-certificates expects, while its name comes from the DER
// bytes.
void trust_store::install_trusted(const bytes& der) const {
  try {
    const fs::path file = folder_ / file_name(der);
    write_file(file, certificate_pem(der));
    make_world_readable(file);
  } catch (const std::exception&) {
    std::throw_with_nested(std::runtime_error("Failed to add cerificate to the System keychain"));
  }
  rebuild_system_store("Failed to mark certificate trusted");
}

void trust_store::remove_trusted(const subject_fields& subject) const {
  remove_matching(subject);
  std::error_code ignored;
  fs::remove(folder_, ignored);  // only when empty
  // Runs even when no certificate matched, so a store left outdated by an earlier failed rebuild
  // is brought up to date too.
  rebuild_system_store("Failed to remove certificate trust");
}

}  // namespace installer
