// Word analysis: all readings of one word form, from the lexicon, from numbers and other
// digit forms, initials, and nonstandard spellings mapped to the standard form with a marker
// in the 19th MSD letter.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/tagger/tagger.hpp"

namespace {

using lxt::tagging::fixed;
using std::string_view;

// Compares with the ASCII digits directly, so the locale plays no part and a byte above 0x7F is
// simply not a digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A capital is either a plain ASCII letter or the start of a reference such as "&Ccaron;", where
// the byte after "&" carries the case. The second byte is read only when the first is "&", so an
// empty string is never read past its end.
bool IsCapital(const char* c) {
  return (c[0] >= 'A' && c[0] <= 'Z') || (c[0] == '&' && c[1] >= 'A' && c[1] <= 'Z');
}

// Length of the digit run at `p`, 0 when there is none. The terminating NUL ends the run, so `p`
// must point into a NUL-terminated string.
int Digits(const char* p) {
  int k = 0;
  while (IsDigit(p[k])) ++k;
  return k;
}

// The explicit test for an empty word is needed because std::all_of is true for an empty range.
bool AllDigits(string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return IsDigit(c); });
}

bool EndsWith(string_view w, string_view e) {
  return w.size() >= e.size() && w.substr(w.size() - e.size()) == e;
}

// NUL is refused because `at` in RewriteChain returns it for positions before the start of the
// word.
bool In(char c, string_view set) { return c != 0 && set.find(c) != string_view::npos; }

// Whether the three bytes before `end` close one of the caron references of c, s and z.
bool CaronBefore(string_view w, std::size_t end) {
  // Each reference is eight bytes long, so a smaller `end` would make the start of the substring
  // wrap around.
  if (end < 8) return false;
  const auto ref = w.substr(end - 8, 8);
  return ref == "&ccaron;" || ref == "&scaron;" || ref == "&zcaron;";
}

// The possessive endings written with "c" for "&ccaron;", tried in this order.
constexpr std::array<string_view, 24> kCaronEndings = {
    "cin",   "cina",   "cine",   "cinega", "cinem", "cinemu", "cini",   "cinih",
    "cinim", "cinima", "cinimi", "cino",   "cev",   "ceva",   "ceve",   "cevega",
    "cevem", "cevemu", "cevi",   "cevih",  "cevim", "cevima", "cevimi", "cevo"};

// Plain readings for the rewrite chain: 19th letter "-", "a" or "b".
bool Plain(const char* msd) { return In(msd[18], "-ab"); }

}  // namespace

// One call of AnalyseWord: the word, the reading buffer and what has been kept so far.
struct PrOznacevalnik1::analysis {
  using edit_result = std::optional<lxt::msd_code>;
  // Includes the terminating NUL, so a rewritten form has at most 255 bytes.
  static constexpr std::size_t form_size = 256;

  PrOznacevalnik1& t;
  PrZbirka0& c;
  // The whole word. `w.data()` is handed to functions that expect a C string, so this view must
  // keep running to the terminating NUL and must not be narrowed.
  string_view w;
  // Length of `w` in bytes, not characters: "&Ccaron;." counts 9.
  int n;
  // The caller's buffer. Places below `count` hold kept readings; those from `count` on are
  // scratch space for the next lookup.
  PrReading* r;
  int capacity;
  int count = 0;
  // 0 runs every step. 1 stops after the lexicon or similar-word readings. Other values add period
  // forms and plain digit strings but no rewrites and no initials.
  int mode;
  char next;
  char previous;
  // Result of the latest successful Rewrite. The next one overwrites it, so a form has to be
  // looked up before another is built.
  char form[form_size];

  bool full() const { return count >= capacity; }

  // `form` = the word with the bytes [at, at + cut) replaced by `insert`; false when the
  // result would not fit.
  bool Rewrite(std::size_t at, std::size_t cut, string_view insert) {
    // Both checks come before the first copy, so a failed call leaves `form` as it was. Equality
    // with form_size is refused too, which leaves room for the NUL.
    if (at + cut > w.size() || w.size() - cut + insert.size() >= form_size) return false;
    std::memcpy(form, w.data(), at);
    std::memcpy(form + at, insert.data(), insert.size());
    const std::size_t rest = w.size() - at - cut;
    std::memcpy(form + at + insert.size(), w.data() + at + cut, rest);
    form[at + insert.size() + rest] = 0;
    return true;
  }
  // `cut` must not exceed the word length, or the subtraction wraps around. Callers make sure of
  // this by matching the ending or testing the length first.
  bool ReplaceEnding(std::size_t cut, string_view tail) {
    return Rewrite(w.size() - cut, cut, tail);
  }

