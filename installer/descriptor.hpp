/*
 * Closes the descriptor it holds when destroyed or assigned over; a move leaves the source at -1,
 * so one number is closed once.
 */
#pragma once
// Owner of an open file descriptor (-1: none).
#include <unistd.h>

#include <utility>

namespace installer {

class descriptor {
 public:
  explicit descriptor(int fd = -1) noexcept : fd_(fd) {}
  descriptor(descriptor&& other) noexcept : fd_(other.release()) {}
  descriptor& operator=(descriptor&& other) noexcept {
    // Without this test a self-move would close the descriptor it keeps.
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  ~descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }
  int release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace installer
