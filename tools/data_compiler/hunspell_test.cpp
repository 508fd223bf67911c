/*
 * Feeds small in-memory affix and stem texts to read_hunspell and checks the expanded forms, the
 * decoding to UTF-8 and the refusal of an affix that carries flags of its own.
 */
#include "tools/data_compiler/hunspell.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace data_compiler {
namespace {

TEST(Hunspell, ExpandsSuffixesPrefixesAndCrossProducts) {
  std::istringstream aff(
      "SET UTF-8\n"
      "PFX B Y 1\n"
      "PFX B   0       po      .\n"
      "SFX M Y 3\n"
      "SFX M   0       a       [^aeiou]\n"
      "SFX M   0       om      [^aeiou]\n"
      "SFX M   a       e       a\n"
      "SFX N N 1\n"
      "SFX N   0       i       .\n");
  std::istringstream dic("3\nkos/MB\nriba/M\nsam\n");
  const auto d = read_hunspell(aff, dic);
  ASSERT_EQ(d.entries.size(), 3u);
  EXPECT_EQ(d.entries[0].stem, "kos");
  // M's first two rules need a final consonant, giving "kosa" and "kosom"; both flags allow cross
  // products, so "po" also goes before those two.
  EXPECT_EQ(d.entries[0].forms,
            (std::vector<std::string>{"kos", "kosa", "kosom", "pokos", "pokosa", "pokosom"}));
  // The final "a" rules out the [^aeiou] endings; the third rule strips it and adds "e".
  EXPECT_EQ(d.entries[1].forms, (std::vector<std::string>{"riba", "ribe"}));
  EXPECT_EQ(d.entries[2].forms, std::vector<std::string>{"sam"});
  // 6 + 2 + 1, as no form is shared between entries.
  EXPECT_EQ(d.forms.size(), 9u);
}

TEST(Hunspell, ReadsLatin2) {
  // The literal is split after \xb9 because a hex escape would take the following "a" as another
  // digit.
  std::istringstream aff(
      "SET ISO8859-2\nSFX A Y 1\nSFX A   0   \xb9"
      "a   .\n");  // "ša"
  std::istringstream dic(
      "1\n\xe8"
      "a/A\n");  // "ča"
  const auto d = read_hunspell(aff, dic);
  ASSERT_EQ(d.entries.size(), 1u);
  EXPECT_EQ(d.entries[0].forms, (std::vector<std::string>{"ča", "čaša"}));
}

TEST(Hunspell, RefusesWhatItCannotExpand) {
  std::istringstream aff("SFX A Y 1\nSFX A 0 a/B .\n");
  std::istringstream dic("1\nx/A\n");
  EXPECT_THROW(read_hunspell(aff, dic), std::runtime_error);
}

}  // namespace
}  // namespace data_compiler
