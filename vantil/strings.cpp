/*
 * Formats text in a chosen locale, compares and scans counted strings, trims them and joins the
 * texts of nested exceptions. The printf-style functions all end in one growth loop, which tries a
 * stack buffer first and then formats straight into the string. That loop steers by errno as well
 * as by the return value, so whatever it calls must leave errno intact. The integer readers
 * likewise share one scanner and differ only in unit type, width and base.
 */
#include "vantil/strings.hpp"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <limits>
#include <stdexcept>

#include "platx/locale_format.hpp"

namespace vantil {
namespace {

// Formatting loop shared by the narrow and the wide form. `call` formats into
// (buffer, size) from a fresh copy of the argument list and returns vsnprintf's
// result; errno is cleared before every call so stale values are never read.
template <typename Char, std::size_t FirstBuffer, std::size_t FirstRetry, typename Call>
void append_formatted(std::basic_string<Char>& out, bool negative_means_short, Call call) {
  // Short results never touch the string until they are complete. The strict comparison below
  // leaves room for the terminator: 1023 characters fit a buffer of 1024, 1024 do not.
  Char buffer[FirstBuffer];
  errno = 0;
  int n = call(buffer, FirstBuffer);
  if (n >= 0 && static_cast<std::size_t>(n) < FirstBuffer) {
    out.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  // Everything from here on is written behind old_size, and each failure raised in the loop first
  // cuts back to it, so the caller's text survives.
  const std::size_t old_size = out.size();
  std::size_t room = 0;
  for (bool first = true;; first = false) {
    const int error = errno;
    if (error == 0 && n >= 0) {
      // The call reported the full length, so the next try has exactly the room it needs.
      room = static_cast<std::size_t>(n);
    } else if (error == E2BIG || error == EOVERFLOW || (error == 0 && negative_means_short)) {
      // The length is unknown, so room is guessed and doubled. A wide result of 600 units fails at
      // 256 and at 512, then fits at 1024.
      room = first ? FirstRetry : room * 2;
    } else if (error == EINVAL) {
      out.resize(old_size);
      throw std::invalid_argument("invalid vsnprintf arguments");
    } else if (error == EILSEQ) {
      out.resize(old_size);
      throw std::runtime_error("encoding error");
    } else {
      out.resize(old_size);
      throw std::runtime_error("failed to format string");
    }
    // The C library cannot report more than INT_MAX units; growing past it never helps.
    if (room > static_cast<std::size_t>(INT_MAX)) {
      out.resize(old_size);
      throw std::runtime_error("failed to format string");
    }
    out.resize(old_size + room);
    errno = 0;
    // The size passed includes the string's own terminator slot, so a result of exactly room units
    // still fits.
    n = call(out.data() + old_size, room + 1);
    if (n >= 0 && static_cast<std::size_t>(n) <= room) {
      // Cuts off the unused part of a guessed size.
      out.resize(old_size + static_cast<std::size_t>(n));
      return;
    }
  }
}

// uselocale around vswprintf, the wide twin of platx::vsnprintf_l.
int vswprintf_in(wchar_t* buffer, std::size_t size, locale_t locale, const wchar_t* format,
                 std::va_list args) {
  // uselocale changes only the calling thread. A null locale skips the switch, and previous stays
  // null so nothing is restored.
  locale_t previous = locale ? ::uselocale(locale) : nullptr;
  int n = std::vswprintf(buffer, size, format, args);
  if (previous) {
    // The growth loop reads errno after this returns, so restoring the locale must not disturb it.
    const int saved = errno;
    ::uselocale(previous);
    errno = saved;
  }
  return n;
}

constexpr bool is_space(unsigned unit) { return unit == 32 || (unit >= 9 && unit <= 13); }

// Takes an unsigned byte, so values from 0x80 up stay positive and pass through unfolded.
constexpr unsigned fold_ascii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Walks the text once with index i: white space, one sign, an optional prefix, then digits until a
// unit is not a digit of the base. With no digits the value is 0, and end still counts what was
// skipped: "+x" gives end 1.
template <typename Char, typename Value>
Value scan_unsigned(const Char* text, std::size_t length, std::size_t* end, unsigned base,
                    std::uint8_t* flags) {
  std::uint8_t f = 0;
  Value value = 0;
  std::size_t i = 0;
  auto at_end = [&] { return i >= length || text[i] == 0; };
  auto unit = [&](std::size_t k) { return static_cast<std::make_unsigned_t<Char>>(text[k]); };

  while (!at_end() && is_space(unit(i))) ++i;
  if (!at_end() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') f |= scan_negative;
    ++i;
  }
  // The prefix is consumed even when no hex digit follows, so "0xg" yields 0 with end 2. The
  // length test comes before the look at the next unit.
  if (base == 16 && !at_end() && text[i] == '0' && i + 1 < length &&
      (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    i += 2;
  }
  constexpr Value max = std::numeric_limits<Value>::max();
  while (!at_end()) {
    const unsigned u = unit(i);
    unsigned digit;
    if (u >= '0' && u <= '9') {
      digit = u - '0';
    } else if (u >= 'a' && u <= 'z') {
      digit = u - 'a' + 10;
    } else if (u >= 'A' && u <= 'Z') {
      digit = u - 'A' + 10;
    } else {
      break;
    }
    if (digit >= base) break;
    // Tests before multiplying, so nothing wraps. For "4294967296" in 32 bits, value is 429496729
    // and the limit (4294967295 - 6) / 10 is 429496728, so the 6 is dropped. Scanning goes on,
    // which lets end pass the remaining digits; the value counts only together with the flag.
    if (value > (max - digit) / base) {
      f |= scan_overflow;
    } else {
      value = value * base + digit;
    }
    ++i;
  }
  if (end) *end = i;
  // Overwrites the caller's flags instead of adding to them.
  if (flags) *flags = f;
  return value;
}

}  // namespace

// The loop may format more than once, and a va_list that has been read cannot be read again, so
// each try works on its own copy.
void vappendf(std::string& out, const char* format, locale_t locale, std::va_list args) {
  append_formatted<char, 1024, 2048>(out, false, [&](char* buffer, std::size_t size) {
    std::va_list copy;
    va_copy(copy, args);
    int n = platx::vsnprintf_l(buffer, size, locale, format, copy);
    va_end(copy);
    return n;
  });
}

void vswprintf_append(std::wstring& out, const wchar_t* format, locale_t locale,
                      std::va_list args) {
  // vswprintf answers -1 without an error number when the output does not fit.
  append_formatted<wchar_t, 256, 512>(out, true, [&](wchar_t* buffer, std::size_t size) {
    std::va_list copy;
    va_copy(copy, args);
    int n = vswprintf_in(buffer, size, locale, format, copy);
    va_end(copy);
    return n;
  });
}

namespace {

// Formats without throwing, so the variadic callers can end their argument list first.
std::exception_ptr try_vappendf(std::string& out, const char* format, locale_t locale,
                                std::va_list args) noexcept {
  try {
    vappendf(out, format, locale, args);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

// The string is emptied before formatting, so no argument may point into it. After a failure it
// stays empty.
void sprintf(std::string& out, const char* format, locale_t locale, ...) {
  out.clear();
  std::va_list args;
  va_start(args, locale);
  const std::exception_ptr failure = try_vappendf(out, format, locale, args);
  va_end(args);
  // Rethrown only after va_end, which an exception passing straight through would have skipped.
  if (failure) std::rethrow_exception(failure);
}

std::string sprintf(const char* format, locale_t locale, ...) {
  std::string out;
  std::va_list args;
  va_start(args, locale);
  const std::exception_ptr failure = try_vappendf(out, format, locale, args);
  va_end(args);
  if (failure) std::rethrow_exception(failure);
  return out;
}

void appendf(std::string& out, const char* format, locale_t locale, ...) {
  std::va_list args;
  va_start(args, locale);
  const std::exception_ptr failure = try_vappendf(out, format, locale, args);
  va_end(args);
  if (failure) std::rethrow_exception(failure);
}

// Compares the common length first. If that is equal, the longer string wins unless its next byte
// is NUL: "ab\0xx" with length 5 equals "ab" with length 2.
int strnicmp(const char* a, std::size_t a_length, const char* b, std::size_t b_length) {
  const std::size_t n = a_length < b_length ? a_length : b_length;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned x = fold_ascii(static_cast<unsigned char>(a[i]));
    const unsigned y = fold_ascii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  if (a_length > n && a[n] != 0) return 1;
  if (b_length > n && b[n] != 0) return -1;
  return 0;
}

// One count serves both strings, so each must be readable up to n, the first difference or a
// shared NUL. A string that ends early loses, because its NUL is below any other byte.
int strnicmp_ascii(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned x = fold_ascii(static_cast<unsigned char>(a[i]));
    const unsigned y = fold_ascii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

std::uint32_t strtoui(const char* text, std::size_t length, std::size_t* end, int base,
                      std::uint8_t* flags) {
  return scan_unsigned<char, std::uint32_t>(text, length, end, static_cast<unsigned>(base), flags);
}

std::uint32_t strtoui(const char16_t* text, std::size_t length, std::size_t* end, int base,
                      std::uint8_t* flags) {
  return scan_unsigned<char16_t, std::uint32_t>(text, length, end, static_cast<unsigned>(base),
                                                flags);
}

std::uint64_t strtoui64(const char* text, std::size_t length, std::size_t* end,
                        std::uint8_t* flags) {
  return scan_unsigned<char, std::uint64_t>(text, length, end, 10, flags);
}

std::uint64_t strtoui(const char* text, std::size_t length) {
  std::uint8_t flags = 0;
  const std::uint64_t value = strtoui64(text, length, nullptr, &flags);
  const bool negative = flags & scan_negative;
  // Overflow is decided first, as the scanned value is then incomplete. Without it, "-5" returns
  // ~5, which is 18446744073709551610.
  if (flags & scan_overflow) return negative ? 0 : ~std::uint64_t{0};
  return negative ? ~value : value;
}

void rtrim(std::string& text) {
  std::size_t n = text.size();
  while (n > 0 && is_space(static_cast<unsigned char>(text[n - 1]))) --n;
  text.erase(n);
}

// An all-blank string is already empty after the first erase, and rtrim then has nothing to do.
void trim(std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && is_space(static_cast<unsigned char>(text[start]))) ++start;
  text.erase(0, start);
  rtrim(text);
}

namespace {

void append_exception_text(std::string& out, const std::exception& error) {
  out += error.what();
  try {
    // Does nothing when no exception is nested. Otherwise the nested one is thrown and described
    // inside its handler, where it is still alive, and the recursion goes one level deeper each
    // time.
    std::rethrow_if_nested(error);
  } catch (const std::exception& nested) {
    // Added only once a nested text is known to follow, so no separator is left dangling.
    out += ": ";
    append_exception_text(out, nested);
  } catch (...) {
    // A nested object that is not a std::exception has no text.
  }
}

}  // namespace

void get_exception_text(std::string& out, const std::exception& error) {
  out.clear();
  append_exception_text(out, error);
}

}  // namespace vantil
