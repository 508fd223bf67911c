// Marks on neighbouring words that do not agree, and the findings the word pass makes of
// them. The marks are pending kinds on readings: they also take the marked readings out of
// every later pass that reads only active readings.
#include "engine/orthography/rules/agreement.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

bool in(const std::string& letters, char c) { return letters.find(c) != std::string::npos; }

// The letter at `own`, or at `base` when `own` is '-'.
char overridden(const char* m, int own, int base) { return m[own] != '-' ? m[own] : m[base]; }

// A general numeral in digits over four bytes (a year) modifies nothing.
bool plain_numeral(const SegmentWords& w, int t, const char* m) {
  return m[0] == 'K' && m[1] == 'g' && m[5] == 'a' && w.length(t) == 4;
}

bool modifier_before_noun(const SegmentWords& w, int t, const char* m) {
  return m[0] == 'P' || (m[0] == 'Z' && m[10] == 'p' && m[1] != 'z') ||
         (m[0] == 'K' && !plain_numeral(w, t, m));
}

// The case a 'g' adjective governs, from the first listed item type of its entry's frame.
char frame_case(PrZbirka0* collection, std::int32_t entry) {
  PrFrame frame;
  if (collection == nullptr || collection->FormFrames(entry, &frame) < 0) return 0;
  const int n = std::min<int>(frame.slotCount, PrFrame::kSlots);
  for (int i = 0; i < n; ++i) {
    switch (frame.slotCategory[static_cast<std::size_t>(i)]) {
      case 2:
      case 33:
        return 'i';
      case 3:
        return 'r';
      case 4:
        return 'd';
      case 5:
      case 8:
      case 28:
      case 30:
      case 34:
      case 35:
      case 39:
        return 't';
      default:
        break;
    }
  }
  return 0;
}

// Whether modifier reading A (MSD a, entry) agrees with noun reading N (MSD n).
bool agrees(PrZbirka0* collection, const char* a, std::int32_t entry, const char* n) {
  if (n[0] != 'S') return false;
  int number, number_own, kase, case_own, paired;
  switch (a[0]) {
    case 'K':
      if (a[2] != '-' && a[2] != n[2]) return false;
      number = 3, number_own = 10, kase = 4, case_own = 11, paired = 9;
      break;
    case 'P':
      if (a[1] == 'g') {
        const char c = frame_case(collection, entry);
        return c != 0 && c == n[4];
      }
      if (a[3] != '-' && n[2] != '-' && a[3] != n[2]) return false;
      number = 4, number_own = 11, kase = 5, case_own = 12, paired = 8;
      break;
    case 'Z':
      if (a[10] != 'p') return false;
      if (a[3] != '-' && a[3] != n[2]) return false;
      number = 4, number_own = 14, kase = 5, case_own = 15, paired = 8;
      break;
    default:
      return false;
  }
  if (a[number] != '-' && overridden(a, number_own, number) != n[3]) return false;
  if (a[kase] != '-' && overridden(a, case_own, kase) != n[4]) return false;
  return a[paired] == '-' || a[paired] == n[7];
}

bool first_name(const char* m) { return m[0] == 'S' && m[1] == 'i'; }
bool surname(const char* m) { return m[0] == 'S' && m[1] == 'm'; }
bool names_agree(const char* f, const char* s) {
  if (f[2] == 'z') return s[3] == 'e' && s[4] == 'i';
  return f[3] == s[3] && f[4] == s[4];
}

// The case letter of a nominal MSD (noun, numeral, adjective, pronoun); 0 for other words.
char nominal_case(const char* m) {
  switch (m[0]) {
    case 'S':
    case 'K':
      return m[4];
    case 'P':
    case 'Z':
      return m[5];
    default:
      return 0;
  }
}

