/*
 * Maps charset names to charset ids through a fixed table searched without regard to ASCII case.
 * find_charset looks the name up in a map that table() builds on first use, and ascii_less gives
 * that map its order and so its idea of equal names. An unknown name is not an error but yields
 * the system charset.
 */
#include "vantil/html/charset_names.hpp"

#include <map>
#include <string_view>

namespace VexStr {

namespace {

struct ascii_less {
  // Only A to Z are changed, so the result does not depend on the C locale as tolower would.
  static char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
  bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      // Comparing as unsigned char keeps the order the same whether plain char is signed or not.
      const auto x = static_cast<unsigned char>(fold(a[i]));
      const auto y = static_cast<unsigned char>(fold(b[i]));
      if (x != y) return x < y;
    }
    // With a common prefix the shorter name comes first: "US" sorts before "US-ASCII", and the two
    // stay distinct.
    return a.size() < b.size();
  }
};

using vantil::charset_id;

// The map is built once, and its keys view string literals, so they stay valid for the whole run.
// Two keys differing only in case would count as one, and the later entry would be dropped.
const std::map<std::string_view, charset_id, ascii_less>& table() {
  // UTF-16 and UTF-32 without an order mark are read little-endian.
  static const std::map<std::string_view, charset_id, ascii_less> names = {
      {"ANSI_X3.4-1968", charset_id::ascii},
      {"ANSI_X3.4-1986", charset_id::ascii},
      {"ASCII", charset_id::ascii},
      {"CP367", charset_id::ascii},
      {"IBM367", charset_id::ascii},
      {"ISO-IR-6", charset_id::ascii},
      {"ISO646-US", charset_id::ascii},
      {"ISO_646.IRV:1991", charset_id::ascii},
      {"US", charset_id::ascii},
      {"US-ASCII", charset_id::ascii},
      {"CSASCII", charset_id::ascii},
      {"UNICODE-1-1-UTF-7", charset_id::utf7},
      {"UTF-7", charset_id::utf7},
      {"CSUNICODE11UTF7", charset_id::utf7},
      {"UTF-8", charset_id::utf8},
      {"UTF8", charset_id::utf8},
      {"UTF-16", charset_id::utf16le},
      {"UTF-16LE", charset_id::utf16le},
      {"UTF-32", charset_id::utf32le},
      {"UTF-32LE", charset_id::utf32le},
      {"CP1250", charset_id::cp1250},
      {"MS-EE", charset_id::cp1250},
      {"WINDOWS-1250", charset_id::cp1250},
      {"CP1251", charset_id::cp1251},
      {"MS-CYRL", charset_id::cp1251},
      {"WINDOWS-1251", charset_id::cp1251},
      {"CP1252", charset_id::cp1252},
      {"MS-ANSI", charset_id::cp1252},
      {"WINDOWS-1252", charset_id::cp1252},
  };
  return names;
}

}  // namespace

charset_id find_charset(const char* name) {
  if (name == nullptr) return charset_id::system;
  const auto& names = table();
  // "utf-8" finds "UTF-8", but " utf-8" finds nothing, as blanks are not trimmed.
  const auto it = names.find(std::string_view(name));
  return it == names.end() ? charset_id::system : it->second;
}

}  // namespace VexStr
