// Pending reading marks of the Slovenian checker: "nebi", a preposition before a stressed
// pronoun, the preposition a place name wants, capitalised "odstavek" after an ordinal, and
// the legislative-style words. The place-preposition marks are reported here as well, with
// the right preposition as suggestion, when the word pass reaches them.
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/orthography/rules/place_prepositions.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/block_view.hpp"

namespace {

using Pos = PartOfSpeech;

using D = PrPodatkiBesedila;

// A reading's code is cut to its low 24 bits before it is tested for zero or passed to the
// lexicon, so a value with bits set only above them counts as zero.
constexpr std::uint32_t code_mask = 0xFFFFFFu;
constexpr std::uint32_t meaning_marker = 42;  // '*' in the first of the lexeme's code lists

// Offset 0 stands for "no analysis", and a segment number outside the sentence table is mapped to
// the same 0, so callers have one null check for both cases.
const char* segment_analysis(const D& a, int segment) {
  const int offset = segment >= 0 && segment < a.sentence_count
                         ? a.sentence(D::sentence_analysis)[at(segment)]
                         : 0;
  return offset != 0 ? a.String(offset) : nullptr;
}

// The node after the group that starts at `node`, past one separator character.
const char* next_node(const char* node) {
  // In "(*PRE:{[0]};[1]),(-SAM:[2])" the first group is 16 characters long, node[16] is the comma
  // and the result points at "(-SAM".
  const int length = TagGroupLength(node, 0);
  // Both terminator tests are needed before stepping on: they keep node + length + 1 from pointing
  // beyond the end of the string.
  if (length <= 0 || node[length - 1] == '\0' || node[length] == '\0') return nullptr;
  const char* next = node + length + 1;
  // A group that is the last child of its parent has no opening bracket after the separator
  // position, so it yields null rather than a node from another level.
  return *next == '(' ? next : nullptr;
}

// A personal (or reflexive personal, letter 10 'o') pronoun, full form, noun-like, accusative.
bool stressed_accusative_pronoun(MsdView m) {
  return (m.is(Pos::pronoun, 'o') || (m.is(Pos::pronoun, 'p') && m.letter(10) == 'o')) &&
         m.grammatical_case() == Case::accusative && m.clitic() == 'n' && m.pronoun_use() == 's';
}

// What a preposition's user wrote, and so which descriptions the place noun is read for.
enum class PlaceGroup { none, v_iz, na_z };

// `want` is 0 for no evidence, 1 for the plain counterpart ("na" for "v", "v" for "na") and 2 for
// "za" or "izza". `common` picks the error kind in the caller, and `passes` stays false until
// `want` is set and no description rules the change out.
struct PlaceVerdict {
  bool passes = false;
  bool common = false;
  int want = 0;
};

bool one_of_names(const char* name, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (std::strcmp(name, n) == 0) return true;
  }
  return false;
}

