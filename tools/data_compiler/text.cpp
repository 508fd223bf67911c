/*
 * Converts text between UTF-8, code points, ISO 8859-2 and the engine's entity form, and cuts up
 * table lines and files. The case functions decode to code points, change or test them one at a
 * time, and encode again, so that letters of several bytes are handled whole. The entity
 * conversion keeps a map of references that lasts between calls. Row reading is built on trimming
 * and splitting, which other code can also use alone.
 */
#include "tools/data_compiler/text.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "vantil/sgml.hpp"

namespace data_compiler {

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) {
      out.push_back(b);
      continue;
    }
    // The lead byte tells how many continuation bytes follow; a stray continuation byte gives -1
    // and is replaced on its own.
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) {
      out.push_back(0xFFFD);
      continue;
    }
    // Keeps the payload bits of the lead byte: five, four or three for one, two or three
    // continuation bytes. C4 8D gives 4, then 4 * 64 + 0x0D = 0x10D, "č".
    char32_t c = b & (0x3F >> extra);
    bool good = true;
    for (int k = 0; k < extra; ++k) {
      // The offending byte is not consumed, so decoding resumes with it: C4 41 yields U+FFFD and
      // then "A".
      if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
        good = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    out.push_back(good ? c : 0xFFFD);
  }
  return out;
}

// Picks the shortest form by range and puts six bits in each continuation byte. 0x10D becomes C4
// 8D, the reverse of to_u32.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

// Latin letters only: ASCII, Latin-1 and Latin Extended-A, which hold every letter the
// Slovenian sources use.
char32_t lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign, which sits among the letters but has no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // From here on capital and small letters are neighbours. Capitals are even in some stretches and
  // odd in others, hence the separate ranges; 0x130, the dotted capital I, has no partner next to
  // it.
  if (c >= 0x100 && c <= 0x137 && c % 2 == 0 && c != 0x130) return c + 1;
  if (c >= 0x139 && c <= 0x148 && c % 2 == 1) return c + 1;
  if (c >= 0x14A && c <= 0x177 && c % 2 == 0) return c + 1;
  // The small form of this letter lies back in Latin-1, so the neighbour rule does not apply.
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E && c % 2 == 1) return c + 1;
  return c;
}

// Mirrors lower() range by range; change both together, because is_upper and is_lower rest on
// them. 0xF7 is the division sign and 0x131 the dotless i.
char32_t upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c >= 0x101 && c <= 0x137 && c % 2 == 1 && c != 0x131) return c - 1;
  if (c >= 0x13A && c <= 0x148 && c % 2 == 0) return c - 1;
  if (c >= 0x14B && c <= 0x177 && c % 2 == 1) return c - 1;
  if (c == 0xFF) return 0x178;
  if (c >= 0x17A && c <= 0x17E && c % 2 == 0) return c - 1;
  return c;
}

// A character counts as a capital if lowering changes it. Digits, signs and letters without a
// pair, such as "ß", are therefore neither upper nor lower.
bool is_upper(char32_t c) { return lower(c) != c; }
bool is_lower(char32_t c) { return upper(c) != c; }

std::string lowercase(std::string_view utf8) {
  auto t = to_u32(utf8);
  for (auto& c : t) c = lower(c);
  return to_utf8(t);
}

std::string capitalised(std::string_view utf8) {
  auto t = to_u32(utf8);
  if (!t.empty()) t[0] = upper(t[0]);
  return to_utf8(t);
}

bool has_capital(std::string_view utf8) {
  for (char32_t c : to_u32(utf8)) {
    if (is_upper(c)) return true;
  }
  return false;
}

// Characters without case are ignored: "TV3" passes, while "A4" fails for having one capital.
bool all_capitals(std::string_view utf8) {
  int capitals = 0;
  for (char32_t c : to_u32(utf8)) {
    if (is_lower(c)) return false;
    capitals += is_upper(c);
  }
  return capitals >= 2;
}

namespace {

std::string entity_of_units(const std::u16string& units) {
  std::string out;
  vantil::utf16_to_sgml_append(out, units.data(), units.size());
  return out;
}

}  // namespace

std::string to_entity(std::string_view utf8) {
  // Names of punctuation pseudo-words ("$vejica") are engine texts already.
  if (utf8.size() > 1 && utf8[0] == '$') return std::string(utf8);
  // Character by character, with the references remembered, unless a combining mark asks
  // for the whole text at once.
  static std::unordered_map<char32_t, std::string> references;
  const auto text = to_u32(utf8);
  bool marks = false;
  // Code points from 0x10000 also take the slow path, since they need two UTF-16 units; the cast
  // to one unit below thus loses nothing.
  for (char32_t c : text) marks |= (c >= 0x300 && c < 0x370) || c >= 0x10000;
  if (!marks) {
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char32_t c : text) {
      // Plain ASCII is copied as it is; the four excepted characters go through the converter like
      // non-ASCII ones.
      if (c < 0x80 && c != '"' && c != '$' && c != '%' && c != '&') {
        out.push_back(static_cast<char>(c));
        continue;
      }
      auto it = references.find(c);
      if (it == references.end())
        it = references.emplace(c, entity_of_units(std::u16string(1, static_cast<char16_t>(c))))
                 .first;
      out += it->second;
    }
    return out;
  }
  std::u16string units;
  for (char32_t c : to_u32(utf8)) {
    if (c >= 0x10000) {
      // Splits the remaining 20 bits into a surrogate pair: U+1F600 leaves 0xF600, which gives
      // D83D and DE00.
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return entity_of_units(units);
}

std::string latin2_to_utf8(std::string_view latin2) {
  // Code points of the bytes 0xA0 to 0xFF.
  static constexpr std::array<char16_t, 96> kHigh = {
      0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E,
      0x0164, 0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E,
      0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154,
      0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB,
      0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6,
      0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1,
      0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B,
      0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
      0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
  std::string out;
  out.reserve(latin2.size() + latin2.size() / 8);
  for (char ch : latin2) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes below 0xA0 equal their code points; the others are looked up, so 0xE8 becomes U+010D.
    append_utf8(out, b < 0xA0 ? char32_t{b} : char32_t{kHigh[b - 0xA0]});
  }
  return out;
}

// Returns one field more than there are separators, so an empty text gives one empty field.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    out.emplace_back(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

// Returns a view into the argument, which must outlive it. Trailing tabs go too, so a row loses
// empty cells at its end before it is split.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool ends_with(std::string_view text, std::string_view end) {
  // The size test must come first, or the subtraction would wrap around.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void for_each_row(std::istream& in,
                  const std::function<void(const std::vector<std::string>&, int)>& row) {
  std::string line;
  // Counts skipped lines as well, so the number passed on matches the position in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    const auto text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    row(split(text, '\t'), number);
  }
}

std::string read_file(const std::filesystem::path& p) {
  // Binary mode keeps line ends and other bytes unchanged on every platform.
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace data_compiler
