// Reading selection for a segment without a full parse: sets aside readings that must not be
// used, leaves pending kinds the word pass reports (5 missing comma before a conjunction or
// relative pronoun, 6 a comma may be missing, 35 half of a two-part conjunction, 79 a bare
// locative or instrumental opening the block) and lets the language hooks mark word pairs
// and the stretches between conjunctions.
#include <algorithm>
#include <cstring>

#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/agreement.hpp"
#include "engine/orthography/rules/reading_selection.hpp"
#include "engine/orthography/rules/segment_words.hpp"
#include "engine/orthography/rules/stretch_marks.hpp"

namespace {

using Pos = PartOfSpeech;

bool conjunction(MsdView m) { return m.is(Pos::conjunction); }
bool comma_conjunction(MsdView m) { return m.is(Pos::conjunction) && m.class_letter() == 'k'; }

// Multi-word units take the place of their words' one-word readings; noun readings of the
// class "Sx" and readings the lexicon marks 'O' are never used.
void set_aside(const SegmentWords& w, int words) {
  for (int k = 0; k < words; ++k) {
    const int t = w.token(k);
    if (t > 0 && w.symbol(t - 1)) continue;
    int f = 1;
    for (int i = 0; i < w.reading_count(t); ++i) {
      if (w.active(t, i) && !MsdView(w.msd(t, i)).is(Pos::verb))
        f = std::max(f, w.reading(t, i).span);
    }
    if (f >= 2) {
      for (int j = k; j < std::min(k + f, words); ++j) {
        const int u = w.token(j);
        for (int i = 0; i < w.reading_count(u); ++i) {
          if (w.active(u, i) && w.reading(u, i).span <= 1) w.set_aside(u, i);
        }
      }
    }
    for (int i = 0; i < w.reading_count(t); ++i) {
      const MsdView m = w.msd(t, i);
      if (w.active(t, i) && (m.is(Pos::noun, 'x') || m.class_letter() == 'O')) w.set_aside(t, i);
    }
  }
}

// "sem" is the adverb "hither" only where the auxiliary cannot stand: right after another
// word and before an -l participle ("domov sem zaspal") it is the auxiliary.
void set_aside_adverb_sem(const SegmentWords& w, int words) {
  for (int k = 1; k + 1 < words; ++k) {
    const int t = w.token(k);
    const int next = w.token(k + 1);
    if (!w.is(k, "sem") || w.symbol(t - 1) || w.symbol(next) ||
        !w.any_active(next, [](MsdView m) { return m.is(Pos::verb) && m.verb_form() == 'd'; }))
      continue;
    for (int i = 0; i < w.reading_count(t); ++i) {
      if (w.active(t, i) && MsdView(w.msd(t, i)).is(Pos::adverb)) w.set_aside(t, i);
    }
  }
}

bool clause_opener(MsdView m, bool after_preposition) {
  return (m.is(Pos::conjunction) && m.comma_before() == 'd') ||
         (!after_preposition && m.is(Pos::pronoun, 'z') && m.pronoun_use() == 's');
}

// Whether the tagger gave token t a reading that passes `test` (called with its MSD string).
template <class Test>
bool tagged_any(const PrPravopisnik1& c, const PrPodatkiBesedila* tagged, int t, Test test) {
  using D = PrPodatkiBesedila;
  if (tagged == nullptr || t < 0 || t >= tagged->token_count) return false;
  const int first = tagged->token(D::token_first_reading)[static_cast<std::size_t>(t)];
  const int n = tagged->token(D::token_reading_count)[static_cast<std::size_t>(t)];
  for (int i = 0; i < n; ++i) {
    if (first < 0 || first + i >= tagged->reading_count) break;
    const PrReading& r = tagged->readings()[static_cast<std::size_t>(first + i)];
    const MsdView m = c.MsdOf(r);
    if (r.span <= 1 && m.class_letter() != 'x' && test(m)) return true;
  }
  return false;
}

bool after_finite_verb(const SegmentWords& w, int p) {
  return w.any_active(p, [](MsdView m) { return m.is(Pos::verb) && one_of(m.verb_form(), "pv"); });
}

// Pending kind 5 on a subordinating conjunction or a relative pronoun that follows a word.
void mark_missing_commas(const SegmentWords& w, int words, const PrPodatkiBesedila* tagged) {
  static constexpr const char* opening_words[] = {"prav",  "ravno", "zato", "saj", "ker",
                                                  "kajti", "da",    "pa",   "a"};
  for (int k = 0; k < words; ++k) {
    const int t = w.token(k);
    const int p = t - 1;
    if (t == 0 || w.symbol(p)) continue;
    if (t >= 2 &&
        ((w.is(k - 2, "in") && w.is(k - 1, "sicer")) || (w.is(k - 2, "in") && w.is(k - 1, "to")) ||
         (w.is(k - 2, "v") && w.is(k - 1, "resnici")))) {
      continue;
    }
    if (w.any_active(p, conjunction) || w.degree_kar(t)) continue;
    // A capitalised word after a word names a button ("kliknite Da").
    if (w.names_something(t)) continue;
    const bool after_preposition =
        w.any_active(p, [](MsdView m) { return m.is(Pos::preposition); });
    if (p == 0 || w.symbol(p - 1)) {
      if (k == 0 && std::ranges::any_of(opening_words, [&](const char* s) { return w.is(-1, s); }))
        continue;
      if (w.any_active(p, [](MsdView m) { return m.is(Pos::particle, 'a'); })) continue;
    }
    const auto opener = [&](MsdView m) { return clause_opener(m, after_preposition); };
    if (w.any_active(t, opener)) {
      for (int i = 0; i < w.reading_count(t); ++i) {
        if (w.active(t, i) && opener(w.msd(t, i))) w.mark(t, i, ErrorKind::mogoce_manjka_vejica);
      }
    } else if (w.all_active(t, [](MsdView m) { return m.is(Pos::particle); }) &&
               after_finite_verb(w, p) && tagged_any(w.checker(), tagged, t, opener) &&
               !tagged_any(w.checker(), tagged, p, conjunction)) {
      // The analysis reads a conjunction that no comma precedes as a particle (the sentence
      // then reads as one clause). Right after a finite verb ("Vem da pride") the particle
      // stands for the conjunction that misses its comma; elsewhere such words ("naj",
      // "vsaj", "sicer") are particles far more often. The word before is judged on its
      // tagged readings too, as its conjunctions were dropped the same way.
      for (int i = 0; i < w.reading_count(t); ++i) {
        if (w.active(t, i)) w.mark(t, i, ErrorKind::mogoce_manjka_vejica);
      }
    }
  }
}

// Pending kind 35 on a first half of a two-part conjunction without its second half, and on
// a second half met alone.
void mark_conjunction_halves(const SegmentWords& w, int words) {
  for (int l = 0; l < words; ++l) {
    const int t = w.token(l);
    for (int i = 0; i < w.reading_count(t); ++i) {
      if (!w.active(t, i)) continue;
      const MsdView m = w.msd(t, i);
      if (!m.is(Pos::conjunction)) continue;
      if (m.conjunction_part() == 'd') {
        w.mark(t, i, ErrorKind::dvodelni_veznik_ni_v_paru);
      } else if (m.conjunction_part() == 'v') {
        const std::int32_t entry = w.reading(t, i).entry;
        int found = -1;
        for (int h = l + 1; h < words && found < 0; ++h) {
          const int u = w.token(h);
          for (int j = 0; j < w.reading_count(u); ++j) {
            const MsdView n = w.msd(u, j);
            if (w.active(u, j) && n.is(Pos::conjunction) && n.conjunction_part() == 'd' &&
                w.reading(u, j).entry == entry) {
              found = h;
              break;
            }
          }
        }
        if (found >= 0) {
          l = found + 1;  // the loop's step makes it h + 2
          break;
        }
        w.mark(t, i, ErrorKind::dvodelni_veznik_ni_v_paru);
      }
    }
  }
}

// Pending kind 6 on "je" as a pronoun in a segment without "ne" or a negated verb ("ki je
// nisem videla") and without a conjunction that would join a clause. Nor where a command's
// name holds a verb ("okno Kopiraj tabelo je"): the analysis took that verb for the
// clause's and left "je" the pronoun.
void mark_pronoun_je(const SegmentWords& w, int words, const std::locale& locale) {
  const auto two_bytes = [&](int t, const char* s) {
    return w.length(t) == 2 && StrNICmpLocale(w.block_text() + w.start(t), s, 2, locale) == 0;
  };
  for (int k = 0; k < words; ++k) {
    const int t = w.token(k);
    if (two_bytes(t, "ne") || w.any_active(t, [](MsdView m) { return m.negation() == 'd'; })) {
      return;
    }
    if (w.names_something(t) && w.any_active(t, [](MsdView m) { return m.is(Pos::verb); })) return;
  }
  for (int k = 0; k < words; ++k) {
    const int t = w.token(k);
    if (!two_bytes(t, "je")) continue;
    for (int i = 0; i < w.reading_count(t); ++i) {
      if (w.active(t, i) && MsdView(w.msd(t, i)).is(Pos::pronoun) &&
          MsdView(w.msd(t, i)).clitic() == 'd')
        w.mark(t, i, ErrorKind::v_stavku_mogoce_manjka_vejica);
    }
  }
}

// Pending kind 79 on a block opening with a bare locative or instrumental.
void mark_opening_case(const SegmentWords& w) {
  const int t = w.token(0);
  if (t != 0 || w.symbol(t)) return;
  for (int i = 0; i < w.reading_count(t); ++i) {
    const MsdView m = w.msd(t, i);
    const Case kase = m.grammatical_case();
    const bool bare = (m.is(Pos::adjective) || m.is(Pos::pronoun) || m.is(Pos::noun)) &&
                      (kase == Case::locative || kase == Case::instrumental);
    if (w.active(t, i) && bare && one_of(m.class_letter(), "abcd-"))
      w.mark(t, i, ErrorKind::samostojen_mestnik_ali_orodnik);
  }
}

}  // namespace

