/*
 * Serialises a collection description into one binary image: a header, a table of section offsets
 * and the sections behind it. Records refer to one another by byte offset and to MSD strings by
 * their place in the MSD table, so `build` writes lemmas, entries, lexemes and the word tree twice
 * around one shared `layout`, which answers record references with 0 until the first pass has
 * fixed the offsets. The lemma index, the meaning hash and the fixed codes follow because they
 * need those offsets. The bounded put helpers throw on a value too large for its field instead of
 * cutting it.
 */
#include "tools/collection_writer/collection_writer.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "engine/frame/block_data.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection_scramble.hpp"

namespace collection_writer {
namespace {

namespace fmt = lxt::collection;

using bytes = std::vector<std::uint8_t>;

[[noreturn]] void refuse(const std::string& what) {
  throw std::invalid_argument("collection writer: " + what);
}

// Counts and lengths go through this check because a cut value would no longer match the bytes
// that follow it; `field` serves the error text alone.
void put8(bytes& out, std::size_t v, const char* field) {
  if (v > 0xff) refuse(std::string(field) + " does not fit in one byte");
  out.push_back(static_cast<std::uint8_t>(v));
}

// Low byte first: 300 is stored as 2c 01.
void put16(bytes& out, std::size_t v, const char* field) {
  if (v > 0xffff) refuse(std::string(field) + " does not fit in 16 bits");
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(bytes& out, std::uint32_t v) {
  // Kept as an index, since `resize` may move the buffer.
  const std::size_t at = out.size();
  out.resize(at + 4);
  fmt::StoreU32(out.data() + at, v);
}

// The length byte itself is not masked, and it limits the text to 255 bytes.
void put_masked(bytes& out, std::string_view text, std::uint8_t mask, const char* field) {
  put8(out, text.size(), field);
  for (char c : text) out.push_back(static_cast<std::uint8_t>(c) ^ mask);
}

// The MSD table of section 0 and the record offsets of sections 3 to 5.
class layout {
 public:
  explicit layout(const collection& d) : d_(d) {
    // Interning 19 dashes first gives them code 0, so an empty MSD, which pads to the same string,
    // is stored as 0. The description's own MSDs follow in their order and get their codes before
    // any record can add new ones.
    intern(std::string(18, '-') + "-");
    for (const auto& m : d.msds) intern(m);
  }

  // Returns the code of an MSD and adds the string when it is new. The code is the string's byte
  // offset in the table, so the third distinct string gets 2 * kMsdEntrySize, and it never changes
  // once given. Padding comes before the lookup, so "Sozei" and "Sozei-" share one code.
  std::uint32_t intern(std::string_view msd) {
    const std::string key = padded_msd(msd);
    if (auto it = msd_codes_.find(key); it != msd_codes_.end()) return it->second;
    // The added 1 leaves room for the zero byte that `build` puts behind the last string.
    if ((msds_.size() + 1) * fmt::kMsdEntrySize + 1 > fmt::kMsdTableCapacity) {
      refuse("more MSD strings than the MSD table holds");
    }
    const auto c = static_cast<std::uint32_t>(msds_.size() * fmt::kMsdEntrySize);
    msds_.push_back(key);
    msd_codes_.emplace(key, c);
    return c;
  }

  // Turns a symbolic reference into the 32-bit value to store: a plain number passes unchanged, an
  // MSD is interned, and an index into the description's lists becomes the record's offset within
  // its own section.
  std::uint32_t resolve(const code& c) {
    switch (c.of) {
      case code::kind::number:
        return c.value;
      case code::kind::msd:
        return intern(c.msd);
      case code::kind::entry:
        return record(entries_, c.value, d_.entries.size(), "entry");
      case code::kind::lemma:
        return record(lemmas_, c.value, d_.lemmas.size(), "lemma");
      case code::kind::lexeme:
        return record(lexemes_, c.value, d_.lexemes.size(), "lexeme");
    }
    return 0;
  }

  // Called once, after the first pass. The vectors are taken by value because `build` clears and
  // refills its own in the second pass while records still look up offsets here.
  void set_offsets(std::vector<std::uint32_t> lemmas, std::vector<std::uint32_t> entries,
                   std::vector<std::uint32_t> lexemes) {
    lemmas_ = std::move(lemmas);
    entries_ = std::move(entries);
    lexemes_ = std::move(lexemes);
    placed_ = true;
  }

  const std::vector<std::string>& msds() const { return msds_; }

 private:
  // The index is checked in both passes, so a reference past the end of its list already fails in
  // the first. The placeholder 0 is as wide as the real offset, which keeps record sizes equal in
  // both passes.
  std::uint32_t record(const std::vector<std::uint32_t>& offsets, std::uint32_t i,
                       std::size_t count, const char* what) {
    if (i >= count) refuse(std::string("reference to a missing ") + what);
    return placed_ ? offsets[i] : 0;
  }

  const collection& d_;
  std::vector<std::string> msds_;
  std::unordered_map<std::string, std::uint32_t> msd_codes_;
  std::vector<std::uint32_t> lemmas_, entries_, lexemes_;
  bool placed_ = false;
};

void put_code(bytes& out, layout& l, const code& c) { put32(out, l.resolve(c)); }

// A frame takes 9 bytes and 14 more for each item: two raw bytes and three codes.
void put_frame(bytes& out, layout& l, const frame& f) {
  put_code(out, l, f.first);
  put_code(out, l, f.second);
  put8(out, f.items.size(), "frame item count");
  for (const auto& item : f.items) {
    out.push_back(item.first);
    out.push_back(item.second);
    put_code(out, l, item.a);
    put_code(out, l, item.b);
    put_code(out, l, item.c);
  }
}

// Suffix bytes of an inflected lemma: masked with B, bit 7 marking the last byte as stored.
void put_suffix(bytes& out, std::string_view suffix) {
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(suffix[i]);
    // Bit 7 is needed for the end mark, so a letter outside ASCII has to arrive already written as
    // an entity.
    if (c >= 0x80) refuse("a form that is not entity text");
    const auto masked = static_cast<std::uint8_t>((c ^ fmt::kMaskB) & 0x7f);
    out.push_back(i + 1 == suffix.size() ? masked | 0x80 : masked);
  }
}

// Each lemma starts with its kind and masked text; the kind then decides the shape of the rest.
void put_lemma(bytes& out, layout& l, const lemma& m) {
  out.push_back(m.kind);
  put_masked(out, m.text, fmt::kMaskA, "lemma text length");
  switch (m.kind) {
    case 0: {
      // Forms are stored as differences, each against the form before it and the first against the
      // lemma text, so their order matters. After "miza", the form "mize" keeps 3 letters and
      // stores "e"; "mizah" after that keeps 3 and stores "ah".
      std::string previous = m.text;
      for (const auto& g : m.forms) {
        // A count of 0 would read as the end of the form list, which is written as a single 0
        // below.
        if (g.msds.empty()) refuse("a form without MSDs");
        if (g.form.empty()) refuse("an empty form");
        // When the whole form is a start of the previous one, one letter is given back, because
        // the end mark sits on a suffix byte: "miz" after "miza" keeps 2 and stores "z". The check
        // for an empty form above makes this subtraction possible.
        std::size_t keep = 0;
        while (keep < previous.size() && keep < g.form.size() && previous[keep] == g.form[keep]) {
          ++keep;
        }
        // Every group carries at least one suffix byte.
        if (keep == g.form.size()) --keep;
        // The kept length has one byte; a longer shared start is simply repeated in the suffix.
        keep = std::min<std::size_t>(keep, 255);
        put8(out, g.msds.size(), "MSD count of a form");
        out.push_back(static_cast<std::uint8_t>(keep));
        put_suffix(out, std::string_view(g.form).substr(keep));
        for (const auto& msd : g.msds) put32(out, l.intern(msd));
        previous = g.form;
      }
      out.push_back(0);
      put8(out, m.closing.size(), "closing list length");
      for (const auto& [b, c] : m.closing) {
        out.push_back(b);
        put_code(out, l, c);
      }
      break;
    }
    case 1:
      put8(out, m.components.size(), "component count");
      put32(out, l.intern(m.whole_msd));
      for (const auto& c : m.components) {
        put_code(out, l, c.lemma);
        put32(out, c.capitalise);
        put32(out, l.intern(c.msd));
      }
      break;
    case 2:
      put8(out, m.pairs.size(), "pair count");
      for (const auto& [a, b] : m.pairs) {
        put_code(out, l, a);
        put_code(out, l, b);
      }
      break;
    case 3:
      put_frame(out, l, m.frame_part);
      break;
    default:
      break;  // other kinds carry their head only
  }
}

// Writes a flag byte first, which tells which optional parts follow. The text's length comes right
// behind it, but the text itself only after the extra pair, the unit count and the lemma code,
// where these are present.
void put_entry(bytes& out, layout& l, const entry& e, std::uint32_t flags) {
  if (e.frame_part && !e.units.empty()) refuse("an entry with both a frame and units");
  // The description supplies just the low five bits; the part flags are derived from what the
  // entry holds, so the two cannot disagree.
  std::uint8_t f = e.class_bits & 0x1f;
  if (e.extra) f |= fmt::kEntryExtra;
  if (!e.units.empty()) f |= fmt::kEntryUnits;
  if (e.frame_part) f |= fmt::kEntryFrame;
  out.push_back(f);
  put8(out, e.text.size(), "entry text length");
  if (e.extra) {
    out.push_back(e.extra->first);
    put_code(out, l, e.extra->second);
  }
  if (!e.units.empty()) put16(out, e.units.size(), "unit count");
  if (flags & fmt::kFlagEntryLemmaCodes) put_code(out, l, e.lemma);
  for (char c : e.text) out.push_back(static_cast<std::uint8_t>(c) ^ fmt::kMaskA);
  if (e.frame_part) put_frame(out, l, *e.frame_part);
  for (const auto& u : e.units) {
    put_code(out, l, u.unit_code);
    if (u.words.size() > 0x7f) refuse("a unit of more than 127 words");
    // The word count shares its byte with the variant mark in bit 7, hence the limit of 127: three
    // words with variants give 0x83.
    out.push_back(static_cast<std::uint8_t>(u.words.size() | (u.variants.empty() ? 0 : 0x80)));
    put32(out, l.intern(u.msd));
    put8(out, u.codes.size(), "unit code count");
    for (const auto& c : u.codes) put_code(out, l, c);
    for (const auto& w : u.words) {
      put_code(out, l, w.entry);
      put32(out, w.capitalise);
      put32(out, l.intern(w.msd));
    }
    if (!u.variants.empty()) {
      put8(out, u.variants.size(), "variant count");
      for (const auto& v : u.variants) {
        put_code(out, l, v.entry);
        put8(out, v.codes.size(), "variant code count");
        for (const auto& c : v.codes) put_code(out, l, c);
      }
    }
  }
}

// The optional fields depend on the collection's flags, not on the single lexeme, so all lexemes
// of one collection have the same set of fields.
void put_lexeme(bytes& out, layout& l, const lexeme& x, std::uint32_t flags) {
  out.push_back(x.type);
  put_code(out, l, x.first);
  out.push_back(static_cast<std::uint8_t>(x.letter));
  put_code(out, l, x.second);
  put_code(out, l, x.third);
  if (flags & fmt::kFlagLexemeFourthValue) put_code(out, l, x.fourth);
  put8(out, x.relations.size(), "relation count");
  put8(out, x.lemmas.size(), "lemma list length");
  for (const auto& c : x.lemmas) put_code(out, l, c);
  // Pairs are stored as two lists, all first values and then all second values, so the count
  // written earlier is needed to find the second list.
  for (const auto& r : x.relations) put_code(out, l, r.first);
  for (const auto& r : x.relations) put_code(out, l, r.second);
  if (flags & fmt::kFlagMeaningNames) put_masked(out, x.name, fmt::kMaskC, "meaning name length");
  if (flags & fmt::kFlagLexemeExtraLists) {
    put16(out, x.extra.size(), "extra list length");
    put16(out, x.pair_lists.size(), "pair list length");
    for (const auto& c : x.extra) put_code(out, l, c);
    for (const auto& p : x.pair_lists) put_code(out, l, p.first);
    for (const auto& p : x.pair_lists) put_code(out, l, p.second);
  }
}

// Writes records one after another; offset 0 stays unused, so that no record gets code 0.
template <typename Record, typename Put>
bytes put_records(const std::vector<Record>& records, std::vector<std::uint32_t>& offsets,
                  Put put) {
  bytes out{0};
  offsets.clear();
  for (const auto& r : records) {
    // The offset is taken before the record is written and counts from the start of the section,
    // so the first record is at 1.
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    put(out, r);
  }
  return out;
}

// Word tree (section 2).
struct coded_word {
  std::string codes;  // letter codes, one byte each
  // These point into the description, which must outlive the tree's writing.
  std::vector<const reading*> readings;
};

// Writes the tree depth first into one buffer. A node is either a leaf, listing its words with the
// letters still to come, or a branch with a table of child offsets counted from the section's
// start. The words must be sorted by letter codes and free of duplicates, as `coded_words`
// delivers them.
class tree_writer {
 public:
  tree_writer(layout& l, std::uint32_t flags, std::size_t leaf_limit)
      : l_(l), flags_(flags), leaf_limit_(std::max<std::size_t>(leaf_limit, 1)) {}

