/*
 * Looks for a weekday name, or "danes", "jutri" and "pojutrišnjem", before a date, tests the
 * weekday against the calendar and looks for missing commas around the date. CheckWeekdayDates
 * walks the positions and calls weekday_at at each one, which takes the case from the preceding
 * word, finds day, month and year, and leaves dates read as abbreviations to compact_branch; both
 * end in test_weekday. CheckRelativeDays does the comma part alone. Findings leave in two ways: a
 * wrong word is recorded with its suggestion through Scope::record, while a missing comma becomes
 * the state of the readings of the token it belongs before.
 */
#include "engine/orthography/rules/dates.hpp"

#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/block_view.hpp"
#include "vantil/time.hpp"

namespace {

using Pos = PartOfSpeech;

using D = PrPodatkiBesedila;

// Rows of the weekday table: the case the word before the weekday asks for.
enum class DayCase { nominative, accusative, instrumental, locative, genitive };
// The abbreviations follow the five case rows, so this index must move if DayCase grows.
constexpr int abbreviation_row = 5;

// Rows stand in the order of DayCase, whose value is the row index; columns run from Monday, the
// order WeekdayOf counts in. The letter č is spelled as an entity because the words are compared
// with text in that form.
constexpr std::array<std::array<const char*, 7>, 6> weekday_words = {{
    {"ponedeljek", "torek", "sreda", "&ccaron;etrtek", "petek", "sobota", "nedelja"},
    {"ponedeljek", "torek", "sredo", "&ccaron;etrtek", "petek", "soboto", "nedeljo"},
    {"ponedeljkom", "torkom", "sredo", "&ccaron;etrtkom", "petkom", "soboto", "nedeljo"},
    {"ponedeljku", "torku", "sredi", "&ccaron;etrtku", "petku", "soboti", "nedelji"},
    {"ponedeljka", "torka", "srede", "&ccaron;etrtka", "petka", "sobote", "nedelje"},
    {"pon.", "tor.", "sre.", "&ccaron;et.", "pet.", "sob.", "ned."},
}};

constexpr std::array<const char*, 12> month_genitive = {
    "januarja", "februarja", "marca",     "aprila",  "maja",     "junija",
    "julija",   "avgusta",   "septembra", "oktobra", "novembra", "decembra"};
constexpr std::array<const char*, 12> month_nominative = {
    "januar", "februar", "marec",     "april",   "maj",      "junij",
    "julij",  "avgust",  "september", "oktober", "november", "december"};

// Set as a reading state by the comma checks, never passed to record.
constexpr ErrorKind comma_kind = ErrorKind::najbrz_manjka_vejica_pri_datumu;

bool digits(std::string_view s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  // An empty string is no number, so a caller may pass an empty piece without a test of its own.
  return !s.empty();
}

// One or two digits at the start of a token of `length` bytes: one digit when the token is
// `one` bytes long, two when it is one byte longer; 0 otherwise.
int leading_number(std::string_view s, int one) {
  // With `one` = 2 the token carries its dot: "7." has two bytes and gives 7, "17." has three and
  // gives 17. With `one` = 1 it is the bare number. The 0 for any other length means "no number"
  // to the callers.
  const auto n = static_cast<int>(s.size());
  if (n == one && digits(s.substr(0, 1))) return s[0] - '0';
  if (n == one + 1 && digits(s.substr(0, 2))) return 10 * (s[0] - '0') + (s[1] - '0');
  return 0;
}

// Four digits exactly; 0 stands for "no year", so "10" or "2010." gives no date to test.
int year_of(std::string_view s) {
  if (s.size() != 4 || !digits(s)) return 0;
  int y = 0;
  for (const char c : s) y = 10 * y + (c - '0');
  return y;
}

// "17.3.2010": day, month and year of a one-token date, or nothing for another shape.
std::optional<std::array<int, 3>> compact_date(std::string_view s) {
  // For "17.3.2010" the first round finds the dot at 2, takes 17 and leaves "3.2010"; the second
  // finds it at 1, takes 3 and leaves "2010" for year_of. Ranges are not tested here: "45.13.2010"
  // passes and ValidDate turns it down later.
  std::array<int, 3> parts{};
  for (int k = 0; k < 2; ++k) {
    const std::size_t dot = s.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 2 || !digits(s.substr(0, dot)))
      return std::nullopt;
    parts[at(k)] = leading_number(s.substr(0, dot), 1);
    s.remove_prefix(dot + 1);
  }
  parts[2] = year_of(s);
  if (parts[2] == 0) return std::nullopt;
  return parts;
}

