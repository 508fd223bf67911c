// Multi-word units, token patterns, word groups and additional words of the user
// dictionaries, through the collection's operations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/lexicon/dictionaries/user_dictionary_test_support.hpp"

namespace {

using namespace user_dictionary_test;
using D = PrUporabniskiSlovar;
using ::testing::ElementsAre;

// Asks for a single reading and gives the entry of the first, or 0 if the word is unknown. 0 is
// also what an unresolved dictionary entry holds, so check the word before comparing with it.
std::int32_t EntryOf(PrZbirka0& c, const char* word) {
  PrReading r[1];
  return c.LookupWord(word, r, 1, 0, 0) > 0 ? r[0].entry : 0;
}

// Units.

struct unit_result {
  int tokens = 0;
  std::string lemma;
  std::string msd;
};

// Runs MatchUnit on the first sentence of the text. The two pointers stay null unless a unit
// matched, so they are copied into strings only then.
unit_result Unit(folders& f, const std::string& text, int position = 0) {
  block b(f.c(), text);
  unit_result r;
  const char* lemma = nullptr;
  const char* msd = nullptr;
  r.tokens = f.c().MatchUnit(&b.data, 0, position, &lemma, &msd, nullptr);
  if (r.tokens > 0) {
    r.lemma = lemma;
    r.msd = Trimmed(msd);
  }
  return r;
}

TEST(UserUnits, MatchByEntriesAndMsds) {
  folders f;
  f.read_only("PRSLSLZV.TXT",
              "nov+P*#leto+S*=Sometn+novo leto\r\n"
              "miza+Sozei---e=Sozei+ena miza\r\n"
              "a#b#c#d#e#f=S+preve\r\n"
              "brez enacaja\r\n"
              "\r\n"
              "neznano+S*#leto+S*=S+nikoli\r\n"
              "$\r\n"
              "leto+S*=R+po koncu\r\n");
  auto first = f.load(D::kReadOnly);
  // Counted are "novo leto", "ena miza" and "nikoli". The line with six tokens, the one without
  // "=" and the empty one are passed over without ending the file, and nothing after "$" is read.
  EXPECT_EQ(first->Sizes().units, 3u);
  f.c().AttachDictionaries(first.get(), nullptr);

  auto r = Unit(f, "novo leto je");
  EXPECT_EQ(r.tokens, 2);
  EXPECT_EQ(r.lemma, "novo leto");
  // A noun unit takes letter 9 from the noun reading of its last token here.
  EXPECT_EQ(r.msd, "Sometn--e");
  // Position counts tokens in the sentence: 1 + 2 tokens just fits the three of "je novo leto".
  r = Unit(f, "je novo leto", 1);
  EXPECT_EQ(r.tokens, 2);
  EXPECT_EQ(Unit(f, "je novo leto", 2).tokens, 0);  // the sentence ends too soon
  // Pairs are compared in order, so the same two words the other way round do not match.
  EXPECT_EQ(Unit(f, "leto novo").tokens, 0);
  r = Unit(f, "miza");
  EXPECT_EQ(r.tokens, 1);
  EXPECT_EQ(r.msd, "Sozei---e");
  EXPECT_EQ(Unit(f, "mize").tokens, 0);  // the MSD must be the pair's
  EXPECT_EQ(Unit(f, "leto").tokens, 0);  // "neznano" resolved to nothing
}

TEST(UserUnits, ReadingStopsAtTheCapacity) {
  folders f;
  // Entry patterns without "+" resolve to nothing at once.
  std::string lines = "biti+G*=Gvn+u0\n";
  // With the first line this makes 1300 units, meant to be more than the table holds.
  for (int i = 1; i < 1300; ++i) lines += "x=Gvn+u" + std::to_string(i) + "\n";
  f.read_only("PRSLSLZV.TXT", lines);
  auto first = f.load(D::kReadOnly);
  EXPECT_EQ(first->Sizes().units, D::kUnitCapacity);
  f.c().AttachDictionaries(first.get(), nullptr);
  // Only the first unit has a resolved entry, and "je" is a form of "biti", so finding "u0" shows
  // that the earliest lines are the ones kept.
  EXPECT_EQ(Unit(f, "je").lemma, "u0");
}

// Patterns.

struct pattern_result {
  int codes = 0;
  int items = 0;
  std::vector<std::int32_t> kinds, digits;
  std::vector<std::uint32_t> values;
};

// Copies the codes out of the dictionary's arrays into vectors, so a result can be checked after
// the call. The number of codes and the number of items are separate: `codes` sizes the vectors,
// `items` is 0 when nothing matched.
pattern_result Pattern(folders& f, const block& b, int position = 0) {
  const std::int32_t* kinds = nullptr;
  const std::int32_t* digits = nullptr;
  const std::uint32_t* codes = nullptr;
  pattern_result r;
  r.codes = f.c().MatchPattern(b.text.c_str(), &b.data, 0, position, &kinds, &digits, &codes,
                               nullptr, &r.items);
  for (int i = 0; i < r.codes; ++i) {
    r.kinds.push_back(kinds[i]);
    r.digits.push_back(digits[i]);
    r.values.push_back(codes[i]);
  }
  return r;
}

// The temporary block lives until the inner call has returned, and the result holds only copies,
// so nothing points into it afterwards.
pattern_result Pattern(folders& f, const std::string& text, int position = 0) {
  return Pattern(f, block(f.c(), text), position);
}

class UserPatterns : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lines cover each kind of item: plain words, "!" for exact case, "+" for the sentence
    // start, and MSD prefixes with and without "!". Their order matters, because the first match
    // wins. The line for "mize" stands behind one without a colon and must not be read.
    f.read_only("PRSLXXSK.TXT",
                "kot_*!P*:m0P*#l1miza+S*\r\n"
                "!Miza:x3##abc\r\n"
                "+*G*_je:m0Gvpste\r\n"
                "kot_leto_*:m5S\r\n"
                "kot_je:l2nic+S*\r\n"
                "!:_*?o*:m1S*\r\n"
                "brez dvopicja\r\n"
                "mize:m0S*\r\n");
    first = f.load(D::kReadOnly);
    f.c().AttachDictionaries(first.get(), nullptr);
  }
  folders f;
  std::unique_ptr<D> first;
};

