/*
 * Builds one small collection in memory and checks what an opened collection reports: meaning
 * names and their lookup, lexeme head fields and code lists, the descriptive texts of places,
 * texts from a lemma's closing list, and phrase entries made from several words. Lexicon()
 * supplies the data and the fixture opens it anew for each test. Tests that need other flags
 * change a fresh copy and open that. Lemmas, entries, words and lexemes refer to one another by
 * position, so the enumerators and the order of the vectors must agree.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/lexicon/collection/collection_test_support.hpp"

namespace {

using namespace collection_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Positions in the lemmas vector of Lexicon(), which is filled in this order. A lemma inserted
// there needs an enumerator at the same place here, or the later references point at the wrong
// lemma.
enum lemma_index : std::size_t {
  kLjubljana,
  kBled,
  kCan,
  kCanka,
  kLjubljanski,
  kLong,
  kJanez,
  kNovak,
  kBolj,
  kLepa
};
// Positions in the lexemes vector, which is assigned by subscript. kOther has to stay last because
// the vector is sized as kOther + 1.
enum lexeme_index : std::size_t {
  kPlace,
  kPlaceWords,
  kPeople,
  kAdjective,
  kV,
  kNa,
  kPri,
  kZa,
  kBledPlace,
  kBledWords,
  kRefers,
  kRefersWords,
  kRegion,
  kHungary,
  kItaly,
  kAustria,
  kAustria6,
  kKoper,
  kBledNa,
  kZaPlace,
  kOther
};

// The third value needs its own flag because index 0 is a real lexeme (kPlace) and cannot stand
// for "none".
cw::lexeme Lexeme(std::string name, std::uint32_t first = 0, std::uint32_t third_index = 0,
                  bool has_third = false) {
  cw::lexeme x;
  x.name = std::move(name);
  x.first = cw::code::number(first);
  if (has_third) x.third = cw::code::lexeme(third_index);
  return x;
}

// The third value names the lexeme that holds the place's words. Relation 42 names the preposition
// lexeme, which decides the set of prepositions in the description.
cw::lexeme Place(std::string name, std::size_t words, std::size_t preposition) {
  auto x = Lexeme(std::move(name), 4, words, true);
  x.relations = {{cw::code::number(42), cw::code::lexeme(preposition)}};
  return x;
}

// Writes each case letter at index 4 of the MSD: "Snzei---e" with the pair {"e", 'r'} gives
// "Ljubljane" with "Snzer---e". The MSD must therefore have at least five letters.
std::vector<cw::form_group> CaseForms(const std::string& stem, const std::string& msd,
                                      std::initializer_list<std::pair<const char*, char>> forms) {
  std::vector<cw::form_group> out;
  for (const auto& [ending, c] : forms) {
    std::string m = msd;
    m[4] = c;
    out.push_back({stem + ending, {m}});
  }
  return out;
}

cw::collection Lexicon() {
  cw::collection d;
  // This lemma exists for its length: the closing list of canka names it six times to overrun a
  // description buffer.
  auto long_text = std::string(200, 'd');
  auto long_lemma = Inflected(long_text, {{long_text, {"Somei---e"}}});
  auto janez =
      Inflected("Janez", {{"Janez", {"Simei---e"}}, {"Janeza", {"Simer---e", "Simet--de"}}}, 'S');
  auto novak = Inflected("Novak", {{"Novak", {"Smmei---e"}}, {"Novaka", {"Smmer---e"}}}, 'S');
  auto can = Inflected("Ljubljan&ccaron;an", {{"Ljubljan&ccaron;an", {"Somei---e"}},
                                              {"Ljubljan&ccaron;ana", {"Somer---e"}}});
  // Four items, of which the closing-list test expects three texts: the two that name Bled yield
  // one between them.
  can.closing = {{2, cw::code::lemma(kLjubljana)},
                 {18, cw::code::lemma(kBled)},
                 {99, cw::code::lemma(kBled)},
                 {211, cw::code::lemma(kCanka)}};
  auto canka = Inflected("Ljubljan&ccaron;anka", {{"Ljubljan&ccaron;anka", {"Sozei---e"}},
                                                  {"Ljubljan&ccaron;anke", {"Sozer---e"}}});
  for (int i = 0; i < 6; ++i) canka.closing.push_back({0, cw::code::lemma(kLong)});
  d.lemmas = {
      Inflected(
          "Ljubljana",
          CaseForms("Ljubljan", "Snzei---e",
                    {{"a", 'i'}, {"e", 'r'}, {"i", 'd'}, {"o", 't'}, {"i", 'm'}, {"o", 'o'}})),
      Inflected("Bled",
                CaseForms("Bled", "Snmei---e",
                          {{"", 'i'}, {"a", 'r'}, {"u", 'd'}, {"", 't'}, {"u", 'm'}, {"om", 'o'}})),
      can,
      canka,
      Inflected("ljubljanski", {{"ljubljanski", {"Psomei"}}}),
      long_lemma,
      janez,
      novak,
      Inflected("bolj", {{"bolj", {"Rmp--p"}}}),
      Inflected("lep", {{"lepa", {"Pkpzei"}}}),
  };
  // The order matters, because the readings below name these entries by position.
  d.entries = {Entry("Ljubljan&ccaron;an+S", kCan),
               Entry("Ljubljan&ccaron;anka+S", kCanka),
               Entry("Janez+Si", kJanez),
               Entry("Novak+Sm", kNovak),
               Entry("bolj+R", kBolj),
               Entry("lep+P", kLepa),
               Entry("miza+S", kLjubljana)};
  // A second "Novak+Sm" that differs by its frame. It lands at position 7 and gives "Novak" two
  // readings, of which phrase building should use the one without a frame.
  cw::entry framed = Entry("Novak+Sm", kNovak);
  framed.frame_part = cw::frame{};
  d.entries.push_back(framed);
  // The number in a reading is the position in d.entries: 2 is "Janez+Si", 3 the plain "Novak+Sm"
  // and 7 the framed one.
  d.words = {{"Janez", {Reading(2, "Simei---e")}},
             {"Novak", {Reading(3, "Smmei---e"), Reading(7, "Smmei---e")}},
             {"bolj", {Reading(4, "Rmp--p")}},
             {"lepa", {Reading(5, "Pkpzei")}},
             {"Ljubljan&ccaron;an", {Reading(0, "Somei---e")}},
             {"Ljubljan&ccaron;anka", {Reading(1, "Sozei---e")}}};

  // Sized before any assignment, since the lines below write by subscript.
  d.lexemes.resize(kOther + 1);
  d.lexemes[kPlace] = Place("Ljubljana (10000001)", kPlaceWords, kV);
  d.lexemes[kPlaceWords] = Lexeme("");
  d.lexemes[kPlaceWords].lemmas = {cw::code::lemma(kLjubljana)};
  // The words lead to the inhabitant and to the adjective, and the inhabitant leads to the
  // adjective again through relation 251. The expected description of Ljubljana contains the
  // adjective twice, as types 9 and 12.
  d.lexemes[kPlaceWords].relations = {{cw::code::number(12), cw::code::lexeme(kPeople)},
                                      {cw::code::number(250), cw::code::lexeme(kAdjective)}};
  d.lexemes[kPeople] = Lexeme("prebivalec");
  d.lexemes[kPeople].lemmas = {cw::code::lemma(kCan)};
  d.lexemes[kPeople].relations = {{cw::code::number(251), cw::code::lexeme(kAdjective)}};
  d.lexemes[kAdjective] = Lexeme("ljubljanski");
  d.lexemes[kAdjective].lemmas = {cw::code::lemma(kLjubljanski)};
  // The four preposition lexemes select these sets in the expected texts: v gives v, v, iz; na
  // gives na, na, and z or s; pri gives pri, k, od; za gives za, za, izza.
  d.lexemes[kV] = Lexeme("v (mestu)%j{0:0:0}");
  d.lexemes[kNa] = Lexeme("na (kam)%a{0:0:0}");
  d.lexemes[kPri] = Lexeme("pri (bli&zcaron;ina)%j{0:0:0}");
  d.lexemes[kZa] = Lexeme("za (kraj)%a{0:0:0}");
  d.lexemes[kBledPlace] = Place("Bled (12345678)", kBledWords, kPri);
  d.lexemes[kBledWords] = Lexeme("");
  d.lexemes[kBledWords].lemmas = {cw::code::lemma(kBled)};
  // Reaches the place in two steps: the third value names kRefersWords, whose relation 13 names
  // kPlace.
  d.lexemes[kRefers] = Lexeme("ljubljanski (pridevnik)", 5, kRefersWords, true);
  d.lexemes[kRefersWords] = Lexeme("");
  d.lexemes[kRefersWords].relations = {{cw::code::number(13), cw::code::lexeme(kPlace)}};
  // This lexeme and the next three have no words lexeme. The tests read just their kind, which
  // follows from the bracketed part of the name.
  d.lexemes[kRegion] = Lexeme("&Scaron;tajerska (+P)", 4);
  d.lexemes[kHungary] = Lexeme("Mono&scaron;ter (97123)", 4);
  d.lexemes[kItaly] = Lexeme("Trst (98123)", 4);
  d.lexemes[kAustria] = Lexeme("Celovec (99123)", 4);
  d.lexemes[kAustria6] = Lexeme("Beljak (991234)", 4);
  // Shares the words of Bled, so its texts use forms of "Bled" although the lexeme is called
  // Koper.
  d.lexemes[kKoper] = Place("Koper (10000002)", kBledWords, kNa);
  d.lexemes[kBledNa] = Place("Bled{1}", kBledWords, kNa);
  d.lexemes[kZaPlace] = Place("Gora (10000003)", kBledWords, kZa);
  // Not a place: the first value is 3, not 4. The fields get differing values so that a mix-up
  // between them shows in the test of the head fields.
  d.lexemes[kOther] = Lexeme("drugo", 3, kPlaceWords, true);
  d.lexemes[kOther].type = 9;
  d.lexemes[kOther].letter = 'x';
  d.lexemes[kOther].second = cw::code::number(17);
  d.lexemes[kOther].fourth = cw::code::number(44);
  d.lexemes[kOther].extra = {cw::code::number(1), cw::code::number(2), cw::code::number(3)};
  d.lexemes[kOther].pair_lists = {{cw::code::number(10), cw::code::number(20)}};
  return d;
}

class Lexemes : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so phrase entries made by one test are
  // not there in the next.
  opened_ptr c = Open(Lexicon());

  // An unknown name gives code 0, not a failure, so a misspelt name in a test shows up as the
  // results for code 0.
  std::uint32_t Code(const char* name) { return c->FindMeaning(name); }

  // Collects the parallel arrays into (type, text) pairs, where each offset points at a
  // NUL-terminated text in the buffer. A negative result becomes a single pair with the error as
  // its type, so an error cannot pass for an empty description.
  std::vector<std::pair<int, std::string>> Describe(std::uint32_t code, int capacity = 40) {
    std::vector<std::int32_t> types(static_cast<std::size_t>(capacity)),
        offsets(static_cast<std::size_t>(capacity));
    std::vector<char> buffer(2000);
    const int n =
        c->MeaningDescriptions(code, types.data(), offsets.data(), capacity, buffer.data(), 2000);
    std::vector<std::pair<int, std::string>> out;
    if (n < 0) out.emplace_back(n, "");
    for (int i = 0; i < n; ++i) {
      out.emplace_back(types[static_cast<std::size_t>(i)],
                       buffer.data() + offsets[static_cast<std::size_t>(i)]);
    }
    return out;
  }
};

TEST_F(Lexemes, MeaningNamesAndTheirHash) {
  const auto place = Code("Ljubljana (10000001)");
  ASSERT_NE(place, 0u);
  EXPECT_STREQ(c->MeaningName(place), "Ljubljana (10000001)");
  EXPECT_STREQ(c->MeaningName(0), "*");
  // A code far outside the data reads like code 0 instead of failing.
  EXPECT_STREQ(c->MeaningName(0x7ffffff0), "*");
  // The lookup takes the whole name, including the number in brackets.
  EXPECT_EQ(Code("Ljubljana"), 0u);
  EXPECT_EQ(Code(""), 0u);

  auto d = Lexicon();
  // Without stored names a known code gives "**", which keeps it apart from the "*" of code 0.
  d.flags &= ~lxt::collection::kFlagMeaningNames;
  auto nameless = Open(d);
  EXPECT_STREQ(nameless->MeaningName(place), "**");
  EXPECT_STREQ(nameless->MeaningName(0), "*");
  EXPECT_EQ(nameless->FindMeaning("Ljubljana (10000001)"), 0u);

  d = Lexicon();
  // The names stay and just the hash goes, first by its flag and then by leaving out the hash
  // itself. Both times the lookup finds nothing.
  d.flags &= ~lxt::collection::kFlagMeaningHash;
  EXPECT_EQ(Open(d)->FindMeaning("Ljubljana (10000001)"), 0u);
  d = Lexicon();
  d.meaning_hash = false;
  EXPECT_EQ(Open(d)->FindMeaning("Ljubljana (10000001)"), 0u);
}

TEST_F(Lexemes, HeadFieldsAndLists) {
  const auto other = Code("drugo");
  std::uint32_t first = 0, second = 0, third = 0, last = 0;
  std::uint8_t type = 0;
  char letter = 0;
  ASSERT_EQ(c->LexemeInfo(other, &first, &type, &letter, &second, &third, &last), 0);
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(type, 9);
  EXPECT_EQ(letter, 'x');
  EXPECT_EQ(second, 17u);
  EXPECT_EQ(last, third);  // no fourth value without flag 0x08
  // Kept in its own variable because the next call passes `third` again, and a failing call
  // overwrites its outputs, as the checks on `letter` and `first` show.
  const auto words = third;
  EXPECT_EQ(c->LexemeInfo(0, &first, &type, &letter, &second, &third, &last), -1);
  EXPECT_EQ(letter, '-');
  EXPECT_EQ(first, 0u);
  // A caller may pass null for the outputs it does not want.
  EXPECT_EQ(c->LexemeInfo(other, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);

  std::uint32_t codes[4], kinds[4];
  EXPECT_EQ(c->LexemeCodes(words, codes, 4), 1);
  EXPECT_STREQ(c->LemmaForm(static_cast<std::int32_t>(codes[0]), nullptr, nullptr, 0), "Ljubljana");
  ASSERT_EQ(c->LexemeCodeLists(words, kinds, codes, 4), 2);
  EXPECT_EQ(kinds[0], 12u);
  EXPECT_EQ(kinds[1], 250u);
  EXPECT_EQ(codes[1], Code("ljubljanski"));
  // With room for one item the call returns 1, the number written, and not the 2 that exist. The
  // extra codes below are cut in the same way.
  EXPECT_EQ(c->LexemeCodeLists(words, kinds, codes, 1), 1);
  EXPECT_EQ(c->LexemeCodeLists(0x7ffffff0, kinds, codes, 4), 0);

  ASSERT_EQ(c->LexemeExtraCodes(other, codes, 4), 3);
  EXPECT_EQ(codes[2], 3u);
  EXPECT_EQ(c->LexemeExtraCodes(other, codes, 2), 2);
  std::uint32_t a[2], b[2];
  ASSERT_EQ(c->LexemePairCodes(other, a, b, 2), 1);
  EXPECT_EQ(a[0], 10u);
  EXPECT_EQ(b[0], 20u);

  auto d = Lexicon();
  // Adds one optional part and removes another, so the checks below show that the letter and the
  // name are still read correctly when the stored parts change.
  d.flags |= lxt::collection::kFlagLexemeFourthValue;
  d.flags &= ~lxt::collection::kFlagLexemeExtraLists;
  auto fourth = Open(d);
  const auto other4 = fourth->FindMeaning("drugo");
  ASSERT_EQ(fourth->LexemeInfo(other4, &first, &type, &letter, &second, &third, &last), 0);
  EXPECT_EQ(last, 44u);
  EXPECT_EQ(letter, 'x');
  EXPECT_EQ(fourth->LexemeExtraCodes(other4, codes, 4), 0);
  EXPECT_EQ(fourth->LexemePairCodes(other4, a, b, 2), 0);
  EXPECT_STREQ(fourth->MeaningName(other4), "drugo");
}

// Types 3 to 8 are three pairs of preposition and matching case form: "v Ljubljani" for where, "v
// Ljubljano" for where to, "iz Ljubljane" for where from.
TEST_F(Lexemes, PlaceNameWithTheVSet) {
  EXPECT_THAT(
      Describe(Code("Ljubljana (10000001)")),
      ElementsAre(Pair(0, "1"), Pair(2, "naselje"), Pair(1, "Ljubljana"), Pair(3, "v"),
                  Pair(4, "Ljubljani"), Pair(5, "v"), Pair(6, "Ljubljano"), Pair(7, "iz"),
                  Pair(8, "Ljubljane"), Pair(9, "ljubljanski"), Pair(10, "Ljubljan&ccaron;an"),
                  Pair(11, "Ljubljan&ccaron;ana"), Pair(12, "ljubljanski")));
  // A lexeme that refers to a place is described as that place.
  EXPECT_EQ(Describe(Code("ljubljanski (pridevnik)")), Describe(Code("Ljubljana (10000001)")));
}

// The preposition decides the case form too: pri takes "Bledu" but za takes "Bledom". The lists
// end at type 8 because the words of Bled have no relations to an inhabitant or an adjective.
TEST_F(Lexemes, PlaceNameWithThePriNaAndZaSets) {
  EXPECT_THAT(Describe(Code("Bled (12345678)")),
              ElementsAre(Pair(0, "1"), Pair(2, "naselje"), Pair(1, "Bled"), Pair(3, "pri"),
                          Pair(4, "Bledu"), Pair(5, "k"), Pair(6, "Bledu"), Pair(7, "od"),
                          Pair(8, "Bleda")));
  EXPECT_THAT(Describe(Code("Bled{1}")),
              ElementsAre(Pair(0, "1"), Pair(2, "naselje"), Pair(1, "Bled"), Pair(3, "na"),
                          Pair(4, "Bledu"), Pair(5, "na"), Pair(6, "Bled"), Pair(7, "z"),
                          Pair(8, "Bleda")));
  // Koper and Bled{1} share words and preposition lexeme and differ in name, so the choice between
  // s and z follows the lexeme's name and not the form "Bleda" that comes after it.
  EXPECT_EQ(Describe(Code("Koper (10000002)"))[7], std::make_pair(7, std::string("s")));
  EXPECT_THAT(Describe(Code("Gora (10000003)")),
              ElementsAre(Pair(0, "1"), Pair(2, "naselje"), Pair(1, "Bled"), Pair(3, "za"),
                          Pair(4, "Bledom"), Pair(5, "za"), Pair(6, "Bled"), Pair(7, "izza"),
                          Pair(8, "Bleda")));
}

TEST_F(Lexemes, KindsOfPlaces) {
  // The kind is the second pair, after the one of type 0.
  auto kind = [&](const char* name) { return Describe(Code(name))[1]; };
  // "(+P)" marks a region. Numbers that begin with 97, 98 and 99 give Hungary, Italy and Austria,
  // with five digits or six.
  EXPECT_EQ(kind("&Scaron;tajerska (+P)"), std::make_pair(2, std::string("pokrajina")));
  EXPECT_EQ(kind("Mono&scaron;ter (97123)"),
            std::make_pair(2, std::string("zamejsko naselje na Mad&zcaron;arskem")));
  EXPECT_EQ(kind("Trst (98123)"), std::make_pair(2, std::string("zamejsko naselje v Italiji")));
  EXPECT_EQ(kind("Celovec (99123)"), std::make_pair(2, std::string("zamejsko naselje v Avstriji")));
  EXPECT_EQ(kind("Beljak (991234)"), std::make_pair(2, std::string("zamejsko naselje v Avstriji")));

  // Pairs a settlement number with an index into the municipality names: 12345678 leads to 2 and
  // so to "Bled". Koper's number is not listed, so its kind stays the plain "naselje".
  const PrSettlement settlements[] = {{10000001, 1}, {12345678, 2}};
  const char* const municipalities[] = {nullptr, "Ljubljana", "Bled"};
  c->SetSettlementTables(settlements, municipalities);
  EXPECT_EQ(kind("Bled (12345678)"),
            std::make_pair(2, std::string("naselje v ob&ccaron;ini Bled")));
  EXPECT_EQ(kind("Koper (10000002)"), std::make_pair(2, std::string("naselje")));
}

TEST_F(Lexemes, DescriptionErrors) {
  std::int32_t types[40], offsets[40];
  char buffer[1000];
  // A buffer under 1000 bytes is refused outright, although these texts would fit. The next two
  // calls have a large enough buffer but too few slots for the nine texts.
  EXPECT_EQ(c->MeaningDescriptions(Code("Bled (12345678)"), types, offsets, 40, buffer, 999), -1);
  EXPECT_EQ(c->MeaningDescriptions(Code("Bled (12345678)"), types, offsets, 1, buffer, 1000), -2);
  EXPECT_EQ(c->MeaningDescriptions(Code("Bled (12345678)"), types, offsets, 3, buffer, 1000), -2);
  EXPECT_EQ(c->MeaningDescriptions(Code("drugo"), types, offsets, 40, buffer, 1000),
            4);  // no place: step 7 only
  // Code 0 gives an empty description and not an error.
  EXPECT_EQ(c->MeaningDescriptions(0, types, offsets, 40, buffer, 1000), 0);
}

TEST_F(Lexemes, LemmaDescriptionsFromTheClosingList) {
  std::int32_t types[10], offsets[10];
  char buffer[1000];
  PrReading r[1];
  ASSERT_EQ(c->LookupWord("Ljubljan&ccaron;an", r, 1, 0, 0), 1);
  ASSERT_EQ(c->LemmaDescriptions(r[0].entry, types, offsets, 10, buffer, 1000), 3);
  EXPECT_EQ(types[0], 1);
  EXPECT_STREQ(buffer + offsets[0], "Ljubljana");
  EXPECT_EQ(types[1], 2);
  EXPECT_STREQ(buffer + offsets[1], "Bled");
  EXPECT_EQ(types[2], 6);
  EXPECT_STREQ(buffer + offsets[2], "Ljubljan&ccaron;anka");
  // Offset 0 holds an empty string, so the texts begin after it.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(c->LemmaDescriptions(r[0].entry, types, offsets, 10, buffer, 999), -1);
  EXPECT_EQ(c->LemmaDescriptions(r[0].entry, types, offsets, 2, buffer, 1000), -2);
  // Six texts of 200 bytes do not fit in 1000.
  ASSERT_EQ(c->LookupWord("Ljubljan&ccaron;anka", r, 1, 0, 0), 1);
  EXPECT_EQ(c->LemmaDescriptions(r[0].entry, types, offsets, 10, buffer, 1000), -3);
}

TEST_F(Lexemes, PhraseEntryFromTwoNames) {
  // Filled with 9 so that the zeros checked below must have been written by the call.
  std::int32_t entries[4], offsets[4] = {9, 9}, counts[4] = {9, 9};
  ASSERT_EQ(c->PhraseEntries("Janez Novak", entries, 4, offsets, counts, nullptr, 0), 1);
  // The three top bits mark a phrase entry and the rest is its number, here 0. As a signed value
  // it is negative, while entries of the lexicon are positive.
  EXPECT_EQ(static_cast<std::uint32_t>(entries[0]), 0xe0000000u);
  EXPECT_EQ(offsets[0], 0);
  EXPECT_EQ(counts[0], 0);
  // The same text again gives the entry made before, so the list still has one element.
  ASSERT_EQ(c->PhraseEntries("Janez Novak", entries, 4, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(entries[0]), 0xe0000000u);
  ASSERT_EQ(c->phrase_entries().size(), 1u);  // the framed entry of "Novak" takes no part
  const PrPhraseEntry& e = c->phrase_entries()[0];
  EXPECT_EQ(e.word_count, 2);
  // The digits are variables shared by both words. Read by the rules of unify_msd, "Simei---e"
  // binds 0 to e, 1 to i and 3 to e, and "Smmei---e" agrees.
  EXPECT_EQ(Trimmed(c->MsdString(e.msd)), "Sim01--23");
  EXPECT_EQ(Trimmed(c->MsdString(e.msds[1])), "Smm01--23");

  char buffer[200];
  lxt::msd_code codes[10];
  ASSERT_EQ(
      c->LemmaForms(entries[0], std::string(19, '-').c_str(), buffer, sizeof buffer, codes, 10), 0);
  // Forms follow one another, each with its NUL: 12 bytes, then 14, so the empty string that ends
  // the list is at 26. "Janeza" as "Simet--de" adds nothing because Novak has no form in that
  // case.
  EXPECT_STREQ(buffer, "Janez Novak");
  EXPECT_STREQ(buffer + 12, "Janeza Novaka");
  EXPECT_EQ(buffer[26], 0);
  EXPECT_EQ(Trimmed(c->MsdString(codes[1])), "Simer---e");
  char text[8];
  c->EntryText(entries[0], text, sizeof text, nullptr, 0);
  EXPECT_STREQ(text, "*");
}

TEST_F(Lexemes, PhraseEntryOfAMeasureAdverbAndAnAdjective) {
  std::int32_t entries[4];
  ASSERT_EQ(c->PhraseEntries("bolj lepa", entries, 4, nullptr, nullptr, nullptr, 0), 1);
  const PrPhraseEntry& e = c->phrase_entries().back();
  // The phrase takes the template of the adjective, its second word.
  EXPECT_EQ(Trimmed(c->MsdString(e.msd)), "Pkp0123-4");
  EXPECT_EQ(Trimmed(c->MsdString(e.msds[0])), "Rmp--p");  // "=": the word's own MSD
  EXPECT_EQ(Trimmed(c->MsdString(e.msds[1])), "Pkp0123-4");
}

TEST_F(Lexemes, PhraseEntriesOfOtherTexts) {
  std::int32_t entries[4];
  EXPECT_EQ(c->PhraseEntries("Janez", entries, 4, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_GT(entries[0], 0);  // a word of the lexicon is its own entry
  // Two spaces in a row do not count as one separator.
  EXPECT_EQ(c->PhraseEntries("Janez  Novak", entries, 4, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(c->PhraseEntries("Janez Xyz", entries, 4, nullptr, nullptr, nullptr, 0), 0);
  // Both words are known, but the order does not fit the pattern of the first test.
  EXPECT_EQ(c->PhraseEntries("Novak Janez", entries, 4, nullptr, nullptr, nullptr, 0), 0);
  // Very many words, here 41, and then an overlong one must give no entry.
  std::string many = "Janez";
  for (int i = 0; i < 40; ++i) many += " Novak";
  EXPECT_EQ(c->PhraseEntries(many.c_str(), entries, 4, nullptr, nullptr, nullptr, 0), 0);
  const std::string long_word = "Janez " + std::string(250, 'a');
  EXPECT_EQ(c->PhraseEntries(long_word.c_str(), entries, 4, nullptr, nullptr, nullptr, 0), 0);
  // Neither the single word nor the refused texts left a phrase entry behind.
  EXPECT_TRUE(c->phrase_entries().empty());
}

}  // namespace
