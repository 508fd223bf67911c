// Small operations of the clause evaluation on analysis strings, chart items, frame records
// and readings.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/analysis/clauses/evaluation.hpp"
#include "engine/analysis/clauses/typing.hpp"
#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/walk_support.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

// Memo value of a chart item whose string is being scanned: a reference back to it answers 0.
constexpr std::uint8_t memo_following = 0xff;

bool StartsWith(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

std::uint32_t ReadHex(const char* s) { return clauses::HexCode(s); }

// Fixed-code indices whose entries the listed test accepts.
constexpr std::array<int, 16> listed_fixed_codes{0, 1, 2,  3,  4,  5,  6,  7,
                                                 8, 9, 40, 54, 61, 69, 79, 88};
// Compared after the sixteen codes above; a hit makes the listed test answer 2 instead of 1.
constexpr int listed_apart_fixed_code = 50;

// What the listed test reads: chart references, nodes and code lists.
constexpr analysis::byte_marks listed_marks("#({");

}  // namespace

namespace clauses {

bool IsConjunctionNode(const char* s) {
  return s != nullptr && (std::strncmp(s, "(-VEZ", 5) == 0 || std::strncmp(s, "(-KVE", 5) == 0);
}

}  // namespace clauses

// Scans from left to right and lets the first decisive item settle the answer: 1 for a "CLNi" node
// or a listed code, 2 for the code kept apart, 0 when the string ends or a node stops the scan. A
// chart reference is answered by a recursive call on the item's node.
int PrAnaliza1::HasListedEntry(const char* s) {
  if (s == nullptr) return 0;
  bool conjunction_seen = false;
  // The codes the test accepts, read from the collection at the first code list.
  std::array<std::uint32_t, listed_fixed_codes.size()> listed{};
  std::uint32_t listed_apart = 0;
  bool listed_read = false;
  const char* p = s;
  while (*p != '\0') {
    // Only references, nodes and code lists count: the text between them is passed at once.
    p = listed_marks.next(p);
    if (*p == '\0') break;
    if (*p == '#') {
      int n = 0;
      const char* q = p + 1;
      while (std::isdigit(static_cast<unsigned char>(*q)) != 0) n = n * 10 + (*q++ - '0');
      if (n > 0 && n < chart_item_count && static_cast<std::size_t>(n) < chart_items.size()) {
        // The memo is 0 before the first scan and answer plus 1 afterwards, so a stored 3 means
        // answer 2. The reference is written again after the recursive call, so chart_items must
        // not be resized during a scan.
        std::uint8_t& memo = chart_items[static_cast<std::size_t>(n)].listedMemo;
        int answer = 0;
        if (memo == memo_following) {
          answer = 0;  // a cycle of references: the item is already being scanned
        } else if (memo != 0) {
          answer = memo - 1;
        } else {
          // Must be set before the call: an item that leads back to itself would otherwise recurse
          // without end.
          memo = memo_following;
          answer = HasListedEntry(ChartNode(n));
          memo = static_cast<std::uint8_t>(answer + 1);
        }
        if (answer != 0) return answer;
      }
      p = q;
      continue;
    }
    if (*p == '(' && p[1] != '\0') {
      const char marker = p[1];
      const char* label = p + 2;
      // The group is passed whole, so codes inside it do not count. The extra step also keeps the
      // loop moving when the length is 0.
      if (std::strncmp(label, "ORI", 3) == 0) {
        const int length = TagGroupLength(p, 0);
        p += length;
        if (*p != '\0') ++p;
        continue;
      }
      if (marker == '*') {
        // This node ends the whole scan with 0, whatever follows it; other starred groups are
        // merely skipped.
        if (std::strncmp(label, "LOCr", 4) == 0) return 0;
        const int length = TagGroupLength(p, 0);
        p += length > 0 ? length : 1;
        continue;
      }
      if (std::strncmp(label, "CLN", 3) == 0 && label[3] == 'i') return 1;
      if (std::strncmp(label, "VEZ", 3) == 0 && label[3] == 'n' &&
          (label[4] == 'a' || label[4] == 'i')) {
        // From here on, a code list that is not accepted ends the scan with 0 instead of letting
        // it search further. A list whose code reads as 0 is passed without that check.
        conjunction_seen = true;
      } else if (std::strncmp(label, "PLO", 3) == 0) {
        const int length = TagGroupLength(p, 0);
        p += length > 0 ? length : 1;
        continue;
      }
      ++p;
      continue;
    }
    if (*p == '{') {
      const char* semicolon = p + 1;
      while (*semicolon != '\0' && *semicolon != '}' && *semicolon != ';') ++semicolon;
      // In "{12;3f}" the code read is 0x3f; "{12}" and "{12;}" carry none and go straight to the
      // conjunction check.
      if (*semicolon == ';' && semicolon[1] != '}') {
        const std::uint32_t code = ReadHex(semicolon + 1);
        if (code == 0) {
          p = semicolon + 1;
          continue;
        }
        if (!listed_read) {
          for (std::size_t i = 0; i < listed.size(); ++i)
            listed[i] = static_cast<std::uint32_t>(collection->FixedCode(listed_fixed_codes[i]));
          listed_apart = static_cast<std::uint32_t>(collection->FixedCode(listed_apart_fixed_code));
          listed_read = true;
        }
        if (std::find(listed.begin(), listed.end(), code) != listed.end()) return 1;
        if (code == listed_apart) return 2;
      }
      if (conjunction_seen) return 0;
      ++p;
      continue;
    }
    ++p;
  }
  return 0;
}

