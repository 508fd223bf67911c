// The sentence rules: the Slovene disambiguation pass over one segment. Each rule looks at
// neighbouring tokens and switches off readings that cannot stand there; the rules run once
// each, in the order of ApplySentenceRules. Switching off goes through DisableReading, so
// the order in which a rule visits the readings decides which one survives.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/rules/rule_support.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;

using analysis::rules::letter;

bool starts(const char* msd, std::string_view prefix) {
  return std::string_view(msd).starts_with(prefix);
}

// The readings of a token with their MSD strings, visited from the first or from the last;
// only readings still active when reached are handed to `visit`.
class token_readings {
 public:
  token_readings(PrAnaliza1& a, int position)
      : a_(a), p_(position), readings_(a.ReadingsAt(position)) {}

  bool any() const { return !readings_.empty(); }
  template <class Visit>
  void from_first(Visit&& visit) const {
    for (std::size_t b = 0; b < readings_.size(); ++b)
      if (!readings_[b].switched_off()) visit(msd(b), readings_[b], static_cast<int>(b));
  }
  template <class Visit>
  void from_last(Visit&& visit) const {
    for (std::size_t b = readings_.size(); b-- > 0;)
      if (!readings_[b].switched_off()) visit(msd(b), readings_[b], static_cast<int>(b));
  }
  // Whether every active reading passes the test, at least one being active.
  template <class Test>
  bool all(Test&& test) const {
    int active = 0;
    bool ok = true;
    from_first([&](const char* m, const PrReading& r, int) {
      ++active;
      ok = ok && test(m, r);
    });
    return active > 0 && ok;
  }
  void off(int b) const { a_.DisableReading(p_, b); }

 private:
  const char* msd(std::size_t b) const { return a_.collection->MsdString(readings_[b].msd); }

  PrAnaliza1& a_;
  int p_;
  std::span<PrReading> readings_;
};

// A question leaves its first word only its interrogative-pronoun readings.
void question_pronoun(PrAnaliza1& a) {
  const int n = a.sentence_length;
  if (!a.TokenIs(n - 1, "?")) return;
  const token_readings first(a, 0);
  bool pronoun = false;
  first.from_first(
      [&](const char* m, const PrReading&, int) { pronoun = pronoun || starts(m, "Zv"); });
  if (!pronoun) return;
  first.from_first([&](const char* m, const PrReading&, int b) {
    if (!starts(m, "Zv")) first.off(b);
  });
}

// "ne" before a word that can only be a verb is no conjunction.
void ne_before_a_verb(PrAnaliza1& a) {
  for (int k = 0; k + 1 < a.sentence_length; ++k) {
    if (!a.TokenIs(k, "ne")) continue;
    const token_readings next(a, k + 1);
    if (!next.any() || !next.all([](const char* m, const PrReading&) { return m[0] == 'G'; }))
      continue;
    const token_readings ne(a, k);
    ne.from_last([&](const char* m, const PrReading&, int b) {
      if (m[0] == 'V' && (letter(m, 3) == 'v' || letter(m, 3) == 'd')) ne.off(b);
    });
  }
}

// Word pairs that rule readings of their first word out.
struct fixed_pair {
  const char* first;
  std::array<const char*, 2> second;
  std::array<const char*, 5> msds;
};

const fixed_pair fixed_pairs[] = {
    {"rekel", {"sem", "je"}, {"Sosdr---d", "Sosmr---m"}},
    {"rekla",
     {"sem", "je"},
     {"Soser---e", "Sosmi---m", "Sosmt---m", "Sosdi---d---------g", "Sosdt---d---------g"}},
    {"kljub", {"da"}, {"Dped"}},
};