// Kind 12: the case after a preposition, forward on w2 and then back on w1's readings.
void mark_preposition_case(const SegmentWords& w, int t1, int t2) {
  std::string governed;
  for (int i = 0; i < w.reading_count(t1) && governed.size() < 499; ++i) {
    if (w.active(t1, i) && w.msd(t1, i)[0] == 'D') governed += w.msd(t1, i)[3];
  }
  if (governed.empty()) return;
  if (w.all_active(t1, [](const char* m) { return m[0] == 'D'; })) {
    bool last_marked = false;
    for (int i = 0; i < w.reading_count(t2); ++i) {
      if (!w.active(t2, i)) continue;
      const char* m = w.msd(t2, i);
      bool wrong = false;
      switch (m[0]) {
        case 'G':
          wrong = true;
          break;
        case 'S':
          wrong = !in(governed, m[4]);
          break;
        case 'K':
          wrong = (m[1] == 'v' || m[1] == 'd') && m[5] == 'r' && !in(governed, m[4]);
          break;
        case 'P':
          wrong = !in(governed, m[5]) || m[1] == 'g';
          break;
        case 'Z':
          wrong =
              (m[10] == 's' || m[10] == 'p') && m[5] != '-' && (!in(governed, m[5]) || m[8] == 'd');
          break;
        default:
          break;
      }
      if (wrong) w.mark(t2, i, ErrorKind::neujemanje_s_predlogom);
      last_marked = wrong;
    }
    if (last_marked) return;
  }
  std::string cases;
  for (int i = 0; i < w.reading_count(t2); ++i) {
    if (!w.active(t2, i)) continue;
    const char* m = w.msd(t2, i);
    if (m[0] == 'S' || (m[0] == 'K' && (m[1] == 'v' || m[1] == 'd') && m[5] == 'r')) {
      cases += m[4];
    } else if ((m[0] == 'Z' && (m[10] == 's' || m[10] == 'p') && m[5] != '-') ||
               (m[0] == 'P' && m[1] != 'g')) {
      cases += m[5];
    } else {
      return;
    }
  }
  if (cases.empty()) return;
  for (int i = 0; i < w.reading_count(t1); ++i) {
    if (w.active(t1, i) && w.msd(t1, i)[0] == 'D' && !in(cases, w.msd(t1, i)[3]))
      w.mark(t1, i, ErrorKind::neujemanje_s_predlogom);
  }
}

// Kind 12 as above; marks that leave a word without active readings are taken back when a
// tagged reading of the preposition governs the case of a tagged reading of the word.
void mark_preposition_case_unless_tagged(const SegmentWords& w, int t1, int t2) {
  std::vector<int> before;
  for (const int t : {t1, t2}) {
    for (int i = 0; i < w.reading_count(t); ++i) before.push_back(w.state(t, i));
  }
  mark_preposition_case(w, t1, t2);
  const auto all_marked = [&](int t) {
    return w.reading_count(t) > 0 && !w.any_active(t, [](const char*) { return true; });
  };
  if (!all_marked(t1) && !all_marked(t2)) return;
  const PrPravopisnik1& c = w.checker();
  bool fits = false;
  const auto governed = w.tagged_readings(t2);
  for (const PrReading& p : w.tagged_readings(t1)) {
    const char* m = c.MsdOf(p);
    if (m[0] != 'D') continue;
    for (const PrReading& r : governed) fits = fits || nominal_case(c.MsdOf(r)) == m[3];
  }
  if (!fits) return;
  std::size_t k = 0;
  for (const int t : {t1, t2}) {
    const bool undo = all_marked(t);
    for (int i = 0; i < w.reading_count(t); ++i, ++k) {
      if (undo && w.has_state(t, i, ErrorKind::neujemanje_s_predlogom)) w.restore(t, i, before[k]);
    }
  }
}

// Whether some active reading of token `from` agrees with reading i of token `to`; the
// modifier is `from` when `from_is_modifier`, else `to`.
bool agrees_with_any(const SegmentWords& w, int from, int to, int i, bool from_is_modifier) {
  PrZbirka0* collection = w.checker().collection;
  for (int j = 0; j < w.reading_count(from); ++j) {
    if (!w.active(from, j)) continue;
    const bool ok = from_is_modifier
                        ? agrees(collection, w.msd(from, j), w.reading(from, j).entry, w.msd(to, i))
                        : agrees(collection, w.msd(to, i), w.reading(to, i).entry, w.msd(from, j));
    if (ok) return true;
  }
  return false;
}

// Whether some tagged reading of t1 as a modifier agrees with some tagged reading of t2.
bool tagged_pair_agrees(const SegmentWords& w, int t1, int t2) {
  const PrPravopisnik1& c = w.checker();
  const auto nouns = w.tagged_readings(t2);
  for (const PrReading& a : w.tagged_readings(t1)) {
    const char* m = c.MsdOf(a);
    if (!modifier_before_noun(w, t1, m)) continue;
    for (const PrReading& n : nouns) {
      if (agrees(c.collection, m, a.entry, c.MsdOf(n))) return true;
    }
  }
  return false;
}