  // Looks `f` up into the free part of the buffer and keeps the readings `edit` gives a
  // code for, right after those kept before. Returns the number kept.
  template <class Edit>
  int Keep(const char* f, Edit&& edit, int* found_out = nullptr) {
    // With a full buffer `found_out` is not written, so the caller has to initialise its variable.
    if (full()) return 0;
    const int found = c.LookupWord(f, r + count, capacity - count, 0, 0);
    if (found_out) *found_out = found;
    int kept = 0;
    for (int i = 0; i < found; ++i) {
      PrReading& x = r[count + i];
      // The MSD string is fetched from the reading's old code, before `edit` runs. `edit` may also
      // change the reading itself, as PeriodForms does with the span.
      const edit_result code = edit(x, c.MsdString(x.msd));
      if (!code) {
        // A dropped reading stays in the buffer beyond `count`, so its extra codes are released
        // here instead of lingering in an unused place.
        x.more_codes.reset();
        continue;
      }
      x.msd = *code;
      // Closes the gaps left by dropped readings while keeping lookup order. With three found and
      // the second dropped, i is 2 and kept is 1, so the third moves down one place.
      if (i != kept) r[count + kept] = std::move(x);
      ++kept;
    }
    count += kept;
    return kept;
  }

  // Keeps readings whose MSD satisfies `test`, marked `marker`.
  template <class Test>
  int KeepMarked(const char* f, char marker, Test&& test, int* found_out = nullptr) {
    return Keep(
        f,
        [&](const PrReading& x, const char* msd) -> edit_result {
          if (!test(x, msd)) return std::nullopt;
          return t.Marked(x.msd, marker);
        },
        found_out);
  }

  // Keeps readings whose code is one of `from`, with the code of the same place in `to`.
  int KeepMapped(const char* f, std::initializer_list<std::pair<std::size_t, std::size_t>> map) {
    // Compares whole codes, so a reading that differs from `from` in a single letter is dropped.
    // The first matching pair decides.
    return Keep(f, [&](const PrReading& x, const char*) -> edit_result {
      for (const auto& [from, to] : map) {
        if (x.msd == t.fixed_codes[from]) return t.fixed_codes[to];
      }
      return std::nullopt;
    });
  }

  void Add(lxt::msd_code code, int span = 1) {
    // When the buffer is full the reading is silently left out; callers get no sign of it.
    if (full()) return;
    PrReading& x = r[count++];
    // The place may still hold what an earlier lookup left there, so it is cleared before the code
    // and span are set.
    x = PrReading{};
    x.msd = code;
    x.span = span;
  }
  void AddFixed(std::size_t index) { Add(t.fixed_codes[index]); }

  int Run(int edits, int edit_kind, int existing, int* direct_out);
  void CaronEndings();
  void TablePass(bool early);
  void PeriodForms();
  bool Numbers();  // true when a form matched (the operation returns)
  void RewriteChain();
};

int PrOznacevalnik1::AnalyseWord(const char* word, PrReading* readings, int capacity, int mode,
                                 char next, char previous, int edits, int edit_kind, int existing,
                                 int* direct_count) {
  // Set before the arguments are checked, so the caller reads 0 and not an old value when the call
  // is refused.
  if (direct_count) *direct_count = 0;
  if (!word || !readings || capacity <= 0 || !collection) return 0;
  // Aggregate initialisation: the values must stay in the order in which the fields are declared.
  analysis a{*this,    *collection, word, static_cast<int>(std::strlen(word)),
             readings, capacity,    0,    mode,
             next,     previous,    {}};
  return a.Run(edits, edit_kind, existing, direct_count);
}

