// The segment marking pass: words the lexicon names as replaceable, missing commas before
// subordinating words, spacing in dates, the weekday and date families and the comma around
// an inserted "prosim". Most rules leave a pending kind for the word pass.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/index.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/block_view.hpp"
#include "engine/orthography/rules/dates.hpp"
#include "engine/orthography/rules/place_prepositions.hpp"
#include "engine/orthography/rules/segment_marks.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

using Pos = PartOfSpeech;

using D = PrPodatkiBesedila;

bool is_ascii_capital(std::string_view word) {
  if (word.empty()) return false;
  // A letter written as an entity is judged by the character after '&': "&Scaron;" counts as a
  // capital, "&scaron;" does not.
  const char first = word[0] == '&' && word.size() > 1 ? word[1] : word[0];
  return first >= 'A' && first <= 'Z';
}

// The token numbers referenced by the segment's parse nodes, the "VPR" nodes left out.
std::vector<int> star_references(const char* analysis) {
  std::vector<int> list;
  // The search starts two characters in, so a shorter string must be turned away first.
  if (analysis == nullptr || std::strlen(analysis) < 2) return list;
  std::vector<int> buffer(PrPravopisnik1::reference_capacity);
  for (const char* hit = std::strstr(analysis + 2, "(*"); hit != nullptr;
       hit = std::strstr(hit + 1, "(*")) {
    if (std::strncmp(hit + 2, "VPR", 3) == 0) continue;
    const int room = PrPravopisnik1::reference_capacity - static_cast<int>(list.size());
    if (room <= 0) break;
    const int n = ParseTagNumbers(hit, buffer.data(), room, 0, nullptr);
    // The count returned is clipped to the room offered, so the copy stays within what the buffer
    // could receive.
    for (int k = 0; k < std::min(n, room); ++k) list.push_back(buffer[at(k)]);
  }
  return list;
}

// Whether a "(*PRE:{" node of the analysis has token t as its first reference.
bool listed_preposition(const char* analysis, int t) {
  if (analysis == nullptr) return false;
  for (const char* hit = std::strstr(analysis, "(*PRE:{"); hit != nullptr;
       hit = std::strstr(hit + 1, "(*PRE:{")) {
    const char* open = std::strchr(hit, '[');
    if (open != nullptr && std::atoi(open + 1) == t) return true;
  }
  return false;
}

// Marks words that no parse node refers to. Flags in the meaning's name decide first; the entry's
// own warning class is asked only when the name has no readable flags.
void mark_replaceable_words(BlockView& v, PrZbirka0& lex, const char* analysis) {
  PrPravopisnik1& c = v.checker();
  const std::vector<int> referenced = star_references(analysis);
  for (int i = 0; i < c.tokenCount; ++i) {
    const int t = c.firstToken + i;
    if (std::find(referenced.begin(), referenced.end(), t) != referenced.end()) continue;
    for (int r = v.first_reading(t); r < v.first_reading(t) + v.reading_count(t); ++r) {
      if (v.state(r) != 0) continue;
      const MsdView msd = v.msd(r);
      const char letter = msd.class_letter();
      // strchr also finds the terminator, so a missing class letter has to be ruled out before the
      // list is searched.
      if (letter == '\0' || std::strchr("-Mabc", letter) == nullptr) continue;
      // The low 24 bits hold the meaning's number; with 0 there is no name to read and the entry's
      // class decides.
      const std::uint32_t meaning = v.reading(r).codes[0] & 0xFFFFFFu;
      if (const int kind = meaning != 0 ? MeaningWarningKind(lex.MeaningName(meaning)) : -1;
          kind >= 0) {
        // Kind 0 means flags were read but none asks for a warning: the reading stays unmarked and
        // its entry's class is not consulted.
        if (kind == KindNumber(ErrorKind::nadomestljiva_morda_odsvetovana_uporaba_besede) ||
            (kind != 0 && !(msd.is(Pos::preposition) && listed_preposition(analysis, t))))
          v.set_state(r, static_cast<ErrorKind>(kind));
        continue;
      }
      static constexpr ErrorKind warning_kinds[] = {
          ErrorKind::nadomestljiva_morda_sumljiva_beseda,
          ErrorKind::nadomestljiva_morda_nepriporocljiva_beseda,
          ErrorKind::nadomestljiva_morda_zatipkana_beseda};
      // Classes 1 to 3 index the table from 0, so class 2 gives the second kind; other values
      // leave no mark.
      const int warning = lex.EntrySubclass(v.reading(r).entry);
      if (warning >= 1 && warning <= 3) v.set_state(r, warning_kinds[warning - 1]);
    }
  }
}

