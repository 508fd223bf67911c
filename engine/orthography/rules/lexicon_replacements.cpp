#include "engine/orthography/rules/lexicon_replacements.hpp"

#include <algorithm>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/commas.hpp"
#include "engine/orthography/rules/segment_marks.hpp"
#include "engine/orthography/rules/segment_words.hpp"

bool LexiconReplacements::CommaFreeConjunction(const char* msd, const char* meaning_name) {
  // The meaning's flag group says the unit is written without a comma (its lowest bit).
  const MsdView m = msd;
  return m.is(PartOfSpeech::conjunction) && m.comma_before() == 'n' &&
         MeaningWarningKind(meaning_name) ==
             KindNumber(ErrorKind::nadomestljiva_morda_odsvetovana_uporaba_besede);
}

int LexiconReplacements::ReportWord(const PassScope& pass, const PendingWord& word) const {
  PrPravopisnik1& c = pass.checker;
  if (!word.is(ErrorKind::zatipkana_beseda) || c.collection == nullptr) return 0;
  const SegmentWords w(c, pass.block);
  const int t = w.token(word.index);
  if (word.reading < 0 || word.reading >= w.reading_count(t)) return 0;
  const PrReading& r = w.reading(t, word.reading);
  const std::uint32_t meaning = r.codes[0] & 0xFFFFFFu;
  if (r.span < 2 || meaning == 0 ||
      !CommaFreeConjunction(w.msd(t, word.reading), c.collection->MeaningName(meaning))) {
    return 0;
  }
  const int span = std::min(r.span, c.tokenCount - word.index);
  CommaFindings::ReportConjunctionCommas(pass, word.index, span);
  return span;
}