void ReadingSelection::CheckSegment(PassScope& pass) const {
  if (!pass.passes_run || pass.parsed) return;
  for (const int mode : {1, 0, 2}) SelectReadings(pass, mode);
}

int ReadingSelection::SelectReadings(const PassScope& pass, int mode) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;

  if (c.readingStates.empty() || block.analysed == nullptr) return 0;
  const SegmentWords w(c, block);
  const int words = c.tokenCount;
  if (mode == 1 && words > 0) {
    set_aside(w, words);
    set_aside_adverb_sem(w, words);
    mark_missing_commas(w, words, block.tagged);
    mark_conjunction_halves(w, words);
  }
  if (c.collection == nullptr || c.collection->language() == 0)
    mark_pronoun_je(w, words, c.Settings().locale);
  if (mode == 1 && words > 0) mark_opening_case(w);

  for (int k = 0; k + 1 < words; ++k) MarkPairAgreement(pass, k);
  // Stretches run between conjunctions that are not comma-marked ('k') and symbols.
  const auto last_conjunction_plain = [&](int t) {
    int last = -1;
    for (int i = 0; i < w.reading_count(t); ++i) {
      if (w.active(t, i) && conjunction(w.msd(t, i))) last = i;
    }
    return last >= 0 && !comma_conjunction(w.msd(t, last));
  };
  const auto only_comma_conjunctions = [&](int t) { return w.all_active(t, comma_conjunction); };
  for (int j = 0; j < words;) {
    while (j < words) {
      const int t = w.token(j);
      if (!w.symbol(t) && !last_conjunction_plain(t) && !only_comma_conjunctions(t)) break;
      ++j;
    }
    if (j >= words) {
      MarkStretchVerbs(pass, words, words);
      break;
    }
    int i = j;
    for (; i < words; ++i) {
      const int t = w.token(i);
      if (w.reading_count(t) == 0 && !w.symbol(t)) continue;
      if (w.symbol(t)) break;
      if (w.any_active(t, [](MsdView m) { return conjunction(m) && !comma_conjunction(m); })) break;
      bool marked = false;
      for (int r = 0; r < w.reading_count(t); ++r)
        marked = marked || comma_conjunction(w.msd(t, r)) ||
                 w.has_state(t, r, ErrorKind::mogoce_manjka_vejica);
      const bool only_conjunctions =
          !w.any_active(t, [](MsdView m) { return !comma_conjunction(m); });
      if (only_conjunctions && marked) break;
    }
    MarkStretchVerbs(pass, j, i);
    j = i + 1;
  }
  return 0;
}