// Runs the steps from the most to the least reliable source and stops as soon as one settles the
// word: lexicon, early table, period forms, numbers, initials, rewrite chain, late table, and last
// a guessed noun. The direct count is reported before any derived reading is added.
int PrOznacevalnik1::analysis::Run(int edits, int edit_kind, int existing, int* direct_out) {
  auto direct = [&](int d) {
    if (direct_out) *direct_out = d;
  };
  if (edits != 0) {
    // Similar words instead of the lexicon; they land after the caller's existing readings.
    const int found = c.FindSimilarWords(w.data(), r, capacity, edits, edit_kind, existing);
    direct(found);
    if (mode == 1) return found;
    // From here on `r` and `capacity` are moved past the caller's readings, so `count` and the
    // returned number cover only the new ones. The clamp keeps the shifted capacity from going
    // negative.
    existing = std::clamp(existing, 0, capacity);
    r += existing;
    capacity -= existing;
    count = found;
  } else {
    const bool two_chars = CountChars(w.data(), n) == 2;
    // These codes get their reading before the lexicon is asked, so it comes first and is part of
    // the direct count. Lexicon readings are added behind it: "NN" can end up with both.
    if (two_chars && (w == "NN" || w == "JJ" || w == "BB" ||
                      (previous == '(' && next == ')' && IsAllLower(w.data(), n)))) {
      AddFixed(fixed("Ob"));
    }
    // Cached readings end the analysis at once; no table, number or rewrite step adds to them.
    const int cached = c.GetCachedReadings(w.data(), r + count, capacity - count);
    if (cached > 0) {
      count += cached;
      direct(count);
      return count;
    }
    // Words of 100 bytes or more get nothing at all, not even numeral readings for a long row of
    // digits. The cache is asked before this limit applies.
    if (n > 99) {
      direct(0);
      return 0;
    }
    count += c.LookupWord(w.data(), r + count, capacity - count, 0, 0);
    direct(count);
  }
  // Runs even for words the lexicon knows. Its readings are not in the direct count, yet they do
  // count for `found_direct` below, so a word found only this way is treated as known.
  if (mode == 0) CaronEndings();
  const bool found_direct = count > 0;
  if (full()) return capacity;
  if (mode == 1) return count;
  // Comes after `found_direct` is fixed, so readings from the early table do not by themselves
  // keep a word from the number and initial steps.
  if (mode == 0) TablePass(true);
  if (count == 0 || w == "mdr") PeriodForms();
  // A listed ordinal such as "47." also gets marked cardinals, built from the 2 digits before the
  // period.
  if (found_direct && w.size() >= 2 && w.back() == '.' && AllDigits(w.substr(0, w.size() - 1))) {
    t.AddMarkedCardinalReadings(w.data(), r, capacity, static_cast<int>(w.size()) - 1, count);
    return count;
  }
  // Known words stop here, except plain digit strings: "2024" goes on to Numbers and gets numeral
  // readings besides its lexicon ones.
  if (found_direct && !AllDigits(w)) {
    const bool only_foreign = std::all_of(r, r + count, [&](const PrReading& x) {
      return c.MsdString(x.msd)[lxt::msd_marker] == 'z';
    });
    // A capital word known only through readings marked "z" still gets the guessed noun readings,
    // as if it were unknown.
    if (only_foreign && n >= 2 && t.CapitalWordLength(w.data(), -1) != 0) {
      t.AddUnknownNounReadings(w.data(), r, capacity, count);
    }
    return count;
  }
  // Numbers may return true without adding a reading. The form is then settled as a number and
  // must not reach the rewrites.
  if (Numbers()) return count;
  if (mode != 0) return count;
  // Initials.
  if ((n == 2 && w[0] >= 'A' && w[0] <= 'Z' && w[1] == '.') || w == "&Ccaron;." ||
      w == "&Scaron;." || w == "&Zcaron;." || w == "&Cacute;." || w == "&Dstrok;.") {
    // The length test covers plain letters such as "J."; capitals written as references are longer
    // and are therefore listed one by one.
    AddFixed(fixed("Ox"));
  }
  // Readings from the early table, the period forms or the initials make the rewrites below
  // unnecessary.
  if (count > 0) return count;
  RewriteChain();
  if (count > 0) return count;
  TablePass(false);
  if (count == 0 && n >= 2 && t.CapitalWordLength(w.data(), -1) != 0) {
    t.AddUnknownNounReadings(w.data(), r, capacity, count);
  }
  return count;
}

void PrOznacevalnik1::analysis::CaronEndings() {
  // "Slovencev" ends in "cev" and would otherwise be tried as "Sloven&ccaron;ev".
  if (n < 4 || w == "Slovencev") return;
  for (string_view e : kCaronEndings) {
    // At least two bytes must stand before the ending, so "Mocin" qualifies for "cin" but a
    // four-byte word does not.
    if (!EndsWith(w, e) || static_cast<std::size_t>(n) < e.size() + 2) continue;
    if (!ReplaceEnding(e.size(), "&ccaron;")) continue;
    // Adds the ending without its "c": "Mocin" first becomes "Mo&ccaron;" and then "Mo&ccaron;in".
    // Only possessive readings of that form are kept.
    std::strncat(form, e.data() + 1, e.size() - 1);
    KeepMarked(form, 'C',
               [](const PrReading&, const char* msd) { return msd[0] == 'P' && msd[1] == 's'; });
  }
}

const PrOznacevalnik1::ending_index& PrOznacevalnik1::EndingIndex() {
  // Built on first use and again when the table pointer changes. Only the pointer is compared, so
  // changing rows in place would leave the index out of date.
  if (!ending_index_ || ending_index_->table != nonstandard_endings) {
    ending_index_ = std::make_unique<ending_index>();
    ending_index_->table = nonstandard_endings;
    // A row with a null ending closes the table; a null table gives an empty index.
    for (std::uint32_t i = 0; nonstandard_endings && nonstandard_endings[i].ending; ++i) {
      const PrNonstandardEnding& row = nonstandard_endings[i];
      const string_view ending = row.ending;
      // An empty ending has no last byte to index by.
      if (ending.empty()) continue;
      // Row numbers are appended in ascending order, so each bucket keeps the order of the table,
      // which the grouping in TablePass relies on.
      ending_index_->rows[row.early != 0][static_cast<unsigned char>(ending.back())].push_back(i);
    }
  }
  return *ending_index_;
}

