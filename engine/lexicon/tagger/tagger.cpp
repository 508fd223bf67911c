// Tagger set-up, the fixed MSD codes, the numeral tables and the numeral readings.
#include "engine/lexicon/tagger/tagger.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"

namespace lxt::tagging {

namespace {

// The loops below walk these letters in order, so their order fixes the order of the strings in
// each table, of the codes looked up for them and of the readings appended from them.
constexpr std::string_view kGenders = "zms";
constexpr std::string_view kCases = "irdtmo";

// Resizing fills a short string with '-' and would cut a longer one. The marker is written last
// and replaces whatever stood in its slot, even when it is the default '-'. Padded("Kgzeia", 'G')
// gives "Kgzeia", twelve '-' and then 'G'.
std::string Padded(std::string s, char marker = '-') {
  s.resize(msd_letters, '-');
  s[msd_marker] = marker;
  return s;
}

// "Kg" g n x "a" for every gender g (or only `gender`) and case x.
void AddByGenderAndCase(std::vector<std::string>& out, char number, char marker,
                        std::string_view genders = kGenders) {
  // The case varies fastest: for number 'e' the list starts Kgzeia, Kgzera, Kgzeda. Three genders
  // give 18 strings, a single gender 6.
  for (char g : genders) {
    for (char x : kCases) out.push_back(Padded(std::string("Kg") + g + number + x + "a", marker));
  }
}

// Fills one list per numeral_table value. A string's position in its list matters, because
// SharedNumeralCodes stores the code of string i at index i of the same table.
std::array<std::vector<std::string>, numeral_table_count> MakeNumeralStrings() {
  std::array<std::vector<std::string>, numeral_table_count> t;
  AddByGenderAndCase(t[cardinal_singular], 'e', '-');
  AddByGenderAndCase(t[cardinal_singular_g], 'e', 'G');
  AddByGenderAndCase(t[cardinal_dual], 'd', '-');
  AddByGenderAndCase(t[cardinal_dual_g], 'd', 'G');
  AddByGenderAndCase(t[cardinal_plural], 'm', '-');
  AddByGenderAndCase(t[cardinal_plural_g], 'm', 'G');
  // Nominative and accusative singular govern a genitive plural; the other cases are plural.
  constexpr std::array<std::string_view, 6> other = {"eia----mr", "mra", "mda",
                                                     "eta----mr", "mma", "moa"};
  // The plain and the 'G' table grow together, so equal indexes differ only in the marker. Gender
  // z starts with "Kgzeia----mr".
  for (char g : kGenders) {
    for (auto o : other) {
      t[cardinal_other].push_back(Padded(std::string("Kg") + g + std::string(o)));
      t[cardinal_other_g].push_back(Padded(std::string("Kg") + g + std::string(o), 'G'));
    }
  }
  constexpr std::array<std::string_view, 6> stems = {"eia", "mra", "mda", "eta", "mma", "moa"};
  // Two passes over the same 18 stems give 36 strings: first the "er" tail without a marker, then
  // the "mr" tail with 'D'. The 'D' keeps "Kgzeia----mr" here distinct from the same letters in
  // cardinal_other.
  for (const auto& [tail, marker] : {std::pair{"----er", '-'}, std::pair{"----mr", 'D'}}) {
    for (char g : kGenders) {
      for (auto s : stems) {
        t[decimal].push_back(Padded(std::string("Kg") + g + std::string(s) + tail, marker));
      }
    }
  }
  AddByGenderAndCase(t[decimal_singular_d], 'e', 'D');
  // The dual is limited to gender z and the plural on the next line to m, so each adds 6 strings
  // where the singular adds 18.
  AddByGenderAndCase(t[decimal_dual_d], 'd', 'D', "z");
  AddByGenderAndCase(t[decimal_plural_d], 'm', 'D', "m");
  for (const char* s :
       {"Kvmeiad", "Kvmera", "Kvmeda", "Kvmeta---n", "Kvmeta---d", "Kvmeta", "Kvmema", "Kvmeoa"}) {
    t[ordinal].push_back(Padded(s));
  }
  // The pair m, e is left out because the list above already spells out those forms, some with
  // extra letters. Eight pairs by six cases add 48 strings to the 8 already there.
  for (const auto& [g, n] : {std::pair{'z', 'e'},
                             {'s', 'e'},
                             {'m', 'm'},
                             {'z', 'm'},
                             {'s', 'm'},
                             {'m', 'd'},
                             {'z', 'd'},
                             {'s', 'd'}}) {
    for (char x : kCases) t[ordinal].push_back(Padded(std::string("Kv") + g + n + x + "a"));
  }
  // Copied before "Ov" is added, so ordinal_g holds the 56 inflected forms and no marked "Ov".
  // Swapping this line with the next would add one.
  for (const auto& s : t[ordinal]) t[ordinal_g].push_back(Padded(s, 'G'));
  t[ordinal].push_back(Padded("Ov"));
  for (const char* s : {"Sdmei---e---------x", "Sdmet--ne---------x", "Sdmer---e---------x",
                        "Sdmed---e---------x", "Sdmem---e---------x", "Sdmeo---e---------x"}) {
    // These strings are already 19 letters long and go in as they are; Padded would overwrite the
    // final 'x' with '-'.
    t[unknown_noun].push_back(s);
  }
  return t;
}

// The tables are built once, on first use, and live until the program ends, which is what keeps
// the spans from NumeralStrings valid.
const std::array<std::vector<std::string>, numeral_table_count>& AllNumeralStrings() {
  static const auto strings = MakeNumeralStrings();
  return strings;
}

// Compares the text behind each code, since equal code numbers from two MSD tables need not name
// the same string. It relies on the set having a code for each string, as SharedNumeralCodes
// builds it, and stops at the first difference.
bool NamesTheSameStrings(PrZbirka0& collection, const numeral_codes& set) {
  const auto& strings = AllNumeralStrings();
  for (std::size_t t = 0; t < numeral_table_count; ++t) {
    for (std::size_t i = 0; i < strings[t].size(); ++i) {
      if (strings[t][i] != collection.MsdString(set.codes[t][i])) return false;
    }
  }
  return true;
}

}  // namespace

std::span<const std::string> NumeralStrings(numeral_table table) {
  return AllNumeralStrings()[table];
}

std::shared_ptr<const numeral_codes> SharedNumeralCodes(PrZbirka0& collection) {
  // Every set-up over one MSD table finds the same codes, so the set made first is kept
  // for all later taggers; a set made over another table (a test's own, say) names other
  // strings and is not taken.
  static std::mutex mutex;
  // Weak pointers let a set be freed with the last tagger that holds it; this list does not keep
  // it alive.
  static std::vector<std::weak_ptr<const numeral_codes>> sets;
  // Held through the search and the building, so two taggers set up at the same moment over one
  // table end up with one set.
  std::lock_guard lock(mutex);
  std::erase_if(sets, [](const auto& w) { return w.expired(); });
  for (const auto& w : sets) {
    auto set = w.lock();
    // The null test is needed even after the purge above: an owner on another thread can release
    // the last reference in between.
    if (set && NamesTheSameStrings(collection, *set)) return set;
  }
  auto set = std::make_shared<numeral_codes>();
  const auto& strings = AllNumeralStrings();
  for (std::size_t t = 0; t < numeral_table_count; ++t) {
    for (const auto& s : strings[t]) set->codes[t].push_back(collection.MsdCode(s.c_str()));
  }
  sets.push_back(set);
  return set;
}

int AppendReadings(std::span<const lxt::msd_code> table, PrReading* readings, int capacity,
                   int& count, int span) {
  for (lxt::msd_code code : table) {
    // Tested before each write, so a full buffer is left untouched. With capacity 20, count 10 and
    // 18 codes, ten readings are written, the other eight are dropped and the result is 1.
    if (count >= capacity) return 1;
    PrReading& r = readings[count++];
    // Clears whatever an earlier use left in the slot, so that fields not set below have their
    // default values.
    r = PrReading{};
    r.msd = code;
    r.span = span;
  }
  // A table that fits exactly also gives 1, so that result does not by itself mean that readings
  // were lost.
  return count >= capacity ? 1 : 0;
}

}  // namespace lxt::tagging

