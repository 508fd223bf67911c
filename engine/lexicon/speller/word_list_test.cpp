/*
 * Checks the reader of the compiled word list against files from the writer and against nodes laid
 * out by hand. Each test writes a file, opens it, reads the header and only then looks words up in
 * the 7-bit lower-case form. Writer files cover ordinary words and a large generated set, while
 * hand-made bytes reach single node features and damage that must end in an exception.
 */
#include "engine/lexicon/speller/word_list.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <system_error>

#include "tools/wordlist_writer/word_list_writer.hpp"
#include "vantil/stream/test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace fmt = lxt::word_list_format;

class WordListFile : public ::testing::Test {
 protected:
  vantil::stream::testing::scratch_dir dir;

  // The default name is the same for each call, so a second write in one test replaces the first
  // file.
  fs::path write(const std::vector<std::uint8_t>& bytes, const char* name = "uVXl.lex") {
    auto p = dir / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
  }
  // Uses EXPECT because ASSERT needs a function that returns void; the list is therefore returned
  // even when opening it failed.
  std::unique_ptr<lxt::word_list> open(const lxt::writer::word_list_source& src) {
    auto wl = std::make_unique<lxt::word_list>();
    EXPECT_EQ(wl->open_file(write(lxt::writer::build_word_list(src).bytes)), 0);
    EXPECT_EQ(wl->read_header(), 0);
    return wl;
  }
};

// Lookups take the 7-bit form, in which letters outside ASCII have codes of their own, such as 126
// for č and 96 for ž.
std::string seven(const char* utf8) { return lxt::writer::to_seven_bit(utf8); }

TEST_F(WordListFile, LooksUpBothListsAndShortWords) {
  lxt::writer::word_list_source src;
  // "hišama" is stored but "hišam" and "hiš" are not, so a prefix of a stored word must not count
  // as a word. "Hiša" is in both lists and is expected as primary.
  src.primary = {"a", "ač", "hiša", "hiše", "hiši", "hišo", "hišama", "miza", "ljubljanski", "ja"};
  src.secondary = {"Ljubljana", "Hiša", "Janez", "Ob", "ž"};
  auto owner = open(src);
  auto& wl = *owner;
  constexpr auto A = lxt::listed::absent, P = lxt::listed::primary, S = lxt::listed::secondary;
  struct Case {
    const char* word;
    lxt::listed expected;
  } cases[] = {
      {"a", P},           {"ač", P},         {"ja", P},   {"ob", S},        {"ž", S},
      {"b", A},           {"ab", A},         {"hiša", P}, {"hišama", P},    {"hišam", A},
      {"hiš", A},         {"miza", P},       {"mize", A}, {"ljubljana", S}, {"janez", S},
      {"ljubljanski", P}, {"ljubljansk", A}, {"", A},
  };
  for (auto& c : cases) EXPECT_EQ(wl.lookup(seven(c.word)), c.expected) << c.word;
}

TEST_F(WordListFile, SecondaryWordInBothListsCountsAsPrimary) {
  lxt::writer::word_list_source src;
  src.primary = {"kos"};
  src.secondary = {"Kos", "Krk"};
  auto owner = open(src);
  auto& wl = *owner;
  EXPECT_EQ(wl.lookup("kos"), lxt::listed::primary);
  EXPECT_EQ(wl.lookup("krk"), lxt::listed::secondary);
}