  bytes write(const std::vector<coded_word>& words) {
    out_.clear();
    node(words, 0, words.size(), 0);
    return std::move(out_);
  }

 private:
  // Writes one word's remaining letters and its readings. One to 127 readings share a byte with
  // the codes flag; any other number leaves the count there at 0 and follows in 16 bits, so 200
  // readings give a byte without a count and then c8 00.
  void entry(std::string_view label, const std::vector<const reading*>& rs) {
    put8(out_, label.size(), "label length");
    for (char c : label) {
      out_.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) + fmt::kLabelBias) ^
                     fmt::kMaskA);
    }
    // One reading with codes is enough to give every reading of the word a code count, 0 for those
    // without.
    const bool with_codes =
        std::any_of(rs.begin(), rs.end(), [](const reading* r) { return !r->codes.empty(); });
    const std::uint8_t has = with_codes ? fmt::kEntryHasCodes : 0;
    if (!rs.empty() && rs.size() <= 0x7f) {
      out_.push_back(static_cast<std::uint8_t>(rs.size()) | has);
    } else {
      out_.push_back(has);
      put16(out_, rs.size(), "reading count");
    }
    for (const reading* r : rs) {
      put_code(out_, l_, r->entry);
      put32(out_, l_.intern(r->msd));
      if (flags_ & fmt::kFlagThirdReadingWord) put32(out_, r->third_word);
      if (with_codes) {
        put8(out_, r->codes.size(), "reading code count");
        for (const auto& c : r->codes) put_code(out_, l_, c);
      }
    }
  }

  // Writes the words from `lo` to `hi`, which agree in their first `depth` codes. With a leaf
  // limit of 1, the words 1-2, 1-3 and 2 give a branch whose first slot leads to another branch
  // for the two words in 1 and whose second leads to a leaf with an empty label.
  void node(const std::vector<coded_word>& w, std::size_t lo, std::size_t hi, std::size_t depth) {
    const std::size_t n = hi - lo;
    // A label length has one byte, so a group with a longer tail is branched even when it is small
    // enough for a leaf.
    const bool short_tails = std::all_of(w.begin() + lo, w.begin() + hi, [&](const coded_word& x) {
      return x.codes.size() - depth <= 0xff;
    });
    if (n <= leaf_limit_ && short_tails) {
      out_.push_back(static_cast<std::uint8_t>(n));
      for (std::size_t i = lo; i < hi; ++i) {
        entry(std::string_view(w[i].codes).substr(depth), w[i].readings);
      }
      return;
    }
    // A word that ends here sorts before its continuations, and without duplicates there is at
    // most one, so testing the first is enough.
    const bool has_end = w[lo].codes.size() == depth;
    const std::size_t first = has_end ? lo + 1 : lo;
    bool wide = false;
    for (std::size_t i = first; i < hi; ++i)
      wide |= static_cast<std::uint8_t>(w[i].codes[depth]) > fmt::kNarrowChildren;
    out_.push_back(fmt::kNodeBranch | (wide ? fmt::kNodeWide : 0) |
                   (has_end ? fmt::kNodeHasEntry : 0));
    // The table's place is kept as an index because writing the children makes the buffer grow and
    // may move it. Slots start at 0, which means no child, as offset 0 is the root's.
    const std::size_t table = out_.size();
    out_.resize(table + 4 * (wide ? fmt::kWideChildren : fmt::kNarrowChildren), 0);
    if (has_end) entry({}, w[lo].readings);
    for (std::size_t i = first; i < hi;) {
      std::size_t j = i;
      const auto c = static_cast<std::uint8_t>(w[i].codes[depth]);
      while (j < hi && static_cast<std::uint8_t>(w[j].codes[depth]) == c) ++j;
      // The child is written next, so the present size is its offset. Code c goes to slot c - 1.
      fmt::StoreU32(out_.data() + table + 4 * (c - 1), static_cast<std::uint32_t>(out_.size()));
      node(w, i, j, depth + 1);
      i = j;
    }
  }

  layout& l_;
  std::uint32_t flags_;
  std::size_t leaf_limit_;
  bytes out_;
};

