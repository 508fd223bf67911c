/*
 * Converts strings between 8-bit charsets, UTF-16 and UTF-32 through an iconv handle that an
 * encoder opens in its constructor and closes in its destructor. The unit types fix the wide side
 * of the pair, and the id chooses the other. strcat feeds the source through a small buffer,
 * appends to the target and puts in a replacement where iconv rejects a character. The handle
 * carries shift state between calls, which is why an encoder must not be shared by threads at the
 * same time.
 */
#include "vantil/charset.hpp"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "vantil/utf16.hpp"

namespace vantil {

const char* charset_iconv_name(charset_id id) noexcept {
  static const char* const names[] = {"",         "ASCII",  "UTF-7",  "UTF-8", "UTF-16LE",
                                      "UTF-32LE", "CP1250", "CP1251", "CP1252"};
  // The enum value is the index, so the order of names must follow charset_id; 9 and above give
  // null.
  const auto index = static_cast<std::size_t>(id);
  return index < std::size(names) ? names[index] : nullptr;
}

namespace {

template <typename From>
constexpr charset_id fixed_source(charset_id id) {
  if constexpr (std::is_same_v<From, char16_t>) {
    return charset_id::utf16le;
  } else if constexpr (std::is_same_v<From, wchar_t>) {
    static_assert(sizeof(wchar_t) == 4, "wide strings are taken as UTF-32");
    return charset_id::utf32le;
  } else {
    return id;
  }
}

template <typename To>
constexpr charset_id fixed_target(charset_id id) {
  if constexpr (std::is_same_v<To, char16_t>) {
    return charset_id::utf16le;
  } else {
    return id;
  }
}

// Units to skip over an unconvertible character: a whole surrogate pair counts as one.
template <typename From>
std::size_t unconvertible_units(const From* at, std::size_t units_left) {
  if constexpr (std::is_same_v<From, char16_t>) {
    // units_left is checked first so that a high surrogate in the last place does not cause a read
    // past the end.
    if (units_left >= 2 && is_high_surrogate(at[0]) && is_low_surrogate(at[1])) return 2;
  }
  return 1;
}

}  // namespace

template <typename From, typename To>
charset_encoder<From, To>::charset_encoder(charset_id id)
    : from_(fixed_source<From>(id)), to_(fixed_target<To>(id)) {
  const char* from_name = charset_iconv_name(from_);
  const char* to_name = charset_iconv_name(to_);
  if (!from_name || !to_name)
    throw std::system_error(EINVAL, std::generic_category(), "iconv_open failed");
  errno = 0;
  handle_ = ::iconv_open(to_name, from_name);
  if (handle_ == reinterpret_cast<iconv_t>(-1)) {
    throw std::system_error(errno, std::generic_category(), "iconv_open failed");
  }
}

template <typename From, typename To>
charset_encoder<From, To>::~charset_encoder() {
  ::iconv_close(handle_);
}

template <typename From, typename To>
void charset_encoder<From, To>::strcat(std::basic_string<To>& target, const From* source,
                                       std::size_t count) {
  std::size_t units = 0;
  while (units < count && source[units] != 0) ++units;
  if (units == 0) return;
  // The length is passed to iconv in bytes, so the multiplication below must not wrap.
  if (units > SIZE_MAX / sizeof(From)) throw std::invalid_argument("multiply overflow");
  // This is only a first guess, since one unit may become several: "č" is one UTF-16 unit but two
  // UTF-8 bytes.
  target.reserve(target.size() + units);

  // Each call starts in the initial shift state and ends with the reset
  // sequence, so stateful charsets (UTF-7) neither lose nor carry over bits.
  ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(source));
  std::size_t in_left = units * sizeof(From);
  // One round yields up to 512 UTF-16 units or 1024 chars.
  To buffer[1024 / sizeof(To)];
  auto append_buffer = [&](char* out_end) {
    target.append(buffer,
                  static_cast<std::size_t>(out_end - reinterpret_cast<char*>(buffer)) / sizeof(To));
  };
  for (;;) {
    char* out = reinterpret_cast<char*>(buffer);
    std::size_t out_left = sizeof(buffer);
    errno = 0;
    const std::size_t result = ::iconv(handle_, &in, &in_left, &out, &out_left);
    const int error = errno;
    // Output made before an error is valid, so it is kept before the result is looked at.
    append_buffer(out);
    if (result != static_cast<std::size_t>(-1)) break;
    // The buffer is full; in and in_left already point at the rest, so the next round continues
    // there.
    if (error == E2BIG) continue;
    if (error == EILSEQ) {
      // The text form of append works because replacement_ ends in a zero unit.
      target.append(replacement_);
      const std::size_t skip =
          unconvertible_units(reinterpret_cast<const From*>(in), in_left / sizeof(From)) *
          sizeof(From);
      in += skip;
      in_left -= skip;
      continue;
    }
    // A sequence cut off at the end of the source arrives here as EINVAL, with the text before it
    // already appended.
    throw std::system_error(error, std::generic_category(), "iconv failed");
  }
  // Without this flush a UTF-7 target would lack the closing "-" of its last encoded run.
  char* out = reinterpret_cast<char*>(buffer);
  std::size_t out_left = sizeof(buffer);
  if (::iconv(handle_, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) {
    const int error = errno;
    append_buffer(out);
    throw std::system_error(error, std::generic_category(), "iconv failed");
  }
  append_buffer(out);
}

// The member templates are defined in this file, so a new pair of unit types needs a line here and
// an extern one in the header.
template class charset_encoder<char, char16_t>;
template class charset_encoder<char16_t, char>;
template class charset_encoder<wchar_t, char>;

void cp1250_to_utf16(const char* text, char16_t* output) {
  // One encoder per thread avoids an iconv_open per call and keeps the shift state unshared.
  thread_local charset_encoder<char, char16_t> encoder(charset_id::cp1250);
  std::u16string unit;
  std::size_t written = 0;
  for (; *text != 0; ++text) {
    unit.clear();
    try {
      encoder.strcat(unit, text, 1);
    } catch (const std::exception&) {
      // A byte that fails is left out, and the text after it is still converted.
      continue;
    }
    if (!unit.empty()) output[written++] = unit.front();
  }
  output[written] = 0;
}

}  // namespace vantil