struct Today {
  int day, month, year;
};

// Read once per CheckWeekdayDates call and handed down, so that every date of one scan is measured
// against the same day, even around midnight.
Today today() {
  std::uint8_t d = 0, m = 0;
  std::int32_t y = 0;
  vantil::date_from_julian_day(static_cast<std::uint32_t>(TodayJulianDay()), d, m, y);
  return {d, m, y};
}

// The pass's positions are relative to the segment's first token.
struct Scope {
  // References only: a Scope lives on the stack of one check and must not outlast the view, block
  // or checker it was built from.
  BlockView& v;
  const CheckBlock& block;
  PrPravopisnik1& c;

  int token(int position) const { return c.firstToken + position; }
  bool exists(int position) const { return v.exists(token(position)); }
  bool is(int position, const char* word) const {
    return c.WordIs(position, word, block.text, v.data());
  }
  const char* msd(int position) const { return v.token_msd(token(position)); }
  bool ordinal(int position) const {
    return v.has_readings(token(position)) && MsdView(msd(position)).is(Pos::numeral, 'v');
  }
  // A year: digit words read first as bare digits ("K----a"), so any cardinal reading counts,
  // and so does the bare digits reading alone, which is all a parse keeps of a year.
  bool cardinal(int position) const {
    const int t = token(position);
    for (int r = v.first_reading(t); r < v.first_reading(t) + v.reading_count(t); ++r) {
      const MsdView m(v.msd(r));
      if (m.is(Pos::numeral, 'g') || (m.is(Pos::numeral, '-') && m.letter(6) == 'a')) return true;
    }
    return false;
  }
  bool date_abbreviation(int position) const {
    return v.has_readings(token(position)) && MsdView(msd(position)).is(Pos::abbreviation, 'd');
  }
  int first_span(int position) const {
    // How many tokens the first reading covers; 1 for a token without readings, so that adding it
    // to a position still moves forward.
    return v.has_readings(token(position)) ? v.span(v.first_reading(token(position))) : 1;
  }
  // Marks the token's readings in state 0 or 56 (and 128 when asked) with the comma kind.
  void mark_comma(int position, bool over_spacing = false) const {
    const int t = token(position);
    for (int r = v.first_reading(t); r < v.first_reading(t) + v.reading_count(t); ++r) {
      // Readings in any other state keep it, so a comma finding does not overwrite what was set
      // there before. Compact dates pass over_spacing, which lets the comma replace the
      // missing-space state as well.
      if (v.state(r) == 0 || v.has_state(r, ErrorKind::nomotehnika_prihodnjik_je_odsvetovan) ||
          (over_spacing && v.has_state(r, ErrorKind::manjka_nedeljivi_presledek_v_datumu)))
        v.set_state(r, comma_kind);
    }
  }
  // Gives 1 to 12, and 0 when no name matches, so subtract 1 before indexing a month table.
  int month_index(int position, const std::array<const char*, 12>& names) const {
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (is(position, names[k])) return static_cast<int>(k) + 1;
    }
    return 0;
  }
  // One past the last token of the sentence being checked (the block's end when no sentence
  // is set).
  int sentence_end() const {
    const D& a = v.data();
    const int last = c.sentenceFirstSegment + c.sentenceSegmentCount - 1;
    if (c.sentenceSegmentCount <= 0 || last >= a.sentence_count) return v.tokens();
    return a.sentence(D::sentence_first_token)[at(last)] +
           a.sentence(D::sentence_token_count)[at(last)];
  }
  // The scan reaches past the segment; a date of the next sentence is found and recorded
  // there, once, not in this sentence's list.
  void record(ErrorKind kind, int level, int position, const char* suggestion) const {
    if (token(position) >= sentence_end()) return;
    c.Record(block, {kind, level, token(position), 1, ErrorChangeType::replace, suggestion});
  }
};