namespace {

using lxt::tagging::fixed;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number whose first digit is a 0 followed by another digit.
bool HasLeadingZero(const char* digits) { return digits[0] == '0' && IsDigit(digits[1]); }

}  // namespace

// Set-up.

PrOznacevalnik1::PrOznacevalnik1(PrZbirka0* c)
    : collection(c),
      nonstandard_endings(lxt::tagging::NonstandardEndings()),
      variant_endings(lxt::tagging::VariantEndings()) {
  // The derived constructor still runs its body after this return, which is why it tests the
  // collection again.
  if (!collection) {
    status = -1;
    return;
  }
  // Index i here is the index that fixed("...") yields at compile time, so the codes must stay
  // parallel to fixed_msd_strings.
  for (std::size_t i = 0; i < fixed_codes.size(); ++i) {
    fixed_codes[i] = collection->MsdCode(std::string(lxt::tagging::fixed_msd_strings[i]).c_str());
  }
}

PrOznacevalnikSL::PrOznacevalnikSL(PrZbirka0* c) : PrOznacevalnik1(c) {
  decimal_separator = ',';
  group_separator = '.';
  // The base constructor has already resolved the fixed strings, so on a fresh MSD table they come
  // before the numeral ones. Without a collection numerals_ stays null, and the Add methods test
  // it before they call numeral_table, which dereferences it.
  if (collection) numerals_ = lxt::tagging::SharedNumeralCodes(*collection);
}

