/*
 * Scores remembered phrases in a fixed table whose texts lie back to back in one character pool,
 * linked by offset. Init has to run first, because Add and Find give up while the pool is empty.
 * Uses are booked as pending scores while Find ranks by totals, so a new phrase cannot be found
 * before Commit, and the ranking holds still while a caller steps through the ranks. Scaling
 * shrinks the totals, then Compact frees entries that reached 0 and closes the gaps in the pool.
 */
#include "engine/analysis/core/lemma_memory.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"

namespace {

// Compared as prefixes of stored text, hence the "-" markers that Add writes.
constexpr const char* unnamed_subject_frames[] = {"(-SFR:(-DSF:(-JED:(-OSZ",
                                                  "(-SFR:(-DSF:(-JED:(-NOZ"};

bool letter_matches(char entry, char wanted) {
  return entry == '-' || wanted == '-' || entry == wanted;
}

}  // namespace

void LemmaMemory::Init(PrZbirka0* collection, PrNodeFeatures* analysis) {
  collection_ = collection;
  analysis_ = analysis;
  if (entries_.empty()) entries_.resize(capacity);
  if (pool_.empty()) pool_.resize(pool_capacity);
  Forget();
}

void LemmaMemory::Forget() {
  count_ = 0;
  // Offset 0 is never given to a phrase, because a text of 0 marks a free entry.
  pool_use_ = 1;
  if (!pool_.empty()) pool_[0] = '\0';
}

void LemmaMemory::Add(int& kind, const char* phrase) {
  if (pool_.empty() || phrase == nullptr) return;
  const int n = TagGroupLength(phrase, 0);

  char code[kPositionalCodeSize];
  std::memset(code, '-', sizeof code - 1);
  code[sizeof code - 1] = '\0';
  if (analysis_string::has_at(phrase, 2, "PDO")) {
    code[0] = 'P';
    const char c = analysis_string::at(phrase, 5);
    // For "(0PDOa" position 2 becomes "j"; the untouched positions stay "-", which letter_matches
    // accepts against any letter.
    code[2] = c == 'a' ? 'j' : (c == '\0' ? '-' : c);
  } else {
    TagToPositional(phrase, code, collection_, analysis_, 1, 0, 0);
  }

  for (int i = 0; i < count_; ++i) {
    entry& e = entries_[static_cast<std::size_t>(i)];
    if (e.text != 0 && std::strcmp(pool_.data() + e.text, phrase) == 0) {
      e.kind = kind;
      e.pending += 100;
      return;
    }
  }

  if (pool_use_ + n + 1 >= pool_capacity) return;
  int slot = -1;
  for (int i = 0; i < count_ && slot < 0; ++i)
    if (entries_[static_cast<std::size_t>(i)].text == 0) slot = i;
  if (slot < 0) {
    if (count_ >= capacity) return;
    slot = count_++;
  }
  entry& e = entries_[static_cast<std::size_t>(slot)];
  // The letters go in as positions 0, 2, 1, 6, the order of the entry's fields and of Find's
  // parameters.
  e = entry{kind, code[0], code[2], code[1], code[6], pool_use_, 0, 100};
  char* stored = pool_.data() + pool_use_;
  std::memcpy(stored, phrase, static_cast<std::size_t>(n));
  stored[n] = '\0';
  pool_use_ += n + 1;
  // "(0IMP" is stored as "(-IMP", while "()" stays as it is. Find's name search depends on this
  // form.
  for (int i = 0; i + 1 < n; ++i)
    if (stored[i] == '(' && stored[i + 1] != ')') stored[i + 1] = '-';
}

void LemmaMemory::Commit() {
  for (int i = 0; i < count_; ++i) {
    entry& e = entries_[static_cast<std::size_t>(i)];
    e.total += e.pending;
    e.pending = 0;
  }
}

