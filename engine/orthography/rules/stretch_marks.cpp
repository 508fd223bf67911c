// Marks on the verb forms of one stretch between conjunctions of a segment without a full
// parse: a participle whose number does not fit the auxiliary "biti" (kind 18), and verb forms
// that only stand side by side when a comma between them is missing (kind 6). The marks are
// pending kinds: they also take the marked readings out of the later passes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/stretch_marks.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

using Pos = PartOfSpeech;

// Room of the participle list; participles beyond it are left unmarked.
constexpr std::size_t participle_room = 12;

class Stretch {
 public:
  Stretch(const SegmentWords& w, int start, int end) : w_(w), start_(start), end_(end) {}

  // Kind 18: a participle against the auxiliary of the stretch.
  void MarkParticiples() const {
    int auxiliary = -1;
    bool on = true;
    std::vector<int> participles;
    for (int k = start_; k < end_; ++k) {
      const int t = w_.token(k);
      if (w_.reading_count(t) == 0) continue;
      if (w_.any_active(t, [](MsdView m) { return m.is(Pos::conjunction); })) on = false;
      if (w_.all_active(t, [](MsdView m) { return m.is(Pos::verb, 'v'); })) {
        if (w_.any_active(t, [](MsdView m) { return one_of(m.verb_form(), "pg"); }))
          auxiliary = k;
        else if (auxiliary < 0)
          on = false;
      }
      if (w_.all_active(t, [](MsdView m) { return m.is(Pos::verb) && m.verb_form() == 'd'; }) &&
          participles.size() < participle_room) {
        participles.push_back(k);
      }
    }
    if (participles.empty() || !on || auxiliary < 0) return;
    const int a = w_.token(auxiliary);
    for (const int k : participles) {
      const int t = w_.token(k);
      for (int i = 0; i < w_.reading_count(t); ++i) {
        if (!w_.active(t, i)) continue;
        const Number number = MsdView(w_.msd(t, i)).number();
        if (number == Number::unset || w_.any_active(a, [&](MsdView h) {
              return h.number() == Number::unset || h.number() == number;
            }))
          continue;
        w_.mark(t, i, ErrorKind::neujemanje_glagola_biti_z_deleznikom);
      }
    }
  }

  // Kind 6: a second finite verb form beside the first one.
  void MarkSecondVerbs() const {
    const int l =
        First([](MsdView m) { return m.is(Pos::verb) && one_of(m.verb_form(), "gpv"); }, true);
    if (l < 0) return;
    const bool auxiliary = w_.any_active(w_.token(l), [](MsdView m) { return m.type() == 'v'; });
    for (int m = start_; m < end_; ++m) {
      if (m == l || w_.is(m, "de")) continue;
      MarkVerbs(m, [&](MsdView v) {
        return one_of(v.verb_form(), "gpv") || (!auxiliary && v.verb_form() == 'd');
      });
    }
  }

  // Kind 6: an adjective between a noun and "kot" or "od" (a comparison that opens a clause).
  void MarkComparisons() const {
    for (int k = start_; k + 2 < end_; ++k) {
      const int noun = w_.token(k), next = w_.token(k + 2);
      if (!w_.all_active(noun, [](MsdView m) { return m.is(Pos::noun); }) ||
          !w_.all_active(next, [](MsdView m) { return m.is(Pos::preposition); })) {
        continue;
      }
      const bool comparison = w_.is(k + 2, "kot") || w_.is(k + 2, "od");
      const int t = w_.token(k + 1);
      for (int i = 0; i < w_.reading_count(t); ++i) {
        const MsdView m = w_.msd(t, i);
        if (w_.active(t, i) && m.is(Pos::adjective) &&
            (m.type() == 'l' || (comparison && m.degree() == 'p')))
          w_.mark(t, i, ErrorKind::v_stavku_mogoce_manjka_vejica);
      }
    }
  }