// Records the weekday finding when the date is a real one and its weekday is another.
void test_weekday(const Scope& s, ErrorKind kind, int level, int w, DayCase context, int weekday,
                  int day, int month, int year) {
  // An impossible date such as 31 April has no weekday to compare, so it gives no finding here.
  if (!ValidDate(day, month, year)) return;
  // WeekdayOf counts from 0, `weekday` from 1. "ponedeljek, 17.3.2010" comes in with weekday 1;
  // the date gives 2, and 2 + 1 differs from 1, so column 2 is suggested: "sreda", or "sredo"
  // after "v". The suggestion comes from the case row even when the text has an abbreviation.
  const int right = WeekdayOf(day, month, year);
  if (right + 1 == weekday) return;
  s.record(kind, level, w, weekday_words[at(static_cast<int>(context))][at(right)]);
}

// Handles a date that the analysis reads as one unit, either three tokens ("17.", "3.", "2010") or
// a single one ("17.3.2010"). The comma before it is marked first, so that mark does not depend on
// whether the numbers can be read.
void compact_branch(const Scope& s, int p, int w, int b, int d, DayCase context, int weekday) {
  if (b == 0 && !s.v.symbol(s.token(d))) s.mark_comma(d, true);
  int day = 0, month = 0, year = 0;
  const bool three = s.first_span(d) == 3;
  if (three) {
    day = leading_number(s.v.text(s.token(d)), 2);
    month = leading_number(s.v.text(s.token(d + 1)), 2);
    year = year_of(s.v.text(s.token(d + 2)));
  } else if (const auto parts = compact_date(s.v.text(s.token(d)))) {
    day = (*parts)[0];
    month = (*parts)[1];
    year = (*parts)[2];
  } else {
    return;
  }
  // A part that could not be read is 0 and skips the weekday test, but the comma after the date is
  // still looked at.
  if (day != 0 && month != 0 && year != 0)
    test_weekday(s, ErrorKind::najbrz_napacen_dan_v_tednu, 8, w, context, weekday, day, month,
                 year);
  const int after = three ? d + 3 : d + 1;
  if (s.exists(after) && !s.v.symbol(s.token(after)) && s.exists(p) && !s.v.symbol(s.token(p))) {
    s.mark_comma(after);
  }
}

