/*
 * Converts between UTF-16 text and an 8-bit form in which characters outside plain ASCII become
 * named or hexadecimal references. Both directions use one constant table: names are found by
 * binary search in the table itself, code-point sequences through an index sorted by sequence at
 * compile time. Encoding tries a name for a whole cluster of base and marks, then for its single
 * units, and falls back to the ASCII byte or a hexadecimal number. Decoding goes through
 * sgml_char_code_points, which hands back code points and the next position and keeps an
 * unresolved "&" as text.
 */
#include "vantil/sgml.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "vantil/strings.hpp"
#include "vantil/utf16.hpp"

namespace vantil {

constexpr sgml_entity sgml_entities[sgml_entity_count] = {
#include "vantil/sgml_entities.inc"
};

namespace {

constexpr std::string_view record_name(const sgml_entity& e) {
  // The bound makes a name that fills the field without a NUL come out 12 long, which
  // table_is_sound then rejects.
  std::size_t n = 0;
  while (n < sizeof e.name && e.name[n] != '\0') ++n;
  return {e.name, n};
}

// Three-way comparison of two code-point sequences of at most three slots, 0-ended.
constexpr int compare_sequences(const std::uint32_t* a, const std::uint32_t* b) {
  for (int s = 0; s < 3; ++s) {
    if (a[s] != b[s]) return a[s] < b[s] ? -1 : 1;
    // Both sequences end here. A shorter one sorts before its extensions: {0x63, 0} against {0x63,
    // 0x30C} differs in slot 1, where 0 is less, and gives -1.
    if (a[s] == 0) return 0;
  }
  return 0;
}

constexpr bool table_is_sound() {
  for (std::size_t i = 0; i < sgml_entity_count; ++i) {
    const sgml_entity& e = sgml_entities[i];
    const auto name = record_name(e);
    // At most 11 characters leave a NUL in the 12-byte field, so a name can be used as a C string;
    // the zero third slot lets readers walk code_points up to a 0.
    if (name.empty() || name.size() > 11 || e.code_points[0] == 0 || e.code_points[2] != 0)
      return false;
    if (i > 0 && record_name(sgml_entities[i - 1]) > name) return false;
  }
  return true;
}
static_assert(table_is_sound(), "entity table rows must be sorted, named and 0-ended");

constexpr std::array<std::uint16_t, sgml_entity_count> make_index() {
  std::array<std::uint16_t, sgml_entity_count> index{};
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<std::uint16_t>(i);
  // std::sort is not stable, so equal sequences are ordered by record number explicitly;
  // find_sequence relies on this to return the name that sorts first.
  std::sort(index.begin(), index.end(), [](std::uint16_t a, std::uint16_t b) {
    const int c = compare_sequences(sgml_entities[a].code_points, sgml_entities[b].code_points);
    return c != 0 ? c < 0 : a < b;
  });
  return index;
}

}  // namespace

constexpr std::array<std::uint16_t, sgml_entity_count> sgml_entity_index = make_index();

namespace {

// ASCII that is written as its own byte when it stands alone.
constexpr bool is_plain(char16_t u) {
  // A NUL would pass, but utf16_length has already cut the text before one. "&" must stay out, or
  // a literal "&lt;" in the text would later decode as "<".
  return u < 0x80 && u != '"' && u != '$' && u != '%' && u != '&';
}

// The record with the sequence key (at most two code points, 0-ended), the first in
// record order; -1 when none.
int find_sequence(const std::uint32_t* key) {
  // Lower bound over the index: the search ends on the first entry not less than key, which among
  // equal sequences is the lowest record number.
  std::size_t lo = 0, hi = sgml_entity_count;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (compare_sequences(sgml_entities[sgml_entity_index[mid]].code_points, key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < sgml_entity_count &&
      compare_sequences(sgml_entities[sgml_entity_index[lo]].code_points, key) == 0)
    return sgml_entity_index[lo];
  return -1;
}

const char* single_name(std::uint32_t code_point) {
  const std::uint32_t key[3] = {code_point, 0, 0};
  const int r = find_sequence(key);
  return r < 0 ? nullptr : sgml_entities[r].name;
}

void append_name(std::string& out, const char* name) {
  out.push_back('&');
  out.append(name);
  out.push_back(';');
}

void append_hex(std::string& out, std::uint32_t value) {
  char buf[16];
  // Digits come out lowest first, so the buffer is filled from its end: 0x301 stores ";", "1",
  // "0", "3" and reads "301;". Eight digits and the ";" are the longest case, 9 of 16 bytes.
  char* p = buf + sizeof buf;
  *--p = ';';
  do {
    *--p = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  out.append("&#x");
  out.append(p, buf + sizeof buf - p);
}

std::size_t utf16_length(const char16_t* text, std::size_t count) {
  std::size_t n = 0;
  while (n < count && text[n] != 0) ++n;
  return n;
}

std::size_t byte_length(const char* text, std::size_t len) {
  return len == static_cast<std::size_t>(-1) ? std::strlen(text) : ::strnlen(text, len);
}

}  // namespace

const char* sgml_entity_name(const char16_t* units, std::size_t count) {
  std::uint32_t key[3] = {0, 0, 0};
  std::size_t k = 0;
  for (std::size_t i = 0; i < count && units[i] != 0; ++i) {
    if (k == 2) return nullptr;  // no record holds three code points
    std::uint32_t cp = units[i];
    // A surrogate without its partner inside count stays a code point of its own.
    if (is_high_surrogate(units[i]) && i + 1 < count && is_low_surrogate(units[i + 1])) {
      cp = join_surrogates(cp, units[i + 1]);
      ++i;
    }
    key[k++] = cp;
  }
  if (k == 0) return nullptr;
  const int r = find_sequence(key);
  return r < 0 ? nullptr : sgml_entities[r].name;
}

void utf16_to_sgml_append(std::string& out, const char16_t* text, std::size_t count) {
  const std::size_t n = utf16_length(text, count);
  out.reserve(out.size() + n);
  std::size_t i = 0;
  while (i < n) {
    // A run of plain ASCII goes over in one piece; its last unit stays behind when a
    // combining mark follows it, as it is the base of a cluster.
    std::size_t run = i;
    while (run < n && is_plain(text[run])) ++run;
    // For "ab" followed by U+0308 the run shrinks from 2 to 1: "a" is copied here, and "b" with
    // its mark is looked up as one cluster.
    if (run < n && run > i && is_combining_mark(text[run])) --run;
    if (run > i) {
      const std::size_t old = out.size();
      out.resize(old + (run - i));
      char* d = out.data() + old;
      for (std::size_t j = i; j < run; ++j) *d++ = static_cast<char>(text[j]);
      i = run;
      if (i == n) break;
    }

    std::size_t len = 1;
    if (i + 1 < n) {
      if (is_high_surrogate(text[i]) && is_low_surrogate(text[i + 1])) len = 2;
      while (i + len < n && is_combining_mark(text[i + len])) ++len;
    }

    const char16_t u = text[i];
    if (len == 1) {
      if (u > 0x7F || !is_plain(u)) {
        if (const char* name = single_name(u))
          append_name(out, name);
        else if (u > 0x7F)
          append_hex(out, u);
        else
          out.push_back(static_cast<char>(u));
      } else {
        out.push_back(static_cast<char>(u));
      }
      ++i;
      continue;
    }

    if (const char* name = sgml_entity_name(text + i, len)) {
      append_name(out, name);
      i += len;
      continue;
    }
    const std::size_t end = i + len;
    while (i < end) {
      const char16_t v = text[i];
      // Inside a cluster even plain ASCII takes its name if it has one: "(" with U+0301 becomes
      // "&lpar;&#x301;", while "(" alone stays a byte.
      if (const char* name = single_name(v)) {
        append_name(out, name);
        ++i;
      } else if (v <= 0x7F) {
        out.push_back(static_cast<char>(v));
        ++i;
      } else if (is_high_surrogate(v) && i + 1 < end && is_low_surrogate(text[i + 1])) {
        append_hex(out, join_surrogates(v, text[i + 1]));
        i += 2;
      } else {
        append_hex(out, v);
        ++i;
      }
    }
  }
}

const std::uint32_t* sgml_entity_code_points(const char* name, std::size_t len,
                                             std::array<std::uint32_t, 2>& scratch) {
  // A lone "#" is too short for a number and goes to the name search, so "&#;" stays text, whereas
  // "#x" reads no digits and gives an empty sequence.
  if (len >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::uint8_t flags = 0;
    std::uint32_t value = hex ? strtoui(name + 2, len - 2, nullptr, 16, &flags)
                              : strtoui(name + 1, len - 1, nullptr, 10, &flags);
    // Only Unicode scalar values get through: a sign, an overflow, a value past
    // U+10FFFF or a surrogate gives U+FFFD. No digits (value 0) decodes to nothing.
    if ((flags & (scan_negative | scan_overflow)) != 0 || value > 0x10FFFF || is_surrogate(value))
      value = 0xFFFD;
    scratch[0] = value;
    scratch[1] = 0;
    return scratch.data();
  }

  std::size_t klen = 0;
  while (klen < len && name[klen] != '\0') ++klen;
  // A longer key would make memcmp or the test of name[klen] read past the 12-byte field.
  if (klen == 0 || klen > 11) return nullptr;
  // The names are NUL-padded and the key holds no NUL, so comparing klen bytes orders a
  // shorter name first just as a string comparison would.
  std::size_t lo = 0, hi = sgml_entity_count;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (std::memcmp(sgml_entities[mid].name, name, klen) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The bytes compared may be just a prefix: "am" would match "amp" but for the check that the
  // record's name ends at klen.
  if (lo < sgml_entity_count && std::memcmp(sgml_entities[lo].name, name, klen) == 0 &&
      sgml_entities[lo].name[klen] == '\0')
    return sgml_entities[lo].code_points;
  return nullptr;
}

void sgml_to_utf16_append(std::u16string& out, const char* text, std::size_t len) {
  const std::size_t n = byte_length(text, len);
  out.reserve(out.size() + n);
  std::size_t e = 0;
  while (e < n) {
    const void* amp = std::memchr(text + e, '&', n - e);
    const std::size_t stop = amp ? static_cast<const char*>(amp) - text : n;
    if (stop > e) {
      const std::size_t old = out.size();
      out.resize(old + (stop - e));
      char16_t* d = out.data() + old;
      for (std::size_t j = e; j < stop; ++j) *d++ = static_cast<unsigned char>(text[j]);
      e = stop;
      if (e == n) break;
    }

    std::array<std::uint32_t, 2> scratch;
    // The start is passed by value and the next position by reference, so e can serve as both. It
    // moves on even when the sequence is empty, as for "&#0;", so the outer loop ends.
    for (const std::uint32_t* cps = sgml_char_code_points(text, e, n, e, scratch); *cps != 0; ++cps)
      append_utf16(out, *cps);
  }
}

std::u16string sgml_to_utf16(const char* text, std::size_t len) {
  std::u16string out;
  sgml_to_utf16_append(out, text, len);
  return out;
}

const std::uint32_t* sgml_char_code_points(const char* text, std::size_t position,
                                           std::size_t limit, std::size_t& next,
                                           std::array<std::uint32_t, 2>& scratch) {
  if (text[position] == '&') {
    std::size_t k = position + 1;
    while (k < limit && text[k] != ';' && !sgml_ends_reference(text[k])) ++k;
    // Without a ";" or a known name only the "&" is taken and reading resumes right after it: in
    // "&amp&lt;" the first "&" and "amp" stay text, and "&lt;" still decodes.
    if (k < limit && text[k] == ';') {
      if (const std::uint32_t* cps =
              sgml_entity_code_points(text + position + 1, k - position - 1, scratch)) {
        next = k + 1;
        return cps;
      }
    }
  }
  scratch[0] = static_cast<unsigned char>(text[position]);
  scratch[1] = 0;
  next = position + 1;
  return scratch.data();
}

std::wstring sgml_to_wstring(const char* text, std::size_t count) {
  std::wstring out;
  if (text == nullptr) return out;
  std::size_t n = 0;
  while (n < count && text[n] != '\0') ++n;
  std::array<std::uint32_t, 2> scratch;
  // Each code point becomes one wchar_t, where sgml_to_utf16_append may write a surrogate pair.
  for (std::size_t pos = 0; pos < n;) {
    for (const std::uint32_t* cp = sgml_char_code_points(text, pos, n, pos, scratch); *cp != 0;
         ++cp)
      out += static_cast<wchar_t>(*cp);
  }
  return out;
}

}  // namespace vantil
