/*
 * Checks the readers of analysis strings and the positional-code converters against hand-written
 * groups and expected results. The first tests call the scanners directly, some of them at many
 * memory offsets, because the answers must not depend on alignment. The converter tests go through
 * the Code helper, which runs one converter on a dirty buffer and hands back both the code and the
 * status. Their groups get MSD references from FakeCollection::Ref, so a group has to be read with
 * the collection that wrote its references. Lexeme flags, meaning names and the language index
 * come from the same fake, and a small recording class stands in for the sentence analysis.
 */
#include "engine/analysis/strings/analysis_strings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/engine_settings.hpp"
#include "engine/lexicon/collection/collection_stub_test_support.hpp"
#include "engine/lexicon/collection/msd.hpp"

namespace {

// A collection that knows only what the converters ask: MSD strings from a table of its own,
// the 0x10 and 0x20 flags of lexemes, meaning names and its first language.
class FakeCollection : public collection_test::stub_collection {
 public:
  // The base constructor runs before table_ exists, so the table is attached in the body, while
  // the settings come from a static that is already usable in the initialiser list.
  explicit FakeCollection(int language = 0) : stub_collection(&settings()) {
    language1_ = language;
    AttachMsdTable(&table_);
    // Interned ahead of any Ref call, so the MSDs used by the tests get other codes;
    // HasLexiconReference treats code 0 as naming nothing.
    table_.intern("-");  // code 0
  }

  // An MSD reference as the analysis writes it: "<" and the code in hexadecimal.
  std::string Ref(const char* msd) {
    // Room for "<", the eight hexadecimal digits of a 32-bit code and the NUL, with bytes to
    // spare.
    char buffer[16];
    // No closing ">" is written, so the reference ends at the first byte that is not a hexadecimal
    // digit. Whatever a test appends must therefore start with something like ")", "," or "{"; a
    // letter from a to f would be read as part of the code.
    std::snprintf(buffer, sizeof buffer, "<%x", static_cast<unsigned>(*table_.intern(msd)));
    return buffer;
  }

  // Filled by a test before it converts. The key is the lexeme code written in hexadecimal after
  // ";" in "{x;a1}", and the value is the flag word that LexemeInfo hands out.
  std::map<std::uint32_t, std::uint32_t> lexeme_flags;
  std::map<std::uint32_t, std::string> meaning_names;

  // Only the second output is filled, and only when the caller passes a place for it; the other
  // outputs keep what they held. A code missing from lexeme_flags gives -1 and writes nothing.
  int LexemeInfo(std::uint32_t code, std::uint32_t*, std::uint8_t*, char*, std::uint32_t* second,
                 std::uint32_t*, std::uint32_t*) override {
    const auto it = lexeme_flags.find(code);
    if (it == lexeme_flags.end()) return -1;
    if (second) *second = it->second;
    return 0;
  }
  // The pointer belongs to the string held in meaning_names and lasts until that entry is changed
  // or removed. A code without a name gives "*", never null.
  const char* MeaningName(std::uint32_t code) override {
    const auto it = meaning_names.find(code);
    return it == meaning_names.end() ? "*" : it->second.c_str();
  }

