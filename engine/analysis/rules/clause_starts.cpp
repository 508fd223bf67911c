// Clause-start rules: clause starts that carry no conjunction. Opening words and
// interjections at the sentence start, listed verbs, a finite verb that starts free, two
// finite verbs in a row, clitic pronouns and auxiliaries, and adverbs and particles such as
// "pa", "saj", "torej". The rules are tried in order; the first whose context holds decides.
#include "engine/analysis/rules/clause_scan.hpp"

namespace analysis {

namespace {

// Whether (token q1, token q2) is a row of a two-column table.
bool pair_in(const clause_scan& s, const std::vector<word_row>& table, int q1, int q2) {
  for (const word_row& row : table)
    if (s.In(q1, row[0]) && s.In(q2, row[1])) return true;
  return false;
}

// The clitic rules for a clitic at p: most clitic pairs stay in one clause.
void clitic_rules(const clause_scan& s, int p, boundary& b) {
  static const std::vector<word_row>& pairs = word_table("clitic-pairs");
  static const std::vector<word_row>& before = word_table("clitic-before");
  static const std::vector<word_row>& mi_in = word_table("clitic-mi-in");
  static const word_list& after_reflexive = words("clitic-after-reflexive");
  static const word_list& never_after = words("clitic-never-after");
  static const word_list& dative = words("clitic-dative");
  static const word_list& dative_objects = words("clitic-dative-objects");
  static const word_list& negated = words("clitic-negated");
  static const word_list& otherwise = words("clitic-otherwise");
  static const word_list& vi = words("clitic-vi");
  static const word_list& vi_strong_after = words("clitic-vi-strong-after");
  if (!s.StartsFree(p)) return;
  if (pair_in(s, pairs, p - 1, p) || pair_in(s, before, p, p + 1) || s.In(p - 1, never_after))
    return;
  if (p != 1 && pair_in(s, mi_in, p - 2, p - 1) && s.In(p, after_reflexive)) return;
  if (s.In(p - 1, dative) && s.In(p, dative_objects)) {
    b = {2, 7};
  } else if (!s.In(p, negated) && !s.In(p - 1, otherwise)) {
    b = {s.In(p, vi) && !s.In(p - 1, vi_strong_after) ? 1 : 2, 1};
  } else if (s.Is(p - 1, "ne")) {
    b = {1, 0};
  } else {
    b = {2, 4};
  }
}

// A "pa" that follows a comma (directly or one word on) stays in the clause.
bool pa_after_comma(const clause_scan& s, int p) {
  return s.Is(p, "pa") && (s.Is(p + 1, ",") || (p >= 2 && s.Is(p - 2, ",")));
}

// "No ja" and "Ne" or "Nikakor" opening the sentence; false when p is not right after them.
bool opening_words(const clause_scan& s, int p, int k0, boundary& b) {
  static const word_list& no = words("opening-no");
  static const word_list& ja = words("opening-ja");
  static const word_list& negation = words("opening-negation");
  const auto weak_after = [&](int q) {
    if (s.Joined(q) == 0) b.strength = 1;
    return true;
  };
  if (p == 2 && s.In(1, ja) && s.In(0, no)) return weak_after(0);
  if (p == k0 + 1 && s.In(k0, negation)) return weak_after(k0);
  return false;
}

}  // namespace

void ApplyClauseStartRules(const clause_scan& s, int p, boundary& b) {
  static const word_list& clitics = words("clitics");
  static const word_list& clitics_tolerant = words("clitics.tolerant");
  static const word_list& interjections = words("interjections");
  static const std::vector<word_row>& kam = word_table("opening-kam");
  static const word_list& listed_verbs = words("listed-verbs");
  static const std::vector<word_row>& listed_te = word_table("listed-verbs-te");
  static const word_list& listed_not_after = words("listed-verbs-not-after");
  static const word_list& negated_be = words("negated-be");
  static const std::vector<word_row>& listed_not_in = word_table("listed-verbs-not-in");
  static const word_list& pa_not_after = words("pa-not-after");
  static const word_list& ceprav = words("pa-ceprav");
  static const word_list& ceprav_negation = words("pa-ceprav-negation");
  static const word_list& saying = words("saying-verbs");
  static const word_list& tudi_negation = words("tudi-negation");
  static const word_list& saying_not_after = words("saying-not-after");
  static const std::vector<word_row>& saying_not_dela = word_table("saying-not-dela");
  static const word_list& time_words = words("time-words");
  static const word_list& time_not_after = words("time-not-after");
  static const word_list& interrogatives = words("interrogatives");
  static const std::vector<word_row>& interrogative_pairs = word_table("interrogative-pairs");
  static const word_list& kar_not_after = words("kar-not-after");
  static const word_list& comparisons = words("comparisons");
  static const word_list& comparatives = words("comparatives");
  static const word_list& reasons = words("reasons");
  static const std::vector<word_row>& reasons_pair = word_table("reasons-pair");
  static const word_list& reasons_not_after = words("reasons-not-after");
  static const word_list& numbers_one = words("numbers-one");
  static const word_list& consequences = words("consequences");
  static const word_list& consequences_not_after = words("consequences-not-after");
  static const std::vector<word_row>& torej_kako = word_table("torej-kako");
  static const word_list& demonstratives = words("demonstratives");
  static const word_list& negations = words("negations");
  static const word_list& hedges = words("hedges");
  static const word_list& not_verb_tokens = words("not-verb-tokens");
  static const word_list& verb_not_after = words("verb-not-after");

  const int k0 = s.Joined(0) == 1 ? 1 : 0;
  const int prev = p - 1, next = p + 1;
  const bool free = s.StartsFree(p);
  const bool has_next = next < s.size();

  // Opening words.
  if (opening_words(s, p, k0, b)) return;
  // Clitics.
  if (s.InTolerant(p, clitics, clitics_tolerant)) {
    clitic_rules(s, p, b);
    return;
  }
  // Interjections and "Kam pa kam".
  if (p == k0 + 1 && s.In(k0, interjections)) {
    if (s.Joined(k0) == 0) b.strength = 1;
    return;
  }
  if (p == k0 + 3 && s.In(k0, kam[0][0]) && s.In(k0 + 1, kam[0][1]) && s.In(k0 + 2, kam[0][2])) {
    if (s.Joined(k0 + 2) == 0) b.strength = 1;
    return;
  }
  // Listed verbs.
  if (s.In(p, listed_verbs) || pair_in(s, listed_te, p, next)) {
    const bool negated_nikoli = s.Is(p, "nikoli") && s.In(prev, negated_be);
    const bool bog_ve = s.In(prev, listed_not_in[0][0]) && s.In(p, listed_not_in[0][1]) &&
                        s.In(next, listed_not_in[0][2]);
    if (free && !s.In(prev, listed_not_after) && !negated_nikoli && !bog_ve && !s.Is(prev, "pa"))
      b = {2, 4};
    return;
  }
  // "pa" before "naj", before "kar", and before a negation in a "čeprav" sentence.
  if (s.Is(p, "pa") && s.Is(next, "naj")) {
    if (free && !s.In(prev, pa_not_after)) b = {2, 8};
    return;
  }
  if (s.Is(p, "pa") && s.Is(next, "kar")) {
    if (free) b = {2, 0};
    return;
  }
  if (s.Is(p, "pa") && s.In(0, ceprav) && s.In(next, ceprav_negation)) {
    if (free && !s.In(prev, pa_not_after)) b = {2, 4};
    return;
  }
  // Saying verbs, "tudi ne" and "pa" before a finite verb.
  if (s.In(p, saying) || (s.Is(p, "tudi") && s.In(next, tudi_negation)) ||
      (s.Is(p, "pa") && s.lookahead)) {
    if (free && !s.In(prev, saying_not_after) && !pa_after_comma(s, p) &&
        !(p >= 2 && pair_in(s, saying_not_dela, prev, p)) && !s.Is(prev, "pa")) {
      if (s.Is(p, "pa") && has_next) {
        b.strength = 2;
        if (!s.Is(next, "tudi")) b.kind = 9;
      } else {
        b = {2, 9};
      }
      return;
    }
  }
  // Time words before "pa".
  if (p + 2 < s.size() && !s.Is(p + 2, "naj") && s.Is(next, "pa") && s.In(p, time_words)) {
    if (free && !s.In(prev, time_not_after) && !s.Is(prev, "pa")) b = {1, 0};
    return;
  }
  // Interrogative and relative adverbs.
  if (s.In(p, interrogatives) || pair_in(s, interrogative_pairs, p, next)) {
    if (free && !(s.Is(p, "kar") && !s.BlockStart(p) && s.In(prev, kar_not_after))) b = {2, 2};
    return;
  }
  // "kot" after a comparative.
  if (s.In(p, comparisons) && !s.BlockStart(p) && s.In(prev, comparatives)) {
    if (free) b = {2, 10};
    return;
  }
  if (s.In(p, reasons) || pair_in(s, reasons_pair, p, next)) {
    if (free && !s.In(prev, reasons_not_after) && !(s.Is(p, "niti") && s.In(next, numbers_one)))
      b = {2, 3};
    return;
  }
  if (s.In(p, consequences)) {
    if (free && !s.In(prev, consequences_not_after) && !pair_in(s, torej_kako, p, next)) b = {2, 8};
    return;
  }
  // "to ne", "tega verjetno ne".
  if (s.In(p, demonstratives) && has_next &&
      (s.In(next, negations) || (s.In(next, hedges) && s.In(p + 2, negations)))) {
    b = {2, 1};
    return;
  }
  // Two finite verbs in a row.
  const auto finite_only = [](const char* m, const PrReading&) {
    return m[0] == 'G' && m[1] == 'p' && (m[2] == 'v' || m[2] == 'p') && m[18] != 'y';
  };
  if (!s.BlockStart(p) && s.AllActive(p, finite_only) && s.AllActive(prev, finite_only)) {
    b = {1, 6};
    return;
  }
  // A finite verb that starts free.
  const bool verb_token =
      !s.In(p, not_verb_tokens) &&
      s.AllActive(p, [](const char* m, const PrReading&) { return clause_scan::FiniteVerb(m); });
  if (verb_token && free && !s.In(prev, verb_not_after) && !pa_after_comma(s, p) &&
      !s.Is(next, "in") && !s.Is(prev, "pa")) {
    b = {2, 9};
  }
}

}  // namespace analysis