// MSD letters.

lxt::msd_code PrOznacevalnik1::Marked(lxt::msd_code code, char marker) {
  // Drops the bits outside the offset, so codes that differ only there share one cache entry.
  code &= lxt::msd_offset_mask;
  // The marker takes the top byte, so keys are distinct as long as the masked code fits in the
  // lower 24 bits. The cast through unsigned char stops a negative char from spreading its sign
  // over the code.
  const std::uint32_t key =
      code | (static_cast<std::uint32_t>(static_cast<unsigned char>(marker)) << 24);
  if (const auto it = marked_.find(key); it != marked_.end()) return it->second;
  const lxt::msd_code result = Relettered(code, {{19, marker}});
  // A zero result is not kept, so the next call asks the collection again.
  if (result != 0) marked_.emplace(key, result);
  return result;
}

lxt::msd_code PrOznacevalnik1::Relettered(lxt::msd_code code,
                                          std::initializer_list<std::pair<int, char>> letters) {
  // Positions are not checked: callers must pass 1 to msd_letters.
  char msd[lxt::msd_entry_size];
  std::strncpy(msd, collection->MsdString(code), lxt::msd_letters);
  // strncpy writes no terminator when the source fills all the letters.
  msd[lxt::msd_letters] = 0;
  // Padding replaces the early NUL of a short MSD; without it a letter set further on would lie
  // behind the end of the string. "Kg---a" with {19, 'G'} becomes "Kg---a", twelve '-' and 'G'.
  for (std::size_t i = std::strlen(msd); i < lxt::msd_letters; ++i) msd[i] = '-';
  for (const auto& [position, letter] : letters) msd[position - 1] = letter;
  return collection->MsdCode(msd);
}

lxt::msd_code PrOznacevalnik1::KindCode(std::size_t index) {
  // The optional tells "not looked up yet" from a code that happens to be 0.
  auto& code = kind_codes_[index];
  if (!code) code = collection->MsdCode(std::string(lxt::tagging::kind_msd_strings[index]).c_str());
  return *code;
}

// Capital words.

