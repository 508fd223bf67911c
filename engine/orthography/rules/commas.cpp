/*
 * Decides where a comma is missing and where one is superfluous, working on words counted from the
 * segment's start and on tokens counted through the whole text. CommaLetterKind judges one reading
 * and only answers with a kind number, or 0 for no finding; ReportWord takes a word with a pending
 * kind, applies the exceptions again and records the finding, sometimes at an earlier word or
 * under another kind. Both rely on the same tests for compound conjunctions, preceding
 * conjunctions and commas already present, so a change to one of these helpers affects both
 * stages. ReportConjunctionCommas works separately, on commas standing inside a compound
 * conjunction.
 */
#include "engine/orthography/rules/commas.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/error_list.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

using Pos = PartOfSpeech;

constexpr int missing_comma = KindNumber(ErrorKind::mogoce_manjka_vejica);

using D = PrPodatkiBesedila;

bool word_in(const SegmentWords& w, int k, std::initializer_list<const char*> words) {
  return std::ranges::any_of(words, [&](const char* s) { return w.is(k, s); });
}

// The segment's analysis string starts with '*' for a full parse; offset 0 means that there is no
// string to look at.
bool full_parse(const SegmentWords& w, int segment) {
  const int offset = w.data().sentence(D::sentence_analysis)[static_cast<std::size_t>(segment)];
  return offset != 0 && w.data().String(offset)[0] == '*';
}

bool verb_pv(MsdView m) { return m.is(Pos::verb) && one_of(m.verb_form(), "pv"); }

// Whether word k, a conjunction, takes no comma for what stands before it: it follows one that
// takes the comma for both ("saj da", "ker če") or one joining two clauses of the same kind
// ("ko ga spremenite ali če ..."), or it is "sicer" inside its clause, after an auxiliary or a
// clitic ("ker bo sicer vrnjena").
bool after_conjunction(const SegmentWords& w, int k) {
  // Only the first token of the text has nothing before it. For word 0 of a later segment, k - 1
  // is the last token of the segment before, and that is meant to be looked at.
  if (w.token(k) == 0) return false;
  if (word_in(w, k - 1, {"saj", "ker", "kajti", "da", "a", "ampak", "in", "ali", "oziroma", "ter"}))
    return true;
  return w.is(k, "sicer") && word_in(w, k - 1,
                                     {"bo", "bi", "je", "se", "so", "sem", "smo", "ste", "bodo",
                                      "bomo", "boste", "bom", "si"});
}

// Whether a 'k' conjunction at word k needs no comma of its own: it continues a phrase
// that already has one or opens with words that take none.
bool comma_needless(const SegmentWords& w, int k, int segment) {
  const PrPravopisnik1& c = w.checker();
  const int t = w.token(k);
  // The bound comes first because the marks array has a fixed size; a segment beyond it counts as
  // unmarked.
  if (segment < PrPravopisnik1::list_mark_segments &&
      c.listSegmentMarks[static_cast<std::size_t>(segment)] != 0) {
    return true;
  }
  // The tests look back two or three tokens, so each is guarded by the token index, not by k: the
  // words before may belong to the previous segment.
  if (t > 1) {
    static constexpr const char* pairs[][2] = {{"in", "sicer"}, {"in", "to"},  {"ali", "pa"},
                                               {"in", "tudi"},  {"kot", "pa"}, {"!,", "tudi"}};
    for (const auto& p : pairs) {
      if (w.is(k - 2, p[0]) && w.is(k - 1, p[1])) return true;
    }
    if (w.is(k - 2, "!S") && w.is(k - 1, "tem") && w.is(k, "ko")) return true;
  }
  if (t > 2 && w.is(k - 3, "!&Zcaron;e") && w.is(k - 2, "s") && w.is(k - 1, "tem") && w.is(k, "ko"))
    return true;
  // After a preposition "kako" belongs to the phrase ("v kako"), so it opens no clause.
  if (t > 0 && w.is(k, "kako") &&
      word_in(w, k - 1, {"v", "na", "pred", "po", "s", "iz", "za", "ob"}))
    return true;
  if (t > 0) {
    if (after_conjunction(w, k)) return true;
    // "pa" counts here only as the first word of the segment; further in, it doesn't excuse the
    // comma.
    if (w.is(k - 1, "pa") && k == 1) return true;
    if (word_in(w, k - 1, {"kdo", "kaj"}) && w.is(k, "da")) return true;
    // The mark must touch the word, its end being the word's start, as an opening quotation mark
    // does. With a space between them the test fails.
    if (w.start(t - 1) + w.length(t - 1) == w.start(t) &&
        word_in(w, k - 1, {"!\"", "!&quot;", "!&rdquo;", "!&bdquo;", "!&ldquo;"})) {
      return true;
    }
  }
  return false;
}

