// The date and numeral rules of the first pre-pass: readings that a number, a date, a
// quantity, the relative "ki" or a degree adverb rules out in the next or previous word.
#include <initializer_list>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/rules/rule_support.hpp"

namespace {

using analysis::rules::letter;
using analysis::rules::tokens;

// Indices into the analysis object's built-in MSD codes.
enum class builtin_msd {
  number = 0,
  ordinal_number = 1,
  cardinal_masculine_plural = 2,
  ordinal_feminine_nominative = 3,
  ordinal_feminine_accusative = 4
};

bool has_code(const PrAnaliza1& a, const tokens& t, int p, builtin_msd which) {
  const lxt::msd_code code = a.builtin_msds[static_cast<std::size_t>(which)];
  for (const PrReading& r : t.readings(p))
    if (!r.switched_off() && (r.msd & lxt::msd_offset_mask) == code) return true;
  return false;
}

bool starts_with(const char* msd, std::string_view prefix) {
  return std::string_view(msd).starts_with(prefix);
}

void by_msd(PrAnaliza1& a, int p, std::initializer_list<const char*> msds) {
  for (const char* m : msds) a.DisableReadingsByMsd(p, m);
}

// Whether the word after a number written in digits keeps its singular, dual, nominative
// and accusative readings: after 1 to 4 (and 101 to 104 ...) and in "leta 2024".
bool number_takes_any_form(const tokens& t, int i) {
  const std::string_view n = t.text(i);
  if (n.size() == 1 && n[0] >= '1' && n[0] <= '4') return true;
  if (i > 0 && t.joined(i) == 0 && t.is(i - 1, "leta")) return true;
  return n.size() > 2 && n[n.size() - 2] == '0' && n.back() >= '1' && n.back() <= '4';
}

// A "Le" particle ("skoraj", "približno") needs a number, a noun or a comparative after it.
void particles_before_quantities(const tokens& t, int i) {
  const auto rs = t.readings(i);
  for (std::size_t b = 0; b < rs.size(); ++b) {
    if (rs[b].switched_off() || !starts_with(t.msd(rs[b]), "Le")) continue;
    const int next = i + rs[b].span;
    const bool keeps =
        next < t.length() && t.has_readings(next) &&
        t.any_active(next, [&](const char* m, const PrReading&) {
          if (m[0] == 'R' && letter(m, 2) == 'r') return true;
          if (m[0] == 'S' && letter(m, 4) == 'e' && t.is_any(next, {"polovico", "polovica"}))
            return true;
          if (m[0] == 'S' && letter(m, 4) == 'e' && letter(m, 5) == 't' &&
              !t.is_any(i, {"kar", "do", "pod"}))
            return true;
          return m[0] == 'K';
        });
    if (!keeps) t.disable(i, b);
  }
}

// A degree adverb ("zelo", "bolj") needs a word of its kind after it (one glued token, such
// as a comma, skipped).
void degree_adverbs(const tokens& t, int i) {
  const auto rs = t.readings(i);
  for (std::size_t b = 0; b < rs.size(); ++b) {
    if (rs[b].switched_off()) continue;
    const char* adverb = t.msd(rs[b]);
    const char degree = letter(adverb, 6);
    if (!starts_with(adverb, "Rm") || degree == '-') continue;
    int j = rs[b].span;
    if (i + j < t.length() && t.joined(i + j) != 0) ++j;
    const int next = i + j;
    const bool keeps = next < t.length() && t.has_readings(next) &&
                       t.any_active(next, [&](const char* m, const PrReading&) {
                         if (m[0] == 'G' && degree == 'o' && (j > 1 || !t.is(i, "kar")))
                           return true;
                         if ((m[0] == 'P' || m[0] == 'R') && letter(m, 3) == degree) return true;
                         return starts_with(m, "Rs") && letter(m, 3) == 'o';
                       });
    if (!keeps) t.disable(i, b);
  }
}

// Whether every active reading of token p is a noun of one of the given numbers ('e'
// singular, 'd' dual, 'm' plural), written in small letters.
bool only_nouns_of_number(const tokens& t, int p, char number, char other) {
  if (!t.in_sentence(p) || !t.has_readings(p) || t.text(p).empty()) return false;
  const char first = t.text(p)[0];
  if (first < 'a' || first > 'z') return false;
  return !t.any_active(p, [number, other](const char* m, const PrReading&) {
    return m[0] != 'S' || (letter(m, 4) != number && letter(m, 4) != other);
  });
}

// Whether every active reading of token p is a noun of more than one (dual or plural), one
// of them a genitive, written in small letters.
bool only_nouns_of_many(const tokens& t, int p) {
  return only_nouns_of_number(t, p, 'm', 'd') &&
         t.any_active(p, [](const char* m, const PrReading&) { return letter(m, 5) == 'r'; });
}

// A number in digits whose own form cannot go with the noun after it keeps only its marked
// readings of the other kind, so that the word pass reports the numeral: a cardinal that
// takes a plural ("3", "25") before a noun that can only be singular ("3 mesto" for "3.
// mesto"), and an ordinal before a genitive plural after no preposition ("prišlo je 5. ljudi"
// for "5 ljudi"). After a noun or a numeral the number is a label or an attribute ("poglavje
// 3 besedilo", "učenci 5. razredov"), and it is left alone.
void numerals_against_their_noun(const tokens& t, int i) {
  if (i > 0 && t.any_active(i - 1, [](const char* m, const PrReading&) {
        return m[0] == 'S' || m[0] == 'K';
      }))
    return;
  const std::string_view n = t.text(i);
  std::size_t digits = 0;
  while (digits < n.size() && n[digits] >= '0' && n[digits] <= '9') ++digits;
  if (digits == 0 || digits > 3 || t.joined(i + 1) != 0) return;
  const auto marked = [&](char type) {
    return t.any_active(i, [type](const char* m, const PrReading&) {
      return m[0] == 'K' && letter(m, 2) == type && letter(m, 19) == 'G';
    });
  };
  if (digits == n.size()) {
    // 1, 101, 201 ... take the singular themselves.
    const bool singular = n.back() == '1' && (digits == 1 || n[digits - 2] == '0');
    if (singular || !marked('v') || !only_nouns_of_number(t, i + 1, 'e', 'e')) return;
  } else if (digits + 1 == n.size() && n.back() == '.') {
    if (i > 0 && t.any_active(i - 1, [](const char* m, const PrReading&) { return m[0] == 'D'; }))
      return;
    if (!marked('g') || !only_nouns_of_many(t, i + 1)) return;
  } else {
    return;
  }
  t.disable_where(i, [](const char* m, const PrReading&) {
    return m[0] == 'K' && letter(m, 19) != 'G';
  });
}

}  // namespace

