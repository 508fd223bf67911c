// The opening of a segment and the one-letter prepositions: the comma after a first name
// before a greeting, "s"/"z" and "k"/"h" by the first sound of the next word, and the
// superfluous comma in "S tem, ko".
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/frame/error_list.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/orthography/rules/block_view.hpp"
#include "engine/orthography/rules/prepositions.hpp"

namespace {

using Pos = PartOfSpeech;

using D = PrPodatkiBesedila;

bool digit(char c) { return c >= '0' && c <= '9'; }

struct Segment {
  PrPravopisnik1& checker;
  const CheckBlock& block;
  const D& data;

  int token(int k) const { return checker.firstToken + k; }
  bool in_block(int t) const { return t >= 0 && t < data.token_count; }
  bool symbol(int t) const { return data.token(D::token_type)[at(t)] != 0; }
  const char* text(int t) const { return block.text + data.token(D::token_start)[at(t)]; }
  int length(int t) const { return data.token(D::token_length)[at(t)]; }
  int reading_count(int t) const { return data.token(D::token_reading_count)[at(t)]; }
  const PrReading& reading(int t, int i) const {
    return data.readings()[at(data.token(D::token_first_reading)[at(t)] + i)];
  }
  const char* msd(const PrReading& r) const { return checker.MsdOf(r); }
  // The token's first reading that the analysis left on; null when none.
  const PrReading* first_active(int t) const {
    for (int i = 0; i < reading_count(t); ++i) {
      if (!reading(t, i).switched_off()) return &reading(t, i);
    }
    return nullptr;
  }
  bool word_is(int k, const char* w) const { return checker.WordIs(k, w, block.text, data); }
  template <std::size_t N>
  bool word_in(int k, const std::array<const char*, N>& words) const {
    for (const char* w : words) {
      if (word_is(k, w)) return true;
    }
    return false;
  }
  void record(ErrorKind kind, int level, int t, ErrorChangeType change,
              const char* suggestion = nullptr) const {
    checker.Record(block, {kind, level, t, 1, change, suggestion});
  }
};

constexpr std::array<const char*, 7> greetings = {"pozdravljeni", "pozdravljen",  "pozdravljena",
                                                  "zdravo",       "&zcaron;ivio", "&zcaron;ivijo",
                                                  "&zcaron;ivjo"};

// A first name before a greeting at the start of a sentence: "Marko, pozdravljen!".
void greeting_comma(const Segment& s, int segment) {
  const PrPravopisnik1& c = s.checker;
  if (segment != c.sentenceFirstSegment || !s.in_block(s.token(1))) return;
  if (s.in_block(s.token(2)) && !s.word_is(2, "!,") && !s.word_is(2, "!!") && !s.word_is(2, "!."))
    return;
  if (s.reading_count(s.token(0)) <= 0 ||
      std::strncmp(s.msd(s.reading(s.token(0), 0)), "Si", 2) != 0)
    return;
  if (!s.word_in(1, greetings)) return;
  s.record(ErrorKind::najbrz_manjka_vejica_pri_soredju, 4, s.token(1),
           ErrorChangeType::comma_before);
}

// The form letter the word k has as a one-letter preposition in every active reading, with
// the tokens the last of them covers; 0 when it is no such preposition.
char preposition_letter(const Segment& s, int k, int& span) {
  const int t = s.token(k);
  char letter = 0;
  for (int i = 0; i < s.reading_count(t); ++i) {
    const PrReading& r = s.reading(t, i);
    if (r.switched_off()) continue;
    const MsdView m = s.msd(r);
    // Letter 6 of a preposition: its one-letter form ('s', 'z', 'k', 'h'), '-' for others.
    const char form = m.letter(6);
    if (!m.is(Pos::preposition) || form == '-' || (letter != 0 && form != letter)) return 0;
    letter = form;
    span = r.span;
  }
  return letter;
}

// The number in the digits of a token: ',' ends it, '.' too after a date abbreviation, other
// full stops separate thousands.
std::uint32_t number_value(const char* text, int length, bool date) {
  std::uint64_t v = 0;
  for (int i = 0; i < length; ++i) {
    const char ch = text[i];
    if (ch == ',' || (ch == '.' && date)) break;
    if (ch == '.') continue;
    if (!digit(ch)) break;
    v = std::min<std::uint64_t>(v * 10 + static_cast<std::uint64_t>(ch - '0'), UINT32_MAX);
  }
  return static_cast<std::uint32_t>(v);
}

// The first sound of the word spoken after the preposition.
char spoken_initial(const Segment& s, int t) {
  const char* text = s.text(t);
  const PrReading* r = s.first_active(t);
  const MsdView m = r != nullptr ? s.msd(*r) : nullptr;
  if (m.is(Pos::numeral, 'v') && m.notation() == 'r') {
    const std::uint32_t v = RomanNumeralValue(text);
    if (v == 0) return text[0];
    return v == 1 ? 'p' : NumberInitialLetter(v);
  }
  if (digit(text[0])) {
    const bool date = m.is(Pos::abbreviation, 'd');
    const char letter = NumberInitialLetter(number_value(text, s.length(t), date));
    if (letter == 'e' && std::strncmp(text, "1.", 2) == 0 && (s.length(t) == 2 || date))
      return 'p';  // "prvi"
    return letter;
  }
  return text[0] == '-' ? 'm' : text[0];  // "minus"
}

bool voiceless(char initial, const char* text) {
  const char letter[2] = {initial, '\0'};
  return IsVoiceless(letter) != 0 || (text[0] == '&' && IsVoiceless(text) != 0);
}

const char* preposition_suggestion(char form, char c, const char* text) {
  const bool velar = c == 'g' || c == 'k' || c == 'G' || c == 'K';
  const bool word = CharClass(text) == 2;
  switch (form) {
    case 'k':
      return velar ? "h" : nullptr;
    case 'h':
      return word && !velar ? "k" : nullptr;
    case 'z':
      return voiceless(c, text) ? "s" : nullptr;
    case 's':
      return (word && !voiceless(c, text)) || (text[0] == '-' && digit(text[1])) ? "z" : nullptr;
    default:
      return nullptr;
  }
}

void preposition_forms(const Segment& s) {
  const PrPravopisnik1& c = s.checker;
  for (int k = 0; k < c.tokenCount && s.in_block(s.token(k + 1)); ++k) {
    int span = 1;
    const char form = preposition_letter(s, k, span);
    if (form == 0) continue;
    span = std::max(span, 1);
    int t = s.token(k + span);
    if (s.in_block(t) && s.symbol(t) &&
        (s.text(t)[0] == '(' || std::strncmp(s.text(t), "&quot;", 6) == 0))
      ++t;
    if (!s.in_block(t)) continue;
    const char* text = s.text(t);
    if (const char* suggestion = preposition_suggestion(form, spoken_initial(s, t), text);
        suggestion != nullptr) {
      s.record(ErrorKind::napacna_oblika_predloga, 8, s.token(k + span - 1),
               ErrorChangeType::replace, suggestion);
    }
  }
}

// The comma at the opening of a segment that continues its sentence (kinds 110, 6, 85).
// `link` is the segment's link code: how the analysis joined it to the segment before.
class SegmentJoin {
  // The link of a segment that the analysis opened at a finite verb right after another.
  static constexpr int two_verbs = 6;