int PrOznacevalnik1::CapitalWordLength(const char* w, int limit) {
  if (!w) return 0;
  int capitals = 0;
  int characters = 0;
  bool digit_or_hyphen = false;
  // The character count rises in the loop header, so the `continue` after an entity counts it too,
  // as one character however many bytes it takes. "A&Scaron;-1" has 2 capitals and gives 4.
  for (int i = 0; w[i] != 0 && (limit == -1 || i < limit); ++characters) {
    const char c = w[i];
    if (c == '&') {
      // The case of an entity is read from the first letter of its name: "&Scaron;" passes, while
      // "&scaron;" and "&amp;" reject the whole word.
      if (w[i + 1] < 'A' || w[i + 1] > 'Z') return 0;
      ++capitals;
      while (w[i] != 0 && w[i] != ';') ++i;
      if (w[i] == ';') ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') {
      ++capitals;
    } else if (IsDigit(c) || c == '-') {
      digit_or_hyphen = true;
    } else {
      return 0;
    }
    ++i;
  }
  if (capitals == 0) return 0;
  // Nine capitals on their own give 0, but nine capitals with a digit or hyphen still give their
  // length.
  if (capitals < 9 || digit_or_hyphen) return characters;
  return 0;
}

// Numeral readings of the language-independent tagger: one reading each, by the last digit.

int PrOznacevalnik1::AddCardinalReadings(const char* digits, PrReading* readings, int capacity,
                                         int n, int& count, char) {
  // Unusable input adds nothing, but the result still reports whether the buffer is full, so
  // callers can treat it like any other call.
  if (!digits || n < 1) return count >= capacity ? 1 : 0;
  std::size_t code = fixed("Kg---a");
  // Only the last digit counts here: "12" gets the same reading as "2", unlike in CardinalTable.
  // Digits 0 and 5 to 9 keep the default.
  switch (digits[n - 1]) {
    case '1':
      code = fixed("Kg-e-a");
      break;
    case '2':
      code = fixed("Kg-d-a");
      break;
    case '3':
    case '4':
      code = fixed("Kg-m-a");
      break;
    default:
      break;
  }
  return lxt::tagging::AppendReadings({&fixed_codes[code], 1}, readings, capacity, count, 1);
}

int PrOznacevalnik1::AddOrdinalReadings(const char*, PrReading* readings, int capacity, int,
                                        int& count, int span) {
  return lxt::tagging::AppendReadings({&fixed_codes[fixed("Kv---a")], 1}, readings, capacity, count,
                                      span);
}

int PrOznacevalnik1::AddDecimalReadings(const char*, PrReading* readings, int capacity, int,
                                        int& count) {
  return lxt::tagging::AppendReadings({&fixed_codes[fixed("Kg---a")], 1}, readings, capacity, count,
                                      1);
}

int PrOznacevalnik1::AddMarkedCardinalReadings(const char*, PrReading*, int capacity, int,
                                               int& count) {
  // No readings are added at this level; the result still follows the buffer-full convention.
  return count >= capacity ? 1 : 0;
}

int PrOznacevalnik1::AddUnknownNounReadings(const char*, PrReading*, int capacity, int& count) {
  return count >= capacity ? 1 : 0;
}

// Numeral readings of the Slovenian tagger.

lxt::tagging::numeral_table PrOznacevalnikSL::CardinalTable(const char* digits, int n,
                                                            bool g) const {
  using namespace lxt::tagging;
  // Singular, dual and plural agreement follow the last digit only for one digit and for
  // numbers whose last two digits are 01 to 09.
  if (n == 1 || (n >= 3 && digits[n - 2] == '0')) {
    // "2" and "102" take the dual; "12", "112" and the two-digit "02" fall through to the table
    // for other numbers, as does "105" through the default.
    switch (digits[n - 1]) {
      case '1':
        return g ? cardinal_singular_g : cardinal_singular;
      case '2':
        return g ? cardinal_dual_g : cardinal_dual;
      case '3':
      case '4':
        return g ? cardinal_plural_g : cardinal_plural;
      default:
        break;
    }
  }
  return g ? cardinal_other_g : cardinal_other;
}

