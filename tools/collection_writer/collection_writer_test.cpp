/*
 * Exercises the collection writer by building tiny descriptions in memory and examining the
 * resulting bytes. Most tests start from one shared description with a single entry and a single
 * word, change a field or two, and build it. The image is then read at fixed offsets, compared
 * whole with another image, or expected not to exist because the build throws. The last test
 * instead opens the collection and asks its word filter about candidate words.
 */
#include "tools/collection_writer/collection_writer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"
#include "engine/lexicon/collection/collection_scramble.hpp"

namespace {

namespace cw = collection_writer;
namespace fmt = lxt::collection;

// Smallest description the tests start from. It names no MSD strings itself, so the reading's
// "Sozei---e" is appended to the table during the build.
cw::collection Small() {
  cw::collection d;
  d.date = 2460100;
  d.entries.resize(1);
  d.entries[0].text = "miza+S";
  d.words = {{"miza", {{cw::code::entry(0), "Sozei---e", {}, 0}}}};
  return d;
}

// The offset counts bytes, so slot s of the section table is at the table's offset plus 4 * s.
// There is no bounds check: four bytes must remain from the offset on.
std::uint32_t At(const std::vector<std::uint8_t>& image, std::size_t offset) {
  return fmt::LoadU32(image.data() + offset);
}

TEST(CollectionWriter, WritesTheHeaderAndTheScrambledMsdTable) {
  auto d = Small();
  d.msds = {"-------------------", "Gp"};
  const auto image = cw::build(d);
  EXPECT_EQ(At(image, fmt::kDateOffset), 2460100u);
  EXPECT_EQ(At(image, fmt::kMagicOffset), fmt::kMagic);
  EXPECT_EQ(At(image, fmt::kFormatOffset), fmt::kFormatNumber);
  EXPECT_EQ(At(image, fmt::kFlagsOffset), cw::kDefaultFlags);
  EXPECT_EQ(At(image, fmt::kLanguage1Offset), 0u);
  const std::uint32_t section0 = At(image, fmt::kSectionTableOffset);
  EXPECT_EQ(section0, fmt::kHeaderSize + 80);
  const std::uint32_t length = At(image, section0);
  // Two MSDs are given and the reading adds a third. Each takes 19 letters and a zero byte, and
  // one more zero ends the table: 3 * 20 + 1 = 61.
  ASSERT_EQ(length, 3 * 20 + 1u);
  std::string table(image.begin() + section0 + 4, image.begin() + section0 + 4 + length);
  // The key stream works in place, hence the copy of the table. The expected string needs its
  // explicit length because it contains zero bytes.
  fmt::ApplyKeyStream(fmt::kKeyStream0, table.data(), table.size());
  EXPECT_EQ(table,
            std::string("-------------------\0Gp-----------------\0Sozei---e----------\0\0", 61));
  for (std::size_t s : {2, 3, 4, 5, 6, 9, 10})
    EXPECT_NE(At(image, fmt::kSectionTableOffset + 4 * s), 0u) << s;
  EXPECT_EQ(At(image, fmt::kSectionTableOffset + 4), 0u);      // no user dictionary
  EXPECT_EQ(At(image, fmt::kSectionTableOffset + 4 * 8), 0u);  // no fixed codes
}

TEST(CollectionWriter, ShortSectionTableLeavesOutTheLaterSections) {
  auto d = Small();
  // Clearing all flags removes the long table and the meaning names together. Section 0 then
  // starts 40 bytes past the header instead of 80, which leaves ten 4-byte slots, 0 to 9.
  d.flags = 0;
  const auto image = cw::build(d);
  EXPECT_EQ(At(image, fmt::kSectionTableOffset), fmt::kHeaderSize + 40);
  EXPECT_EQ(At(image, fmt::kSectionTableOffset + 4 * 9), 0u);  // no meaning names to hash
}

TEST(CollectionWriter, RefusesDescriptionsItCannotWrite) {
  const std::vector<std::pair<const char*, std::function<void(cw::collection&)>>> cases = {
      {"missing entry", [](auto& d) { d.words[0].readings[0].entry = cw::code::entry(5); }},
      {"missing lemma", [](auto& d) { d.entries[0].lemma = cw::code::lemma(0); }},
      {"missing lexeme",
       [](auto& d) { d.fixed_codes = std::vector<cw::code>{cw::code::lexeme(0)}; }},
      {"MSD of 20 letters", [](auto& d) { d.words[0].readings[0].msd = std::string(20, 'S'); }},
      {"empty word", [](auto& d) { d.words[0].word.clear(); }},
      {"word without letter codes", [](auto& d) { d.words[0].word = "mi!a"; }},
      {"entry text of 256 bytes", [](auto& d) { d.entries[0].text.assign(256, 'a'); }},
      {"frame and units",
       [](auto& d) {
         d.entries[0].frame_part = cw::frame{};
         d.entries[0].units.resize(1);
       }},
      {"form without MSDs",
       [](auto& d) {
         d.lemmas.push_back({0, "x", 0, {{"x", {}}}, {}, {}, {}, {}, {}});
       }},
      {"more MSDs than the table holds",
       [](auto& d) {
         // The strings must differ, since equal ones could share a code. At 20 bytes each they
         // come to 420000 bytes.
         for (int i = 0; i < 21000; ++i) d.msds.push_back("S" + std::to_string(i));
       }},
  };
  for (const auto& [what, damage] : cases) {
    // A fresh description for each case keeps one case's damage from causing the next one's
    // exception.
    auto d = Small();
    damage(d);
    EXPECT_THROW(cw::build(d), std::invalid_argument) << what;
  }
}

TEST(CollectionWriter, WordsThatCodeAlikeShareOneEntry) {
  auto d = Small();
  d.words.push_back({"MIZA", {{cw::code::entry(0), "Sozer---e", {}, 0}}});
  auto merged = cw::build(d);
  auto single = Small();
  single.words[0].readings.push_back({cw::code::entry(0), "Sozer---e", {}, 0});
  // The filter also takes the spelling "MIZA", which the single description's tree lacks. Adding
  // it here lets the two images match byte for byte.
  single.trigram_words = {"MIZA"};
  EXPECT_EQ(merged, cw::build(single));
}

// The similar-word search screens one-byte windows-1250 candidates in small letters with the
// filter; words written in entity text must pass it in that form.
TEST(CollectionWriter, TrigramFilterTakesWordsAsOneByteSmallLetters) {
  auto d = Small();
  d.words.push_back({"hi&scaron;a", {{cw::code::entry(0), "Sozei---e", {}, 0}}});
  d.words.push_back({"&Scaron;marje", {{cw::code::entry(0), "Slmei---e", {}, 0}}});
  d.trigram_words = {"&ccaron;aj"};
  auto c = collection_test::Open(d);
  struct probe {
    const char* word;
    int expected;
  };
  // Some literals are split because a hex escape swallows every hex digit after it: "\x9aa" would
  // be read as one character.
  const probe probes[] = {
      {"hi\x9a"
       "a",
       1},               // hiša
      {"\x9amarje", 1},  // šmarje, as the search lowers it
      {"\x8amarje", 1},  // Šmarje as written
      {"\xe8"
       "aj",
       1},                 // čaj
      {"hi&scaron;a", 0},  // entity text is not what the filter holds
      {"hi\x9a", 0},       // may not end there
  };
  for (const auto& p : probes) EXPECT_EQ(c->MayBeWord(p.word), p.expected) << p.word;
}

}  // namespace
