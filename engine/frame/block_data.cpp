/*
 * Turns a block of UTF-16 text into ASCII entity text and notes a position pair wherever a
 * character was converted rather than copied. Later work is done in byte offsets; remap_positions
 * then uses the pairs to move token positions back to UTF-16 offsets, so it must run after the
 * conversion and only once per block. A reused block_data is reset first, since the conversion
 * replaces text and map but keeps earlier spans.
 */
#include "engine/frame/block_data.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "vantil/sgml.hpp"
#include "vantil/utf16.hpp"

namespace lxt {

namespace {

bool is_upper_hex(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Negative values become 0 and those past the 32-bit maximum stop there, instead of wrapping in
// the cast.
std::int32_t to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

// Characters kept as their own byte: ASCII but the four the entity form escapes and the
// marker units, which only a whole marker writes as themselves.
bool is_plain_byte(char16_t c) {
  return c < 128 && c != '"' && c != '$' && c != '%' && c != '&' && c != marker_start &&
         c != marker_end;
}

void append_reference(std::string& out, const char* name) {
  out += '&';
  out += name;
  out += ';';
}

// Digits are collected lowest first and written backwards: 0x1f600 is gathered as 0, 0, 6, f, 1.
// Eight places hold any 32-bit value, and the do loop gives 0 its one digit.
void append_hex(std::string& out, std::uint32_t code_point) {
  static constexpr char digits[] = "0123456789abcdef";
  char buffer[8];
  int n = 0;
  do {
    buffer[n++] = digits[code_point & 0xf];
    code_point >>= 4;
  } while (code_point != 0);
  out += "&#x";
  while (n > 0) out += buffer[--n];
  out += ';';
}

}  // namespace

// The digit loop stops after 16, so a 17th is left where the end unit has to be and the marker
// fails. Two digits give a length of 4, as both control units count.
std::size_t marker_length(const char16_t* text, std::uint64_t pos, std::uint64_t end) {
  constexpr std::uint64_t max_digits = 16;
  if (pos >= end || text[pos] != marker_start) return 0;
  std::uint64_t q = pos + 1;
  if (q >= end || !is_upper_hex(text[q]) || text[q] == '0') return 0;
  while (q < end && q - pos <= max_digits && is_upper_hex(text[q])) ++q;
  if (q >= end || text[q] != marker_end) return 0;
  return static_cast<std::size_t>(q + 1 - pos);
}

std::size_t cluster_length(const char16_t* text, std::uint64_t pos, std::uint64_t end) {
  if (pos >= end) return 0;
  std::uint64_t q = pos + 1;
  if (vantil::is_high_surrogate(text[pos]) && q < end && vantil::is_low_surrogate(text[q])) ++q;
  while (q < end && vantil::is_combining_mark(text[q])) ++q;
  return static_cast<std::size_t>(q - pos);
}

void block_data::reset() {
  length = 0;
  text.clear();
  spans.clear();
  position_map.clear();
  analysed.Reset(100, 100, 2000);
  tagged.Reset(100, 100, 2000);
  differences.Reset();
  consistency_text.clear();
  errors.Reset(-1, 100);
}

void block_data::shrink() {
  // Emptied first, because shrink_to_fit keeps room for the current contents.
  reset();
  try {
    text.shrink_to_fit();
    spans.shrink_to_fit();
    position_map.shrink_to_fit();
    consistency_text.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    // Keeping the larger buffers is harmless.
  }
}

std::int64_t block_data::map_source_offset(const std::vector<position_pair>& map, std::int64_t a) {
  if (map.empty()) return a;
  const auto it =
      std::lower_bound(map.begin(), map.end(), a,
                       [](const position_pair& p, std::int64_t v) { return p.source < v; });
  if (it != map.end() && it->source == a) return it->target;
  // Ahead of the first pair units and bytes run one to one, so the offset stands as it is.
  if (it == map.begin()) return std::min(a, it->target);
  const position_pair& before = *(it - 1);
  // With pairs {2, 6} and {3, 14}, offset 5 lies two units past the last pair and gives 5 + 14 - 3
  // = 16.
  return a + before.target - before.source;
}

std::int64_t block_data::map_offset(const std::vector<position_pair>& map, std::int64_t a,
                                    std::size_t& hint) {
  if (map.empty()) return a;
  if (hint >= map.size()) hint = map.size() - 1;
  const position_pair& h = map[hint];
  if (h.target == a) return h.source;
  // The hinted pair still applies while the offset is short of the next pair's target: with {2, 6}
  // and {3, 14}, offset 10 gives 10 + 2 - 6 = 6 without a search.
  if (h.target < a && (hint + 1 == map.size() || a < map[hint + 1].target))
    return a + h.source - h.target;
  const auto it =
      std::upper_bound(map.begin(), map.end(), a,
                       [](std::int64_t v, const position_pair& p) { return v < p.target; });
  // An offset inside the first reference is capped at that pair's source, and the hint stays as it
  // was.
  if (it == map.begin()) return std::min(a, map.front().source);
  hint = static_cast<std::size_t>(it - map.begin()) - 1;
  return a + map[hint].source - map[hint].target;
}

void block_data::remap_positions() {
  using D = PrPodatkiBesedila;
  auto start = analysed.token(D::token_start);
  auto size = analysed.token(D::token_length);
  std::size_t hint = 0;
  for (int t = 0; t < analysed.token_count; ++t) {
    const std::int64_t s = start[t];
    const std::int64_t from = map_offset(position_map, s, hint);
    // The end is mapped by itself, since a token's byte length says nothing of its units:
    // "&ccaron;" is 8 bytes for 1 unit.
    const std::int64_t to = map_offset(position_map, s + size[t], hint);
    start[t] = to_int32(from);
    size[t] = to_int32(to - from);
  }
  std::size_t hint_end = hint;
  length = map_offset(position_map, static_cast<std::int64_t>(text.size()), hint_end);
}

void to_entity_text(block_data& d, const char16_t* text, std::uint64_t start, std::uint64_t end,
                    const marked_span* spans, std::uint64_t span_count, bool markers) {
  std::string& out = d.text;
  auto& map = d.position_map;
  out.clear();
  map.clear();
  auto add_pair = [&](std::uint64_t pos) {
    map.push_back({static_cast<std::int64_t>(pos - start), static_cast<std::int64_t>(out.size())});
  };

  std::uint64_t pos = start;
  while (pos < end && text[pos] != 0) {
    const char16_t c = text[pos];
    // Tested before the character conversion, which would escape the two control units. A marker
    // needs no pair, having one byte per unit.
    if (const std::size_t m = markers ? marker_length(text, pos, end) : 0) {
      for (std::size_t i = 0; i < m; ++i) out += static_cast<char>(text[pos + i]);
      pos += m;
      continue;
    }
    const std::size_t n = cluster_length(text, pos, end);
    // Only a letter without combining marks is copied here; "e" with U+0301 must go on to the name
    // lookup and become "&eacute;".
    if (n == 1 && is_plain_byte(c)) {
      out += static_cast<char>(c);
      ++pos;
      continue;
    }
    if (const char* name = vantil::sgml_entity_name(text + pos, n)) {
      append_reference(out, name);
      pos += n;
      // The pair marks the place after the reference, so pos has to move first.
      add_pair(pos);
      continue;
    }
    // No name for the whole: each code point by itself (a surrogate pair stays one).
    const std::uint64_t cluster_end = pos + n;
    while (pos < cluster_end) {
      const char16_t u = text[pos];
      const bool pair = vantil::is_high_surrogate(u) && pos + 1 < cluster_end &&
                        vantil::is_low_surrogate(text[pos + 1]);
      const std::size_t units = pair ? 2 : 1;
      if (const char* name = vantil::sgml_entity_name(text + pos, units)) {
        append_reference(out, name);
      } else if (units == 1 && is_plain_byte(u)) {
        out += static_cast<char>(u);
      } else if (units == 2) {
        append_hex(out, vantil::join_surrogates(u, text[pos + 1]));
      } else {
        append_hex(out, u);
      }
      pos += units;
      // Recorded for plain bytes too: "7" with two marks starts with the pair {1, 1}, which
      // changes no mapping.
      add_pair(pos);
    }
  }
  const std::uint64_t text_end = pos;

  auto& list = d.spans;
  // Drops the old end record and whatever follows it, so that new spans join the live ones.
  list.erase(std::find_if(list.begin(), list.end(),
                          [](const block_span& s) { return s.start == 0 && s.length == 0; }),
             list.end());
  for (std::uint64_t i = 0; spans && i < span_count; ++i) {
    const marked_span& s = spans[i];
    if (s.start >= s.end || s.end <= start || s.start >= text_end) continue;
    // Only the part inside the block; the caller's offsets may reach beyond it.
    const auto from = static_cast<std::int64_t>(std::max(s.start, start) - start);
    const auto to = static_cast<std::int64_t>(std::min(s.end, text_end) - start);
    block_span b;
    // Both ends are mapped, so references inside the span widen it: after a leading "&ccaron;",
    // units 4 to 8 become start 11, length 4.
    b.start = to_int32(block_data::map_source_offset(map, from));
    b.length = to_int32(block_data::map_source_offset(map, to) - b.start);
    if (b.length <= 0) continue;  // a zero length would end the list
    // At most 19 bytes are taken, and the zeroed b.text supplies the terminator even when s.text
    // has none.
    const std::size_t n = strnlen(s.text, sizeof b.text - 1);
    std::memcpy(b.text, s.text, n);
    list.push_back(b);
  }
  // Written even when no span was added, as readers find the end of the list by it.
  list.push_back(block_span{});
}

}  // namespace lxt
