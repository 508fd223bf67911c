#pragma once
// Open-time shared and exclusive locks, taken with flock right after open.

namespace platx {

enum class file_lock { none, shared, exclusive };

// Returns 0 or the errno of the failed flock. With nonblocking, a held lock gives EWOULDBLOCK.
int lock_descriptor(int fd, file_lock kind, bool nonblocking);

}  // namespace platx