namespace {

// Step 4 of the frame-element match: the last "<" code up to the first ")", which must close
// the node and its phrase.
int MatchLastCode(const char* from, std::uint32_t second_code) {
  std::uint32_t kept = 0;
  const char* p = from;
  for (; *p != ')'; ++p) {
    if (*p == '\0') return 0;
    // A later code overwrites an earlier one: for "<1a<2b))" the value compared is 0x2b. With no
    // code at all it stays 0.
    if (*p == '<') kept = ReadHex(p + 1);
  }
  if (p[1] != ')') return 0;
  if (p[2] != '\0' && std::strncmp(p + 2, ")))", 3) != 0) return 0;
  return second_code == 0 || second_code == kept ? 1 : 0;
}

}  // namespace

// Answers 2 when the node lacks the shape or main code the slot asks for, 1 for a match, and 0
// when the main code fits but a further condition fails. A null node or a slot number out of range
// also gives 2.
int PrAnaliza1::MatchFrameElement(const char* p, const PrFrame& frame, int k) {
  if (p == nullptr || k < 0 || k >= static_cast<int>(PrFrame::kSlots)) return 2;
  const auto item = static_cast<std::size_t>(k);
  const std::uint32_t flags = frame.slotFlags[item];
  const std::uint32_t code = frame.slotLexeme[item];
  const std::uint32_t second = frame.slotMsd[item];
  const std::size_t length = std::strlen(p);
  const auto at = [&](std::size_t i) { return i < length ? p[i] : '\0'; };

  // Offset of the "JED" label: 20 in the plain shape. In the wrapped shape it is searched for, and
  // the 5 passes ")),(-" to reach the J.
  std::size_t noun = 20;
  if (length > 6 && StartsWith(p + 6, "(-SFR:(-DSF:(-PFR:(-DPF:(+SVPo:(")) {
    if (std::strstr(p + 6, ",(-DPF") != nullptr) return 2;
    const char* jed = std::strstr(p, ")),(-JED:");
    noun = jed == nullptr ? 0 : static_cast<std::size_t>(jed - p) + 5;
  }
  const auto noun_at = [&](std::size_t i) { return at(noun + i); };
  const bool noun_is_jed = noun_at(0) == 'J' && noun_at(1) == 'E' && noun_at(2) == 'D';

  if ((flags & 0x801c00u) != 0) {
    if (length < 26 || std::strncmp(p + 20, "CLN", 3) != 0) return 2;
    const char letter = at(23);
    const bool allowed = (letter == 'n' && (flags & 0xc00u) == 0xc00u) ||
                         (letter == 'i' && (flags & 0x800000u) != 0) ||
                         (letter == 'd' && (flags & 0x1000u) != 0);
    if (!allowed || at(25) != '[') return 2;
    // The bracket's content varies in length, and d is the shift it causes, 0 to 3. With "]" at
    // offset 28, d is 1, so "JED" is expected at 33, "SAM" at 39 and the code at 45. If the loop
    // finds no bracket, d stays 3 and offset 30 is tested next.
    std::size_t d = 3;
    for (std::size_t i = 27; i <= 29; ++i)
      if (at(i) == ']') {
        d = i - 27;
        break;
      }
    if (at(27 + d) != ']') return 2;
    // The clamp makes a short string compare its terminator instead of reading beyond the end.
    if (std::strncmp(p + std::min(length, 32 + d), "JED", 3) != 0 ||
        std::strncmp(p + std::min(length, 38 + d), "SAM", 3) != 0)
      return 2;
    if (44 + d >= length || ReadHex(p + 44 + d) != code) return 2;
    return MatchLastCode(p + 44 + d, second);
  }
  if (noun_is_jed && noun_at(6) == 'S' && noun_at(7) == 'A' &&
      (noun_at(8) == 'Z' || noun_at(8) == 'M')) {
    const bool saz = noun_at(8) == 'Z';
    const std::size_t number = noun + (saz ? 14 : 12);
    if (number >= length || ReadHex(p + number) != code) return 2;
    const int answer = MatchLastCode(p + number, second);
    if (answer != 1) return answer;
    const char letter = at(saz ? 30 : 29);
    // These flags veto an otherwise full match by its letter, which is why the answer is 0 and not
    // 2.
    if (((flags & 0x40u) != 0 && letter == 'e') || ((flags & 0x80u) != 0 && letter == 'd') ||
        ((flags & 0x100u) != 0 && letter == 'm'))
      return 0;
    return 1;
  }
  if (noun_is_jed && noun_at(6) == 'O' && noun_at(7) == 'S' && noun_at(8) == 'Z') {
    const auto pronoun = [&](int i) {
      return static_cast<std::uint32_t>(builtin_lemmas[static_cast<std::size_t>(i)]);
    };
    if (code != 0 && (code == pronoun(0) || code == pronoun(1) || code == pronoun(2))) {
      if (second == 0) return 1;
      const char* msd = collection->MsdString(second);
      if (msd == nullptr || std::strlen(msd) < 4) return 0;
      // The characters run in opposite order: node offsets 10, 11 and 12 are compared with MSD
      // positions 3, 2 and 1. Position 3 is why an MSD of fewer than four characters is refused
      // above.
      return noun_at(10) == msd[3] && noun_at(11) == msd[2] && noun_at(12) == msd[1] ? 1 : 0;
    }
  }
  return 2;
}