// Here p is the word before the weekday, and p = -1 means that the weekday is the segment's first
// token. That word picks the row: after "v" only accusative forms match, so "v sredo" goes on and
// "v sreda" stops at the weekday search.
void weekday_at(const Scope& s, int p, const Today& now, const char* analysis) {
  DayCase context = DayCase::nominative;
  int w = 0;
  if (p >= 0) {
    if (s.is(p, "v") || s.is(p, "ta") || s.is(p, "to"))
      context = DayCase::accusative;
    else if (s.is(p, "pred"))
      context = DayCase::instrumental;
    else if (s.is(p, "do") || s.is(p, "razen"))
      context = DayCase::genitive;
    else if (s.is(p, "po"))
      context = DayCase::locative;
    // "vključno" may stand between the preposition and the weekday, as in "do vključno srede"; the
    // case still comes from the preposition.
    w = context != DayCase::nominative && s.is(p + 1, "vklju&ccaron;no") ? p + 2 : p + 1;
  }
  int weekday = 0;
  // The case row is tried first, then the abbreviations, which serve every case. The test on
  // `weekday` keeps the first match.
  for (int row : {static_cast<int>(context), abbreviation_row}) {
    for (std::size_t k = 0; k < 7 && weekday == 0; ++k) {
      if (s.is(w, weekday_words[at(row)][k])) weekday = static_cast<int>(k) + 1;
    }
  }
  if (weekday == 0) return;

  const int n = s.v.tokens();
  // Counts the tokens between weekday and day: a comma, "dne" or both. Any of them makes b
  // nonzero, and then no comma is marked before the day.
  int b = 0;
  if (s.token(w) + 2 < n && s.is(w + 1, ",")) b = 1;
  if (s.token(w) + b + 2 < n && s.is(w + b + 1, "dne")) ++b;
  const int d = w + b + 1;
  if (!s.exists(d) || !s.v.has_readings(s.token(d))) return;
  if (s.date_abbreviation(d)) {
    compact_branch(s, p, w, b, d, context, weekday);
    return;
  }
  if (!s.ordinal(d)) return;
  const bool two_token_day = s.first_span(d) == 2;
  // From here b also covers the second token of the day, so that m lands on the month. In "sreda
  // 17. marca" w = 0, b = 0, d = 1 and m = 2; with a two-token day b = 1 and m = 3.
  if (two_token_day) ++b;

  const int m = w + b + 2;
  if (!s.exists(m)) return;
  int month = 0;
  bool nominative_month = false;
  if (s.ordinal(m) && (s.token(m) == n - 1 || s.is(m + 1, "!,"))) {
    month = leading_number(s.v.text(s.token(m)), 2);
  } else if ((month = s.month_index(m, month_genitive)) == 0) {
    if ((month = s.month_index(m, month_nominative)) == 0) return;
    nominative_month = true;
  }
  if (b == 0) s.mark_comma(d);

  // A two-token day has its dot in the next token, so its own text is the bare number.
  const int day = leading_number(s.v.text(s.token(d)), two_token_day ? 1 : 2);
  const bool year_written = s.exists(m + 1) && s.cardinal(m + 1);
  int year = 0;
  if (year_written) {
    year = year_of(s.v.text(s.token(m + 1)));
  } else {
    // Without a written year the current one is assumed, then shifted by letters of the sentence's
    // analysis string. Under 'r' a date already past this year moves to the next: 5 March seen in
    // November. Under 'p' a month still to come moves back a year: December seen in March. Without
    // an analysis the current year stays.
    year = now.year;
    const auto root = [&](std::size_t k) {
      // The length test keeps a short analysis string from being read past its end.
      return analysis != nullptr && std::strlen(analysis) > k ? analysis[k] : '\0';
    };
    if (root(17) == 'r') {
      if (month < now.month || (month == now.month && day < now.day)) ++year;
    } else if (root(17) == 'p' && !(root(15) == 'b' && root(19) == 't')) {
      if (month > now.month) --year;
    }
  }
  // A weekday that is wrong only under an assumed year is less certain, hence the other kind and
  // the lower level.
  if (day != 0 && month != 0 && year != 0) {
    test_weekday(
        s,
        year_written ? ErrorKind::najbrz_napacen_dan_v_tednu : ErrorKind::morda_napacen_dan_v_tednu,
        year_written ? 8 : 4, w, context, weekday, day, month, year);
  }

  const int after = year_written ? m + 2 : m + 1;
  if (s.exists(after) && !s.v.symbol(s.token(after)) && (p < 0 || !s.v.symbol(s.token(p))))
    s.mark_comma(after);

  // After a preposition the month belongs in the genitive: "v sredo, 17. marec" gets "marca". This
  // is independent of the weekday test, so one date can give both findings.
  if (nominative_month && context != DayCase::nominative) {
    s.record(ErrorKind::napacen_zapis_datuma, 6, m, month_genitive[at(month - 1)]);
  }
}

}  // namespace

