/*
 * Turns two lists of UTF-8 words into one binary image for lookup. Each word is folded to a 7-bit
 * lower-case form; words of one or two letters become bits in masks, longer ones go, without their
 * first letter, into a trie for that letter, and both lists feed one trigram table. Nodes are
 * written children first, because a parent stores the offsets of nodes already in the buffer,
 * while the header is reserved up front and filled in as offsets become known. Offsets count from
 * the start of the image, and 0 means nothing is there.
 */
#include "tools/wordlist_writer/word_list_writer.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "engine/lexicon/speller/word_list_format.hpp"
#include "vantil/utf16.hpp"

namespace lxt::writer {

namespace fmt = lxt::word_list_format;

namespace {

// Decodes one UTF-8 sequence; returns 0xFFFFFFFF for a malformed one.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  // The index moves past at least one byte, so the callers' loops end. For C4 8D the lead byte
  // gives extra = 1 and c = 4, and the next byte makes (4 << 6) | 0x0D = 0x10D, the letter č.
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFFFFFF;
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // On a broken sequence the index stays on the byte that does not continue it, so decoding
    // resumes there and a following letter is not swallowed.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFFFFFF;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

// Both cases of a letter map to one code from 0x60 to 0x7E, with č, ć, đ, š and ž on the codes
// around a to z. 0 is no letter's code and marks what cannot be stored, including the 0xFFFFFFFF
// of a malformed sequence.
char seven_bit_letter(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  switch (c) {
    case U'č':
    case U'Č':
      return '~';
    case U'ć':
    case U'Ć':
      return '}';
    case U'đ':
    case U'Đ':
      return '|';
    case U'š':
    case U'Š':
      return '{';
    case U'ž':
    case U'Ž':
      return '`';
    // The speller folds the accented vowels of windows-1250 to plain ones.
    case U'á':
    case U'Á':
    case U'â':
    case U'Â':
    case U'ă':
    case U'Ă':
      return 'a';
    case U'é':
    case U'É':
      return 'e';
    case U'í':
    case U'Í':
    case U'î':
    case U'Î':
      return 'i';
    case U'ó':
    case U'Ó':
    case U'ô':
    case U'Ô':
    case U'ő':
    case U'Ő':
      return 'o';
    case U'ú':
    case U'Ú':
    case U'ů':
    case U'Ů':
    case U'ű':
    case U'Ű':
      return 'u';
    default:
      return 0;
  }
}

int class_width(int k) { return fmt::ending_classes[k].width; }

// Bit i of mask stands for ending i of class cls. Classes are tried from 1 up, so cls 0 means none
// was chosen.
struct class_use {
  int cls = 0;
  std::uint32_t mask = 0;
};

// What one node or tail entry says about the words below it.
struct word_set_flags {
  bool word = false;
  std::vector<class_use> classes;  // at most three
};

// Appends to a buffer it does not own. The buffer must outlive it and already hold the header, or
// the returned offsets would be wrong.
class trie_writer {
 public:
  explicit trie_writer(std::vector<std::uint8_t>& out) : out_(out) {}

  // Writes the node for a set of sorted, distinct rests; returns its offset.
  std::uint32_t write_node(std::vector<std::string> rests) {
    word_set_flags flags;
    // An empty rest means the path to this node is itself a word. It sorts before all others, so a
    // look at the front is enough, and once it is gone rests[i][0] below exists.
    if (!rests.empty() && rests.front().empty()) {
      flags.word = true;
      rests.erase(rests.begin());
    }
    flags.classes = pick_node_classes(rests);
    remove_covered(rests, "", flags.classes);

    if (rests.empty()) return emit_node(flags, 0, {}, {});
    // A small set is tried as a tail list, which avoids a child table of four bytes for each
    // letter, used or not. If more than 16 entries remain after grouping, the node splits by
    // letter after all.
    if (rests.size() <= 96) {
      auto entries = group_tail(rests);
      if (entries.size() <= 16) return emit_node(flags, fmt::has_tail, {}, entries);
    }
    std::array<std::uint32_t, fmt::letter_count> children{};
    for (std::size_t i = 0; i < rests.size();) {
      auto first = static_cast<unsigned char>(rests[i][0]);
      std::vector<std::string> below;
      for (; i < rests.size() && static_cast<unsigned char>(rests[i][0]) == first; ++i)
        below.push_back(rests[i].substr(1));
      // The child is written before this node, whose table needs its offset. Each level takes one
      // letter off the rests, so the recursion ends.
      children[fmt::letter_index(first)] = write_node(std::move(below));
    }
    return emit_node(flags, fmt::has_children, children, {});
  }