// Converts the words to letter codes and joins the readings of words that come out alike, in the
// order of the description. The map also gives the sorted, duplicate-free order that the tree
// writer depends on.
std::vector<coded_word> coded_words(const collection& d) {
  std::map<std::string, std::vector<const reading*>> merged;
  for (const auto& w : d.words) {
    if (w.word.empty()) refuse("an empty word");
    std::vector<std::uint8_t> coded(w.word.size());
    const int n = fmt::CodeLetters(w.word.data(), w.word.size(), coded.data());
    if (n < 0) refuse("the word \"" + w.word + "\" has a byte without a letter code");
    const std::string codes(coded.begin(), coded.begin() + n);
    auto& rs = merged[codes];
    for (const auto& r : w.readings) rs.push_back(&r);
  }
  std::vector<coded_word> out;
  for (auto& [codes, rs] : merged) out.push_back({codes, std::move(rs)});
  return out;
}

// Lemma index (section 6): a trie over the low four bits of each key byte.
struct index_key {
  std::string key;
  std::uint32_t code;
};

// Writes a trie that branches on four bits of each key byte. Different keys can share a path, as
// "a" (0x61) and "q" (0x71) do, and the nodes hold codes without keys, so the path alone does not
// prove a match.
class index_writer {
 public:
  bytes write(std::vector<index_key> keys) {
    // Sorting by the nibbles, not the full bytes, puts keys with a common path side by side; the
    // stable sort keeps lemmas with equal paths in the description's order.
    std::stable_sort(keys.begin(), keys.end(), [](const index_key& a, const index_key& b) {
      return nibbles(a.key) < nibbles(b.key);
    });
    out_.clear();
    node(keys, 0, keys.size(), 0);
    return std::move(out_);
  }