void fixed_pairs_rule(PrAnaliza1& a) {
  for (int l = 1; l < a.sentence_length; ++l) {
    for (const fixed_pair& pair : fixed_pairs) {
      if (!a.TokenIs(l - 1, pair.first)) continue;
      if (std::none_of(pair.second.begin(), pair.second.end(),
                       [&](const char* w) { return w && a.TokenIs(l, w); }))
        continue;
      for (const char* msd : pair.msds)
        if (msd != nullptr) a.DisableReadingsByMsd(l - 1, msd);
    }
  }
}

// Letter a, or letter b when a is "-" (a governed number or case over the form's own).
char either(const char* m, std::size_t a, std::size_t b) {
  return letter(m, a) != '-' ? letter(m, a) : letter(m, b);
}

// Gender, number and case of a word as its neighbour sees them.
struct triple {
  char gender, number, grammatical_case;
};

bool is_numeral_noun(const char* m) {
  return m[0] == 'K' && (m[1] == 'v' || m[1] == 'd') && letter(m, 6) == 'b';
}

// The agreement test of a modifier triple (or a head's triple) t against letters `g`, `n`
// and `c`: a gender of "-" on either side agrees with any.
bool agrees(const triple& t, char g, char n, char c) {
  return (t.gender == '-' || g == '-' || t.gender == g) && t.number == n && t.grammatical_case == c;
}

// 4a: the cases a preposition takes, and 4b: no adverb between the preposition and its noun.
void preposition_takes_case(PrAnalizaSL& a, const token_readings& word, const token_readings& next,
                            int m) {
  const int n = a.sentence_length;
  std::string cases;
  bool other = false;
  const bool od_do = a.TokenIs(m, "od") || a.TokenIs(m, "do");
  word.from_first([&](const char* r, const PrReading&, int) {
    if (r[0] == 'D') {
      if (cases.size() < 299) cases += letter(r, 4);
    } else if (!(r[0] == 'V' && od_do)) {
      other = true;
    }
  });
  const bool preposition = !cases.empty() && !other;
  const auto taken = [&](char c) { return cases.find(c) != std::string::npos; };
  if (preposition) {
    bool fits = false;
    next.from_first([&](const char* r, const PrReading&, int) {
      fits = fits || r[0] == 'R' || (r[0] == 'S' && taken(letter(r, 5))) ||
             (r[0] == 'P' && r[1] != 'g' && taken(letter(r, 6))) ||
             (r[0] == 'Z' && letter(r, 11) != 'r' && taken(letter(r, 6))) ||
             (is_numeral_noun(r) && taken(letter(r, 5)));
    });
    if (fits) {
      next.from_first([&](const char* r, const PrReading&, int b) {
        bool off = r[0] == 'G' || (r[0] == 'P' && r[1] == 'g');
        if (!off && (r[0] == 'P' || (r[0] == 'Z' && letter(r, 11) != 'r')))
          off = !taken(letter(r, 6));
        else if (!off && (r[0] == 'S' || is_numeral_noun(r)))
          off = !taken(letter(r, 5));
        if (off) next.off(b);
      });
    }
    // 4b: no adverb between the preposition and its noun.
    if (m + 2 < n &&
        a.input->token(D::token_type)[static_cast<std::size_t>(a.sentence_start + m + 2)] == 0) {
      const token_readings after(a, m + 2);
      if (after.any() && after.all([](const char* r, const PrReading&) {
            return (r[0] == 'S' && letter(r, 5) != 'r') ||
                   (r[0] == 'Z' && letter(r, 11) == 's' && letter(r, 6) != 'r');
          })) {
        next.from_first([&](const char* r, const PrReading&, int b) {
          if (r[0] == 'R') next.off(b);
        });
      }
    }
  }
}