// The gender, number and case of a locative or instrumental reading.
struct Features {
  char gender, number, kase;
};

bool licenses(const char* l, const Features& r) {
  switch (l[0]) {
    case 'D':
      return l[3] == r.kase;
    case 'K':
      return l[2] == r.gender &&
             ((l[10] == r.number && l[11] == r.kase) || (l[3] == r.number && l[4] == r.kase));
    case 'L':
    case 'R':
      return true;
    case 'S':
      return l[2] == r.gender && l[3] == r.number && l[4] == r.kase;
    case 'V':
      return l[1] == 'n';
    case 'P':
      return l[3] == r.gender && l[4] == r.number && l[5] == r.kase;
    case 'Z':
      return l[10] == 'p' && l[3] == r.gender && l[4] == r.number && l[5] == r.kase;
    default:
      return false;
  }
}

bool licensed_by(const SegmentWords& w, int t, const Features& r, int only_span) {
  for (int j = 0; j < w.reading_count(t); ++j) {
    const int s = w.state(t, j);
    if (s != 0 && s != -1 &&
        s != KindNumber(ErrorKind::najbrz_manjka_velika_zacetnica_na_zaceku_odstavka))
      continue;
    if (only_span != 0 && w.reading(t, j).span != only_span) continue;
    if (licenses(w.msd(t, j), r)) return true;
  }
  return false;
}

// Whether the tagger's readings leave the locative or instrumental `f` of t2 unproven: t2
// may be another case or word class, a reading of t1 licenses it, or t1 joins it to a
// word before in the same case ("o knjigah in filmih", "z orehi in rozinami") or to a
// phrase after a preposition of that case ("pred izgubo vode in poškodbami").
bool bare_case_possible(const SegmentWords& w, int t1, int t2, const Features& f) {
  const PrPravopisnik1& c = w.checker();
  for (const PrReading& r : w.tagged_readings(t2)) {
    const char* m = c.MsdOf(r);
    const char k = nominal_case(m);
    if (m[0] != 'D' && m[0] != 'I' && (k == 0 || one_of(k, "irt"))) return true;
  }
  bool joins = false;
  for (const PrReading& r : w.tagged_readings(t1)) {
    const char* m = c.MsdOf(r);
    if (licenses(m, f)) return true;
    joins = joins || (m[0] == 'V' && m[1] == 'p');
  }
  if (!joins || t1 == 0) return false;
  for (const PrReading& r : w.tagged_readings(t1 - 1)) {
    if (nominal_case(c.MsdOf(r)) == f.kase) return true;
  }
  // The segments split at the conjunction: look back to the punctuation before the phrase.
  for (int t = t1 - 2; t >= 0 && !w.symbol(t); --t) {
    for (const PrReading& r : w.tagged_readings(t)) {
      const char* m = c.MsdOf(r);
      if (m[0] == 'D' && m[3] == f.kase) return true;
    }
  }
  return false;
}

// An adjective in the nominative right after a form of "biti" is predicative ("Sredstva so
// namenjena varovanju"): it agrees with the subject, and a noun after it that has no
// nominative is a case the adjective governs, not a word it modifies.
bool governed_after_predicative(const SegmentWords& w, int t1, int t2) {
  if (t1 == 0 || !w.exists(t1 - 1) ||
      !w.any_active(t1 - 1, [](const char* m) { return m[0] == 'G' && m[1] == 'v'; }))
    return false;
  if (!w.all_active(t1, [](const char* m) { return m[0] == 'P' && m[5] == 'i'; })) return false;
  const auto nominative = [](const char* m) { return m[0] == 'S' && m[4] == 'i'; };
  if (w.any_active(t2, nominative)) return false;
  for (const PrReading& r : w.tagged_readings(t2)) {
    if (nominative(w.checker().MsdOf(r))) return false;
  }
  return true;
}

// Whether the word before the numerals that end at t licenses the case: the parts of a
// compound numeral stand between their preposition and the last part ("pri sto enem metru").
bool licensed_before_numerals(const SegmentWords& w, int t, const Features& f) {
  int p = t;
  while (p >= 0 && !w.symbol(p) && w.all_active(p, [](const char* m) { return m[0] == 'K'; })) --p;
  return p >= 0 && p < t && licensed_by(w, p, f, 0);
}

