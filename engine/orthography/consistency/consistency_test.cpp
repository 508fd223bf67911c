// The consistency checker: its helpers on MSD strings, and its records for whole texts
// through the check pipeline on the compiled Slovenian core data.
#include "engine/orthography/consistency/consistency.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/pipeline/slot_stages.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/frame/text_differences.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"
#include "engine/orthography/checker/checker_test_support.hpp"
#include "tools/check/check_tool.hpp"

namespace {

// MSD strings padded to 19 letters.
std::string msd(std::string s) {
  s.resize(19, '-');
  return s;
}

struct SurnameCase {
  const char* surname;
  const char* first_name;
  bool fits;
};

TEST(SameMasculineNounForm, FollowsTheFirstNamesGenderAndCase) {
  const SurnameCase cases[] = {
      {"Smmer", "Simer", true},   // "Janeza Novaka"
      {"Smmed", "Simer", false},  // another case
      {"Smzer", "Simer", false},  // a feminine surname after a man's name
      {"Smmmr", "Simer", false},  // a plural surname
      {"Somer", "Simer", false},  // a common noun
      {"Smmei", "Sized", true},   // "Ani Novak": an undeclined man's surname
      {"Smzed", "Sized", true},   // "Ani Novakovi"
      {"Smzer", "Sized", false},
      {"Smmed", "Sized", false},  // a declined man's surname after a woman's name
      {"Smmei", "Sisei", false},  // neither a man's nor a woman's name
  };
  for (const SurnameCase& c : cases) {
    EXPECT_EQ(SameMasculineNounForm(msd(c.surname).c_str(), msd(c.first_name).c_str()), c.fits)
        << c.surname << " after " << c.first_name;
  }
}

TEST(EndsWithNoCase, ComparesTheTokensLastLettersWithoutAsciiCase) {
  const std::string text = "ZRASEL x ras";
  PrPodatkiBesedila data;
  ASSERT_EQ(data.Reset(1, 1, 4), 0);
  for (const auto& [start, length] : {std::pair{0, 6}, std::pair{7, 1}, std::pair{9, 3}}) {
    data.token(PrPodatkiBesedila::token_start)[static_cast<std::size_t>(data.token_count)] = start;
    data.token(PrPodatkiBesedila::token_length)[static_cast<std::size_t>(data.token_count)] =
        length;
    ASSERT_EQ(data.AddToken(), 0);
  }
  EXPECT_TRUE(EndsWithNoCase(0, "rasel", text.c_str(), data));
  EXPECT_TRUE(EndsWithNoCase(0, "zrasel", text.c_str(), data));
  EXPECT_FALSE(EndsWithNoCase(0, "rastel", text.c_str(), data));
  EXPECT_FALSE(EndsWithNoCase(1, "rasel", text.c_str(), data));  // shorter than the suffix
  EXPECT_FALSE(EndsWithNoCase(2, "rasel", text.c_str(), data));
  EXPECT_TRUE(EndsWithNoCase(2, "RAS", text.c_str(), data));
  EXPECT_FALSE(EndsWithNoCase(3, "s", text.c_str(), data));  // no such token
}

// "rasel" and "rastel" forms, and a masculine noun in -a with the a-pattern mark, over a
// small collection of their own and a hand-made block (the core data has neither).
TEST(CollectVariants, RastiFormsAndTheAPattern) {
  using namespace collection_test;
  cw::collection d;
  const std::string marked = cw::padded_msd("Somet--d").substr(0, 18) + "a";
  d.lemmas = {Inflected("zrasti", {{"zrasel", {"Gpdr-emt"}}, {"zrastel", {"Gpdr-emt"}}}),
              Inflected("odrasel", {{"odraslega", {"Pdomer"}}, {"odrastlega", {"Pdomer"}}}),
              Inflected("vodja", {{"vodja", {"Somei"}}, {"vodjo", {"Somet--d", marked}}})};
  d.entries = {Entry("zrasti+G", 0), Entry("odrasel/5odrasti+P", 1), Entry("vodja+S", 2)};
  d.words = {{"zrasel", {Reading(0, "Gpdr-emt")}},  {"zrastel", {Reading(0, "Gpdr-emt")}},
             {"odraslega", {Reading(1, "Pdomer")}}, {"odrastlega", {Reading(1, "Pdomer")}},
             {"vodjo", {Reading(2, marked)}},       {"vodja", {Reading(2, "Somei")}}};
  auto c = Open(d);

  // Each token of the block with the first reading its word's look-up gives.
  const std::string text = "zrasel zrastel odraslega odrastlega vodjo ZRASEL vodja";
  const std::vector<std::string> looked_up = {"zrasel", "zrastel", "odraslega", "odrastlega",
                                              "vodjo",  "zrasel",  "vodja"};
  PrPodatkiBesedila block;
  ASSERT_EQ(block.Reset(1, 1, 10), 0);
  using D = PrPodatkiBesedila;
  std::size_t start = 0;
  for (const std::string& word : looked_up) {
    const auto t = static_cast<std::size_t>(block.token_count);
    const std::size_t end = std::min(text.find(' ', start), text.size());
    std::vector<PrReading> found(4);
    ASSERT_GT(c->LookupWord(word.c_str(), found.data(), 4, 0, 0), 0) << word;
    block.token(D::token_start)[t] = static_cast<std::int32_t>(start);
    block.token(D::token_length)[t] = static_cast<std::int32_t>(end - start);
    block.token(D::token_reading_count)[t] = 1;
    block.token(D::token_first_reading)[t] = block.reading_count;
    found[0].span = 1;
    block.readings()[static_cast<std::size_t>(block.reading_count++)] = found[0];
    ASSERT_EQ(block.AddToken(), 0);
    start = end + 1;
  }

  PrUsklajevalnikSL checker(c.operator->());
  PrRazlikeBesedila differences;
  ASSERT_EQ(checker.Check(5, text.c_str(), &block, &differences, &block), 0);
  std::vector<std::tuple<int, int, std::string>> got;
  for (int i = 0; i < differences.count(); ++i) {
    EXPECT_EQ(differences.paragraph(i), 5u);
    EXPECT_EQ(differences.length(i), 1);
    got.emplace_back(differences.kind(i), differences.word(i),
                     differences.text(i) ? differences.text(i) : "");
  }
  const std::vector<std::tuple<int, int, std::string>> expected = {
      {11, 0, "zrastel"},   {12, 1, "zrasel"}, {11, 2, "odrastlega"},
      {12, 3, "odraslega"}, {9, 4, "vodjo"},   {11, 5, "zrastel"}};
  EXPECT_EQ(got, expected);
}

// One difference record as the check result exports it: its kind, the words it covers and
// its text (entity-encoded; empty when it has none).
struct Record {
  int kind = 0;
  std::string words;
  std::string text;
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
  return out << "{" << r.kind << ", \"" << r.words << "\", \"" << r.text << "\"}";
}

std::string describe(const std::vector<Record>& records) {
  std::ostringstream out;
  for (const Record& r : records) out << "  " << r << "\n";
  return records.empty() ? "  (none)\n" : out.str();
}

// The engine on the core data, as the checker's own tests start it.
class Consistency : public checker_test::CoreDataChecker {
 public:
  // The records of checking `utf8` with consistency data asked for.
  static std::vector<Record> records(const std::string& utf8) {
    lxt::slot_count = 1;
    lxt::gram_checker checker(lxt::loaded_languages.at(0));
    checker.consistency_requested = true;
    const std::u16string text = check_tool::from_utf8(utf8);
    const lxt::check_result r = check_tool::check_document(checker, text);
    std::vector<Record> out;
    std::istringstream lines(r.consistency_text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string paragraph, kind, start, end;
      std::getline(fields, paragraph, '\t');
      std::getline(fields, kind, '\t');
      std::getline(fields, start, '\t');
      std::getline(fields, end, '\t');
      Record rec;
      rec.kind = std::stoi(kind);
      const std::size_t b = std::stoul(start);
      rec.words = check_tool::to_utf8(std::u16string_view(text).substr(b, std::stoul(end) - b));
      std::getline(fields, rec.text);
      out.push_back(rec);
    }
    return out;
  }
};

// A text and the records it gives of the kinds the row looks at, in order.
struct Row {
  const char* text;
  std::vector<int> kinds;
  std::vector<Record> expected;
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.text; }

const Row rows[] = {
    // "koli" words: the together spelling names the apart one; the apart one, read as one
    // conjunction over two tokens, has no conjunction form written together in the data.
    {"Pridi kadarkoli. Pridi kadar koli.",
     {7, 8},
     {{7, "kadarkoli", "kadar koli"}, {8, "kadar koli", ""}}},
    {"Pridi kadarkoli. Odidi kadarkoli.",
     {7, 8},
     {{7, "kadarkoli", "kadar koli"}, {7, "kadarkoli", "kadar koli"}}},
    {"Pridi kadar koli.", {7, 8}, {{8, "kadar koli", ""}}},
    // Verbs: the person, then the polite or familiar form of the second person.
    {"Pridite jutri.", {2, 3, 4, 5, 6}, {{5, "Pridite", ""}, {2, "Pridite", "pridi"}}},
    {"Pridi jutri.", {2, 3, 4, 5, 6}, {{5, "Pridi", ""}, {3, "Pridi", "pridite"}}},
    {"Vidim ga.", {2, 3, 4, 5, 6}, {{4, "Vidim", ""}}},
    {"Pride jutri.", {2, 3, 4, 5, 6}, {{6, "Pride", ""}}},
    // The dual has neither a polite nor a familiar counterpart; the parse takes the third
    // person.
    {"Kolegi sta prišla.", {2, 3, 4, 5, 6}, {{6, "sta", ""}}},
    // Names: a first name with a surname is one record, two first names alone one each.
    {"Janez Novak pride.", {1}, {{1, "Janez Novak", "Janez Novak"}}},
    {"Ana Novak pride.", {1}, {{1, "Ana Novak", "Ana Novak"}}},
    {"Marija Ana Novak pride.", {1}, {{1, "Marija Ana Novak", "Marija Ana Novak"}}},
    {"Ana-Marija Novak pride.", {1}, {{1, "Ana-Marija Novak", "Ana-Marija Novak"}}},
    {"Marija Ana pride.", {1}, {{1, "Marija", "Marija"}, {1, "Ana", "Ana"}}},
    {"Janez pride.", {1}, {{1, "Janez", "Janez"}}},
    // Masculine nouns in -a outside the nominative singular and the accusative plural: the
    // data has no a-pattern forms, so the record has no text.
    {"Vidim kolego.", {9, 10}, {{10, "kolego", ""}}},
    {"Kolega pride.", {9, 10}, {}},
};

class ConsistencyRows : public Consistency, public testing::WithParamInterface<Row> {};

TEST_P(ConsistencyRows, GiveTheirRecords) {
  const Row& row = GetParam();
  const auto all = records(row.text);
  std::vector<Record> found;
  for (const Record& r : all) {
    if (std::find(row.kinds.begin(), row.kinds.end(), r.kind) != row.kinds.end())
      found.push_back(r);
  }
  EXPECT_EQ(found, row.expected) << describe(all);
}
INSTANTIATE_TEST_SUITE_P(Texts, ConsistencyRows, testing::ValuesIn(rows));

// The front's checkers resolve every pair of spellings in the core data, which has them all.
TEST_F(Consistency, KoliPairsAreResolvedForTheLoadedData) {
  records("Pridi.");
  for (const KoliPair& p : PrUsklajevalnikSL::KoliPairs()) {
    EXPECT_NE(p.togetherEntry, 0) << p.together;
    EXPECT_NE(p.apartEntry, 0) << p.apart;
    EXPECT_NE(p.togetherEntry, p.apartEntry) << p.together;
  }
}

// A text without names, verbs or variant words gives none.
TEST_F(Consistency, PlainTextGivesNoRecords) {
  EXPECT_EQ(records("Lepa miza.").size(), 0u) << describe(records("Lepa miza."));
  EXPECT_EQ(records("").size(), 0u);
}

}  // namespace
