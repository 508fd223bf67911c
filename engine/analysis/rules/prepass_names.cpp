// Names and capitals in the first pre-pass: a lower-case word is no proper name (unless it
// is listed as one), a capitalised word inside a sentence is one (unless it is listed as
// no name), and neighbouring capitalised first names and surnames make one name.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/analysis/rules/prepass_steps.hpp"
#include "engine/frame/sgml_chars.hpp"

namespace analysis::rules {

namespace {

// Entry class bits: 1 and 2 proper names, 4 a further class (symbols, units).
constexpr int name_bits = 3;
constexpr int class_bit_1 = 2;
constexpr int class_bit_2 = 4;

int entry_class(const tokens& t, const PrReading& r) {
  return t.analysis().collection->EntryClass(r.entry);
}
bool proper_name(const tokens& t, const PrReading& r) {
  return (entry_class(t, r) & name_bits) != 0;
}

bool all_capitals(std::string_view s) {
  return CountIfAllCapitals(s.data(), static_cast<int>(s.size())) > 0;
}

// Whether an active reading's entry differs from the entry of the token's first reading.
bool mixed_entries(const tokens& t, int p) {
  const auto rs = t.readings(p);
  if (rs.empty()) return false;
  for (const PrReading& r : rs)
    if (!r.switched_off() && r.entry != rs[0].entry) return true;
  return false;
}

// A lower-case word loses its proper-name readings. Multi-token names stay on "otok" and
// "svoboda" and before "otok", "Britanija" and "zid"; a lower-case region name on "-sko",
// "-ska" stays as an ordinary noun (origin "Z").
void lower_case_names(const tokens& t, int p) {
  if (begins_with_capital(t.text(p)) || in_list(t, p, prepass_list::lower_names)) return;
  if (!t.any_active(p, [&](const char* m, const PrReading& r) {
        return !proper_name(t, r) && letter(m, 19) != 'y' && letter(m, 19) != 'Y';
      })) {
    return;
  }
  const bool keeps_long =
      t.is_any(p, {"otok", "otoka", "otoku", "otokom", "svoboda"}) ||
      (t.in_sentence(p + 1) &&
       t.is_any(p + 1, {"otok", "otoka", "otoku", "otokom", "britanija", "britanije", "britaniji",
                        "britanijo", "zid", "zida", "zidu", "zidom"}));
  PrZbirka0* c = t.analysis().collection;
  const auto rs = t.readings(p);
  for (std::size_t b = 0; b < rs.size(); ++b) {
    PrReading& r = rs[b];
    if (r.switched_off() || !proper_name(t, r)) continue;
    if (r.span != 1 && keeps_long) continue;
    const char* m = t.msd(r);
    if (r.span == 1 && m[0] == 'S' && (letter(m, 2) == 'r' || letter(m, 2) == 'k')) {
      const char* lemma = c->LemmaOf(r.entry, nullptr, 0, 0);
      const std::string_view l = lemma != nullptr ? lemma : "";
      if (CountChars(l.data(), static_cast<int>(l.size())) > 4 &&
          (l.ends_with("sko") || l.ends_with("ska"))) {
        std::string changed = m;
        if (changed.size() >= 19) {
          changed[18] = 'Z';
          r.msd = c->MsdCode(changed.c_str());
        }
        continue;
      }
    }
    t.disable(p, b);
  }
  t.disable_where(p, [&](const char* m, const PrReading& r) {
    return proper_name(t, r) && letter(m, 19) == 'u';
  });
}

// A capitalised word inside the sentence that may be a name is one, unless it is listed as
// a word that merely takes a capital.
void capitalised_names(const tokens& t, int p) {
  if (p <= 0) return;
  const std::string_view prev = t.text(p - 1);
  if (!(t.joined(p - 1) == 0 || prev.starts_with(";") || prev.starts_with(","))) return;
  const std::string_view w = t.text(p);
  if (!begins_with_capital(w) || all_capitals(w) || in_list(t, p, prepass_list::not_names)) return;
  if (!t.any_active(p, [&](const char* m, const PrReading& r) {
        return proper_name(t, r) && !(m[0] == 'O' && letter(m, 2) == 'l');
      })) {
    return;
  }
  t.disable_where(p, [&](const char* m, const PrReading& r) {
    const bool abbreviation = m[0] == 'O' && (letter(m, 2) == 'i' || letter(m, 2) == 'm');
    return (entry_class(t, r) & (name_bits | class_bit_2)) == 0 && !abbreviation;
  });
}

// Entries of class 2 give way to ordinary entries of the same word.
void class_2_entries(const tokens& t, int p) {
  if (!t.has_readings(p) || all_capitals(t.text(p)) || !mixed_entries(t, p)) return;
  if (!t.any_active(p, [&](const char*, const PrReading& r) {
        return (entry_class(t, r) & class_bit_1) == 0;
      }))
    return;
  const std::string_view w = t.text(p);
  if (t.is(p, "led") || w.find_first_of("'-.") != std::string_view::npos) return;
  t.disable_where(
      p, [&](const char*, const PrReading& r) { return (entry_class(t, r) & class_bit_1) != 0; });
}

// Entries of class 4 (symbols and units) give way to ordinary entries, except on symbols
// and words of mixed case.
void class_4_entries(const tokens& t, int p) {
  if (!mixed_entries(t, p)) return;
  if (!t.any_active(p, [&](const char*, const PrReading& r) {
        return (entry_class(t, r) & class_bit_2) == 0;
      }))
    return;
  const std::string_view w = t.text(p);
  if (w.find('-') != std::string_view::npos || w.starts_with("&deg;") || w.starts_with("&micro;"))
    return;
  for (const char* symbol : {"PH", "&percnt;", "&curren;", "&dollar;", "&euro;", "&ohm;",
                             "&permil;", "&pound;", "&yen;"})
    if (w == symbol) return;
  const int n = static_cast<int>(w.size());
  if (!(all_capitals(w) || IsAllLower(w.data(), n) != 0 || IsCapitalised(w.data(), n) != 0)) return;
  t.disable_where(p, [&](const char*, const PrReading& r) {
    return (r.span == 0 || r.span == 1) && (entry_class(t, r) & class_bit_2) != 0;
  });
}

bool name_reading(const char* m, char kind) {
  return (m[0] == 'S' || m[0] == 'O') && letter(m, 2) == kind &&
         (m[0] == 'O' || letter(m, 9) == 'e');
}
bool first_name(const char* m) { return name_reading(m, 'i'); }
bool surname(const char* m) { return name_reading(m, 'm'); }

bool has(const tokens& t, int p, bool (*test)(const char*)) {
  return t.any_active(p, [&](const char* m, const PrReading&) { return test(m); });
}

// A capitalised word of the sentence, written apart, with readings.
bool name_candidate(const tokens& t, int p) {
  return t.in_sentence(p) && t.joined(p) == 0 && t.has_readings(p) &&
         begins_with_capital(t.text(p));
}

}  // namespace

bool in_list(const tokens& t, int p, prepass_list list) {
  const std::size_t length = t.text(p).size();
  for (const listed_word& w : PrepassWords(list))
    if (static_cast<std::size_t>(w.length) == length && t.is(p, w.word)) return true;
  return false;
}

void mark_capitals_and_names(const tokens& t, bool case_blind) {
  for (int p = 0; p < t.length(); ++p) {
    if (t.joined(p) != 0) continue;
    if (!case_blind) lower_case_names(t, p);
    capitalised_names(t, p);
    if (!case_blind) {
      class_2_entries(t, p);
      class_4_entries(t, p);
    }
  }
}

void mark_personal_names(const tokens& t) {
  for (int o = 0; o + 1 < t.length(); ++o) {
    if (!name_candidate(t, o) || !name_candidate(t, o + 1)) continue;
    if (t.is_any(o, {"Dragi", "Draga"}) || in_list(t, o, prepass_list::no_name_start) ||
        in_list(t, o + 1, prepass_list::no_name_end)) {
      continue;
    }
    const auto keep_only = [&](int p, auto&& kept) {
      t.disable_where(p, [&](const char* m, const PrReading& r) { return r.span < 2 && !kept(m); });
    };
    if (name_candidate(t, o + 2) && has(t, o, first_name) && has(t, o + 1, first_name) &&
        has(t, o + 2, surname)) {
      keep_only(o, first_name);
      keep_only(o + 1, [](const char* m) { return first_name(m) || surname(m); });
      keep_only(o + 2, surname);
      continue;
    }
    if (!has(t, o, first_name) || !has(t, o + 1, surname)) continue;
    const bool abbreviated_surname = t.any_active(
        o + 1, [](const char* m, const PrReading&) { return m[0] == 'O' && letter(m, 2) == 'm'; });
    if (!t.is(o, "g.") || abbreviated_surname) keep_only(o, first_name);
    const bool may_be_first_name =
        t.length() > o + 3 && t.any_active(o + 1, [](const char* m, const PrReading&) {
          return m[0] == 'S' && (letter(m, 2) == 'i' || letter(m, 2) == 'm') && letter(m, 9) == 'e';
        });
    keep_only(o + 1,
              [&](const char* m) { return surname(m) || (may_be_first_name && first_name(m)); });
  }
}

}  // namespace analysis::rules
