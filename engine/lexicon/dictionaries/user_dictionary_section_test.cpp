// The compiled read-only dictionary: section 1 of the collection file, written and read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_scramble.hpp"
#include "engine/lexicon/dictionaries/user_dictionary_test_support.hpp"
#include "vantil/stream/file.hpp"
#include "vantil/stream/memory_file.hpp"

namespace {

using namespace user_dictionary_test;
using D = PrUporabniskiSlovar;
namespace fmt = lxt::collection;

// Sections are made in two ways here, by saving a dictionary loaded from text files and by writing
// the fields by hand, and are then read into a fresh dictionary. Saved returns an empty vector
// when Save refuses, because nothing reaches the stream in that case. ReadBack gives the result
// code of the read, so the tests can compare bytes, codes and lookups. The hand-made section
// reaches what the text files here do not, such as the code map, bad offsets and cut files. The
// last test goes through real collection files.
std::vector<std::uint8_t> Saved(const D& d) {
  vantil::stream::memory_file m;
  d.Save(m);
  const auto* p = reinterpret_cast<const std::uint8_t*>(m.data());
  return std::vector<std::uint8_t>(p, p + m.size());
}

// Takes the bytes by value, so the stream works on a private buffer and the caller's copy stays
// intact for later comparison.
int ReadBack(D& d, std::vector<std::uint8_t> bytes) {
  vantil::stream::memory_file m(bytes.data(), bytes.size());
  return d.ReadSection(m);
}

// A read-only set with every kind of file.
void WriteEveryFile(const folders& f) {
  f.read_only("PRSLSLST.TXT", "kva#kaj\nbrez\n");
  f.read_only("PRSLSLBE.TXT", "miza:pohi&scaron;tvo\n");
  f.read_only("PRSLSLGE.TXT", "biti+G*:glagol\nbrez\n");
  f.read_only("PRSLSLZV.TXT", "nov+P*#leto+S*=Sometn+novo leto\n");
  // Two tokens joined by "#", with the lemma at the end of the line. RoundTrip expects both tokens
  // of "novo leto" to match and this lemma to come back.
  f.read_only("PRSLXXSK.TXT", "kot_*!P*:m0P*#l1miza+S*\n+*G*:x2\n");
  // Two groups, each opened by a line with "#". The second item of the first group is the "je"
  // that RoundTrip looks up.
  f.read_only("PRSLXXAN.TXT", "#g1\n!ja\n*biti+G*:je\n#g2\nS\n$\n");
}

// Compares the whole struct, so a count added to it later is covered without a change here.
bool SameSizes(const D::sizes& a, const D::sizes& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(UserDictionarySection, RoundTrip) {
  folders f;
  WriteEveryFile(f);
  auto d = f.load(D::kReadOnly);
  const auto bytes = Saved(*d);
  ASSERT_FALSE(bytes.empty());
  // The pool is scrambled.
  const std::string plain(bytes.begin(), bytes.end());
  EXPECT_EQ(plain.find("pohi&scaron;tvo"), std::string::npos);

  D compiled;
  ASSERT_EQ(ReadBack(compiled, bytes), 0);
  EXPECT_EQ(compiled.state(), 0);
  EXPECT_EQ(compiled.kind(), D::kReadOnly);
  EXPECT_TRUE(SameSizes(compiled.Sizes(), d->Sizes()));
  // Saving the compiled copy must give the same bytes. This also covers tables and fields that the
  // lookups below do not reach.
  EXPECT_EQ(Saved(compiled), bytes);

  // With no second dictionary attached, the answers below can come from the compiled set alone.
  f.c().AttachDictionaries(&compiled, nullptr);
  EXPECT_STREQ(f.c().UserReplacement("kva"), "kaj");
  EXPECT_STREQ(f.c().WordTexts("miza"), "pohi&scaron;tvo");
  PrReading r[1];
  // Entry texts are found by entry number, so the word is looked up first to learn the number.
  f.c().LookupWord("biti", r, 1, 0, 0);
  EXPECT_STREQ(f.c().EntryTexts(r[0].entry, 0), "glagol");
  block b(f.c(), "novo leto");
  const char* lemma = nullptr;
  const char* msd = nullptr;
  // The result is the number of tokens covered, here both words of "novo leto".
  EXPECT_EQ(f.c().MatchUnit(&b.data, 0, 0, &lemma, &msd, nullptr), 2);
  EXPECT_STREQ(lemma, "novo leto");
  block k(f.c(), "kot nova");
  int items = 0;
  EXPECT_EQ(
      f.c().MatchPattern(k.text.c_str(), &k.data, 0, 0, nullptr, nullptr, nullptr, nullptr, &items),
      2);
  EXPECT_EQ(items, 2);
  const PrWordGroup* groups = nullptr;
  ASSERT_EQ(f.c().WordGroups(&groups), 2);
  EXPECT_STREQ(groups[0].texts[1].data(), "je");
}

TEST(UserDictionarySection, OnlyALoadedReadOnlySetIsWrittenAndOnlyAnEmptyOneRead) {
  folders f;
  f.editable("PRSLSLST.DIC", "a#b\n");
  auto editable = f.load(D::kEditable);
  // Save refuses the editable kind before it writes, and likewise a dictionary whose state is not
  // 0.
  EXPECT_TRUE(Saved(*editable).empty());
  D never_loaded;
  EXPECT_TRUE(Saved(never_loaded).empty());
  auto empty_set = f.load(D::kReadOnly);  // no files: every list empty, but loaded
  const auto bytes = Saved(*empty_set);
  EXPECT_EQ(bytes.size(), 4u * 10);  // the pool length and the counts of nine tables
  // The section itself is good, as an empty but loaded set was saved. It is refused because the
  // target already has entries, and the lookup below shows that those survive.
  EXPECT_EQ(ReadBack(*editable, bytes), -1);
  std::string r;
  EXPECT_TRUE(editable->FindReplacement("a", r));
}

// A section written field by field, for the code map and for damaged sections.
struct section {
  // The explicit length keeps the inner NULs; without it the string would end after "beseda".
  // "beseda" starts at offset 0 and "drugo" at 7, and the final NUL is at 12.
  std::string pool = std::string("beseda\0drugo\0", 13);
  // Offsets 0 and 7, so "beseda" is replaced by "drugo".
  std::vector<std::array<std::int32_t, 2>> replacements = {{0, 7}};
  // The word "drugo" listed without a text, which is what -1 stands for.
  std::vector<std::array<std::int32_t, 2>> word_texts = {{7, -1}};
  std::vector<std::array<std::int32_t, 4>> entry_texts = {{5, -1, -1, 0}};
  // One token, then the ten pair values 5, -1 and eight zeros, then lemma offset 0 and MSD text
  // offset 7.
  std::vector<std::array<std::int32_t, 13>> units = {{1, 5, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}};
  // Key 10 appears twice with different values, for the test of which entry wins.
  std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>> map = {
      {1, 10, 100}, {2, 20, 200}, {3, 10, 300}};
  // One item from index 0 and one code from index 0, which uses up both lists below. Raising any
  // of the four numbers breaks a range.
  std::vector<std::array<std::int32_t, 4>> patterns = {{0, 1, 0, 1}};
  std::vector<std::array<std::int32_t, 2>> items = {{0, 0}};
  std::vector<std::array<std::int32_t, 3>> codes = {{1, 0, 20}};
  std::vector<PrWordGroup> groups = {PrWordGroup{}};

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
      std::uint8_t b[4];
      fmt::StoreU32(b, v);
      out.insert(out.end(), b, b + 4);
    };
    // Writes the count and then the rows column by column. Two rows {1, 2} and {3, 4} come out as
    // 2, 1, 3, 2, 4.
    auto columns = [&](const auto& rows) {
      u32(static_cast<std::uint32_t>(rows.size()));
      // An empty table has no first row to measure, so its width is 0 and the count is written
      // alone.
      const std::size_t width = rows.empty() ? 0 : rows[0].size();
      for (std::size_t c = 0; c < width; ++c) {
        for (const auto& row : rows) u32(static_cast<std::uint32_t>(row[c]));
      }
    };
    std::string scrambled = pool;
    fmt::ApplyKeyStream(fmt::kKeyStream1, scrambled.data(), scrambled.size());
    u32(static_cast<std::uint32_t>(pool.size()));
    out.insert(out.end(), scrambled.begin(), scrambled.end());
    columns(replacements);
    columns(word_texts);
    columns(entry_texts);
    u32(static_cast<std::uint32_t>(units.size()));
    for (const auto& u : units) u32(static_cast<std::uint32_t>(u[0]));
    // The pair values stay together per unit while the fields around them are columns, so units
    // cannot go through the helper above.
    for (const auto& u : units) {
      for (std::size_t i = 1; i <= 10; ++i) u32(static_cast<std::uint32_t>(u[i]));
    }
    for (const auto& u : units) u32(static_cast<std::uint32_t>(u[11]));
    for (const auto& u : units) u32(static_cast<std::uint32_t>(u[12]));
    u32(static_cast<std::uint32_t>(map.size()));
    for (const auto& m : map) out.push_back(std::get<0>(m));
    for (const auto& m : map) u32(std::get<1>(m));
    for (const auto& m : map) u32(std::get<2>(m));
    columns(patterns);
    columns(items);
    columns(codes);
    u32(static_cast<std::uint32_t>(groups.size()));
    for (const auto& g : groups) {
      // Copies the struct as it lies in memory. This equals the field-by-field layout of Save as
      // long as the struct has no padding and the machine is little-endian.
      const auto* p = reinterpret_cast<const std::uint8_t*>(&g);
      out.insert(out.end(), p, p + sizeof g);
    }
    return out;
  }
};