void PrOznacevalnik1::analysis::TablePass(bool early) {
  if (w.empty()) return;
  const bool lower = IsLowerLetter(w.data()) != 0;
  // Only rows whose ending ends like the word can apply. Rows of one group share the
  // rewritten form; a form without readings is not looked up again for the group's next row.
  const auto& rows = t.EndingIndex().rows[early][static_cast<unsigned char>(w.back())];
  // The latest row whose rewritten form had no readings. Only this one row is remembered, so the
  // skip works for rows that follow each other in the bucket.
  const PrNonstandardEnding* empty_group = nullptr;
  for (const std::uint32_t i : rows) {
    const PrNonstandardEnding* row = t.nonstandard_endings + i;
    if (full()) return;
    // A minimum of 0 means no limit; otherwise it counts bytes of the word, not characters.
    if (row->min_length != 0 && n < row->min_length) continue;
    const string_view ending = row->ending;
    // The ending must be shorter than the word, so at least one byte of stem remains.
    if (ending.size() >= w.size() || !EndsWith(w, ending)) continue;
    if (empty_group && std::strcmp(empty_group->ending, row->ending) == 0 &&
        std::strcmp(empty_group->replacement, row->replacement) == 0) {
      continue;
    }
    if (!ReplaceEnding(ending.size(), row->replacement)) continue;
    const string_view prefix = row->msd_prefix;
    int found = 0;
    KeepMarked(
        form, row->marker,
        [&](const PrReading& x, const char* msd) {
          if (string_view(msd).substr(0, prefix.size()) != prefix) return false;
          // A lower-case word keeps a noun reading only if its second letter is "o"; other nouns
          // need a capital in the text.
          if (lower && msd[0] == 'S' && msd[1] != 'o') return false;
          if (!early && lower && msd[0] == 'P' && msd[1] == 's' && (c.EntryClass(x.entry) & 3) != 0)
            return false;
          return true;
        },
        &found);
    // `found` counts what the lookup returned before the tests. If readings existed but failed
    // this row's prefix, the next row of the group must still look the form up, because its own
    // prefix may accept them.
    empty_group = found == 0 ? row : nullptr;
  }
}

void PrOznacevalnik1::analysis::PeriodForms() {
  // Adds a period and keeps the rest: "dr" is looked up as "dr.". The word "BR" is excluded.
  if (n == 0 || w == "BR" || !Rewrite(w.size(), 0, ".")) return;
  Keep(form, [&](PrReading& x, const char* msd) -> edit_result {
    if (msd[lxt::msd_marker] == 'n') return std::nullopt;
    // When the text does have the period as the next character, nothing is missing: the reading
    // covers the period too, with its span raised by one, and gets no marker. Otherwise it is
    // marked "n".
    if (next == '.') {
      ++x.span;
      return x.msd;
    }
    return t.Marked(x.msd, 'n');
  });
}

