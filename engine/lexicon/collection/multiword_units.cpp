// Readings of multi-word units: lexicon entries that span several tokens, stored with the
// entry of their first word.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/collection_cursor.hpp"
#include "engine/lexicon/collection/collection_format.hpp"

namespace fmt = lxt::collection;

namespace {

// A first token with more readings than this gets no unit readings: MultiWordUnits returns 0
// instead of cutting the list.
constexpr int kMaxFirstReadings = 2500;
// Readings tried per unit; a unit of many words over tokens with many readings could
// otherwise take exponential time.
constexpr long kMaxUnitSteps = 100000;

// One word of a unit. A reading fits it when its entry is the same and its MSD unifies with
// `pattern`.
struct unit_word {
  std::int32_t entry;
  // 1: a token that starts in lower case is a mismatch. 0: in Slovene a capital on a word after
  // the first is a mismatch. Other values are not checked.
  std::uint32_t capitalise;
  std::string pattern;
};

// Another entry listed for the same unit, with its own codes. It is written once per unit, after
// the first combination that fits.
struct unit_variant {
  std::int32_t entry;
  std::vector<std::uint32_t> codes;
};

// A unit record as decoded from the holder entry. Digits in `msd` stand for variable slots that
// the readings of the words fill in.
struct unit {
  std::int32_t code;
  std::string msd;
  std::vector<std::uint32_t> codes;
  std::vector<unit_word> words;
  std::vector<unit_variant> variants;
};

// One condition of a marker rule: the letter at a 1-based position is one of `letters`
// (or, with `negated`, none of them).
struct condition {
  int position;
  const char* letters;
  bool negated = false;
};

// Array elements that a rule leaves out are value-initialised, so their position is 0. That is
// what ends both lists.
struct marker_rule {
  char part_of_speech;
  std::array<condition, 7> conditions;          // ended by position 0
  std::array<std::pair<int, char>, 2> changes;  // ended by position 0
  char marker;
};

// Variant readings of units, first rule that applies wins.
const marker_rule kMarkerRules[] = {
    {'S', {{{3, "s"}, {4, "m"}, {9, "m"}, {5, "iot"}}}, {{{4, 'd'}, {9, 'd'}}}, 'g'},
    {'S', {{{3, "z"}, {4, "m"}, {9, "m"}, {5, "ti"}}}, {{{4, 'd'}, {9, 'd'}}}, 'g'},
    {'V', {{{2, "dpv"}, {3, "e"}, {6, "d"}, {19, "n", true}}}, {{{6, 'n'}}}, 'k'},
    {'V', {{{2, "pd"}, {3, "e"}, {6, "o"}}}, {{{6, 'n'}}}, 'v'},
    {'Z', {{{4, "sm"}, {5, "e"}, {6, "d"}, {11, "p"}}}, {{{6, 'm'}}}, 'h'},
    {'Z', {{{2, "v"}, {4, "ms"}, {5, "-"}, {6, "d"}, {11, "s"}}}, {{{6, 'm'}}}, 'h'},
    {'Z', {{{2, "kc"}, {4, "sm"}, {5, "e"}, {6, "d"}, {11, "s"}}}, {{{6, 'm'}}}, 'h'},
    {'Z', {{{4, "z"}, {5, "e"}, {6, "t"}, {11, "p"}}}, {{{4, 's'}}}, 'l'},
    {'Z', {{{4, "m"}, {5, "e"}, {6, "m"}, {11, "p"}}}, {{{6, 'd'}}}, 'w'},
    {'Z', {{{2, "v"}, {4, "m"}, {5, "-"}, {6, "m"}, {11, "s"}}}, {{{6, 'd'}}}, 'w'},
    {'Z', {{{2, "c"}, {4, "m"}, {5, "e"}, {6, "m"}, {11, "s"}}}, {{{6, 'd'}}}, 'w'},
    {'K', {{{2, "g"}, {3, "m"}, {4, "d"}, {6, "b"}, {5, "ti"}}}, {{{3, 's'}}}, 'g'},
    {'P', {{{4, "ms"}, {5, "e"}, {6, "d"}}}, {{{6, 'm'}}}, 'h'},
    {'P', {{{4, "ms"}, {5, "e"}, {6, "m"}}}, {{{6, 'd'}}}, 'w'},
    {'P', {{{4, "s"}, {5, "m"}, {6, "ti"}}}, {{{5, 'd'}}}, 'g'},
    {'P', {{{4, "ms"}, {5, "e"}, {6, "o"}, {19, "-"}}}, {{{6, 'm'}}}, 'n'},
    {'P', {{{4, "z"}, {5, "e"}, {6, "t"}}}, {{{4, 's'}}}, 'l'},
    {'P', {{{4, "z"}, {5, "m"}, {6, "ti"}}}, {{{5, 'd'}}}, 'g'},
    {'G', {{{3, "m"}}}, {{{3, 'n'}}}, 'i'},
    {'G', {{{3, "n"}}}, {{{3, 'm'}}}, 'j'},
    {'G', {{{3, "dp"}, {6, "m"}, {5, "t-"}}}, {{{6, 'd'}}}, 'g'},
    {'G',
     {{{2, "pn"}, {3, "d"}, {4, "r"}, {6, "e"}, {7, "m"}, {8, "t"}, {19, "-"}}},
     {{{6, 'm'}}},
     'O'},
};

// Applies the first marker rule that fits; false when none does.
bool ApplyMarkerRule(std::string& msd) {
  // A 19th letter from this set blocks the rules, so such an MSD gets no marked second reading.
  if (std::strchr("AMQVYntyz", msd[18]) != nullptr) return false;
  // Example: an MSD starting "G-m" fails the earlier rules on its first letter, fits {3, "m"},
  // becomes "G-n" and gets the marker 'i' as its 19th letter. The rule for "n" is not tried on the
  // result, since the first fit returns.
  for (const auto& rule : kMarkerRules) {
    if (msd[0] != rule.part_of_speech) continue;
    bool fits = true;
    for (const auto& c : rule.conditions) {
      if (c.position == 0) break;
      const bool has =
          std::strchr(c.letters, msd[static_cast<std::size_t>(c.position - 1)]) != nullptr;
      // Covers both kinds of condition: a plain one fails when the letter is not in the set, a
      // negated one when it is.
      if (has == c.negated) {
        fits = false;
        break;
      }
    }
    if (!fits) continue;
    for (const auto& [position, letter] : rule.changes) {
      if (position != 0) msd[static_cast<std::size_t>(position - 1)] = letter;
    }
    msd[18] = rule.marker;
    return true;
  }
  return false;
}

bool IsCapitalInitial(const char* token) {
  // A letter written as an entity is judged by the first letter of its name: "&Scaron;" counts as
  // a capital, "&scaron;" does not. An empty token gives false.
  const char* p = token[0] == '&' ? token + 1 : token;
  return *p >= 'A' && *p <= 'Z';
}

}  // namespace