TEST_F(UserPatterns, ReadUntilALineWithoutColon) {
  const auto s = first->Sizes();
  EXPECT_EQ(s.patterns, 6u);
  // Line by line the items are 2 + 1 + 2 + 3 + 2 + 2 = 12, and the codes 2 + 1 + 1 + 1 + 1 + 1 =
  // 7.
  EXPECT_EQ(s.items, 12u);
  EXPECT_EQ(s.codes, 7u);
}

TEST_F(UserPatterns, WordsAndMsdPrefixes) {
  auto r = Pattern(f, "KOT nova");  // words ignore ASCII case
  EXPECT_EQ(r.codes, 2);
  EXPECT_EQ(r.items, 2);
  EXPECT_THAT(r.kinds, ElementsAre(D::kCodeMsdPrefix, D::kCodeEntry));
  EXPECT_THAT(r.digits, ElementsAre(0, 1));
  // An "m" code holds the code of its MSD text, an "l" code the entry of its word, and the digit
  // after the letter is kept separately.
  EXPECT_THAT(r.values, ElementsAre(f.c().MsdCode("P*"), EntryOf(f.c(), "miza")));
  // "*!": the first reading of "mize" is no adjective, and that fails the pattern.
  EXPECT_EQ(Pattern(f, "kot mize").codes, 0);
  // The first pattern that matches wins.
  EXPECT_EQ(Pattern(f, "kot nova leto").items, 2);
  // "*" alone takes any token, even one without readings.
  r = Pattern(f, "kot leto x");
  // The items are "kot", "leto" and "*", and the last one takes "x". The digit 5 comes from "m5S".
  EXPECT_EQ(r.items, 3);
  EXPECT_THAT(r.kinds, ElementsAre(D::kCodeMsd));
  EXPECT_THAT(r.digits, ElementsAre(5));
}

