#pragma once
// Conversion between the library's character sets over iconv.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantil {

enum class charset_id : std::uint16_t {
  system = 0,  // the charset of the current C locale
  ascii = 1,
  utf7 = 2,
  utf8 = 3,
  utf16le = 4,
  utf32le = 5,
  cp1250 = 6,  // windows-1250, Central European
  cp1251 = 7,  // windows-1251, Cyrillic
  cp1252 = 8,  // windows-1252, Western
};

// The iconv name of a charset id; null for an id outside the table.
const char* charset_iconv_name(charset_id id) noexcept;

// Converts text of code units From (8-bit, UTF-16 or UTF-32 wide) into code
// units To. Unconvertible characters become "?"; other failures raise
// std::system_error "iconv failed". One thread at a time per encoder.
template <typename From, typename To>
class charset_encoder {
 public:
  // 8-bit text in `id` to UTF-16, or UTF-16 / UTF-32 wide text to 8-bit text in `id`.
  // Raises std::system_error "iconv_open failed" for a pair iconv cannot open.
  explicit charset_encoder(charset_id id);
  charset_encoder(const charset_encoder&) = delete;
  charset_encoder& operator=(const charset_encoder&) = delete;
  ~charset_encoder();

  // Appends the converted form of at most `count` units of `source`, up to its
  // first NUL (so a count of std::size_t(-1) converts a NUL-terminated text).
  void strcat(std::basic_string<To>& target, const From* source, std::size_t count);
  std::basic_string<To> convert(const From* source, std::size_t count) {
    std::basic_string<To> target;
    strcat(target, source, count);
    return target;
  }

  charset_id from() const noexcept { return from_; }
  charset_id to() const noexcept { return to_; }

 private:
  charset_id from_;
  charset_id to_;
  To replacement_[2] = {To('?'), To(0)};
  iconv_t handle_;
};

extern template class charset_encoder<char, char16_t>;
extern template class charset_encoder<char16_t, char>;
extern template class charset_encoder<wchar_t, char>;

// Converts a NUL-terminated windows-1250 text one byte at a time into `output`,
// which must hold strlen(text) + 1 units; undefined bytes become "?".
void cp1250_to_utf16(const char* text, char16_t* output);

}  // namespace vantil