// A word list of many generated words, stored with ending classes, tail lists and child
// tables: every word is found, and near misses are not.
TEST_F(WordListFile, GeneratedWordsRoundTrip) {
  // The fixed seed gives the same words on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  const char* stems[] = {"del", "govor", "pis", "hod", "brat", "kuh", "miz", "gor", "lip", "nos"};
  const char* endings[] = {"a",  "e",  "i", "o",   "ama", "ah", "am", "ami", "el", "la", "le", "lo",
                           "li", "ti", "t", "ega", "emu", "ih", "ov", "om",  "em", "ja", "ju"};
  std::set<std::string> words;
  std::string letters = "abcčdefghijklmnoprsštuvzž";
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    int n = 1 + rng() % 4;
    for (int k = 0; k < n; ++k) {
      // letters are ASCII or two-byte UTF-8 (č, š, ž)
      std::size_t p = rng() % letters.size();
      while (p > 0 && (static_cast<unsigned char>(letters[p]) & 0xC0) == 0x80) --p;
      // The index was moved back to a lead byte, so a set top bit means a two-byte letter and a
      // clear one means ASCII.
      w += letters.substr(p, (static_cast<unsigned char>(letters[p]) & 0x80) ? 2 : 1);
    }
    w += stems[rng() % 10];
    // One word in three, on average, is left as a bare stem, so that stems and their inflected
    // forms occur side by side.
    if (rng() % 3) w += endings[rng() % 23];
    words.insert(w);
  }
  lxt::writer::word_list_source src;
  src.primary.assign(words.begin(), words.end());
  auto owner = open(src);
  auto& wl = *owner;
  // The random strings further down are made of 7-bit codes, so they are compared with the words
  // in that form.
  std::set<std::string> stored;
  for (auto& w : words) stored.insert(seven(w.c_str()));
  for (auto& w : words) {
    auto s = seven(w.c_str());
    ASSERT_EQ(wl.lookup(s), lxt::listed::primary) << w;
    EXPECT_TRUE(wl.trigrams_allow(s)) << w;
    // No letter, stem or ending above contains q, so the longer string has a whole stored word as
    // its prefix and is still absent.
    auto longer = s + "q";
    if (!words.count(w + "q")) {
      EXPECT_EQ(wl.lookup(longer), lxt::listed::absent) << longer;
    }
  }
  // Draws from all 31 letter codes, 96 to 126, at lengths 1 to 9. The set decides the expected
  // result, since a random string may happen to be a stored word.
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    int n = 1 + rng() % 9;
    for (int k = 0; k < n; ++k) s += static_cast<char>(96 + rng() % 31);
    EXPECT_EQ(wl.lookup(s), stored.count(s) ? lxt::listed::primary : lxt::listed::absent) << s;
  }
}

TEST_F(WordListFile, TrigramFilter) {
  lxt::writer::word_list_source src;
  src.primary = {"abc", "abd", "x"};
  auto owner = open(src);
  auto& wl = *owner;
  EXPECT_TRUE(wl.trigrams_allow("abc"));
  EXPECT_TRUE(wl.trigrams_allow("x"));
  // The filter also covers where words begin and end, so a mere prefix of stored words is refused.
  EXPECT_FALSE(wl.trigrams_allow("ab"));   // no word ends after a, b
  EXPECT_FALSE(wl.trigrams_allow("bac"));  // no word starts with b
  EXPECT_FALSE(wl.trigrams_allow(""));     // no empty word
}

// Hand-made nodes for the cases the writer never produces.
struct hand_file {
  // The header part is zero-filled up to nodes_at, so the first node added lands at offset 4728.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(fmt::nodes_at, 0);
  hand_file() {
    std::copy(fmt::signature.begin(), fmt::signature.end(), bytes.begin() + fmt::signature_at);
    // Setting all bits of block T keeps the trigram filter from deciding anything; the hand-made
    // nodes alone are under test.
    for (int i = 0; i < fmt::trigram_count; ++i) put32(fmt::trigrams_at + 4 * i, 0xFFFFFFFF);
  }
  // Writes the low byte first: 4728, which is 0x1278, becomes 78 12 00 00.
  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // Adds the node at the end of the file and enters its offset in the letter's root slot. For 's',
  // code 115, the slot is 4480 + 4 * 19 = 4556.
  std::uint32_t root(char letter, std::initializer_list<std::uint8_t> node,
                     bool secondary = false) {
    auto at = static_cast<std::uint32_t>(bytes.size());
    bytes.insert(bytes.end(), node);
    put32((secondary ? fmt::secondary_roots_at : fmt::primary_roots_at) + 4 * (letter - 96), at);
    return at;
  }
};

