// Marks on neighbouring words that do not agree, and the findings the word pass makes of
// them. The marks are pending kinds on readings: they also take the marked readings out of
// every later pass that reads only active readings.
#include "engine/orthography/rules/agreement.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

bool in(const std::string& letters, char c) { return letters.find(c) != std::string::npos; }

using Pos = PartOfSpeech;

// The number and case a modifier gives its noun: the governed ones of a quantity word, else
// its own.
Number number_given(MsdView m) {
  return m.governed_number() != Number::unset ? m.governed_number() : m.number();
}
Case case_given(MsdView m) {
  return m.governed_case() != Case::unset ? m.governed_case() : m.grammatical_case();
}

// A general numeral in digits over four bytes (a year) modifies nothing.
bool plain_numeral(const SegmentWords& w, int t, MsdView m) {
  return m.is(Pos::numeral, 'g') && m.notation() == 'a' && w.length(t) == 4;
}

// An adjective-like pronoun that is not relative.
bool pronoun_modifier(MsdView m) {
  return m.is(Pos::pronoun) && m.pronoun_use() == 'p' && m.type() != 'z';
}

bool modifier_before_noun(const SegmentWords& w, int t, MsdView m) {
  return m.is(Pos::adjective) || pronoun_modifier(m) ||
         (m.is(Pos::numeral) && !plain_numeral(w, t, m));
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
bool agrees(PrZbirka0* collection, MsdView a, std::int32_t entry, MsdView n) {
  if (!n.is(Pos::noun)) return false;
  char paired = 0;  // the modifier's letter that must match the noun's animacy
  switch (a.part_of_speech()) {
    case Pos::numeral:
      // A numeral that governs the noun's case ("pet hlač", "dvoje hlač") leaves its gender free.
      if (a.governed_case() == Case::unset && a.gender() != Gender::unset &&
          a.gender() != n.gender())
        return false;
      paired = a.animacy();
      break;
    case Pos::adjective:
      if (a.type() == 'g') {
        const char c = frame_case(collection, entry);
        return c != 0 && c == static_cast<char>(n.grammatical_case());
      }
      if (a.gender() != Gender::unset && n.gender() != Gender::unset && a.gender() != n.gender())
        return false;
      paired = a.animacy();
      break;
    case Pos::pronoun:
      if (a.pronoun_use() != 'p') return false;
      if (a.gender() != Gender::unset && a.gender() != n.gender()) return false;
      paired = a.clitic();  // letter 9, where adjectives keep their animacy
      break;
    default:
      return false;
  }
  if (a.number() != Number::unset && number_given(a) != n.number()) return false;
  if (a.grammatical_case() != Case::unset && case_given(a) != n.grammatical_case()) return false;
  return paired == '-' || paired == n.animacy();
}

bool first_name(MsdView m) { return m.is(Pos::noun, 'i'); }
bool surname(MsdView m) { return m.is(Pos::noun, 'm'); }
bool names_agree(MsdView f, MsdView s) {
  if (f.gender() == Gender::feminine)
    return s.number() == Number::singular && s.grammatical_case() == Case::nominative;
  return f.number() == s.number() && f.grammatical_case() == s.grammatical_case();
}

// The case letter of a nominal MSD (noun, numeral, adjective, pronoun); 0 for other words.
char nominal_case(MsdView m) {
  switch (m.part_of_speech()) {
    case Pos::noun:
    case Pos::numeral:
    case Pos::adjective:
    case Pos::pronoun:
      return static_cast<char>(m.grammatical_case());
    default:
      return 0;
  }
}

// The case a preposition governs.
char preposition_case(MsdView m) { return static_cast<char>(m.grammatical_case()); }
// A preposition that stands before its phrase ("Dpe").
bool ordinary_preposition(MsdView m) { return m.is(Pos::preposition, 'p') && m.letter(3) == 'e'; }

// A pronoun used as a noun or an adjective, with a case.
bool pronoun_with_case(MsdView m) {
  return m.is(Pos::pronoun) && (m.pronoun_use() == 's' || m.pronoun_use() == 'p') &&
         m.grammatical_case() != Case::unset;
}
// An ordinal (or type 'd') numeral in Roman figures.
bool roman_ordinal(MsdView m) {
  return m.is(Pos::numeral) && (m.type() == 'v' || m.type() == 'd') && m.notation() == 'r';
}

// Whether word t, an adjective's neuter singular in "-o" or an adverb, stands before an
// adjective it modifies as an adverb ("v uporabniško določenem kazalu", "z zelo velikimi"):
// the case of the phrase is the adjective's.
bool adverb_before_adjective(const SegmentWords& w, int t) {
  if (!w.exists(t + 1) || w.symbol(t + 1) || w.length(t) < 2 || w.text(t).back() != 'o')
    return false;
  const auto adverb_like = [](MsdView m) {
    return m.is(Pos::adverb) ||
           (m.is(Pos::adjective) && m.gender() == Gender::neuter && m.number() == Number::singular);
  };
  // A parse may have kept only the adjective's other form: ask the tagger's readings too.
  return w.all_active(t, [](MsdView m) { return m.is(Pos::adverb) || m.is(Pos::adjective); }) &&
         w.any_form(t, adverb_like) &&
         w.any_active(t + 1, [](MsdView m) { return m.is(Pos::adjective); });
}

// Kind 12: the case after a preposition, forward on w2 and then back on w1's readings.
void mark_preposition_case(const SegmentWords& w, int t1, int t2) {
  std::string governed;
  for (int i = 0; i < w.reading_count(t1) && governed.size() < 499; ++i) {
    const MsdView m = w.msd(t1, i);
    if (w.active(t1, i) && m.is(Pos::preposition)) governed += preposition_case(m);
  }
  // "kot" and "kakor" compare: the word after them takes the case of what they compare it to
  // ("s funkcijo SUM kot združevanjem").
  if (governed.empty() || in(governed, 'i')) return;
  if (adverb_before_adjective(w, t2)) return;
  // A capitalised word in its base form right after the preposition names a window, folder
  // or product ("v Čarovnik za funkcije", "z Excel 2010", "iz Moji makri"), quoted as
  // written. A proper noun still takes the case ("v Ljubljana").
  if (w.names_something(t2) &&
      w.any_active(t2, [](MsdView m) { return m.grammatical_case() == Case::nominative; }) &&
      !w.any_active(t2, [](MsdView m) { return m.is(Pos::noun) && m.type() != 'o'; })) {
    return;
  }
  if (w.all_active(t1, [](MsdView m) { return m.is(Pos::preposition); })) {
    bool last_marked = false;
    for (int i = 0; i < w.reading_count(t2); ++i) {
      if (!w.active(t2, i)) continue;
      const MsdView m = w.msd(t2, i);
      const char kase = static_cast<char>(m.grammatical_case());
      bool wrong = false;
      switch (m.part_of_speech()) {
        case Pos::verb:
          // A capitalised verb form right after the preposition is a button's or command's
          // name ("s klikom na Zavrni"), not a verb.
          wrong = !w.names_something(t2);
          break;
        case Pos::noun:
          wrong = !in(governed, kase);
          break;
        case Pos::numeral:
          wrong = roman_ordinal(m) && !in(governed, kase);
          break;
        case Pos::adjective:
          wrong = !in(governed, kase) || m.type() == 'g';
          break;
        case Pos::pronoun:
          // A clitic never stands after a preposition.
          wrong = pronoun_with_case(m) && (!in(governed, kase) || m.clitic() == 'd');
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
    const MsdView m = w.msd(t2, i);
    if (m.is(Pos::noun) || roman_ordinal(m) || pronoun_with_case(m) ||
        (m.is(Pos::adjective) && m.type() != 'g')) {
      cases += static_cast<char>(m.grammatical_case());
    } else {
      return;
    }
  }
  if (cases.empty()) return;
  for (int i = 0; i < w.reading_count(t1); ++i) {
    const MsdView m = w.msd(t1, i);
    if (w.active(t1, i) && m.is(Pos::preposition) && !in(cases, preposition_case(m)))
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
    const MsdView m = c.MsdOf(p);
    if (!m.is(Pos::preposition)) continue;
    for (const PrReading& r : governed)
      fits = fits || nominal_case(c.MsdOf(r)) == preposition_case(m);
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
  Gender gender;
  Number number;
  Case kase;
};

bool licenses(MsdView l, const Features& r) {
  const bool same =
      l.gender() == r.gender && l.number() == r.number && l.grammatical_case() == r.kase;
  switch (l.part_of_speech()) {
    case Pos::preposition:
      return l.grammatical_case() == r.kase;
    case Pos::numeral:
      return l.gender() == r.gender &&
             ((l.governed_number() == r.number && l.governed_case() == r.kase) ||
              (l.number() == r.number && l.grammatical_case() == r.kase));
    case Pos::particle:
    case Pos::adverb:
      return true;
    case Pos::noun:
    case Pos::adjective:
      return same;
    case Pos::conjunction:
      return l.type() == 'n';
    case Pos::pronoun:
      return l.pronoun_use() == 'p' && same;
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

// Whether one of the tagger's readings of t licenses `r`: a parse may have kept another.
bool tagged_licenses(const SegmentWords& w, int t, const Features& r) {
  return std::ranges::any_of(w.tagged_readings(t), [&](const PrReading& reading) {
    return licenses(w.checker().MsdOf(reading), r);
  });
}

// Whether the word before t is a form of "biti".
bool after_biti(const SegmentWords& w, int t) {
  return t > 0 && w.exists(t - 1) &&
         w.any_active(t - 1, [](MsdView m) { return m.is(Pos::verb, 'v'); });
}

// Whether the tagger's readings leave the locative or instrumental `f` of t2 unproven: t2
// may be another case or word class, a reading of t1 licenses it, or t1 joins it to a
// word before in the same case ("o knjigah in filmih", "z orehi in rozinami") or to a
// phrase after a preposition of that case ("pred izgubo vode in poškodbami").
bool bare_case_possible(const SegmentWords& w, int t1, int t2, const Features& f) {
  const PrPravopisnik1& c = w.checker();
  for (const PrReading& r : w.tagged_readings(t2)) {
    const MsdView m = c.MsdOf(r);
    const char k = nominal_case(m);
    if (!m.is(Pos::preposition) && !m.is(Pos::punctuation) && (k == 0 || one_of(k, "irt")))
      return true;
  }
  if (tagged_licenses(w, t1, f)) return true;
  const bool joins = std::ranges::any_of(w.tagged_readings(t1), [&](const PrReading& r) {
    return MsdView(c.MsdOf(r)).is(Pos::conjunction, 'p');
  });
  if (!joins || t1 == 0) return false;
  for (const PrReading& r : w.tagged_readings(t1 - 1)) {
    if (nominal_case(c.MsdOf(r)) == static_cast<char>(f.kase)) return true;
  }
  // The segments split at the conjunction: look back to the punctuation before the list the
  // phrase ends ("z objavljanjem, prevzemanjem in kopijami").
  for (int t = t1 - 2;
       t >= 0 && (!w.symbol(t) || w.text(t) == "," || w.text(t) == "(" || w.text(t) == ")"); --t) {
    for (const PrReading& r : w.tagged_readings(t)) {
      const MsdView m = c.MsdOf(r);
      if (m.is(Pos::preposition) && m.grammatical_case() == f.kase) return true;
    }
  }
  return false;
}

// An adjective in the nominative right after a form of "biti" is predicative ("Sredstva so
// namenjena varovanju", "je enak dosegu"): it agrees with the subject, and a noun after it
// that has no nominative is a case the adjective governs, not a word it modifies. Its other
// readings (the accusative of the same form) do not make it attributive.
bool governed_after_predicative(const SegmentWords& w, int t1, int t2) {
  if (!after_biti(w, t1)) return false;
  // After a participle "biti" is its auxiliary, not a copula ("Kupil sem nov hišo").
  if (t1 >= 2 && w.exists(t1 - 2) && !w.symbol(t1 - 2) &&
      w.all_active(t1 - 2, [](MsdView m) { return m.is(Pos::verb) && m.verb_form() == 'd'; }))
    return false;
  if (!w.all_active(t1, [](MsdView m) { return m.is(Pos::adjective); }) ||
      !w.any_active(t1, [](MsdView m) { return m.grammatical_case() == Case::nominative; }))
    return false;
  const auto nominative = [](MsdView m) {
    return m.is(Pos::noun) && m.grammatical_case() == Case::nominative;
  };
  if (w.any_active(t2, nominative)) return false;
  for (const PrReading& r : w.tagged_readings(t2)) {
    if (nominative(w.checker().MsdOf(r))) return false;
  }
  return true;
}

// A plural or dual adjective after a form of "biti" of its number, before a nominative noun
// that opens a list, is the predicate of the coordinated subject after it ("med katerimi so
// obvezni slovenščina, matematika in tuji jezik"): it agrees with the whole list, not with
// its first member.
bool predicate_before_listed_subject(const SegmentWords& w, int t1, int t2) {
  if (!after_biti(w, t1) || !w.exists(t2 + 1)) return false;
  const auto more_than_one = [](Number n) { return n == Number::plural || n == Number::dual; };
  const auto predicate = [&](MsdView m) {
    return m.is(Pos::adjective) && m.grammatical_case() == Case::nominative &&
           more_than_one(m.number());
  };
  if (!w.all_active(t1, [](MsdView m) { return m.is(Pos::adjective); }) ||
      !w.any_active(t1, predicate))
    return false;
  if (!w.any_active(t1 - 1, [&](MsdView m) {
        return m.is(Pos::verb, 'v') && more_than_one(m.number());
      }))
    return false;
  if (!w.any_active(t2, [](MsdView m) {
        return m.is(Pos::noun) && m.grammatical_case() == Case::nominative;
      }))
    return false;
  const int next = t2 + 1;
  return w.symbol(next) ? w.text(next) == ","
                        : w.any_active(next, [](MsdView m) { return m.is(Pos::conjunction, 'p'); });
}

// Whether t1 closes a prepositional phrase that t2 is not part of: t1 stands right after a
// preposition in a case it governs, and t2 has no reading in any case the preposition
// governs ("pri tem vrednost", "med drugim bližnjico", "kljub temu knjigo"). Then t1 is the
// phrase's own word and modifies nothing after it.
bool closes_prepositional_phrase(const SegmentWords& w, int t1, int t2) {
  if (t1 == 0 || !w.exists(t1 - 1) || w.symbol(t1 - 1)) return false;
  std::string governed;
  for (int i = 0; i < w.reading_count(t1 - 1); ++i) {
    const MsdView m = w.msd(t1 - 1, i);
    if (!w.switched_off(t1 - 1, i) && ordinary_preposition(m)) governed += preposition_case(m);
  }
  for (const PrReading& r : w.tagged_readings(t1 - 1)) {
    const MsdView m = w.checker().MsdOf(r);
    if (ordinary_preposition(m)) governed += preposition_case(m);
  }
  if (governed.empty()) return false;
  const auto in_governed = [&](MsdView m) {
    const char c = nominal_case(m);
    return c != 0 && in(governed, c);
  };
  // Only a pronoun stands for the whole phrase; a numeral or adjective wants its noun
  // ("pri dveh prijateljih").
  if (!w.any_active(t1, [&](MsdView m) { return m.is(Pos::pronoun) && in_governed(m); }))
    return false;
  for (int i = 0; i < w.reading_count(t2); ++i) {
    if (!w.switched_off(t2, i) && in_governed(w.msd(t2, i))) return false;
  }
  for (const PrReading& r : w.tagged_readings(t2)) {
    if (in_governed(w.checker().MsdOf(r))) return false;
  }
  return true;
}

// The frame item kinds that ask for a dative or a genitive, as the agreement of governing
// adjectives reads them.
char governed_case_of_item(int kind) {
  switch (kind) {
    case 3:
      return 'r';
    case 4:
      return 'd';
    default:
      return 0;
  }
}

// Whether participle reading A (entry) governs case c of the noun after it: the instrumental
// of the means or agent ("prikazane puščicami"), or a dative or genitive its verb's frame
// takes ("namenjene vstavljanju", "predsedujočega sestanku"), as the verb would.
bool participle_governs(PrZbirka0* collection, MsdView a, std::int32_t entry, Case c) {
  if (!a.is(Pos::adjective, 'd') || collection == nullptr || entry <= 0) return false;
  if (c == Case::instrumental) return true;
  std::array<char, 256> text{};
  if (collection->EntryText(entry, text.data(), static_cast<int>(text.size()), nullptr, 0) < 0)
    return false;
  const std::string_view name(text.data());
  const auto from = name.find("/5");
  if (from == std::string_view::npos) return false;
  std::string verb(name.substr(from + 2));
  verb = verb.substr(0, verb.find_first_of("/+"));
  if (verb.empty()) return false;
  std::int32_t verb_entry = 0, msd = 0;
  if (collection->FindEntry((verb + "+G*").c_str(), &verb_entry, &msd) < 0 || verb_entry == 0)
    return false;
  PrFrame frame;
  if (collection->FormFrames(verb_entry, &frame) < 0) return false;
  const int n = std::min<int>(frame.slotCount, PrFrame::kSlots);
  for (int i = 0; i < n; ++i) {
    const char k = governed_case_of_item(frame.slotCategory[static_cast<std::size_t>(i)]);
    if (k != 0 && k == static_cast<char>(c)) return true;
  }
  return false;
}

// Whether a participle reading of t1 (of the analysis or the tagger) governs a noun reading
// of t2. An instrumental is one only when the participle has no instrumental of its own
// ("z izbranim datoteko" stays a disagreement).
bool governed_by_participle(const SegmentWords& w, int t1, int t2) {
  const PrPravopisnik1& c = w.checker();
  std::vector<std::pair<std::string, std::int32_t>> participles;
  bool own_instrumental = false;
  const auto take = [&](MsdView m, std::int32_t entry) {
    if (!m.is(Pos::adjective)) return;
    own_instrumental = own_instrumental || m.grammatical_case() == Case::instrumental;
    if (m.is(Pos::adjective, 'd')) participles.emplace_back(WorkMsdOf(m.data()), entry);
  };
  for (int j = 0; j < w.reading_count(t1); ++j) {
    if (w.active(t1, j)) take(w.msd(t1, j), w.reading(t1, j).entry);
  }
  for (const PrReading& r : w.tagged_readings(t1)) take(c.MsdOf(r), r.entry);
  // The analysis may have kept only another case of the noun: the tagger's readings count.
  std::vector<Case> cases;
  for (int i = 0; i < w.reading_count(t2); ++i) {
    const MsdView m = w.msd(t2, i);
    if (w.active(t2, i) && m.is(Pos::noun)) cases.push_back(m.grammatical_case());
  }
  if (cases.empty()) return false;
  for (const PrReading& r : w.tagged_readings(t2)) {
    const MsdView m = c.MsdOf(r);
    if (m.is(Pos::noun)) cases.push_back(m.grammatical_case());
  }
  for (const Case kase : cases) {
    if (kase == Case::instrumental && own_instrumental) continue;
    for (const auto& [msd, entry] : participles) {
      if (participle_governs(c.collection, msd.c_str(), entry, kase)) return true;
    }
  }
  return false;
}

// Whether t1 ends a multi-word unit that is no noun phrase ("med drugim", "kljub temu"):
// its last word modifies nothing after it.
bool ends_adverbial_unit(const SegmentWords& w, int t1) {
  const PrPravopisnik1& c = w.checker();
  for (int back = 1; back <= 3 && t1 - back >= 0; ++back) {
    if (!w.exists(t1 - back) || w.symbol(t1 - back)) return false;
    for (const PrReading& r : w.tagged_readings(t1 - back)) {
      const MsdView m = c.MsdOf(r);
      if (r.span == back + 1 &&
          (m.is(Pos::adverb) || m.is(Pos::particle) || m.is(Pos::conjunction)))
        return true;
    }
  }
  return false;
}

// Whether an adjective governs the noun after it rather than agreeing with it: no case of
// the adjective's readings is one of the noun's, and the noun can be in the dative,
// genitive or instrumental an adjective governs ("enak dosegu", "ekvivalentna funkciji",
// "prilagojena strani"). A noun that shares a case with it is a disagreement in gender or
// number ("najljubša knjige", "nov hišo").
bool governed_by_adjective(const SegmentWords& w, int t1, int t2) {
  const PrPravopisnik1& c = w.checker();
  if (!w.all_active(t1, [](MsdView m) { return m.is(Pos::adjective) && m.type() != 'g'; }))
    return false;
  // After a preposition the adjective belongs to its phrase ("v lep hiši").
  if (t1 > 0 && w.exists(t1 - 1) && !w.symbol(t1 - 1)) {
    for (const PrReading& r : w.tagged_readings(t1 - 1)) {
      if (MsdView(c.MsdOf(r)).is(Pos::preposition)) return false;
    }
    if (w.any_active(t1 - 1, [](MsdView m) { return m.is(Pos::preposition); })) return false;
  }
  std::string own;
  for (int j = 0; j < w.reading_count(t1); ++j) {
    if (w.active(t1, j)) own += static_cast<char>(MsdView(w.msd(t1, j)).grammatical_case());
  }
  for (const PrReading& r : w.tagged_readings(t1)) {
    const MsdView m = c.MsdOf(r);
    if (m.is(Pos::adjective)) own += static_cast<char>(m.grammatical_case());
  }
  if (own.find_first_of("it") == std::string::npos) return false;
  bool governable = false;
  // A dual the noun shares with the adjective ("ekvivalentna funkciji") is too rare to read
  // it as the phrase.
  const auto look = [&](MsdView m) {
    const char k = nominal_case(m);
    if (k == 0) return true;
    if (in(own, k)) return m.number() == Number::dual;
    governable = governable || one_of(k, "rdo");
    return true;
  };
  for (int i = 0; i < w.reading_count(t2); ++i) {
    if (!w.switched_off(t2, i) && !look(w.msd(t2, i))) return false;
  }
  for (const PrReading& r : w.tagged_readings(t2)) {
    if (!look(c.MsdOf(r))) return false;
  }
  return governable;
}

// Whether the word before the numerals that end at t licenses the case: the parts of a
// compound numeral stand between their preposition and the last part ("pri sto enem metru").
bool licensed_before_numerals(const SegmentWords& w, int t, const Features& f) {
  int p = t;
  while (p >= 0 && !w.symbol(p) && w.all_active(p, [](MsdView m) { return m.is(Pos::numeral); }))
    --p;
  return p >= 0 && p < t && licensed_by(w, p, f, 0);
}

// Whether t ends cardinals from five up left undeclined before a noun in the plural (or the
// dual of the same form) in the case the preposition before them governs ("pri dvajset stopinjah",
// "z dvesto petdeset gosti"): the undeclined form governs a genitive plural and stands in every case.
bool undeclined_numerals_after_preposition(const SegmentWords& w, int t, const Features& f) {
  const auto undeclined = [](MsdView m) {
    return m.is(Pos::numeral, 'g') && m.governed_number() == Number::plural &&
           m.governed_case() == Case::genitive;
  };
  if (f.number == Number::singular || !w.any_active(t, undeclined)) return false;
  int p = t;
  while (p >= 0 && !w.symbol(p) && w.all_active(p, [](MsdView m) { return m.is(Pos::numeral); }))
    --p;
  // The preposition's own reading may carry a mark from the numeral after it.
  return p >= 0 && p < t && (licensed_by(w, p, f, 0) || tagged_licenses(w, p, f));
}

// Kind 79: a locative or instrumental that nothing before it licenses.
void mark_bare_case(const SegmentWords& w, int t1, int t2) {
  for (int i = 0; i < w.reading_count(t2); ++i) {
    if (!w.active(t2, i)) continue;
    const MsdView m = w.msd(t2, i);
    const Case kase = m.grammatical_case();
    if (nominal_case(m) == 0 || (kase != Case::locative && kase != Case::instrumental)) continue;
    const Features f{m.gender(), m.number(), kase};
    if (!one_of(m.class_letter(), "abcd-")) continue;
    if (licensed_by(w, t1, f, 0)) continue;
    if (t1 > 0 && w.reading_count(t1 - 1) > 0 && licensed_by(w, t1 - 1, f, 2)) continue;
    // An adverb or a genitive between the licensing word and the adjective: "v uporabniško
    // določenem kazalu", "z zaupanja vrednimi žigi".
    const bool genitive_before_adjective = m.is(Pos::adjective) && w.all_active(t1, [](MsdView n) {
      return n.is(Pos::noun) && n.grammatical_case() == Case::genitive;
    });
    if (t1 > 0 && (adverb_before_adjective(w, t1) || genitive_before_adjective) &&
        (licensed_by(w, t1 - 1, f, 0) || tagged_licenses(w, t1 - 1, f)))
      continue;
    if (bare_case_possible(w, t1, t2, f) || governed_after_predicative(w, t1, t2)) continue;
    if (m.is(Pos::numeral) && licensed_before_numerals(w, t1, f)) continue;
    if (undeclined_numerals_after_preposition(w, t1, f)) continue;
    w.mark(t2, i, ErrorKind::samostojen_mestnik_ali_orodnik);
  }
}

// Whether the verb readings of t have frames that take a subject and adverbials only
// ("živeti", "spati"): no object, so no dative either.
bool intransitive_verb(const SegmentWords& w, PrZbirka0* lexicon, int t) {
  if (lexicon == nullptr) return false;
  constexpr std::array<int, 3> kinds = {1, 11, 13};  // subject, adverb, prepositional phrase
  bool verbs = false;
  for (int i = 0; i < w.reading_count(t); ++i) {
    if (!w.active(t, i) || !MsdView(w.msd(t, i)).is(Pos::verb)) continue;
    PrFrame frame;
    if (lexicon->FormFrames(w.reading(t, i).entry, &frame) < 0) return false;
    verbs = true;
    const int n = std::min<int>(frame.slotCount, PrFrame::kSlots);
    for (int k = 0; k < n; ++k) {
      if (std::ranges::find(kinds, frame.slotCategory[static_cast<std::size_t>(k)]) == kinds.end())
        return false;
    }
  }
  return verbs;
}

// Kind 79 on a dative right after an intransitive verb when the word is also a locative or
// instrumental that nothing licenses ("Živim Ljubljani"): the analysis keeps the dative, but
// nothing in the clause takes one.
void mark_dative_after_intransitive(const SegmentWords& w, PrZbirka0* lexicon, int t1, int t2) {
  const PrPravopisnik1& c = w.checker();
  bool bare = false;
  for (const PrReading& r : w.tagged_readings(t2)) {
    const MsdView m = c.MsdOf(r);
    const Case kase = m.grammatical_case();
    if (!m.is(Pos::noun) || (kase != Case::locative && kase != Case::instrumental)) continue;
    const Features f{m.gender(), m.number(), kase};
    bare = bare || (!licensed_by(w, t1, f, 0) && !tagged_licenses(w, t1, f));
  }
  if (!bare || !intransitive_verb(w, lexicon, t1)) return;
  for (int i = 0; i < w.reading_count(t2); ++i) {
    const MsdView m = w.msd(t2, i);
    const Features f{m.gender(), m.number(), m.grammatical_case()};
    if (w.active(t2, i) && m.is(Pos::noun) && f.kase == Case::dative &&
        one_of(m.class_letter(), "abcd-") && !licensed_by(w, t1, f, 0) &&
        !tagged_licenses(w, t1, f))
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

  // A noun an adjective or participle governs is in a case of its own: neither a
  // disagreement nor a bare locative or instrumental.
  const bool governed = governed_by_participle(w, t1, t2) || governed_by_adjective(w, t1, t2);
  // "je to položaj": "to" after "biti" is the subject, not a modifier of the noun after it.
  const bool pronoun_subject = w.is(k, "to") && after_biti(w, t1);
  const bool can_agree = governed || pronoun_subject || tagged_pair_agrees(w, t1, t2) ||
                         governed_after_predicative(w, t1, t2) ||
                         predicate_before_listed_subject(w, t1, t2) ||
                         closes_prepositional_phrase(w, t1, t2) || ends_adverbial_unit(w, t1);
  // Cardinals left undeclined after their preposition agree with no case of the noun.
  const auto after_undeclined = [&](int i) {
    const MsdView m = w.msd(t2, i);
    return undeclined_numerals_after_preposition(
        w, t1, {m.gender(), m.number(), m.grammatical_case()});
  };
  const auto active_noun = [&](int i) {
    return w.active(t2, i) && MsdView(w.msd(t2, i)).is(Pos::noun);
  };
  bool undeclined = false;
  for (int i = 0; i < w.reading_count(t2) && !undeclined; ++i)
    undeclined = active_noun(i) && after_undeclined(i);
  if (!can_agree &&
      w.all_active(t1, [&](const char* m) { return modifier_before_noun(w, t1, m); })) {
    for (int i = 0; i < w.reading_count(t2); ++i) {
      if (active_noun(i) && !agrees_with_any(w, t1, t2, i, true) && !after_undeclined(i))
        w.mark(t2, i, ErrorKind::neujemanje_s_pridevnikom);
    }
  }

  if (!can_agree && w.all_active(t2, [](MsdView m) { return m.is(Pos::noun); })) {
    for (int i = 0; i < w.reading_count(t1); ++i) {
      if (!w.active(t1, i)) continue;
      const char* m = w.msd(t1, i);
      const MsdView v = m;
      const bool modifier = (v.is(Pos::numeral) && !plain_numeral(w, t1, v)) ||
                            (v.is(Pos::pronoun) && v.pronoun_use() == 'p') ||
                            (v.is(Pos::adjective) && v.type() != 'g');
      if (!modifier || v.is(Pos::pronoun, 'z')) continue;
      bool agreeing = false;
      for (int j = 0; j < w.reading_count(t2) && !agreeing; ++j) {
        agreeing = w.active(t2, j) && agrees(lexicon, m, w.reading(t1, i).entry, w.msd(t2, j));
      }
      if (!agreeing && !undeclined) w.mark(t1, i, ErrorKind::neujemanje_s_samostalnikom);
    }
  }

  if (!governed) {
    mark_bare_case(w, t1, t2);
    mark_dative_after_intransitive(w, lexicon, t1, t2);
  }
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
    if (w.has_state(t, i, ErrorKind::neujemanje_s_pridevnikom) &&
        MsdView(w.msd(t, i)).is(Pos::noun))
      noun = i;
  }
  if (noun < 0 || t - 1 < pass.checker.firstToken || w.reading_count(t - 1) == 0) return {};
  const char* nearest = w.msd(t - 1, 0);
  if (nearest[0] != 'P' && nearest[0] != 'Z' && nearest[0] != 'K') return {};
  const int phrase_start = std::min(first, t - 1);
  std::string governed;
  if (phrase_start > 0 && !w.symbol(phrase_start - 1)) {
    for (int i = 0; i < w.reading_count(phrase_start - 1); ++i) {
      const MsdView m = w.msd(phrase_start - 1, i);
      if (!w.switched_off(phrase_start - 1, i) && ordinary_preposition(m))
        governed += preposition_case(m);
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
      const MsdView m = w.msd(p, 0);
      if (!(m.is(Pos::adjective) || (m.is(Pos::pronoun) && m.pronoun_use() == 'p'))) break;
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
    const MsdView m = w.msd(t - 1, i);
    if (ordinary_preposition(m)) governed = preposition_case(m);
  }
  std::string suggestion;
  for (int i = 0; i < w.reading_count(t); ++i) {
    if (w.switched_off(t, i)) continue;
    const char* m = w.msd(t, i);
    // Letter 7 (definiteness) is 'n' or unset on nouns.
    const MsdView v = m;
    if (!w.has_state(t, i, ErrorKind::neujemanje_s_predlogom) || !v.is(Pos::noun) ||
        (v.letter(7) != 'n' && v.letter(7) != '-') ||
        static_cast<char>(v.grammatical_case()) == governed)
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