// For each word number in the tag string, walks the phrases of the current clause result from the
// segment start and marks the readings of the phrase that begins at that word.
void PrAnaliza1::MarkReferencedReadings(const char* s) {
  if (s == nullptr || input == nullptr) return;
  std::array<int, 2000> numbers;  // filled up to the count: not cleared first
  const int count = ParseTagNumbers(s, numbers.data(), 2000, 0, nullptr);
  if (count <= 0 || clause_result_count < 0 ||
      static_cast<std::size_t>(clause_result_count) >= clause_results.size())
    return;
  const auto& map = clause_results[static_cast<std::size_t>(clause_result_count)].phrasePath;
  for (int i = 0; i < count; ++i) {
    // The map is indexed within the sentence: number 57 with a sentence start of 50 becomes 7. A
    // negative result leaves the walk below empty.
    const int w = numbers[static_cast<std::size_t>(i)] - sentence_start;
    int position = segment_desc.start;
    while (position >= 0 && position <= w && position < analysis::clause_map_size) {
      const int cell = map[static_cast<std::size_t>(position)];
      if (cell < 0 || cell >= phrase_record_count ||
          static_cast<std::size_t>(cell) >= phrase_records.size()) {
        ++position;
        continue;
      }
      const analysis::PhraseRecord& record = phrase_records[static_cast<std::size_t>(cell)];
      // A word inside a phrase is never hit, because the walk jumps by whole phrases: from a
      // four-token phrase at 3 it goes to 7, passing 5.
      if (position == w) {
        const int slots = std::min<int>(record.wordCount, static_cast<int>(record.readings.size()));
        for (int r = 0; r < slots; ++r) {
          const int index = record.readings[static_cast<std::size_t>(r)];
          if (index < 0 || index >= input->reading_count) continue;
          PrReading& reading = input->readings()[static_cast<std::size_t>(index)];
          if (reading.span >= 2 && reading.codes[0] == 0) reading.codes[1] = 1;
        }
      }
      // The minimum of 1 keeps the walk moving when a record has no tokens.
      position += std::max<int>(record.tokenCount, 1);
    }
  }
}

void PrAnaliza1::ChartNodeFeatures(const char* node, char* features, PrZbirka0* c, int mode) {
  if (node == nullptr) return;
  if (node[0] == '(' && node[1] != '\0' && node[2] == '#') {
    // A reference that cannot be resolved returns early and leaves the features as the caller set
    // them.
    if (std::isdigit(static_cast<unsigned char>(node[3])) == 0 || chart_items.empty() ||
        node_pool.empty())
      return;
    const int n = std::atoi(node + 3);
    if (n <= 0) return;
    node = ChartNode(n);
    if (*node == '\0') return;
  }
  VprTagToPositional(node, features, c, this, 0, 0, mode);
}
