// The marked-word table and the words the parser leans on in the compiled data: the core data
// of this build and, when the build names one, the full data users run.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "engine/lexicon/collection/collection.hpp"
#include "tools/data_compiler/marked_words.hpp"
#include "tools/data_compiler/text.hpp"
#include "tools/tag/tag_listing.hpp"

namespace data_compiler {
namespace {

std::filesystem::path data_dir(const std::string& profile) {
#ifdef VESKAL_DATA_CORE_DIR
  if (profile == "core") return VESKAL_DATA_CORE_DIR;
#endif
#ifdef VESKAL_DATA_FULL_DIR
  if (profile == "full") return VESKAL_DATA_FULL_DIR;
#endif
  return {};
}

std::vector<marked_row> table() {
#ifdef VESKAL_MARKED_WORDS
  std::ifstream in(VESKAL_MARKED_WORDS, std::ios::binary);
  return read_marked_words(
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
#else
  return {};
#endif
}

class MarkedWordsData : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const auto file = data_dir(GetParam()) / "PRSLSL.MPZ";
    if (data_dir(GetParam()).empty() || !std::filesystem::exists(file))
      GTEST_SKIP() << "no compiled " << GetParam() << " data in this build";
    static std::map<std::string, std::unique_ptr<tag_tool::loaded_collection>> opened;
    auto& slot = opened[GetParam()];
    if (!slot) slot = std::make_unique<tag_tool::loaded_collection>(file.string());
    lexicon_ = slot.get();
  }
  PrZbirka0& collection() { return lexicon_->collection(); }