 private:
  using tail_entries = std::map<std::string, word_set_flags>;

  static std::uint32_t ending_mask(const std::vector<std::string>& sorted, std::string_view stem,
                                   int cls) {
    const auto& ec = fmt::ending_classes[cls];
    std::uint32_t mask = 0;
    for (int i = 0; i < ec.count; ++i) {
      std::string w(stem);
      w += ec.endings[i];
      if (std::binary_search(sorted.begin(), sorted.end(), w)) mask |= 1u << i;
    }
    return mask;
  }

  static std::vector<class_use> pick_node_classes(const std::vector<std::string>& rests) {
    std::vector<class_use> picked;
    std::uint32_t taken_words = 0;
    (void)taken_words;
    std::set<std::string> covered;
    // Each round takes the class that adds the most words not yet covered. On equal gain the lower
    // class number stays, since only a larger gain replaces it.
    while (picked.size() < 3) {
      class_use best;
      int best_gain = 1;  // a class must cover at least two words to pay for its mask
      for (int k = 1; k <= 15; ++k) {
        if (std::any_of(picked.begin(), picked.end(), [&](auto& p) { return p.cls == k; }))
          continue;
        std::uint32_t mask = ending_mask(rests, "", k);
        // Only newly covered endings count as gain, though the mask keeps the shared ones too;
        // marking a word through two classes does no harm.
        int gain = 0;
        for (int i = 0; i < fmt::ending_classes[k].count; ++i)
          if ((mask >> i & 1) && !covered.count(std::string(fmt::ending_classes[k].endings[i])))
            ++gain;
        if (gain > best_gain) best_gain = gain, best = {k, mask};
      }
      if (best.cls == 0) break;
      for (int i = 0; i < fmt::ending_classes[best.cls].count; ++i)
        if (best.mask >> i & 1)
          covered.insert(std::string(fmt::ending_classes[best.cls].endings[i]));
      picked.push_back(best);
    }
    return picked;
  }

  static void remove_covered(std::vector<std::string>& rests, std::string_view stem,
                             const std::vector<class_use>& classes) {
    std::set<std::string> drop;
    for (auto& c : classes)
      for (int i = 0; i < fmt::ending_classes[c.cls].count; ++i)
        if (c.mask >> i & 1)
          drop.insert(std::string(stem) + std::string(fmt::ending_classes[c.cls].endings[i]));
    std::erase_if(rests, [&](const std::string& r) { return drop.count(r) != 0; });
  }