int PrOznacevalnikSL::AddCardinalReadings(const char* digits, PrReading* readings, int capacity,
                                          int n, int& count, char next) {
  using namespace lxt::tagging;
  if (!digits || n < 1 || !numerals_) return count >= capacity ? 1 : 0;
  // The unmarked cardinals go first, so a short buffer loses the marked ordinal alternatives
  // before them.
  if (AppendReadings(numeral_table(CardinalTable(digits, n, false)), readings, capacity, count, 1))
    return 1;
  // Before one of these marks the ordinal alternatives are not offered. Returning 0 is right
  // because the append above has just shown there is room.
  if (next == '!' || next == '.' || next == '?') return 0;
  // "007" gets no ordinal readings, while a lone "0" does, since no digit follows it.
  if (HasLeadingZero(digits)) return 0;
  return AppendReadings(numeral_table(ordinal_g), readings, capacity, count, 1);
}

int PrOznacevalnikSL::AddOrdinalReadings(const char* digits, PrReading* readings, int capacity,
                                         int n, int& count, int span) {
  using namespace lxt::tagging;
  if (!digits || n < 1 || !numerals_) return count >= capacity ? 1 : 0;
  // The mirror image of AddCardinalReadings: here the ordinals are unmarked and the cardinals
  // carry 'G'. A number without a leading zero yields up to 57 + 18 readings.
  if (AppendReadings(numeral_table(ordinal), readings, capacity, count, span)) return 1;
  if (HasLeadingZero(digits)) return 0;
  return AppendReadings(numeral_table(CardinalTable(digits, n, true)), readings, capacity, count,
                        span);
}

int PrOznacevalnikSL::AddMarkedCardinalReadings(const char* digits, PrReading* readings,
                                                int capacity, int n, int& count) {
  using namespace lxt::tagging;
  if (!digits || n < 1 || !numerals_ || HasLeadingZero(digits)) return count >= capacity ? 1 : 0;
  return AppendReadings(numeral_table(CardinalTable(digits, n, true)), readings, capacity, count,
                        1);
}

int PrOznacevalnikSL::AddDecimalReadings(const char* number, PrReading* readings, int capacity,
                                         int p, int& count) {
  using namespace lxt::tagging;
  if (!number || p < 1 || !numerals_) return count >= capacity ? 1 : 0;
  if (AppendReadings(numeral_table(decimal), readings, capacity, count, 1)) return 1;
  // Assumes a separator really stands at p; otherwise this could point past the terminating NUL.
  const char* fraction = number + p + 1;
  // The fraction counts for agreement only when it is a single character: '5' in "2,5", nothing in
  // "2,25".
  const char single = fraction[0] != 0 && fraction[1] == 0 ? fraction[0] : 0;
  const char last = number[p - 1];
  // Either the lone fraction digit or the last digit before the separator is enough for a match.
  auto agrees = [&](std::string_view digits) {
    return (single != 0 && digits.find(single) != std::string_view::npos) ||
           digits.find(last) != std::string_view::npos;
  };
  // The three tests are independent, not alternatives. "3,1" matches "1" through its fraction and
  // "34" through its whole part, so it gets 36 + 18 + 6 = 60 readings; "5,25" matches none and
  // keeps the 36.
  if (agrees("1") &&
      AppendReadings(numeral_table(decimal_singular_d), readings, capacity, count, 1))
    return 1;
  if (agrees("2") && AppendReadings(numeral_table(decimal_dual_d), readings, capacity, count, 1))
    return 1;
  if (agrees("34") && AppendReadings(numeral_table(decimal_plural_d), readings, capacity, count, 1))
    return 1;
  return 0;
}

int PrOznacevalnikSL::AddUnknownNounReadings(const char*, PrReading* readings, int capacity,
                                             int& count) {
  // The word itself is not looked at: any word gets the same six readings, as far as the buffer
  // allows.
  if (!numerals_) return count >= capacity ? 1 : 0;
  return lxt::tagging::AppendReadings(numeral_table(lxt::tagging::unknown_noun), readings, capacity,
                                      count, 1);
}