// 4c: the preposition's own case from the word after it.
void preposition_case_from_next(const token_readings& word, const token_readings& next) {
  bool has_preposition = false;
  word.from_first([&](const char* r, const PrReading&, int) {
    has_preposition = has_preposition || r[0] == 'D';
  });
  if (has_preposition) {
    std::string found;
    bool unknown = false;
    next.from_first([&](const char* r, const PrReading&, int) {
      char c = '\0';
      if (r[0] == 'K' && (r[1] == 'v' || r[1] == 'd') && letter(r, 6) == 'r')
        c = letter(r, 5);
      else if (r[0] == 'P')
        c = letter(r, 6);
      else if (r[0] == 'S')
        c = letter(r, 5);
      else if (r[0] == 'Z' && (letter(r, 11) == 's' || letter(r, 11) == 'p') && letter(r, 6) != '-')
        c = letter(r, 6);
      else
        unknown = true;
      if (c != '\0' && found.find(c) == std::string::npos) found += c;
    });
    if (!unknown && !found.empty()) {
      word.from_first([&](const char* r, const PrReading&, int b) {
        if (r[0] == 'D' && found.find(letter(r, 4)) == std::string::npos) word.off(b);
      });
    }
  }
}

// 4d: a modifier before its head.
void modifier_before_head(const token_readings& word, const token_readings& next) {
  std::vector<triple> modifiers;
  bool not_modifier = false;
  word.from_first([&](const char* r, const PrReading&, int) {
    if (is_numeral_noun(r))
      modifiers.push_back({letter(r, 3), letter(r, 4), letter(r, 5)});
    else if (r[0] == 'K' && r[1] == 'g' && (letter(r, 6) == 'a' || letter(r, 6) == 'b'))
      modifiers.push_back({letter(r, 3), either(r, 11, 4), either(r, 12, 5)});
    else if (r[0] == 'Z' && letter(r, 11) == 'p' && r[1] != 'z')
      modifiers.push_back({letter(r, 4), either(r, 15, 5), either(r, 16, 6)});
    else if (r[0] == 'P' && r[1] != 'g')
      modifiers.push_back({letter(r, 4), either(r, 12, 5), either(r, 13, 6)});
    else
      not_modifier = true;
  });
  if (modifiers.size() > 300) modifiers.resize(300);
  if (!not_modifier && !modifiers.empty()) {
    next.from_last([&](const char* r, const PrReading&, int b) {
      const auto any_agrees = [&](char g, char nu, char c) {
        return std::any_of(modifiers.begin(), modifiers.end(),
                           [&](const triple& t) { return agrees(t, g, nu, c); });
      };
      const auto any_equal = [&](char g, char nu, char c) {
        return std::any_of(modifiers.begin(), modifiers.end(), [&](const triple& t) {
          return t.gender == g && t.number == nu && t.grammatical_case == c;
        });
      };
      if ((r[0] == 'S' || is_numeral_noun(r)) &&
          !any_agrees(letter(r, 3), letter(r, 4), letter(r, 5)))
        next.off(b);
      else if (((r[0] == 'Z' && (letter(r, 11) == 's' || letter(r, 11) == 'p')) ||
                (r[0] == 'P' && r[1] != 'g')) &&
               !any_equal(letter(r, 4), letter(r, 5), letter(r, 6)))
        next.off(b);
    });
  }
}