// Whether word i of the segment cannot take a comma before it.
bool no_comma_place(const BlockView& v, const CheckBlock& block, int segment, int i) {
  const PrPravopisnik1& c = v.checker();
  const D& a = v.data();
  const int t = c.firstToken + i;
  const auto is = [&](int k, const char* w) { return c.WordIs(k, w, block.text, a); };
  // The block's first word has nothing before it. Leaving here also keeps the reads of token t - 1
  // below, and in the caller, inside the block.
  if (i == 0 && c.firstToken == 0) return true;
  if (i == 0 && segment == c.sentenceFirstSegment && !is(-1, "!)")) return true;
  // A symbol before the word leaves no room for a comma, except a closing parenthesis followed by
  // a word without a capital.
  if (v.symbol(t - 1) && !(v.text(t - 1) == ")" && t >= 3 && !is_ascii_capital(v.text(t))))
    return true;
  // For the segment's first word, index -1 is the last token of the text before the segment.
  if (i == 0) {
    for (const char* w : {"prav", "ravno", "zato", "saj", "ter", "da", "a"}) {
      if (is(-1, w)) return true;
    }
  }
  if (t >= 2) {
    static constexpr const char* pairs[][2] = {{"in", "sicer"},
                                               {"in", "to"},
                                               {"&scaron;e", "posebej"},
                                               {"&scaron;e", "posebno"},
                                               {"v", "resnici"}};
    for (const auto& pair : pairs) {
      // In "in sicer ker" the test at "ker" finds "in" two back and "sicer" one back, so no comma
      // goes between "sicer" and "ker". The words may lie before the segment; t >= 2 keeps them in
      // the block.
      if (is(i - 2, pair[0]) && is(i - 1, pair[1])) return true;
    }
  }
  if (i == 0 && is_ascii_capital(v.text(t)) && !v.text(t - 1).empty() &&
      v.text(t - 1).back() == '.')
    return true;
  // One reading of the previous word as a conjunction, or as a particle not of type 'p', is enough
  // to rule the comma out. A reading marked for a missing capital still counts, since that mark
  // says nothing against its word class.
  for (int r = v.first_reading(t - 1); r < v.first_reading(t - 1) + v.reading_count(t - 1); ++r) {
    const MsdView m = v.msd(r);
    if ((v.state(r) == 0 ||
         v.has_state(r, ErrorKind::najbrz_manjka_velika_zacetnica_na_zaceku_odstavka)) &&
        (m.is(Pos::conjunction) || (m.is(Pos::particle) && m.type() != 'p')))
      return true;
  }
  return false;
}