// Julian day number modulo 7, with 0 for Monday. The year is counted from March, so the leap day
// falls at its end and January and February belong to the year before. For 17.3.2010: y = 2010, m
// = 0, c = 20, a = 10, so j = 17 + 0 + 730485 + 3652 + 1721119 = 2455273, and the remainder is 2,
// Wednesday.
int WeekdayOf(int day, int month, int year) {
  const long long y = month <= 2 ? year - 1 : year;
  const long long m = month <= 2 ? month + 9 : month - 3;
  const long long c = y / 100;
  const long long a = y - 100 * c;
  const long long j = day + (153 * m + 2) / 5 + 146097 * c / 4 + 1461 * a / 4 + 1721119;
  return static_cast<int>(j % 7);
}

bool ValidDate(int day, int month, int year) {
  // The month must be tested before it indexes the table of lengths.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= lengths[at(month - 1)] + (month == 2 && leap ? 1 : 0);
}

void CheckWeekdayDates(BlockView& view, const CheckBlock& block, int segment) {
  PrPravopisnik1& c = view.checker();
  const int n = view.tokens();
  if (c.firstToken + 1 >= n) return;
  const Scope s{view, block, c};
  const D& a = view.data();
  // A segment out of range, an offset of 0 or a string not starting with '*' leaves `analysis`
  // null, and dates without a year are then taken in the current year.
  const int offset = segment >= 0 && segment < a.sentence_count
                         ? a.sentence(D::sentence_analysis)[at(segment)]
                         : 0;
  const char* analysis = offset != 0 && a.String(offset)[0] == '*' ? a.String(offset) : nullptr;
  const Today now = today();
  for (int p = -1;; ++p) {
    weekday_at(s, p, now, analysis);
    // The next round needs a weekday and one more token inside the block. p may reach tokenCount,
    // so the weekday can lie past the segment's end; record drops what falls outside the sentence.
    if (!(p + 1 <= c.tokenCount && c.firstToken + p + 3 < n)) break;
  }
}

// Only comma states are set here, nothing is recorded. The scan starts at the segment's first
// token and runs to the end of the block.
void CheckRelativeDays(BlockView& view, const CheckBlock& block) {
  PrPravopisnik1& c = view.checker();
  const int n = view.tokens();
  if (c.firstToken + 2 >= n) return;
  const Scope s{view, block, c};
  for (int j = 0;; ++j) {
    if (s.is(j, "danes") || s.is(j, "jutri") || s.is(j, "pojutri&scaron;njem")) {
      const int comma = s.token(j) + 2 < n && s.is(j + 1, ",") ? 1 : 0;
      const int d = j + comma + 1;
      if (s.token(d) + 1 < n && s.v.has_readings(s.token(d))) {
        const bool word_before = !s.v.symbol(s.token(j));
        if (s.ordinal(d) && s.exists(d + 2)) {
          const bool numeric = s.ordinal(d + 1) && s.is(d + 2, "!,");
          // A month name counts only in the genitive here, unlike in weekday_at, which also takes
          // the nominative.
          if (numeric || s.month_index(d + 1, month_genitive) != 0) {
            if (comma == 0) {
              const int t = s.token(d);
              for (int r = view.first_reading(t); r < view.first_reading(t) + view.reading_count(t);
                   ++r) {
                if (view.state(r) == 0) view.set_state(r, comma_kind);
              }
            }
            // A year after the month belongs to the date, so the closing comma is wanted one token
            // later: "danes, 17. marca 2010" puts it after "2010".
            const int after = s.cardinal(d + 2) ? d + 3 : d + 2;
            if (s.exists(after) && word_before && !view.symbol(s.token(after))) s.mark_comma(after);
          }
        } else if (s.date_abbreviation(d)) {
          if (comma == 0 && !view.symbol(s.token(d))) s.mark_comma(d, true);
          const int after = d + s.first_span(d);
          if (s.exists(after) && word_before && !view.symbol(s.token(after))) s.mark_comma(after);
        }
      }
    }
    if (c.firstToken + j + 3 >= n) break;
  }
}