// 4e: the head after its modifier, and 4f: the word before against the head.
void head_after_modifier(PrAnalizaSL& a, const token_readings& word, const token_readings& next,
                         int m) {
  std::vector<triple> heads;
  bool not_head = false;
  next.from_first([&](const char* r, const PrReading&, int) {
    if (r[0] == 'Z' && (letter(r, 11) == 's' || letter(r, 11) == 'p'))
      heads.push_back({letter(r, 4), letter(r, 5), letter(r, 6)});
    else if (r[0] == 'S')
      heads.push_back({letter(r, 3), letter(r, 4), letter(r, 5)});
    else if (r[0] == 'P' && r[1] != 'g')
      heads.push_back({letter(r, 4), letter(r, 5), letter(r, 6)});
    else
      not_head = true;
  });
  if (!not_head && !heads.empty()) {
    const auto all_cases = [&](auto&& test) {
      return std::all_of(heads.begin(), heads.end(),
                         [&](const triple& t) { return test(t.grammatical_case); });
    };
    if (all_cases([](char c) { return c == 'r'; }) && a.TokenIs(m, "od")) {
      a.DisableReadingsOfLemma(m, 0);
    }
    // 4f: the word before against the head.
    const bool locative_like = all_cases([](char c) { return c == 'o' || c == 'm'; });
    const auto case_test = [&](char c) {
      if (c == '-') return true;
      return (c == 'o' || c == 'm') &&
             std::any_of(heads.begin(), heads.end(),
                         [&](const triple& t) { return t.grammatical_case == c; });
    };
    const auto any_head = [&](char g, char nu, char c) {
      return std::any_of(heads.begin(), heads.end(),
                         [&](const triple& t) { return agrees(t, g, nu, c); });
    };
    word.from_last([&](const char* r, const PrReading& reading, int b) {
      if (reading.span >= 2) return;
      bool off = false;
      if (is_numeral_noun(r) ||
          (r[0] == 'K' && r[1] == 'g' && (letter(r, 6) == 'a' || letter(r, 6) == 'b'))) {
        off = !any_head(letter(r, 3), either(r, 11, 4), either(r, 12, 5));
      } else if (r[0] == 'Z' && r[1] == 'z') {
      } else if (r[0] == 'Z' && letter(r, 11) == 'p') {
        off = !any_head(letter(r, 4), either(r, 15, 5), either(r, 16, 6));
      } else if (r[0] == 'P' && r[1] != 'g') {
        off = !any_head(letter(r, 4), either(r, 12, 5), either(r, 13, 6));
      } else if (r[0] == 'K') {
        off = locative_like && r[1] == '-' && letter(r, 6) == 'r';
      } else if (r[0] == 'S') {
        off = locative_like && !case_test(letter(r, 5));
      } else if (r[0] == 'Z' && letter(r, 11) == 's') {
        off = locative_like && !case_test(letter(r, 6));
      }
      if (off) word.off(b);
    });
  }
}

// 4g: no locative or instrumental right after a noun or verb that does not take one.
void no_case_the_word_before_rules_out(const token_readings& word, const token_readings& next) {
  if (word.all([](const char* r, const PrReading&) { return r[0] == 'S' || r[0] == 'G'; })) {
    bool locative = false, instrumental = false;
    word.from_first([&](const char* r, const PrReading&, int) {
      locative = locative || (r[0] == 'S' && letter(r, 5) == 'm');
      instrumental = instrumental || (r[0] == 'S' && letter(r, 5) == 'o');
    });
    if (!(locative && instrumental)) {
      const auto excluded = [&](char c) {
        return (c == 'm' && !locative) || (c == 'o' && !instrumental);
      };
      next.from_last([&](const char* r, const PrReading&, int b) {
        if (((r[0] == 'S' || is_numeral_noun(r)) && excluded(letter(r, 5))) ||
            (((r[0] == 'Z' && (letter(r, 11) == 's' || letter(r, 11) == 'p')) ||
              (r[0] == 'P' && r[1] != 'g')) &&
             excluded(letter(r, 6)))) {
          next.off(b);
        }
      });
    }
  }
}

// Neighbour agreement: a preposition and the case after it, a modifier and its head, and no
// locative or instrumental without a preposition.
void neighbour_agreement(PrAnalizaSL& a) {
  const int n = a.sentence_length;
  const auto joined = [&](int p) {
    return a.input->token(D::token_type)[static_cast<std::size_t>(a.sentence_start + p)];
  };
  for (int m = 0; m + 1 < n;) {
    const token_readings word(a, m), next(a, m + 1);
    if (joined(m) != 0 || joined(m + 1) != 0 || !word.any() || !next.any()) {
      ++m;
      continue;
    }

    preposition_takes_case(a, word, next, m);
    preposition_case_from_next(word, next);
    modifier_before_head(word, next);
    head_after_modifier(a, word, next, m);
    no_case_the_word_before_rules_out(word, next);

    // 4h: on past the tokens a multi-token reading covers.
    int step = 1;
    word.from_first([&](const char* r, const PrReading& reading, int) {
      if (r[0] != 'G') step = std::max(step, reading.span);
    });
    m += step;
  }
}