 public:
  SegmentJoin(const Segment& s, const PassScope& pass) : s_(s), pass_(pass) {}

  void Check() const {
    const PrPravopisnik1& c = s_.checker;
    const D& a = s_.data;
    const int g = pass_.segment;
    if (g == c.sentenceFirstSegment || pass_.listed) return;
    const int offset = a.sentence(D::sentence_analysis)[at(g)];
    const std::string_view analysis = offset != 0 ? a.String(offset) : "";
    const int link = a.sentence_flags()[at(g)];
    if (!analysis.starts_with("*") || (a.sentence(D::sentence_flag)[at(g)] != 0 && link == 3) ||
        analysis.starts_with("*(-POV:(-STC:(-PR") || analysis.starts_with("*(-POV:(-STC:(-PD"))
      return;
    int target = 0;
    if (!Target(&target)) return;
    const int before = s_.token(target - 1);
    if (s_.in_block(before) && s_.reading_count(before) > 0 &&
        std::strncmp(s_.msd(s_.reading(before, 0)), "Os", 2) == 0)
      return;
    if (s_.token(target) == 0) return;
    // No comma after a coordinating conjunction; "ali" joins as "in" does.
    static constexpr std::array<const char*, 7> joining = {"in",  "kajti", "ampak", "a",
                                                           "saj", "zato",  "ali"};
    if (s_.word_in(target - 1, joining) || (link == 0 && s_.word_is(target - 1, "da"))) return;
    // "ali pa" joins as "ali" does; the search passed over both as particles.
    if (s_.word_is(target - 1, "pa") && s_.word_is(target - 2, "ali")) return;
    if (AtCommandName(link, target)) return;
    if (s_.in_block(s_.token(target)) && s_.in_block(before) && CapitalInitial(s_.token(target))) {
      const std::string_view previous(s_.text(before), at(s_.length(before)));
      if (previous.ends_with('.')) return;
    }
    Report(analysis, link, target);
  }