// The place descriptions of one noun reading decide whether it wants the other preposition.
PlaceVerdict read_place(PrZbirka0& lex, const PrReading& reading, MsdView m, PlaceGroup group) {
  PlaceVerdict v;
  if (!m.is(Pos::noun)) return v;
  const char type = m.type();
  // strchr also finds the terminating zero, so a noun without a type letter would come out as
  // proper here; the test for '\0' below is what rejects it.
  const bool proper = group == PlaceGroup::v_iz ? std::strchr("aegjknr", type) != nullptr
                                                : std::strchr("aegjkn", type) != nullptr ||
                                                      (type == 'r' && m.gender() != Gender::neuter);
  const bool common = group == PlaceGroup::v_iz && type == 'o';
  if (type == '\0' || (!proper && !common)) return v;
  v.common = common;
  // Cleared by a description saying that the written preposition is right in some sense. It is not
  // set again, so one such sense outweighs evidence from the other codes.
  int allowed = 1;
  const int capacity = group == PlaceGroup::v_iz ? 150 : 50;
  std::array<std::uint32_t, 150> types{};
  std::array<std::uint32_t, 150> meanings{};
  const std::size_t codes = reading.code_count();
  for (std::size_t k = 0; k < codes; ++k) {
    const std::uint32_t code = reading.code(k) & code_mask;
    if (code == 0) break;
    if (common) {
      std::uint32_t flags = 0;
      lex.LexemeInfo(code, nullptr, nullptr, nullptr, &flags, nullptr, nullptr);
      // For a common noun the first code alone chooses `want`, while 0x400 on any code vetoes it.
      // With 0x800 on the first code and 0x400 on the third, the result is want 1 but passes
      // false.
      if (k == 0) {
        if ((flags & 0x800) != 0)
          v.want = 1;
        else if ((flags & 0x1000) != 0)
          v.want = 2;
      }
      if ((flags & 0x400) != 0) allowed = 0;
      continue;
    }
    // The count is clamped to the capacity passed in, so the loop stays within the entries asked
    // for, 50 or 150, even if the lexicon returns a larger total.
    const int n =
        std::min(lex.LexemeCodeLists(code, types.data(), meanings.data(), capacity), capacity);
    for (int q = 0; q < n; ++q) {
      if (types[at(q)] != meaning_marker) continue;
      const char* name = lex.MeaningName(meanings[at(q)]);
      if (name == nullptr) continue;
      // The names mirror each other between the groups: "na (kam)" is evidence against a written
      // "v" or "iz" but confirms a written "na" or "z", and "v (mestu)" works the other way round.
      // The comparison is exact, including the suffix after the percent sign.
      if (group == PlaceGroup::v_iz) {
        if (one_of_names(name, {"na (kam)%a{0:0:0}"}))
          v.want = 1;
        else if (one_of_names(name, {"za (kraj)%a{0:0:0}", "izza (kraj)%a{0:0:0}"}))
          v.want = 2;
        else if (one_of_names(name, {"v (mestu)%j{0:0:0}"}))
          allowed = 0;
        else
          continue;
      } else {
        if (one_of_names(name, {"v (mestu)%j{0:0:0}"}))
          v.want = 1;
        else if (one_of_names(name, {"za (kraj)%j{0:0:0}"}))
          v.want = 2;
        else if (one_of_names(name, {"na (kam)%a{0:0:0}", "na (kam - mesto)%a{0:0:0}"}))
          allowed = 0;
        else
          continue;
      }
      // The first recognised name settles this code, and unrecognised ones are passed over by the
      // `continue` above. The outer loop goes on, so a later code can still replace `want` or
      // clear `allowed`.
      break;
    }
  }
  v.passes = v.want != 0 && allowed == 1;
  return v;
}

// Zero codes are skipped, so a reading with entry 0 does not match a checker entry that is itself
// 0.
bool entry_is(std::int32_t entry, std::initializer_list<std::int32_t> codes) {
  for (const std::int32_t c : codes) {
    if (c != 0 && c == entry) return true;
  }
  return false;
}

}  // namespace

// With "(*PRE:{[0]};[1]),(-SAM:[2],...,[7])", token 0 matches as the node's own preposition
// whatever `entry` is. Token 3 matches if token 0 has a reading with `entry`, because 2 < 3 < 7.
// Tokens 2 and 7 do not, as both bounds are strict.
int InPrepositionList(const PrPodatkiBesedila& a, int segment, int token, std::int32_t entry) {
  const char* analysis = segment_analysis(a, segment);
  if (analysis == nullptr) return 0;
  const D& d = a;
  for (const char* hit = std::strstr(analysis, "(*PRE:{"); hit != nullptr;) {
    const char* open = std::strchr(hit, '[');
    if (open == nullptr) return 0;
    const int n = std::atoi(open + 1);
    if (n == token) return 1;
    // The number comes from the parse text, so it is checked against the token table before it is
    // used as an index. A node that starts after `token` cannot have it in its list.
    if (n < token && n >= 0 && n < d.token_count) {
      const int first = d.token(D::token_first_reading)[at(n)];
      const int count = d.token(D::token_reading_count)[at(n)];
      bool governs = false;
      for (int r = first; r < first + count && r < d.reading_count; ++r)
        governs = governs || d.readings()[at(r)].entry == entry;
      if (const char* next = governs ? next_node(hit) : nullptr) {
        // At most 100 references are kept, so in a longer list the hundredth becomes the upper
        // bound.
        std::array<int, 100> references{};
        const int k = std::min(ParseTagNumbers(next, references.data(), 100, 0, nullptr), 100);
        if (k >= 1 && references[0] < token && token < references[at(k - 1)]) return 1;
      }
    }
    // The search resumes just after the bracket, not after the whole node, so nested PRE nodes are
    // visited too.
    hit = std::strstr(open + 1, "(*PRE:{");
  }
  return 0;
}