// Kind 79: a locative or instrumental that nothing before it licenses.
void mark_bare_case(const SegmentWords& w, int t1, int t2) {
  for (int i = 0; i < w.reading_count(t2); ++i) {
    if (!w.active(t2, i)) continue;
    const char* m = w.msd(t2, i);
    Features f{};
    if ((m[0] == 'S' || m[0] == 'K') && one_of(m[4], "mo")) {
      f = {m[2], m[3], m[4]};
    } else if ((m[0] == 'P' || m[0] == 'Z') && one_of(m[5], "mo")) {
      f = {m[3], m[4], m[5]};
    } else {
      continue;
    }
    if (!one_of(m[lxt::msd_marker], "abcd-")) continue;
    if (licensed_by(w, t1, f, 0)) continue;
    if (t1 > 0 && w.reading_count(t1 - 1) > 0 && licensed_by(w, t1 - 1, f, 2)) continue;
    if (bare_case_possible(w, t1, t2, f) || governed_after_predicative(w, t1, t2)) continue;
    if (m[0] == 'K' && licensed_before_numerals(w, t1, f)) continue;
    w.mark(t2, i, ErrorKind::samostojen_mestnik_ali_orodnik);
  }
}

// Kinds 17 and 16: first name and surname that do not agree, surname before first name.
void mark_names(const SegmentWords& w, int t1, int t2) {
  const auto agrees_any = [&](int names, int other, int i, bool names_first) {
    for (int j = 0; j < w.reading_count(names); ++j) {
      if (!w.active(names, j)) continue;
      const char* n = w.msd(names, j);
      if (names_first ? (first_name(n) && names_agree(n, w.msd(other, i)))
                      : (surname(n) && names_agree(w.msd(other, i), n))) {
        return true;
      }
    }
    return false;
  };
  if (w.all_active(t1, first_name)) {
    for (int i = 0; i < w.reading_count(t2); ++i) {
      if (w.active(t2, i) && surname(w.msd(t2, i)) && !agrees_any(t1, t2, i, true))
        w.mark(t2, i, ErrorKind::neujemanje_imena_in_priimka);
    }
  }
  if (w.all_active(t2, first_name)) {
    for (int i = 0; i < w.reading_count(t1); ++i) {
      if (w.active(t1, i) && surname(w.msd(t1, i))) w.mark(t1, i, ErrorKind::priimek_pred_imenom);
    }
  }
  if (w.all_active(t2, surname)) {
    for (int i = 0; i < w.reading_count(t1); ++i) {
      if (w.active(t1, i) && first_name(w.msd(t1, i)) && !agrees_any(t2, t1, i, false))
        w.mark(t1, i, ErrorKind::neujemanje_imena_in_priimka);
    }
  }
  if (w.all_active(t1, first_name)) {
    for (int i = 0; i < w.reading_count(t2); ++i) {
      if (w.active(t2, i) && first_name(w.msd(t2, i)))
        w.mark(t2, i, ErrorKind::priimek_pred_imenom);
    }
  }
}

}  // namespace

int MarkPairAgreement(const PassScope& pass, int k) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;

  if (block.analysed == nullptr) return 0;
  const SegmentWords w(c, block);
  const int t1 = w.token(k), t2 = w.token(k + 1);
  if (!w.exists(t1) || !w.exists(t2) || w.symbol(t1) || w.symbol(t2) || w.reading_count(t1) == 0 ||
      w.reading_count(t2) == 0) {
    return 0;
  }
  PrZbirka0* lexicon = c.collection;
  mark_preposition_case_unless_tagged(w, t1, t2);

  const bool can_agree = tagged_pair_agrees(w, t1, t2) || governed_after_predicative(w, t1, t2);
  if (!can_agree &&
      w.all_active(t1, [&](const char* m) { return modifier_before_noun(w, t1, m); })) {
    for (int i = 0; i < w.reading_count(t2); ++i) {
      if (w.active(t2, i) && w.msd(t2, i)[0] == 'S' && !agrees_with_any(w, t1, t2, i, true))
        w.mark(t2, i, ErrorKind::neujemanje_s_pridevnikom);
    }
  }

  if (!can_agree && w.all_active(t2, [](const char* m) { return m[0] == 'S'; })) {
    for (int i = 0; i < w.reading_count(t1); ++i) {
      if (!w.active(t1, i)) continue;
      const char* m = w.msd(t1, i);
      const bool modifier = (m[0] == 'K' && !plain_numeral(w, t1, m)) ||
                            (m[0] == 'Z' && m[10] == 'p') || (m[0] == 'P' && m[1] != 'g');
      if (!modifier || (m[0] == 'Z' && m[1] == 'z')) continue;
      bool agreeing = false;
      for (int j = 0; j < w.reading_count(t2) && !agreeing; ++j) {
        agreeing = w.active(t2, j) && agrees(lexicon, m, w.reading(t1, i).entry, w.msd(t2, j));
      }
      if (!agreeing) w.mark(t1, i, ErrorKind::neujemanje_s_samostalnikom);
    }
  }

  mark_bare_case(w, t1, t2);
  mark_names(w, t1, t2);
  return 0;
}