TEST(UserDictionarySection, CodeMapFirstKeyWinsAndItsBytesAreKept) {
  const auto bytes = section().bytes();
  D d;
  ASSERT_EQ(ReadBack(d, bytes), 0);
  // The repeated key is still counted: lookup stops at the first match, but the table keeps the
  // third entry so that saving gives the same bytes.
  EXPECT_EQ(d.Sizes().code_map, 3u);
  EXPECT_EQ(d.MapCode(10), 100u);
  EXPECT_EQ(d.MapCode(20), 200u);
  // An unknown key gives 0.
  EXPECT_EQ(d.MapCode(30), 0u);
  EXPECT_EQ(Saved(d), bytes);
  std::string r;
  EXPECT_TRUE(d.FindReplacement("beseda", r));
  EXPECT_EQ(r, "drugo");
}

TEST(UserDictionarySection, EveryCutIsRefused) {
  const auto bytes = section().bytes();
  // Starts at zero bytes and stops one short of the full length, so the cuts fall inside counts,
  // columns, the pool and the last group.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    D d;
    ASSERT_EQ(ReadBack(d, std::vector<std::uint8_t>(
                              bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n))),
              D::kBadSection)
        << n;
    // The state is still that of a dictionary that was never loaded, because the members are set
    // after the final check.
    EXPECT_EQ(d.state(), D::kFreed);
  }
}

