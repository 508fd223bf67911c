// Phrase entries: multi-word expressions that are not in the lexicon but are recognised from
// the readings of their words by a table of patterns, and then inflected like a lemma.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/collection_cursor.hpp"

namespace {

// The table has patterns for two and three words only, so a longer phrase that passes this limit
// still lists nothing.
constexpr std::size_t kMaxWords = PrPhraseEntry::kWords;
constexpr std::size_t kMaxWordBytes = 249;
// Shared by all words of a phrase: what the first word uses up is no longer there for the second.
constexpr int kMaxReadings = 800;
// Combinations tried per pattern; three words of a few hundred readings each would
// otherwise mean millions of tries for one request.
constexpr long kMaxCombinationSteps = 200000;

// A row fits when each word's MSD matches its pattern with the same variable values. Kind 1 may
// change the 19th letter of the phrase, and kind 2 adds a check between the first two words.
struct phrase_pattern {
  int words;
  int kind;
  std::array<const char*, 5> word_patterns;
  const char* phrase_template;
  std::array<const char*, 5> word_templates;  // "=" is the word's own MSD
  // A letter equal to the MSD's at the same position rejects the word; '-' skips a position. The
  // rows here leave it empty, so it rejects nothing.
  std::array<const char*, 5> exclusions;
};

// Example: with "PXYABCD" and "SEABC", the readings "Ppnmeid" and "Somei" agree on A=m, B=e, C=i.
// The phrase template "SEA01--23" then gives "Som01--23" and the first word's gives "Ppnm01d-2".
// Digits in a template are copied as they stand. Each row of the right length is tried, so a
// phrase can get several entries.
const phrase_pattern kPatterns[] = {
    {2, 1, {"SimDE", "SmmDE"}, "Sim01--23", {"Sim01--23", "Smm01--23"}, {"", ""}},
    {2, 0, {"SizAB---C", "SmzAB---C"}, "Siz01---2", {"Siz01---2", "Smz01---2"}, {"", ""}},
    {2, 0, {"Siz", "Smmei---e"}, "Siz01---2", {"Siz01---2", "Smmei---e"}, {"", ""}},
    {2, 0, {"PXYABCD", "SEABC"}, "SEA01--23", {"PXYA01D-2", "SEA01--23"}, {"", ""}},
    {2, 0, {"Rn", "PXY"}, "PXY0123-4", {"=", "PXY0123-4"}, {"", ""}},
    {2, 2, {"RmY", "PXY"}, "PXY0123-4", {"=", "PXY0123-4"}, {"", ""}},
    {2, 0, {"SoA", "So??r"}, "SoA01--23", {"SoA01--23", "="}, {"", ""}},
    {3,
     0,
     {"PXYABCD", "PUVABCF", "SEABC"},
     "SEA01--23",
     {"PXYA01D-2", "PUVA01F-2", "SEA01--23"},
     {"", "", ""}},
    {3,
     0,
     {"PXYABCD", "SEABC", "So??r"},
     "SEA01--23",
     {"PXYA01D-2", "SEA01--23", "="},
     {"", "", ""}},
    {3, 0, {"Rn", "PXYABCD", "SEABC"}, "SEA01--23", {"=", "PXYA01D-2", "SEA01--23"}, {"", "", ""}},
    {3, 2, {"RmY", "PXYABCD", "SEABC"}, "SEA01--23", {"=", "PXYA01D-2", "SEA01--23"}, {"", "", ""}},
    {3,
     0,
     {"SizAB---C", "SizAB---C", "SmzAB---C"},
     "Siz01---2",
     {"Siz01---2", "Siz01---2", "Smz01---2"},
     {"", "", ""}},
    {3,
     0,
     {"SizAB---C", "SizAB---C", "Smmei---e"},
     "Siz01---2",
     {"Siz01---2", "Siz01---2", "Smmei---e"},
     {"", "", ""}},
    {3,
     0,
     {"Siz", "Smmei---e", "Smmei---e"},
     "Siz01---2",
     {"Siz01---2", "Smmei---e", "Smmei---e"},
     {"", "", ""}},
    {3,
     1,
     {"SimDE", "SimDE", "SmmDE"},
     "Sim01--23",
     {"Sim01--23", "Sim01--23", "Smm01--23"},
     {"", "", ""}},
    {3,
     1,
     {"SimDE", "SmmDE", "SmmDE"},
     "Sim01--23",
     {"Sim01--23", "Smm01--23", "Smm01--23"},
     {"", "", ""}},
};

bool IsVariable(const char* pattern, std::size_t i) {
  // The first letter of a pattern is literal even though it is a capital: the S of "SoA" matches
  // only 'S', while its A is a variable.
  return i > 0 && pattern[i] >= 'A' && pattern[i] <= 'Z';
}

// Matches one word's MSD against its pattern; variables bind across the words.
bool WordMatches(const char* pattern, const char* exclusion, const char* msd,
                 std::array<char, 26>& vars) {
  // Positions after the end of the pattern are not checked. Bindings made before a mismatch stay
  // in `vars`, so the caller must pass a copy it can throw away.
  for (std::size_t i = 0; pattern[i] != 0 && i < 19; ++i) {
    const char p = pattern[i];
    if (IsVariable(pattern, i)) {
      char& v = vars[static_cast<std::size_t>(p - 'A')];
      // 0 means not bound yet; the first word to reach the variable sets it and the others must
      // agree.
      if (v == 0) {
        v = msd[i];
      } else if (v != msd[i]) {
        return false;
      }
    } else if (p != '?' && p != msd[i]) {
      return false;
    }
  }
  for (std::size_t i = 0; exclusion[i] != 0 && i < 19; ++i) {
    if (exclusion[i] != '-' && exclusion[i] == msd[i]) return false;
  }
  return true;
}

// Fills a template starting from 19 "-": "?" keeps the letter, a variable takes its value,
// anything else is copied.
std::string Fill(const char* pattern, const std::array<char, 26>& vars) {
  std::string out(19, '-');
  for (std::size_t i = 0; pattern[i] != 0 && i < 19; ++i) {
    if (pattern[i] == '?') continue;
    if (IsVariable(pattern, i)) {
      const char v = vars[static_cast<std::size_t>(pattern[i] - 'A')];
      // A variable that no word has bound leaves '-' in place.
      out[i] = v != 0 ? v : '-';
    } else {
      out[i] = pattern[i];
    }
  }
  return out;
}

}  // namespace