// Tests the digit forms from the specific to the general, so the order matters: a date such as
// "3/5/2024" would also pass as a digit sequence, and "3.5." as groups joined by periods. Lengths
// are compared with `rest`, so trailing bytes make a form fail.
bool PrOznacevalnik1::analysis::Numbers() {
  const char* p = w.data();
  auto comma = [&](char ch) { return ch == t.decimal_separator || ch == ','; };
  auto group = [&](char ch) { return ch == t.group_separator; };
  auto dot_or_blank = [&](char ch) { return group(ch) || ch == ' '; };
  auto leading_zero = [](const char* part) { return part[0] == '0' && IsDigit(part[1]); };
  // Exactly `k` digits at q.
  auto exactly = [](const char* q, int k) { return Digits(q) == k; };

  if (mode == 0 && (p[0] == '-' || p[0] == '+')) {
    const int d = Digits(p + 1);
    if (d > 0 && 1 + d == n) {
      // A signed whole number is passed without its sign and with 0 for the next character, so a
      // period after "+7" adds no ordinal readings.
      t.AddCardinalReadings(p + 1, r, capacity, d, count, 0);
      return true;
    }
    if (d > 0 && comma(p[1 + d])) {
      const int f = Digits(p + 2 + d);
      // After a sign only one to three decimals are accepted: "-2,5" matches, "-2,5678" gets
      // nothing.
      if (f >= 1 && f <= 3 && 2 + d + f == n) {
        t.AddDecimalReadings(p, r, capacity, 1 + d, count);
        return true;
      }
    }
  }
  const int k = Digits(p);
  // Has to precede the comparison with `n`: for an empty word both are 0 and it would pass as a
  // number.
  if (k == 0) return false;
  if (k == n) {
    // Ordinals are added here only if the cardinal call returned zero and a period follows the
    // digits.
    if (!t.AddCardinalReadings(p, r, capacity, k, count, next) && next == '.') {
      t.AddOrdinalReadings(p, r, capacity, k, count, 1);
    }
    return true;
  }
  // Outside mode 0, digits mixed with anything else get no reading, and true keeps them from later
  // steps.
  if (mode != 0) return true;
  const char* q = p + k;
  const int rest = n - k;
  auto cardinal = [&] {
    t.AddCardinalReadings(p, r, capacity, n, count, next);
    return true;
  };
  // `sep` is the offset of the decimal separator from the start of the word: 1 for "2,5", 9 for
  // "1.234.567,01".
  auto decimal_at = [&](int sep) {
    t.AddDecimalReadings(p, r, capacity, sep, count);
    return true;
  };
  const string_view nbsp = "&nbsp;";
  auto nbsp_at = [&](const char* s) { return string_view(s).substr(0, nbsp.size()) == nbsp; };

  // Grouped integers and decimals.
  if (rest == 4 && dot_or_blank(q[0]) && exactly(q + 1, 3)) return cardinal();
  // "&nbsp;" takes 6 bytes, so one group of three is 9 bytes and the two groups tested further
  // down are 18.
  if (rest == 9 && nbsp_at(q) && exactly(q + 6, 3)) return cardinal();
  if (rest == 8 && dot_or_blank(q[0]) && exactly(q + 1, 3) && dot_or_blank(q[4]) &&
      exactly(q + 5, 3))
    return cardinal();
  if (rest == 18 && nbsp_at(q) && exactly(q + 6, 3) && nbsp_at(q + 9) && exactly(q + 15, 3))
    return cardinal();
  // Here the comma groups digits: "1,000.000" is read as a whole number, not as a decimal.
  if (rest == 8 && comma(q[0]) && exactly(q + 1, 3) && group(q[4]) && exactly(q + 5, 3))
    return cardinal();
  if (rest == 11 && group(q[0]) && exactly(q + 1, 3) && group(q[4]) && exactly(q + 5, 3) &&
      comma(q[8]) && exactly(q + 9, 2))
    return decimal_at(k + 8);
  if (comma(q[0]) && rest > 1 && Digits(q + 1) == rest - 1) return decimal_at(k);
  if (rest == 7 && dot_or_blank(q[0]) && exactly(q + 1, 3) && comma(q[4]) && exactly(q + 5, 2))
    return decimal_at(k + 4);
  // Any other grouping ("1.234,5", "12.345,678", "1.234.567.890"): groups of three behind
  // one separator, then decimals or the end; read as the plain number is.
  if (k <= 3 && dot_or_blank(q[0]) && exactly(q + 1, 3)) {
    // Walks over the groups in steps of four bytes while the separator stays the same. In
    // "12.345,678" it stops at offset 6, where the comma and 3 final digits make a decimal. In
    // "1.234 567,8" it stops at the blank and no number is formed.
    const char* g = q;
    while (*g == q[0] && exactly(g + 1, 3)) g += 4;
    const int at = static_cast<int>(g - p);
    if (at == n) return cardinal();
    // The last condition demands a digit after the comma; without it "1.234," would pass with 0
    // equal to 0.
    if (comma(*g) && Digits(g + 1) == n - at - 1 && n - at > 1) return decimal_at(at);
  }

  // Dates with one separator used twice: checked before digit sequences, which would
  // otherwise take every date written with "-" or "/".
  auto date_separator = [](char ch) { return ch == '-' || ch == '.' || ch == '/'; };
  if (k <= 2 && date_separator(q[0])) {
    const char s = q[0];
    for (const int day_or_month : {1, 2}) {
      if (!exactly(q + 1, day_or_month) || q[1 + day_or_month] != s) continue;
      const int tail = Digits(q + 2 + day_or_month);
      // For "3.5.2024" `rest` is 7: two separators, one digit of month and four of year. Values
      // are not checked, so "99.99.99" is taken as a date too.
      if ((tail == 2 || tail == 4) && 2 + day_or_month + tail == rest) {
        AddFixed(fixed("Od"));
        return true;
      }
    }
  }
  if (k == 4 && rest == 6 && date_separator(q[0]) && exactly(q + 1, 2) && q[3] == q[0] &&
      exactly(q + 4, 2)) {
    AddFixed(fixed("Od"));
    return true;
  }

  // Digit sequences joined by "-" or "/".
  {
    const char* s = q;
    int slashes = 0, hyphens = 0;
    bool zero = leading_zero(p);
    while ((*s == '-' || *s == '/') && Digits(s + 1) > 0) {
      (*s == '/' ? slashes : hyphens)++;
      // Any part such as "01" sets the flag, which below rules out the fraction reading: "1/2"
      // gets both readings, "01/2" only the first.
      zero = zero || leading_zero(s + 1);
      s += 1 + Digits(s + 1);
    }
    if (s != q && *s == 0) {
      Add(t.KindCode(lxt::tagging::kind("Onx")));
      if (slashes == 1 && hyphens == 0 && !zero) AddFixed(fixed("Kg---a"));
      return true;
    }
  }
  if (rest == 1 && group(q[0])) {
    t.AddOrdinalReadings(p, r, capacity, k, count, 1);
    return true;
  }
  if (group(q[0]) && IsLowerLetter(q + 1) && 1 + CharLength(q + 1) == rest) {
    t.AddOrdinalReadings(p, r, capacity, k + CharLength(q + 1), count, 1);
    return true;
  }
  if (IsLowerLetter(q) && CharLength(q) + 1 == rest && group(q[rest - 1])) {
    t.AddOrdinalReadings(p, r, capacity, k + 1, count, 1);
    return true;
  }
  // Neither side may start with a zero followed by a digit, so "12:30" matches while "12:05" and
  // "09:30" do not.
  if (q[0] == ':' && Digits(q + 1) == rest - 1 && rest > 1 && !leading_zero(p) &&
      !leading_zero(q + 1)) {
    AddFixed(fixed("Oz"));
    return true;
  }
  if (k <= 2 && rest == 3 && group(q[0]) && exactly(q + 1, 2)) {
    AddFixed(fixed("Or"));
    return true;
  }
  if (k <= 2 && rest == 1 && q[0] == 'h') {
    // Adds all three readings or none, and asks for four free places to do so. The form counts as
    // matched either way.
    if (capacity - count >= 4) {
      AddFixed(fixed("Oqa"));
      AddFixed(fixed("Oqb"));
      AddFixed(fixed("Oqc"));
    }
    return true;
  }
  // One or two digits twice, each followed by a period, as in "3.5.": the reading is ambiguous, so
  // both codes are added.
  if (k <= 2 && group(q[0]) && (rest == 3 || rest == 4) && Digits(q + 1) == rest - 2 &&
      group(q[rest - 1])) {
    AddFixed(fixed("Od"));
    AddFixed(fixed("Ov"));
    return true;
  }
  if (rest == 1 && q[0] == 'x') {
    AddFixed(fixed("Rro"));
    return true;
  }
  if (group(q[0])) {
    // Groups of digits joined by single periods, perhaps with a final period.
    const char* s = q;
    while (group(*s) && Digits(s + 1) > 0) s += 1 + Digits(s + 1);
    if (s != q && (*s == 0 || (group(*s) && s[1] == 0))) {
      AddFixed(fixed("Ko---a"));
      return true;
    }
  }
  if (rest == 1 && q[0] >= 'a' && q[0] <= 'f') {
    AddFixed(fixed("Oha"));
    return true;
  }
  if (rest == 1 && q[0] >= 'A' && q[0] <= 'F') {
    AddFixed(fixed("Ohb"));
    t.AddUnknownNounReadings(p, r, capacity, count);
    return true;
  }
  return false;
}