TEST_F(WordListFile, EndingClassMaskSelectsEndings) {
  hand_file h;
  // "d" + "el": node for "d" with a child for "e"? Simpler: root "s" with class 7 and
  // mask bit 2 ("le") set, bit 1 ("la") clear: rest "le" is found, "la" is not.
  h.root('s', {0x07, 0x04});
  lxt::word_list wl;
  ASSERT_EQ(wl.open_file(write(h.bytes)), 0);
  ASSERT_EQ(wl.read_header(), 0);
  // Class 7 has a one-byte mask, so the node is a flag byte and a mask. 0x04 is bit 2, and
  // counting from 0 in "el", "la", "le" that picks "le".
  EXPECT_EQ(wl.lookup("sle"), lxt::listed::primary);
  EXPECT_EQ(wl.lookup("sla"), lxt::listed::absent);
}

TEST_F(WordListFile, TailListFrontCodingAndEarlyStop) {
  hand_file h;
  // Root "x" with a tail: "ab" (word), then prefix 1 + "c" = "ac" (word).
  h.root('x', {fmt::has_tail, 'a', 'b', 0x80 | fmt::more_entries | fmt::is_word, 1, 'c',
               0x80 | fmt::is_word});
  lxt::word_list wl;
  ASSERT_EQ(wl.open_file(write(h.bytes)), 0);
  ASSERT_EQ(wl.read_header(), 0);
  EXPECT_EQ(wl.lookup("xab"), lxt::listed::primary);
  EXPECT_EQ(wl.lookup("xac"), lxt::listed::primary);
  // "aa" sorts before both entries and "ad" after them, so the misses cover both ends of the list.
  EXPECT_EQ(wl.lookup("xaa"), lxt::listed::absent);
  EXPECT_EQ(wl.lookup("xad"), lxt::listed::absent);
}

TEST_F(WordListFile, RefusesDamagedFiles) {
  hand_file h;
  lxt::word_list wl;
  auto bad_signature = h.bytes;
  bad_signature[fmt::signature_at] ^= 1;
  ASSERT_EQ(wl.open_file(write(bad_signature)), 0);
  EXPECT_EQ(wl.read_header(), 2);

  // 130 bytes end two bytes into the signature, which starts at 128. Opening still succeeds; it is
  // reading the header that throws.
  std::vector<std::uint8_t> too_short(h.bytes.begin(), h.bytes.begin() + 130);
  ASSERT_EQ(wl.open_file(write(too_short)), 0);
  EXPECT_THROW(wl.read_header(), std::system_error);

  // Ends inside block T: refused, not half read.
  std::vector<std::uint8_t> cut(h.bytes.begin(), h.bytes.begin() + 2000);
  ASSERT_EQ(wl.open_file(write(cut)), 0);
  EXPECT_THROW(wl.read_header(), std::system_error);

  EXPECT_EQ(wl.open_file(dir / "missing.lex"), 3);
}

TEST_F(WordListFile, WalkNeverLeavesTheFile) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> node;
  } cases[] = {
      {"root points past the end", {}},
      {"child offset past the end", {fmt::has_children}},  // child table cut short
      {"tail without its flag byte", {fmt::has_tail, 'a', 'b'}},
      {"front coding longer than the previous text", {fmt::has_tail, 5, 'a', 0x80}},
  };
  for (auto& c : cases) {
    hand_file h;
    // The empty node gives the root an offset equal to the file's current end, so bytes inserted
    // there become the node.
    auto at = h.root('x', {});
    if (c.node.empty())
      h.put32(fmt::primary_roots_at + 4 * ('x' - 96), 1u << 30);
    else
      h.bytes.insert(h.bytes.begin() + at, c.node.begin(), c.node.end());
    if (std::string(c.what) == "child offset past the end") {
      // a full child table whose entry for 'a' points beyond the file
      std::vector<std::uint8_t> table(4 * 31, 0);
      // Entry 1 belongs to 'a'. With the low byte first, 0x10 in its last byte makes the offset
      // 0x10000000, while the file is under 5 KB.
      table[4 * 1 + 3] = 0x10;
      h.bytes.insert(h.bytes.end(), table.begin(), table.end());
    }
    lxt::word_list wl;
    ASSERT_EQ(wl.open_file(write(h.bytes)), 0) << c.what;
    ASSERT_EQ(wl.read_header(), 0) << c.what;
    EXPECT_THROW(wl.lookup("xab"), std::system_error) << c.what;
  }
}

}  // namespace