int PrZbirka0::PhraseEntries(const char* text, std::int32_t* entries, int capacity,
                             std::int32_t* offsets, std::int32_t* counts, std::uint32_t* codes,
                             int code_capacity) {
  // Tries the text as an ordinary lexicon word first and builds phrase entries only when that
  // finds nothing. The codes it returns for phrases are positions in phrase_entries_, which
  // outlives the call, so a phrase asked for again gets the same code.
  if (text == nullptr || entries == nullptr) return 0;
  if (const int n = WordEntries(text, entries, capacity, offsets, counts, codes, code_capacity);
      n != 0) {
    return n;
  }
  const std::string_view phrase(text);
  if (phrase.find(' ') == std::string_view::npos) return 0;

  std::vector<std::string> words;
  for (std::size_t from = 0;;) {
    const auto blank = phrase.find(' ', from);
    const std::string_view w = phrase.substr(
        from, blank == std::string_view::npos ? std::string_view::npos : blank - from);
    // Each word has a slot of 249 bytes; a longer one is no word of a phrase.
    if (w.empty() || w.size() > kMaxWordBytes || words.size() == kMaxWords) return 0;
    words.emplace_back(w);
    if (blank == std::string_view::npos) break;
    from = blank + 1;
  }

  // Readings of each word whose entries have no frame.
  std::vector<std::vector<PrReading>> kept(words.size());
  // Counts the readings found, not those kept, so filtered readings use up room too.
  int room = kMaxReadings;
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::vector<PrReading> found(static_cast<std::size_t>(std::max(room, 0)));
    const int n = room > 0 ? LookupWord(words[w].c_str(), found.data(), room, 1, 0) : 0;
    // A word with no readings ends the request, and so does one reached after the room has run
    // out.
    if (n <= 0) return 0;
    room -= n;
    PrFrame frame;
    for (int i = 0; i < n; ++i) {
      // A word may end up with no reading kept. The search then has nothing to choose for it and
      // lists no entry.
      if (FormFrames(found[static_cast<std::size_t>(i)].entry, &frame) != 0) {
        kept[w].push_back(std::move(found[static_cast<std::size_t>(i)]));
      }
    }
  }

  int listed = 0;
  const std::size_t n = words.size();
  for (const phrase_pattern& pattern : kPatterns) {
    if (static_cast<std::size_t>(pattern.words) != n || listed >= capacity) continue;
    std::vector<std::size_t> choice(n);
    // vars[w] holds the bindings after matching word w and the words behind it. vars[n] is the
    // empty start and vars[0] the complete set.
    std::vector<std::array<char, 26>> vars(n + 1);
    long steps = 0;
    // Chooses from the last word down to the first, so that the first varies fastest.
    auto choose = [&](auto& self, std::size_t level) -> void {
      if (listed >= capacity || steps > kMaxCombinationSteps) return;
      if (level == 0) {
        const std::array<char, 26>& bound = vars[0];
        // "RmY" looks only at the first three letters, so the agreement between the sixth letter
        // of the first word and the third of the second is tested here.
        if (pattern.kind == 2) {
          const lxt::collection::msd_letters a(MsdString(kept[0][choice[0]].msd));
          const lxt::collection::msd_letters b(MsdString(kept[1][choice[1]].msd));
          if (std::strncmp(a.data(), "Rm", 2) != 0 || a[5] != b[2]) return;
        }
        std::string whole = Fill(pattern.phrase_template, bound);
        // Two lemmas ending in 'a' are enough to set the 19th letter: both words of a two-word
        // phrase, or two out of three.
        if (pattern.kind == 1) {
          int ending_in_a = 0;
          for (std::size_t w = 0; w < n; ++w) {
            const char* lemma = LemmaOf(kept[w][choice[w]].entry, nullptr, 0, 0);
            if (lemma != nullptr && *lemma != 0 && lemma[std::strlen(lemma) - 1] == 'a')
              ++ending_in_a;
          }
          if (ending_in_a >= 2) whole[18] = 'a';
        }
        PrPhraseEntry entry;
        entry.msd = MsdCode(whole.c_str());
        entry.word_count = static_cast<std::int32_t>(n);
        for (std::size_t w = 0; w < n; ++w) {
          const PrReading& r = kept[w][choice[w]];
          entry.entries[w] = r.entry;
          entry.msds[w] = std::strcmp(pattern.word_templates[w], "=") == 0
                              ? r.msd
                              : MsdCode(Fill(pattern.word_templates[w], bound).c_str());
        }
        // An equal entry from an earlier combination, pattern or call is used again, so the table
        // grows only with new phrases.
        auto at = std::find(phrase_entries_.begin(), phrase_entries_.end(), entry);
        if (at == phrase_entries_.end()) {
          // Keeps the position within the low 29 bits, which are joined to kPhraseCode below.
          if (phrase_entries_.size() > 0x1fffffff) return;  // no code left for it
          phrase_entries_.push_back(entry);
          // push_back may move the table, so the old iterator cannot be used any more.
          at = phrase_entries_.end() - 1;
        }
        const auto code =
            static_cast<std::int32_t>(lxt::collection::kPhraseCode |
                                      static_cast<std::uint32_t>(at - phrase_entries_.begin()));
        // Different readings, or different rows of the table, can lead to the same entry; it is
        // listed once.
        if (std::find(entries, entries + listed, code) == entries + listed) {
          // Phrase entries have no code list. The caller sees an empty one, and `codes` is not
          // written.
          if (offsets) offsets[listed] = 0;
          if (counts) counts[listed] = 0;
          entries[listed++] = code;
        }
        return;
      }
      const std::size_t w = level - 1;
      for (std::size_t k = 0; k < kept[w].size(); ++k) {
        if (++steps > kMaxCombinationSteps || listed >= capacity) return;
        // Starts again from the bindings of the words behind this one, which removes what the
        // previous reading of this word bound.
        vars[w] = vars[w + 1];
        const lxt::collection::msd_letters m(MsdString(kept[w][k].msd));
        if (WordMatches(pattern.word_patterns[w], pattern.exclusions[w], m.data(), vars[w])) {
          choice[w] = k;
          self(self, w);
        }
      }
    };
    vars[n].fill(0);
    choose(choose, n);
  }
  return listed;
}