TEST_F(UserPatterns, ExactCaseAndCodeTexts) {
  // The "!" item compares bytes, so the small "m" fails, and no other pattern read from the file
  // fits a single "miza".
  EXPECT_EQ(Pattern(f, "miza").items, 0);
  const auto r = Pattern(f, "Miza");
  EXPECT_EQ(r.items, 1);
  // A code that starts with neither "m" nor "l" keeps its digit, but has kind kCodeNone and value
  // 0.
  EXPECT_THAT(r.kinds, ElementsAre(D::kCodeNone));
  EXPECT_THAT(r.digits, ElementsAre(3));
  EXPECT_THAT(r.values, ElementsAre(0u));
}

TEST_F(UserPatterns, SentenceStartAndAnyLetter) {
  // "biti" passes "*G*" once the "+" is stripped, and "je" is the second item.
  EXPECT_EQ(Pattern(f, "biti je").items, 2);
  EXPECT_EQ(Pattern(f, "x biti je", 1).items, 0);  // "+" wants the sentence's first token
  // "?" takes any letter: "novo" has "Ppnsei", whose second letter is no "o"...
  EXPECT_EQ(Pattern(f, ": novo").items, 0);
  // ... while "leto" ("Sosei") has "o" second; the "!" item starts with ":".
  const auto r = Pattern(f, ": leto");
  // The colon right after "!" belongs to the item, so in "!:_*?o*:m1S*" the codes begin only after
  // the second colon.
  EXPECT_EQ(r.items, 2);
  EXPECT_THAT(r.kinds, ElementsAre(D::kCodeMsdPrefix));
  EXPECT_THAT(r.digits, ElementsAre(1));
}

TEST_F(UserPatterns, WordItemsSkipATokenSplitOffInsideTheOneBefore) {
  // "kotje" cut into "kot" and a token that starts with it, then "je".
  const block split(f.c(), "kotje je", {{0, 3}, {0, 5}, {6, 2}});
  const auto r = Pattern(f, split);
  // Item 1 first meets the token 0 to 5, which starts where "kot" does, so it moves on to "je" at
  // index 2. The result still counts 2 items, though three tokens were passed.
  EXPECT_EQ(r.items, 2);
  EXPECT_THAT(r.kinds, ElementsAre(D::kCodeEntry));
  EXPECT_THAT(r.values, ElementsAre(0u));  // "nic" names no entry
  // Past the sentence's end nothing matches.
  const block cut(f.c(), "kotje", {{0, 3}, {0, 5}});
  // Two items fit the two tokens at first, but the skip moves the second item to index 2, past the
  // last token.
  EXPECT_EQ(Pattern(f, cut).items, 0);
}

TEST(UserPatternCapacities, ReadingStopsAtEachLimit) {
  // Each case is built so that another table fills first: patterns, then items at 3 per pattern,
  // then codes at 4 per pattern. The expected number is the capacity divided by that share.
  struct limit_case {
    std::string line;
    int lines;
    std::size_t patterns;
  };
  const std::vector<limit_case> cases = {
      {"a:m0S", 900, D::kPatternCapacity},
      {"a_b_c:m0S", 700, D::kItemCapacity / 3},
      {"a:m0S#m0S#m0S#m0S", 800, D::kCodeCapacity / 4},
  };
  for (const auto& k : cases) {
    folders f;
    std::string text;
    for (int i = 0; i < k.lines; ++i) text += k.line + "\n";
    f.read_only("PRSLXXSK.TXT", text);
    EXPECT_EQ(f.load(D::kReadOnly)->Sizes().patterns, k.patterns) << k.line;
  }
}

// Word groups.

struct group_case {
  const char* name;
  std::string file;
  // The expected number of groups, where 0 also stands for a file that is refused as a whole.
  int groups;
};

class UserGroups : public ::testing::TestWithParam<group_case> {};