  // Groups rests into tail entries, sharing a stem through ending classes where it pays.
  static tail_entries group_tail(const std::vector<std::string>& rests) {
    tail_entries entries;
    std::set<std::string> left(rests.begin(), rests.end());
    // Each round counts how many remaining words every pair of stem and class would cover, then
    // takes the best pair's words out of left. A pair must cover at least two, so left shrinks
    // each round and the loop ends.
    for (;;) {
      std::map<std::pair<std::string, int>, int> gain;
      for (auto& r : left)
        for (int k = 1; k <= 15; ++k)
          for (int i = 0; i < fmt::ending_classes[k].count; ++i) {
            auto e = fmt::ending_classes[k].endings[i];
            // The rest must be strictly longer than the ending, so a stem has at least one letter.
            if (r.size() > e.size() && r.compare(r.size() - e.size(), e.size(), e) == 0)
              ++gain[{r.substr(0, r.size() - e.size()), k}];
          }
      std::pair<std::string, int> best;
      int best_gain = 1;
      for (auto& [key, g] : gain) {
        auto it = entries.find(key.first);
        if (it != entries.end() &&
            (it->second.classes.size() >= 3 ||
             std::any_of(it->second.classes.begin(), it->second.classes.end(),
                         [cls = key.second](auto& c) { return c.cls == cls; })))
          continue;
        if (g > best_gain) best_gain = g, best = key;
      }
      if (best.second == 0) break;
      std::vector<std::string> sorted(left.begin(), left.end());
      std::uint32_t mask = ending_mask(sorted, best.first, best.second);
      auto& entry = entries[best.first];
      entry.classes.push_back({best.second, mask});
      for (int i = 0; i < fmt::ending_classes[best.second].count; ++i)
        if (mask >> i & 1)
          left.erase(best.first + std::string(fmt::ending_classes[best.second].endings[i]));
    }
    // A leftover equal to a stem joins that stem's entry, which is then a word and carries classes
    // too; any other gets an entry of its own.
    for (auto& r : left) entries[r].word = true;
    return entries;
  }

