/*
 * Converts between UTF-8, UTF-16 and UTF-32 one code point at a time, and hands out the log
 * handle. Bad input that a conversion detects becomes U+FFFD, so the caller gets a string and no
 * error.
 */
#include "service/text.hpp"

#include <cstdint>

#include "vantil/utf16.hpp"

namespace VexOSX {

std::u16string from_utf8(std::string_view text) {
  std::u16string out;
  // Enough for the whole result: no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length and the top bits. For "š", bytes C5 A1, n is 2 and c goes
    // from 5 to 5 << 6 | 0x21 = 0x161.
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    std::size_t k = 1;
    for (; k < n && i + k < text.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (k < n || (b >= 0x80 && b < 0xC0)) c = 0xFFFD;  // cut short or a stray continuation byte
    vantil::append_utf16(out, c);
    i += k;
  }
  return out;
}

std::string to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    // A pair is joined into one code point and ++i uses up its low half, so it yields one
    // four-byte sequence.
    if (vantil::is_high_surrogate(c) && i + 1 < text.size() &&
        vantil::is_low_surrogate(text[i + 1]))
      c = vantil::join_surrogates(c, text[++i]);
    else if (vantil::is_surrogate(c))
      c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string from_wide(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    const auto u = static_cast<std::uint32_t>(c);
    vantil::append_utf16(out, u > 0x10FFFF || vantil::is_surrogate(u) ? 0xFFFD : u);
  }
  return out;
}

const platx::logger& log_handle() {
  // Built on the first call, and just once even when several threads make that call together.
  static const platx::logger handle("si.morvik.Veskal.VexOSX", "general");
  return handle;
}

}  // namespace VexOSX