// Writes marks into the reading states and records no findings; ReportPlacePreposition later turns
// the place marks into findings. The four loops depend on their order: apart from the "nebi" case
// they take only readings whose state is still 0, so an earlier mark keeps its reading.
int PlacePrepositions::MarkPendingErrors(const PassScope& pass) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;
  const int segment = pass.segment;

  if (block.analysed == nullptr || block.text == nullptr || c.collection == nullptr) return 0;
  BlockView v(c, block);
  const D& a = v.data();
  PrZbirka0& lex = *c.collection;
  const char* analysis = segment_analysis(a, segment);
  // Only an analysis starting with '*' is used as a tree by the pronoun check; otherwise that
  // check falls back to the readings of the following token.
  const char* parse = analysis != nullptr && analysis[0] == '*' ? analysis : nullptr;
  const int n = v.tokens();
  const auto readings_of = [&](int t) {
    return std::pair{v.first_reading(t), v.first_reading(t) + v.reading_count(t)};
  };

  // "nebi" and a preposition before a stressed pronoun ("na mene" for "name").
  for (int i = 0; i < c.tokenCount; ++i) {
    // `i` counts from the segment's first token and is what WordIs expects, while `t` is the
    // absolute index that the BlockView calls take. Mixing them up goes unnoticed in a segment
    // that starts at token 0.
    const int t = c.firstToken + i;
    const auto [begin, end] = readings_of(t);
    for (int r = begin; r < end; ++r) {
      const PrReading& reading = v.reading(r);
      const char* m = v.msd(r);
      // The marks the pair pass leaves on a noun ("Tega nebi": no agreement, no preposition)
      // only say that "nebi" is no form of "nebo" here.
      const bool noun_mark =
          v.state(r) == 0 || v.has_state(r, ErrorKind::samostojen_mestnik_ali_orodnik) ||
          v.has_state(r, ErrorKind::neujemanje_s_pridevnikom) ||
          v.has_state(r, ErrorKind::neujemanje_s_predlogom);
      if (noun_mark && entry_is(reading.entry, {c.entryNebo}) &&
          c.WordIs(i, "nebi", block.text, a)) {
        v.set_state(r, ErrorKind::morda_napacen_nebi);
        continue;
      }
      const char letter = MsdView(m).class_letter();
      // The preposition must be an unmarked single-token reading with a following token in the
      // segment. The '\0' test has to come before strchr, which would otherwise accept a missing
      // letter.
      if (v.state(r) != 0 || letter == '\0' || std::strchr("-abc", letter) == nullptr ||
          v.span(r) != 1 || i + 1 >= c.tokenCount ||
          !entry_is(reading.entry, {c.entryPodT, c.entryZaT, c.entryPredT, c.entryObT, c.entryCezT,
                                    c.entryMedT, c.entryMedDT, c.entryMedMT, c.entryNadT,
                                    c.entryPoT, c.entrySkoziT, c.entryVt, c.entryNaT})) {
        continue;
      }
      bool pronoun = false;
      const auto [pb, pe] = readings_of(t + 1);
      for (int q = pb; q < pe && !pronoun; ++q)
        pronoun = v.state(q) == 0 && stressed_accusative_pronoun(v.msd(q));
      if (!pronoun) continue;
      // Two tokens with the same start position shift the check by one: the tree is searched for
      // the second token's reference, and one more token must follow.
      const bool same_start = v.start(t) == v.start(t + 1);
      bool coordinated = false;
      if (t + 2 < n && !(same_start && t + 3 >= n)) {
        if (parse != nullptr) {
          const int referenced = same_start ? t + 1 : t;
          const std::string reference = "[" + std::to_string(referenced) + "]";
          const char* found = std::strstr(parse + 1, reference.c_str());
          const char* pre = found != nullptr ? FindTagBackwards(found, parse + 1, "PRE") : nullptr;
          const char* next = pre != nullptr ? next_node(pre) : nullptr;
          // The first node holding the reference is traced back to its PRE group, and the node
          // after that group must contain the VEZn tag. If any step finds nothing, the pronoun
          // counts as uncoordinated and the preposition is marked.
          coordinated =
              next != nullptr && FindTagInGroup(next, "VEZn", "SFR", nullptr, nullptr) != 0;
        } else {
          const auto [cb, ce] = readings_of(t + 2);
          for (int q = cb; q < ce; ++q) {
            coordinated =
                coordinated || (v.state(q) == 0 && MsdView(v.msd(q)).is(Pos::conjunction, 'n'));
          }
        }
      }
      if (!coordinated) v.set_state(r, ErrorKind::morda_manjka_navezna_oblika_zaimka);
    }
  }

  // The preposition a place name wants: "na Bledu", "v Ljubljani", "za Bežigradom".
  for (int i = 0; c.tokenCount >= 2 && i + 1 < c.tokenCount; ++i) {
    const int t = c.firstToken + i;
    const auto [begin, end] = readings_of(t);
    for (int r = begin; r < end; ++r) {
      const std::int32_t e = v.reading(r).entry;
      // The group follows from the preposition as written, and it decides which descriptions
      // read_place takes as evidence and which as a veto.
      const PlaceGroup group = entry_is(e, {c.entryVm, c.entryVt, c.entryIzR}) ? PlaceGroup::v_iz
                               : entry_is(e, {c.entryNaM, c.entryNaT, c.entryZR})
                                   ? PlaceGroup::na_z
                                   : PlaceGroup::none;
      if (v.state(r) != 0 || group == PlaceGroup::none) continue;
      // A preposition that belongs to a parsed PRE list is left alone, and so is the one that
      // opens such a node.
      if (analysis != nullptr && InPrepositionList(a, segment, t, e) != 0) continue;
      int free_count = 0;
      bool all_adjectives = true;
      const auto [ab, ae] = readings_of(t + 1);
      for (int q = ab; q < ae; ++q) {
        if (v.state(q) != 0) continue;
        ++free_count;
        all_adjectives = all_adjectives && MsdView(v.msd(q)).is(Pos::adjective);
      }
      // If the next token has unmarked readings and all are adjectives, the noun is expected one
      // token later: for "v", adjective, noun, j is i + 2. A single non-adjective reading keeps j
      // at i + 1.
      const int j = i + 1 + (free_count > 0 && all_adjectives ? 1 : 0);
      if (j >= c.tokenCount || !v.has_readings(c.firstToken + j)) continue;
      // Each unmarked reading of the noun has to pass, so one reading that suits the written
      // preposition blocks the mark. The kind of mark is then taken from the last reading tested.
      PlaceVerdict last;
      int tested = 0;
      bool all_pass = true;
      const auto [nb, ne] = readings_of(c.firstToken + j);
      for (int q = nb; q < ne && all_pass; ++q) {
        if (v.state(q) != 0) continue;
        ++tested;
        last = read_place(lex, v.reading(q), v.msd(q), group);
        all_pass = last.passes;
      }
      if (tested == 0 || !all_pass) continue;
      // The common-noun case comes first, so `want` 2 leads to the "za" mark for proper names
      // only. That mark is not an ErrorKind and is therefore assigned to the state directly.
      if (group == PlaceGroup::v_iz && last.common)
        v.set_state(r, ErrorKind::morda_napacen_predlog);
      else if (last.want == 2)
        v.state(r) = place_wants_za;
      else
        v.set_state(r, ErrorKind::napacen_predlog_pri_lastnem_imenu);
    }
  }

  // "5. Odstavek": the capital is wrong after the ordinal.
  for (int i = 0; i < c.tokenCount; ++i) {
    const int t = c.firstToken + i;
    if (!v.has_readings(t)) continue;
    const int first = v.first_reading(t);
    // The word after the ordinal is found by stepping over the span of the ordinal's first
    // reading, and only first readings are compared on both sides.
    const int next = t + v.span(first);
    if (i + v.span(first) >= c.tokenCount || !v.has_readings(next)) continue;
    const MsdView m = v.msd(first);
    const int after = v.first_reading(next);
    if (m.is(Pos::numeral, 'v') && entry_is(v.reading(after).entry, {c.entryOdstavek}) &&
        v.state(after) == 0 && IsCapitalised(v.text_at(next), v.length(next)) != 0) {
      v.set_state(after, ErrorKind::najbrz_odvecna_velika_zacetnica);
    }
  }

  // Legislative style: passive participles, "oziroma", dates, "5. odstavek".
  for (int i = 0; i < c.tokenCount; ++i) {
    const int t = c.firstToken + i;
    const auto [begin, end] = readings_of(t);
    for (int r = begin; r < end; ++r) {
      if (v.state(r) != 0) continue;
      const MsdView m = v.msd(r);
      const char letter = m.class_letter();
      const int span = v.span(r);
      // The conditions below are tried in turn and a later match replaces an earlier one, so their
      // order is a priority with the last one strongest.
      std::optional<ErrorKind> mark;
      if (m.is(Pos::verb) && m.tense() == 'p' && letter != 'n')
        mark = ErrorKind::nomotehnika_prihodnjik_je_odsvetovan;
      if (entry_is(v.reading(r).entry, {c.entryOziroma, c.entryOz}) && letter != 'n')
        mark = ErrorKind::nomotehnika_oziroma;
      if (m.is(Pos::abbreviation, 'd') && span > 1)
        mark = ErrorKind::nomotehnika_mesec_v_datumu_s_stevilko;
      if (i + span < c.tokenCount && v.has_readings(t + span) && m.is(Pos::numeral, 'v') &&
          m.notation() == 'a' &&
          entry_is(v.reading(v.first_reading(t + span)).entry, {c.entryOdstavek})) {
        mark = ErrorKind::nomotehnika_odstavek_s_stevilko;
      }
      if (mark) v.set_state(r, *mark);
    }
  }
  return 0;
}