 private:
  static std::string nibbles(const std::string& key) {
    std::string n;
    for (char c : key) n.push_back(static_cast<char>((c & 0x0f) + 1));
    return n;
  }

  void node(const std::vector<index_key>& k, std::size_t lo, std::size_t hi, std::size_t depth) {
    constexpr std::size_t kLeafKeys = 3;
    if (hi - lo <= kLeafKeys) {
      out_.push_back(static_cast<std::uint8_t>(hi - lo));
      for (std::size_t i = lo; i < hi; ++i) put32(out_, k[i].code);
      return;
    }
    // Keys that end at this depth come first in the sorted range. Their codes stand in the branch
    // node itself, behind the child table, and their number shares a byte with the branch mark.
    std::size_t ending = 0;
    while (lo + ending < hi && k[lo + ending].key.size() == depth) ++ending;
    if (ending > 0x7f) refuse("more than 127 lemmas with one key");
    out_.push_back(static_cast<std::uint8_t>(fmt::kIndexBranch | ending));
    const std::size_t table = out_.size();
    out_.resize(table + 4 * fmt::kIndexChildren, 0);
    for (std::size_t i = 0; i < ending; ++i) put32(out_, k[lo + i].code);
    for (std::size_t i = lo + ending; i < hi;) {
      const int nibble = k[i].key[depth] & 0x0f;
      std::size_t j = i;
      while (j < hi && (k[j].key[depth] & 0x0f) == nibble) ++j;
      fmt::StoreU32(out_.data() + table + 4 * nibble, static_cast<std::uint32_t>(out_.size()));
      node(k, i, j, depth + 1);
      i = j;
    }
  }