// A word unit read as a conjunction that closes its clause ("Pridi kadar koli.") opens no
// clause: where the tagger also reads the unit as an adverb, it is that adverb.
bool adverb_unit_closing_clause(const SegmentWords& w, int t) {
  const auto tagged = w.tagged_readings(t);
  for (const PrReading& r : tagged) {
    // A span below 2 is a single word, not a unit. In "Pridi kadar koli." the unit at "kadar"
    // spans 2, so the token looked at next is t + 2, the full stop, and the unit closes the
    // clause.
    if (r.span < 2 || !MsdView(w.checker().MsdOf(r)).is(Pos::adverb)) continue;
    const int after = t + r.span;
    if (!w.exists(after) || w.symbol(after)) return true;
  }
  return false;
}

// Kind 110 when the word and the word before are both only finite verbs (two clauses side by
// side), else kind 6 without a place.
void clause_decision(const PassScope& pass, const SegmentWords& w, int k) {
  const int t = w.token(k);
  // True when each reading still switched on is a verb in form 'p' or 'v'. One other active
  // reading is enough to fail, and so is having no active reading at all, which is why any is
  // kept.
  const auto all_verbs = [&](int u) {
    if (w.names_something(u)) return false;
    bool any = false;
    for (int i = 0; i < w.reading_count(u); ++i) {
      if (w.switched_off(u, i)) continue;
      if (!verb_pv(w.msd(u, i))) return false;
      any = true;
    }
    return any;
  };
  if (all_verbs(t) && t > 0 && w.reading_count(t - 1) > 0 && all_verbs(t - 1)) {
    pass.checker.Record(pass.block, {ErrorKind::najbrz_manjka_vejica_med_stavkoma_brez_veznika, 5,
                                     t, 1, ErrorChangeType::comma_before, nullptr});
  } else {
    pass.checker.Record(pass.block, {ErrorKind::v_stavku_mogoce_manjka_vejica, 5, t, 1,
                                     ErrorChangeType::none, nullptr});
  }
}

// Looks back from word wi for the conjunction that the missing comma belongs to. It examines at
// most two words and never word 0: wi = 2 looks at word 1, wi = 5 at words 4 and 3. Without a
// usable place the finding falls back to clause_decision.
void report_comma_near(const PassScope& pass, const SegmentWords& w, int wi) {
  if (wi < 2) {
    clause_decision(pass, w, wi);
    return;
  }
  int position = -1;
  bool naj = false;
  for (int d = 1; d < std::min(wi, 3) && position < 0; ++d) {
    const int k = wi - d;
    const int t = w.token(k);
    // These words can stand between a conjunction and the rest of its clause, so they neither give
    // the place nor stop the search, though they use up a step.
    if (word_in(w, k, {"namre&ccaron;", "pa", "vendarle"})) continue;
    bool decided = false, all_six = w.reading_count(t) > 0;
    for (int i = 0; i < w.reading_count(t) && !decided; ++i) {
      // Readings that carry the kind 6 state themselves say nothing about the place. If the word
      // has no others, all_six stays true and the search ends without a place.
      if (w.has_state(t, i, ErrorKind::v_stavku_mogoce_manjka_vejica)) continue;
      all_six = false;
      if (const MsdView m = w.msd(t, i); m.is(Pos::conjunction) && m.class_letter() == 'k') {
        decided = true;
        // "naj" doesn't fix the place at once, because a conjunction may stand before it; the
        // search goes one word further back.
        if (w.is(k, "naj"))
          naj = true;
        else
          position = k;
      }
    }
    if (decided) continue;
    if (all_six) {
      clause_decision(pass, w, wi);
      return;
    }
    // An ordinary word before "naj" puts the comma between them: with "naj" at word 4 and this
    // word at 3, position becomes 4.
    if (naj) position = k + 1;
  }
  if (position < 0) {
    if (!naj) {
      clause_decision(pass, w, wi);
      return;
    }
    position = wi - std::min(wi, 3);
  }
  const int t = w.token(position);
  // A punctuation mark already stands there (also when the segment starts with it).
  if (w.symbol(t) || (t > 0 && w.symbol(t - 1)) || InsideCompoundConjunction(w, position)) return;
  pass.checker.Record(pass.block, {ErrorKind::mogoce_manjka_vejica, 6, t, 1,
                                   ErrorChangeType::comma_before, nullptr});
}