int PrZbirka2::MultiWordUnits(int tokens_left, const PrReading* readings,
                              const std::int32_t* first_readings,
                              const std::int32_t* reading_counts, PrReading* output, int capacity,
                              int token_index, const PrTokenArrays& tokens, const char* text) {
  // A unit needs a second token with readings. The test of tokens_left comes first because
  // reading_counts[1] exists only when there are two tokens.
  if (tokens_left < 2 || readings == nullptr || first_readings == nullptr ||
      reading_counts == nullptr || output == nullptr || reading_counts[0] <= 0 ||
      reading_counts[1] <= 0 || reading_counts[0] > kMaxFirstReadings) {
    return 0;
  }
  const std::uint32_t options = settings_ ? settings_->option_bits : 0;
  // Tokens are counted from the first word of the unit; first_readings gives where each token's
  // run starts in the shared array.
  auto reading = [&](int token, int k) -> const PrReading& {
    return readings[first_readings[token] + k];
  };
  // The token's text in the block, or null when the block's positions are not at hand.
  auto token_text = [&](int token) -> const char* {
    // The positions in `tokens` are those of the whole block, so the relative token number is
    // shifted by token_index.
    const int t = token_index + token;
    if (text == nullptr || tokens.start == nullptr || t >= tokens.count) return nullptr;
    return text + tokens.start[t];
  };
  auto token_length = [&](int token) {
    const int t = token_index + token;
    return tokens.length != nullptr && t < tokens.count ? tokens.length[t] : -1;
  };

  int written = 0;
  // Writes one reading. `msd` is taken by value, so the marker set here does not reach the
  // caller's string, which is used again for the marked and variant readings.
  auto emit = [&](std::int32_t entry, std::string msd, int span, int mismatch,
                  const std::vector<std::uint32_t>& codes) {
    if (written >= capacity) return;
    // A mismatch in capitals either drops the reading or marks it 'n'. The marker 'y' is exempt
    // from both.
    if (mismatch != 0 && msd[18] != 'y') {
      // Marker 'Y' makes the capitals binding, except for an "Si" MSD when option 0x100 is set.
      if (msd[18] == 'Y' && !(msd.starts_with("Si") && (options & 0x100) != 0)) return;
      if ((options & 0x10) == 0) msd[18] = 'n';
    }
    PrReading& out = output[written++];
    out.entry = entry;
    out.msd = MsdCode(msd.c_str());
    out.span = span;
    out.set_codes(codes);
  };

  const int first_count = reading_counts[0];
  // Several readings of the first token can share an entry. The search from the first of them also
  // goes through the later ones, so handling the entry again would write its units twice.
  std::vector<bool> done(static_cast<std::size_t>(first_count), false);
  for (int r = 0; r < first_count && written < capacity; ++r) {
    const std::int32_t holder = reading(0, r).entry;
    // Only positive codes are offsets of entry records that can hold units.
    if (done[static_cast<std::size_t>(r)] || holder <= 0) continue;
    for (int later = r + 1; later < first_count; ++later) {
      if (reading(0, later).entry == holder) done[static_cast<std::size_t>(later)] = true;
    }
    // Must start at 0: EntryBody leaves it alone when the entry cannot be read, and the test of
    // the flag then skips the holder.
    std::uint8_t flag = 0;
    std::uint16_t unit_count = 0;
    cursor c(*this, EntryBody(holder, &flag, &unit_count));
    if ((flag & fmt::kEntryUnits) == 0) continue;

    // Unit records vary in length and follow each other, so each is decoded in full before it is
    // judged. Leaving one early would put the cursor in the middle of a record.
    for (unsigned u = 0; u < unit_count && c.ok() && written < capacity; ++u) {
      unit un;
      un.code = static_cast<std::int32_t>(c.u32());
      // The low seven bits are the number of words and the top bit says that variants follow: 0x83
      // means three words and a variant list.
      const std::uint8_t w = c.u8();
      un.msd = fmt::msd_letters(MsdString(c.u32())).view();
      un.codes.resize(c.u8());
      for (auto& x : un.codes) x = c.u32();
      un.words.resize(w & 0x7f);
      for (auto& x : un.words) {
        x.entry = static_cast<std::int32_t>(c.u32());
        x.capitalise = c.u32();
        x.pattern = fmt::msd_letters(MsdString(c.u32())).view();
      }
      if (w & 0x80) {
        un.variants.resize(c.u8());
        for (auto& v : un.variants) {
          v.entry = static_cast<std::int32_t>(c.u32());
          v.codes.resize(c.u8());
          for (auto& x : v.codes) x = c.u32();
        }
      }
      // A record that ran past the readable data is dropped, together with the rest of this
      // holder's units.
      if (!c.ok()) break;
      const int n = static_cast<int>(un.words.size());
      // Each word takes at least one token, so a unit with more words than tokens left cannot fit.
      if (n == 0 || n > tokens_left) continue;

      // The token of each word and the reading its search starts from.
      std::vector<int> token(static_cast<std::size_t>(n)), start(static_cast<std::size_t>(n));
      token[0] = 0;
      start[0] = r;
      int covered = 0;
      bool placed = true;
      // Lays the words side by side. If the first word's reading spans two tokens, the second word
      // is looked for at token 2, not 1. A word whose entry is not among the token's readings
      // rules the unit out.
      for (int k = 0; k < n && placed; ++k) {
        const int t = k == 0 ? 0 : covered;
        if (t >= tokens_left) {
          placed = false;
          break;
        }
        token[static_cast<std::size_t>(k)] = t;
        if (k > 0) {
          start[static_cast<std::size_t>(k)] = -1;
          for (int i = 0; i < reading_counts[t]; ++i) {
            if (reading(t, i).entry == un.words[static_cast<std::size_t>(k)].entry) {
              start[static_cast<std::size_t>(k)] = i;
              break;
            }
          }
          if (start[static_cast<std::size_t>(k)] < 0) placed = false;
        }
        // A span of 0 still moves on by one token, so two words cannot land on the same one.
        if (placed) covered = t + std::max(1, reading(t, start[static_cast<std::size_t>(k)]).span);
      }
      if (!placed) continue;
      const int span = covered;

      // Capitals are compared once per placement, since they depend on the tokens and not on the
      // readings chosen. emit only asks whether the value is non-zero.
      int mismatch = 0;
      for (int k = 0; k < n; ++k) {
        const char* t = token_text(token[static_cast<std::size_t>(k)]);
        // Without the text the capitals cannot be judged, and the check ends with what it has
        // found so far.
        if (t == nullptr) break;
        const auto flag_k = un.words[static_cast<std::size_t>(k)].capitalise;
        if (flag_k == 1 && IsLowerLetter(t)) mismatch = 1;
        // The first word is left out of this check, and so is a token for which CountIfAllCapitals
        // returns non-zero.
        if (k > 0 && slovene() && flag_k == 0 && IsCapitalInitial(t) &&
            CountIfAllCapitals(t, token_length(token[static_cast<std::size_t>(k)])) == 0) {
          mismatch = 2;
        }
      }

      // Every combination of readings that unifies with the word templates.
      std::vector<lxt::msd_variables> vars(static_cast<std::size_t>(n) + 1);
      bool variants_done = false;
      long steps = 0;
      auto search = [&](auto& self, int k) -> void {
        // The step count is shared by all levels of one unit, so passing the limit unwinds the
        // whole search. Readings already written stay.
        if (written >= capacity || steps > kMaxUnitSteps) return;
        if (k == n) {
          const lxt::msd_variables& v = vars[static_cast<std::size_t>(n)];
          std::string msd = un.msd;
          // A unit MSD starting "S01" with 'm' in slot 0 and 'e' in slot 1 becomes "Sme".
          for (std::size_t q = 0; q < 19; ++q) {
            if (msd[q] >= '0' && msd[q] <= '9')
              msd[q] = v.slot[static_cast<std::size_t>(msd[q] - '0')];
          }
          // Comes after the digits are filled, so a 19th letter that a slot set to '-' also takes
          // the marker.
          if (msd[18] == '-') msd[18] = v.slot[lxt::msd_variables::marker_slot];
          emit(un.code, msd, span, mismatch, un.codes);
          // The rule works on a copy, because the variants below start from the unmarked MSD.
          if (std::string marked = msd; slovene() && ApplyMarkerRule(marked)) {
            emit(un.code, marked, span, mismatch, un.codes);
          }
          if (!variants_done && !un.variants.empty()) {
            variants_done = true;
            std::string changed = msd;
            for (const auto& variant : un.variants) {
              // For P and R the variant gets another second letter, and only under these
              // conditions: "Pso--r" gives "Pgo--r", while a P without 'o' in third place gives no
              // variant. The tests give the same answer after the change, so `changed` can serve
              // the whole list.
              if (changed[0] == 'P') {
                if (changed[2] != 'o' || std::strchr("ri-", changed[5]) == nullptr) continue;
                changed[1] = 'g';
              } else if (changed[0] == 'R' && changed[1] != 'l') {
                if (changed[2] != 'o') continue;
                changed[1] = 'q';
              }
              emit(variant.entry, changed, span, mismatch, variant.codes);
            }
          }
          return;
        }
        const int t = token[static_cast<std::size_t>(k)];
        // Starts at the first reading with the word's entry; placement has already passed over
        // those before it.
        for (int i = start[static_cast<std::size_t>(k)];
             i < reading_counts[t] && written < capacity; ++i) {
          const PrReading& candidate = reading(t, i);
          if (candidate.entry != un.words[static_cast<std::size_t>(k)].entry) continue;
          if (++steps > kMaxUnitSteps) return;
          vars[static_cast<std::size_t>(k) + 1] = vars[static_cast<std::size_t>(k)];
          const fmt::msd_letters m(MsdString(candidate.msd));
          if (UnifyMsd(m.data(), un.words[static_cast<std::size_t>(k)].pattern.c_str(),
                       vars[static_cast<std::size_t>(k) + 1])) {
            self(self, k + 1);
          }
        }
      };
      search(search, 0);
    }
  }
  return written;
}