  tag_tool::loaded_collection* lexicon_ = nullptr;
};

// Every row reads back as written: its form with its letter and lemma, the correct form
// generated, the replacement behind a marked lemma, the flagged meaning. No row is left out
// for naming what the lexicon lacks.
TEST_P(MarkedWordsData, EveryRowIsPlaced) {
  const auto rows = table();
  ASSERT_GE(rows.size(), 60u);
  const auto report = verify_marked_words(collection(), rows);
  EXPECT_EQ(report.errors, std::vector<std::string>{});
}

// A replacement verb with a frame of its own is listed with that frame (the checker rebuilds
// the clause around it) and still gives its own forms; one without a frame is the plain lemma.
TEST_P(MarkedWordsData, FramedReplacementsCarryTheirFrame) {
  struct row {
    const char* meaning;
    std::uint32_t reflexive;  // the frame's "se"/"si" flags
    const char* pattern;      // a form of the replacement and what it gives
    const char* form;
  };
  const row rows[] = {
      {"nahajati (G){", 0, "G-pste--n----------", "je"},
      {"izgledati (G){", 8, "G-pste--n----------", "zdi"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.meaning);
    std::uint32_t code = 0;
    for (const auto& m : table()) {
      const std::string name = marked_meaning_name(m);
      if (m.whole_lemma() && name.starts_with(r.meaning)) code = collection().FindMeaning(name.c_str());
    }
    ASSERT_NE(code, 0u);
    std::array<std::uint32_t, 30> lemmas{};
    ASSERT_GE(collection().LexemeCodes(code, lemmas.data(), 30), 1);
    const auto candidate = static_cast<std::int32_t>(lemmas[0]);
    PrFrame frame;
    ASSERT_EQ(collection().LemmaFrames(candidate, &frame), 0);
    EXPECT_EQ(frame.flags & 24u, r.reflexive);
    EXPECT_GE(frame.slotCount, 1);
    EXPECT_EQ(frame.slotCategory[0], 1);  // the subject
    const char* form = collection().LemmaForm(candidate, r.pattern, nullptr, 0);
    ASSERT_NE(form, nullptr);
    EXPECT_STREQ(form[0] == '=' ? form + 1 : form, r.form);
  }
  // "fajn" -> "lepo": an adverb has no frame.
  std::uint32_t fajn = 0;
  for (const auto& m : table()) {
    if (m.whole_lemma() && m.lemma == "fajn") fajn = collection().FindMeaning(marked_meaning_name(m).c_str());
  }
  ASSERT_NE(fajn, 0u);
  std::array<std::uint32_t, 30> lemmas{};
  ASSERT_GE(collection().LexemeCodes(fajn, lemmas.data(), 30), 1);
  PrFrame frame;
  EXPECT_NE(collection().LemmaFrames(static_cast<std::int32_t>(lemmas[0]), &frame), 0);
}

// The catalogue's examples of the kinds the table serves: the word as written in the example,
// how it is marked, and what the checker generates in its place.
TEST_P(MarkedWordsData, CatalogueExamplesAreMarked) {
  struct row {
    const char* word;
    char letter;           // the class letter, or 0 for a flagged meaning
    const char* flags;     // the meaning name's flags
    const char* msd;       // the form to generate from the base entry (letter rows)
    const char* expected;  // the generated form, or the first replacement lemma
  };
  const row cases[] = {
      {"otrokov", 'n', "", "Sommr---m", "otrok"},                // 19 "Imata pet otrokov."
      {"gremo", 'g', "", "Gppspd--n-----d", "greva"},          // 22 "Midva gremo v kino."
      {"njemu", 'h', "", "Zotmem----s------e", "njem"},        // 23 "Bil sem pri njemu."
      {"spat", 'i', "", "Gpn-----------n", "spati"},           // 24 "Ne morem spat."
      {"spati", 'j', "", "Gpm-----------n", "spat"},           // 25 "Grem spati."
      {"pretsednik", 'm', "", "Somei---e", "predsednik"},      // 26
      {"tekom", 'p', "", nullptr, "med"},                      // 36 "Tekom tedna ..."
      {"sesalec", 'q', "", "Somet--ne", "sesalnik"},           // 37
      {"izven", 'r', "", nullptr, "zunaj"},                    // 38
      {"nožom", 'l', "", "Someo---e", "nožem"},                // 52 "... z nožom."
      {"kruhem", 's', "", "Someo---e", "kruhom"},              // 53 "... s kruhem."
      {"weekend", 't', "", "Somei---e", "vikend"},             // 63 "Za weekend ..."
      {"weekendi", 't', "", "Sommo---m", "vikendi"},           // "z weekendi"
      {"Lukin", 'u', "", "Psomein", "Lukov"},                  // 64 "To je Lukina knjiga."
      {"njem", 'w', "", "Zotmed--n-s------e", "njemu"},        // 109 "Pojdi k njem."
      {"Francov", 'C', "", "Psomein", "Francetov"},            // 135
      {"NLBju", 'V', "", nullptr, "NLB"},                      // 145 "... pri NLBju."
      {"France Prešern", 'Y', "", "Simei---e", "France Prešeren"},  // 162
      {"nahaja", 0, "{1}", nullptr, "biti"},                   // 2 "Knjiga se nahaja ..."
      {"crknil", 0, "{20}", nullptr, "umreti"},                // 27 "Sosed je včeraj crknil."
      {"fajn", 0, "{2}", nullptr, "lepo"},                     // 28 "... je bilo fajn."
      {"vsled", 0, "{40}", nullptr, "zaradi"},                 // 29 "Vsled dežja ..."
      {"feedback", 0, "{8000}", nullptr, "odziv"},             // 30 "... vaš feedback."
      {"izgleda", 0, "{400000}", nullptr, "zdeti"},            // 60 "Izgleda, da ..."
      {"rabim", 0, "{2}", nullptr, "potrebovati"},             // 69 "Rabim nov telefon."
      {"ako", 0, "{40}", nullptr, "če"},                       // 70 "Ako pride, ..."
      {"koristil", 0, "{400000}", nullptr, "izrabiti"},        // 72 "... bom koristil ..."
  };
  PrZbirka0& c = collection();
  std::vector<PrReading> found(400);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word);
    const int n = c.LookupWord(to_entity(k.word).c_str(), found.data(), 400, 0, 0);
    const PrReading* marked = nullptr;
    for (int i = 0; i < n && marked == nullptr; ++i) {
      const PrReading& r = found[static_cast<std::size_t>(i)];
      if (k.letter != 0 ? c.MsdString(r.msd)[18] == k.letter
                        : std::string_view(c.MeaningName(r.codes[0])).ends_with(k.flags))
        marked = &r;
    }
    ASSERT_NE(marked, nullptr) << "no marked reading";
    if (k.letter == 0) {
      std::uint32_t lemmas[30];
      ASSERT_GT(c.LexemeCodes(marked->codes[0], lemmas, 30), 0);
      EXPECT_EQ(std::string(c.LemmaForm(static_cast<std::int32_t>(lemmas[0]), nullptr, nullptr, 0)),
                to_entity(k.expected));
      continue;
    }
    // The base entry: the one the frame part names, else the reading's own.
    PrFrame frame;
    const std::int32_t base = c.FormFrames(marked->entry, &frame) >= 0
                                  ? static_cast<std::int32_t>(frame.lemmaCode)
                                  : marked->entry;
    if (k.msd == nullptr) {
      EXPECT_EQ(std::string(c.LemmaForm(c.LemmaCode(base), nullptr, nullptr, 0)),
                to_entity(k.expected));
      continue;
    }
    std::string msd = k.msd;
    msd.resize(19, '-');
    const char* form = c.LemmaForm(c.LemmaCode(base), msd.c_str(), nullptr, 0);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(std::string(form), to_entity(k.expected));
  }
}