void PrOznacevalnik1::analysis::RewriteChain() {
  // `z` is the offset just behind the ending to be tested. It stands at the first period if there
  // is one, and one byte earlier for "-oma", which is thus handled as "-om". Rewrite keeps the
  // bytes after `z`: "Jurijoma" becomes "Jurijema".
  std::size_t z = w.size();
  if (const auto dot = w.find('.'); dot != string_view::npos) z = dot;
  if (EndsWith(w, "oma") && z > 0) --z;
  const string_view head = w.substr(0, z);
  auto at = [&](std::size_t back) { return back <= z ? w[z - back] : '\0'; };
  auto noun_m = [](const char* m) { return m[0] == 'S' && m[2] == 'm'; };
  auto possessive = [](const PrReading&, const char* m) { return m[0] == 'P' && m[1] == 's'; };

  // Rules 1 to 5: "-om"/"-ov" forms of nouns and possessives written with "o" for "e".
  if (z >= 4 && In(at(1), "vm") && at(2) == 'o') {
    const char b = at(3);
    // The "o" is replaced only after certain letters or letter pairs. For a caron reference, z - 2
    // is the offset of the "o", where the reference must end.
    const bool before = In(b, "cdijlprstwxz") || (b == 'e' && at(4) == 'g') ||
                        (b == 'h' && In(at(4), "cs")) || (b == 'n' && at(4) == 'o') ||
                        (b == ';' && z > 10 && CaronBefore(w, z - 2));
    if (before && Rewrite(z - 2, 1, "e")) {
      KeepMarked(form, 'l', [&](const PrReading&, const char* m) {
        // Readings that already carry another marker are refused, because the new marker would
        // replace it.
        if (!noun_m(m) || !Plain(m)) return false;
        const char n4 = m[3], c5 = m[4], n9 = m[8];
        return (n4 == 'e' && c5 == 'o' && n9 == 'e') || (n4 == 'm' && c5 == 'd' && n9 == 'm') ||
               (n4 == 'm' && c5 == 'r' && n9 == 'm') || (n4 == 'd' && n9 == 'd' && In(c5, "rdo"));
      });
    }
  }
  if (z >= 2 && head.ends_with("ov")) {
    if (Rewrite(z - 2, 1, "e")) KeepMarked(form, 'l', possessive);
  } else {
    // 0 means that no ending matched. For "Jurijova" `z` is 8 and `o` is 3, so byte 5 is replaced
    // and "Jurijeva" is looked up.
    std::size_t o = 0;  // bytes from the "o" to z
    for (string_view e : {"ova", "ove", "ovi", "ovo"}) {
      if (z != 4 && head.ends_with(e)) o = 3;
    }
    for (string_view e : {"ovih", "ovem", "ovim"}) {
      if (z >= 6 && head.ends_with(e)) o = 4;
    }
    for (string_view e : {"ovemu", "ovima", "ovimi", "ovega"}) {
      if (z > 6 && head.ends_with(e)) o = 5;
    }
    if (o != 0 && Rewrite(z - o, 1, "e")) KeepMarked(form, 'l', possessive);
  }
  if (count > 0) return;

  // Rule 6: "-ev"/"-em" of masculine nouns written for "-ov"/"-om".
  if (z >= 3 && (head.ends_with("ev") || head.ends_with("em")) && at(3) != 'j' &&
      !(at(3) == ';' && CaronBefore(w, z - 2)) && Rewrite(z - 2, 1, "o")) {
    const bool capital = IsCapital(w.data());
    Keep(form, [&](const PrReading& x, const char* m) -> edit_result {
      for (const auto& [from, to] : {std::pair{fixed("Someo---e"), fixed("Someo---e---------s")},
                                     {fixed("Sommd---m"), fixed("Sommd---m---------s")},
                                     {fixed("Sommr---m"), fixed("Sommr---m---------s")},
                                     {fixed("Somdr---d"), fixed("Somdr---d---------s")},
                                     {fixed("Somdd---d"), fixed("Somdd---d---------s")},
                                     {fixed("Somdo---d"), fixed("Somdo---d---------s")}}) {
        if (x.msd == t.fixed_codes[from]) return t.fixed_codes[to];
      }
      // Words with a capital may use other masculine noun codes as well, unless the fifth letter
      // is "i". For "Markem", looked up as "Markom", this keeps "Smmeo---e" and drops "Smmei---e".
      if (capital && noun_m(m) && m[4] != 'i' && Plain(m)) return t.Marked(x.msd, 's');
      return std::nullopt;
    });
  }
  if (count > 0) return;

  // Rules 7 to 30; the first that keeps a reading ends the chain.
  const std::size_t len = w.size();
  // These rules test the end of the whole word, no longer the part before a period.
  auto ends = [&](string_view e) { return w.ends_with(e); };
  auto starts = [](const char* m, string_view p) {
    return string_view(m).substr(0, p.size()) == p;
  };
  auto gpps = [&](const char* m, char number) {
    return starts(m, "Gpps") && m[4] == 'p' && m[5] == number;
  };
  auto proper_m_singular = [](const char* m) {
    return m[0] == 'S' && m[1] != 'o' && m[2] == 'm' && m[3] == 'e';
  };

  // `applies` is tested before the rewrite runs, so an ending is cut only from a word that has it.
  // False means nothing was kept, and the chain goes on to the next rule.
  auto try_marked = [&](bool applies, auto&& rewrite, char marker, auto&& test) {
    if (!applies || !rewrite()) return false;
    return KeepMarked(form, marker, [&](const PrReading&, const char* m) { return test(m); }) > 0;
  };
  auto ending = [&](std::size_t cut, string_view tail) {
    return [=, this] { return ReplaceEnding(cut, tail); };
  };

  // 7
  if (try_marked(
          len > 2 && (ends("av") || ends("iv") || ends("ov")), ending(1, "l"), 'n',
          [&](const char* m) { return starts(m, "Gpdr") && string_view(m + 5, 3) == "emt"; }))
    return;
  // 8 to 10
  if (len > 3 && ends("ima") && ReplaceEnding(3, "ma") &&
      KeepMapped(form, {{fixed("Sozdd---d"), fixed("Sozdd---d---------n")},
                        {fixed("Sozdo---d"), fixed("Sozdo---d---------n")}}) > 0)
    return;
  if (len > 3 && ends("ijo") && ReplaceEnding(3, "jo") &&
      KeepMapped(form, {{fixed("Sozeo---e"), fixed("Sozeo---e---------n")}}) > 0)
    return;
  if (len > 3 && ends("imi") && ReplaceEnding(3, "mi") &&
      KeepMapped(form, {{fixed("Sozmo---m"), fixed("Sozmo---m---------n")}}) > 0)
    return;
  // 11, 12: first person plural and dual written with the feminine ending.
  auto first_person = [&](bool applies, string_view tail, char number) {
    if (!applies || !ReplaceEnding(1, tail)) return false;
    return Keep(form, [&](const PrReading& x, const char* m) -> edit_result {
             if (!gpps(m, number) || m[8] != 'n') return std::nullopt;
             // Relettered counts letters from 1 while `m` is indexed from 0, so 7 here is m[6] and
             // 19 is the marker.
             return t.Relettered(x.msd, {{7, 'z'}, {19, 'n'}});
           }) > 0;
  };
  if (first_person(len > 2 && ends("me"), "o", 'm')) return;
  if (first_person(len > 2 && (ends("vi") || ends("ve")), "a", 'd')) return;
  // 13: "ne" written together with a verb.
  if (len > 3 && (w.starts_with("ne") || w.starts_with("Ne")) && Rewrite(0, 2, "") &&
      Keep(form, [&](const PrReading& x, const char* m) -> edit_result {
        if (m[0] != 'G' || !In(m[1], "np")) return std::nullopt;
        const string_view form_tense(m + 2, 2);
        // The ninth letter must still show an unnegated form. It is then set to "d": "nevem" is
        // looked up as "vem", and "Gppspe--n" becomes "Gppspe--d".
        if (!((form_tense == "ps" && m[8] == 'n') || (form_tense == "vs" && m[8] == '-')))
          return std::nullopt;
        return t.Relettered(x.msd, {{9, 'd'}, {19, 'n'}});
      }) > 0)
    return;
  if (try_marked(len > 2 && ends("ma"), ending(2, "va"), 'n',
                 [&](const char* m) { return gpps(m, 'd'); }))
    return;
  // 15 to 17: "-ota", "-otu", "-otom" of names ending in "-o".
  if (try_marked(len > 3 && ends("ota"), ending(3, "a"), 'n', [&](const char* m) {
        return noun_m(m) && ((m[3] == 'e' && In(m[4], "rt")) || (m[3] == 'd' && m[4] == 'i'));
      }))
    return;
  if (try_marked(len > 3 && ends("otu"), ending(3, "u"), 'n',
                 [&](const char* m) { return noun_m(m) && m[3] == 'e' && In(m[4], "md"); }))
    return;
  if (try_marked(len > 4 && ends("otom"), ending(4, "om"), 'n', [&](const char* m) {
        return noun_m(m) && (string_view(m + 3, 2) == "eo" || string_view(m + 3, 2) == "md");
      }))
    return;
  // 18 to 20: names in "-y" declined without "j".
  if (try_marked(len > 2 && ends("ya"), ending(2, "yja"), 'n', proper_m_singular)) return;
  if (try_marked(len > 2 && ends("yu"), ending(2, "yju"), 'n', proper_m_singular)) return;
  if (try_marked(len > 3 && ends("yem"), ending(3, "yjem"), 'n', proper_m_singular)) return;
  // "Marc" is looked up as "Marec". Only the one common-noun code is mapped, so the name reading
  // "Smmei---e" of the same form is dropped.
  if (len > 3 && ends("c") && w[len - 2] != 'e' && ReplaceEnding(1, "ec") &&
      KeepMapped(form, {{fixed("Somei---e"), fixed("Somei---e---------n")}}) > 0)
    return;
  if (len > 3 && ends("ren") && ReplaceEnding(3, "rn") &&
      KeepMapped(form, {{fixed("Sozmr---m"), fixed("Sozmr---m---------n")},
                        {fixed("Sozdr---d"), fixed("Sozdr---d---------n")}}) > 0)
    return;
  if (try_marked(len > 9 && ends("&ccaron;t"), ending(1, ""), 'n',
                 [&](const char* m) { return starts(m, "Gp") && In(m[2], "mn"); }))
    return;
  auto noun = [](const char* m) { return m[0] == 'S'; };
  for (string_view e : {"erja", "erje", "erji", "erju"}) {
    // Builds the new ending from "r" and the last vowel, so "-erja" becomes "-ra" and "-erju"
    // becomes "-ru".
    const char tail[] = {'r', e[3], 0};
    if (try_marked(len > 4 && ends(e), ending(4, tail), 'n', noun)) return;
  }
  if (try_marked(len > 5 && ends("erjem"), ending(5, "rom"), 'n', noun)) return;
  for (string_view e : {"sna", "sne", "sni", "snu"}) {
    // Inserts without cutting: the "e" goes between "s" and "n", turning "-sna" into "-sena".
    if (len > 4 && ends(e) && Rewrite(len - 2, 0, "e") &&
        KeepMarked(form, 'n', [&](const PrReading&, const char* m) { return noun(m); }) > 0)
      return;
  }
  if (try_marked(len > 5 && ends("snom"), ending(4, "senom"), 'n', noun)) return;
  // Removes the "j" before the last vowel: "Markja" is looked up as "Marka". Words in "-erja" and
  // "-erju" have had their own rule before this one.
  if (len > 2 && (ends("ju") || ends("ja")) && Rewrite(len - 2, 1, "") &&
      KeepMarked(form, 'n', [&](const PrReading&, const char* m) {
        return m[0] == 'S' && m[2] == 'm' && m[3] == 'e';
      }) > 0)
    return;
  if (try_marked(len > 4 && ends("yjem"), ending(4, "yem"), 'n', proper_m_singular)) return;
  for (string_view e : {"cu", "ca", "gu", "ga"}) {
    // Puts an "e" before the last vowel, so "-ca" is looked up as "-cea".
    if (len > 2 && ends(e) && Rewrite(len - 1, 0, "e") &&
        KeepMarked(form, 'n', [&](const PrReading&, const char* m) {
          return proper_m_singular(m) && In(m[4], "tr");
        }) > 0)
      return;
  }
}
