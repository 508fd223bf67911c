#pragma once
// Byte streams: the abstract stream with its state and the abstract seekable file.
#include <locale.h>

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace vantil::stream {

// Outcome of the last operation; readers test it after every read.
enum class state_t : std::int32_t {
  ok = 0,
  eof = 1,   // the last read found no data
  fail = 2,  // an operation failed
};

// Seek origins, numbered as SEEK_SET, SEEK_CUR and SEEK_END.
enum class seek_t : int { beg = 0, cur = 1, end = 2 };

// An offset or length result meaning "none" or "failed".
inline constexpr std::uint64_t npos = ~std::uint64_t{0};

// A time value that is not known.
inline constexpr std::chrono::system_clock::time_point unknown_time =
    std::chrono::system_clock::time_point::min();

class basic {
 public:
  virtual ~basic() = default;

  // Each returns the bytes transferred and sets the state.
  virtual std::uint64_t read(void* buffer, std::uint64_t length) = 0;
  virtual std::uint64_t write(const void* data, std::uint64_t length) = 0;
  virtual state_t flush();
  virtual state_t close() = 0;
  // Moves forward and returns the new offset.
  virtual std::uint64_t skip(std::uint64_t amount) = 0;

  state_t state() const noexcept { return state_; }

  // Reads count items of item_size bytes, going on after short reads while the state
  // stays ok. Returns count less the whole items left unread.
  std::uint64_t read_array(void* buffer, std::uint64_t item_size, std::uint64_t count);

  // Reads one little-endian value; 0 (and eof) when no byte of it could be read, 0
  // without reading when the state is not ok already. Bytes past a partly read value
  // are 0.
  template <std::unsigned_integral T>
  basic& read_data(T& value) {
    value = 0;
    if (state_ != state_t::ok) return *this;
    unsigned char bytes[sizeof(T)] = {};
    if (read_array(bytes, sizeof(T), 1) != 1) {
      if (state_ == state_t::ok) state_ = state_t::eof;
      return *this;
    }
    for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>((value << 8) | bytes[i]);
    return *this;
  }

  // printf-style text in the given locale (null: the thread's locale), written whole.
  std::uint64_t write_sprintf(const char* format, locale_t locale, ...)
      __attribute__((format(printf, 2, 4)));

 protected:
  basic() = default;
  basic(const basic&) = delete;
  basic& operator=(const basic&) = delete;

  state_t set_state(state_t state) noexcept { return state_ = state; }

 private:
  state_t state_ = state_t::ok;
};

class basic_file : public virtual basic {
 public:
  using time_point = std::chrono::system_clock::time_point;

  virtual std::uint64_t seek(std::uint64_t offset, seek_t origin) = 0;
  // seek(amount, cur); an amount beyond the signed 64-bit range is refused.
  std::uint64_t skip(std::uint64_t amount) override;
  // The current offset, or npos. The state is not touched.
  virtual std::uint64_t tell() = 0;
  // An exclusive record lock of length bytes from offset (0: to the end and beyond);
  // lock waits until it holds it.
  virtual state_t lock(std::uint64_t offset, std::uint64_t length) = 0;
  virtual state_t unlock(std::uint64_t offset, std::uint64_t length) = 0;
  // The size in bytes, or npos. The state is not touched.
  virtual std::uint64_t size() = 0;
  // Cuts (or extends) the file at the current offset.
  virtual state_t truncate() = 0;
  virtual time_point ctime() = 0;
  virtual time_point atime() = 0;
  virtual time_point mtime() = 0;
  // The setters take whole seconds since the Unix epoch.
  virtual void set_ctime(std::int64_t seconds) = 0;
  virtual void set_atime(std::int64_t seconds) = 0;
  virtual void set_mtime(std::int64_t seconds) = 0;

 protected:
  // The target of a seek by offset from base for files that keep their own offset:
  // raises "unknown seek origin" and "negative file offset".
  static void check_origin(seek_t origin);
  static std::uint64_t seek_target(std::uint64_t base, std::uint64_t offset);
};

}  // namespace vantil::stream
