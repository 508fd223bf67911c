// Word lookup in the letter tree, the preloaded-word cache, ending guesses for unknown words,
// entry texts and lemmas, and entries of lemma+MSD patterns.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/collection_cursor.hpp"
#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_scramble.hpp"

namespace fmt = lxt::collection;

namespace {

// Only A to Z are folded and other bytes must be equal. Entity names are folded too, so "&Scaron;"
// equals "&scaron;".
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool EndsWith(std::string_view word, const char* ending, std::size_t length) {
  // The ending must be shorter than the word: a word that is nothing but the ending does not
  // count. `length` has to be the length of `ending`.
  return length < word.size() && word.compare(word.size() - length, length, ending) == 0;
}

// Replaces "&" letter "acute;", "grave;" or "circ;" by the letter.
std::string WithoutAccents(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // "caf&eacute;" becomes "cafe": at the '&' the letter is kept and 2 + 6 bytes are passed over.
  // Other entities stay as they are, so "&scaron;" is copied byte by byte.
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&' && i + 1 < text.size() &&
        std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
      const std::string_view rest = text.substr(i + 2);
      std::size_t used = 0;
      if (rest.starts_with("acute;")) used = 6;
      if (rest.starts_with("grave;")) used = 6;
      if (rest.starts_with("circ;")) used = 5;
      if (used != 0) {
        out.push_back(text[i + 1]);
        i += 2 + used;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

}  // namespace

// Letter tree.

int PrZbirka2::LookupWord(const char* word, PrReading* readings, int capacity, int without_codes,
                          int skip_digit_msds) {
  // Walks the tree one letter code at a time until the letters run out or a node without branches
  // is reached, then compares the remaining letters with the labels of the entries there. Returns
  // the number of readings written, and 0 for an unknown word as well as for unreadable data.
  if (word == nullptr) return 0;
  const std::size_t length = std::strlen(word);
  // `codes` has room for this many letters, so a longer word has to be turned away before it is
  // coded.
  if (length > fmt::kMaxWordBytes) return 0;
  std::uint8_t codes[fmt::kMaxWordBytes];
  const int n = fmt::CodeLetters(word, length, codes);
  if (n < 0) return 0;

  const std::uint64_t tree = RecordAt(fmt::kSectionWordTree, 0);
  cursor c(*this, tree);
  int done = 0;  // letters matched by the walk
  unsigned entries = 0;
  for (;;) {
    const std::uint8_t node = c.u8();
    if (!c.ok()) return 0;
    // Without the branch bit the byte is itself the number of entries that follow.
    if ((node & fmt::kNodeBranch) == 0) {
      entries = node;
      break;
    }
    const bool wide = node & fmt::kNodeWide;
    // The word ends at a branching node. Its own entry, if it has one, lies behind the table of
    // children, which must be skipped first.
    if (done == n) {
      c.skip(4 * (wide ? fmt::kWideChildren : fmt::kNarrowChildren));
      entries = node & fmt::kNodeHasEntry;
      break;
    }
    const std::uint8_t code = codes[done];
    // A narrow node has no slot for higher codes; reading on would take the entry data for a child
    // position.
    if (!wide && code > fmt::kNarrowChildren) return 0;
    // Codes count from 1 and child positions take four bytes, so code 3 skips 8 bytes.
    c.skip(4 * static_cast<std::uint64_t>(code - 1));
    const std::uint32_t child = c.u32();
    // 0 marks a letter with no branch: no word continues this way.
    if (child == 0 || !c.ok()) return 0;
    c.jump(RecordAt(fmt::kSectionWordTree, child));
    ++done;
  }

  // Letters the walk did not use. When the word ended at a branching node this is 0, and only an
  // empty label fits.
  const std::size_t rest = static_cast<std::size_t>(n - done);
  const bool third_word = flags_ & fmt::kFlagThirdReadingWord;
  // The number of codes is a single byte, at most 255, so this always has room.
  std::uint32_t list[256];
  for (unsigned e = 0; e < entries && c.ok(); ++e) {
    const std::uint8_t label_length = c.u8();
    bool match = label_length == rest;
    // The label is read to its end even after a mismatch, because the count byte comes right
    // behind it. `codes` is indexed only while the lengths agree, which keeps the index inside the
    // word.
    for (unsigned i = 0; i < label_length; ++i) {
      const std::uint8_t b = c.u8() ^ fmt::kMaskA;
      if (match && b != codes[static_cast<std::size_t>(done) + i] + fmt::kLabelBias) match = false;
    }
    const std::uint8_t t = c.u8();
    unsigned count = t & 0x7f;
    // Seven bits hold counts from 1 to 127; a 0 there says that the count follows in 16 bits.
    if (count == 0) count = c.u16();
    const bool with_codes = t & fmt::kEntryHasCodes;
    if (!match) {
      // Steps over the readings of another word: 8 bytes each, 12 with the third word, and then a
      // count byte and four bytes per code if the entry has codes.
      for (unsigned r = 0; r < count && c.ok(); ++r) {
        c.skip(third_word ? 12 : 8);
        if (with_codes) c.skip(4 * static_cast<std::uint64_t>(c.u8()));
      }
      continue;
    }
    int written = 0;
    for (unsigned r = 0; r < count && written < capacity; ++r) {
      const std::uint32_t entry = c.u32();
      const std::uint32_t msd = c.u32();
      if (third_word) c.skip(4);
      unsigned m = 0;
      if (with_codes) {
        m = c.u8();
        for (unsigned i = 0; i < m; ++i) list[i] = c.u32();
      }
      // A reading cut off by the end of the data is not written; those before it stand.
      if (!c.ok()) break;
      if (skip_digit_msds) {
        const char* s = MsdString(msd);
        // A skipped reading takes no place in the output and does not count towards the capacity.
        if (std::strpbrk(s, "10") != nullptr) continue;
      }
      PrReading& out = readings[written++];
      out.entry = static_cast<std::int32_t>(entry);
      out.msd = msd;
      out.span = 1;
      if (without_codes || m == 0) {
        // The caller may pass records used before, so old codes have to be cleared.
        out.codes.fill(0);
        out.more_codes.reset();
      } else {
        out.set_codes(std::span<const std::uint32_t>(list, m));
      }
    }
    // The first label that fits settles the word; later entries are not read.
    return written;
  }
  return 0;
}

// Preloaded words.

int PrZbirka0::PreloadWords(PrPreloadCache* cache) {
  if (cache == nullptr) return -1;
  // The readings of the preloaded words lie one after the other in a single array, and offsets and
  // counts tell them apart. GetCachedReadings finds a word by its place in the same list, so the
  // order must not differ.
  int next = 0;
  for (std::size_t i = 0; i < fmt::kPreloadedWords.size(); ++i) {
    const int room = static_cast<int>(cache->readings.size()) - next;
    const int count =
        LookupWord(fmt::kPreloadedWords[i], cache->readings.data() + next, room, 0, 0);
    if (count < 0) return -1;
    cache->offsets[i] = next;
    cache->counts[i] = count;
    next += count;
  }
  // Set last, when the offsets and counts are complete: GetCachedReadings uses nothing before it
  // is true.
  cache->ready = true;
  return 0;
}

int PrZbirka0::GetCachedReadings(const char* word, PrReading* readings, int capacity) {
  // The result 0 has several meanings: no cache ready, a word not in the list, a word without
  // readings, or too little room.
  if (preload_ == nullptr || !preload_->ready || word == nullptr) return 0;
  const std::string_view w(word);
  for (std::size_t i = 0; i < fmt::kPreloadedWords.size(); ++i) {
    if (!EqualsIgnoringAsciiCase(w, fmt::kPreloadedWords[i])) continue;
    const int count = preload_->counts[i];
    // A result that does not fit is withheld rather than cut.
    if (capacity < count) return 0;
    std::copy_n(preload_->readings.begin() + preload_->offsets[i], count, readings);
    return count;
  }
  return 0;
}

// Ending guesses.

int PrZbirka0::PrepareEndingTable(PrEndingEntry* table) {
  // A length other than 0 in the first row means the work is done, so repeated calls change
  // nothing.
  if (table == nullptr || table[0].ending == nullptr || table[0].length != 0) return 0;
  // Row 0's length marks the table as prepared, so it is set last.
  for (std::size_t i = 1; table[i].ending != nullptr; ++i) {
    table[i].length = static_cast<int>(std::strlen(table[i].ending));
  }
  table[0].length = static_cast<int>(std::strlen(table[0].ending));
  return 0;
}

int PrZbirka0::ResolveEndingMsds() {
  // Without a table the list stays empty, and that is what makes GuessReadingsByEnding return 0.
  ending_msds_.clear();
  if (ending_table_ == nullptr) return 0;
  // Lengths are filled here, when the collection is made, so that guesses on worker threads
  // only read the shared table (the shipped table comes with its lengths).
  PrepareEndingTable(ending_table_);
  std::size_t rows = 0;
  while (ending_table_[rows].ending != nullptr) ++rows;
  // The extra element keeps the list from being empty even when the table has no rows.
  ending_msds_.resize(rows + 1, 0);
  for (std::size_t i = 0; i < rows; ++i) ending_msds_[i] = MsdCode(ending_table_[i].msd);
  ending_index_.clear();
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string_view ending(ending_table_[i].ending);
    // A row whose length disagrees with its ending never matches a word.
    if (static_cast<std::size_t>(ending_table_[i].length) != ending.size()) continue;
    // Endings are stored backwards, so those that share their last letters share a beginning and
    // sort next to each other: "ski" is kept as "iks".
    ending_index_.push_back(
        {std::string(ending.rbegin(), ending.rend()), static_cast<std::uint32_t>(i)});
  }
  std::sort(ending_index_.begin(), ending_index_.end(),
            [](const reversed_ending& a, const reversed_ending& b) { return a.text < b.text; });
  return 0;
}

int PrZbirka0::GuessReadingsByEnding(const char* word, PrReading* readings, int capacity) {
  if (capacity <= 0 || ending_table_ == nullptr || ending_msds_.empty() || word == nullptr)
    return 0;
  const std::string_view w(word);
  // Rows whose ending ends the word and is shorter than it: the range of reversed endings that
  // start with the word's last bytes narrows one byte at a time, and the endings as long as the
  // bytes taken so far sort first in it.
  std::vector<std::uint32_t> rows;
  auto first = ending_index_.cbegin();
  auto last = ending_index_.cend();
  // For the word "abc" this takes the rows with an empty ending, then "c", then "bc". It stops
  // before "abc", since depth stays below the length of the word.
  for (std::size_t depth = 0; depth < w.size() && first != last; ++depth) {
    // Once these are taken, each ending left in the range is longer than `depth`, so reading its
    // byte at `depth` below is valid.
    for (; first != last && first->text.size() == depth; ++first) rows.push_back(first->row);
    // Bytes are compared as unsigned because std::string sorts that way. With signed values the
    // range would not be partitioned for bytes above 127.
    const auto byte = static_cast<unsigned char>(w[w.size() - 1 - depth]);
    const auto at = [depth](const reversed_ending& e) {
      return static_cast<unsigned char>(e.text[depth]);
    };
    first =
        std::partition_point(first, last, [&](const reversed_ending& e) { return at(e) < byte; });
    last =
        std::partition_point(first, last, [&](const reversed_ending& e) { return at(e) == byte; });
  }
  // Guesses come in the table's row order.
  std::sort(rows.begin(), rows.end());
  int count = 0;
  for (std::size_t i = 0; i < rows.size() && count < capacity; ++i) {
    const std::uint32_t row = rows[i];
    const PrEndingEntry& e = ending_table_[row];
    bool excluded = false;
    for (const char* x : e.excluded) {
      if (x == nullptr) break;
      // An exclusion, like the endings themselves, must be shorter than the word to count.
      if (EndsWith(w, x, std::strlen(x))) excluded = true;
    }
    if (excluded) continue;
    PrReading& out = readings[count++];
    // The row number goes into the code, and EntryText later reads it back to build the lemma.
    out.entry = static_cast<std::int32_t>(fmt::kGuessCode | static_cast<std::uint32_t>(row));
    out.msd = ending_msds_[row];
    out.span = 1;
    out.codes.fill(0);
    out.more_codes.reset();
  }
  return count;
}

// Entry texts and lemmas.

int PrZbirka2::EntryText(std::int32_t code, char* buffer, int size, const char* word,
                         int word_length) {
  // Writes the text for each kind of code. Returns -1 only for code 0; an unreadable record or a
  // guess without its word gives 0 and an empty text.
  if (buffer == nullptr || size <= 0) return code == 0 ? -1 : 0;
  buffer[0] = 0;
  if (code == 0) return -1;
  const auto u = static_cast<std::uint32_t>(code);
  const std::span<char> out(buffer, static_cast<std::size_t>(size));
  // The kinds are told apart by value from the top down, so this test has to come before the one
  // for phrases, which would take these codes as well.
  if (u >= fmt::kAdditionalWordCode) {
    Keep(out, AdditionalWordText(u & 0x0fffffffu));
    return 0;
  }
  if (u >= fmt::kPhraseCode) {
    Keep(out, "*");
    return 0;
  }
  if (code < 0) {
    const std::uint32_t row = u & 0x3fffffffu;
    // A guess holds only a table row. Its text is built from the word it was made for, so without
    // that word the text stays empty.
    if ((u & 0x40000000u) != 0 || word == nullptr || row >= ending_rows_) {
      return 0;
    }
    const PrEndingEntry& e = ending_table_[row];
    // A negative length means that the word ends with a 0.
    const std::size_t length =
        word_length < 0 ? std::strlen(word) : static_cast<std::size_t>(word_length);
    const std::size_t ending = std::strlen(e.ending);
    if (length < ending) {
      Keep(out, "*");
      return 0;
    }
    // With a row whose ending is "ami", lemma ending "a" and MSD in S, the word "mizami" gives
    // "miza+S*".
    std::string text(word, length - ending);
    text += e.lemma_ending;
    if (slovene() && e.msd[0] == 'P' &&
        (std::strcmp(e.lemma_ending, "ski") == 0 ||
         std::strcmp(e.lemma_ending, "&scaron;ki") == 0)) {
      LowercaseEntityWord(text.data());
    }
    // Room for "+", the letter, "*" and the closing 0: a buffer of 10 bytes takes a text of at
    // most 6. A longer one becomes "*" instead of being cut.
    if (text.size() + 3 >= static_cast<std::size_t>(size)) {
      Keep(out, "*");
      return 0;
    }
    text += '+';
    text += e.msd[0];
    text += '*';
    Keep(out, text);
    return 0;
  }
  cursor c(*this, RecordAt(fmt::kSectionEntries, u));
  const std::uint8_t f = c.u8();
  const std::uint8_t length = c.u8();
  // The optional fields lie between the two leading bytes and the label, in this order. A missed
  // one would shift the start of the label. EntryBody and LemmaCode pass over the same fields.
  if (f & fmt::kEntryExtra) c.skip(5);
  if (f & fmt::kEntryUnits) c.skip(2);
  if (flags_ & fmt::kFlagEntryLemmaCodes) c.skip(4);
  // The length is one byte, so 255 letters and a closing 0 fit.
  char label[256];
  if (!c.text(length, fmt::kMaskA, label)) return 0;
  Keep(out, label);
  return 0;
}

const char* PrZbirka2::LemmaOf(std::int32_t code, const char* word, int word_length, int mode) {
  // The text returned for other codes lies in lemma_text_ and lasts only until the next call.
  if (code == 0) return "*";
  if (EntryText(code, lemma_text_.data(), static_cast<int>(lemma_text_.size()), word,
                word_length) != 0) {
    return nullptr;
  }
  char* t = lemma_text_.data();
  for (std::size_t i = 0; t[i] != 0; ++i) {
    // A number set off by a slash gets a semicolon: "pot/2" becomes "pot;2", while "1/2" stays
    // because a digit comes before the slash. FindEntry writes its lemma the same way before
    // comparing.
    if (t[i] == '/' && i > 0 && std::isdigit(static_cast<unsigned char>(t[i + 1])) &&
        !std::isdigit(static_cast<unsigned char>(t[i - 1]))) {
      t[i] = ';';
    } else if (t[i] == '+' || (mode != 0 && t[i] == ' ' && t[i + 1] == '(')) {
      t[i] = 0;
      break;
    }
  }
  if (mode == 2) Keep(lemma_text_, WithoutAccents(t));
  return t;
}

std::uint64_t PrZbirka2::EntryBody(std::int32_t code, std::uint8_t* flag_byte,
                                   std::uint16_t* units) {
  // Finds where the data behind the label begins. On failure it returns 0 and leaves both outputs
  // untouched, so callers must set them beforehand.
  if (code <= 0) return 0;
  cursor c(*this, RecordAt(fmt::kSectionEntries, static_cast<std::uint32_t>(code)));
  const std::uint8_t f = c.u8();
  const std::uint8_t length = c.u8();
  if (f & fmt::kEntryExtra) c.skip(5);
  const std::uint16_t n = (f & fmt::kEntryUnits) ? c.u16() : 0;
  if (flags_ & fmt::kFlagEntryLemmaCodes) c.skip(4);
  c.skip(length);
  if (!c.ok()) return 0;
  if (flag_byte) *flag_byte = f;
  if (units) *units = n;
  return c.at();
}

std::int32_t PrZbirka2::LemmaCode(std::int32_t entry) {
  // Codes that are not entry records, such as guesses and phrases, stand for themselves.
  if (entry <= 0) return entry;
  // Collections without this flag have no lemma field, and the four bytes read below would belong
  // to the label.
  if ((flags_ & fmt::kFlagEntryLemmaCodes) == 0) return 0;
  cursor c(*this, RecordAt(fmt::kSectionEntries, static_cast<std::uint32_t>(entry)));
  const std::uint8_t f = c.u8();
  c.skip(1);
  if (f & fmt::kEntryExtra) c.skip(5);
  if (f & fmt::kEntryUnits) c.skip(2);
  const std::uint32_t lemma = c.u32();
  return c.ok() ? static_cast<std::int32_t>(lemma) : 0;
}

int PrZbirka0::WordEntries(const char* word, std::int32_t* entries, int capacity,
                           std::int32_t* offsets, std::int32_t* counts, std::uint32_t* codes,
                           int code_capacity) {
  constexpr int kReadings = 400;
  std::vector<PrReading> found(kReadings);
  const bool with_codes = codes != nullptr;
  // Codes are decoded only when the caller has a buffer for them.
  const int n = LookupWord(word, found.data(), kReadings, with_codes ? 0 : 1, 0);
  int listed = 0;
  int used = 0;
  for (int r = 0; r < n && listed < capacity; ++r) {
    const std::int32_t e = found[r].entry;
    // Readings of one entry are merged and the entry keeps the codes of its first reading.
    if (std::find(entries, entries + listed, e) != entries + listed) continue;
    if (with_codes) {
      const std::size_t k = found[r].code_count();
      // Stops at the first code list that does not fit instead of cutting it; the entries listed
      // before it are returned.
      if (used + static_cast<int>(k) > code_capacity) break;
      if (offsets) offsets[listed] = used;
      for (std::size_t i = 0; i < k; ++i) codes[used++] = found[r].code(i);
      if (counts) counts[listed] = static_cast<std::int32_t>(k);
    }
    entries[listed++] = e;
  }
  return listed;
}

// Lemma+MSD patterns such as "biti+G*" or "miza+Sozer".

int PrZbirka0::FindEntry(const char* entry_pattern, std::int32_t* entry_out,
                         std::int32_t* msd_out) {
  // Splits the request in two: a plain word to look up, and a lemma with an MSD pattern to choose
  // among its readings. "pot/2+S*" looks up "pot" and wants the lemma "pot;2" with an MSD starting
  // in S. Returns 0 when an entry is found and -1 otherwise.
  if (entry_pattern == nullptr || entry_out == nullptr || msd_out == nullptr) return -1;
  const std::string_view request(entry_pattern);
  if (request.size() >= 4096) return -1;
  *entry_out = 0;
  *msd_out = -1;

  std::string word(request.substr(0, request.find('/')));
  // With "@+V" behind several words only the first is looked up: "dati se@+V*" gives "dati".
  if (const auto at = word.find("@+V");
      at != std::string::npos && word.find(' ') != std::string::npos) {
    word.resize(word.find(' '));
  } else if (const auto plus = word.find('+'); plus != std::string::npos) {
    word.resize(plus);
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == ' ') {
      const std::string_view after = std::string_view(word).substr(i + 1);
      // These beginnings after a blank mark an addition to the lemma, which is not part of the
      // word in the tree.
      if (after.starts_with("PR") || after.starts_with("POC") || after.starts_with("(") ||
          after.starts_with("{") ||
          (after.size() >= 2 && (after[0] == 'd' || after[0] == 'm') && after[1] == ' ')) {
        word.resize(i);
        break;
      }
    }
    // A number after an apostrophe is cut off for the lookup too.
    if (word[i] == '\'' && i + 1 < word.size() &&
        std::isdigit(static_cast<unsigned char>(word[i + 1]))) {
      word.resize(i);
      break;
    }
  }
  // Only the word looked up loses its accents; the lemma compared below keeps them.
  if (slovene()) word = WithoutAccents(word);