// One bad group must cost the whole file: "EmptyLastGroup" has a good first group and still gives
// 0. The pointer has to be null exactly when the count is 0.
TEST_P(UserGroups, WholeFileOrNothing) {
  folders f;
  f.read_only("PRSLXXAN.TXT", GetParam().file);
  auto first = f.load(D::kReadOnly);
  f.c().AttachDictionaries(first.get(), nullptr);
  const PrWordGroup* groups = nullptr;
  EXPECT_EQ(f.c().WordGroups(&groups), GetParam().groups);
  EXPECT_EQ(groups != nullptr, GetParam().groups > 0);
}

// Most limits come in pairs, the longest accepted text and one byte more: 23 for a name, 18 for an
// exact word after its "!", 19 for a plain word. Five items pass and six fail, and the six-item
// limit also counts items before the first group, which are otherwise dropped. A last line cut
// before its line feed spoils the file, but a "$" may stand without one.
INSTANTIATE_TEST_SUITE_P(
    Files, UserGroups,
    ::testing::Values(group_case{"OneGroup", "#g1\n!ja\n*biti+G*:je\n$\n", 1},
                      group_case{"EmptyGroup", "#g1\n#g2\n$\n", 0},
                      group_case{"EmptyLastGroup", "#g1\nS\n#g2\n$\n", 0},
                      group_case{"EndWithoutDollar", "#g1\r\nS\r\n", 1},
                      group_case{"CutLastLine", "#g1\nS", 0},
                      group_case{"DollarWithoutLineFeed", "#g1\nS\n$", 1},
                      group_case{"CommentsAndEmptyLines", "/opomba\n\n#g\n/x\nS\n\n$\n", 1},
                      group_case{"NoGroupLine", "S\nP\n$\n", 0},
                      group_case{"ItemsBeforeTheFirstGroupAreDropped", "S\n#g\nP\n$\n", 1},
                      group_case{"SixLooseItems", "a\nb\nc\nd\ne\nf\n#g\nP\n$\n", 0},
                      group_case{"LongestName", "#" + std::string(23, 'n') + "\nS\n$\n", 1},
                      group_case{"NameTooLong", "#" + std::string(24, 'n') + "\nS\n$\n", 0},
                      group_case{"OnlyExclamation", "#g\n!\n$\n", 0},
                      group_case{"LongestExactWord", "#g\n!" + std::string(18, 'w') + "\n$\n", 1},
                      group_case{"ExactWordTooLong", "#g\n!" + std::string(19, 'w') + "\n$\n", 0},
                      group_case{"LongestPlainWord", "#g\n" + std::string(19, 'w') + "\n$\n", 1},
                      group_case{"PlainWordTooLong", "#g\n" + std::string(20, 'w') + "\n$\n", 0},
                      group_case{"EntryWithoutText", "#g\n*biti+G*\n$\n", 1},
                      group_case{"EntryTextTooLong",
                                 "#g\n*biti+G*:" + std::string(20, 't') + "\n$\n", 0},
                      group_case{"FiveItems", "#g\na\nb\nc\nd\ne\n$\n", 1},
                      group_case{"SixItems", "#g\na\nb\nc\nd\ne\nf\n$\n", 0},
                      group_case{"OverlongLine", "#g\n*" + std::string(5000, 's') + "\n$\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserGroupRecords, ItemsAndCapacity) {
  folders f;
  // The first name has 23 characters, the longest allowed, so it also shows that a full name is
  // kept uncut.
  std::string file =
      "#JEDnoun--------x-------\n"
      "!ja\n*biti+G*:je\n*neznano+S*:Sozei\nS???????1\n";
  // The named groups run from g1 to g1004 behind the first one, so group i is called "g" plus i,
  // and 1005 groups are offered in all.
  for (int i = 1; i < 1005; ++i) file += "#g" + std::to_string(i) + "\nS\n";
  f.read_only("PRSLXXAN.TXT", file + "$\n");
  auto first = f.load(D::kReadOnly);
  f.c().AttachDictionaries(first.get(), nullptr);
  const PrWordGroup* g = nullptr;
  ASSERT_EQ(f.c().WordGroups(&g), static_cast<int>(D::kGroupCapacity));
  EXPECT_STREQ(g[0].name.data(), "JEDnoun--------x-------");
  EXPECT_EQ(g[0].count, 4);
  // Text, entry and MSD of each item. An exact word has entry -1, while an unresolved "*" item and
  // a plain text have 0. The text after the colon replaces the pattern as the item's text.
  const std::vector<std::tuple<std::string, std::int32_t, std::int32_t>> items = {
      {"ja", -1, -1}, {"je", EntryOf(f.c(), "biti"), -1}, {"Sozei", 0, -1}, {"S???????1", 0, -1}};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_STREQ(g[0].texts[i].data(), std::get<0>(items[i]).c_str());
    EXPECT_EQ(g[0].entries[i], std::get<1>(items[i]));
    EXPECT_EQ(g[0].msds[i], std::get<2>(items[i]));
    EXPECT_EQ(g[0].flags[i], 0);
  }
  EXPECT_STREQ(g[999].name.data(), "g999");
}

// Additional words.

class AdditionalWords : public ::testing::Test {
 protected:
  // Four words are kept. The line without a tab and the one with an empty word are skipped, and
  // "$" ends the list.
  void SetUp() override {
    f.editable("PRSLXXDO.DIC",
               "Sozei\tNovak\r\n"
               "Sozei\tNovakova ulica\r\n"
               "Ppnzei\tKo&scaron;ir\r\n"
               "Sozei\tMirje\r\n"
               "brez tabulatorja\r\n"
               "Sozei\t\r\n"
               "$\r\n"
               "Sozei\tpo koncu\r\n");
    // Must be set before the load, since additional words are read only when it is on.
    f.settings.additional_dictionary = 1;
    second = f.load(D::kEditable);
    f.c().AttachDictionaries(nullptr, second.get());
  }

  // Readings as "word/MSD/span".
  std::vector<std::string> Readings(const std::string& text, int token = 0, int room = -1) {
    block b(f.c(), text);
    // Raises the count of used readings until exactly `room` slots are left, which makes a full
    // array easy to test. A negative `room` leaves the data as it is.
    if (room >= 0) b.data.reading_count = b.data.reading_capacity() - room;
    const int n = f.c().AdditionalReadings(token, &b.data, b.text.c_str());
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      // The call does not raise reading_count, so the new readings start at that index.
      const PrReading& r = b.data.readings()[static_cast<std::size_t>(b.data.reading_count + i)];
      char word[100];
      // Turns the reading's entry code back into the word, which checks the numbering of the words
      // as well.
      f.c().EntryText(r.entry, word, sizeof word, nullptr, 0);
      out.push_back(std::string(word) + "/" + Trimmed(f.c().MsdString(r.msd)) + "/" +
                    std::to_string(r.span));
    }
    return out;
  }

  folders f;
  std::unique_ptr<D> second;
};