  bytes out_;
};

bytes trigram_block(const collection& d) {
  bytes block(fmt::kTrigramBytes, 0);
  // Each word of the block belongs to three preceding letters, and its bits tell which letters, or
  // the end of a word, may follow them.
  auto mark = [&](unsigned a, unsigned b, unsigned c, unsigned bit) {
    std::uint8_t* word = block.data() + 4 * fmt::TrigramWordIndex(a, b, c);
    fmt::StoreU32(word, fmt::LoadU32(word) | (1u << bit));
  };
  // Slides a window of three letters over the word. For "ab" it marks a after three starts, b
  // after two starts and a, and the end after start, a, b. Taking a byte modulo 32 makes "A" and
  // "a" both 1.
  auto add = [&](std::string_view w) {
    unsigned a = fmt::kTrigramStart, b = fmt::kTrigramStart, c = fmt::kTrigramStart;
    for (char ch : w) {
      const unsigned x = static_cast<unsigned char>(ch) % 32;
      mark(a, b, c, x);
      a = b;
      b = c;
      c = x;
    }
    mark(a, b, c, fmt::kTrigramEnd);
  };
  // The similar-word search screens one-byte windows-1250 candidates in small letters, so
  // each word goes in as such bytes, as written and in small letters.
  auto add_word = [&](const std::string& word) {
    std::string text = word, one_byte(word.size() + 1, '\0');
    EntitiesToSingleBytes(text.c_str(), one_byte.data());
    add(one_byte.c_str());
    // The modulo does not join every pair of capital and small letters: in windows-1250 "Š" (0x8a)
    // gives 10 and "š" (0x9a) gives 26. A word that is already in small letters needs no second
    // round.
    LowercaseEntityWord(text.data());
    if (text == word) return;
    EntitiesToSingleBytes(text.c_str(), one_byte.data());
    add(one_byte.c_str());
  };
  for (const auto& w : d.words) add_word(w.word);
  for (const auto& w : d.trigram_words) add_word(w);
  return block;
}