// Returns 0 when the mark belongs to another rule or the block has no analysis. Otherwise it
// returns 1, even where it decides to record nothing.
int PlacePrepositions::ReportPlacePreposition(const PassScope& pass, const PendingWord& word) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;

  const int m = word.kind;
  const bool wrong_for_name = word.is(ErrorKind::napacen_predlog_pri_lastnem_imenu);
  if ((!wrong_for_name && !word.is(ErrorKind::morda_napacen_predlog) && m != place_wants_za) ||
      block.analysed == nullptr)
    return 0;
  const BlockView v(c, block);
  const D& a = v.data();
  const int t = c.firstToken + word.index;
  // The pending word's reading number is checked against the token's current reading count, since
  // it is used as an index right below.
  if (!v.has_readings(t) || word.reading >= v.reading_count(t)) return 1;
  const PrReading& r = v.reading(v.first_reading(t) + word.reading);
  const std::int32_t e = r.entry;
  const int span = v.span(v.first_reading(t) + word.reading);
  const auto is = [&](int k, const char* w) { return c.WordIs(k, w, block.text, a); };

  if (m == place_wants_za) {
    if (entry_is(e, {c.entryNaT, c.entryVt})) {
      c.Record(block, {ErrorKind::napacen_predlog_pri_lastnem_imenu, 6, t, span,
                       ErrorChangeType::replace, "za"});
    } else if (entry_is(e, {c.entryNaM, c.entryVm})) {
      // After a locative "v" or "na" the noun's ending must change along with the preposition, so
      // the replacement covers both words and exists for this one form. "Živim v Kopru" with the
      // same mark gets no finding.
      if (v.exists(t + 1) && is(word.index + 1, "Be&zcaron;igradu")) {
        c.Record(block, {ErrorKind::napacen_predlog_pri_lastnem_imenu, 6, t, span + 1,
                         ErrorChangeType::replace, "za Be&zcaron;igradom"});
      }
    } else if (entry_is(e, {c.entryZR, c.entryIzR})) {
      c.Record(block, {ErrorKind::napacen_predlog_pri_lastnem_imenu, 6, t, span,
                       ErrorChangeType::replace, "izza"});
    } else {
      c.Record(block, {ErrorKind::napacen_predlog_pri_lastnem_imenu, 4, t, span,
                       ErrorChangeType::none, nullptr});
    }
    return 1;
  }

  const char* suggestion = nullptr;
  // "iz" becomes "s" before a voiceless sound and "z" otherwise: "iz pošte" gives "s", "iz banke"
  // gives "z". With no following token the result is "z".
  if (entry_is(e, {c.entryVm, c.entryVt}))
    suggestion = "na";
  else if (entry_is(e, {c.entryNaM, c.entryNaT}))
    suggestion = "v";
  else if (entry_is(e, {c.entryZR}))
    suggestion = "iz";
  else if (entry_is(e, {c.entryIzR}))
    suggestion = v.exists(t + 1) && IsVoiceless(v.text_at(t + 1)) != 0 ? "s" : "z";
  if (suggestion == nullptr) {
    c.Record(block, {word.error_kind(), 4, t, span, ErrorChangeType::none, nullptr});
    return 1;
  }
  // "napad na Ljubljano", "razgled na Bled": the attack or view goes onto the place.
  if (wrong_for_name && std::strcmp(suggestion, "v") == 0 && word.index > 0) {
    for (const char* w : {"napad", "napada", "napadu", "napadom", "desant", "desanta", "desantu",
                          "desantom", "razgled", "razgleda", "razgledu", "razgledom"}) {
      if (is(word.index - 1, w)) return 1;
    }
  }
  c.Record(block, {word.error_kind(), 6, t, span, ErrorChangeType::replace, suggestion});
  return 1;
}