TEST(UserDictionarySection, InconsistentTablesAreRefused) {
  struct damage {
    const char* what;
    void (*apply)(section&);
  };
  // Each case spoils one thing in a section that is otherwise accepted, so the refusal comes from
  // the check named in the text. Offset 13 is the first one past the 13-byte pool. For the pattern
  // codes, first 1 plus count 1 gives 2, but there is one code.
  const std::vector<damage> cases = {
      {"word offset past the pool", [](section& s) { s.replacements[0][0] = 13; }},
      {"negative text offset", [](section& s) { s.word_texts[0][1] = -2; }},
      {"entry text past the pool", [](section& s) { s.entry_texts[0][3] = 100; }},
      {"unit of six tokens", [](section& s) { s.units[0][0] = 6; }},
      {"unit lemma past the pool", [](section& s) { s.units[0][11] = 50; }},
      {"too many units", [](section& s) { s.units.resize(D::kUnitCapacity + 1, s.units[0]); }},
      {"pattern items past the list", [](section& s) { s.patterns[0][1] = 2; }},
      {"pattern codes past the list", [](section& s) { s.patterns[0][2] = 1; }},
      {"item without a text", [](section& s) { s.items[0][1] = -1; }},
      {"group of six items", [](section& s) { s.groups[0].count = 6; }},
      {"too many groups", [](section& s) { s.groups.resize(D::kGroupCapacity + 1); }},
  };
  for (const auto& k : cases) {
    section s;
    k.apply(s);
    D d;
    EXPECT_EQ(ReadBack(d, s.bytes()), D::kBadSection) << k.what;
    EXPECT_EQ(d.state(), D::kFreed) << k.what;
  }
}