// Lays out a fixed table of buckets followed by their lists of lexeme offsets. A slot holds the
// list's offset within the section and a 16-bit count; an empty bucket stays all zero, and lexemes
// without a name are left out.
bytes meaning_hash(const collection& d, const std::vector<std::uint32_t>& lexeme_offsets) {
  std::vector<std::vector<std::uint32_t>> buckets(fmt::kHashBuckets);
  for (std::size_t i = 0; i < d.lexemes.size(); ++i) {
    if (!d.lexemes[i].name.empty()) {
      buckets[fmt::MeaningBucket(d.lexemes[i].name)].push_back(lexeme_offsets[i]);
    }
  }
  bytes out(fmt::kHashBuckets * fmt::kHashBucketSize, 0);
  for (std::size_t b = 0; b < buckets.size(); ++b) {
    if (buckets[b].empty()) continue;
    // This pointer is good only until `put32` appends the list and may move the buffer, so the
    // slot is filled in first.
    std::uint8_t* slot = out.data() + b * fmt::kHashBucketSize;
    fmt::StoreU32(slot, static_cast<std::uint32_t>(out.size()));
    if (buckets[b].size() > 0xffff) refuse("too many meaning names in one bucket");
    slot[4] = static_cast<std::uint8_t>(buckets[b].size());
    slot[5] = static_cast<std::uint8_t>(buckets[b].size() >> 8);
    for (auto c : buckets[b]) put32(out, c);
  }
  return out;
}

}  // namespace

// Brings an MSD to the fixed width of 19 letters with trailing dashes, which lets the table be
// addressed by plain offsets.
std::string padded_msd(std::string_view msd) {
  if (msd.size() > 19) refuse("the MSD \"" + std::string(msd) + "\" has more than 19 letters");
  std::string s(msd);
  s.resize(19, '-');
  return s;
}

