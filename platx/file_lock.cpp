/*
 * Takes a flock lock on an open descriptor, and tries again when a signal interrupts the wait.
 */
#include "platx/file_lock.hpp"

#include <sys/file.h>

#include <cerrno>

namespace platx {

int lock_descriptor(int fd, file_lock kind, bool nonblocking) {
  if (kind == file_lock::none) return 0;
  int op = (kind == file_lock::shared ? LOCK_SH : LOCK_EX) | (nonblocking ? LOCK_NB : 0);
  while (::flock(fd, op) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace platx