TEST(UserDictionarySection, TextsEndInsideThePoolAndTheirSlots) {
  section s;
  s.pool = "brez konca";  // no final NUL
  // "konca" starts at byte 5 of the 10-byte pool and runs to its very end. It can be read because
  // ReadSection appends the missing NUL.
  s.replacements = {{5, -1}};
  s.word_texts.clear();
  s.entry_texts.clear();
  s.units.clear();
  s.items = {{0, 0}};
  // Fills the whole slot, leaving no NUL inside it.
  std::memset(s.groups[0].name.data(), 'n', s.groups[0].name.size());
  std::memset(s.groups[0].texts[0].data(), 't', s.groups[0].texts[0].size());
  D d;
  ASSERT_EQ(ReadBack(d, s.bytes()), 0);
  std::string r;
  EXPECT_TRUE(d.FindReplacement("konca", r));
  const PrWordGroup* g = nullptr;
  ASSERT_EQ(d.WordGroups(&g), 1);
  // The last byte of the slot was overwritten with NUL, so 23 of 24 characters remain in the name
  // and 19 of 20 in the text.
  EXPECT_EQ(std::strlen(g[0].name.data()), 23u);
  EXPECT_EQ(std::strlen(g[0].texts[0].data()), 19u);
}

// Reads the second 32-bit value of the section table, which belongs to section 1. Zero means that
// the file has no such section.
std::uint32_t SectionOffset(const std::vector<std::uint8_t>& file) {
  return fmt::LoadU32(file.data() + fmt::kSectionTableOffset + 4);
}

TEST(UserDictionarySection, CollectionWriterAddsTheSection) {
  folders f;
  WriteEveryFile(f);
  auto d = f.load(D::kReadOnly);
  const std::string folder = f.collection_folder().string() + "/";
  // The settings keep a plain pointer, so the string must outlive the calls that use it.
  f.collection_settings().collection_folder = folder.c_str();
  const auto live = f.collection_folder() / "PRSLSL.MPZ";
  cw::write_file(Lexicon(), live.string());
  f.c().AttachDictionaries(d.get(), nullptr);

  ASSERT_EQ(f.c().SaveMsdTable(0), 0);
  const auto beside = get_file(f.collection_folder() / "PRSLSL1.MPZ");
  const std::vector<std::uint8_t> written(beside.begin(), beside.end());
  ASSERT_NE(SectionOffset(written), 0u);
  D from_beside;
  // The section has no length field and is read from the stream's position, so the tail from its
  // offset to the end of the file is enough.
  std::vector<std::uint8_t> tail(written.begin() + SectionOffset(written), written.end());
  ASSERT_EQ(ReadBack(from_beside, tail), 0);
  EXPECT_TRUE(SameSizes(from_beside.Sizes(), d->Sizes()));

  ASSERT_EQ(f.c().SaveMsdTable(2), 0);
  const auto appended = get_file(live);
  const std::vector<std::uint8_t> image(appended.begin(), appended.end());
  ASSERT_NE(SectionOffset(image), 0u);
  // The file must still open as a collection with the section added.
  EXPECT_EQ(OpenImage(image)->state(), 0);
  vantil::stream::file file(live, vantil::stream::open_mode::read);
  // Here reading starts in the middle of a real file, so the reader has to count its remaining
  // bytes from the current position, not from the start.
  file.seek(SectionOffset(image), vantil::stream::seek_t::beg);
  D from_live;
  ASSERT_EQ(from_live.ReadSection(file), 0);
  EXPECT_TRUE(SameSizes(from_live.Sizes(), d->Sizes()));

  // An editable set attached first writes no section.
  auto editable = f.load(D::kEditable);
  // Save refuses the editable kind, so the section table keeps a zero offset.
  f.c().AttachDictionaries(editable.get(), nullptr);
  ASSERT_EQ(f.c().SaveMsdTable(0), 0);
  const auto without = get_file(f.collection_folder() / "PRSLSL1.MPZ");
  EXPECT_EQ(SectionOffset(std::vector<std::uint8_t>(without.begin(), without.end())), 0u);
}

}  // namespace
