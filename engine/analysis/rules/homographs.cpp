// The homograph and function-word rules of the first pre-pass: fixed, ordered rules that
// switch off the readings a homograph cannot have among its neighbours. Every switch-off but
// the "pravi, da" step goes through the keep-one guard, so no token loses its last reading.
#include <array>
#include <initializer_list>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/rules/rule_support.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "vantil/strings.hpp"

namespace {

using analysis::rules::letter;
using analysis::rules::tokens;
using analysis::rules::motion_verb_lemma;

bool one_token(const PrReading& r) { return r.span == 1; }
bool origin_y(const char* m) { return letter(m, 19) == 'y' || letter(m, 19) == 'Y'; }

// Letter words: "v", "s", "k" and the like as abbreviation nouns, "a" and "b" as letter
// nouns, except where a letter is glued to the next token ("a)", "b.").
void letter_words(const tokens& t) {
  for (int p = 0; p < t.length(); ++p) {
    if (t.in_sentence(p + 1) && t.joined(p + 1) != 0 && !t.is(p + 1, "!?") &&
        t.is_any(p, {"b", "a"}))
      continue;
    const bool abbreviation_letter = t.is_any(p, {"v", "o", "s", "z", "k", "!a", "!g"});
    const bool letter_noun = t.is_any(p, {"i", "d", "b", "a"});
    const auto rs = t.readings(p);
    for (std::size_t b = 0; b < rs.size(); ++b) {
      if (rs[b].switched_off()) continue;
      const char* m = t.msd(rs[b]);
      if (m[0] != 'S') continue;
      if (letter(m, 2) == 'x' && abbreviation_letter) t.disable(p, b);
      if (!rs[b].switched_off() && letter(m, 2) == 'k' && letter_noun) t.disable(p, b);
    }
  }
}

// Words written with an accent that tells their part of speech.
struct accented_rule {
  std::array<const char*, 4> words;
  bool (*excluded)(const char* msd);
};

const accented_rule accented[] = {
    {{"s&aacute;mo"},
     [](const char* m) { return m[0] == 'V' || (m[0] == 'L' && letter(m, 2) == 'a'); }},
    {{"sam&oacute;"}, [](const char* m) { return m[0] == 'S' || m[0] == 'P'; }},
    {{"tak&oacute;"}, [](const char* m) { return m[0] == 'Z' && letter(m, 2) == 'k'; }},
    {{"t&aacute;ko"}, [](const char* m) { return m[0] == 'L' || m[0] == 'R' || m[0] == 'V'; }},
    {{"cel&oacute;"}, [](const char* m) { return m[0] == 'P'; }},
    {{"c&eacute;lo"}, [](const char* m) { return m[0] == 'L' && letter(m, 2) == 'a'; }},
    {{"j&eacute;"},
     [](const char* m) {
       return m[0] == 'Z' || (m[0] == 'G' && letter(m, 2) == 'v') ||
              (m[0] == 'G' && letter(m, 2) == 'p' && letter(m, 15) == '-');
     }},
    {{"pr&egrave;cej"},
     [](const char* m) {
       return m[0] == 'P' || (m[0] == 'R' && (letter(m, 2) == 'm' || letter(m, 2) == 'k'));
     }},
    {{"m&ocirc;ra"}, [](const char* m) { return m[0] == 'G'; }},
};

void accented_homographs(const tokens& t) {
  PrZbirka0* c = t.analysis().collection;
  for (int p = 0; p < t.length(); ++p) {
    if (t.is_any(p, {"k&aacute;non", "k&aacute;nona", "k&aacute;nonu", "k&aacute;nonom"})) {
      t.disable_where(p, [&](const char*, const PrReading& r) {
        const char* lemma = c->LemmaOf(r.entry, nullptr, 0, 0);
        return lemma != nullptr && std::string_view(lemma) == "kan&oacute;n";
      });
      continue;
    }
    for (const accented_rule& rule : accented) {
      bool matched = false;
      for (const char* w : rule.words) matched = matched || (w != nullptr && t.is(p, w));
      if (!matched) continue;
      t.disable_where(p, [&](const char* m, const PrReading&) { return rule.excluded(m); });
      break;
    }
  }
}

// After "v", "na" and "pri" a run of adjectives (with commas and "in") loses its readings of
// origin "w".
void adjectives_after_locative(const tokens& t) {
  for (int j = 1; j < t.length(); ++j) {
    if (!t.is_any(j - 1, {"v", "na", "pri"})) continue;
    for (int k = j; k < t.length(); ++k) {
      if (k > j && t.is_any(k, {"!,", "in"})) continue;
      if (!t.has_readings(k)) continue;
      t.disable_where(
          k, [](const char* m, const PrReading&) { return m[0] == 'P' && letter(m, 19) == 'w'; });
      if (t.any_active(k, [](const char* m, const PrReading&) { return m[0] != 'P'; })) break;
    }
  }
}

// "do" and the dashes are a range conjunction only between two numbers, or ("do") between
// two adverbs or adjectives of one kind.
bool range_holds(const tokens& t, int u, bool is_do) {
  if (u <= 0 || !t.in_sentence(u + 1) || !t.has_readings(u - 1)) return false;
  unsigned marks = 0;
  const char* remembered = nullptr;
  for (const PrReading& r : t.readings(u - 1)) {
    if (r.switched_off()) continue;
    const char* m = t.msd(r);
    if (m[0] == 'K') marks |= 1;
    if (remembered == nullptr &&
        ((m[0] == 'P' && letter(m, 2) != 'w') || (m[0] == 'R' && letter(m, 2) == 'n'))) {
      remembered = m;
      marks |= 4;
    }
  }
  if (marks == 0) return false;
  for (const PrReading& r : t.readings(u + 1)) {
    if (r.switched_off()) continue;
    const char* m = t.msd(r);
    if (m[0] == 'K') marks |= 2;
    if (remembered == nullptr) continue;
    if (m[0] == 'R' && remembered[0] == 'R' && letter(m, 2) == letter(remembered, 2) &&
        letter(m, 3) == letter(remembered, 3)) {
      marks |= 8;
    }
    if (m[0] == 'P' && remembered[0] == 'P' && letter(m, 3) == letter(remembered, 3) &&
        letter(m, 4) == letter(remembered, 4) && letter(m, 5) == letter(remembered, 5) &&
        letter(m, 6) == letter(remembered, 6)) {
      marks |= 8;
    }
  }
  return (marks & 3) == 3 || (is_do && (marks & 12) == 12);
}

// "ga." at a sentence end: its two-token abbreviation readings keep only the cases the
// following noun allows.
void abbreviation_cases(const tokens& t, int u) {
  constexpr std::string_view cases = "irdtmo";
  std::string_view confirmed;
  char confirmed_letters[7] = {};
  int n = 0;
  if (t.in_block(u + 2)) {
    for (const PrReading& r : t.readings(u + 2)) {
      if (r.switched_off()) continue;
      const char* m = t.msd(r);
      if (m[0] != 'S') continue;
      if (letter(m, 2) == 'm') {
        confirmed = cases;
        break;
      }
      if (letter(m, 2) == 'i' && letter(m, 3) == 'z' && letter(m, 9) == 'e' && n < 6)
        confirmed_letters[n++] = letter(m, 5);
    }
  }
  if (confirmed.empty())
    confirmed = std::string_view(confirmed_letters, static_cast<std::size_t>(n));
  t.disable_where(u, [&](const char* m, const PrReading& r) {
    const char c = letter(m, 5);
    return r.span == 2 && m[0] == 'S' && cases.find(c) != std::string_view::npos &&
           confirmed.find(c) == std::string_view::npos;
  });
}

// Pairs (and one triple) whose multi-token readings of origin "y"/"Y" do not hold.
constexpr std::array<std::array<const char*, 3>, 39> word_sequences = {{
    {"vsi", "od"},
    {"vsi", "do"},
    {"tak", "kot"},
    {"taka", "kot"},
    {"take", "kot"},
    {"taki", "kot"},
    {"kako", "kot"},
    {"na", "primeru"},
    {"na", "primere"},
    {"zelo", "podoben"},
    {"zelo", "podobna"},
    {"zelo", "podobno"},
    {"zelo", "podobne"},
    {"zelo", "podobni"},
    {"&scaron;e", "poseben"},
    {"in", "drugod"},
    {"in", "drago"},
    {"v", "toku"},
    {"brez", "vas"},
    {"kam", "vse"},
    {"tako", "po"},
    {"slovenska", "iskra"},
    {"dodano", "opremo"},
    {"&ccaron;akajo", "na"},
    {"Slovenija", "vas"},
    {"ne", "gleda", "na"},
    {"socialno", "zavarovane"},
    {"ponudnica", "storitev"},
    {"&ccaron;isto", "nori"},
    {"delovne", "listke"},
    {"doma&ccaron;im", "Oplom"},
    {"vi&scaron;anje", "obresti"},
    {"lesno", "predelovalno"},
    {"najbolj", "prodajanimi"},
    {"najbolj", "prodajane"},
    {"najbolj", "prodajani"},
    {"najbolj", "prodajana"},
    {"&scaron;esto", "tiso&ccaron;"},
    {"dvoja", "vrata"},
}};

bool sequence_matches(const tokens& t, int u, const std::array<const char*, 3>& row) {
  const int n = row[2] != nullptr ? 3 : 2;
  for (int k = 1; k < n; ++k)
    if (!t.in_sentence(u + k)) return false;
  for (int k = 0; k < n; ++k)
    if (!t.is(u + k, row[static_cast<std::size_t>(k)])) return false;
  return true;
}

void per_token_rules(const tokens& t, PrAnaliza1& a) {
  const auto next_in_block_is = [&](int u, std::string_view w) {
    return t.in_block(u + 1) && t.is(u + 1, w);
  };
  const auto prev_is = [&](int u, std::string_view w) { return u > 0 && t.is(u - 1, w); };
  for (int u = 0; u < t.length(); ++u) {
    const auto off = [&](auto&& test) { t.disable_where(u, test); };
    // 1, 2
    if (t.is_any(u, {"mi", "ni", "videla", "videle", "videli", "videlo", "videl"}))
      off([](const char* m, const PrReading& r) { return one_token(r) && m[0] == 'S'; });
    if (t.is_any(u, {"zastoji", "!Pivka", "!Lo&ccaron;e", "burja"}))
      off([](const char* m, const PrReading&) { return m[0] == 'G'; });
    // 3, 4: "pa" after a comma one or two words back is no conjunction.
    if (t.is(u, "pa")) {
      if (u >= 3 && !t.is(u - 1, "!,") && (t.is(u - 2, "!,") || (u >= 4 && t.is(u - 3, "!,"))))
        off([](const char* m, const PrReading&) { return m[0] == 'V'; });
      off([](const char* m, const PrReading& r) { return r.span == 2 && letter(m, 19) == 'Y'; });
    }
    // 5
    if (t.is_any(u, {"do", "!-", "!&ndash;"}) && !range_holds(t, u, t.is(u, "do")))
      off([](const char* m, const PrReading&) {
        return m[0] == 'V' && letter(m, 2) == 'n' && letter(m, 3) == 'e' && letter(m, 4) == 'k';
      });
    // 6
    if (t.is(u, "za") && !(t.in_block(u + 1) && t.is_any(u + 1, {"!,", "!.", "!!", "!?"})))
      off([](const char* m, const PrReading& r) { return one_token(r) && m[0] == 'R'; });
    // 7
    if (t.is(u, "!IN"))
      off([](const char* m, const PrReading& r) { return one_token(r) && m[0] == 'S'; });
    // 8
    if (t.is(u, "&ccaron;e") &&
        ((prev_is(u, "!,") && next_in_block_is(u, "!:")) ||
         (prev_is(u, "!-") && next_in_block_is(u, "in")) || next_in_block_is(u, "ne") ||
         (t.in_block(u + 2) && t.is(u + 1, "&zcaron;e") && t.is(u + 2, "ne")))) {
      off([](const char* m, const PrReading& r) { return one_token(r) && m[0] == 'G'; });
    }
    // 9 .. 11
    if (t.is(u, "dan") && prev_is(u, "#"))
      off([](const char* m, const PrReading&) { return m[0] == 'S' && letter(m, 3) == 's'; });
    if (t.is(u, "!Ali"))
      off([](const char* m, const PrReading&) {
        return m[0] == 'S' && letter(m, 2) == 'i' && letter(m, 9) != 'e';
      });
    if (t.is(u, "pridi"))
      off([](const char* m, const PrReading&) { return m[0] == 'G' && letter(m, 15) == 'n'; });
    // 12: "je" keeps its pronoun only in "kot je" before a participle.
    if (t.is(u, "je")) {
      const bool kot_je = u > 0 && t.in_sentence(u + 1) && t.is(u - 1, "kot") &&
                          t.has_readings(u + 1) &&
                          !t.any_active(u + 1, [](const char* m, const PrReading&) {
                            return !((m[0] == 'G' && letter(m, 3) == 'p') || origin_y(m));
                          });
      if (!kot_je)
        off([](const char* m, const PrReading&) { return m[0] == 'Z' && letter(m, 19) == 'n'; });
    }
    // 13, 14
    if (t.is(u, "jo") && (u == 0 || !t.is(u - 1, "se")) &&
        !(t.in_sentence(u + 1) && t.is(u + 1, "je")))
      off([](const char* m, const PrReading&) { return m[0] == 'Z' && letter(m, 19) == 'n'; });
    if (t.is(u, "se") && t.in_sentence(u + 1) && t.is_any(u + 1, {"kako", "le"}))
      off([](const char* m, const PrReading&) { return letter(m, 19) == 'Y'; });
    // 15 .. 17
    if (t.is_any(u, {"!od", "!Od"}))
      off([](const char* m, const PrReading& r) {
        return one_token(r) && m[0] == 'S' && letter(m, 2) == 'o' && letter(m, 3) == 'm';
      });
    if (t.is_any(u, {"druga", "druge", "drugi", "drugo", "drugih"}))
      off([](const char* m, const PrReading& r) {
        return one_token(r) && m[0] == 'S' && letter(m, 2) == 'o' && letter(m, 3) == 'z';
      });
    if (t.is(u, "le"))
      off([](const char* m, const PrReading& r) {
        return one_token(r) && m[0] == 'S' && letter(m, 2) == 'm';
      });
    // 18, 19
    if (t.is(u, "ga") && t.in_sentence(u + 1) && t.is(u + 1, "!.")) abbreviation_cases(t, u);
    if (t.is(u, "!ge") && next_in_block_is(u, "!."))
      off([](const char* m, const PrReading& r) {
        return one_token(r) && m[0] == 'S' && letter(m, 2) == 'd';
      });
    // 20, 21
    if (t.is(u, "!vem"))
      off([](const char* m, const PrReading&) { return m[0] == 'S' && letter(m, 2) == 'l'; });
    if (t.is(u, "!A") && u > 0) {
      const std::string_view prev = t.text(u - 1);
      const int n = static_cast<int>(prev.size());
      if (IsAllLower(prev.data(), n) != 0 || IsCapitalised(prev.data(), n) != 0)
        off([](const char* m, const PrReading& r) { return one_token(r) && m[0] == 'V'; });
    }
    // 22 .. 28
    if (t.is(u, "de")) off([](const char* m, const PrReading&) { return letter(m, 19) == 'k'; });
    if (t.is(u, "daj"))
      off([](const char* m, const PrReading& r) {
        return one_token(r) && m[0] == 'S' && (letter(m, 2) == 'i' || letter(m, 2) == 'm');
      });
    if (t.is(u, "p.") && prev_is(u, "op."))
      off([](const char* m, const PrReading& r) {
        return one_token(r) && m[0] == 'S' && letter(m, 2) == 'o';
      });
    if (t.is(u, "!O"))
      off([](const char* m, const PrReading&) { return m[0] == 'S' && letter(m, 2) == 'm'; });
    if (t.is(u, "ja"))
      off([](const char* m, const PrReading&) { return m[0] == 'S' && letter(m, 2) == 'i'; });
    if (t.is_any(u, {"Eno", "Ena"}))
      off([](const char* m, const PrReading& r) {
        return r.span <= 1 && m[0] == 'S' && letter(m, 2) == 'i';
      });
    if (t.is(u, "nekoliko"))
      off([](const char* m, const PrReading&) { return m[0] == 'Z' && letter(m, 2) == 'n'; });
    // 29 .. 33
    if (t.is(u, "se") && (u == 0 || !t.is_any(u - 1, {"pred", "po", "nad", "za"})))
      off([](const char* m, const PrReading& r) { return one_token(r) && letter(m, 19) == 'f'; });
    if (t.is(u, "sta"))
      off([](const char* m, const PrReading&) { return m[0] == 'K' && letter(m, 19) == 'Y'; });
    if (t.is(u, "o"))
      off([](const char* m, const PrReading&) { return m[0] == 'L' && letter(m, 2) == 'm'; });
    if (t.is(u, "!No"))
      off([](const char* m, const PrReading& r) { return one_token(r) && m[0] == 'L'; });
    if (t.is(u, "tak") && next_in_block_is(u, "kot"))
      off([](const char* m, const PrReading& r) { return r.span == 2 && origin_y(m); });
    // 34: "kateri" and its forms are the relative reading unless "od" or "izmed" follows.
    if (const std::string_view w = t.text(u);
        w.size() > 5 && vantil::strnicmp_ascii(w.data(), "kater", 5) == 0 &&
        !(t.in_sentence(u + 1) && t.is_any(u + 1, {"od", "izmed"}))) {
      const std::int32_t kateri = a.builtin_lemmas[5];
      off([&](const char*, const PrReading& r) { return r.entry == kateri; });
    }
    // 35
    if (t.is_any(u, {"moral", "morali", "morale", "morala"}) && t.in_block(u + 1))
      t.disable_where(u + 1, [](const char* m, const PrReading&) { return letter(m, 19) == 'j'; });
    // 36
    for (const auto& row : word_sequences) {
      if (!sequence_matches(t, u, row)) continue;
      const int span = row[2] != nullptr ? 3 : 2;
      off([&](const char* m, const PrReading& r) { return r.span == span && origin_y(m); });
    }
    // 37: "nekaj" before a genitive noun is a quantity, not an adjective-like word.
    if (t.is(u, "nekaj") && t.in_block(u + 1) && t.has_readings(u + 1) &&
        !t.any_active(u + 1,
                      [](const char* m, const PrReading&) {
                        return !(m[0] == 'S' && letter(m, 5) == 'r');
                      }) &&
        t.any_active(u + 1, [](const char* m, const PrReading&) {
          return m[0] == 'S' && letter(m, 4) == 'm';
        })) {
      off([](const char* m, const PrReading& r) {
        return one_token(r) && !(m[0] == 'P' && letter(m, 2) == 'o');
      });
    }
    // 38, 39
    if (t.is_any(u, {"cca", "cca."}) && t.in_block(u + 1))
      t.disable_where(u + 1, [](const char* m, const PrReading&) { return letter(m, 19) == 'L'; });
    if (t.is_any(u, {"tiso&ccaron;", "zaposlenih"}) && u > 0)
      t.disable_where(u - 1, [](const char* m, const PrReading&) { return letter(m, 19) == 'G'; });
    // 40: "5 % letno" is a rate, not a unit reading.
    if (t.in_sentence(u + 2) && t.is_any(u + 1, {"!%", "!&percnt;"}) &&
        t.is_any(u + 2, {"letno", "mese&ccaron;no", "tedensko", "dnevno"}) &&
        t.any_active(u, [](const char* m, const PrReading& r) {
          return one_token(r) && m[0] == 'K' && letter(m, 2) == 'g' && letter(m, 6) == 'a';
        })) {
      off([](const char* m, const PrReading& r) { return r.span >= 2 && letter(m, 19) == 'M'; });
    }
  }
}

// "pravi , da" is the verb, not the adjective; ", da" is the conjunction, not "dati", before
// "je" and where a verb in the present of its own follows before the next comma or
// coordinating conjunction (", da v rezultatu bit izbriše").
void pravi_da(const tokens& t, PrAnalizaSL& a) {
  const auto only_present_verb = [&](int p) {
    bool any = false;
    for (const PrReading& r : t.readings(p)) {
      if (r.switched_off()) continue;
      const char* m = t.msd(r);
      if (m[0] != 'G' || m[2] != 'p') return false;
      any = true;
    }
    return any;
  };
  const auto own_verb_follows = [&](int from) {
    for (int j = from; j < t.length() && !t.is_any(j, {",", "in", "ali", "pa"}); ++j) {
      if (!t.is(j, "da") && only_present_verb(j)) return true;
    }
    return false;
  };
  for (int i = 0; i + 2 < t.length(); ++i) {
    const bool f0 = t.joined(i) != 0, f1 = t.joined(i + 1) != 0, f2 = t.joined(i + 2) != 0;
    if (!f0 && f1 && !f2 && t.is(i, "pravi") && t.is(i + 1, ",") && t.is(i + 2, "da"))
      a.DisableReadingsOfLemma(i, 1);
    if (f0 && !f1 && !f2 && t.is(i, ",") && t.is(i + 1, "da") &&
        (t.is(i + 2, "je") || own_verb_follows(i + 2)))
      a.DisableReadingsOfLemma(i + 1, 2);
  }
}

// "jih" and "ju" after ", ki" agree in gender with the word before the comma.
struct gender_marks {
  bool masculine = false, feminine = false, neuter = false;
  bool any() const { return masculine || feminine || neuter; }
  void add(char g) {
    masculine = masculine || g == 'm';
    feminine = feminine || g == 'z';
    neuter = neuter || g == 's';
  }
};

void pronoun_gender_after_ki(const tokens& t) {
  if (t.length() < 5) return;
  for (int i = 0; i + 4 < t.length(); ++i) {
    if (!t.is(i + 1, ",") || !t.is(i + 2, "ki")) continue;
    // The pronoun right after "ki", or after "ki" and an auxiliary.
    const auto target_of = [&](const char* pronoun) {
      if (t.is(i + 3, pronoun)) return i + 3;
      if (t.is(i + 4, pronoun) &&
          t.is_any(i + 3, {"sem", "bi", "sta", "sva", "smo", "ste", "si", "so"}))
        return i + 4;
      return -1;
    };
    int target = target_of("jih");
    const bool plural = target >= 0;
    if (!plural) target = target_of("ju");
    if (target < 0) continue;
    const char number = plural ? 'm' : 'd';

    gender_marks marks;
    for (const PrReading& r : t.readings(i)) {
      if (r.switched_off()) continue;
      const char* m = t.msd(r);
      if (m[0] == 'S' && letter(m, 4) == number) marks.add(letter(m, 3));
      if (m[0] == 'Z' && letter(m, 5) == number && letter(m, 11) == 's') marks.add(letter(m, 4));
    }
    if (!marks.any() || !t.has_readings(target)) continue;

    const auto rs = t.readings(target);
    for (std::size_t b = 0; b < rs.size(); ++b) {
      if (rs[b].switched_off()) continue;
      const char* m = t.msd(rs[b]);
      if (m[0] != 'Z' || letter(m, 5) != number) continue;
      const char g = letter(m, 4);
      if ((g == 'z' && !marks.feminine) || (g == 's' && !marks.neuter)) {
        t.disable(target, b);
      } else if (g == 'm' && !marks.masculine) {
        // A feminine antecedent: the masculine reading gives its place to the next one
        // (only when there is a next one).
        if (plural && marks.feminine && (b == 0 || b == 3)) {
          if (b + 1 < rs.size()) {
            std::swap(rs[b], rs[b + 1]);
            ++b;
          }
        } else {
          t.disable(target, b);
        }
      }
    }
  }
}

// A reading of an -l participle ("prišel", "bila").
bool l_participle(const char* m, const PrReading&) { return m[0] == 'G' && letter(m, 3) == 'd'; }

// An auxiliary form right after a relative "ki" is the verb: "sem" is never the adverb
// "hither" there, and "je" before an -l participle is not the pronoun. The other readings
// leave the clause's participle without its auxiliary ("avto, ki sem ga kupil", "garaža, ki
// je bila nova").
void auxiliary_after_ki(const tokens& t) {
  for (int i = 1; i + 1 < t.length(); ++i) {
    if (!t.is(i, "ki")) continue;
    if (t.is(i + 1, "sem")) {
      t.disable_where(i + 1, [](const char* m, const PrReading&) { return m[0] == 'R'; });
    } else if (t.is(i + 1, "je") && i + 2 < t.length() &&
               t.any_active(i + 2, l_participle)) {
      t.disable_where(i + 1, [](const char* m, const PrReading&) { return m[0] == 'Z'; });
    }
  }
}

// A nominative adjective, the predicative of "biti" ("Vesela sem").
bool nominative_adjective(const char* m, const PrReading&) {
  return m[0] == 'P' && letter(m, 6) == 'i';
}

// "sem" right after the -l participle or the adjective that opens the sentence or follows a
// comma is the auxiliary or copula ("Kupil sem novo hišo", "Vesela sem"): the adverb
// "hither" would leave the participle without one. Later in a clause the adverb stays ("ko je
// prišel sem").
void auxiliary_after_opening_participle(const tokens& t) {
  for (int i = 1; i < t.length(); ++i) {
    if (!t.is(i, "sem")) continue;
    if (i >= 2 && !t.is(i - 2, "!,")) continue;
    if (!t.any_active(i - 1, l_participle) && !t.any_active(i - 1, nominative_adjective)) continue;
    t.disable_where(i, [](const char* m, const PrReading&) { return m[0] == 'R'; });
  }
}

// "ne" before a present form of "biti" that an -l participle follows is the negation
// particle ("ne sem bil" for "nisem bil"), not the conjunction of "ne sem ne tja", and
// "sem" there is the auxiliary, not the adverb.
void negation_before_auxiliary(const tokens& t) {
  for (int i = 0; i + 2 < t.length(); ++i) {
    if (!t.is(i, "ne")) continue;
    const bool auxiliary = t.any_active(i + 1, [](const char* m, const PrReading&) {
      return m[0] == 'G' && letter(m, 2) == 'v' && letter(m, 3) == 'p';
    });
    if (!auxiliary || !t.any_active(i + 2, l_participle)) continue;
    t.disable_where(i, [](const char* m, const PrReading&) { return m[0] == 'V'; });
    t.disable_where(i + 1, [](const char* m, const PrReading&) { return m[0] == 'R'; });
    // Before the participle of "biti" itself the reflexive "si" has no verb to go with.
    const bool participle_of_biti = t.any_active(i + 2, [](const char* m, const PrReading&) {
      return m[0] == 'G' && letter(m, 2) == 'v' && letter(m, 3) == 'd';
    });
    if (participle_of_biti) {
      t.disable_where(i + 1, [](const char* m, const PrReading&) { return m[0] == 'Z'; });
    }
  }
}

// Street abbreviations ("c.", "ul.") stay only after a street word or a capitalised
// feminine adjective.
void street_abbreviations(const tokens& t) {
  PrZbirka0* c = t.analysis().collection;
  for (int p = 0; p < t.length(); ++p) {
    const bool street_before = p > 0 && t.any_active(p - 1, [&](const char* m, const PrReading& r) {
      const char* lemma = c->LemmaOf(r.entry, nullptr, 0, 0);
      const std::string_view l = lemma != nullptr ? lemma : "";
      if (l == "ulica" || l == "cesta" || l == "trg") return true;
      return m[0] == 'P' && letter(m, 4) == 'z' && letter(m, 5) == 'e' &&
             analysis::rules::begins_with_capital(t.text(p - 1));
    });
    if (street_before) continue;
    t.disable_where(p, [](const char* m, const PrReading&) {
      return m[0] == 'O' && letter(m, 2) == 'h' && (letter(m, 3) == 'c' || letter(m, 3) == 'd');
    });
  }
}

// A preposition the lexicon marks as one to avoid ("tekom") that is also a noun form (the
// dative plural of "tek"): before a word in the case the preposition governs it is the
// preposition, so that it is reported ("Tekom tedna").
void marked_prepositions(const tokens& t) {
  for (int p = 0; p + 1 < t.length(); ++p) {
    char governed = 0;
    for (const PrReading& r : t.readings(p)) {
      const char* m = t.msd(r);
      if (!r.switched_off() && r.span == 1 && m[0] == 'D' && letter(m, 19) != '-')
        governed = letter(m, 4);
    }
    if (governed == 0 || governed == '-') continue;
    const bool governs_next = t.any_active(p + 1, [governed](const char* m, const PrReading&) {
      return (m[0] == 'S' && letter(m, 5) == governed) || (m[0] == 'P' && letter(m, 6) == governed);
    });
    if (!governs_next) continue;
    t.disable_where(p,
                    [](const char* m, const PrReading& r) { return m[0] == 'S' && r.span == 1; });
  }
}

// "je" with no other verb in its stretch of the sentence (up to the commas around it) is the
// verb, not the clitic pronoun that would need one ("Res je sicer, da ...").
void je_without_verb(const tokens& t) {
  const auto verb = [](const char* m, const PrReading&) { return m[0] == 'G'; };
  int start = 0;
  for (int p = 0; p <= t.length(); ++p) {
    if (p < t.length() && !t.is(p, ",")) continue;
    int je = -1, verbs = 0;
    for (int q = start; q < p; ++q) {
      if (t.is(q, "je") && je < 0) {
        je = q;
      } else if (t.any_active(q, verb)) {
        ++verbs;
      }
    }
    if (je >= 0 && verbs == 0 && t.any_active(je, verb))
      t.disable_where(je, [](const char* m, const PrReading&) { return m[0] == 'Z'; });
    start = p + 1;
  }
}

// An infinitive marked as written for the supine ('j') beside its plain reading: without a
// verb of motion before it in the sentence it is the infinitive ("je treba kupiti").
void supine_marks_without_motion(const tokens& t) {
  PrZbirka0* c = t.analysis().collection;
  const auto supine_mark = [](const char* m, const PrReading&) { return letter(m, 19) == 'j'; };
  const auto motion = [c](const char* m, const PrReading& r) {
    return m[0] == 'G' && motion_verb_lemma(c->LemmaOf(r.entry, nullptr, 0, 0));
  };
  bool motion_seen = false;
  for (int p = 0; p < t.length(); ++p) {
    if (!motion_seen && t.any_active(p, supine_mark) &&
        t.any_active(p, [](const char* m, const PrReading&) { return letter(m, 19) != 'j'; }))
      t.disable_where(p, supine_mark);
    motion_seen = motion_seen || t.any_active(p, motion);
  }
}

}  // namespace

int PrAnalizaSL::ApplyHomographRules() {
  if (collection == nullptr) return 0;
  const tokens t(*this);
  letter_words(t);
  accented_homographs(t);
  adjectives_after_locative(t);
  per_token_rules(t, *this);
  pravi_da(t, *this);
  pronoun_gender_after_ki(t);
  auxiliary_after_ki(t);
  auxiliary_after_opening_participle(t);
  negation_before_auxiliary(t);
  street_abbreviations(t);
  marked_prepositions(t);
  supine_marks_without_motion(t);
  je_without_verb(t);
  return 0;
}