  const auto plus = request.find('+');
  if (plus == std::string_view::npos) return -1;
  constexpr int kReadings = 1000;
  std::vector<PrReading> found(kReadings);
  const int n = LookupWord(word.c_str(), found.data(), kReadings, 1, 0);
  if (n <= 0) return -1;

  std::string lemma(request.substr(0, plus));
  std::replace(lemma.begin(), lemma.end(), '/', ';');
  std::string pattern(request.substr(plus + 1));
  // A short pattern is filled up with '-', so "Sozer" asks for '-' in the remaining 14 positions.
  if (pattern.size() < 19) pattern.resize(19, '-');
  const auto star = pattern.find('*');

  const PrReading* fallback = nullptr;
  for (int r = 0; r < n; ++r) {
    const PrReading& reading = found[r];
    // Negative codes are not entry records, so they cannot be the entry asked for.
    if (reading.entry < 0) continue;
    const char* l = LemmaOf(reading.entry, nullptr, 0, 0);
    if (l == nullptr || lemma != l) continue;
    const std::string_view msd(MsdString(reading.msd));
    bool match;
    if (star == std::string::npos) {
      match = msd == pattern;
    } else {
      // A star in front accepts any MSD. After one to four letters those letters must agree, and
      // further back it matches nothing.
      match = star == 0 ||
              (star <= 4 && msd.substr(0, star) == std::string_view(pattern).substr(0, star));
    }
    if (match) {
      *entry_out = reading.entry;
      // With a star no single MSD was asked for, so msd_out stays -1.
      if (star == std::string::npos) *msd_out = static_cast<std::int32_t>(reading.msd);
      return 0;
    }
    // Kept in case no exact match turns up: the lemma is right and the first two letters agree. A
    // later reading of this kind replaces an earlier one.
    if (star == std::string::npos && msd.substr(0, 2) == std::string_view(pattern).substr(0, 2)) {
      fallback = &reading;
    }
  }
  // The entry comes from the near match, but the MSD reported is the one requested.
  if (fallback != nullptr) {
    *entry_out = fallback->entry;
    *msd_out = static_cast<std::int32_t>(MsdCode(pattern.c_str()));
    return 0;
  }
  return -1;
}
