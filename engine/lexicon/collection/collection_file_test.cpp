#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_stub_test_support.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"
#include "vantil/stream/file.hpp"
#include "vantil/stream/test_support.hpp"

namespace {

using namespace collection_test;
using vantil::stream::testing::scratch_dir;
namespace fmt = lxt::collection;
using ::testing::ElementsAre;

cw::collection Small() {
  cw::collection d;
  d.date = 2460000;
  d.lemmas = {Inflected("miza", {{"miza", {"Sozei---e"}}, {"mize", {"Sozer---e", "Sozmi---m"}}}, 'S')};
  d.entries = {Entry("miza+S", 0)};
  d.words = {{"miza", {Reading(0, "Sozei---e")}},
             {"mize", {Reading(0, "Sozer---e"), Reading(0, "Sozmi---m")}}};
  return d;
}

std::uint32_t Section(const std::vector<std::uint8_t>& image, std::size_t i) {
  return fmt::LoadU32(image.data() + fmt::kSectionTableOffset + 4 * i);
}

void Put(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t v) {
  fmt::StoreU32(image.data() + at, v);
}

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
    auto image = good;
    d.apply(image);
    EXPECT_EQ(OpenImage(image)->state(), d.state) << d.what;
  }
}

TEST(CollectionFile, MissingFileIsRefused) {
  scratch_dir folder;
  const std::string name = folder.path().string() + "/";
  lxt::engine_settings settings;
  settings.collection_folder = name.c_str();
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
  c.AttachMsdTable(&(*reference).msds);
  PrReading found[4];
  ASSERT_EQ(c.LookupWord("mize", found, 4, 0, 0), 2);
  EXPECT_EQ(Describe(*reference, found[0]), "miza+S/Sozer---e");
  EXPECT_EQ(c.MayBeWord("miza"), 1);
  EXPECT_EQ(c.MayBeWord("mizq"), 0);
}

TEST(CollectionFile, ShortSectionTableHasNoTrigramFilter) {
  auto d = Small();
  d.flags = 0;
  auto c = Open(d);
  ASSERT_EQ(c->state(), 0);
  EXPECT_EQ(c->MayBeWord("xqzw"), 1);
  EXPECT_THAT(Readings(*c, "miza"), ElementsAre("miza+S/Sozei---e"));
}

TEST(CollectionFile, TrigramFilterPassesKnownWordsAndTheirCase) {
  auto d = Small();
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
  for (std::uint32_t i = 1; i <= 250; ++i) d.fixed_codes->push_back(cw::code::number(i));
  auto c = Open(d);
  EXPECT_EQ(c->FixedCode(0), 1);
  EXPECT_EQ(c->FixedCode(98), 99);
  EXPECT_EQ(c->FixedCode(99), 0);
  EXPECT_EQ(c->FixedCode(-1), 0);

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
  EXPECT_EQ(c->EntryExtra(r[0].entry, &value), 0);
  EXPECT_EQ(c->EntryClass(-5), 0);
  EXPECT_EQ(c->EntrySubclass(-5), 0);
  EXPECT_EQ(c->EntrySubclass(0x7ffffff0), 0);
  EXPECT_EQ(c->EntryClass(0x7ffffff0), 0);
}

// A collection that is not a file reader answers the file operations with their defaults.
TEST(CollectionFile, CollectionWithoutFileAnswersDefaults) {
  stub_collection c;
  PrFrame frame;
  std::uint32_t codes[4], bytes[4];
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
  b->AttachMsdTable(&(*a).msds);
  const auto code = a->MsdCode("Psomein");
  EXPECT_EQ(b->MsdCode("Psomein"), code);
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
    EXPECT_STREQ(table.string(20), "Sozei---e----------");
  }
  Put(image, Section(image, 0), fmt::kMsdTableCapacity + 1);
  lxt::msd_table table;
  table.reset();
  vantil::stream::memory_file f(image.data(), image.size());
  EXPECT_EQ(fmt::LoadMsdSection(f, table), -7);
  EXPECT_EQ(table.size(), 1u);  // left as it was

  auto cut = cw::build(Small());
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
  for (int mode : {0, 1}) {
    ASSERT_EQ(c->SaveMsdTable(mode), 0) << mode;
    EXPECT_EQ(FileBytes(live), before) << mode;
    const auto saved = FileBytes(folder / "PRSLSL1.MPZ");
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
  EXPECT_EQ(FileBytes(live), before);
  EXPECT_EQ(OpenImage(FileBytes(live))->state(), 0);

  (*c).settings.collection_folder = "/nonexistent-folder/";
  EXPECT_EQ(c->SaveMsdTable(0), -9);
  EXPECT_EQ(c->SaveMsdTable(2), -10);
}

