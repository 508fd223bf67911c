// A collection that uses every section and record kind, and a walk through every reading
// operation: shared by the collection tests and the collection-file fuzz target.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"

namespace collection_test {

// A collection that uses every section and record kind.
inline cw::collection Rich() {
  cw::collection d;
  // Or-ing keeps the flags a new collection starts with and adds the two for the longer reading
  // and lexeme records.
  d.flags |= lxt::collection::kFlagThirdReadingWord | lxt::collection::kFlagLexemeFourthValue;
  auto miza =
      Inflected("miza", {{"miza", {"Sozei---e"}}, {"mize", {"Sozer---e", "Sozmi---m"}}}, 'S');
  miza.closing = {{2, cw::code::lemma(0)}, {18, cw::code::lemma(1)}};
  auto lep = Inflected("lep", {{"lepa", {"Pkozei"}}, {"lepe", {"Pkozer", "Pkozmi"}}}, 'P');
  cw::lemma multi;
  multi.kind = 1;
  multi.text = "lepa miza";
  multi.index_letter = 'S';
  multi.whole_msd = "Soz12---1";
  // The components name lep before miza, the word order of "lepa miza", although miza is lemma 0
  // and lep lemma 1.
  multi.components = {{cw::code::lemma(1), 1, "Pkoz12"}, {cw::code::lemma(0), 0, "Soz12---1"}};
  cw::lemma pairs;
  pairs.kind = 2;
  pairs.text = "par";
  pairs.pairs = {{cw::code::lemma(0), cw::code::number(3)}};
  cw::lemma framed;
  framed.kind = 3;
  framed.text = "imeti mizo";
  framed.index_letter = 'G';
  framed.frame_part = {cw::code::number(0),
                       cw::code::lemma(3),
                       {{1, 2, cw::code::number(3), cw::code::number(4), cw::code::msd_of("S")}}};
  // The order is fixed by the codes above: lemma(0) is miza, lemma(1) lep and lemma(3), used by
  // the frame, is pairs. A lemma inserted before the end would silently redirect them.
  d.lemmas = {miza, lep, multi, pairs, framed};
  d.entries = {Entry("miza+S", 0), Entry("lep+P", 1), Entry("lepa miza+S", 2)};
  cw::unit u;
  u.unit_code = cw::code::entry(2);
  u.msd = "Soz12---1";
  u.codes = {cw::code::number(1), cw::code::number(2), cw::code::number(3),
             cw::code::number(4), cw::code::number(5), cw::code::number(6)};
  u.words = {{cw::code::entry(1), 0, "Pkoz12"}, {cw::code::entry(0), 1, "Soz12"}};
  u.variants = {{cw::code::entry(0), {cw::code::number(7)}}};
  // The unit hangs on entry 1, the first word of "lepa miza", while its own code names entry 2,
  // the entry of the whole phrase.
  d.entries[1].units = {u};
  d.entries[0].frame_part = cw::frame{cw::code::number(1), cw::code::lemma(0), {}};
  d.entries[0].extra = {{3, cw::code::number(9)}};
  // The number in each reading is an index into d.entries. "mize" and "lepe" get two readings
  // each, so lookups that return more than one result are covered as well.
  d.words = {{"miza", {Reading(0, "Sozei---e", {1, 2, 3, 4, 5, 6, 7})}},
             {"mize", {Reading(0, "Sozer---e"), Reading(0, "Sozmi---m")}},
             {"lepa", {Reading(1, "Pkozei")}},
             {"lepe", {Reading(1, "Pkozer"), Reading(1, "Pkozmi")}},
             {"je", {Reading(0, "Gvpste--n")}}};
  cw::lexeme place;
  place.name = "Miza (10000001)";
  place.first = cw::code::number(4);
  place.third = cw::code::lexeme(1);
  place.relations = {{cw::code::number(42), cw::code::lexeme(2)}};
  cw::lexeme words;
  words.lemmas = {cw::code::lemma(0)};
  words.relations = {{cw::code::number(12), cw::code::lexeme(1)},
                     {cw::code::number(250), cw::code::lexeme(1)}};
  words.extra = {cw::code::number(5)};
  words.pair_lists = {{cw::code::number(1), cw::code::number(2)}};
  cw::lexeme pattern;
  pattern.name = "v (mestu)%j{0:0:0}";
  // This order makes place lexeme 0, words lexeme 1 and pattern lexeme 2, which is what the
  // relations above rely on.
  d.lexemes = {place, words, pattern};
  d.fixed_codes = std::vector<cw::code>{cw::code::entry(0), cw::code::entry(1)};
  d.user_dictionary = std::vector<std::uint8_t>(40, 7);
  return d;
}

// Calls every reading operation with the codes the collection hands out and with codes that
// point anywhere into its sections.
inline void ExerciseEverything(opened& o) {
  PrZbirka2SLSL& c = *o.collection;
  // Results are mostly discarded: what counts is that the calls return without reading or writing
  // out of bounds. The sizes passed as limits below therefore have to match these buffers.
  std::vector<PrReading> r(50);
  std::int32_t entries[20], offsets[20], counts[20], types[40], toffsets[40];
  std::uint32_t codes[300], more[300];
  lxt::msd_code msds[300];
  char text[2000];
  PrFrame frame;
  PrFusedForm fused[12];
  // Nineteen hyphens make a pattern of full MSD length; an MSD takes 20 bytes with its closing
  // NUL.
  const std::string any(19, '-');
  // Besides the stored words, the list holds an unknown word, a stored phrase and a phrase that is
  // not stored.
  for (const char* w : {"miza", "mize", "lepa", "lepe", "je", "x", "lepa miza", "miza miza"}) {
    const int n = c.LookupWord(w, r.data(), 50, 0, 0);
    for (int i = 0; i < n; ++i) {
      const auto e = r[static_cast<std::size_t>(i)].entry;
      c.EntryText(e, text, sizeof text, w, -1);
      c.LemmaOf(e, w, -1, 2);
      c.EntryClass(e);
      c.EntrySubclass(e);
      c.EntryExtra(e, codes);
      c.FormFrames(e, &frame);
      c.LemmaDescriptions(e, types, toffsets, 40, text, sizeof text);
    }
    c.WordEntries(w, entries, 20, offsets, counts, codes, 300);
    c.PhraseEntries(w, entries, 20, offsets, counts, nullptr, 0);
    // The clamp keeps a negative lookup result from being passed on as a count.
    c.SplitFusedForm(w, fused, r.data(), std::max(n, 0));
    c.MayBeWord(w);
    std::int32_t entry, msd;
    c.FindEntry((std::string(w) + "+S*").c_str(), &entry, &msd);
    c.FindLemma(w, 'S');
    c.FindMeaning(w);
  }
  c.FindMeaning("Miza (10000001)");
  // Codes are byte offsets from the start of a section, so counting through them one by one also
  // lands in the middle of records, where arbitrary bytes get parsed as lengths and flags.
  for (std::uint32_t code = 0; code < 160; ++code) {
    const auto s = static_cast<std::int32_t>(code);
    c.EntryText(s, text, sizeof text, nullptr, 0);
    c.LemmaCode(s);
    c.FormFrames(s, &frame);
    c.LemmaForm(s, nullptr, nullptr, 0);
    c.LemmaForm(s, "*", nullptr, 0);
    // Five letters and fourteen hyphens give the full 19 characters. The three calls thus cover no
    // pattern, the wildcard and an exact MSD.
    c.LemmaForm(s, (std::string("Sozer") + std::string(14, '-')).c_str(), msds, 1);
    c.LemmaForms(s, any.c_str(), text, sizeof text, msds, 300);
    c.LemmaPairs(s, codes, more);
    // The limit of 20 is the size of entries, the smallest buffer here; msds + 1 leaves slot 0
    // free for the other MSD result.
    c.LemmaComponents(s, msds, entries, msds + 1, 20);
    c.LemmaClosingList(s, codes, more, 300);
    c.LemmaFrames(s, &frame);
    c.MeaningName(code);
    c.LexemeInfo(code, codes, nullptr, text, codes, codes, codes);
    c.LexemeCodes(code, codes, 300);
    c.LexemeCodeLists(code, codes, more, 300);
    c.LexemeExtraCodes(code, codes, 300);
    c.LexemePairCodes(code, codes, more, 300);
    c.MeaningDescriptions(code, types, toffsets, 40, text, sizeof text);
    c.LemmaDescriptions(s, types, toffsets, 40, text, sizeof text);
  }
  // Units over "lepe mize".
  std::vector<PrReading> block(20);
  // Both words share one block, with the readings of "mize" placed right after those of "lepe". In
  // the undamaged collection each has two, so first becomes {0, 2} and count {2, 2}.
  std::int32_t first[2] = {0, 0}, count[2] = {0, 0};
  count[0] = c.LookupWord("lepe", block.data(), 10, 0, 0);
  first[1] = count[0];
  count[1] = c.LookupWord("mize", block.data() + count[0], 10, 0, 0);
  // Byte positions in "lepe mize": the first word covers 0 to 3, the space is 4 and the second
  // word covers 5 to 8.
  const std::int32_t start[2] = {0, 5}, length[2] = {4, 4}, type[2] = {0, 0};
  const PrTokenArrays tokens{2, start, length, type, count, first, block.data()};
  std::vector<PrReading> out(20);
  c.MultiWordUnits(2, block.data(), first, count, out.data(), 20, 0, tokens, "lepe mize");
  c.FusedFormAt(tokens, "lepe mize", 0, 0, nullptr);
}

}  // namespace collection_test