 private:
  // The word that takes the comma, skipping particles; false when the search is blocked.
  bool Target(int* target) const {
    const PrPravopisnik1& c = s_.checker;
    if (s_.word_is(0, "kar") || s_.word_is(0, "vendar") || s_.word_is(0, "vseeno")) {
      *target = 0;
      return true;
    }
    for (int k = 0;; ++k) {
      const int t = s_.token(k);
      if (!s_.in_block(t) || s_.symbol(t)) return false;
      if (k == 0 && c.firstToken > 0 && s_.symbol(t - 1) && !s_.word_is(-1, "!\"") &&
          !s_.word_is(-1, "!&quot;") && !s_.word_is(-1, "!&rdquo;"))
        return false;
      bool active = false, particle = false;
      for (int i = 0; i < s_.reading_count(t) && !particle; ++i) {
        const PrReading& r = s_.reading(t, i);
        if (r.switched_off()) continue;
        active = true;
        const MsdView m = s_.msd(r);
        if (m.is(Pos::conjunction) || m.is(Pos::abbreviation, 's')) return false;
        particle = m.is(Pos::particle) && !m.is(Pos::particle, 'k') && !m.is(Pos::particle, 'n');
      }
      if (!particle) {
        if (!active) return false;
        *target = Adjusted(k);
        return true;
      }
      if (k + 1 >= c.tokenCount || !s_.in_block(s_.token(k + 1))) {
        *target = Adjusted(k + 1);
        return true;
      }
    }
  }

  // The offset reached, or 0 where the comma still goes before the skipped words.
  int Adjusted(int offset) const {
    const D& a = s_.data;
    const int g = pass_.segment;
    if (offset > 0 && g > 0) {
      const int previous = a.sentence(D::sentence_analysis)[at(g - 1)];
      if (previous != 0 && std::string_view(a.String(previous)).starts_with("*(-POV:(-STC:(-MED"))
        return 0;
    }
    if (offset == 2 && s_.word_is(0, "pa") && s_.word_is(1, "kar")) return 0;
    return offset;
  }

  // A verb that names something inside a sentence is a button's or command's name ("kliknite
  // Odpri", "ukaz Samodejno oriši", "okno Shrani kot"; the analysis may have kept "Posodobi"
  // as "it updates"). The analysis opens a clause at such a verb, and at a verb right after
  // it (two verbs in a row), but neither is a clause of its own: no comma goes before them.
  bool AtCommandName(int link, int target) const {
    const BlockView words(s_.checker, s_.block);
    const int first = s_.token(target);
    if (words.names_something(first) &&
        words.any_form(first, [](const char* m) { return m[0] == 'G'; }))
      return true;
    const int before = s_.token(-1);
    return link == two_verbs && words.names_something(before) &&
           words.any_form(before, [](const char* m) {
             const MsdView v(m);
             return v.verb_form() == 'v' || v.verb_form() == 'p';
           });
  }

  bool CapitalInitial(int t) const {
    const char* p = s_.text(t);
    const char c = p[0] == '&' ? p[1] : p[0];
    return c >= 'A' && c <= 'Z';
  }

  void Report(std::string_view analysis, int link, int target) const {
    const PrPravopisnik1& c = s_.checker;
    const D& a = s_.data;
    const int word0 = s_.token(0);
    const int before_segment = c.firstToken - 1;
    const auto at_31 = [&](const char* label) {
      return analysis.size() >= 34 && analysis.substr(31, 3) == label;
    };
    switch (link) {
      case 1:
      case 5:
      case 6:
      case 7:
        if (at_31("PVD") && link != 6) {
          Record(ErrorKind::v_stavku_mogoce_manjka_vejica, 2, word0);
        } else if (at_31("GOV") && target == 0 && c.firstToken > 0 && s_.symbol(before_segment)) {
          Record(ErrorKind::najbrz_manjka_vejica_med_stavkoma_brez_veznika, 3, before_segment);
        } else {
          Record(ErrorKind::najbrz_manjka_vejica_med_stavkoma_brez_veznika, 3, word0);
        }
        return;
      case 4:
      case 9: {
        bool verbs = s_.in_block(before_segment) && s_.reading_count(before_segment) > 0;
        bool any = false;
        for (int i = 0; verbs && i < s_.reading_count(before_segment); ++i) {
          const PrReading& r = s_.reading(before_segment, i);
          if (r.switched_off()) continue;
          any = true;
          verbs = MsdView(s_.msd(r)).is(Pos::verb);
        }
        if (verbs && any) {
          Record(ErrorKind::najbrz_manjka_vejica_med_stavkoma_brez_veznika, 2, word0);
        } else {
          Record(ErrorKind::v_stavku_mogoce_manjka_vejica, 2, word0);
        }
        return;
      }
      default: {
        const int t = s_.token(target);
        if (!s_.in_block(t)) return;
        const PrNapakeBesedila& errors = *s_.block.errors;
        for (int i = 0; i < errors.error_count(); ++i) {
          if (errors.at(i).first_token == t &&
              errors.at(i).kind == KindNumber(ErrorKind::najbrz_manjka_vejica_za_pristavkom))
            return;
        }
        const int sentence = c.sentenceIndex;
        const bool marked = sentence >= 0 && sentence < a.paragraph_count &&
                            a.paragraph(D::paragraph_analysis)[at(sentence)] != 0;
        if (!marked && analysis.starts_with("*(-POV:(-STC:")) return;
        Record(ErrorKind::morda_manjka_vejica_med_stavkoma, 4, t);
        return;
      }
    }
  }