namespace {

// The form of the lemma of reading i of token t in the MSD `pattern` ('-' letters are free);
// empty when the lexicon has none. The lemma is the one related to the reading, or with
// `own_lemma_first` the reading's own lemma before that (the related lemma of an adjective
// may be its adverb).
std::string form_of(const PassScope& pass, const SegmentWords& w, int t, int i,
                    const std::string& pattern, bool own_lemma_first = false) {
  PrPravopisnik1& c = pass.checker;
  if (c.collection == nullptr || w.reading(t, i).entry == 0) return {};
  const auto form_of_lemma = [&](std::int32_t lemma) -> std::string {
    const char* form =
        lemma != 0 ? c.collection->LemmaForm(lemma, pattern.c_str(), nullptr, 0) : nullptr;
    if (form == nullptr ||
        std::strlen(form) >= static_cast<std::size_t>(AgreementFindings::suggestion_capacity)) {
      return {};
    }
    return form;
  };
  if (own_lemma_first) {
    if (std::string form = form_of_lemma(c.collection->LemmaCode(w.reading(t, i).entry));
        !form.empty())
      return form;
  }
  const PrPodatkiBesedila& other = pass.block.tagged != nullptr ? *pass.block.tagged : w.data();
  return form_of_lemma(c.FindRelatedLemma(w.data(), other, t, i));
}

// Gender, number and case of a noun ('S') or modifier ('P', 'Z', 'K') MSD, and where they
// stand in it.
struct Agreement {
  int gender, number, kase;
};
Agreement positions(const char* m) {
  return m[0] == 'S' || m[0] == 'K' ? Agreement{2, 3, 4} : Agreement{3, 4, 5};
}

// An MSD with the gender, number and case of `from` (letters left free where `from` has
// none); animacy and the modifiers' own overrides are left free.
std::string inflected(const char* m, const char* from) {
  std::string pattern(m);
  const Agreement to = positions(m), of = positions(from);
  pattern[static_cast<std::size_t>(to.gender)] = from[of.gender];
  pattern[static_cast<std::size_t>(to.number)] = from[of.number];
  pattern[static_cast<std::size_t>(to.kase)] = from[of.kase];
  pattern[lxt::msd_marker] = '-';
  switch (m[0]) {
    case 'S':
      pattern[7] = pattern[8] = '-';
      break;
    case 'P':
      pattern[8] = pattern[11] = pattern[12] = '-';
      break;
    case 'Z':
      pattern[8] = pattern[14] = pattern[15] = '-';
      break;
    case 'K':
      pattern[9] = pattern[10] = pattern[11] = '-';
      break;
    default:
      break;
  }
  return pattern;
}

// The replacement of the modifiers (tokens first .. t - 1, none when first is t) and the
// noun t of a kind-15 finding: the noun in the number and case of the modifier next to it,
// or the modifiers in the gender, number and case of the noun. A preposition before the
// phrase decides the case; when both are possible (or neither form exists) there is none.
std::string agreeing_phrase(const PassScope& pass, const SegmentWords& w, int first, int t) {
  int noun = -1;
  for (int i = 0; i < w.reading_count(t) && noun < 0; ++i) {
    if (w.has_state(t, i, ErrorKind::neujemanje_s_pridevnikom) && w.msd(t, i)[0] == 'S') noun = i;
  }
  if (noun < 0 || t - 1 < pass.checker.firstToken || w.reading_count(t - 1) == 0) return {};
  const char* nearest = w.msd(t - 1, 0);
  if (nearest[0] != 'P' && nearest[0] != 'Z' && nearest[0] != 'K') return {};
  const int phrase_start = std::min(first, t - 1);
  std::string governed;
  if (phrase_start > 0 && !w.symbol(phrase_start - 1)) {
    for (int i = 0; i < w.reading_count(phrase_start - 1); ++i) {
      const char* m = w.msd(phrase_start - 1, i);
      if (!w.switched_off(phrase_start - 1, i) && std::strncmp(m, "Dpe", 3) == 0) governed += m[3];
    }
  }
  const auto case_fits = [&](char c) { return c != '-' && (governed.empty() || in(governed, c)); };
  const char* n = w.msd(t, noun);
  const Agreement at_nearest = positions(nearest);
  const char* text = w.block_text();
  const std::string written(text + w.start(t), static_cast<std::size_t>(w.length(t)));

  std::string noun_follows;
  const char gender = nearest[at_nearest.gender];
  if ((gender == '-' || gender == n[2]) && nearest[at_nearest.number] != '-' &&
      case_fits(nearest[at_nearest.kase])) {
    std::string pattern = inflected(n, nearest);
    pattern[2] = n[2];
    if (std::string form = form_of(pass, w, t, noun, pattern, true);
        !form.empty() && form != written) {
      noun_follows = std::string(text + w.start(first), text + w.start(t)) + form;
    }
  }
  std::string modifiers_follow;
  if (first < t && case_fits(n[4]) && n[3] != '-') {
    for (int u = first; u < t; ++u) {
      const std::string form = form_of(pass, w, u, 0, inflected(w.msd(u, 0), n), true);
      if (form.empty()) {
        modifiers_follow.clear();
        break;
      }
      modifiers_follow += form;
      modifiers_follow.append(text + w.start(u) + w.length(u),
                              text + w.start(u + 1));  // the blank after it
    }
    if (!modifiers_follow.empty()) modifiers_follow += written;
  }
  if (!noun_follows.empty() && !modifiers_follow.empty()) return {};
  return noun_follows.empty() ? modifiers_follow : noun_follows;
}

}  // namespace

