// The entity-encoded 8-bit text form ("SGML form") the engine works on: ASCII bytes
// for plain characters, named or hexadecimal character references for the rest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantil {

// One record of the constant entity table: a NUL-padded name and its code points,
// 0-terminated (the third slot is always 0).
struct sgml_entity {
  char name[12];
  std::uint32_t code_points[3];
};

inline constexpr std::size_t sgml_entity_count = 1535;

// Sorted by name in byte order; of two records with one name the first is the one
// decoding yields.
extern const sgml_entity sgml_entities[sgml_entity_count];

// Record numbers ordered by code-point sequence, equal sequences in record order.
extern const std::array<std::uint16_t, sgml_entity_count> sgml_entity_index;

// Combining marks that stay with the character before them: the diacritical-mark blocks
// U+0300–U+036F, U+1AB0–U+1AFF, U+1DC0–U+1DFF, U+20D0–U+20FF and the half marks U+FE20–U+FE2F.
constexpr bool is_combining_mark(std::uint32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

// Appends the entity form of at most count UTF-16 units of text, stopping at a NUL
// (count SIZE_MAX reads to the NUL).
void utf16_to_sgml_append(std::string& out, const char16_t* text, std::size_t count);

// The name whose code-point sequence equals the count units at units (a surrogate pair
// is one code point, a NUL ends the sequence), the one first in byte order; null when
// the table has none.
const char* sgml_entity_name(const char16_t* units, std::size_t count);

// Appends the UTF-16 form of at most len bytes of entity text, stopping at a NUL
// (len SIZE_MAX reads to the NUL).
void sgml_to_utf16_append(std::u16string& out, const char* text, std::size_t len);

std::u16string sgml_to_utf16(const char* text, std::size_t len);

// Resolves the len bytes between "&" and ";" to 0-terminated code points: a numeric
// reference is written into scratch, a name points into the table; null when unknown.
// Numeric values that are no Unicode scalar value (above U+10FFFF, negative, surrogates)
// give U+FFFD.
const std::uint32_t* sgml_entity_code_points(const char* name, std::size_t len,
                                             std::array<std::uint32_t, 2>& scratch);

// Units that end the search for a reference's ";" (the "&" is then no reference): NUL, the
// blanks and another "&".
template <class CharT>
constexpr bool sgml_ends_reference(CharT c) {
  return c == CharT('\0') || c == CharT('\t') || c == CharT('\n') || c == CharT('\v') ||
         c == CharT('\f') || c == CharT('\r') || c == CharT(' ') || c == CharT('&');
}

// The character at position (below limit): the code points of a resolvable reference, next
// after its ";", or else the single byte as a code point, next after it. The result is
// 0-terminated; scratch holds it for a byte or a numeric reference.
const std::uint32_t* sgml_char_code_points(const char* text, std::size_t position,
                                           std::size_t limit, std::size_t& next,
                                           std::array<std::uint32_t, 2>& scratch);

// Entity text decoded to code points, up to count bytes or the first NUL (count all ones reads
// to the NUL).
std::wstring sgml_to_wstring(const char* text, std::size_t count = static_cast<std::size_t>(-1));

}  // namespace vantil