std::vector<std::uint8_t> build(const collection& d) {
  layout l(d);
  const std::uint32_t flags = d.flags;
  const bool long_table = flags & fmt::kFlagLongSectionTable;

  // Two passes: the first places the records (their sizes do not depend on the codes they
  // hold) and interns every MSD, the second writes them with the codes filled in.
  std::vector<std::uint32_t> lemma_at, entry_at, lexeme_at;
  const auto words = coded_words(d);
  bytes lemmas, entries, lexemes, tree;
  for (int pass = 0; pass < 2; ++pass) {
    lemmas = put_records(d.lemmas, lemma_at, [&](bytes& o, const lemma& m) { put_lemma(o, l, m); });
    entries = put_records(d.entries, entry_at,
                          [&](bytes& o, const entry& e) { put_entry(o, l, e, flags); });
    lexemes = put_records(d.lexemes, lexeme_at,
                          [&](bytes& o, const lexeme& x) { put_lexeme(o, l, x, flags); });
    tree = tree_writer(l, flags, d.leaf_limit).write(words);
    // From here on references resolve to real offsets; the second pass rewrites the same bytes
    // apart from these values, so the offsets still hold.
    if (pass == 0) l.set_offsets(lemma_at, entry_at, lexeme_at);
  }

  std::vector<index_key> keys;
  for (std::size_t i = 0; i < d.lemmas.size(); ++i) {
    char letter = d.lemmas[i].index_letter;
    const std::uint8_t pos = fmt::PartOfSpeechCode(letter);
    // A lemma whose index letter has no part-of-speech code is stored but gets no place in the
    // index.
    if (pos == 0) continue;
    std::string key;
    key.push_back(static_cast<char>(pos));
    key.append(fmt::LemmaSpelling(d.lemmas[i].text));
    keys.push_back({std::move(key), lemma_at[i]});
  }
  const bytes index = index_writer().write(std::move(keys));

  std::vector<std::pair<std::size_t, bytes>> sections;
  {
    bytes msd;
    const auto& table = l.msds();
    // The byte count covers the strings, their zero bytes and the final zero, and is written in
    // front of the body, outside the key stream.
    const std::uint32_t n = static_cast<std::uint32_t>(table.size() * fmt::kMsdEntrySize + 1);
    put32(msd, n);
    bytes body;
    for (const auto& m : table) {
      body.insert(body.end(), m.begin(), m.end());
      body.push_back(0);
    }
    body.push_back(0);
    lxt::collection::ApplyKeyStream(fmt::kKeyStream0, body.data(), body.size());
    msd.insert(msd.end(), body.begin(), body.end());
    sections.emplace_back(fmt::kSectionMsdTable, std::move(msd));
  }
  if (d.user_dictionary) sections.emplace_back(fmt::kSectionUserDictionary, *d.user_dictionary);
  sections.emplace_back(fmt::kSectionWordTree, std::move(tree));
  sections.emplace_back(fmt::kSectionLemmas, std::move(lemmas));
  sections.emplace_back(fmt::kSectionEntries, std::move(entries));
  sections.emplace_back(fmt::kSectionLexemes, std::move(lexemes));
  sections.emplace_back(fmt::kSectionLemmaIndex, index);
  // The codes are resolved after both passes, so references to records give real offsets and not
  // the placeholder.
  if (d.fixed_codes) {
    bytes fixed;
    put32(fixed, static_cast<std::uint32_t>(d.fixed_codes->size()));
    for (const auto& c : *d.fixed_codes) put_code(fixed, l, c);
    sections.emplace_back(fmt::kSectionFixedCodes, std::move(fixed));
  }
  if (d.meaning_hash && (flags & fmt::kFlagMeaningNames)) {
    sections.emplace_back(fmt::kSectionMeaningHash, meaning_hash(d, lexeme_at));
  }
  if (d.trigram_filter && long_table) {
    sections.emplace_back(fmt::kSectionTrigrams, trigram_block(d));
  }

  const std::size_t table_entries = long_table ? fmt::kSectionCount : fmt::kShortSectionCount;
  // The table starts at 0, which stands for an absent section; no section can begin there, because
  // the header comes first.
  bytes out(fmt::kHeaderSize + 4 * table_entries, 0);
  fmt::StoreU32(out.data() + fmt::kDateOffset, d.date);
  fmt::StoreU32(out.data() + fmt::kMagicOffset, fmt::kMagic);
  fmt::StoreU32(out.data() + fmt::kFormatOffset, fmt::kFormatNumber);
  fmt::StoreU32(out.data() + fmt::kFlagsOffset, flags);
  for (auto& [index_of, body] : sections) {
    // The short table has no slot for the later sections, so they are dropped from the image.
    if (index_of >= table_entries) continue;
    fmt::StoreU32(out.data() + fmt::kSectionTableOffset + 4 * index_of,
                  static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  // Offsets were narrowed to 32 bits along the way; an image too large for them is refused before
  // it is returned.
  if (out.size() > 0xffffffffu) refuse("a collection larger than 4 GiB");
  return out;
}

void write_file(const collection& description, const std::string& path) {
  // The image is complete before the file is opened, so a refused description leaves an existing
  // file as it was.
  const auto image = build(description);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  // Closing flushes the buffered bytes, so the check comes afterwards to catch a failure there
  // too.
  file.close();
  if (!file) throw std::runtime_error("collection writer: cannot write " + path);
}

}  // namespace collection_writer
