// Capital-letter marks: where a word's capitalisation disagrees with the lexicon's spelling
// of its entry or with its place in the sentence, its readings get a pending kind that the
// word pass reports.
#include <algorithm>
#include <cstring>

#include "engine/orthography/rules/capitals.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/block_view.hpp"

namespace {

using Pos = PartOfSpeech;

using D = PrPodatkiBesedila;

constexpr int case_capital_initial = 1;
constexpr int case_capitals = 2;
constexpr int case_third_class = 4;

int index_in(const std::int32_t* codes, int count, std::int32_t entry) {
  const auto* end = codes + count;
  const auto* hit = std::find(codes, end, entry);
  return hit == end ? -1 : static_cast<int>(hit - codes);
}

// "NATO-ja", "ZDA." : the part before the first '-' or '.' is written in capitals already.
bool capital_stem(std::string_view word) {
  const std::size_t cut = word.find_first_of("-.");
  return cut != std::string_view::npos && cut > 0 &&
         CountIfCapitalsOrDigits(word.data(), static_cast<int>(cut)) != 0;
}

// Whether the first letter (of an entity, its name's first letter) is a capital A-Z.
bool capital_initial(std::string_view word) {
  if (word.empty()) return false;
  const char first = word[0] == '&' && word.size() > 1 ? word[1] : word[0];
  return first >= 'A' && first <= 'Z';
}

}  // namespace

int Capitals::MarkCapitals(const PassScope& pass) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;
  const int segment = pass.segment;

  if (block.analysed == nullptr || block.text == nullptr || c.collection == nullptr) return 0;
  const BlockView v(c, block);
  const D& a = v.data();
  PrZbirka0& lex = *c.collection;
  const PrCheckerTables& tables = CheckerTables();

  // The sentence's last token and the segment's last word decide whether a lower-case
  // segment start is a sentence start at all.
  const int last_segment = c.sentenceFirstSegment + c.sentenceSegmentCount - 1;
  int sentence_last = -1;
  if (c.sentenceSegmentCount > 0 && last_segment < a.sentence_count) {
    sentence_last = a.sentence(D::sentence_first_token)[at(last_segment)] +
                    a.sentence(D::sentence_token_count)[at(last_segment)] - 1;
  }
  const bool open_sentence = !v.exists(sentence_last) || !v.symbol(sentence_last);
  const int segment_last = c.firstToken + c.tokenCount - 1;
  const bool continued =
      c.tokenCount > 0 && (v.text(segment_last) == ";" || v.text(segment_last) == ",");
  (void)segment;

  for (int i = 0; i < c.tokenCount; ++i) {
    const int t = c.firstToken + i;
    if (v.symbol(t) || !v.has_readings(t)) continue;
    const std::string_view word = v.text(t);
    const int first = v.first_reading(t);
    const int n = v.reading_count(t);
    // A single small letter stands for itself ("8 x 8", the option value "i"): no name or
    // Roman numeral written small.
    const bool letter_alone = word.size() == 1;

    if (!letter_alone && CountIfCapitalsOrDigits(word.data(), static_cast<int>(word.size())) == 0 &&
        !capital_stem(word)) {
      for (int k = first; k < first + n; ++k) {
        if (v.state(k) == 0 && (lex.EntryClass(v.reading(k).entry) & case_capitals) != 0)
          v.set_state(k, ErrorKind::najbrz_bi_morale_biti_same_velike_crke);
      }
    }

    if (IsLowerLetter(v.text_at(t)) != 0 && word.rfind("&micro;", 0) != 0 &&
        !c.WordIs(i + 1, "!)", block.text, a)) {
      for (int k = first; k < first + n; ++k) {
        const char letter = MsdView(v.msd(k)).class_letter();
        if (v.state(k) != 0 || letter == 'n' || letter == 'T' || letter == 'N') continue;
        const int flags = lex.EntryClass(v.reading(k).entry);
        if ((flags & (case_capital_initial | case_capitals)) != 0 && !letter_alone) {
          v.set_state(k, ErrorKind::najbrz_manjka_velika_zacetnica);
          continue;
        }
        if (i != 0 || flags == case_third_class || open_sentence || continued) continue;
        if (c.firstToken != 0) {
          if (c.WordIs(-1, "!.", block.text, a) || c.WordIs(-1, "!!", block.text, a) ||
              c.WordIs(-1, "!?", block.text, a)) {
            v.set_state(k, ErrorKind::najbrz_manjka_velika_zacetnica_na_zacetku_povedi);
          }
        } else if (a.mode != 2 && a.mode != 3) {
          v.set_state(k, ErrorKind::najbrz_manjka_velika_zacetnica_na_zaceku_odstavka);
        }
      }
    }

    if (i == 0 || v.symbol(t - 1) || v.start(t) == v.start(t - 1) || !capital_initial(word) ||
        CountIfAllCapitals(word.data(), static_cast<int>(word.size())) != 0) {
      continue;
    }
    // After an ordinal ("5. Odstavek" is the odstavek rule's business).
    if (v.has_readings(t - 1)) {
      const char* before = v.token_msd(t - 1);
      if (before[0] == 'K' && before[1] == 'o') continue;
    }
    for (int k = first; k < first + n; ++k) {
      if (v.state(k) != 0) continue;
      const int listed =
          index_in(tables.smallInitialLemmas.data(), tables.smallInitialCount, v.reading(k).entry);
      if (listed < 0) continue;
      if (tables.smallInitialIsAdjective[at(listed)] == 0) {
        v.set_state(k, ErrorKind::najbrz_odvecna_velika_zacetnica);
        continue;
      }
      // A nationality adjective may open an organisation's name: walk over the adjectives,
      // adverbs and conjunctions after it to the noun.
      bool organisation = false;
      for (int f = t + 1; v.has_readings(f);) {
        int step = 0;
        bool noun = false;
        for (int r = v.first_reading(f); r < v.first_reading(f) + v.reading_count(f); ++r) {
          const MsdView m = v.msd(r);
          if (m.is(Pos::noun)) {
            noun = true;
            if (m.agreement_number() == Number::singular &&
                index_in(tables.organisationLemmas.data(), tables.organisationCount,
                         v.reading(r).entry) >= 0) {
              organisation = true;
            }
          } else if (m.is(Pos::adjective) || m.is(Pos::conjunction, 'n') ||
                     m.is(Pos::punctuation, 'v') || m.is(Pos::punctuation, 'e')) {
            step = std::max(step, v.span(r));
          }
        }
        if (noun || step == 0) break;
        f += step;
      }
      if (!organisation && !c.WordIs(i + 1, "!-", block.text, a))
        v.set_state(k, ErrorKind::najbrz_odvecna_velika_zacetnica);
    }
  }
  return 0;
}