// One finite verb per stretch between separators: when one token of the stretch can only be a
// finite verb (or only a participle), the verb readings of the others go.
void one_finite_verb_per_stretch(PrAnaliza1& a) {
  const int n = a.sentence_length;
  const auto joined = [&](int p) {
    return a.input->token(D::token_type)[static_cast<std::size_t>(a.sentence_start + p)] != 0;
  };
  for (int s = 0;;) {
    int e = n - 1;
    for (int t = s + 1; t <= n - 2; ++t) {
      bool conjunction = false;
      token_readings(a, t).from_first(
          [&](const char* m, const PrReading&, int) { conjunction = conjunction || m[0] == 'V'; });
      if (joined(t) || conjunction) {
        e = t;
        break;
      }
    }
    if (e > s + 1) {
      // The single token of the stretch that passes `test`, or -1.
      const auto single = [&](auto&& test) {
        int found = -1;
        for (int t = s; t <= e; ++t) {
          if (!test(t)) continue;
          if (found >= 0) return -1;
          found = t;
        }
        return found;
      };
      const int v = single([&](int t) {
        return !a.TokenIs(t, "de") && token_readings(a, t).all([](const char* m, const PrReading&) {
          return m[0] == 'G' && (letter(m, 3) == 'g' || letter(m, 3) == 'p' || letter(m, 3) == 'v');
        });
      });
      const int u = single([&](int t) {
        return token_readings(a, t).all(
            [](const char* m, const PrReading&) { return m[0] == 'G' && letter(m, 3) == 'd'; });
      });
      if (v >= 0 || u >= 0) {
        std::string numbers;
        if (v >= 0 && token_readings(a, v).all([](const char* m, const PrReading&) {
              return starts(m, "Gvp") && letter(m, 6) != '-';
            })) {
          token_readings(a, v).from_first(
              [&](const char* m, const PrReading&, int) { numbers += letter(m, 6); });
        }
        for (int m = s; m <= e; ++m) {
          const token_readings token(a, m);
          token.from_last([&](const char* msd, const PrReading&, int b) {
            const char kind = letter(msd, 3);
            const bool finite = msd[0] == 'G' && (kind == 'g' || kind == 'p' || kind == 'v');
            const bool verb_form =
                starts(msd, "Gp") && (kind == 'd' || kind == 'g' || kind == 'p' || kind == 'v');
            const bool other_number = !numbers.empty() && msd[0] == 'G' && kind == 'd' &&
                                      letter(msd, 6) != '-' &&
                                      numbers.find(letter(msd, 6)) == std::string::npos;
            if ((v >= 0 && v != m && finite) || (u >= 0 && u != m && verb_form) || other_number)
              token.off(b);
          });
        }
      }
    }
    if (e + 1 >= n) break;
    s = e;
  }
}

// A multi-token reading needs a lexicon entry (abbreviations "Oy" excepted).
void multi_token_readings_need_an_entry(PrAnaliza1& a) {
  for (int t = 0; t < a.sentence_length; ++t) {
    const token_readings token(a, t);
    token.from_first([&](const char* m, const PrReading& r, int b) {
      if (!starts(m, "Oy") && r.span > 1 && r.codes[0] == 0) token.off(b);
    });
  }
}

}  // namespace

int PrAnalizaSL::ApplySentenceRules() {
  if (collection == nullptr || input == nullptr || sentence_length <= 0) return 0;
  question_pronoun(*this);
  if (sentence_length >= 2) {
    ne_before_a_verb(*this);
    fixed_pairs_rule(*this);
    neighbour_agreement(*this);
    one_finite_verb_per_stretch(*this);
  }
  multi_token_readings_need_an_entry(*this);
  return 0;
}