  void put(std::uint8_t b) { out_.push_back(b); }
  void put32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) put(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  // Flag byte (with its class bits), second class byte and mask bytes.
  void put_classes(std::uint8_t flag, const word_set_flags& f) {
    const auto& c = f.classes;
    if (f.word) flag |= fmt::is_word;
    if (!c.empty()) flag |= static_cast<std::uint8_t>(c[0].cls);
    if (c.size() > 1) flag |= fmt::has_second_class;
    put(flag);
    // Class numbers up to 15 fit in half a byte: classes 3, 5 and 9 put 3 in the flag byte and
    // 0x95 here. The masks follow in the same order, low byte first, each as wide as its class
    // says.
    if (c.size() > 1) put(static_cast<std::uint8_t>(c[1].cls | (c.size() > 2 ? c[2].cls << 4 : 0)));
    for (auto& u : c)
      for (int i = 0; i < class_width(u.cls); ++i)
        put(static_cast<std::uint8_t>(u.mask >> (8 * i)));
  }

  std::uint32_t emit_node(const word_set_flags& flags, std::uint8_t kind,
                          const std::array<std::uint32_t, fmt::letter_count>& children,
                          const tail_entries& tail) {
    auto at = static_cast<std::uint32_t>(out_.size());
    put_classes(kind, flags);
    if (kind == fmt::has_children) {
      for (auto c : children) put32(c);
    } else if (kind == fmt::has_tail) {
      std::string previous;
      std::size_t n = 0;
      for (auto& [text, entry] : tail) {
        // Letters shared with the previous entry are replaced by their count: "kolo" after "kola"
        // becomes 3 and "o". The count stops at 95 to stay below 0x60, the lowest letter code, so
        // counts and letters cannot be confused.
        std::size_t p = 0;
        while (p < previous.size() && p < text.size() && p < 95 && previous[p] == text[p]) ++p;
        if (p > 0) put(static_cast<std::uint8_t>(p));
        for (std::size_t i = p; i < text.size(); ++i) put(static_cast<std::uint8_t>(text[i]));
        // The high bit sets this byte apart from letters and counts and so ends the text;
        // more_entries is on for every entry but the last.
        put_classes(static_cast<std::uint8_t>(0x80 | (++n < tail.size() ? fmt::more_entries : 0)),
                    entry);
        previous = text;
      }
    }
    return at;
  }

  std::vector<std::uint8_t>& out_;
};

void put32_at(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::string to_seven_bit(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char c = seven_bit_letter(next_code_point(utf8, i));
    // One unsupported character discards the whole word. Empty input gives the same empty result,
    // so build_word_list rejects both.
    if (c == 0) return {};
    out += c;
  }
  return out;
}

word_list_image build_word_list(const word_list_source& source) {
  word_list_image image;
  auto& out = image.bytes;
  out.assign(fmt::nodes_at, 0);
  std::copy(fmt::signature.begin(), fmt::signature.end(), out.begin() + fmt::signature_at);

  std::array<std::uint32_t, fmt::trigram_count> trigrams{};
  trie_writer trie(out);
  const std::vector<std::string>* lists[2] = {&source.primary, &source.secondary};
  const std::size_t mask_at[2] = {fmt::primary_masks_at, fmt::secondary_masks_at};
  const std::size_t root_at[2] = {fmt::primary_roots_at, fmt::secondary_roots_at};
  for (int l = 0; l < 2; ++l) {
    // The set merges words that fold to one form, such as "Ana" and "ana", and gives the sorted
    // order the trie needs. A word in both lists counts twice in word_count.
    std::set<std::string> words;
    for (auto& w : *lists[l]) {
      auto s = to_seven_bit(w);
      if (s.empty())
        image.rejected.push_back(w);
      else
        words.insert(s);
    }
    image.word_count += words.size();
    std::array<std::uint32_t, fmt::letter_count> masks{};
    std::array<std::vector<std::string>, fmt::letter_count> rests;
    for (auto& w : words) {
      int x = fmt::word_start, y = fmt::word_start;
      for (unsigned char z : w) {
        // Each cell, indexed by the two preceding letters, holds the letters that may follow.
        // "ana" sets a after (start, start), n after (start, a), a after (a, n), and bit 31, the
        // end of a word, after (n, a).
        trigrams[x * 32 + y] |= 1u << fmt::letter_index(z);
        x = y;
        y = fmt::letter_index(z);
      }
      trigrams[x * 32 + y] |= 1u << 31;
      int first = fmt::letter_index(static_cast<unsigned char>(w[0]));
      // Bit 0 marks the letter as a word by itself, so the bits for second letters sit one higher.
      if (w.size() == 1)
        masks[first] |= 1;
      else if (w.size() == 2)
        masks[first] |= 1u << (fmt::letter_index(static_cast<unsigned char>(w[1])) + 1);
      else
        rests[first].push_back(w.substr(1));
    }
    for (int i = 0; i < fmt::letter_count; ++i) {
      put32_at(out, mask_at[l] + 4 * i, masks[i]);
      // write_node may reallocate the buffer; put32_at indexes it only after that call has
      // returned, so it does not write to old storage.
      if (!rests[i].empty())
        put32_at(out, root_at[l] + 4 * i, trie.write_node(std::move(rests[i])));
    }
  }
  for (int i = 0; i < fmt::trigram_count; ++i) put32_at(out, fmt::trigrams_at + 4 * i, trigrams[i]);
  if (!source.supplementary.empty()) {
    // The offset is taken before the bytes are appended. No length is stored; the list runs to the
    // end of the image.
    put32_at(out, fmt::supplementary_offset_at, static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), source.supplementary.begin(), source.supplementary.end());
  }
  return image;
}

word_list_image write_word_list(const std::filesystem::path& path, const word_list_source& source) {
  // Built before the file is opened, so an exception while building leaves an existing file
  // untouched.
  auto image = build_word_list(source);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(image.bytes.data()),
          static_cast<std::streamsize>(image.bytes.size()));
  // A failed open and a failed write both leave the stream in a failed state, so one check after
  // the flush covers them.
  if (!f.flush()) throw std::runtime_error("cannot write " + path.string());
  return image;
}

std::string utf16_supplementary(std::string_view utf8_text) {
  std::u16string units;
  for (std::size_t i = 0; i < utf8_text.size();) {
    char32_t c = next_code_point(utf8_text, i);
    if (c == 0xFFFFFFFF) c = U'?';
    vantil::append_utf16(units, c);
  }
  // The mark is there even for empty text, so build_word_list embeds the result in any case.
  std::string out = "\xFF\xFE";
  for (const char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
  }
  return out;
}

}  // namespace lxt::writer
