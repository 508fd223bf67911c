/*
 * Checks opening, header checks, the trigram filter, fixed codes, entry flags and saving of
 * collections, mostly on images built in memory. Small() and Rich() describe a collection, the
 * writer turns it into bytes, and a test opens these as they are or after damaging them with Put
 * or a cut. Section finds a section's offset in such bytes, so tests can aim their damage without
 * fixed positions. Tests of the file path use a scratch folder of their own. Expected states are
 * the codes the reader returns, such as -3 for a wrong magic.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_stub_test_support.hpp"
#include "engine/lexicon/collection/collection_exercise.hpp"
#include "vantil/stream/file.hpp"
#include "vantil/stream/test_support.hpp"

namespace {

using namespace collection_test;
using vantil::stream::testing::scratch_dir;
namespace fmt = lxt::collection;
using ::testing::ElementsAre;

// One lemma, one entry and two words with three MSDs between them; the table sizes and the filter
// results expected below depend on exactly this content.
cw::collection Small() {
  cw::collection d;
  d.date = 2460000;
  d.lemmas = {
      Inflected("miza", {{"miza", {"Sozei---e"}}, {"mize", {"Sozer---e", "Sozmi---m"}}}, 'S')};
  d.entries = {Entry("miza+S", 0)};
  d.words = {{"miza", {Reading(0, "Sozei---e")}},
             {"mize", {Reading(0, "Sozer---e"), Reading(0, "Sozmi---m")}}};
  return d;
}

// The image must reach past slot i of the section table, as nothing is checked here.
std::uint32_t Section(const std::vector<std::uint8_t>& image, std::size_t i) {
  return fmt::LoadU32(image.data() + fmt::kSectionTableOffset + 4 * i);
}

// Overwrites four bytes in place; the caller makes sure that at + 4 lies within the image.
void Put(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t v) {
  fmt::StoreU32(image.data() + at, v);
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CollectionFile, OpensAnImageAndReadsItsHeader) {
  auto c = Open(Small());
  ASSERT_EQ(c->state(), 0);
  EXPECT_EQ(c->CollectionDate(), 2460000u);
  EXPECT_EQ(c->flags(), cw::kDefaultFlags);
  EXPECT_EQ(c->size(), (*c).image.size());
  EXPECT_THAT(Readings(*c, "mize"), ElementsAre("miza+S/Sozer---e", "miza+S/Sozmi---m"));
}

TEST(CollectionFile, RefusesBrokenHeadersWithTheirStates) {
  const auto good = cw::build(Small());
  struct damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    int state;
  };
  // Table offsets + 8 and + 24 are slots 2 and 6. The cuts follow the order of the header reads:
  // 100 bytes end before the magic, 132 right after it, 170 within the sixth slot (168 to 171),
  // and 228 leaves a whole table whose sections all lie beyond the end.
  const std::vector<damage> cases = {
      {"wrong magic", [](auto& i) { Put(i, fmt::kMagicOffset, 0x3f4a98ce); }, -3},
      {"format 15", [](auto& i) { Put(i, fmt::kFormatOffset, 15); }, -4},
      {"first language 1", [](auto& i) { Put(i, fmt::kLanguage1Offset, 1); }, -4},
      {"second language 1", [](auto& i) { Put(i, fmt::kLanguage2Offset, 1); }, -4},
      {"no word tree", [](auto& i) { Put(i, fmt::kSectionTableOffset + 8, 0); }, -7},
      {"no lemma index", [](auto& i) { Put(i, fmt::kSectionTableOffset + 24, 0); }, -7},
      {"MSD table beyond the end",
       [](auto& i) { Put(i, fmt::kSectionTableOffset, static_cast<std::uint32_t>(i.size())); }, -7},
      {"cut inside the header", [](auto& i) { i.resize(100); }, -3},
      {"cut after the magic", [](auto& i) { i.resize(132); }, -4},
      {"cut inside the section table", [](auto& i) { i.resize(170); }, -7},
      {"cut after the section table", [](auto& i) { i.resize(fmt::kHeaderSize + 80); }, -7},
  };
  for (const auto& d : cases) {
    // Each case damages a fresh copy, so that no earlier damage can cause its state.
    auto image = good;
    d.apply(image);
    EXPECT_EQ(OpenImage(image)->state(), d.state) << d.what;
  }
}

TEST(CollectionFile, MissingFileIsRefused) {
  scratch_dir folder;
  // The slash is needed because the file name is appended directly. The string must also outlive
  // the collection's use of settings, which holds just a pointer to it.
  const std::string name = folder.path().string() + "/";
  lxt::engine_settings settings;
  settings.collection_folder = name.c_str();
  // A null image makes the constructor look for the file.
  PrZbirka2SLSL c(&settings, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(c.state(), -2);
}

TEST(CollectionFile, ReadsTheFileThroughTheBlockCache) {
  scratch_dir folder;
  cw::write_file(Small(), (folder / "PRSLSL.MPZ").string());
  const std::string name = folder.path().string() + "/";
  auto reference = Open(Small());
  lxt::engine_settings settings;
  settings.collection_folder = name.c_str();
  PrZbirka2SLSL c(&settings, nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(c.state(), 0);
  // The reference was built from the same collection, so the MSD codes in the file mean the same
  // in its table.
  c.AttachMsdTable(&(*reference).msds);
  PrReading found[4];
  ASSERT_EQ(c.LookupWord("mize", found, 4, 0, 0), 2);
  EXPECT_EQ(Describe(*reference, found[0]), "miza+S/Sozer---e");
  EXPECT_EQ(c.MayBeWord("miza"), 1);
  // No word of the collection has "q" after "miz", so the filter read from the file must reject it
  // at the last letter.
  EXPECT_EQ(c.MayBeWord("mizq"), 0);
}

TEST(CollectionFile, ShortSectionTableHasNoTrigramFilter) {
  auto d = Small();
  // Without the long-table flag the reader stops after ten slots and finds no filter, so even
  // "xqzw" may be a word.
  d.flags = 0;
  auto c = Open(d);
  ASSERT_EQ(c->state(), 0);
  EXPECT_EQ(c->MayBeWord("xqzw"), 1);
  EXPECT_THAT(Readings(*c, "miza"), ElementsAre("miza+S/Sozei---e"));
}

TEST(CollectionFile, TrigramFilterPassesKnownWordsAndTheirCase) {
  auto d = Small();
  // "stol" goes into the filter without being a word of the collection: passing the filter
  // promises no reading.
  d.trigram_words = {"stol"};
  auto c = Open(d);
  EXPECT_EQ(c->MayBeWord("miza"), 1);
  EXPECT_EQ(c->MayBeWord("MIZE"), 1);
  EXPECT_EQ(c->MayBeWord("stol"), 1);
  EXPECT_EQ(c->MayBeWord("miz"), 0);   // may not end there
  EXPECT_EQ(c->MayBeWord("mzia"), 0);  // "z" never follows "m"
}

TEST(CollectionFile, KeepsAtMost99FixedCodes) {
  auto d = Small();
  d.fixed_codes.emplace();
  // Code i - 1 holds the value i, so a shifted index would show up: index 98, the last one kept,
  // must give 99.
  for (std::uint32_t i = 1; i <= 250; ++i) d.fixed_codes->push_back(cw::code::number(i));
  auto c = Open(d);
  EXPECT_EQ(c->FixedCode(0), 1);
  EXPECT_EQ(c->FixedCode(98), 99);
  EXPECT_EQ(c->FixedCode(99), 0);
  EXPECT_EQ(c->FixedCode(-1), 0);

  // An empty list is still a list, unlike one that was not set; its count of 0 must leave the
  // codes at 0.
  d.fixed_codes->clear();
  EXPECT_EQ(Open(d)->FixedCode(0), 0);
}

TEST(CollectionFile, FixedCodesCanNameEntries) {
  auto d = Small();
  d.fixed_codes = std::vector<cw::code>{cw::code::entry(0)};
  auto c = Open(d);
  char text[64];
  c->EntryText(c->FixedCode(0), text, sizeof text, nullptr, 0);
  EXPECT_STREQ(text, "miza+S");
}

TEST(CollectionFile, EntryFlagFields) {
  auto d = Small();
  cw::entry e = Entry("hrib+S", 0);
  // Binary 01101: the low three bits are class 5, the next two subclass 1. The frame and extra
  // data set higher bits, which must not leak into either value.
  e.class_bits = 0x0d;
  e.frame_part = cw::frame{};  // bit 5: the flag byte is 0x2d
  e.extra = {{7, cw::code::number(123456)}};
  d.entries.push_back(e);
  d.words.push_back({"hrib", {Reading(1, "Somei---e")}});
  auto c = Open(d);
  PrReading r[2];
  ASSERT_EQ(c->LookupWord("hrib", r, 2, 0, 0), 1);
  EXPECT_EQ(c->EntryClass(r[0].entry), 5);
  EXPECT_EQ(c->EntrySubclass(r[0].entry), 1);
  std::uint32_t value = 0;
  EXPECT_EQ(c->EntryExtra(r[0].entry, &value), 7);
  EXPECT_EQ(value, 123456u);

  ASSERT_EQ(c->LookupWord("miza", r, 2, 0, 0), 1);
  // This entry has no extra data, so 0 is returned.
  EXPECT_EQ(c->EntryExtra(r[0].entry, &value), 0);
  EXPECT_EQ(c->EntryClass(-5), 0);
  EXPECT_EQ(c->EntrySubclass(-5), 0);
  // A positive code far beyond the end is caught by the bounds check in RecordAt, the negative
  // ones above by the sign test.
  EXPECT_EQ(c->EntrySubclass(0x7ffffff0), 0);
  EXPECT_EQ(c->EntryClass(0x7ffffff0), 0);
}

// A collection that is not a file reader answers the file operations with their defaults.
TEST(CollectionFile, CollectionWithoutFileAnswersDefaults) {
  stub_collection c;
  PrFrame frame;
  std::uint32_t codes[4], bytes[4];
  // With no filter a word cannot be ruled out, so the answer is 1. Of the others, the frame and
  // lexeme queries report -1, while counts and codes are 0.
  EXPECT_EQ(c.MayBeWord("anything"), 1);
  EXPECT_EQ(c.FormFrames(1, &frame), -1);
  EXPECT_EQ(c.LemmaFrames(1, &frame), -1);
  EXPECT_EQ(c.LexemeInfo(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(c.LemmaClosingList(1, codes, bytes, 4), 0);
  EXPECT_EQ(c.LexemeCodeLists(1, codes, bytes, 4), 0);
  EXPECT_EQ(c.LemmaCode(1), 0);
  EXPECT_EQ(c.SplitFusedForm("zame", nullptr, nullptr, 0), 0);
  EXPECT_EQ(c.FindFusedForm("za", "mene"), nullptr);
  EXPECT_EQ(c.FusedFormAt(PrTokenArrays{}, "", 0, 0, nullptr), nullptr);
  EXPECT_EQ(c.CollectionDate(), 0u);
}

TEST(CollectionFile, TwoCollectionsInternTheSameNewMsdAlike) {
  auto a = Open(Small());
  auto b = OpenImage((*a).image);
  // Both collections now share one table, so an MSD that one adds has the same code in the other.
  b->AttachMsdTable(&(*a).msds);
  const auto code = a->MsdCode("Psomein");
  EXPECT_EQ(b->MsdCode("Psomein"), code);
  // The seven letters are padded with twelve hyphens to the full 19 characters.
  EXPECT_STREQ(a->MsdString(code), "Psomein------------");
}

TEST(CollectionFile, MsdSectionLoadsAndOverlongOnesAreRefused) {
  auto image = cw::build(Small());
  {
    lxt::msd_table table;
    vantil::stream::memory_file f(image.data(), image.size());
    ASSERT_EQ(fmt::LoadMsdSection(f, table), 0);
    EXPECT_EQ(table.size(), 4u);  // code 0 and the three MSDs
    EXPECT_STREQ(table.string(0), "-------------------");
    // An MSD code is a byte offset into the table; with 20 bytes per string, the first real MSD
    // has code 20.
    EXPECT_STREQ(table.string(20), "Sozei---e----------");
  }
  // Changes the stored length to 420001, one more than the capacity, which must be refused before
  // any bytes are read.
  Put(image, Section(image, 0), fmt::kMsdTableCapacity + 1);
  lxt::msd_table table;
  table.reset();
  vantil::stream::memory_file f(image.data(), image.size());
  EXPECT_EQ(fmt::LoadMsdSection(f, table), -7);
  EXPECT_EQ(table.size(), 1u);  // left as it was

  auto cut = cw::build(Small());
  // Keeps the 4-byte length and just 26 of the bytes it announces.
  cut.resize(Section(cut, 0) + 30);  // the section's bytes end early
  vantil::stream::memory_file g(cut.data(), cut.size());
  EXPECT_EQ(fmt::LoadMsdSection(g, table), -7);
}

TEST(CollectionFile, SavedMsdTableGoesBesideTheLiveFile) {
  scratch_dir folder;
  const std::string name = folder.path().string() + "/";
  const auto live = folder / "PRSLSL.MPZ";
  cw::write_file(Small(), live.string());
  const auto before = FileBytes(live);

  auto c = Open(Small());
  (*c).settings.collection_folder = name.c_str();
  // Small() has no user dictionary, so mode 0, which would add one, must give the same file as
  // mode 1, which leaves it out.
  for (int mode : {0, 1}) {
    ASSERT_EQ(c->SaveMsdTable(mode), 0) << mode;
    EXPECT_EQ(FileBytes(live), before) << mode;
    const auto saved = FileBytes(folder / "PRSLSL1.MPZ");
    // 148 header bytes, 80 for the 20 slots, 4 for the length, four strings of 20 bytes and the
    // closing NUL: 313 in all.
    ASSERT_EQ(saved.size(), fmt::kHeaderSize + 80 + 4 + 4 * 20 + 1) << mode;
    EXPECT_EQ(Section(saved, 0), fmt::kHeaderSize + 80);
    EXPECT_EQ(Section(saved, 1), 0u);
    EXPECT_GT(fmt::LoadU32(saved.data() + fmt::kDateOffset), 2460000u);

    lxt::msd_table table;
    vantil::stream::file f(folder / "PRSLSL1.MPZ", vantil::stream::open_mode::read);
    ASSERT_EQ(fmt::LoadMsdSection(f, table), 0);
    EXPECT_EQ(table.serialise(), (*c).msds.serialise());
    // Header and MSD table only: not a usable collection.
    EXPECT_EQ(OpenImage(saved)->state(), -7);
  }
  // Mode 2 adds the (absent) dictionary to the live file and keeps it usable.
  ASSERT_EQ(c->SaveMsdTable(2), 0);
  // Nothing is appended and slot 1 is rewritten with the 0 it already held, so the bytes stay the
  // same.
  EXPECT_EQ(FileBytes(live), before);
  EXPECT_EQ(OpenImage(FileBytes(live))->state(), 0);

  (*c).settings.collection_folder = "/nonexistent-folder/";
  // The two codes tell a file that could not be created from one that could not be opened for
  // appending.
  EXPECT_EQ(c->SaveMsdTable(0), -9);
  EXPECT_EQ(c->SaveMsdTable(2), -10);
}

TEST(CollectionFile, CutOrCorruptCollectionsNeverReadPastTheirEnd) {
  const auto image = cw::build(Rich());
  {
    auto whole = OpenImage(image);
    ASSERT_EQ(whole->state(), 0);
    ExerciseEverything(*whole);
  }
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < 12; ++i) {
    const std::uint32_t at = Section(image, i);
    if (at == 0) continue;
    // One byte into a section cuts its first field; 33 bytes in usually lands among its records.
    for (std::size_t d : {1, 33}) cuts.push_back(at + d);
  }
  for (std::size_t k = 1; k < 16; ++k) cuts.push_back(image.size() * k / 16);
  for (const std::size_t cut : cuts) {
    if (cut >= image.size()) continue;
    auto o = OpenImage(
        std::vector<std::uint8_t>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut)));
    // Many cuts are refused on opening. The ones that matter most here still open, because each
    // required section starts before the cut, and then run out of bytes within a record.
    if (o->state() == 0) ExerciseEverything(*o);
  }
  // Bytes changed at random in the record sections.
  std::mt19937 random(7);
  // From the word tree up to the fixed codes, leaving the header and the section table intact.
  const std::uint32_t from = Section(image, 2);
  const std::uint32_t to = Section(image, 8);
  for (int round = 0; round < 30; ++round) {
    auto damaged = image;
    for (int k = 0; k < 8; ++k) {
      damaged[from + random() % (to - from)] = static_cast<std::uint8_t>(random());
    }
    auto o = OpenImage(damaged);
    // Opening checks where the sections start, not what the records hold, so this damage must not
    // be refused; the reading operations have to cope with it.
    ASSERT_EQ(o->state(), 0);
    ExerciseEverything(*o);
  }
}

}  // namespace