 private:
  // Static because the constructor passes its address to the base before any member of the object
  // is alive. One instance serves all the fakes and outlives those made inside tests.
  static const lxt::engine_settings& settings() {
    static const lxt::engine_settings s;
    return s;
  }
  // Each collection has its own table, so a code from one object's Ref means nothing to another.
  // The tests with a second collection give it only groups without MSD references.
  lxt::msd_table table_;
};

// The search gives what strstr gives: the first place, at any alignment and block boundary,
// with matches at the very start and end and patterns cut off by the NUL.
TEST(AnalysisStrings, FindTextAgreesWithStrstr) {
  const char* texts[] = {
      "(-OSZ",
      "(-JED:(-OSZnmed;),(-OSZ",
      "(*PVD:(-GSE:(-OSB:(-SFR:(-DSF:(-JED:(-NOZmei[3]<1a>{2;x}))),(0PVD:(-GPR",
      "(-OS",
      "OSZOSZ(-OSZ(-O",
      "",
  };
  const char* patterns[] = {"(-OSZ", "OSB:(", "(0", "JED", "Z", "(-", ":(-LOCx-", "(-O", "xyz"};
  for (const char* text : texts) {
    // Forty consecutive shifts run through every remainder modulo 16 at least twice, wherever the
    // vector's storage happens to begin.
    for (std::size_t shift = 0; shift < 40; ++shift) {
      // Every alignment of the text, and its end near and across a 16-byte block boundary.
      std::vector<char> buffer(shift, 'q');
      // The extra byte copies the NUL, which is what ends the search.
      buffer.insert(buffer.end(), text, text + std::strlen(text) + 1);
      const char* s = buffer.data();
      // None of the patterns contains "q", so the filler before the text can never produce a match
      // of its own.
      for (const char* pattern : patterns) {
        // Both sides are const char*, so the pointers are compared, not the characters: the match
        // must be at the same place, or null on both sides. This search starts in the filler, the
        // next one at the text itself.
        EXPECT_EQ(FindText(s, pattern), std::strstr(s, pattern))
            << "text " << s << " pattern " << pattern;
        EXPECT_EQ(FindText(s + shift, pattern), std::strstr(s + shift, pattern))
            << "text " << text << " pattern " << pattern;
      }
    }
  }
  // A writable array, so that the call takes the char* overload; an empty pattern matches at the
  // start.
  char text[] = "(-OSZ";
  EXPECT_EQ(FindText(text, ""), text);
}

// With the flag set, the bytes between the brackets count as one while the brackets themselves
// still count. "(-SFR[3,12],(-DSF[2]))" has 22 bytes; the four of "3,12" shrink to one and "2"
// stays as it is, which gives 19. An unclosed group such as "(-ABC:(x" is measured up to its NUL.
TEST(AnalysisStrings, TagGroupLength) {
  struct length_case {
    const char* group;
    int flag;
    int length;
  } cases[] = {
      {"(-ABC:x)y", 0, 8},
      {"(-ABC[12])", 1, 9},
      {"(-ABC[12])", 0, 10},
      {"(-SFR[3,12],(-DSF[2]))", 1, 19},
      {"(-A:(-B:x),(-C:y))z", 0, 18},
      {"(-ABC:(x", 0, 8},
      {"x", 0, 1},
      {"", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TagGroupLength(c.group, c.flag), c.length) << c.group;
  EXPECT_EQ(TagGroupLength(nullptr, 0), 0);
}

// The opening bracket is found again as pos - result + 1: for pos 5 the result 6 gives 0, and for
// pos 3 the result 2 gives 2. The value for "no group", pos + 1, is the same as for a group that
// opens at 0, so the result alone does not tell the two apart.
TEST(AnalysisStrings, TagGroupStart) {
  const char* text = "(a(b)c)";
  EXPECT_EQ(TagGroupStart(text, 5), 6);  // "c": the outer group at 0
  EXPECT_EQ(TagGroupStart(text, 3), 2);  // "b": the group at 2
  EXPECT_EQ(TagGroupStart(text, 2), 3);  // "(" itself lies in the outer group
  EXPECT_EQ(TagGroupStart("ab", 1), 2);  // no group: pos + 1
  EXPECT_EQ(TagGroupStart(text, 0), 0);
  EXPECT_EQ(TagGroupStart(text, 7), 0);  // the NUL
}

TEST(AnalysisStrings, FindTagBackwards) {
  const std::string s = "*(-POV:(-SFR:(-DSF:x),(-JED:y)))";
  const char* start = s.c_str();
  const char* y = start + s.find('y');
  EXPECT_EQ(FindTagBackwards(y, start, nullptr), start + s.find("(-JED"));
  EXPECT_EQ(FindTagBackwards(y, start, "SFR"), start + s.find("(-SFR"));
  // The DSF group has already closed before "y", yet it is found: the walk goes back over the text
  // and does not limit itself to the groups that enclose the starting point.
  EXPECT_EQ(FindTagBackwards(y, start, "DSF"), start + s.find("(-DSF"));
  // The label only has to match as a prefix, so "PO" finds POV.
  EXPECT_EQ(FindTagBackwards(y, start, "PO"), start + s.find("(-POV"));
  EXPECT_EQ(FindTagBackwards(y, start, "XYZ"), nullptr);
  const char* jed = start + s.find("(-JED");
  EXPECT_EQ(FindTagBackwards(jed, start, nullptr), jed);  // at the pointer itself
  EXPECT_EQ(FindTagBackwards(start, start, nullptr), nullptr);
}

// Scanning starts at group[1], so the group's own opening is never a match, as the "(-SFR" case
// shows. That leaves offset 0 free to mean that nothing was found.
TEST(AnalysisStrings, FindTagInGroup) {
  const std::string g = "(-SFR:(-DSF:(-SAMe<1>)),(-VEZa:(-x)),(-DSF:(-SAMm<2>)))";
  struct find_case {
    const char* pattern;
    const char* skip1;
    int v1, v2;
  } cases[] = {
      {"(-SAM", nullptr, static_cast<int>(g.find("(-SAM")), static_cast<int>(g.find("(-SAM"))},
      {"(-S", nullptr, static_cast<int>(g.find("(-SAM")), static_cast<int>(g.find("(-SAM"))},
      {"(-SAMm", nullptr, static_cast<int>(g.find("(-SAMm")), static_cast<int>(g.find("(-SAMm"))},
      {"(-SAM", "DSF", 0, 0},
      // The first form tests before it jumps, the second after.
      {"(-DSF", "DSF", static_cast<int>(g.find("(-DSF")), 0},
      {"(-VEZ", "DSF", static_cast<int>(g.find("(-VEZ")), static_cast<int>(g.find("(-VEZ"))},
      {"(*SAM", nullptr, 0, 0},
      {"(-SFR", nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindTagInGroup(g.c_str(), c.pattern, c.skip1, nullptr, nullptr), c.v1) << c.pattern;
    // The label sits in the second skip slot here and in the first slot above, so a null slot
    // before a filled one must not end the comparison.
    EXPECT_EQ(FindTagInGroup2(g.c_str(), c.pattern, nullptr, c.skip1, nullptr), c.v2) << c.pattern;
  }
  // The second form reads on past the group until the one around it closes.
  const std::string siblings = "(-A:x),(-B:y))(-C:z)";
  EXPECT_EQ(FindTagInGroup(siblings.c_str(), "(-B", nullptr, nullptr, nullptr), 0);
  // "(-A:x)" takes offsets 0 to 5 and the comma 6, so "(-B" is at 7. The next unmatched ")" closes
  // the enclosing group, which is why "(-C" behind it is not reached.
  EXPECT_EQ(FindTagInGroup2(siblings.c_str(), "(-B", nullptr, nullptr, nullptr), 7);
  EXPECT_EQ(FindTagInGroup2(siblings.c_str(), "(-C", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(FindTagInGroup("", "(-A", nullptr, nullptr, nullptr), 0);
}

// The walks pass the letters between brackets in blocks: the answers must not depend on where
// the string lies in memory, nor on brackets, pattern bytes and the NUL falling at a block's
// first or last byte.
TEST(AnalysisStrings, WalksAnswerAlikeAtEveryAlignment) {
  const std::string group =
      "(-SFR:(-DSF:(-SAMmeiznamenitost<1a2>[3]{4;5})),(-VEZa:(-x)),(-DSF:(-SAMmzrobotika<2>[/12,"
      "7]),(-PRVx[/])))tail";
  const int sam = static_cast<int>(group.find("(-SAMm", 8));
  const int second_sam = static_cast<int>(group.find("SAMmz"));
  const int slash = static_cast<int>(group.find("[/]"));
  // The full length of the outer group, its closing bracket included.
  const int closed = static_cast<int>(group.find(")tail")) + 1;
  std::vector<char> buffer(group.size() + 64);
  for (std::size_t offset = 0; offset < 32; ++offset) {
    // The second length drops the final ")", so the same walks must then end at the NUL instead of
    // at a bracket.
    for (std::size_t cut : {group.size(), static_cast<std::size_t>(closed - 1)}) {
      // Refilled on each round so that nothing of the previous copy is left behind the NUL. The 64
      // spare bytes leave at least 32 bytes of filler after the terminator even at offset 31.
      std::fill(buffer.begin(), buffer.end(), 'Q');
      std::copy_n(group.begin(), cut, buffer.begin() + static_cast<std::ptrdiff_t>(offset));
      buffer[offset + cut] = '\0';
      const char* g = buffer.data() + offset;
      const bool whole = cut == group.size();
      SCOPED_TRACE(testing::Message() << "offset " << offset << ", " << cut << " bytes");
      EXPECT_EQ(TagGroupLength(g, 0), whole ? closed : static_cast<int>(cut));
      // "[/12,7]" counts as one byte; "[3]" and "[/]" hold one already.
      EXPECT_EQ(TagGroupLength(g, 1), (whole ? closed : static_cast<int>(cut)) - 4);
      EXPECT_EQ(FindTagInGroup(g, "(-SAMm", nullptr, nullptr, nullptr), sam);
      EXPECT_EQ(FindTagInGroup(g, "SAMmz", nullptr, nullptr, nullptr), second_sam);
      EXPECT_EQ(FindTagInGroup(g, "[/]", nullptr, nullptr, nullptr), slash);
      // "[/]" lies inside the second DSF group, so skipping that label hides it.
      EXPECT_EQ(FindTagInGroup(g, "[/]", "DSF", nullptr, nullptr), 0);
      // An empty pattern matches at the first place tested, which is group[1].
      EXPECT_EQ(FindTagInGroup(g, "", nullptr, nullptr, nullptr), 1);
      EXPECT_EQ(FindTagInGroup(g, "tail", nullptr, nullptr, nullptr), 0);
      EXPECT_EQ(FindTagInGroup2(g, "SAMmz", "VEZ", nullptr, nullptr), second_sam);
      // No group encloses this one, so the second form reads on after the closing bracket up to
      // the NUL and reaches "tail", provided it was copied.
      EXPECT_EQ(FindTagInGroup2(g, "tail", nullptr, nullptr, nullptr),
                whole ? static_cast<int>(group.find("tail")) : 0);
      std::vector<int> values(10, -7);
      // The references are "[3]", "[/12,7]" and "[/]": once there are numbers, the "/" marks add
      // nothing to the count and do not turn it into -1.
      EXPECT_EQ(ParseTagNumbers(g, values.data(), 10, 0, nullptr), 3);
      EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 3), (std::vector<int>{3, 7, 12}));
      // The skip text may run beyond the label. This one matches only the second DSF group, since
      // the first goes on with "SAMme", so just "[3]" is counted.
      EXPECT_EQ(ParseTagNumbers(g, values.data(), 10, 0, "DSF:(-SAMmz"), 1);
    }
  }
  // The head of a phrase is found past groups that are none.
  const std::string phrase = "(-DSF:(-PDOx:(-PRIslovenskih[4])),(-NOZxemd:(-y)))";
  for (std::size_t offset = 0; offset < 32; ++offset) {
    std::fill(buffer.begin(), buffer.end(), 'Q');
    std::copy(phrase.begin(), phrase.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    buffer[offset + phrase.size()] = '\0';
    char code[kPositionalCodeSize];
    // Both the collection and the analysis are null: a NOZ head is coded from its own letters. In
    // "xemd" the second letter is the number, the third the gender and the fourth the kind, giving
    // "dem".
    EXPECT_EQ(PhraseTagToPositional(buffer.data() + offset, code, nullptr, nullptr, 0, 0, 0),
              static_cast<int>(phrase.size()))
        << offset;
    EXPECT_STREQ(code, "dem--od-e-") << offset;
  }
}

// The limit applies in reading order, before sorting: "[5,4,3]" with max 2 keeps 5 and 4 and
// returns them as 4, 5, not the two smallest. A repeated number counts once, and brackets after
// the group's end are not read.
TEST(AnalysisStrings, ParseTagNumbers) {
  struct numbers_case {
    const char* group;
    int max, mode;
    const char* skip;
    int count;
    std::vector<int> values;
  } cases[] = {
      {"(-SFR[3,1],(-DSF[2,3]))", 10, 0, nullptr, 3, {1, 2, 3}},
      {"(-X[/])", 10, 0, nullptr, -1, {}},
      {"(-X[/3])", 10, 0, nullptr, 1, {3}},
      {"(-X[5],(-SFR[1]),(-Y[2]))", 10, 1, nullptr, 1, {5}},
      {"(-X[5],(-PLO[1]),(-Y[2]))", 10, 2, nullptr, 1, {5}},
      {"(-X[5],(-PLO[1]),(-Y[2]))", 10, 1, nullptr, 3, {1, 2, 5}},
      {"(-SFR[3],(-DSFa[7]),(-DSFb[8]))", 10, 0, "DSFa", 2, {3, 8}},
      {"(-X[5,4,3])", 2, 0, nullptr, 2, {4, 5}},
      {"(-X[5,4,3])", 1, 0, nullptr, 1, {5}},
      {"(-X[12,12])y[9]", 10, 0, nullptr, 1, {12}},
      {"(-X:a)", 10, 0, nullptr, 0, {}},
  };
  for (const auto& c : cases) {
    std::vector<int> values(10, -7);
    const int count = ParseTagNumbers(c.group, values.data(), c.max, c.mode, c.skip);
    EXPECT_EQ(count, c.count) << c.group;
    // A status of -1 is cut to an empty list, so that it compares equal to the expected empty
    // values.
    values.resize(count > 0 ? count : 0);
    EXPECT_EQ(values, c.values) << c.group;
  }
  // Without an output array, max 0 sets no limit and repeats are still dropped: 2, 2, 1 and 7
  // count as three. A positive max still caps the count, as the next check shows.
  EXPECT_EQ(ParseTagNumbers("(-X[2,2,1],(-Y[7]))", nullptr, 0, 0, nullptr), 3);
  EXPECT_EQ(ParseTagNumbers("(-X[2,2,1])", nullptr, 1, 0, nullptr), 1);
}

TEST(AnalysisStrings, HasLexiconReference) {
  FakeCollection c;
  const std::string adverb = c.Ref("Rgp---n");
  const std::string other = c.Ref("Rgp---t");
  // The outer reference fails on its seventh letter, so the search has to go on into the nested
  // group to find the one that fits.
  EXPECT_EQ(HasLexiconReference(("(-X" + other + ",(-Y" + adverb + "))").c_str(), &c), 1);
  EXPECT_EQ(HasLexiconReference(("(-X" + other + ")").c_str(), &c), 0);
  EXPECT_EQ(HasLexiconReference("(-X<0)", &c), 0);  // code 0 names nothing
  EXPECT_EQ(HasLexiconReference("(-X<)", &c), 0);
  EXPECT_EQ(HasLexiconReference(("(-X" + adverb + ")").c_str(), nullptr), 0);
}

// The converters share one signature, so a pointer selects which of them runs. The status is
// written during the call, so a test must check it afterwards. By default the lexeme codes are not
// read.
std::string Code(int (*convert)(const char*, char*, PrZbirka0*, PrNodeFeatures*, int, int, int),
                 const std::string& group, PrZbirka0* c, int* status, int written = 0, int type = 0,
                 int lexeme = -1, PrNodeFeatures* analysis = nullptr) {
  // Ten letters and the NUL fill the buffer exactly. Starting from "x" shows that the converter
  // resets the positions itself, on failure too.
  char code[kPositionalCodeSize] = "xxxxxxxxxx";
  *status = convert(group.c_str(), code, c, analysis, written, type, lexeme);
  return code;
}

TEST(PositionalCode, SimpleGroups) {
  FakeCollection c;
  int status;
  EXPECT_EQ(Code(VprTagToPositional, "(-VPRpr:(-x))", &c, &status), "-------r--");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Code(VprTagToPositional, "(-VPRps:(-x))", &c, &status), "----------");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(Code(PhraseTagToPositional, "(-SFR:(-DSF:(-x)))", &c, &status), "----------");
  EXPECT_EQ(status, -1);
  // A status of -1 does not mean an untouched code: the CLE letter has already set position 6
  // here.
  EXPECT_EQ(Code(TagToPositional, "(-CLEv:(-x))", &c, &status), "------n---");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(Code(TagToPositional, "(-ODVa:(-x))", &c, &status), "----------");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(Code(TagToPositional, "(-XYZ)", &c, &status), "----------");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(Code(TagToPositional, "(-", &c, &status), "----------");
}

TEST(PositionalCode, PrepositionalPhrase) {
  FakeCollection c;
  int status;
  // Adjective-like pronoun: 2 = m[3], 6 = m[8], 7 = m[5], 1 = 8 = m[4].
  EXPECT_EQ(Code(TagToPositional, "(-PFR:(-PRE:x),(-PRVa:(-ZAI" + c.Ref("Ppnzeim-d") + ")))", &c,
                 &status),
            "tez--ndie-");
  EXPECT_EQ(status, 0);
  // The third MSD letter gives the kind: "-" becomes "t" here, while "p" in the next string is
  // copied. That next string is neuter and gets "n" in position 6 although its last letter is "d".
  EXPECT_EQ(Code(TagToPositional, "(-PFR:(-PRV:" + c.Ref("Zz-mer------n") + "))", &c, &status),
            "tem--pnre-");
  EXPECT_EQ(Code(TagToPositional, "(-PFR:(-PRV:" + c.Ref("Zzpser------d") + "))", &c, &status),
            "pes--pnre-");
  // A noun's MSD is not accepted inside a PRV group, so nothing is set.
  EXPECT_EQ(Code(TagToPositional, "(-PFR:(-PRV:" + c.Ref("Somei") + "))", &c, &status),
            "----------");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(Code(TagToPositional, "(-PFR:(-PRV:(-x)))", &c, &status), "----------");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(Code(TagToPositional, "(-PFR:(-ABC" + c.Ref("Ppnzeim-d") + "))", &c, &status),
            "----------");
  EXPECT_EQ(status, -1);
}

struct phrase_case {
  std::string group;
  std::string code;
  int written = 0;
};

TEST(PositionalCode, NounPhraseHeads) {
  FakeCollection c;
  FakeCollection dual_language(2);
  // With written 0, position 8 comes from the letter after the label, and with 1 from the MSD:
  // "SAMe" with "Sozmi" gives "e" and then "m", while position 1 is "m" both times. For nouns the
  // second MSD letter can also decide position 6: "b" gives "d", "x" gives "n", and "z" leaves it
  // unset.
  const phrase_case cases[] = {
      // Common noun: gender m[2], case m[4]; property from the lexeme letter m[7].
      {"(-DSF:(-SAMe" + c.Ref("Somei") + "))", "tem--n-ie-"},
      {"(-DSF:(-SAMe" + c.Ref("Somei--d") + "))", "tem--ndie-"},
      {"(-DSF:(-SAMe" + c.Ref("Sbmei") + "))", "tem--ndie-"},
      {"(-DSF:(-SAMe" + c.Ref("Szmei") + "))", "tem--n-ie-"},
      {"(-DSF:(-SAMe" + c.Ref("Sxmei") + "))", "tem--nnie-"},
      {"(-DSF:(-SAMe" + c.Ref("Sozmi") + "))", "tmz--n-ie-"},     // plural form: agreement "m"
      {"(-DSF:(-SAMe" + c.Ref("Sozmi") + "))", "tmz--n-im-", 1},  // as written
      {"(-DSF:(-SAMe" + c.Ref("Oseb") + "))", "tem---n-e-"},
      {"(-DSF:(-SAMe" + c.Ref("Psnzeim") + "))", "tez--ndie-"},
      {"(-DSF:(-SAMd" + c.Ref("Psnzeim") + "))", "tez--ndie-", 1},
      {"(-DSF:(-SAMe" + c.Ref("Zz-mer------n") + "))", "tem--snre-"},
      {"(-DSF:(-SAMe" + c.Ref("Vd") + "))", "-e------e-"},
      {"(-DSF:(-IGSe" + c.Ref("Somei") + "))", "tem--nn-e-"},
      {"(-DSF:(-IGSe" + c.Ref("Vd") + "))", "te---nn-e-"},
      {"(-DSF:(-NOZaemp))", "pem--od-e-"},
      {"(-DSF:(-OSZadzt))", "tdz--o--d-"},
      {"(-DSF:(-NOZaest))", "tes--on-e-"},
      {"(-DSF:(-PRK))", "tes-----m-", 1},
      {"(-DSF:(-PRK))", "----------"},
      {"(-DSF:(-PRZez))", "tez--s--e-"},
      {"(-DSF:(-SAZxes))", "tes--sn-e-"},
      {"(-DSF:(-VPRse" + c.Ref("Zz-mer------n") + "))", "tem---n-e-"},
      {"(-DSF:(-VPRse" + c.Ref("Somei") + "))", "te------e-"},
      // Only the first head counts; groups inside IGP, SFR and SVP are passed over.
      {"(-DSF:(-SAMe" + c.Ref("Somei") + "),(-SAMd" + c.Ref("Sozdi") + "))", "tem--n-ie-"},
      {"(-DSF:(-IGP:(-SAMd" + c.Ref("Sozdi") + ")),(-SAMe" + c.Ref("Somei") + "))", "tem--n-ie-"},
      {"(-DSF:(-STVg),(-SAMe" + c.Ref("Somei") + "))", "tem--n-ied"},
  };
  for (const auto& p : cases) {
    int status;
    EXPECT_EQ(Code(PhraseTagToPositional, p.group, &c, &status, p.written), p.code) << p.group;
    // On success the status is the length of the whole phrase, even when the head was found early
    // and the later children were not read.
    EXPECT_EQ(status, TagGroupLength(p.group.c_str(), 0)) << p.group;
  }
  int status;
  // In a collection whose first language index is 2, masculine and feminine pronouns hold the
  // property.
  EXPECT_EQ(Code(PhraseTagToPositional, "(-DSF:(-NOZaezt))", &dual_language, &status),
            "tez--od-e-");
  EXPECT_EQ(Code(PhraseTagToPositional, "(-DSF:(-NOZaezt))", &c, &status), "tez--o--e-");
}

TEST(PositionalCode, Numerals) {
  FakeCollection c;
  FakeCollection other_language(1);
  int status;
  // Written number from offset 11; the agreement number from its last two digits.
  EXPECT_EQ(Code(PhraseTagToPositional, "(-DSF:(-STSabzt::102))", &c, &status), "tdz-----m-");
  EXPECT_EQ(Code(PhraseTagToPositional, "(-DSF:(-STSabzt::102))", &other_language, &status),
            "tmz-----m-");
  EXPECT_EQ(Code(PhraseTagToPositional, "(-DSF:(-STSabst::1))", &c, &status), "tes---n-e-");
  EXPECT_EQ(Code(PhraseTagToPositional, "(-DSF:(-STSabmt::2))", &c, &status), "tdm-----d-");
  // Once the numeral settles the number, the noun is not read.
  EXPECT_EQ(Code(PhraseTagToPositional, "(-DSF:(-STSabzt::5),(-SAMe" + c.Ref("Somei") + "))", &c,
                 &status),
            "tmz-----m-");
  // ... but a prepositional phrase after it gives the property.
  EXPECT_EQ(
      Code(PhraseTagToPositional, "(-DSF:(-STSabzt::5),(-PZV:(-PRE!:x),(-CLEv:y)))", &c, &status),
      "tmz---n-m-");
  EXPECT_EQ(status, TagGroupLength("(-DSF:(-STSabzt::5),(-PZV:(-PRE!:x),(-CLEv:y)))", 0));
}

// Returns a code with only position 6 set, so a test can see which part of the answer is merged,
// and keeps its own copy of the group it was asked about.
struct recording_analysis : PrNodeFeatures {
  int GetNodeFeatures(const char* group, char* code, PrZbirka0*, int, int, int) override {
    asked = group;
    std::snprintf(code, kPositionalCodeSize, "------d---");
    return 0;
  }
  std::string asked;
};

TEST(PositionalCode, ChartReferencesGoThroughTheAnalysis) {
  FakeCollection c;
  recording_analysis analysis;
  int status;
  // Only the property "d" comes from the analysis; number and gender remain those of the numeral.
  EXPECT_EQ(Code(PhraseTagToPositional, "(-DSF:(-STSabzt::5),(-PZV:(-PRE!:x),(-#12)))", &c, &status,
                 0, 0, -1, &analysis),
            "tmz---d-m-");
  // The analysis gets a pointer into the phrase, not a cut-out group, so the closing brackets of
  // the outer groups follow. An implementation must stop at the node's own ")".
  EXPECT_EQ(analysis.asked, "(-#12)))");
}

TEST(PositionalCode, LexemeCodes) {
  FakeCollection c;
  // Flag 0x10 leads to "d" in position 6 and 0x20 to "n". The lexeme c1 has neither, so the choice
  // falls back to the MSD.
  c.lexeme_flags = {{0xa1, 0x10}, {0xa2, 0x10}, {0xb1, 0x20}, {0xc1, 0x01}};
  // The digit after "k:" supplies the gender when the lexeme switch is positive: 2 gives "z" and 1
  // gives "m".
  c.meaning_names = {{0xa1, "miza{k:2:pohi\xc5\xa1tvo}"}, {0xb1, "stol{k:1:}"}};
  const std::string noun = c.Ref("Somei");
  const std::string verb = c.Ref("Vd");
  struct lexeme_case {
    std::string group;
    int lexeme;
    std::string code;
  } cases[] = {
      {"(-DSF:(-SAMe" + noun + "{x;a1,a2}))", 0, "tem--ndie-"},  // only 0x10
      {"(-DSF:(-SAMe" + noun + "{x;b1}))", 1, "tem--nnie-"},     // only 0x20
      {"(-DSF:(-SAMe" + noun + "{x;a1,b1}))", 0, "tem--ndie-"},  // mixed: the first decides
      {"(-DSF:(-SAMe" + noun + "{x;b1,a1}))", 0, "tem--nnie-"},
      {"(-DSF:(-SAMe" + noun + "{x;a1,b1}))", 1, "tem--n-ie-"},   // mixed, no decision
      {"(-DSF:(-SAMe" + noun + "{x;c1}))", 0, "tem--n-ie-"},      // classified none: m[7]
      {"(-DSF:(-SAMe" + noun + "{x;a1}))", -1, "tem--n-ie-"},     // codes not read
      {"(-DSF:(-SAMex[1]" + noun + "{x;a1}))", 0, "tem--n-ie-"},  // a token list first
      // The meaning name proposes the gender when the MSD gives none.
      {"(-DSF:(-SAMe" + verb + "{x;a1}))", 1, "-ez---d-e-"},
      {"(-DSF:(-SAMe" + verb + "{x;b1}))", 1, "-em---n-e-"},
      {"(-DSF:(-SAMe" + verb + "{x;a1}))", 0, "-e----d-e-"},
      {"(-DSF:(-VPRsee{x;a1}" + c.Ref("Zz-fer") + "))", 0, "tef---d-e-"},
  };
  for (const auto& l : cases) {
    int status;
    EXPECT_EQ(Code(PhraseTagToPositional, l.group, &c, &status, 0, 0, l.lexeme), l.code)
        << l.group << " " << l.lexeme;
  }
}

TEST(PositionalCode, Coordination) {
  FakeCollection c;
  // Builds one conjunct: number is the letter after SAM, which becomes position 8, and msd
  // supplies the remaining grammar.
  auto dsf = [&c](const char* number, const char* msd) {
    return "(-DSF:(-SAM" + std::string(number) + c.Ref(msd) + "))";
  };
  const std::string he = dsf("e", "Somei"), she = dsf("e", "Sozei"), animate = dsf("e", "Sbmei"),
                    thing = dsf("e", "Sxmei"), many = dsf("m", "Sommi");
  // Number adds up under "and": e and e make "d", and a third conjunct makes "m". A property that
  // is unset does not count as disagreement, so "-" with "d" stays "d", while "d" with "n" gives
  // "x", which a further "d" does not undo. Asking for one conjunct of an "and", or of a lone
  // phrase, still fills the code but returns -2.
  struct coordination_case {
    std::string group;
    int type;
    std::string code;
    int status;
  } cases[] = {
      // "and": two singulars give a dual; unequal genders give masculine.
      {"(-SFR:" + he + ",(-VEZ[3])," + she + ")", 0, "tdm--n-id-", 0},
      {"(-SFR:" + she + ",(-VEZi[3])," + she + ")", 0, "tdz--n-id-", 0},
      {"(-SFR:" + he + ",(-LOC:x)," + she + ")", 0, "tdm--n-id-", 0},
      {"(-SFR:" + he + ",(-VEZ:x)," + she + ",(-VEZ:y)," + he + ")", 0, "tmm--n-im-", 0},
      // "or" takes number and gender of the later conjunct.
      {"(-SFR:" + he + ",(-VEZna:x)," + many + ")", 0, "tmm--n-im-", 0},
      // Heads that disagree in the property give "x".
      {"(-SFR:" + animate + ",(-VEZ:x)," + thing + ")", 0, "tdm--nxid-", 0},
      {"(-SFR:" + animate + ",(-VEZ:x)," + thing + ",(-VEZ:y)," + animate + ")", 0, "tmm--nxim-",
       0},
      {"(-SFR:" + he + ",(-VEZ:x)," + animate + ")", 0, "tdm--ndid-", 0},
      // Type 3 stops at the conjunction with the first conjunct.
      {"(-SFR:" + he + ",(-VEZna:x)," + many + ")", 3, "tem--n-ie-", 0},
      // Types 1 and 2 ask for one conjunct of an "or".
      {"(-SFR:" + he + ",(-VEZna:x)," + she + ",(-VEZna:x)," + many + ")", 1, "tem--n-ie-", 0},
      {"(-SFR:" + he + ",(-VEZna:x)," + she + ",(-VEZna:x)," + many + ")", 2, "tmm--n-im-", 0},
      {"(-SFR:" + he + ",(-VEZ:x)," + she + ")", 1, "tdm--n-id-", -2},
      {"(-SFR:" + he + ")", 2, "tem--n-ie-", -2},
      // Children that are passed over, stop the reading, or are not read.
      {"(-SFR:(-CLE:a)," + he + ",(-DPF:(-x)),(-VEZ:x)," + she + ")", 0, "tdm--n-id-", 0},
      {"(-SFR:" + he + ",(-SIP:x)," + she + ")", 0, "tem--n-ie-", 0},
      {"(-SFR:" + he + ",(-LOX:x)," + she + ")", 0, "tem--n-ie-", -1},
      {"(-SFR:" + he + ",(-VEX:x)," + she + ")", 0, "tem--n-ie-", -1},
      {"(-SFR:" + he + ",(-ABC:x))", 0, "tem--n-ie-", -1},
      {"(-SFR:(-DSF:(-x)),(-VEZ:x)," + she + ")", 0, "---------", 0},
  };
  for (const auto& k : cases) {
    int status;
    const std::string code = Code(TagToPositional, k.group, &c, &status, 0, k.type);
    // An expected code that is not ten letters long switches this comparison off; the last case
    // uses that to check its status alone.
    if (k.code.size() == 10) {
      EXPECT_EQ(code, k.code) << k.group << " type " << k.type;
    }
    EXPECT_EQ(status, k.status) << k.group << " type " << k.type;
  }
  // A phrase whose head is a coordination reads it as TagToPositional does.
  int status;
  const std::string phrase = "(-DSF:(-JED:(-SFR:" + he + ",(-VEZ:x)," + she + ")))";
  EXPECT_EQ(Code(PhraseTagToPositional, phrase, &c, &status), "tdm--n-id-");
  EXPECT_EQ(status, static_cast<int>(phrase.size()));
  // Only the marker byte differs from the phrase above: with "*" before JED the coordination is
  // not read as a whole, so number and gender stay those of one noun.
  const std::string marked = "(-DSF:(*JED:(-SFR:" + he + ",(-VEZ:x)," + she + ")))";
  EXPECT_EQ(Code(PhraseTagToPositional, marked, &c, &status),
            "tem--n-ie-");  // the first conjunct's head
}

}  // namespace