TEST_F(AdditionalWords, FileAndEntryTexts) {
  EXPECT_EQ(second->Sizes().additional, 4u);
  char text[100];
  const std::vector<std::string> words = {"Novak", "Novakova ulica", "Ko&scaron;ir", "Mirje", "*"};
  // The entry code is a fixed base plus the word's place in the file. Code 4 is one past the last
  // word and gives "*".
  for (std::uint32_t i = 0; i < words.size(); ++i) {
    f.c().EntryText(static_cast<std::int32_t>(0xf0000000u + i), text, sizeof text, nullptr, 0);
    EXPECT_EQ(text, words[i]) << i;
  }
  // Without a second dictionary the collection knows no additional words.
  f.c().AttachDictionaries(nullptr, nullptr);
  f.c().EntryText(static_cast<std::int32_t>(0xf0000000u), text, sizeof text, nullptr, 0);
  EXPECT_STREQ(text, "*");
}

TEST_F(AdditionalWords, AreReadOnlyWhenSwitchedOn) {
  f.settings.additional_dictionary = 0;
  EXPECT_EQ(f.load(D::kEditable)->Sizes().additional, 0u);
}

TEST_F(AdditionalWords, DistanceGivesTheMarker) {
  EXPECT_THAT(Readings("Novak je"), ElementsAre("Novak/Sozei/1"));
  EXPECT_THAT(Readings("novak"), ElementsAre("Novak/Sozei/1"));  // ASCII case is free
  // The span counts both tokens of the two-word entry.
  EXPECT_THAT(Readings("Novakova ulica je"), ElementsAre("Novakova ulica/Sozei/2"));
  // A final "a" against a final "e" costs 1: the "c" variant.
  EXPECT_THAT(Readings("Novakova ulice"), ElementsAre("Novakova ulica/Sozei-------------c/2"));
  // Any other difference costs 9: the "n" variant, within the limit of a long word only.
  EXPECT_THAT(Readings("Novakove ulica"), ElementsAre("Novakova ulica/Sozei-------------n/2"));
  // "w" against "v" costs 9, and a word of five characters allows less than 2.
  EXPECT_THAT(Readings("Nowak"), ElementsAre());
  // A caron costs 1, and a final "am" or "ami" counts as one character against "e".
  EXPECT_THAT(Readings("Kosir"), ElementsAre("Ko&scaron;ir/Ppnzei------------c/1"));
  EXPECT_THAT(Readings("Mirjam"), ElementsAre("Mirje/Sozei-------------c/1"));
  EXPECT_THAT(Readings("Mirjami"), ElementsAre("Mirje/Sozei-------------c/1"));
  // With the "o" behind it, "am" no longer ends the word, so it is not taken as one character and
  // the extra letters cost too much.
  EXPECT_THAT(Readings("Mirjamo"), ElementsAre());
}