int PrAnalizaSL::ApplyDateRules(int i) {
  if (collection == nullptr) return 0;
  const tokens t(*this);
  using enum builtin_msd;
  // "5 let", "dvajset let": the noun "leto", not "let" (flight).
  if (has_code(*this, t, i, number) && t.is(i + 1, "let")) {
    DisableReadingsOfLemma(i + 1, 4);
    by_msd(*this, i + 1, {"Sosdr---d"});
  }
  if (has_code(*this, t, i, ordinal_number) &&
      t.is_any(i + 1,
               {"!januarja", "!februarja", "!marca", "!aprila", "!maja", "!junija", "!julija",
                "!avgusta", "!septembra", "!oktobra", "!novembra", "!decembra"})) {
    by_msd(*this, i + 1, {"Somdi---d", "Somdt---d"});
  }
  if (has_code(*this, t, i + 1, number) && t.is(i, "od")) DisableReadingsOfLemma(i, 0);
  if (has_code(*this, t, i, cardinal_masculine_plural) && t.is(i + 1, "let")) {
    DisableReadingsOfLemma(i + 1, 4);
    by_msd(*this, i + 1, {"Sosdr---d"});
  }
  // "leta 2024": the year, not "leteti" or the plural.
  if (has_code(*this, t, i + 1, number) && t.text(i + 1).size() == 4 && t.is(i, "leta")) {
    DisableReadingsOfLemma(i, 4);
    DisableReadingsOfLemma(i, 5);
    by_msd(*this, i, {"Sosmi---m", "Sosmt---m"});
  }
  if (has_code(*this, t, i, ordinal_feminine_nominative) && t.is(i + 1, "stran"))
    by_msd(*this, i + 1, {"Rso", "Sozet---e"});
  if (has_code(*this, t, i, ordinal_feminine_accusative) && t.is(i + 1, "stran"))
    by_msd(*this, i + 1, {"Rso", "Sozei---e"});
  if (t.is(i, "ki"))
    t.disable_where(i + 1, [](const char* m, const PrReading&) { return starts_with(m, "Gpv"); });
  if (t.is(i, "za") && t.has_readings(i + 1) &&
      !t.any_active(i + 1,
                    [](const char* m, const PrReading&) { return m[0] != 'S' && m[0] != 'P'; }) &&
      t.any_active(i + 1, [](const char*, const PrReading&) { return true; })) {
    t.disable_where(i, [](const char* m, const PrReading& r) {
      return starts_with(m, "Rs") && letter(m, 3) == 'o' && r.span == 1;
    });
  }
  if (has_code(*this, t, i, number) && !number_takes_any_form(t, i)) {
    t.disable_where(i + 1, [](const char* m, const PrReading&) {
      if (m[0] == 'P')
        return letter(m, 5) == 'd' || letter(m, 5) == 'e' || letter(m, 6) == 't' ||
               letter(m, 6) == 'i';
      if (m[0] == 'S')
        return letter(m, 4) == 'd' || letter(m, 4) == 'e' || letter(m, 5) == 'i' ||
               letter(m, 5) == 't';
      return false;
    });
  }
  numerals_against_their_noun(t, i);
  particles_before_quantities(t, i);
  if (t.is(i + 1, "ki")) {
    t.disable_where(i, [](const char* m, const PrReading&) {
      return m[0] == 'G' || m[0] == 'P' || (m[0] == 'Z' && letter(m, 11) == 'p');
    });
  }
  degree_adverbs(t, i);
  return 0;
}