void mark_subordinate_commas(BlockView& v, const CheckBlock& block, int segment) {
  PrPravopisnik1& c = v.checker();
  const SegmentWords words(c, block);
  for (int i = 0; i < c.tokenCount; ++i) {
    const int t = c.firstToken + i;
    // no_comma_place must come first: once it has let a word through, t is at least 1 and token t
    // - 1 can be read.
    if (no_comma_place(v, block, segment, i) || words.degree_kar(t) ||
        InsideCompoundConjunction(words, i))
      continue;
    // Settled once, before the readings are walked, because marking the preposition below changes
    // its state. If it were asked again for a second pronoun reading of the same word, the
    // preposition would no longer count and the pronoun would be marked as well.
    bool after_preposition = false;
    for (int r = v.first_reading(t - 1); r < v.first_reading(t - 1) + v.reading_count(t - 1); ++r) {
      if ((v.state(r) == 0 ||
           v.has_state(r, ErrorKind::najbrz_manjka_velika_zacetnica_na_zaceku_odstavka)) &&
          MsdView(v.msd(r)).is(Pos::preposition))
        after_preposition = true;
    }
    for (int r = v.first_reading(t); r < v.first_reading(t) + v.reading_count(t); ++r) {
      // Readings that mark_replaceable_words has marked as colloquial or archaic are still
      // considered here, and a comma mark replaces that earlier mark.
      if (v.state(r) != 0 && !v.has_state(r, ErrorKind::nadomestljiva_morda_pogovorna_beseda) &&
          !v.has_state(r, ErrorKind::nadomestljiva_morda_starinska_beseda))
        continue;
      const MsdView m = v.msd(r);
      if (m.is(Pos::particle) && m.comma_before() == 'd') {
        v.set_state(r, ErrorKind::mogoce_manjka_vejica);
      } else if (m.is(Pos::conjunction) && m.comma_before() == 'd') {
        if (m.class_letter() == 'n') {
          // With class letter 'n' the finding is recorded at once, and the reading's state stays
          // as it was.
          c.Record(block, {ErrorKind::mogoce_manjka_vejica, 4, t, 1, ErrorChangeType::comma_before,
                           nullptr});
        } else {
          v.set_state(r, ErrorKind::mogoce_manjka_vejica);
        }
      } else if (m.is(Pos::pronoun, 'z') && m.grammatical_case() != Case::genitive) {
        if (!after_preposition) {
          v.set_state(r, ErrorKind::mogoce_manjka_vejica);
          continue;
        }
        // The comma goes before the preposition that governs the pronoun.
        if (t < 3 || v.symbol(t - 2)) continue;
        bool joined = false;
        for (int q = v.first_reading(t - 2); q < v.first_reading(t - 2) + v.reading_count(t - 2);
             ++q) {
          const MsdView mq = v.msd(q);
          if (v.state(q) == 0 && (mq.is(Pos::particle) || mq.is(Pos::conjunction))) joined = true;
        }
        // A conjunction or particle before the preposition, as in "in v kateri", already joins the
        // clause, so no comma is asked for.
        if (joined) continue;
        for (int q = v.first_reading(t - 1); q < v.first_reading(t - 1) + v.reading_count(t - 1);
             ++q) {
          if (v.state(q) == 0 && MsdView(v.msd(q)).is(Pos::preposition))
            v.set_state(q, ErrorKind::mogoce_manjka_vejica);
        }
      }
    }
  }
}

void mark_date_spacing(BlockView& v) {
  const PrPravopisnik1& c = v.checker();
  for (int i = 0; i < c.tokenCount; ++i) {
    const int t = c.firstToken + i;
    for (int r = v.first_reading(t); r < v.first_reading(t) + v.reading_count(t); ++r) {
      if ((v.state(r) != 0 && !v.has_state(r, ErrorKind::nomotehnika_mesec_v_datumu_s_stevilko)) ||
          !MsdView(v.msd(r)).is(Pos::abbreviation, 'd'))
        continue;
      const int n = v.span(r);
      // A date covering at most two tokens with a '.' inside the first is taken as written without
      // spaces. Other dates of two or more tokens are searched for a plain space.
      if (n <= 2 && v.text(t).find('.') != std::string_view::npos) {
        v.set_state(r, ErrorKind::manjkajo_presledki_v_datumu);
      } else if (n >= 2 && v.exists(t + n - 1)) {
        // The stretch runs from the first token's start to the last token's end, so it includes
        // whatever stands between them. With starts 10 and 18 and a last length of 4 it is 12
        // bytes long.
        const std::string_view stretch(
            v.text_at(t),
            static_cast<std::size_t>(v.start(t + n - 1) + v.length(t + n - 1) - v.start(t)));
        if (stretch.find(' ') != std::string_view::npos)
          v.set_state(r, ErrorKind::manjka_nedeljivi_presledek_v_datumu);
      }
    }
  }
}