  // Kind 6: verb forms beside a word that is only a participle of a full verb.
  void MarkBesideParticiple() const {
    const int k =
        First([](MsdView m) { return m.is(Pos::verb) && m.type() != 'v' && m.verb_form() == 'd'; },
              false);
    if (k < 0) return;
    for (int m = start_; m < end_; ++m) {
      if (m == k || w_.is(m, "de")) continue;
      const bool far = k == 0 && m > start_ + 5;
      MarkVerbs(
          m, [&](MsdView v) { return one_of(v.verb_form(), "dpv") && (v.type() != 'v' || far); });
    }
  }

  // Kind 6: verb forms beside the last word that is only an infinitive or supine, unless the
  // verb's frame takes such a form.
  void MarkBesideInfinitive() const {
    int b = -1;
    for (int k = end_ - 1; k >= start_ && b < 0; --k) {
      if (!w_.names_something(w_.token(k)) && w_.all_active(w_.token(k), [](MsdView m) {
            return m.is(Pos::verb) && m.type() != 'v' && one_of(m.verb_form(), "mn");
          })) {
        b = k;
      }
    }
    if (b < 0) return;
    PrZbirka0* collection = w_.checker().collection;
    for (int k = start_; k < end_; ++k) {
      if (k == b) continue;
      const int t = w_.token(k);
      if (w_.names_something(t)) continue;
      for (int i = 0; i < w_.reading_count(t); ++i) {
        const MsdView m = w_.msd(t, i);
        if (!w_.active(t, i) || !m.is(Pos::verb) || m.type() == 'v') continue;
        if (!one_of(m.verb_form(), "dpv") && !(one_of(m.verb_form(), "mn") && k < b)) continue;
        if (collection != nullptr && !TakesVerbForm(*collection, w_.reading(t, i).entry))
          w_.mark(t, i, ErrorKind::v_stavku_mogoce_manjka_vejica);
      }
    }
  }

 private:
  // The first word of the stretch (skipping "de" when `skip_de`) whose active readings all
  // pass `test`; -1 when none.
  template <class Test>
  int First(Test test, bool skip_de) const {
    for (int k = start_; k < end_; ++k) {
      if (skip_de && w_.is(k, "de")) continue;
      if (!w_.names_something(w_.token(k)) && w_.all_active(w_.token(k), test)) return k;
    }
    return -1;
  }

  template <class Test>
  void MarkVerbs(int k, Test test) const {
    const int t = w_.token(k);
    if (w_.names_something(t)) return;
    for (int i = 0; i < w_.reading_count(t); ++i) {
      const MsdView m = w_.msd(t, i);
      if (w_.active(t, i) && m.is(Pos::verb) && test(m))
        w_.mark(t, i, ErrorKind::v_stavku_mogoce_manjka_vejica);
    }
  }

  // Whether the entry's frame names an infinitive or clause item; without a frame we know
  // nothing and say yes, so no mark is made.
  static bool TakesVerbForm(PrZbirka0& collection, std::int32_t entry) {
    PrFrame frame;
    if (collection.FormFrames(entry, &frame) < 0) return true;
    const int n = std::min<int>(frame.slotCount, PrFrame::kSlots);
    for (int i = 0; i < n; ++i) {
      const int type = frame.slotCategory[static_cast<std::size_t>(i)];
      if (type == 14 || type == 15 || type == 32) return true;
    }
    return false;
  }

  const SegmentWords& w_;
  int start_, end_;
};

}  // namespace

void MarkStretchVerbs(const PassScope& pass, int start, int end) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;

  if (block.analysed == nullptr || c.readingStates.empty()) return;
  const SegmentWords w(c, block);
  end = std::min(end, c.tokenCount);
  if (start < 0 || start >= end) return;
  const Stretch s(w, start, end);
  s.MarkParticiples();
  s.MarkSecondVerbs();
  s.MarkComparisons();
  s.MarkBesideParticiple();
  s.MarkBesideInfinitive();
}