  void Record(ErrorKind kind, int level, int t) const {
    s_.record(kind, level, t, ErrorChangeType::comma_before);
  }

  const Segment& s_;
  const PassScope& pass_;
};

// "S tem, ko": the comma goes.
void s_tem_ko(const Segment& s) {
  if (!s.in_block(s.token(4))) return;
  if (s.word_is(0, "!S") && s.word_is(1, "tem") && s.word_is(2, "!,") && s.word_is(3, "ko")) {
    s.record(ErrorKind::najbrz_odvecna_vejica_v_sestavljenem_vezniku, 5, s.token(2),
             ErrorChangeType::remove);
  }
}

}  // namespace

int PrepositionForms::CheckPrepositionForms(const PassScope& pass) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;
  const int segment = pass.segment;

  if (block.analysed == nullptr || block.text == nullptr || c.tokenCount < 1) return 0;
  const Segment s{c, block, *block.analysed};
  greeting_comma(s, segment);
  preposition_forms(s);
  SegmentJoin(s, pass).Check();
  s_tem_ko(s);
  return 0;
}

char NumberInitialLetter(std::uint32_t value) {
  static constexpr char units[] =
      "nedtspssod";  // nič, ena, dva, tri, štiri, pet, šest, sedem, osem, devet
  static constexpr char groups[] = "etmm";  // ena, tisoč, milijon, milijarda
  if (value == 0) return 'n';
  // Only the highest group of three digits is spoken first.
  int position = 0;
  std::uint32_t g = value;
  while (g >= 1000) {
    g /= 1000;
    ++position;
  }
  if (g >= 100 && g <= 199) return 's';  // sto
  if (g >= 200) return units[g / 100];
  if (g == 1) return groups[position];
  if (g % 10 != 0) return units[g % 10];  // the units are spoken first: "enaindvajset"
  if (g == 10) return 'd';
  return units[g / 10];
}

std::uint32_t RomanNumeralValue(const char* text) {
  // Orders 1 to 7: m d c l x v i; order 8 lies past the last letter.
  static constexpr std::uint32_t values[] = {0, 1000, 500, 100, 50, 10, 5, 1, 0};
  static constexpr char letters[] = "mdclxvi";
  const auto valid_run = [](int order, int run) {
    return !((run > 3 && order != 1) || (run > 1 && order % 2 == 0));
  };
  std::uint32_t sum = 0;
  int o = 0, r = 0;
  for (const char* p = text; p != nullptr && *p != '\0' && *p != ' ' && *p != '.'; ++p) {
    const char lower = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
    const char* found = std::strchr(letters, lower);
    if (lower == '\0' || found == nullptr) return 0;
    const int n = static_cast<int>(found - letters) + 1;
    if (n == o) {
      ++r;
    } else if (n > o) {
      if (!valid_run(o, r)) return 0;
      if (o > 0) sum += values[o] * static_cast<std::uint32_t>(r);
      r = 1;
      o = n;
    } else {
      // A larger value after one letter of the 1-type: IV, IX, XL, XC, CD, CM.
      if (r > 1 || o % 2 == 0 || o - n > 2) return 0;
      sum += values[n] - values[o];
      o += 1;
      r = 0;
    }
  }
  if (!valid_run(o, r)) return 0;
  return o == 0 ? sum : sum + values[o] * static_cast<std::uint32_t>(r);
}
