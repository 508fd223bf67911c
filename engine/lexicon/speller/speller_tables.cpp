/*
 * Builds the windows-1250 lookup tables once, on the first call of get(): each byte is converted
 * to UTF-16, that mapping is inverted, and the case tables are derived through both.
 */
#include "engine/lexicon/speller/speller_tables.hpp"

#include "engine/lexicon/speller/spell_checker.hpp"
#include "vantil/charset.hpp"

namespace lxt {

cp1250_tables::cp1250_tables()
    : from_utf16_table_(std::make_unique<std::array<unsigned char, 65536>>()) {
  auto& from = *from_utf16_table_;
  from.fill(0);
  from_utf16_ = from.data();
  for (int b = 1; b < 256; ++b) {
    char in[2] = {static_cast<char>(b), 0};
    char16_t out[2] = {};
    vantil::cp1250_to_utf16(in, out);
    to_utf16_[b] = out[0];
    // An undefined byte converts to "?", which belongs to the byte "?" alone.
    if (out[0] != 0 && (out[0] != u'?' || b == '?')) from[out[0]] = static_cast<unsigned char>(b);
  }
  for (int b = 0; b < 256; ++b) {
    upper_[b] = lower_[b] = static_cast<unsigned char>(b);
    char16_t u = to_utf16_[b];
    if (b == 0 || (u == u'?' && b != '?')) continue;
    // Zero means windows-1250 lacks the changed letter; the byte then maps to itself.
    if (auto up = from[to_upper_unit(u)]; up != 0) upper_[b] = up;
    if (auto low = from[to_lower_unit(u)]; low != 0) lower_[b] = low;
  }
  for (int b = 0; b < 256; ++b) {
    // 0xB5 and 0xDF are lower-case letters whose capitals windows-1250 lacks, so upper_ alone
    // would not show it.
    is_lower_[b] = upper_[b] != b || b == 0xB5 || b == 0xDF;
    is_upper_[b] = !is_lower_[b] && lower_[b] != b;
  }
}

const cp1250_tables& cp1250_tables::get() {
  static const cp1250_tables tables;
  return tables;
}

}  // namespace lxt