// A collection that uses every section and record kind.
cw::collection Rich() {
  cw::collection d;
  d.flags |= fmt::kFlagThirdReadingWord | fmt::kFlagLexemeFourthValue;
  auto miza = Inflected("miza", {{"miza", {"Sozei---e"}}, {"mize", {"Sozer---e", "Sozmi---m"}}}, 'S');
  miza.closing = {{2, cw::code::lemma(0)}, {18, cw::code::lemma(1)}};
  auto lep = Inflected("lep", {{"lepa", {"Pkozei"}}, {"lepe", {"Pkozer", "Pkozmi"}}}, 'P');
  cw::lemma multi;
  multi.kind = 1;
  multi.text = "lepa miza";
  multi.index_letter = 'S';
  multi.whole_msd = "Soz12---1";
  multi.components = {{cw::code::lemma(1), 1, "Pkoz12"}, {cw::code::lemma(0), 0, "Soz12---1"}};
  cw::lemma pairs;
  pairs.kind = 2;
  pairs.text = "par";
  pairs.pairs = {{cw::code::lemma(0), cw::code::number(3)}};
  cw::lemma framed;
  framed.kind = 3;
  framed.text = "imeti mizo";
  framed.index_letter = 'G';
  framed.frame_part = {cw::code::number(0), cw::code::lemma(3), {{1, 2, cw::code::number(3), cw::code::number(4), cw::code::msd_of("S")}}};
  d.lemmas = {miza, lep, multi, pairs, framed};
  d.entries = {Entry("miza+S", 0), Entry("lep+P", 1), Entry("lepa miza+S", 2)};
  cw::unit u;
  u.unit_code = cw::code::entry(2);
  u.msd = "Soz12---1";
  u.codes = {cw::code::number(1), cw::code::number(2), cw::code::number(3), cw::code::number(4),
             cw::code::number(5), cw::code::number(6)};
  u.words = {{cw::code::entry(1), 0, "Pkoz12"}, {cw::code::entry(0), 1, "Soz12"}};
  u.variants = {{cw::code::entry(0), {cw::code::number(7)}}};
  d.entries[1].units = {u};
  d.entries[0].frame_part = cw::frame{cw::code::number(1), cw::code::lemma(0), {}};
  d.entries[0].extra = {{3, cw::code::number(9)}};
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
  words.relations = {{cw::code::number(12), cw::code::lexeme(1)}, {cw::code::number(250), cw::code::lexeme(1)}};
  words.extra = {cw::code::number(5)};
  words.pair_lists = {{cw::code::number(1), cw::code::number(2)}};
  cw::lexeme pattern;
  pattern.name = "v (mestu)%j{0:0:0}";
  d.lexemes = {place, words, pattern};
  d.fixed_codes = std::vector<cw::code>{cw::code::entry(0), cw::code::entry(1)};
  d.user_dictionary = std::vector<std::uint8_t>(40, 7);
  return d;
}

// Calls every reading operation with the codes the collection hands out and with codes that
// point anywhere into its sections.
void ExerciseEverything(opened& o) {
  PrZbirka2SLSL& c = *o.collection;
  std::vector<PrReading> r(50);
  std::int32_t entries[20], offsets[20], counts[20], types[40], toffsets[40];
  std::uint32_t codes[300], more[300];
  lxt::msd_code msds[300];
  char text[2000];
  PrFrame frame;
  PrFusedForm fused[12];
  const std::string any(19, '-');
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
    c.SplitFusedForm(w, fused, r.data(), std::max(n, 0));
    c.MayBeWord(w);
    std::int32_t entry, msd;
    c.FindEntry((std::string(w) + "+S*").c_str(), &entry, &msd);
    c.FindLemma(w, 'S');
    c.FindMeaning(w);
  }
  c.FindMeaning("Miza (10000001)");
  for (std::uint32_t code = 0; code < 160; ++code) {
    const auto s = static_cast<std::int32_t>(code);
    c.EntryText(s, text, sizeof text, nullptr, 0);
    c.LemmaCode(s);
    c.FormFrames(s, &frame);
    c.LemmaForm(s, nullptr, nullptr, 0);
    c.LemmaForm(s, "*", nullptr, 0);
    c.LemmaForm(s, (std::string("Sozer") + std::string(14, '-')).c_str(), msds, 1);
    c.LemmaForms(s, any.c_str(), text, sizeof text, msds, 300);
    c.LemmaPairs(s, codes, more);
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
  std::int32_t first[2] = {0, 0}, count[2] = {0, 0};
  count[0] = c.LookupWord("lepe", block.data(), 10, 0, 0);
  first[1] = count[0];
  count[1] = c.LookupWord("mize", block.data() + count[0], 10, 0, 0);
  const std::int32_t start[2] = {0, 5}, length[2] = {4, 4}, type[2] = {0, 0};
  const PrTokenArrays tokens{2, start, length, type, count, first, block.data()};
  std::vector<PrReading> out(20);
  c.MultiWordUnits(2, block.data(), first, count, out.data(), 20, 0, tokens, "lepe mize");
  c.FusedFormAt(tokens, "lepe mize", 0, 0, nullptr);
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
    for (std::size_t d : {1, 33}) cuts.push_back(at + d);
  }
  for (std::size_t k = 1; k < 16; ++k) cuts.push_back(image.size() * k / 16);
  for (const std::size_t cut : cuts) {
    if (cut >= image.size()) continue;
    auto o = OpenImage(std::vector<std::uint8_t>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut)));
    if (o->state() == 0) ExerciseEverything(*o);
  }
  // Bytes changed at random in the record sections.
  std::mt19937 random(7);
  const std::uint32_t from = Section(image, 2);
  const std::uint32_t to = Section(image, 8);
  for (int round = 0; round < 30; ++round) {
    auto damaged = image;
    for (int k = 0; k < 8; ++k) {
      damaged[from + random() % (to - from)] = static_cast<std::uint8_t>(random());
    }
    auto o = OpenImage(damaged);
    ASSERT_EQ(o->state(), 0);
    ExerciseEverything(*o);
  }
}

}  // namespace
