/*
 * Checks candidate generation on its own, then the whole search against a small lexicon built in
 * memory. The first group runs the list without a filter, so the spellings come from the rules
 * alone, and it also covers the entry count, the full list and the entity text. The second group
 * calls FindSimilarWords through Find, which reserves room after the token's own readings and
 * returns just the new ones as text. The last letter of each shown reading is the marker the
 * search wrote.
 */
#include "engine/lexicon/tagger/similar_words.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/lexicon/tagger/tagger_test_support.hpp"

namespace {

using namespace tagger_test;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// Entries are views into the list's buffer, so they are copied to strings that outlive the list in
// Generated.
std::vector<std::string> Candidates(const PrSeznamPodobnihBesed& list) {
  return {list.entries().begin() + 1, list.entries().end()};
}

std::vector<std::string> Generated(std::string_view word, bool optional = false,
                                   int* count = nullptr) {
  // With a null filter nothing is screened, and a spelling is missing only if no pass made it.
  PrSeznamPodobnihBesed list(nullptr);
  list.Reset(word);
  list.Generate(word, 0, optional, count);
  return Candidates(list);
}

TEST(SimilarWordCandidates, LanguageRulesAndGenericEdits) {
  const auto c = Generated("lubim");
  EXPECT_THAT(c, Contains("ljubim"));  // "j" after l
  EXPECT_THAT(c, Contains("ulbim"));   // two letters swapped
  EXPECT_THAT(c, Contains("lubin"));   // a neighbouring key
  EXPECT_THAT(c, Not(Contains("lubim")));
  // "kol" comes from dropping the final "o", "kola" from the "a" in the neighbour row of "o", and
  // "colo" from exchanging "k" for "c".
  EXPECT_THAT(Generated("kolo"), AllOf(Contains("kol"), Contains("kola"), Contains("colo")));
  EXPECT_THAT(Generated("ti\xe8"), Contains("ti\xe6"));        // č becomes ć at the end
  EXPECT_THAT(Generated("\x9aola"), Contains("\x9a\xe8ola"));  // š before a vowel: šč
  EXPECT_THAT(Generated("pi\x9a\xe8"
                        "e"),
              Contains("pi\x9a"
                       "e"));                          // and back
  EXPECT_THAT(Generated("mammma"), Contains("mama"));  // a run collapsed
  // Every candidate is distinct.
  auto all = Generated("kolesarstvo", true);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(SimilarWordCandidates, EntryCountLeavesOutTheOptionalPasses) {
  int plain = 0;
  int with_optional = 0;
  const auto few = Generated("miza", false, &plain);
  const auto many = Generated("miza", true, &with_optional);
  // The count includes the word, which Candidates leaves out, hence the one added.
  EXPECT_EQ(plain, static_cast<int>(few.size()) + 1);
  EXPECT_EQ(with_optional, plain);
  EXPECT_GT(many.size(), few.size());
  EXPECT_THAT(many, Contains("mizaa"));  // inserted letter
  // 254 bytes is the first length that Generate refuses.
  EXPECT_THAT(Generated(std::string(254, 'a')), IsEmpty());
  PrSeznamPodobnihBesed list(nullptr);
  list.Reset("miza");
  list.Generate("miza", 1, true, &plain);  // no rules for other languages
  // plain held a count from the run above, so this also shows that a refused language resets it.
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(list.entries().size(), 1u);
}

TEST(SimilarWordCandidates, TheListRefusesWhenFull) {
  PrSeznamPodobnihBesed list(nullptr);
  list.Reset("x");
  const std::string big(1000, 'a');
  int added = 0;
  while (list.Add(big + std::to_string(added)) == 0) ++added;
  // The word takes 2 bytes, the first ten entries 1002 each and the next 39 entries 1003 each,
  // 49139 in all. One more would need 1002 plus the margin of 2 and pass 50000.
  EXPECT_EQ(added, 49);         // 50000 bytes
  EXPECT_EQ(list.Add("x"), 0);  // the word itself is listed already
  // Generation fills what is left and stops; nothing overflows.
  list.Generate("kolesarstvo", 0, true, nullptr);
  std::size_t bytes = 0;
  for (auto e : list.entries()) bytes += e.size() + 1;
  // The word and the 49 long strings make 50, so more than 50 shows that short candidates still
  // went into the room left.
  EXPECT_GT(list.entries().size(), 50u);
  EXPECT_LT(bytes, PrSeznamPodobnihBesed::candidate_capacity);
  EXPECT_EQ(list.Add(big), -1);
}

TEST(SimilarWordCandidates, EntityTextOfCandidates) {
  EXPECT_EQ(lxt::similar::ToEntityText("ko\xe8ka"), "ko&ccaron;ka");
  EXPECT_EQ(lxt::similar::ToEntityText("\x9a\x9e\xf0\xe6"), "&scaron;&zcaron;&dstrok;&cacute;");
  EXPECT_EQ(lxt::similar::ToEntityText("o'clock"), "o'clock");
  EXPECT_EQ(lxt::similar::ToEntityText("a&b"), "a&amp;b");
  EXPECT_EQ(lxt::similar::ToEntityText("\x01"), "&ohm;");
  EXPECT_EQ(lxt::similar::ToEntityText("\xa0"), "&nbsp;");
}

// The entries are chosen for the drop rules: "mize" has two readings of one entry, and "kolo" has
// one reading marked "x" that the search must refuse.
cw::collection Lexicon() {
  lexicon_builder b;
  b.word("miza", {{"miza+S", "Sozei---e"}})
      .word("mize", {{"miza+S", "Sozer---e"}, {"miza+S", "Sozmi---m"}})
      .word("mila", {{"mil+P", "Pkozei"}, {"Mila+S", "Sizei---e"}})
      .word("&zcaron;e", {{"&zcaron;e+R", "Rco"}})
      .word("dan", {{"dan+S", "Somei---e"}, {"dan+S", "Somet--ne"}})
      .word("kolo",
            {{"kolo+S", "Sosei---e"}, {"Kolo+S", "Smmei---e"}, {"kolo+S", "Sosei---e---------x"}})
      .word("Koper", {{"Koper+S", "Snmei---e"}});
  auto& d = b.description();
  // Gives the name a case class, which a lower-case query has to reject. d is a reference, so the
  // change reaches the builder's data before it is returned.
  d.entries[b.entry("Kolo+S")].class_bits = 1;
  return d;
}

struct similar {
  std::vector<std::string> shown;
  int count = 0;
};

similar Find(tagged_lexicon& t, const char* word, int budget, int kind,
             std::vector<PrReading> existing = {}) {
  std::vector<PrReading> r = existing;
  // Fifty free slots follow the existing readings, enough that capacity does not limit these
  // tests.
  r.resize(existing.size() + 50);
  similar s;
  s.count = t.c->FindSimilarWords(word, r.data(), static_cast<int>(r.size()), budget, kind,
                                  static_cast<int>(existing.size()));
  r.erase(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(existing.size()));
  // Cuts off the slots beyond the returned count, which may still hold dropped or moved readings.
  r.resize(static_cast<std::size_t>(s.count));
  s.shown = t.Show(r);
  return s;
}

TEST(FindSimilarWords, TwoLetterWordsOnlyGetTheirCaronSpelling) {
  tagged_lexicon t(Lexicon());
  EXPECT_THAT(Find(t, "ze", 1, 0).shown, ElementsAre("&zcaron;e+R/Rco---------------y"));
  EXPECT_THAT(Find(t, "Ze", 2, 0).shown, ElementsAre("&zcaron;e+R/Rco---------------y"));
  EXPECT_THAT(Find(t, "ke", 1, 0).shown, IsEmpty());
}

TEST(FindSimilarWords, WordsWithCaronsAreFoundFromPlainLetters) {
  lexicon_builder b;
  b.word("hi&scaron;a", {{"hi&scaron;a+S", "Sozei---e"}})
      .word("&ccaron;aj", {{"&ccaron;aj+S", "Somei---e"}});
  tagged_lexicon t(b.description());
  EXPECT_THAT(Find(t, "hisa", 1, 0).shown, ElementsAre("hi&scaron;a+S/Sozei---e---------y"));
  EXPECT_THAT(Find(t, "caj", 1, 0).shown, ElementsAre("&ccaron;aj+S/Somei---e---------y"));
}

TEST(FindSimilarWords, ReadingsOfSimilarWordsAreMarked) {
  tagged_lexicon t(Lexicon());
  const auto s = Find(t, "mizo", 1, 0);
  EXPECT_THAT(s.shown,
              UnorderedElementsAre("miza+S/Sozei---e---------y", "miza+S/Sozer---e---------y",
                                   "miza+S/Sozmi---m---------y"));
  // The word itself is not a candidate.
  EXPECT_THAT(Find(t, "dan", 1, 0).shown, IsEmpty());
  // Guessed readings of a candidate are not taken.
  EXPECT_THAT(Find(t, "koli", 1, 0).shown, ElementsAre("kolo+S/Sosei---e---------y"));
}

TEST(FindSimilarWords, ApostrophesAreTriedAsVowels) {
  tagged_lexicon t(Lexicon());
  // Five vowels are tried, but only "dan" is in the lexicon.
  EXPECT_THAT(Find(t, "d'n", 101, 0).shown,
              ElementsAre("dan+S/Somei---e---------I", "dan+S/Somet--ne---------I"));
}

TEST(FindSimilarWords, LowerCaseWordsDropEntriesWithACaseClass) {
  tagged_lexicon t(Lexicon());
  EXPECT_THAT(Find(t, "kola", 1, 0).shown, ElementsAre("kolo+S/Sosei---e---------y"));
  EXPECT_THAT(Find(t, "Kola", 1, 0).shown,
              ElementsAre("kolo+S/Sosei---e---------y", "Kolo+S/Smmei---e---------y"));
}

TEST(FindSimilarWords, NounKindKeepsNamesOnly) {
  tagged_lexicon t(Lexicon());
  // The final "e" becomes "a" and finds "mila". Its adjective reading fails the kind test, while
  // the one beginning with "Si" passes.
  EXPECT_THAT(Find(t, "Mile", 1, 1).shown, ElementsAre("Mila+S/Sizei---e---------y"));
}

TEST(FindSimilarWords, ComparisonWithTheTokensOwnReadings) {
  tagged_lexicon t(Lexicon());
  PrReading own;
  // An entry number meant to match none in the lexicon, so that only the code can cause a drop in
  // the first check.
  own.entry = 99;
  own.msd = t.c->MsdCode("Sozei---e");
  own.span = 1;
  // Not strict: a reading whose MSD the token has already is dropped.
  EXPECT_THAT(Find(t, "mizo", 1, 0, {own}).shown,
              UnorderedElementsAre("miza+S/Sozer---e---------y", "miza+S/Sozmi---m---------y"));
  // Strict: readings of an entry the token has are dropped, the others marked "Y".
  (*t.c).settings.similar_strict = 1;
  PrReading same_entry;
  {
    PrReading r[4];
    ASSERT_GT(t.c->LookupWord("mize", r, 4, 0, 0), 0);
    same_entry.entry = r[0].entry;
    // A code that none of the candidates has, so a drop can only come from the shared entry.
    same_entry.msd = t.c->MsdCode("Ok");
  }
  // "miza" and "mize" share one entry, so all three readings disappear together.
  EXPECT_THAT(Find(t, "mizo", 1, 0, {same_entry}).shown, IsEmpty());
  EXPECT_THAT(Find(t, "mizo", 1, 0, {own}).shown,
              UnorderedElementsAre("miza+S/Sozei---e---------Y", "miza+S/Sozer---e---------Y",
                                   "miza+S/Sozmi---m---------Y"));
  // Without existing readings there is nothing to compare, so even the strict setting marks with a
  // small "y".
  EXPECT_THAT(Find(t, "mizo", 1, 0).shown, Contains("miza+S/Sozei---e---------y"));
}

TEST(FindSimilarWords, BadArgumentsAndLongWords) {
  tagged_lexicon t(Lexicon());
  PrReading r[4];
  EXPECT_EQ(t.c->FindSimilarWords(nullptr, r, 4, 1, 0, 0), 0);
  EXPECT_EQ(t.c->FindSimilarWords("mizo", r, 0, 1, 0, 0), 0);
  // With existing equal to capacity no slot is free for a result.
  EXPECT_EQ(t.c->FindSimilarWords("mizo", r, 4, 1, 0, 4), 0);
  EXPECT_EQ(t.c->FindSimilarWords(std::string(129, 'a').c_str(), r, 4, 1, 0, 0), 0);
  EXPECT_EQ(t.c->FindSimilarWords("mizo", r, 4, 0, 0, 0), 0);
  // Three readings are available, but the lookup stops once both slots are filled.
  EXPECT_EQ(t.c->FindSimilarWords("mizo", r, 2, 1, 0, 0), 2);
}

TEST(FindSimilarWords, LargeBudgetsReachTwoEdits) {
  tagged_lexicon t(Lexicon());
  // Two edits away: found with budget 4 (a second round over the first candidates).
  EXPECT_THAT(Find(t, "Kopeerx", 1, 0).shown, IsEmpty());
  // The first round collapses "kopeerx" to "koperx", and the second deletes the "x". The capital
  // in the query keeps the case class from mattering.
  EXPECT_THAT(Find(t, "Kopeerx", 4, 0).shown, ElementsAre("Koper+S/Snmei---e---------y"));
}

}  // namespace