int AgreementFindings::ReportWord(const PassScope& pass, const PendingWord& word) const {
  PrPravopisnik1& c = pass.checker;
  const SegmentWords w(c, pass.block);
  const int t = w.token(word.index);
  const bool preposition = word.is(ErrorKind::neujemanje_s_predlogom);
  const bool modifiers = word.is(ErrorKind::neujemanje_s_pridevnikom);
  if (word.index == 0 || (!preposition && !modifiers)) {
    c.Record(pass.block, {word.error_kind(), 5, t, 1, ErrorChangeType::none, nullptr});
    return 0;
  }
  if (modifiers) {
    int counted = 0;
    for (int p = t - 1; p >= c.firstToken && w.reading_count(p) > 0; --p) {
      const char* m = w.msd(p, 0);
      if (!(m[0] == 'P' || (m[0] == 'Z' && m[10] == 'p'))) break;
      ++counted;
    }
    const std::string phrase = agreeing_phrase(pass, w, t - counted, t);
    c.Record(pass.block, {ErrorKind::neujemanje_s_pridevnikom, 5, t - counted, counted + 1,
                          phrase.empty() ? ErrorChangeType::none : ErrorChangeType::replace,
                          phrase.empty() ? nullptr : phrase.c_str()});
    return 0;
  }
  char governed = 0;
  for (int i = 0; i < w.reading_count(t - 1) && governed == 0; ++i) {
    if (w.switched_off(t - 1, i)) continue;
    const char* m = w.msd(t - 1, i);
    if (std::strncmp(m, "Dpe", 3) == 0) governed = m[3];
  }
  std::string suggestion;
  for (int i = 0; i < w.reading_count(t); ++i) {
    if (w.switched_off(t, i)) continue;
    const char* m = w.msd(t, i);
    // Letter 7 (definiteness) is 'n' or unset on nouns.
    if (!w.has_state(t, i, ErrorKind::neujemanje_s_predlogom) || m[0] != 'S' ||
        (m[6] != 'n' && m[6] != '-') || m[4] == governed)
      continue;
    if (governed != 0) {
      std::string pattern(m);
      pattern[4] = governed;
      if (governed != 't') pattern[7] = '-';  // animacy is marked on accusatives only
      suggestion = form_of(pass, w, t, i, pattern);
    }
    break;
  }
  c.Record(pass.block, {ErrorKind::neujemanje_s_predlogom, 5, t, 1,
                        suggestion.empty() ? ErrorChangeType::none : ErrorChangeType::replace,
                        suggestion.empty() ? nullptr : suggestion.c_str()});
  return 0;
}
