/*
 * Turns thesaurus entries into the byte image of a thesaurus file and writes it to disk. Headwords
 * become codes and then sort keys; the sorted, distinct keys fix the order of the entry bodies,
 * and the offsets of those bodies feed the key trie. Repeated terms move to a shared area that the
 * bodies refer to by index. For this reason the shared terms are settled first, then the bodies,
 * then the trie. The header is filled in last, each position being stored just before its part is
 * appended.
 */
#include "tools/thesaurus_writer/thesaurus_writer.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <stdexcept>

#include "engine/lexicon/speller/speller_tables.hpp"
#include "engine/lexicon/thesaurus/thesaurus_file.hpp"

namespace lxt::writer {

namespace {

using bytes = std::vector<std::uint8_t>;

constexpr int style = 161;
constexpr int bitmap_bytes = 32;

// Low byte first; bits above the sixteenth are dropped. The two bytes must already exist in the
// buffer, as the function never grows it.
void put16(bytes& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void append32(bytes& out, std::uint32_t v) {
  out.resize(out.size() + 4);
  put32(out, out.size() - 4, v);
}

// Codes of a windows-1250 text; spaces become "_" when asked (terms), else code 155.
std::string codes_of(const std::string& cp1250, bool underscores) {
  std::string out;
  for (char ch : cp1250) {
    if (ch == ' ' && underscores) ch = '_';
    // A byte that maps to code 0 has no place in the file's alphabet and is left out of the text.
    if (int c = thes_map_byte(static_cast<unsigned char>(ch))) out += static_cast<char>(c);
  }
  return out;
}

// Sort bytes: letters by the alphabet, capitals like small letters, then the other codes.
struct sort_order {
  std::array<std::uint8_t, 100> letters{};
  std::array<std::uint8_t, 70> others{};
  sort_order() {
    // Codes 1 to 34 and 51 to 84 are the same letters in two cases, so codes 1 and 51 both get
    // sort byte 21.
    for (int c = 1; c <= 34; ++c)
      letters[c - 1] = letters[c + 49] = static_cast<std::uint8_t>(20 + c);
    letters[49] = 20 + 35;  // ß
    // Codes 101 to 170 get 57 to 126, which puts them after the letters, whose highest sort byte
    // is 55. The two assignments below must follow this loop, since the first overrides one of its
    // values.
    for (int c = 101; c <= 170; ++c) others[c - 101] = static_cast<std::uint8_t>(c - 100 + 56);
    others[155 - 101] = 1;  // a space sorts before every letter
    letters[37 - 1] = 1;  // "~" (code 37) sorts as a space: ending rules write a phrase's spaces so
  }
  std::string key(const std::string& codes) const {
    std::string out;
    for (char ch : codes) {
      int c = static_cast<unsigned char>(ch);
      // Codes without a sort byte are left out of the key, so headwords that differ only in them
      // or in case share one key. A key therefore never contains byte 0, which the trie uses to
      // mark the end of a key.
      int b = c >= 1 && c <= 100 ? letters[c - 1] : c >= 101 && c <= 170 ? others[c - 101] : 0;
      if (b) out += static_cast<char>(b);
    }
    return out;
  }
};

// The top two bits of the first byte count the bytes that follow; the value's highest six bits
// fill the rest, and the remaining bytes come high byte first. 300 needs one extra byte and
// becomes 0x41 0x2C. Values have to stay below 2^30.
void append_number(bytes& out, std::uint32_t v) {
  int extra = v < (1u << 6) ? 0 : v < (1u << 14) ? 1 : v < (1u << 22) ? 2 : 3;
  out.push_back(static_cast<std::uint8_t>(extra << 6 | (v >> (8 * extra) & 0x3F)));
  for (int i = extra - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct prepared {
  std::string headword_codes;
  std::string sort_key;
  // Points into the source's entries, which must stay in place while the image is built.
  const thesaurus_entry* entry;
};

// Writes trie nodes over sorted keys [lo, hi) that share depth bytes; returns the node's
// position relative to the root.
class trie_builder {
 public:
  trie_builder(const std::vector<prepared>& e, const std::vector<std::uint32_t>& offsets,
               int bucket)
      : e_(e), offsets_(offsets), bucket_(bucket) {}
  bytes out;

  // A node is a 32-byte bitmap of the key bytes found at this depth, followed by one 4-byte value
  // for each set bit in ascending order. The keys must be sorted, so that equal bytes lie side by
  // side.
  std::uint32_t node(std::size_t lo, std::size_t hi, std::size_t depth) {
    auto byte_at = [&](std::size_t i) {
      const auto& k = e_[i].sort_key;
      return depth < k.size() ? static_cast<unsigned char>(k[depth]) : 0;
    };
    struct group {
      int c;
      std::size_t lo, hi;
    };
    std::vector<group> groups;
    for (std::size_t i = lo; i < hi;) {
      std::size_t j = i;
      while (j < hi && byte_at(j) == byte_at(i)) ++j;
      groups.push_back({byte_at(i), i, j});
      i = j;
    }
    auto at = static_cast<std::uint32_t>(out.size());
    // The node's whole space is reserved before any child is written, because children are
    // appended behind it. They may also move the buffer, so the node is addressed by index and not
    // by pointer.
    out.resize(out.size() + bitmap_bytes + 4 * groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const auto& gr = groups[g];
      out[at + gr.c / 8] |= static_cast<std::uint8_t>(1 << (gr.c % 8));
      std::int32_t value;
      // A small group ends here, and its value names only the first entry: with a bucket of 4,
      // three keys sharing this byte get one leaf. Leaves are negated offsets and child nodes
      // positive positions. The entry at offset 0 gives 0, which no child can have, since the root
      // lies there.
      if (gr.c == 0 || gr.hi - gr.lo <= static_cast<std::size_t>(bucket_))
        value = -static_cast<std::int32_t>(offsets_[gr.lo]);
      else
        value = static_cast<std::int32_t>(node(gr.lo, gr.hi, depth + 1));
      put32(out, at + bitmap_bytes + 4 * g, static_cast<std::uint32_t>(value));
    }
    return at;
  }

 private:
  const std::vector<prepared>& e_;
  const std::vector<std::uint32_t>& offsets_;
  int bucket_;
};

}  // namespace

std::string utf8_to_cp1250(const std::string& utf8) {
  const auto& t = cp1250_tables::get();
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i++]);
    char32_t c = b;
    // The first byte tells how many bytes follow, and the mask keeps only its value bits. For C4
    // 8D one byte follows: 4 is kept, then 4 << 6 | 0x0D gives U+010D. A sequence cut off by the
    // end of the text stops there.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (extra) c = b & (0x3F >> extra);
    for (int k = 0; k < extra && i < utf8.size(); ++k) c = c << 6 | (utf8[i++] & 0x3F);
    unsigned char x = c < 0x10000 ? t.from_utf16(static_cast<char16_t>(c)) : 0;
    out += static_cast<char>(x ? x : '?');
  }
  return out;
}

thesaurus_image build_thesaurus(const thesaurus_source& source) {
  thesaurus_image image;
  sort_order order;

  // Entries in the order of their sort keys; a repeated key keeps its first entry.
  std::vector<prepared> entries;
  for (const auto& e : source.entries) {
    auto codes = codes_of(utf8_to_cp1250(e.headword), false);
    entries.push_back({codes, order.key(codes), &e});
  }
  // The sort must be stable: among equal keys the entry that came first in the source stays in
  // front and is the one kept below.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const prepared& a, const prepared& b) { return a.sort_key < b.sort_key; });
  // Each entry is compared with the last one kept. Empty keys sort to the front; the loop removes
  // all but the one at index 0, which the check after it handles. Headwords without a sortable
  // character are thus reported as skipped too.
  for (std::size_t i = 1; i < entries.size();)
    if (entries[i].sort_key == entries[i - 1].sort_key || entries[i].sort_key.empty()) {
      image.skipped.push_back(entries[i].entry->headword);
      entries.erase(entries.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  if (!entries.empty() && entries[0].sort_key.empty()) {
    image.skipped.push_back(entries[0].entry->headword);
    entries.erase(entries.begin());
  }

  // Shared terms: every term used more than once is stored once in the variable table.
  std::map<std::string, int> uses;
  if (source.share_terms)
    for (const auto& p : entries)
      for (const auto& m : p.entry->meanings)
        for (const auto& t : m.terms) ++uses[codes_of(utf8_to_cp1250(t), true)];
  bytes elements;
  std::map<std::string, std::uint32_t> shared;
  std::vector<std::pair<int, std::string>> by_use;
  // The length is stored in one byte, so longer terms stay written out in each entry. The index
  // kept for a term is the position of its length byte within the elements.
  for (const auto& [codes, n] : uses)
    if (n > 1 && !codes.empty() && codes.size() < 256) {
      shared[codes] = static_cast<std::uint32_t>(elements.size());
      elements.push_back(static_cast<std::uint8_t>(codes.size()));
      elements.insert(elements.end(), codes.begin(), codes.end());
      // The negated count makes an ascending sort put the most frequent terms first; ties go by
      // their codes.
      by_use.push_back({-n, codes});
    }
  std::sort(by_use.begin(), by_use.end());
  std::map<std::string, int> short_code;
  std::vector<std::uint32_t> short_index;
  int m = std::min<int>(std::min(40, source.short_references), static_cast<int>(by_use.size()));
  for (int i = 0; i < m; ++i) {
    // Codes run down from 220, and the limit of 40 keeps them at 181 or above. Position i in
    // short_index must belong to code 220 - i, so both are filled in the same step.
    short_code[by_use[i].second] = 220 - i;
    short_index.push_back(shared[by_use[i].second]);
  }

  // Entry bodies after their field-0 code and numbers.
  auto body = [&](const prepared& p) {
    bytes b(p.headword_codes.begin(), p.headword_codes.end());
    b.push_back(thes_code::first_field + 1);
    for (const auto& mean : p.entry->meanings) {
      b.push_back(
          static_cast<std::uint8_t>(thes_map_byte(static_cast<unsigned char>(mean.category))));
      auto h = codes_of(utf8_to_cp1250(mean.headword), true);
      b.insert(b.end(), h.begin(), h.end());
      b.push_back(thes_code::space);
      for (const auto& term : mean.terms) {
        auto t = codes_of(utf8_to_cp1250(term), true);
        // Terms with a one-byte code are in the shared map as well, so the shorter form has to be
        // tried first.
        if (auto s = short_code.find(t); s != short_code.end()) {
          b.push_back(static_cast<std::uint8_t>(s->second));
        } else if (auto r = shared.find(t); r != shared.end()) {
          b.push_back(thes_code::variable_table);
          // Three bytes, high byte first, matching the index width set in the variable table's
          // descriptor.
          for (int k = 2; k >= 0; --k) b.push_back(static_cast<std::uint8_t>(r->second >> (8 * k)));
        } else {
          b.insert(b.end(), t.begin(), t.end());
        }
        b.push_back(thes_code::space);
      }
    }
    b.push_back(thes_code::first_field + 2);
    for (char d : std::to_string(p.entry->group))
      b.push_back(static_cast<std::uint8_t>(thes_map_byte(d)));
    return b;
  };
  bytes area;
  std::vector<std::uint32_t> offsets;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto b = body(entries[i]);
    offsets.push_back(static_cast<std::uint32_t>(area.size()));
    // Field 0, then two numbers: 0 and the distance to the next entry (0 for the last).
    std::uint32_t distance = 0;
    // The distance counts its own bytes, so it is repeated until it stops changing. A body of 62
    // bytes first gives 65; that number needs two bytes, which makes 66, and 66 stays.
    if (i + 1 < entries.size())
      for (int guess = 0; guess < 4; ++guess) {
        bytes n;
        append_number(n, 0);
        append_number(n, distance);
        std::uint32_t d = static_cast<std::uint32_t>(1 + n.size() + b.size());
        if (d == distance) break;
        distance = d;
      }
    area.push_back(thes_code::first_field);
    append_number(area, 0);
    append_number(area, distance);
    area.insert(area.end(), b.begin(), b.end());
  }
  area.push_back(thes_code::entry_end);

  // The file.
  bytes out(256, 0);
  put32(out, 0, thesaurus_preamble);
  put32(out, 8, 18);
  put16(out, 12, 1060);
  put16(out, 148, 2);  // every entry carries the distance to the next one
  put16(out, 156, 33);
  put16(out, 158, 3);
  put32(out, 252, thesaurus_magic);

  put32(out, 176, static_cast<std::uint32_t>(out.size()));  // field table
  out.push_back(3);
  // Kept as an index because the buffer moves as it grows; the sort descriptor's position is
  // entered in field 0's record later.
  std::size_t fields_at = out.size();
  out.resize(out.size() + 3 * 32);
  auto field = [&](int k, std::uint16_t flags) {
    std::size_t r = fields_at + 32 * k;
    out[r + 4] = style;
    put16(out, r + 6, flags);
    out[r + 20] = style;
  };
  field(0, 0x0010);  // hidden headword, with the key trie
  field(1, 0x0002);  // the meanings, shown
  field(2, 0x0000);  // the ending-rule group, hidden

  put32(out, 180, static_cast<std::uint32_t>(out.size()));  // labels: one empty label
  out.push_back(0);

  put32(out, 200, static_cast<std::uint32_t>(out.size()));  // shared-table descriptors
  std::size_t descriptors_at = out.size();
  out.resize(out.size() + 30 * 8);
  out[descriptors_at + 29 * 8 + 5] = 3;  // variable table: 3-byte indexes

  put32(out, 204, static_cast<std::uint32_t>(out.size()));  // short references
  out.push_back(static_cast<std::uint8_t>(short_index.size()));
  for (auto index : short_index) {
    std::uint8_t r[8] = {thes_code::variable_table, 0, 0, 0};
    out.insert(out.end(), r, r + 4);
    append32(out, index);
  }

  put32(out, 212, static_cast<std::uint32_t>(out.size()));  // one sort table
  out.push_back(1);
  out.push_back(1);  // kind 1
  out.push_back(1);  // one layer
  out.push_back(0);  // no pairs
  // The same tables that made the sort keys go into the file, so its stated order agrees with the
  // trie.
  out.insert(out.end(), order.letters.begin(), order.letters.end());
  out.insert(out.end(), order.others.begin(), order.others.end());

  auto descriptor_a = static_cast<std::uint32_t>(out.size());
  put32(out, fields_at + 8, descriptor_a);
  bytes descriptor(24, 0);
  descriptor[1] = 0;
  // A bucket size of 4 is stored as 3. Sizes of 1 or less are stored as 0, and the trie below is
  // then built with 1, so the two agree.
  put16(descriptor, 2, static_cast<std::uint32_t>(std::max(0, source.bucket_size - 1)));
  descriptor[4] = bitmap_bytes;
  out.insert(out.end(), descriptor.begin(), descriptor.end());
  trie_builder trie(entries, offsets, std::max(1, source.bucket_size));
  if (!entries.empty()) trie.node(0, entries.size(), 0);
  // Child positions are relative to the root, so the finished trie can be appended unchanged.
  out.insert(out.end(), trie.out.begin(), trie.out.end());

  auto shared_area = static_cast<std::uint32_t>(out.size());
  put32(out, 208, shared_area);
  out.resize(out.size() + 120);
  // The area opens with thirty 4-byte offsets, 120 bytes in all; the last slot points just past
  // them, where the elements begin.
  put32(out, shared_area + 29 * 4, 120);
  out.insert(out.end(), elements.begin(), elements.end());

  // The trie's entry offsets count from this position.
  put32(out, 196, static_cast<std::uint32_t>(out.size()));
  out.insert(out.end(), area.begin(), area.end());

  put32(out, 64, static_cast<std::uint32_t>(out.size()));
  auto rules = utf8_to_cp1250(source.cross_references);
  // A text that already ends in "$" gets no second one, and empty rules give "$" alone.
  if (rules.empty() || rules.back() != '$') rules += '$';
  out.insert(out.end(), rules.begin(), rules.end());
  image.bytes = std::move(out);
  return image;
}

thesaurus_image write_thesaurus(const std::filesystem::path& path, const thesaurus_source& source) {
  auto image = build_thesaurus(source);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(image.bytes.data()),
          static_cast<std::streamsize>(image.bytes.size()));
  // A failed open leaves the stream in error, so this one check covers opening, writing and
  // flushing.
  if (!f.flush()) throw std::runtime_error("cannot write " + path.string());
  return image;
}

}  // namespace lxt::writer
