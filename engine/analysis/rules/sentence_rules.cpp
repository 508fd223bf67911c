// The sentence rules: the Slovene disambiguation pass over one segment. Each rule looks at
// neighbouring tokens and switches off readings that cannot stand there; the rules run once
// each, in the order of ApplySentenceRules. Switching off goes through DisableReading, so
// the order in which a rule visits the readings decides which one survives.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;

char letter(const char* msd, std::size_t k) { return msd[k - 1]; }
bool starts(const char* msd, std::string_view prefix) { return std::string_view(msd).starts_with(prefix); }

// The readings of a token with their MSD strings, visited from the first or from the last;
// only readings still active when reached are handed to `visit`.
class token_readings {
 public:
  token_readings(PrAnaliza1& a, int position) : a_(a), p_(position), readings_(a.ReadingsAt(position)) {}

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
  first.from_first([&](const char* m, const PrReading&, int) { pronoun = pronoun || starts(m, "Zv"); });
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
    if (!next.any() || !next.all([](const char* m, const PrReading&) { return m[0] == 'G'; })) continue;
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
    {"rekla", {"sem", "je"}, {"Soser---e", "Sosmi---m", "Sosmt---m", "Sosdi---d---------g", "Sosdt---d---------g"}},
    {"kljub", {"da"}, {"Dped"}},
};

void fixed_pairs_rule(PrAnaliza1& a) {
  for (int l = 1; l < a.sentence_length; ++l) {
    for (const fixed_pair& pair : fixed_pairs) {
      if (!a.TokenIs(l - 1, pair.first)) continue;
      if (std::none_of(pair.second.begin(), pair.second.end(), [&](const char* w) { return w && a.TokenIs(l, w); }))
        continue;
      for (const char* msd : pair.msds)
        if (msd != nullptr) a.DisableReadingsByMsd(l - 1, msd);
    }
  }
}

// One finite verb per stretch between separators: when one token of the stretch can only be a
// finite verb (or only a participle), the verb readings of the others go.
void one_finite_verb_per_stretch(PrAnaliza1& a) {
  const int n = a.sentence_length;
  const auto joined = [&](int p) { return a.input->token(D::token_type)[static_cast<std::size_t>(a.sentence_start + p)] != 0; };
  for (int s = 0;;) {
    int e = n - 1;
    for (int t = s + 1; t <= n - 2; ++t) {
      bool conjunction = false;
      token_readings(a, t).from_first([&](const char* m, const PrReading&, int) { conjunction = conjunction || m[0] == 'V'; });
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
        return token_readings(a, t).all([](const char* m, const PrReading&) { return m[0] == 'G' && letter(m, 3) == 'd'; });
      });
      if (v >= 0 || u >= 0) {
        std::string numbers;
        if (v >= 0 && token_readings(a, v).all([](const char* m, const PrReading&) {
              return starts(m, "Gvp") && letter(m, 6) != '-';
            })) {
          token_readings(a, v).from_first([&](const char* m, const PrReading&, int) { numbers += letter(m, 6); });
        }
        for (int m = s; m <= e; ++m) {
          const token_readings token(a, m);
          token.from_last([&](const char* msd, const PrReading&, int b) {
            const char kind = letter(msd, 3);
            const bool finite = msd[0] == 'G' && (kind == 'g' || kind == 'p' || kind == 'v');
            const bool verb_form = starts(msd, "Gp") && (kind == 'd' || kind == 'g' || kind == 'p' || kind == 'v');
            const bool other_number = !numbers.empty() && msd[0] == 'G' && kind == 'd' && letter(msd, 6) != '-' &&
                                      numbers.find(letter(msd, 6)) == std::string::npos;
            if ((v >= 0 && v != m && finite) || (u >= 0 && u != m && verb_form) || other_number) token.off(b);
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
    one_finite_verb_per_stretch(*this);
  }
  multi_token_readings_need_an_entry(*this);
  return 0;
}
