// Entity text to single bytes for the byte-oriented similar-word search.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "engine/frame/block_data.hpp"
#include "vantil/charset.hpp"
#include "vantil/sgml.hpp"

namespace {

// The entities that become one byte, in lookup order.
constexpr std::array<std::string_view, 81> single_byte_names = {
    "amp",    "lt",     "gt",     "apos",   "percnt", "dollar", "ccaron", "Ccaron", "scaron",
    "Scaron", "zcaron", "Zcaron", "cacute", "Cacute", "dstrok", "Dstrok", "auml",   "Auml",
    "ouml",   "Ouml",   "uuml",   "Uuml",   "aacute", "Aacute", "eacute", "Eacute", "iacute",
    "Iacute", "oacute", "Oacute", "uacute", "Uacute", "acirc",  "Acirc",  "icirc",  "Icirc",
    "ocirc",  "Ocirc",  "euml",   "Euml",   "ccedil", "Ccedil", "deg",    "quot",   "nbsp",
    "hellip", "laquo",  "raquo",  "copy",   "ndash",  "mdash",  "rsquo",  "euro",   "icirc",
    "Icirc",  "szlig",  "bdquo",  "rdquo",  "ldquo",  "bull",   "micro",  "ohm",    "yen",
    "permil", "lsquo",  "hellip", "zacute", "Zacute", "nacute", "Nacute", "sacute", "Sacute",
    "lstrok", "Lstrok", "scedil", "Scedil", "ecaron", "Ecaron", "Dot",    "rcaron", "Rcaron"};

// Byte of each name: the windows-1250 byte of its character, 0x01 where that code page
// has none.
struct single_byte_table {
  std::array<char, single_byte_names.size()> bytes{};

  // Inverts the code page: the bytes 0x80 to 0xFF are decoded once to UTF-16, then each name's
  // first code point is searched among the 128 results. For ccaron, U+010D is found at index 0x68,
  // which gives the byte 0xE8.
  single_byte_table() {
    char high[129];
    for (int i = 0; i < 128; ++i) high[i] = static_cast<char>(0x80 + i);
    // The terminator ends the input of the conversion, which is given no length; both arrays have
    // 129 elements to hold it.
    high[128] = 0;
    char16_t unicode[129];
    vantil::cp1250_to_utf16(high, unicode);
    for (std::size_t i = 0; i < single_byte_names.size(); ++i) {
      std::array<std::uint32_t, 2> scratch{};
      const std::string_view name = single_byte_names[i];
      const std::uint32_t* cp = vantil::sgml_entity_code_points(name.data(), name.size(), scratch);
      char byte = 0x01;
      // ASCII characters such as & are outside the decoded half and keep their code as the byte.
      if (cp && cp[0] < 0x80) {
        byte = static_cast<char>(cp[0]);
      } else if (cp) {
        for (int b = 0; b < 128; ++b)
          if (unicode[b] == cp[0] && unicode[b] != u'?') byte = static_cast<char>(0x80 + b);
      }
      bytes[i] = byte;
    }
  }
};

}  // namespace

// Every entity found shrinks to one byte and other bytes are copied as they are, so `out` needs at
// most strlen(text) + 1 bytes. The table is built on the first call.
void EntitiesToSingleBytes(const char* text, char* out) {
  static const single_byte_table table;
  while (*text) {
    if (*text == '&') {
      // The names are at most six letters long.
      const char* semicolon = text + 1;
      while (*semicolon && *semicolon != ';' && semicolon - text <= 8) ++semicolon;
      // For "&ccaron;" the semicolon is at offset 7 and the name is the six letters between. An
      // unknown name, or an & with no semicolon near, falls through: the & is copied and the scan
      // goes on with the next byte.
      if (*semicolon == ';') {
        const std::string_view name(text + 1, static_cast<std::size_t>(semicolon - text - 1));
        const auto* it = std::find(single_byte_names.begin(), single_byte_names.end(), name);
        if (it != single_byte_names.end()) {
          *out++ = table.bytes[static_cast<std::size_t>(it - single_byte_names.begin())];
          text = semicolon + 1;
          continue;
        }
      }
    }
    *out++ = *text++;
  }
  *out = 0;
}
