#pragma once
// Owner of one operating-system handle (a POSIX descriptor by default).
#include <cerrno>
#include <system_error>

namespace vantil {

struct sys_object_traits {
  static constexpr int invalid() noexcept { return -1; }
  // 0 or the error number of the failed close.
  static int close(int handle) noexcept;
};

template <class Handle, class Traits>
class basic_sys_object {
 public:
  basic_sys_object() = default;
  explicit basic_sys_object(Handle handle) noexcept : handle_(handle) {}
  basic_sys_object(const basic_sys_object&) = delete;
  basic_sys_object& operator=(const basic_sys_object&) = delete;

  virtual ~basic_sys_object() {
    try {
      close();
    } catch (...) {}
  }

  Handle handle() const noexcept { return handle_; }
  bool is_open() const noexcept { return handle_ != Traits::invalid(); }

  // Closes an open handle. The handle is forgotten even when the close fails: the system
  // may already have reused it, so it must never be closed a second time. A failure
  // other than EBADF raises std::system_error "close failed".
  void close() {
    if (!is_open()) return;
    Handle handle = handle_;
    handle_ = Traits::invalid();
    if (int error = Traits::close(handle); error != 0 && error != EBADF)
      throw std::system_error(error, std::generic_category(), "close failed");
  }

 protected:
  // Takes over a handle; the owner must be closed.
  void adopt(Handle handle) noexcept { handle_ = handle; }

 private:
  Handle handle_ = Traits::invalid();
};

}  // namespace vantil