TEST_F(AdditionalWords, TheTextMustEndAtATokenEnd) {
  // "Novak" ends at byte 5, but the tokens end at 3 and 7, so a perfect match still gives no
  // reading.
  const block b(f.c(), "Novak-x", {{0, 3}, {3, 4}});
  block copy = b;
  EXPECT_EQ(f.c().AdditionalReadings(0, &copy.data, copy.text.c_str()), 0);
  // Against "Novak" three extra letters cost 9 each with a limit of 2. Against "Novakova ulica"
  // six missing characters cost 10 each with a limit of 14.
  EXPECT_THAT(Readings("Novakova"), ElementsAre());
}

TEST_F(AdditionalWords, StopWhenTheReadingArrayIsFull) {
  // The same word with three MSDs gives three separate readings, since equal words are not merged.
  f.editable("PRSLXXDO.DIC", "Sozei\tNovak\nSomei\tNovak\nSosei\tNovak\n");
  auto again = f.load(D::kEditable);
  f.c().AttachDictionaries(nullptr, again.get());
  EXPECT_EQ(Readings("Novak").size(), 3u);
  // Two free slots take the first two words and the third is left out.
  EXPECT_EQ(Readings("Novak", 0, 2).size(), 2u);
  EXPECT_EQ(Readings("Novak", 0, 0).size(), 0u);
  EXPECT_EQ(Readings("Novak", 5).size(), 0u);  // no such token
}

TEST_F(AdditionalWords, LongWordsAreComparedWhole) {
  // 100 characters is the shortest length for which no table is used and the text must spell the
  // word out.
  const std::string word = "A" + std::string(99, 'b');
  f.editable("PRSLXXDO.DIC", "Sozei\t" + word + "\n");
  auto again = f.load(D::kEditable);
  f.c().AttachDictionaries(nullptr, again.get());
  EXPECT_EQ(Readings(word).size(), 1u);
  EXPECT_EQ(Readings("a" + std::string(99, 'B')).size(), 1u);
  // One different letter would cost 9 in the table, below the limit of 11, so an empty result
  // shows that the whole-word comparison was used.
  EXPECT_EQ(Readings(word.substr(0, 99) + "c").size(), 0u);
}

}  // namespace
