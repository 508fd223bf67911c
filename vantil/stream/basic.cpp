/*
 * Supplies the parts of the stream classes that rest on the virtual read, write and seek. The item
 * loop and the printf-style writer leave the state as the concrete stream set it. The offset
 * helpers keep targets within the signed 64-bit range.
 */
#include "vantil/stream/basic.hpp"

#include <cstdarg>
#include <limits>
#include <stdexcept>
#include <string>

#include "vantil/strings.hpp"

namespace vantil::stream {

namespace {
constexpr std::uint64_t max_offset = std::numeric_limits<std::int64_t>::max();
}

state_t basic::flush() { return set_state(state_t::ok); }

std::uint64_t basic::read_array(void* buffer, std::uint64_t item_size, std::uint64_t count) {
  if (item_size == 0) return count;
  auto* at = static_cast<unsigned char*>(buffer);
  std::uint64_t rest = item_size * count;
  for (;;) {
    std::uint64_t got = read(at, rest);
    at += got;
    rest -= got;
    if (rest == 0 || got == 0 || state_ != state_t::ok) break;
  }
  // Integer division lets a partly read item count as read: with 10 bytes, items of 4 and a count
  // of 3, rest ends at 2 and 2 / 4 is 0, so 3 is returned.
  return count - rest / item_size;
}

std::uint64_t basic::write_sprintf(const char* format, locale_t locale, ...) {
  std::string text;
  text.reserve(65536);
  std::va_list args;
  va_start(args, locale);
  try {
    vappendf(text, format, locale, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return write(text.data(), text.size());
}

std::uint64_t basic_file::skip(std::uint64_t amount) {
  if (amount > max_offset) throw std::invalid_argument("file offset too big");
  return seek(amount, seek_t::cur);
}

void basic_file::check_origin(seek_t origin) {
  if (origin != seek_t::beg && origin != seek_t::cur && origin != seek_t::end)
    throw std::invalid_argument("unknown seek origin");
}

std::uint64_t basic_file::seek_target(std::uint64_t base, std::uint64_t offset) {
  // Offsets wrap as two's complement, so a relative seek may go back.
  std::uint64_t target = base + offset;
  // From base 10 an offset of 2^64 - 3 wraps to 7; from base 2 it gives 2^64 - 1, which is
  // refused.
  if (target > max_offset) throw std::invalid_argument("negative file offset");
  return target;
}

}  // namespace vantil::stream
