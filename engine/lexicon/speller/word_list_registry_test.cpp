/*
 * Checks loading, sharing and freeing of supplementary lists by writing small files, opening them
 * and reading the stored bytes straight from the registry. The registry outlives each test, so the
 * fixture records the slots it opens and closes them afterwards. The last test needs no registry
 * and checks the parsing of single entries.
 */
#include "engine/lexicon/speller/word_list_registry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/wordlist_writer/word_list_writer.hpp"
#include "vantil/stream/test_support.hpp"

namespace {

namespace fs = std::filesystem;

class WordListRegistry : public ::testing::Test {
 protected:
  vantil::stream::testing::scratch_dir dir;
  std::vector<int> opened;
  void TearDown() override {
    for (int s : opened) lxt::close_word_list(s);
  }
  fs::path file(const std::string& bytes, const std::string& name = "list.txt") {
    auto p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Failed opens give negative results and are not recorded, since they hold no slot.
  int open(const fs::path& p, std::uint64_t offset = 0) {
    int s = lxt::open_word_list(p.string(), offset);
    if (s >= 0) opened.push_back(s);
    return s;
  }
  // Decodes the area by itself instead of using the registry's own iteration. UTF-16 units are cut
  // to one byte, so letters outside Latin-1 can be counted here but not compared.
  static std::vector<std::string> entries(int slot) {
    std::vector<std::string> out;
    auto& s = lxt::word_list_registry::instance().slots[slot];
    std::string cur;
    std::size_t unit = s.kind == lxt::word_list_kind::utf16 ? 2 : 1;
    for (std::size_t i = 0; i + unit <= s.area.size(); i += unit) {
      unsigned c = s.area[i] | (unit == 2 ? s.area[i + 1] << 8 : 0);
      if (c == 0) {
        // An empty entry is the terminator, because empty lines are not stored.
        if (cur.empty()) break;
        out.push_back(cur);
        cur.clear();
      } else {
        cur += c == 1 ? '^' : static_cast<char>(c);  // the marker shown as '^'
      }
    }
    return out;
  }
};

TEST_F(WordListRegistry, StoresLinesWithMarkersAndLineEnds) {
  // One line for each kind of ending: CR LF, LF, CR CR LF, a lone CR and the end of the stream.
  // The empty line after the comment leaves no entry.
  int s = open(file("beseda  | opomba\r\n#komentar\n\nDrugo\r\r\ntretje|x\rcetrto"));
  ASSERT_GE(s, 0);
  auto& slot = lxt::word_list_registry::instance().slots[s];
  EXPECT_EQ(slot.kind, lxt::word_list_kind::cp1250);
  EXPECT_EQ(entries(s), (std::vector<std::string>{"beseda^| opomba", "^#komentar", "Drugo",
                                                  "tretje^|x", "cetrto"}));
  EXPECT_EQ(slot.entry_count, 5u);
}

TEST_F(WordListRegistry, ByteOrderMarkMeansUtf16) {
  int s = open(file(lxt::writer::utf16_supplementary("Škoda \nhiša\n")));
  ASSERT_GE(s, 0);
  EXPECT_EQ(lxt::word_list_registry::instance().slots[s].kind, lxt::word_list_kind::utf16);
  auto e = entries(s);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].size(), 5u);  // trailing space dropped
  int t = open(file("Skoda\nhisa\n", "plain.txt"));
  EXPECT_EQ(lxt::word_list_registry::instance().slots[t].kind, lxt::word_list_kind::cp1250);
}

TEST_F(WordListRegistry, ReadsFromTheGivenOffsetToTheEnd) {
  // "garbage!" is 8 bytes long, so reading starts at "first".
  int s = open(file("garbage!first\nsecond"), 8);
  ASSERT_GE(s, 0);
  EXPECT_EQ(entries(s), (std::vector<std::string>{"first", "second"}));
}

TEST_F(WordListRegistry, LongLinesKeepTheirLastCharacterInTheLastPlace) {
  std::string line(600, 'a');
  line.back() = 'z';
  // Of the 600 characters the first 509 stay, and the 510th place is overwritten until it holds
  // the final z.
  int s = open(file(line + "\nb"));
  auto e = entries(s);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].size(), 510u);
  EXPECT_EQ(e[0].back(), 'z');
}

TEST_F(WordListRegistry, Failures) {
  EXPECT_EQ(open(dir / "missing.txt"), lxt::word_list_cannot_open);
  // A line that ends in CR CR right at the end of the stream.
  EXPECT_EQ(open(file("word\r\r", "crcr.txt")), lxt::word_list_load_failed);
}

TEST_F(WordListRegistry, InMemoryListNeedsNoFile) {
  int s = open("*memory");
  ASSERT_GE(s, 0);
  EXPECT_EQ(lxt::word_list_registry::instance().slots[s].kind, lxt::word_list_kind::utf16);
  EXPECT_TRUE(entries(s).empty());
}

TEST_F(WordListRegistry, SlotsRunOutAndAreReused) {
  auto p = file("x\n");
  std::vector<int> slots;
  // Filling all 60 slots works only if earlier tests have left none in use. Names with "*" are not
  // shared, so each open claims its own slot.
  for (int i = 0; i < lxt::word_list_slot_count; ++i) {
    int s = open("*" + std::to_string(i));
    ASSERT_GE(s, 0);
    slots.push_back(s);
  }
  EXPECT_EQ(open(p), lxt::word_list_no_free_slot);
  ASSERT_EQ(lxt::close_word_list(slots[7]), 0);
  // The reopened slot is recorded again below, so the old record goes to keep one record for each
  // registration.
  opened.erase(std::find(opened.begin(), opened.end(), slots[7]));
  EXPECT_EQ(open(p), slots[7]);
}

TEST_F(WordListRegistry, SharedPathCountsItsUsers) {
  auto p = file("x\n");
  int a = open(p), b = open(p);
  EXPECT_EQ(a, b);
  lxt::close_word_list(a);
  // Two opens recorded the slot twice and one was closed by hand, so one record is removed.
  opened.pop_back();
  EXPECT_FALSE(lxt::word_list_registry::instance().slots[a].path.empty());
}

TEST_F(WordListRegistry, BusyRegistryFailsInsteadOfProceeding) {
  auto p = file("x\n");
  std::unique_lock<std::timed_mutex> held(lxt::word_list_registry::instance().mutex);
  int result = 0;
  // The open runs on a second thread because locking a std::timed_mutex again from the thread that
  // owns it is undefined. The test takes about the one second that the registry waits.
  std::thread t([&] { result = lxt::open_word_list(p.string(), 0); });
  t.join();
  EXPECT_EQ(result, lxt::word_list_busy);
}

TEST(WordListEntry, Parses) {
  auto e = lxt::parse_word_list_entry<char>("$=Word\x01| note");
  EXPECT_EQ(e.word, "Word");
  EXPECT_TRUE(e.own_case);
  EXPECT_TRUE(lxt::parse_word_list_entry<char>("\x01#comment").word.empty());
  // An equals sign counts only at the start or right after "$" or "*"; later in the text it is
  // part of the word.
  EXPECT_EQ(lxt::parse_word_list_entry<char>("*a=b").word, "a=b");
}

}  // namespace
