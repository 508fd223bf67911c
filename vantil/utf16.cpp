#include "vantil/utf16.hpp"

#include <cstddef>

namespace vantil {

void append_utf16(std::u16string& out, std::uint32_t code_point) {
  if (code_point <= 0xFFFF) {
    out.push_back(static_cast<char16_t>(code_point));
  } else {
    const std::uint32_t v = (code_point - 0x10000) & 0xFFFFF;
    out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
  }
}

namespace {

// The surrogate half encoded at text[i] (0xED, then a second byte from 0xA0 and a
// continuation byte); 0 when there is none.
std::uint32_t utf8_half_at(const std::string& text, std::size_t i) {
  if (text.size() < i + 3) return 0;
  const auto b0 = static_cast<unsigned char>(text[i]);
  const auto b1 = static_cast<unsigned char>(text[i + 1]);
  const auto b2 = static_cast<unsigned char>(text[i + 2]);
  if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return 0;
  return 0xD000 | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
}

}  // namespace

void join_utf8_surrogate_pairs(std::string& text) {
  // A pair shrinks from six bytes to four, so the text is rewritten in place.
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t high = utf8_half_at(text, i);
    const std::uint32_t low = is_high_surrogate(high) ? utf8_half_at(text, i + 3) : 0;
    if (!is_low_surrogate(low)) {
      text[out++] = text[i++];
      continue;
    }
    const std::uint32_t cp = join_surrogates(high, low);
    text[out++] = static_cast<char>(0xF0 | (cp >> 18));
    text[out++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    text[out++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text[out++] = static_cast<char>(0x80 | (cp & 0x3F));
    i += 6;
  }
  text.resize(out);
}

}  // namespace vantil
