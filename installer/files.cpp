/*
 * Writes and secures files for the install steps. Whole files go through open_for_writing and
 * write_all, whose failures are thrown as system_error; write_private_file puts its mode and owner
 * changes between those two, so that the bytes land in a file already restricted.
 * write_plist_atomically goes its own way, by a temporary file and a rename, and reports failure
 * as false. Open files are held in a descriptor, which closes them when an exception leaves early.
 */
#include "installer/files.hpp"

#include "installer/descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace installer {
namespace {

// Reads errno, so call it before anything else can change that.
[[noreturn]] void fail(const std::string& text) {
  throw std::system_error(errno, std::generic_category(), text);
}

descriptor open_for_writing(const fs::path& path, mode_t mode) {
  descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (fd.get() < 0) fail("Failed to open " + path.string() + " for writing");
  return fd;
}

void write_all(descriptor& fd, const void* data, std::size_t size, const fs::path& path) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // write may take less than asked: after 10 of 25 bytes, p stands ten further and size is 15.
    const ssize_t n = ::write(fd.get(), p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("Failed to write to " + path.string());
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  // Released first, so the destructor cannot close the same number again; close itself may report
  // a delayed write error.
  if (::close(fd.release()) != 0) fail("Failed to write to " + path.string());
}

}  // namespace

void write_file(const fs::path& path, std::string_view data, mode_t mode) {
  descriptor fd = open_for_writing(path, mode);
  write_all(fd, data.data(), data.size(), path);
}

void write_file(const fs::path& path, const bytes& data) {
  write_file(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void write_private_file(const fs::path& path, const bytes& data) {
  descriptor fd = open_for_writing(path, 0600);
  // The mode given to open counts only for a new file, so an existing one is narrowed here, before
  // the owner changes and the caller may lose the right to do it.
  if (::fchmod(fd.get(), 0600) != 0)
    fail("Failed to chmod " + path.string() + " - refusing to write private key");
  const platx::account::ids owner = platx::account::service_ids();
  if (::fchown(fd.get(), owner.uid, owner.gid) != 0)
    fail("Failed to chown " + path.string() + " - refusing to write private key");
  write_all(fd, data.data(), data.size(), path);
}

void secure_private_file(const fs::path& path) {
  if (::chmod(path.c_str(), 0600) != 0)
    fail("Failed to chmod " + path.string() + " - refusing to use private key");
  const platx::account::ids owner = platx::account::service_ids();
  if (::chown(path.c_str(), owner.uid, owner.gid) != 0)
    fail("Failed to chown " + path.string() + " - refusing to use private key");
}

VexStr::plist_ptr read_dictionary_or_empty(const fs::path& path) {
  if (VexStr::plist_ptr existing = VexStr::read_plist_dictionary(path)) return existing;
  return VexStr::plist_ptr(plist_new_dict());
}

bool write_plist_atomically(plist_t dictionary, const fs::path& path) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(dictionary, &xml, &length);
  const std::unique_ptr<char, decltype(&std::free)> owned(xml, &std::free);
  if (!xml) return false;
  // Beside the target, so the rename stays within one file system; the process id keeps two
  // running steps apart.
  const fs::path temp = path.string() + ".tmp." + std::to_string(::getpid());
  descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (fd.get() < 0) return false;
  bool ok = true;
  for (const char* p = xml; ok && p < xml + length;) {
    const ssize_t n = ::write(fd.get(), p, static_cast<std::size_t>(xml + length - p));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    p += ok ? n : 0;
  }
  // The contents must be on disk before the rename, or a crash could leave path naming an
  // incomplete file.
  ok = ok && ::fsync(fd.get()) == 0;
  // close stands first in the condition so that it runs even after an earlier failure.
  ok = ::close(fd.release()) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself survives a crash only once the folder is synced.
  descriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return true;
}

void give_to_system_owner(const fs::path& path) {
  const platx::account::ids owner = platx::account::system_owner();
  if (::chown(path.c_str(), owner.uid, owner.gid) != 0) fail("Failed to chown " + path.string());
}

void make_world_readable(const fs::path& path) {
  if (::chmod(path.c_str(), 0644) != 0) fail("Failed to chmod " + path.string());
}

}  // namespace installer
