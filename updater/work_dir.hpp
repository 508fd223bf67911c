#pragma once
// The update daemon's work folder (platx::paths::update_dir(), root-only, 0700) and
// the files in it, opened without following a symbolic link and private to the
// daemon's user.
#include <memory>
#include <string>

#include "vantil/stream/file.hpp"

namespace MUpdate {

class work_dir {
 public:
  // Creates the folder (0700) and its parents when missing. An existing one must be a
  // real folder owned by this user; its mode is set to 0700. Raises std::system_error
  // "Failed to open the update folder".
  work_dir();
  work_dir(const work_dir&) = delete;
  work_dir& operator=(const work_dir&) = delete;
  ~work_dir();

  std::string path_of(const std::string& name) const;

  // Opens name for reading and writing, created 0600 when missing, not truncated, with
  // a shared lock. An existing file is kept only when it is a regular file owned by
  // this user and writable by no one else; otherwise it is replaced by a new one.
  // Raises std::system_error "Failed to open file".
  std::unique_ptr<vantil::stream::file> open_private(const std::string& name) const;

  // True when name still is the file open in f (same device and inode).
  bool still_names(const std::string& name, const vantil::stream::file& f) const;

  // Writes data to name through a new temporary file, synced and renamed over it.
  // False on any failure.
  bool replace(const std::string& name, const std::string& data) const;

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace MUpdate