// A comma already stands before token t, or before the preposition that governs it
// ("predstav, med katerimi").
bool comma_opens(const SegmentWords& w, const char* text, int t) {
  // The length test keeps out longer symbol tokens that merely begin with a comma.
  const auto comma_at = [&](int u) {
    return u >= 0 && w.symbol(u) && w.length(u) == 1 && text[w.start(u)] == ',';
  };
  if (comma_at(t - 1)) return true;
  if (t < 2 || !comma_at(t - 2)) return false;
  // The tagger's readings: "med" may be left as the noun.
  for (const PrReading& r : w.tagged_readings(t - 1)) {
    if (MsdView(w.checker().MsdOf(r)).is(Pos::preposition)) return true;
  }
  return false;
}

}  // namespace

// True when a comma before word k would split a compound, so no comma is to be reported there. The
// callers ask this for the conjunction itself and, in report_comma_near, for the place found by
// looking back.
bool InsideCompoundConjunction(const SegmentWords& w, int k) {
  static constexpr const char* pairs[][2] = {{"medtem", "ko"},
                                             {"potem", "ko"},
                                             {"namesto", "da"},
                                             {"takoj", "ko"},
                                             {"&scaron;ele", "ko"},
                                             {"vse", "dokler"},
                                             {"razen", "&ccaron;e"},
                                             {"samo", "&ccaron;e"},
                                             {"le", "&ccaron;e"},
                                             {"zlasti", "&ccaron;e"},
                                             {"samo", "ko"},
                                             {"le", "ko"},
                                             {"zlasti", "ko"},
                                             {"predvsem", "ko"},
                                             {"predvsem", "&ccaron;e"}};
  // The first word may stand in the segment before ("razen" | "če").
  const int t = w.token(k);
  if (t > 0 &&
      std::ranges::any_of(pairs, [&](const auto& p) { return w.is(k - 1, p[0]) && w.is(k, p[1]); }))
    return true;
  // ", tako da": the comma stands before "tako"; a "tako" inside its clause ("naredi tako, da")
  // is an adverb and the comma goes before "da".
  if (t > 0 && w.is(k, "da") && w.is(k - 1, "tako") &&
      (t == 1 || w.is(k - 2, "!,") || w.is(k - 2, "!;")))
    return true;
  const int words = w.checker().tokenCount;
  // From here on only "kateri koli" and its like can match, with the relative form at k and "koli"
  // at k + 1.
  if (k + 1 >= words || !w.is(k + 1, "koli")) return false;
  static constexpr const char* relative_forms[] = {
      "kateri",           "katera",          "katero",          "katere",
      "katerega",         "kateremu",        "katerem",         "katerim",
      "katerih",          "katerimi",        "kakr&scaron;en",  "kakr&scaron;na",
      "kakr&scaron;no",   "kakr&scaron;ni",  "kakr&scaron;ne",  "kakr&scaron;nega",
      "kakr&scaron;nemu", "kakr&scaron;nem", "kakr&scaron;nim", "kakr&scaron;nih",
      "kakr&scaron;nimi"};
  if (std::ranges::none_of(relative_forms, [&](const char* f) { return w.is(k, f); })) return false;
  const int after = w.token(k + 2);
  // The phrase stands alone when "koli" ends the segment, or when a symbol or a word without an
  // active 'p' or 'v' verb reading follows. A verb right after it makes it a clause opener, which
  // does take a comma. The segment bound is tested first, so the token after is read only inside
  // the segment.
  return k + 2 >= words || w.symbol(after) || !w.any_active(after, verb_pv);
}

