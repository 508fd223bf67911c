// The first pre-pass of a sentence: before the clause boundaries and the analysis it switches
// off the readings that the shape of a token or its neighbours rule out (abbreviations,
// guesses, names in the wrong case, verb halves without their partner, numbers, fixed
// expressions, one-word readings under a longer multi-token reading). The homograph, date and
// numeral rules run from here.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/rules/prepass_steps.hpp"
#include "engine/frame/sgml_chars.hpp"

namespace analysis::rules {
namespace {

constexpr std::uint32_t guesses_directly_bit = 0x1;
constexpr std::uint32_t case_blind_bit = 0x10;

bool abbreviation(const char* m) {
  return m[0] == 'O' && (letter(m, 2) == 'i' || letter(m, 2) == 'm');
}

// Switches off directly the active readings of token p that `test` accepts.
template <class Test>
void disable_directly_where(const tokens& t, int p, Test&& test) {
  for (PrReading& r : t.readings(p))
    if (!r.switched_off() && test(t.msd(r), r)) t.disable_directly(r);
}

// The same through the keep-one guard, from the token's last reading to its first.
template <class Test>
void disable_backwards_where(const tokens& t, int p, Test&& test) {
  const auto rs = t.readings(p);
  for (std::size_t b = rs.size(); b-- > 0;)
    if (!rs[b].switched_off() && test(t.msd(rs[b]), rs[b])) t.disable(p, b);
}

// Abbreviations on lower-case words, readings of special origin, guesses and foreign words.
void shape_of_tokens(const tokens& t, std::uint32_t options) {
  const bool case_blind = (options & case_blind_bit) != 0;
  for (int p = 0; p < t.length(); ++p) {
    if (case_blind || !begins_with_capital(t.text(p)))
      disable_directly_where(t, p, [](const char* m, const PrReading&) { return abbreviation(m); });
  }
  for (int p = 0; p < t.length(); ++p) {
    disable_directly_where(t, p, [](const char* m, const PrReading& r) {
      return (letter(m, 19) == 'M' || letter(m, 19) == 'P') && r.span == 1;
    });
  }
  const auto guess = [](const char* m, const PrReading&) {
    return letter(m, 19) == 'z' || (m[0] == 'O' && letter(m, 2) == 'x') ||
           (m[0] == 'O' && letter(m, 2) == 'l' && letter(m, 3) == 'v');
  };
  for (int p = 0; p < t.length(); ++p) {
    if ((options & guesses_directly_bit) != 0) {
      disable_directly_where(t, p, guess);
    } else {
      t.disable_where(p, guess);
    }
  }
}

// Readings of origin "Y" stay only as parts of a longer reading, and then not as verbs or
// adverbs.
void y_readings(const tokens& t) {
  for (int p = 0; p < t.length(); ++p) {
    const bool has_long = t.any_active(p, [](const char* m, const PrReading& r) {
      return letter(m, 19) != 'Y' && letter(m, 19) != 'y' && r.span > 1;
    });
    t.disable_where(p, [&](const char* m, const PrReading& r) {
      if (letter(m, 19) != 'Y') return false;
      return r.span == 1 || !has_long || m[0] == 'V' || m[0] == 'R';
    });
  }
}

// The two halves of a verb form ("bi ... rad") need each other in the sentence.
void two_part_verbs(const tokens& t) {
  const auto part = [&](const PrReading& r, char which) {
    const char* m = t.msd(r);
    return !r.switched_off() && m[0] == 'G' &&
           (which == 'x' ? letter(m, 3) == 'x' : letter(m, 11) == 'p');
  };
  const auto partner_in = [&](int from, int to, std::int32_t entry, char which) {
    for (int q = from; q < to; ++q)
      for (const PrReading& r : t.readings(q))
        if (part(r, which) && r.entry == entry) return true;
    return false;
  };
  // Decided on the readings as they stand, then switched off.
  std::vector<std::pair<int, std::size_t>> unpaired;
  for (int p = 0; p < t.length(); ++p) {
    const auto rs = t.readings(p);
    for (std::size_t b = 0; b < rs.size(); ++b) {
      if ((part(rs[b], 'x') && !partner_in(0, p, rs[b].entry, 'p')) ||
          (part(rs[b], 'p') && !partner_in(p + 1, t.length(), rs[b].entry, 'x'))) {
        unpaired.emplace_back(p, b);
      }
    }
  }
  for (const auto& [p, b] : unpaired) t.disable(p, b);
}

// After a verb reading with a lexicon code, further verb readings of the token without one
// are duplicates, unless a user dictionary gives them a text.
void uncoded_verbs(const tokens& t) {
  PrZbirka0* c = t.analysis().collection;
  for (int p = 0; p < t.length(); ++p) {
    const auto rs = t.readings(p);
    bool coded_seen = false;
    for (std::size_t b = 0; b < rs.size(); ++b) {
      if (rs[b].switched_off()) continue;
      const char* m = t.msd(rs[b]);
      if (m[0] != 'G') {
        coded_seen = false;
        continue;
      }
      if (rs[b].codes[0] != 0) {
        coded_seen = true;
      } else if (coded_seen && letter(m, 2) != 'v' &&
                 c->EntryTexts(rs[b].entry, rs[b].msd & lxt::msd_offset_mask) == nullptr) {
        t.disable(p, b);
      }
    }
  }
}

// Whether an MSD string matches a pattern up to its "*" ("?" any letter); a pattern without
// "*" matches nothing.
bool matches_up_to_star(const char* msd, const char* pattern) {
  if (std::string_view(pattern).find('*') == std::string_view::npos) return false;
  for (std::size_t i = 0; pattern[i] != '*'; ++i) {
    if (msd[i] == '\0' || (pattern[i] != '?' && pattern[i] != msd[i])) return false;
  }
  return true;
}

// The multi-token units of the user dictionaries that start at p; `reached` is the end of
// the last unit applied.
void user_units(const tokens& t, int p, int& reached) {
  PrAnaliza1& a = t.analysis();
  const std::int32_t* kinds = nullptr;
  const std::int32_t* offsets = nullptr;
  const std::uint32_t* codes = nullptr;
  int length = 0;
  const int parts = a.collection->MatchPattern(a.text, a.input, a.input_sentence, p, &kinds,
                                               &offsets, &codes, a.collection, &length);
  if (parts <= 0 || kinds == nullptr || offsets == nullptr || codes == nullptr ||
      p + length < reached)
    return;
  reached = p + length;
  for (int k = 0; k < parts; ++k) {
    const int q = p + offsets[k];
    if (!t.in_block(q)) continue;
    const std::uint32_t code = codes[k];
    switch (kinds[k]) {
      case 1:
        break;
      case 2:
        disable_directly_where(t, q, [&](const char*, const PrReading& r) {
          return static_cast<std::uint32_t>(r.entry) == code;
        });
        break;
      case 3: {
        const std::string pattern = a.collection->MsdString(code);
        disable_directly_where(t, q, [&](const char* m, const PrReading&) {
          return matches_up_to_star(m, pattern.c_str());
        });
        break;
      }
      default:
        disable_directly_where(t, q, [&](const char*, const PrReading& r) {
          return (r.msd & lxt::msd_offset_mask) == code;
        });
    }
  }
}

// Per position: the date and numeral rules, the user dictionaries' units, and a proper-name
// reading before a plural-only surname form.
void per_position_rules(const tokens& t, PrAnaliza1& a) {
  int reached = 0;
  for (int p = 0; p + 1 < t.length(); ++p) {
    a.ApplyDateRules(p);
    if (p + 2 < t.length() && t.joined(p + 2) == 0) a.ApplyNumeralRules(p);
    user_units(t, p, reached);
    const bool surnames_follow = t.any_active(p + 1, [](const char*, const PrReading&) {
      return true;
    }) && !t.any_active(p + 1, [](const char* m, const PrReading&) {
      return !(m[0] == 'S' && letter(m, 2) == 'm' && letter(m, 3) == 'm' &&
               !(letter(m, 4) == 'e' && letter(m, 5) == 'i'));
    });
    if (surnames_follow) {
      t.disable_where(p, [](const char* m, const PrReading&) {
        return m[0] == 'S' && letter(m, 2) == 'i' && letter(m, 3) == 'z';
      });
    }
  }
}

// A one-word sentence is a heading or an answer: a nominative, an infinitive.
void one_token_sentence(const tokens& t) {
  disable_backwards_where(t, 0, [](const char* m, const PrReading&) {
    if (m[0] == 'P') {
      const bool nominative = letter(m, 4) == 'm' && letter(m, 5) == 'e' && letter(m, 6) == 'i';
      return !(nominative && !(letter(m, 2) == 'k' && letter(m, 7) == 'd'));
    }
    if (m[0] == 'S') return letter(m, 5) != 'i';
    if (m[0] == 'G') return letter(m, 3) != 'n';
    return false;
  });
}

// A word right before a glued ".", "," or "!" is no preposition (unless it is nothing else).
void prepositions_before_punctuation(const tokens& t) {
  for (int p = 0; p + 1 < t.length(); ++p) {
    if (t.joined(p) != 0 || t.joined(p + 1) == 0 || !t.is_any(p + 1, {"!.", "!,", "!!"})) continue;
    if (!t.any_active(p, [](const char* m, const PrReading&) { return m[0] != 'D'; })) continue;
    t.disable_where(
        p, [](const char* m, const PrReading&) { return m[0] == 'D' && letter(m, 2) != 'z'; });
  }
}

bool is_closing_mark(const tokens& t, int q) { return t.is_any(q, {"...", "&hellip;", "!)"}); }
// A quotation mark (not after a comma) or an opening low quotation mark with a space after.
bool is_quote_before(const tokens& t, int q) {
  if (t.is(q, "&bdquo;")) return true;
  return t.is_any(q, {"&quot;", "\"", "&rdquo;"}) && !t.is(q - 1, ",");
}

bool begins_lower(std::string_view w) { return !w.empty() && IsLowerLetter(w.data()) != 0; }

// Subordinating conjunctions ("ko", "da") at the start of a clause that no punctuation opens
// are no conjunctions, and readings of origin "k" need the start of a clause.
void clause_start_conjunctions(const tokens& t) {
  const auto treat = [&](int p) {
    disable_backwards_where(t, p, [](const char* m, const PrReading& r) {
      if (m[0] != 'V' || (letter(m, 2) == 'n' && letter(m, 6) == 'n')) return false;
      if (!((r.codes[0] != 0 && letter(m, 3) != 'd') || r.span == 1)) return false;
      return (letter(m, 6) == 'o' || letter(m, 6) == 'd') && letter(m, 19) != 'n';
    });
  };
  for (int p = 0; p < t.length(); ++p) {
    if (t.block_index(p) == 0 || t.joined(p) != 0) continue;
    const std::string_view prev = t.text(p - 1);
    if (prev.ends_with(".")) continue;
    const bool prev_joined = t.joined(p - 1) != 0;
    if (p == 0 && !prev_joined) continue;
    if (prev_joined &&
        !(begins_lower(t.text(p)) && (is_closing_mark(t, p - 1) || is_quote_before(t, p - 1))))
      continue;
    if (t.block_index(p) == 2 && t.is(p - 1, ")")) continue;
    int tested = p;
    if ((t.is(p - 2, "in") && t.is_any(p - 1, {"sicer", "to"})) ||
        (t.is(p - 2, "&scaron;e") && t.is_any(p - 1, {"posebej", "posebno"})) ||
        (t.is(p - 2, "v") && t.is(p - 1, "resnici"))) {
      tested = p - 3;
    } else {
      bool leave = false;
      for (const PrReading& r : t.readings(p - 1)) {
        if (r.switched_off()) continue;
        const char* m = t.msd(r);
        if ((m[0] == 'L' && letter(m, 2) != 'p') || (m[0] == 'R' && letter(m, 3) == 'c') ||
            (m[0] == 'V' && letter(m, 2) == 'd') ||
            (m[0] == 'V' && letter(m, 2) == 'p' && (letter(m, 6) == 'd' || letter(m, 19) == 'k'))) {
          tested = p - 2;
          break;
        }
        if (m[0] == 'V' && letter(m, 2) == 'p') {
          leave = true;
          break;
        }
      }
      if (leave) continue;
    }
    if (tested != p) {
      if (!t.in_block(tested) || t.joined(tested) != 0 ||
          t.is_any(tested, {"pa", "in", "tako", "kajti"}))
        continue;
    }
    treat(p);
  }
  for (int p = 0; p < t.length(); ++p) {
    if (t.block_index(p) == 0 || t.joined(p) != 0 || t.joined(p - 1) == 0) continue;
    if (begins_lower(t.text(p)) && (is_closing_mark(t, p - 1) || is_quote_before(t, p - 1)))
      continue;
    t.disable_where(
        p, [](const char* m, const PrReading&) { return m[0] == 'V' && letter(m, 19) == 'k'; });
  }
}

// "NK - Maribor": the capitals before a dash are an abbreviated name, not a common noun.
void hyphenated_abbreviation(const tokens& t) {
  if (t.length() < 4) return;
  const std::string_view first = t.text(0);
  if (CountIfAllCapitals(first.data(), static_cast<int>(first.size())) == 0 || t.joined(0) != 0)
    return;
  if (t.joined(1) == 0 || !t.is(1, "-") || t.joined(2) != 0 || !begins_with_capital(t.text(2)))
    return;
  if (!t.any_active(0, [](const char* m, const PrReading&) {
        return m[0] == 'S' && (letter(m, 2) == 'a' || letter(m, 2) == 'n' || letter(m, 2) == 's');
      })) {
    return;
  }
  t.disable_where(
      0, [](const char* m, const PrReading&) { return m[0] == 'S' && letter(m, 2) == 'o'; });
}

// Numeral nouns ("milijonov") need a number or a quantity word before them.
void numeral_nouns(const tokens& t) {
  for (int k = 0; k < t.length(); ++k) {
    if (k > 0 &&
        (t.any_active(k - 1, [](const char* m, const PrReading&) { return m[0] == 'K'; }) ||
         t.is(k - 1, "/") || t.is(k, "&percnt;") ||
         t.is_any(
             k - 1,
             {"v",     "koliko",       "o",         "s",         "z",         "na",        "za",
              "nekaj", "tiso&ccaron;", "milijon",   "milijone",  "milijona",  "milijonov", "mio",
              "mio.",  "milijarda",    "milijarde", "milijardo", "milijardi", "milijard",  "mrd",
              "mrd.",  "bilijon",      "bilijona",  "bilijone",  "bilijonov"}))) {
      continue;
    }
    disable_backwards_where(
        t, k, [](const char* m, const PrReading&) { return m[0] == 'S' && letter(m, 2) == 'q'; });
  }
}

// Whether a fixed expression of the list starts at p; members past the sentence's last token
// count as matched.
bool fixed_expression_at(const tokens& t, int p) {
  const auto member_is = [&](int q, const listed_word& w) {
    return static_cast<std::size_t>(w.length) == t.text(q).size() && t.is(q, w.word);
  };
  for (const fixed_expression& e : FixedExpressions()) {
    bool matched = true;
    for (int k = 0; k < 3 && matched; ++k) {
      const listed_word& w = e.words[static_cast<std::size_t>(k)];
      if (w.length == 0) {
        if (k > 0) break;
        continue;
      }
      if (p + k >= t.length()) break;
      matched = member_is(p + k, w);
    }
    if (matched) return true;
  }
  return false;
}

// The longest multi-token reading of p that counts, and whether p may start a name.
struct longest_span {
  int span = 1;
  bool name = false;
};

longest_span longest_reading(const tokens& t, int p) {
  PrAnaliza1& a = t.analysis();
  longest_span l;
  for (const PrReading& r : t.readings(p)) {
    if (r.switched_off()) continue;
    const char* m = t.msd(r);
    const char origin = letter(m, 19);
    if (origin == 'y' || origin == 'M' || origin == 'L') continue;
    if (origin == 'n' && letter(m, 2) == 'i') l.name = true;
    if (r.span <= l.span) continue;
    const bool coded = r.codes[0] != 0;
    bool counts;
    if (r.span == 3 && !coded && m[0] == 'O' && letter(m, 2) == 'd') {
      counts = true;
    } else if (r.span >= 2 && m[0] == 'K' && origin != 'Y') {
      counts = true;
    } else if (!coded) {
      counts = false;
    } else if (m[0] == 'R' && r.span < 4 &&
               !(r.span == 3 && t.is(p, "v") && t.is(p + 1, "mesecu"))) {
      counts = false;
    } else if (m[0] == 'S' && letter(m, 2) != 'i' && p > 0 && t.is(p - 1, "in") &&
               t.any_active(p, [](const char* n, const PrReading& q) {
                 return n[0] == 'P' && q.span < 2;
               })) {
      counts = false;
    } else if (origin == 'Y') {
      counts = m[0] == 'S' && letter(m, 2) == 'i';
    } else if (m[0] == 'V') {
      counts = t.is(p, "in");
    } else {
      counts = (a.LexiconProperties(r.codes[0]).value2 & 4) == 0;
    }
    if (counts) l.span = r.span;
  }
  return l;
}

// Readings inside the span of a longer multi-token reading give way to it.
void multi_token_readings(const tokens& t) {
  PrAnaliza1& a = t.analysis();
  const auto starts = a.input->token(PrPodatkiBesedila::token_start);
  for (int p = 0; p < t.length(); ++p) {
    if (t.joined(p + 1) == 2 || !t.has_readings(p) || fixed_expression_at(t, p)) continue;
    if (t.is_any(p, {"ve&ccaron;", "manj"}) && t.in_sentence(p + 1) && t.is(p + 1, "kot") &&
        !(t.in_sentence(p + 2) && t.is(p + 2, "#"))) {
      continue;
    }
    const longest_span l = longest_reading(t, p);
    if (l.span < 2 || !t.in_block(p + 1) ||
        starts[static_cast<std::size_t>(t.block_index(p))] ==
            starts[static_cast<std::size_t>(t.block_index(p + 1))]) {
      continue;
    }
    bool ended = false;
    for (int k = std::min(l.span, t.length() - p) - 1; k >= 0 && !ended; --k) {
      const auto rs = t.readings(p + k);
      for (std::size_t b = rs.size(); b-- > 0;) {
        PrReading& r = rs[b];
        if (r.switched_off()) continue;
        const char* m = t.msd(r);
        if (l.name && !(m[0] == 'S' && letter(m, 2) == 'm')) continue;
        if (r.span == 1) {
          if (l.name) {
            t.disable_directly(r);
          } else {
            t.disable(p + k, b);
          }
        } else if (!l.name && m[0] == 'K' && r.span + k < l.span) {
          t.disable(p + k, b);
        } else if (k > 0 && r.span + k > l.span && t.joined(p + k + r.span - 1) == 0) {
          ended = true;
          break;
        }
      }
    }
  }
}

// Readings derived from verbs (origin "G") where a clause cannot go on with them.
void verb_origin_readings(const tokens& t) {
  for (int i = 0; i < t.length(); ++i) {
    const bool next = t.in_sentence(i + 1);
    if (next && t.is_any(i + 1, {"let", "leta"})) {
      disable_backwards_where(t, i, [](const char* m, const PrReading&) {
        return letter(m, 19) == 'G' && letter(m, 2) == 'v';
      });
      continue;
    }
    const bool edge =
        i == 0 || t.is_any(i - 1, {"(", "'", "do", "med", "leta", "slika", "tabela"}) ||
        (next && (t.is_any(i + 1, {"do", "&zcaron;lice", ",", ".", ")"}) ||
                  t.any_active(i + 1, [](const char* m, const PrReading&) {
                    return m[0] == 'S' &&
                           (letter(m, 2) == 'q' || letter(m, 2) == 'n' || letter(m, 2) == 'a');
                  })));
    if (edge)
      disable_backwards_where(t, i,
                              [](const char* m, const PrReading&) { return letter(m, 19) == 'G'; });
  }
}

}  // namespace
}  // namespace analysis::rules

void PrAnaliza1::MarkSpecialTokens() {
  using namespace analysis::rules;
  if (collection == nullptr || input == nullptr || text == nullptr || sentence_length <= 0) return;
  const lxt::engine_settings* settings = collection->settings();
  const std::uint32_t options = settings != nullptr ? settings->option_bits : 0;
  const bool case_blind = (options & case_blind_bit) != 0;
  const tokens t(*this);

  ApplyHomographRules();
  shape_of_tokens(t, options);
  if (settings != nullptr && settings->stage_options[lxt::stage_option_y_pass] != 0) y_readings(t);
  two_part_verbs(t);
  uncoded_verbs(t);
  per_position_rules(t, *this);
  if (sentence_length == 1 && settings != nullptr &&
      settings->stage_options[lxt::stage_option_single_token] != 0) {
    one_token_sentence(t);
  }
  mark_capitals_and_names(t, case_blind);
  mark_personal_names(t);
  prepositions_before_punctuation(t);
  clause_start_conjunctions(t);
  hyphenated_abbreviation(t);
  numeral_nouns(t);
  multi_token_readings(t);
  verb_origin_readings(t);
}