// "prosim" inside a sentence wants commas around it.
void mark_inserted_please(BlockView& v) {
  const PrPravopisnik1& c = v.checker();
  for (int i = 0; i < c.tokenCount; ++i) {
    const int t = c.firstToken + i;
    for (int r = v.first_reading(t); r < v.first_reading(t) + v.reading_count(t); ++r) {
      const MsdView m = v.msd(r);
      // Letter 6 'v': the courtesy particle "prosim".
      if (v.state(r) != 0 || !m.is(Pos::particle, 'c') || m.letter(6) != 'v') continue;
      const int n = v.span(r);
      // An edge of the segment serves as well as a symbol, so a "prosim" that fills the segment is
      // not marked. Both sides must be closed: a comma on one side and a word on the other still
      // gives the mark.
      const bool open_before = i == 0 || v.symbol(t - 1);
      const bool open_after = i + n >= c.tokenCount || v.symbol(t + n);
      if (!(open_before && open_after)) v.set_state(r, ErrorKind::najbrz_manjka_vejica_pri_prosim);
    }
  }
}

}  // namespace

int MeaningWarningKind(const char* name) {
  const char* brace = name != nullptr ? std::strrchr(name, '{') : nullptr;
  // Requiring a hexadecimal digit turns "{}" away, and also the blanks or sign that strtoul would
  // skip.
  if (brace == nullptr || std::isxdigit(static_cast<unsigned char>(brace[1])) == 0) return -1;
  char* end = nullptr;
  const unsigned long f = std::strtoul(brace + 1, &end, 16);
  // The number must run to the end of the name or to a single closing brace. "{0:0:0}" stops at
  // ':' and so carries no flags.
  if (*end != '\0' && !(*end == '}' && end[1] == '\0')) return -1;
  // The order is the priority, not the size of the flag. 0x22 holds 0x20 and 0x2, and 0x20 comes
  // first, so the kind is 27; 0x42 gives 28, as 0x2 comes before 0x40.
  static constexpr std::pair<unsigned long, ErrorKind> flags[] = {
      {0x1, ErrorKind::nadomestljiva_morda_odsvetovana_uporaba_besede},
      {0x20, ErrorKind::nadomestljiva_morda_vulgarna_beseda},
      {0x2, ErrorKind::nadomestljiva_morda_pogovorna_beseda},
      {0x40, ErrorKind::nadomestljiva_morda_starinska_beseda},
      {0x8000, ErrorKind::nadomestljiva_morda_tujkasta_beseda},
      {0x400000, ErrorKind::nadomestljiva_morda_ne_najboljsa_beseda},
  };
  for (const auto& [flag, kind] : flags) {
    if ((f & flag) != 0) return KindNumber(kind);
  }
  return 0;
}

int SegmentMarks::CheckDates(const PassScope& pass) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;
  const int segment = pass.segment;

  if (block.analysed == nullptr || block.text == nullptr || c.collection == nullptr) return 0;
  BlockView v(c, block);
  const D& a = *block.analysed;
  const int offset = segment >= 0 && segment < a.sentence_count
                         ? a.sentence(D::sentence_analysis)[at(segment)]
                         : 0;
  // Offset 0 stands for no analysis, and a string that does not open with '*' is treated the same
  // way; every word then counts as unreferenced.
  const char* analysis = offset != 0 && a.String(offset)[0] == '*' ? a.String(offset) : nullptr;

  // The order matters because the passes share the readings' states. This one marks only readings
  // still at 0, so it has to run before the comma pass, which can write over two of its kinds.
  mark_replaceable_words(v, *c.collection, analysis);
  PlacePrepositions::MarkPendingErrors(pass);
  mark_subordinate_commas(v, block, segment);
  mark_date_spacing(v);
  CheckWeekdayDates(v, block, segment);
  CheckRelativeDays(v, block);
  // Takes only readings still at 0, so a mark left by an earlier pass is kept.
  mark_inserted_please(v);
  return 0;
}