int PrAnalizaSL::ApplyNumeralRules(int i) {
  if (collection == nullptr) return 0;
  const tokens t(*this);
  using enum builtin_msd;
  // "pred 5 leti": the preposition with the instrumental of "leto".
  if (t.is(i, "pred") && has_code(*this, t, i + 1, number) && t.is(i + 2, "leti")) {
    by_msd(*this, i, {"Dpet"});
    DisableReadingsOfLemma(i + 2, 4);
    DisableReadingsOfLemma(i + 2, 6);
    by_msd(*this, i + 2, {"Sosdi---d", "Sosdt---d"});
  }
  // "več kot 5": the comparison, in this order of calls.
  if (t.is(i, "ve&ccaron;") && has_code(*this, t, i + 2, number) && t.is(i + 1, "kot")) {
    DisableReadingsOfLemma(i + 1, 3);
    by_msd(*this, i + 1, {"Somei---e", "Somet--ne"});
    by_msd(*this, i,
           {"Rkp", "Rco---n", "Pop-ei-----mr", "Pop-et-----mr", "Pop-ei------r", "Pop-et------r",
            "Pop-er", "Pop-ed------r", "Pop-em------r", "Pop-eo------r", "Pop-mr", "Pop-md",
            "Pop-mm", "Pop-mo", "Lj"});
    by_msd(*this, i + 1,
           {"Dpei", "Vdedno", "Vdednn------------v", "Vndi-n", "Sozmr---m", "Sozdr---d",
            "Snmei---e", "Snmet--ne", "Lr"});
  }
  // "X , ki": X is the antecedent, not a verb; its first reading is never examined.
  if (t.is(i + 1, ",", true) && t.is(i + 2, "ki") &&
      !t.is_any(i, {"takih", "takim", "tak", "taki", "taka", "takem", "je"})) {
    const auto rs = t.readings(i);
    for (std::size_t b = rs.size(); b-- > 1;) {
      if (!rs[b].switched_off() && t.msd(rs[b])[0] == 'G') t.disable(i, b);
    }
  }
  return 0;
}