// Returns the kind for one reading: letter 'k' is judged by the words around it, other letters by
// whether the segment contains a suitable verb.
int CommaFindings::CommaLetterKind(const PassScope& pass, int index, int reading, char letter,
                                   int pending) const {
  const SegmentWords w(pass.checker, pass.block);
  const int t = w.token(index);
  const MsdView m = w.msd(t, reading);
  if (letter == 'k') {
    if (InsideCompoundConjunction(w, index)) return 0;
    // A comma already pending as missing skips the wider exemptions below; only a preceding
    // conjunction can still cancel it.
    if (pending == missing_comma) {
      return after_conjunction(w, index) ? 0 : missing_comma;
    }
    if (comma_opens(w, pass.block.text, t)) return 0;
    if (t != 0 && comma_needless(w, index, pass.segment)) return 0;
    // A warning an earlier pass left on the reading stays the word's kind.
    for (const ErrorKind kept : {ErrorKind::nadomestljiva_morda_sumljiva_beseda,
                                 ErrorKind::nadomestljiva_morda_nepriporocljiva_beseda,
                                 ErrorKind::nadomestljiva_morda_zatipkana_beseda,
                                 ErrorKind::nomotehnika_odstavek_s_stevilko}) {
      // The list order decides when a reading carries several of these states: the first one found
      // is returned in place of the missing comma.
      if (w.has_state(t, reading, kept)) return KindNumber(kept);
    }
    return missing_comma;
  }
  // Conjunctions with letter 5 'q' or 'y' count as unmarked.
  if (m.is(Pos::conjunction) && one_of(m.letter(5), "qy")) return 0;
  // For the remaining letters one verb in form 'g', 'p' or 'v' is enough. Without a full parse its
  // class letter must also be one of "Ngno-"; with one, the class doesn't matter.
  const bool parsed = full_parse(w, pass.segment);
  for (int k = 0; k < pass.checker.tokenCount; ++k) {
    const int u = w.token(k);
    for (int i = 0; i < w.reading_count(u); ++i) {
      const MsdView v = w.msd(u, i);
      if (!v.is(Pos::verb) || !one_of(v.verb_form(), "gpv")) continue;
      if (one_of(v.class_letter(), "Ngno-") || parsed) return missing_comma;
    }
  }
  // No such verb in the segment, so there is no clause to set off.
  return 0;
}

namespace {

// Whether the rules of the parse already put a comma before token t.
bool comma_from_parse(const PassScope& pass, int t) {
  // Compares the token and the change, not the kind, so a comma put there by a different rule also
  // counts.
  if (!pass.parsed) return false;
  const PrNapakeBesedila& errors = *pass.block.errors;
  for (int i = 0; i < errors.error_count(); ++i) {
    if (errors.at(i).first_token == t &&
        errors.at(i).change_type == ChangeNumber(ErrorChangeType::comma_before)) {
      return true;
    }
  }
  return false;
}

}  // namespace