const char* LemmaMemory::Find(int rank, int kind, char l0, char l2, char l1, char l6,
                              const char* pattern) {
  if (rank >= ranks || rank < 0 || pool_.empty()) return nullptr;
  std::string search;
  if (l0 == 'M') {
    if (pattern == nullptr) return nullptr;
    const int n = TagGroupLength(pattern, 0);
    if (n > 290) return nullptr;
    std::string_view name(pattern, static_cast<std::size_t>(n));
    // The name is cut just after its first bracket, so "Ab[x" searches for "(-IMPm:Ab[".
    if (const auto bracket = name.find('[', 1); bracket != std::string_view::npos)
      name = name.substr(0, bracket + 1);
    search = "(-IMPm:" + std::string(name);
  }

  struct candidate {
    int entry;
    int value;
  };
  std::vector<candidate> best;
  best.reserve(ranks + 1);
  for (int i = 0; i < count_; ++i) {
    const entry& e = entries_[static_cast<std::size_t>(i)];
    if (e.text == 0) continue;
    bool match;
    if (l0 == 'M') {
      match = e.letter0 != 'P' && std::strstr(pool_.data() + e.text, search.c_str()) != nullptr;
    } else {
      // A wanted "-" takes any first letter but "P"; a stored "-" fits any wanted letter except
      // "d", "p" and "v".
      const bool first = e.letter0 == l0 || (l0 == '-' && e.letter0 != 'P') ||
                         (e.letter0 == '-' && l0 != 'd' && l0 != 'p' && l0 != 'v');
      match = first && letter_matches(e.letter2, l2) && letter_matches(e.letter1, l1) &&
              letter_matches(e.letter6, l6);
    }
    if (!match || e.total <= 0) continue;
    // With the same kind, a total of 50 counts as 150 and beats a total of 120 of another kind.
    const int value = e.total + (e.kind == kind ? 100 : 0);
    // A later entry goes before listed ones of the same value.
    const auto place =
        std::ranges::find_if(best, [value](const candidate& c) { return c.value <= value; });
    if (place == best.end() && best.size() >= ranks) continue;
    best.insert(place, candidate{i, value});
    if (best.size() > ranks) best.pop_back();
  }

  const auto index = static_cast<std::size_t>(rank);
  // Asking for the next rank takes back the 50 given to the previous one, so stepping from rank 0
  // upwards credits only the last phrase reached.
  if (rank > 0 && index - 1 < best.size())
    entries_[static_cast<std::size_t>(best[index - 1].entry)].pending -= 50;
  if (index >= best.size()) return nullptr;
  entry& chosen = entries_[static_cast<std::size_t>(best[index].entry)];
  chosen.pending += 50;
  const char* text = pool_.data() + chosen.text;
  // Null here does not mean the list has ended: a higher rank may still give a text.
  for (const char* frame : unnamed_subject_frames)
    if (std::strncmp(text, frame, std::strlen(frame)) == 0) return nullptr;
  return text;
}

// Integer division lets totals reach 0: halving takes 100 through 50, 25, 12, 6, 3 and 1.
void LemmaMemory::Scale(int divisor) {
  for (int i = 0; i < count_; ++i) entries_[static_cast<std::size_t>(i)].total /= divisor;
  Compact();
}

void LemmaMemory::Decay() { Scale(2); }
void LemmaMemory::DecayStrong() { Scale(4); }

void LemmaMemory::Compact() {
  for (int i = 0; i < count_; ++i) {
    entry& e = entries_[static_cast<std::size_t>(i)];
    if (e.text == 0 || e.total != 0 || e.pending != 0) continue;
    const int removed = static_cast<int>(std::strlen(pool_.data() + e.text)) + 1;
    std::memmove(pool_.data() + e.text, pool_.data() + e.text + removed,
                 static_cast<std::size_t>(pool_use_ - e.text - removed));
    // Add reuses freed slots, so table order need not follow pool order and every offset is
    // checked. Removing 10 characters at offset 1 moves a text from 11 to 1.
    for (int j = 0; j < count_; ++j) {
      entry& other = entries_[static_cast<std::size_t>(j)];
      if (other.text > e.text) other.text -= removed;
    }
    pool_use_ -= removed;
    e.text = 0;
  }
}
