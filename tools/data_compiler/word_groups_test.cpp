// The word-group check: each bad file is refused at its line with its reason; the real file
// passes against the compiled core collection and lands in its section 1.
#include "tools/data_compiler/word_groups.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "tools/tag/core_data_test_support.hpp"
#include "vantil/stream/memory_file.hpp"

namespace data_compiler {
namespace {

using ::testing::HasSubstr;

// Entries a small lexicon would have.
bool Known(const std::string& pattern) {
  // Compares whole patterns, so "kdorkoli+Z*" is unresolved although its part of speech is well
  // formed.
  return pattern == "ki+Z*" || pattern == "da+V*" || pattern == "&ccaron;e+V*";
}

std::string Problems(const group_check& c) {
  std::string s;
  for (const auto& p : c.problems) s += std::to_string(p.line) + ": " + p.reason + "\n";
  return s;
}

// A valid name of 23 characters with the binding digits 0, 1 and 2, the 1 twice. The item "So012"
// binds all three, so the two together make a group without problems.
constexpr const char* kNoun = "#JED012t-1--------------\n";

TEST(WordGroupCheck, AcceptsAWellFormedFile) {
  const std::string text = std::string("// nouns\n/// heads\n") + kNoun + "So012\n\n" +
                           "/// openers\n#VPR--0---------p-------\n*ki+Z*\nZo???0??d\n"
                           "#VEZ------------zodi----\n*da+V*\n#LOC------------k------p\n!.\n$\n";
  const auto c = check_word_groups(text, Known);
  EXPECT_TRUE(c.problems.empty()) << Problems(c);
  EXPECT_EQ(c.groups, 4u);
  // The "// nouns" line is a plain comment and makes no family. The JED group counts under "heads"
  // although it is closed by the "/// openers" line.
  ASSERT_EQ(c.families.size(), 2u);
  EXPECT_EQ(c.families[0], (std::pair<std::string, std::size_t>{"heads", 1}));
  EXPECT_EQ(c.families[1], (std::pair<std::string, std::size_t>{"openers", 3}));
  EXPECT_EQ(c.labels.at("VPR"), 1u);
}

// Each row names the first problem expected. Others may follow: six "So" items also leave the
// digits 0, 1 and 2 unbound, which is reported when the group closes.
TEST(WordGroupCheck, RefusesEachBadLineWithItsReason) {
  struct row {
    const char* what;
    std::string text;
    std::size_t line;
    const char* reason;
  };
  const row cases[] = {
      {"short name", "#JED012t-1\nSo012\n", 1, "a group name of 9 characters"},
      {"long name", "#JED012t-1---------------\nSo012\n", 1, "a group name of 24 characters"},
      {"unknown label", "#XYZ012t-1--------------\nSo012\n", 1, "unknown label \"XYZ\""},
      {"gender letter", "#JEDx12t-1--------------\nSo012\n", 1, "the gender letter \"x\""},
      {"case letter", "#JED01qt-1--------------\nSo012\n", 1, "the case letter \"q\""},
      {"determiner letter", "#JED012t-1--x-----------\nSo012\n", 1, "the determiner letter \"x\""},
      {"no items", std::string(kNoun) + kNoun + "So012\n", 1, "a group without items"},
      {"no items at the end", std::string(kNoun) + "$\n", 1, "a group without items"},
      {"item outside", "So012\n" + std::string(kNoun) + "So012\n", 1, "an item outside a group"},
      {"six items", std::string(kNoun) + "So\nSo\nSo\nSo\nSo\nSo\n", 7, "a sixth item"},
      {"empty exact word", std::string(kNoun) + "!\n", 2, "an exact word without text"},
      {"long exact word", std::string(kNoun) + "!&bdquo;&bdquo;&bdqu\n", 2,
       "an exact word of 19 bytes"},
      {"long pattern", std::string(kNoun) + "So012???????????????\n", 2, "a pattern of 20 bytes"},
      {"long text of an entry item", std::string(kNoun) + "*ki+Z*:" + std::string(20, '?') + "\n",
       2, "a pattern of 20 bytes"},
      {"unresolved entry", std::string(kNoun) + "*kdorkoli+Z*\n", 2,
       "the entry pattern \"kdorkoli+Z*\" names no entry"},
      {"entry without part of speech", std::string(kNoun) + "*ki\n", 2, "names no part of speech"},
      {"unbound digit", "#JED012t-3--------------\nSo012\n", 1,
       "the binding digit 3 is bound by no item"},
      {"exact words bind nothing", "#LOC0-----------k------p\n!0\n", 1, "the binding digit 0"},
      {"letter beyond ASCII",
       std::string(kNoun) + "*\xc4\x8d"
                            "e+V*\n",
       2, "a byte beyond ASCII"},
      {"control character", std::string(kNoun) + "So\t\n", 2, "a control character"},
      {"bad pattern letter", std::string(kNoun) + "So.12\n", 2, "\".\" in a pattern"},
      {"no final LF", std::string(kNoun) + "So012", 2, "the last line has no LF"},
      {"text after the end", std::string(kNoun) + "So012\n$\n#JED\n", 4,
       "text after the \"$\" line"},
      {"no groups", "// nothing\n$\n", 2, "no groups"},
  };
  for (const auto& c : cases) {
    const auto result = check_word_groups(c.text, Known);
    // Must stop the test here, because problems[0] does not exist in an empty list.
    ASSERT_FALSE(result.problems.empty()) << c.what;
    EXPECT_EQ(result.problems[0].line, c.line) << c.what << "\n" << Problems(result);
    EXPECT_THAT(result.problems[0].reason, HasSubstr(c.reason)) << c.what;
  }
}

TEST(WordGroupCheck, CommentsMayHoldAnyLetter) {
  // The literal is split after \xa1 because a hex escape takes in all hex digits that follow, and
  // the next letter is "a". The item line ends in CRLF to show that the CR is dropped before the
  // byte check.
  const auto c = check_word_groups(std::string("// hi\xc5\xa1"
                                               "a\n") +
                                       kNoun + "So012\r\n",
                                   Known);
  EXPECT_TRUE(c.problems.empty()) << Problems(c);
}

TEST(WordGroupCheck, MoreGroupsThanTheReaderKeepsAreRefused) {
  std::string text;
  // The bound is inclusive, which makes one group more than the capacity: 1001 for a capacity of
  // 1000. Each group is correct by itself, so the only problem is the count, reported once at the
  // end.
  for (std::size_t i = 0; i <= PrUporabniskiSlovar::kGroupCapacity; ++i)
    text += std::string(kNoun) + "So012\n";
  const auto c = check_word_groups(text, Known);
  ASSERT_EQ(c.problems.size(), 1u);
  EXPECT_THAT(c.problems[0].reason, HasSubstr("1001 groups"));
}

// A pattern no MSD fits is reported with its line, and the file is still accepted; entry
// items are tried by the pattern after their ":" only.
TEST(WordGroupCheck, ReportsPatternsThatFitNoMsd) {
  // Reading pattern[0] relies on the checker, which does not pass an empty pattern to this
  // function.
  const auto fits = [](const std::string& pattern) { return pattern[0] != 'Q'; };
  const std::string text = std::string(kNoun) + "So012\n#JED------------o-------\nQx\n" +
                           "#VPR--0---------p-------\n*ki+Z*\n*ki+Z*:Qo???0\n$\n";
  const auto c = check_word_groups(text, Known, fits);
  EXPECT_TRUE(c.problems.empty()) << Problems(c);
  ASSERT_EQ(c.unmatched.size(), 2u);
  EXPECT_EQ(c.unmatched[0].line, 4u);
  EXPECT_THAT(c.unmatched[0].reason, HasSubstr("\"Qx\" fits no MSD"));
  EXPECT_EQ(c.unmatched[1].line, 7u);
}

// The image is all zeros, so its entry for section 1 at bytes 152 to 155 reads as absent. The
// three bytes land at 228 to 230, and the entry becomes 228. The second call finds that offset and
// throws.
TEST(SectionOne, IsAppendedOnceAndNamedInTheSectionTable) {
  std::vector<std::uint8_t> image(228, 0);
  append_section_1(image, {1, 2, 3});
  ASSERT_EQ(image.size(), 231u);
  EXPECT_EQ(image[152], 228);
  EXPECT_EQ(image[153], 0);
  EXPECT_EQ(image[230], 3);
  EXPECT_THROW(append_section_1(image, {4}), std::runtime_error);
}

class CoreGroups : public core_data_test::CoreData {
 protected:
  // Gives an empty string if the file cannot be opened; the checker then reports "no groups", so
  // the tests that look at its problems fail and do not pass on nothing.
  static std::string GroupFile() {
    std::ifstream in(std::filesystem::path(VESKAL_SOURCE_DIR) / "data/slovenian/word_groups.an",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(CoreGroups, TheRealFilePassesAndEveryGroupIsCompiled) {
  const std::string text = GroupFile();
  ASSERT_FALSE(text.empty());
  const auto checked = check_word_groups(text, resolver_of(Collection()));
  EXPECT_TRUE(checked.problems.empty()) << Problems(checked);
  auto compiled = compile_word_groups(text, Collection());
  // The checker counts "#" lines and the reader counts the groups it kept, so equal numbers mean
  // that the reader dropped none.
  EXPECT_EQ(compiled.groups, checked.groups);

  // Read back as the engine reads section 1.
  PrUporabniskiSlovar d;
  vantil::stream::memory_file m(compiled.section.data(), compiled.section.size());
  ASSERT_EQ(d.ReadSection(m), 0);
  const PrWordGroup* groups = nullptr;
  // WordGroups returns the count and sets the pointer to the groups. A wrong count ends the test
  // before the loop reads them.
  ASSERT_EQ(static_cast<std::size_t>(d.WordGroups(&groups)), checked.groups);
  for (int i = 0; i < d.WordGroups(&groups); ++i) {
    for (int k = 0; k < groups[i].count; ++k) {
      // A "*" item that resolved carries its entry; no item fell back to an empty plain one.
      const bool empty_plain = groups[i].entries[k] == 0 && groups[i].texts[k][0] == 0;
      EXPECT_FALSE(empty_plain) << groups[i].name.data() << " item " << k;
    }
  }
}

// Every label the phrase search and clause combination read has groups, and every item
// pattern fits some MSD of the core lexicon.
TEST_F(CoreGroups, EveryLabelHasGroupsAndPatternsFitTheLexicon) {
  // Passing the pattern test is what fills the unmatched list; without it the last expectation
  // would hold for any file.
  const auto c =
      check_word_groups(GroupFile(), resolver_of(Collection()), pattern_fit_of(Collection()));
  EXPECT_TRUE(c.problems.empty()) << Problems(c);
  // A copy of the checker's label list, which an unnamed namespace keeps out of reach here. A
  // label added there must be added here too to be covered.
  for (const char* label :
       {"PRV", "PRS", "JED", "DPR", "PRE", "CLN", "CLE", "VEZ", "LOC", "PRP", "PRD", "POU", "VPR",
        "GOS", "GNE", "MED", "GVE", "GND", "GPO", "GDE", "GNL", "IGP", "DXP", "OPR", "DXM", "DXD",
        "DXL", "PCP", "CLK", "IGR", "IGS", "GPR", "GSE", "SCP", "PPO", "PPD", "DXT", "DXE", "GDB",
        "DXN", "DXC", "PVP", "GNP", "GPT", "GNT", "DPS", "IGM", "NOS", "GDX", "PDX"}) {
    EXPECT_GT(c.labels.count(label), 0u) << label;
  }
  // Joined into one text so that a failure shows all such patterns with their lines.
  std::string unmatched;
  for (const auto& p : c.unmatched) unmatched += std::to_string(p.line) + ": " + p.reason + "\n";
  EXPECT_TRUE(c.unmatched.empty()) << unmatched;
}

// Looks at the built collection file on disk, not at a fresh compilation, so a collection whose
// group count differs from the source file's fails here.
TEST_F(CoreGroups, TheCompiledCollectionHoldsTheGroups) {
  PrUporabniskiSlovar d;
  const auto file = std::filesystem::path(VESKAL_DATA_CORE_DIR) / "PRSLSL.MPZ";
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), {}};
  // The offset is read from bytes 152 to 155, so the image must have at least 156.
  ASSERT_GT(image.size(), 156u);
  std::uint32_t offset = 0;
  for (int i = 0; i < 4; ++i)
    offset |= static_cast<std::uint32_t>(image[152 + static_cast<std::size_t>(i)]) << (8 * i);
  // A zero entry means that the collection was built without section 1.
  ASSERT_NE(offset, 0u);
  // The table gives only the start of the section, so the reader gets everything from there to the
  // end of the image.
  vantil::stream::memory_file m(image.data() + offset, image.size() - offset);
  ASSERT_EQ(d.ReadSection(m), 0);
  // Only the group count is used, so each entry pattern is accepted and no lexicon is needed.
  const auto checked = check_word_groups(GroupFile(), [](const std::string&) { return true; });
  EXPECT_EQ(d.Sizes().groups, checked.groups);
}

}  // namespace
}  // namespace data_compiler