int CommaFindings::ReportWord(const PassScope& pass, const PendingWord& word) const {
  PrPravopisnik1& c = pass.checker;
  const SegmentWords w(c, pass.block);
  const int wi = word.index;
  const int t = w.token(wi);
  const ErrorKind kind = word.error_kind();
  // Only kinds 5 and 6 give way to a comma from the parse, which avoids two findings for the same
  // place. Date and "prosim" commas are still recorded.
  if ((kind == ErrorKind::mogoce_manjka_vejica ||
       kind == ErrorKind::v_stavku_mogoce_manjka_vejica) &&
      comma_from_parse(pass, t)) {
    return 0;
  }
  switch (kind) {
    case ErrorKind::mogoce_manjka_vejica: {
      if (c.foreignSentence != 0) return 0;
      static constexpr const char* pairs[][2] = {{"tako", "da"},    {"tako", "kot"},
                                                 {"tako", "kakor"}, {"takrat", "ko"},
                                                 {"sedaj", "ko"},   {"tudi", "&ccaron;e"}};
      // These pairs can take the comma before either word, so the finding is the weaker kind 6,
      // placed before the first one. It returns before the exceptions below, which therefore don't
      // apply to the pairs.
      if (wi + 1 < c.tokenCount) {
        for (const auto& p : pairs) {
          if (w.is(wi, p[0]) && w.is(wi + 1, p[1])) {
            c.Record(pass.block, {ErrorKind::v_stavku_mogoce_manjka_vejica, 7, t, 1,
                                  ErrorChangeType::comma_before, nullptr});
            return 0;
          }
        }
      }
      if (w.is(wi, "preden") && wi > 0 && full_parse(w, pass.segment)) return 0;
      // Asked again here because a pending word need not have been through the same tests in
      // CommaLetterKind.
      if (InsideCompoundConjunction(w, wi) || after_conjunction(w, wi)) return 0;
      if (adverb_unit_closing_clause(w, t) || comma_opens(w, pass.block.text, t)) return 0;
      c.Record(pass.block,
               {ErrorKind::mogoce_manjka_vejica, 7, t, 1, ErrorChangeType::comma_before, nullptr});
      return 0;
    }
    case ErrorKind::v_stavku_mogoce_manjka_vejica:
      report_comma_near(pass, w, wi);
      return 0;
    case ErrorKind::najbrz_manjka_vejica_pri_datumu:
      c.Record(pass.block, {ErrorKind::najbrz_manjka_vejica_pri_datumu, 6, t, 1,
                            ErrorChangeType::comma_before, nullptr});
      return 0;
    // The two sides are tested separately, so one word can give two findings: "Pridi prosim domov"
    // gets one on "prosim" and one on "domov". A symbol beside it, or the segment's edge, cancels
    // that side.
    case ErrorKind::najbrz_manjka_vejica_pri_prosim:
      if (wi > 0 && !w.symbol(t - 1))
        c.Record(pass.block, {ErrorKind::najbrz_manjka_vejica_pri_prosim, 4, t, 1,
                              ErrorChangeType::comma_before, nullptr});
      if (wi + 1 < c.tokenCount && !w.symbol(t + 1))
        c.Record(pass.block, {ErrorKind::najbrz_manjka_vejica_pri_prosim, 4, t + 1, 1,
                              ErrorChangeType::comma_before, nullptr});
      return 0;
    default:
      // Other kinds are passed on as they are, with no change to the text proposed.
      c.Record(pass.block, {word.error_kind(), 5, t, 1, ErrorChangeType::none, nullptr});
      return 0;
  }
}

// The count is in tokens, so the commas themselves are included in it.
void CommaFindings::ReportConjunctionCommas(const PassScope& pass, int first, int count) {
  PrPravopisnik1& c = pass.checker;
  const SegmentWords w(c, pass.block);
  const int t0 = w.token(first);
  for (int j = 0; j < count; ++j) {
    const int t = t0 + j;
    if (!w.exists(t) || w.length(t) != 1 || pass.block.text[w.start(t)] != ',') continue;
    // A comma as the first token has no part of the conjunction before it, so it is simply
    // removed.
    if (j == 0) {
      c.Record(pass.block, {ErrorKind::najbrz_odvecna_vejica_v_sestavljenem_vezniku, 8, t, 1,
                            ErrorChangeType::remove, nullptr});
      continue;
    }
    // Whether the conjunction can go without a comma in front: it opens the text, follows a symbol
    // or one of the listed words, or follows a word whose first reading has an MSD starting with
    // 'V' or 'L'.
    const bool comma_free_before =
        t0 == 0 || w.symbol(t0 - 1) || word_in(w, first - 1, {"in", "ali", "ki"}) ||
        (w.reading_count(t0 - 1) > 0 && one_of(w.msd(t0 - 1, 0)[0], "VL"));
    if (comma_free_before) {
      c.Record(pass.block, {ErrorKind::najbrz_odvecna_vejica_v_sestavljenem_vezniku, 8, t, 1,
                            ErrorChangeType::remove, nullptr});
    } else {
      // Otherwise the finding covers everything from the conjunction's first word through the
      // comma: in "medtem, ko" the comma is at j = 1, so it covers two tokens.
      c.Record(pass.block, {ErrorKind::najbrz_odvecna_vejica_v_sestavljenem_vezniku, 8, t0, j + 1,
                            ErrorChangeType::comma_text, nullptr});
    }
  }
}
