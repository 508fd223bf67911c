#pragma once
// Small string helpers shared by the whole library: locale-explicit printf-style
// formatting into standard strings, ASCII case-insensitive comparison of counted
// strings, unsigned integer scanners, trimming, nested exception text and the
// owner of a C locale handle.
#include <locale.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>

namespace vantil {

// Formatting. A null locale formats in the calling thread's current locale.
// Failures: std::invalid_argument "invalid vsnprintf arguments",
// std::runtime_error "encoding error" or "failed to format string".
void vappendf(std::string& out, const char* format, locale_t locale, std::va_list args)
    __attribute__((format(printf, 2, 0)));
void sprintf(std::string& out, const char* format, locale_t locale, ...)
    __attribute__((format(printf, 2, 4)));
std::string sprintf(const char* format, locale_t locale, ...) __attribute__((format(printf, 1, 3)));
void appendf(std::string& out, const char* format, locale_t locale, ...)
    __attribute__((format(printf, 2, 4)));
void vswprintf_append(std::wstring& out, const wchar_t* format, locale_t locale, std::va_list args);

// Three-way comparisons (-1, 0, 1) of unsigned bytes with only A-Z folded to
// lower case; a NUL in both strings at one position ends the comparison as equal.
int strnicmp(const char* a, std::size_t a_length, const char* b, std::size_t b_length);
int strnicmp_ascii(const char* a, const char* b, std::size_t n);

// Flag bits reported by the scanners.
inline constexpr std::uint8_t scan_negative = 0x01;  // a "-" sign was read
inline constexpr std::uint8_t scan_overflow = 0x02;  // digits past the maximum were dropped

// Unsigned readers over counted text (a NUL also ends the text). They skip
// leading white space, take one sign and, in base 16, a "0x" prefix; the
// magnitude is returned, the sign only reported. `end` receives the index of
// the first unit not consumed; `end` and `flags` may be null.
std::uint32_t strtoui(const char* text, std::size_t length, std::size_t* end, int base,
                      std::uint8_t* flags);
std::uint32_t strtoui(const char16_t* text, std::size_t length, std::size_t* end, int base,
                      std::uint8_t* flags);
std::uint64_t strtoui64(const char* text, std::size_t length, std::size_t* end,
                        std::uint8_t* flags);
// Decimal convenience form: the number; with "-", its bitwise complement; on
// overflow all ones, or 0 with "-".
std::uint64_t strtoui(const char* text, std::size_t length);

// White space here is bytes 9 to 13 and 32.
void rtrim(std::string& text);
void trim(std::string& text);

// what() of the exception, then ": " and the text of each nested std::exception.
void get_exception_text(std::string& out, const std::exception& error);

// Owner of a locale_t: reset(new handle) stores it and frees the previous one.
struct locale_deleter {
  void operator()(locale_t locale) const noexcept {
    if (locale) ::freelocale(locale);
  }
};
using locale_holder = std::unique_ptr<std::remove_pointer_t<locale_t>, locale_deleter>;

}  // namespace vantil