// The tagger rewrites endings of known words to find their readings; a correct form must not
// reach a marked form of the table that way and take its mark as a reading of its own lemma
// ("mestom" from "mestem").
TEST_P(MarkedWordsData, CorrectFormsStayUnmarkedWhenTagged) {
  const auto rows = table();
  std::set<std::string> marked;
  std::set<char> letters;
  for (const auto& row : rows) {
    if (!row.whole_lemma()) marked.insert(row.form);
    if (row.mark.letter != 0) letters.insert(row.mark.letter);
  }
  for (const auto& row : rows) {
    const std::string& correct = row.replacements.front();
    if (row.whole_lemma() || marked.count(correct) != 0 || row.kind == 145) continue;
    const auto tokens = tag_tool::TagText(collection(), correct);
    ASSERT_FALSE(tokens.empty());
    for (const auto& r : tokens.front().readings) {
      // Other words spelt alike may carry marks of their own.
      const bool own = r.entry.starts_with(row.lemma) && r.entry.size() > row.lemma.size() &&
                       std::string_view("+ ;'").find(r.entry[row.lemma.size()]) !=
                           std::string_view::npos;
      if (own) EXPECT_EQ(letters.count(r.msd[18]), 0u)
          << "marked_words.tsv:" << row.line << ": " << correct << " read as " << r.entry << " "
          << r.msd;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, MarkedWordsData, ::testing::Values("core", "full"),
                         [](const auto& info) { return info.param; });

class ParserWords : public MarkedWordsData {};

// Function words keep their own readings only: a dictionary lemma placed by its endings once
// made "se" a present form of "sejati", a finite verb in every reflexive clause.
TEST_P(ParserWords, FunctionWordsHaveNoVerbReadings) {
  for (const char* word : {"se", "ga", "jo", "na", "pri", "in", "ki", "ne", "kot", "to"}) {
    const auto tokens = tag_tool::TagText(collection(), word);
    ASSERT_FALSE(tokens.empty()) << word;
    for (const auto& r : tokens.front().readings)
      EXPECT_NE(r.msd.front(), 'G') << word << " read as " << r.entry << " " << r.msd;
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ParserWords, ::testing::Values("core", "full"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace data_compiler
