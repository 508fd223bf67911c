// User dictionaries over the compiled core Slovene data, attached the way engine start-up
// attaches them: the additional words and units reach the tagger's readings, and what the
// writers add to the editable set is found at once and after the next start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "tools/tag/core_data_test_support.hpp"

namespace {

using namespace core_data_test;
namespace fs = std::filesystem;
using D = PrUporabniskiSlovar;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::string& content) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
}

// A scratch collection folder "Zbirke/" with its shared dictionary folder "Podatki/"; the
// core collection reads its dictionaries from there while a test runs.
class UserDictionaries : public CoreData {
 protected:
  void SetUp() override {
    CoreData::SetUp();
    if (IsSkipped()) return;
    std::string pattern = (fs::temp_directory_path() / "veskal-golden-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(Shared());
    collection_folder_ = Folder().string() + "/";
    shared_folder_ = Shared().string() + "/";
    lxt::engine_settings& s = Lexicon().settings();
    s.collection_folder = collection_folder_.c_str();
    s.shared_dictionary_folder = shared_folder_.c_str();
    s.additional_dictionary = 1;
  }

  void TearDown() override {
    if (IsSkipped()) return;
    Collection().AttachDictionaries(nullptr, nullptr);
    lxt::engine_settings& s = Lexicon().settings();
    s.collection_folder = nullptr;
    s.shared_dictionary_folder = nullptr;
    s.additional_dictionary = 0;
    std::error_code e;
    fs::remove_all(root_, e);
  }

  fs::path Folder() const { return root_ / "Zbirke"; }
  fs::path Shared() const { return Folder() / "Podatki"; }

  // Loads both sets from the folders and attaches them to the collection, as start-up does.
  void Start() {
    read_only_ = Load(D::kReadOnly);
    editable_ = Load(D::kEditable);
    Collection().AttachDictionaries(read_only_.get(), editable_.get());
  }
  std::unique_ptr<D> Load(int kind) {
    auto d = std::make_unique<D>();
    d->Load(&Lexicon().settings(), &Collection(), kind);
    EXPECT_EQ(d->state(), 0) << "kind " << kind;
    return d;
  }

  // The first lexicon reading of a word (entity text).
  static PrReading FirstReading(const char* word) {
    std::vector<PrReading> r(200);
    const int n = Collection().LookupWord(word, r.data(), static_cast<int>(r.size()), 1, 0);
    return n > 0 ? r[0] : PrReading{};
  }

  fs::path root_;
  std::string collection_folder_;
  std::string shared_folder_;
  std::unique_ptr<D> read_only_;
  std::unique_ptr<D> editable_;
};

// Words of the additional dictionary: "vesklanik" is no lexicon word, "kWh" a measurement
// unit (marker "M"), "Ko&scaron;ir" a surname, "Novakova ulica" two tokens.
constexpr const char* kAdditionalWords =
    "Somei\tvesklanik\r\n"
    "Somei-------------M\tkWh\r\n"
    "Slmei\tKo&scaron;ir\r\n"
    "Sozei\tNovakova ulica\r\n"
    "$\r\n";

TEST_F(UserDictionaries, AdditionalWordsGiveTheirReadings) {
  WriteAll(Shared() / "PRSLXXDO.DIC", kAdditionalWords);
  Start();
  ExpectCases({
      // The word as written: its own MSD.
      {"To je vesklanik.", 2, "vesklanik", "vesklanik", "Somei"},
      {"Vesklanik dela.", 0, "Vesklanik", "vesklanik", "Somei"},
      // Close spellings take the "c" variant (a caron), farther ones the "n" variant.
      {"Kosir je doma.", 0, "Kosir", "Košir", "Slmei-------------c"},
      {"Tu je Košir.", 2, "Košir", "Košir", "Slmei"},
      {"Dva vesklanika.", 1, "vesklanika", "vesklanik", "Somei-------------n"},
      // A word of two tokens: one reading on the first, with span 2.
      {"Na Novakova ulica 5.", 1, "Novakova", "Novakova ulica", "Sozei@2"},
      // Too far from every word.
      {"Vrsklanix", 0, "Vrsklanix", "vesklanik", "Somei-------------n", false},
  });
}

TEST_F(UserDictionaries, UnitsAttachToANumeralBeforeThem) {
  WriteAll(Shared() / "PRSLXXDO.DIC", kAdditionalWords);
  Start();
  ExpectCases({
      {"Porabi 5 kWh na dan.", 2, "kWh", "kWh", "Somei-------------M"},
      // The numeral takes the unit's reading over both tokens.
      {"Porabi 5 kWh na dan.", 1, "5", "kWh", "Somei-------------M@2"},
      {"Porabi 120 kWh na dan.", 1, "120", "kWh", "Somei-------------M@2"},
      {"Porabi pet kWh na dan.", 1, "pet", "kWh", "Somei-------------M@2"},
      // Over a hyphen only from a numeral in digits.
      {"Porabi 5 - kWh na dan.", 1, "5", "kWh", "Somei-------------M@3"},
      {"Porabi pet - kWh na dan.", 1, "pet", "kWh", "Somei-------------M@3", false},
      // Nothing without a numeral before it.
      {"Porabi kWh na dan.", 0, "Porabi", "kWh", "Somei-------------M@2", false},
  });
}

TEST_F(UserDictionaries, AdditionalWordsOnlyWhenSwitchedOn) {
  WriteAll(Shared() / "PRSLXXDO.DIC", kAdditionalWords);
  Lexicon().settings().additional_dictionary = 0;
  Start();
  EXPECT_EQ(editable_->Sizes().additional, 0u);
  ExpectCases({{"To je vesklanik.", 2, "vesklanik", "vesklanik", "Somei", false},
               {"Porabi 5 kWh na dan.", 1, "5", "kWh", "Somei-------------M@2", false}});
}

TEST_F(UserDictionaries, EditableAdditionsAreFoundAtOnceAndAfterTheNextStart) {
  Start();
  PrZbirka0& c = Collection();
  ASSERT_EQ(c.AddReplacement("kva", "kaj"), 0);
  ASSERT_EQ(c.AddWordText("Veskal", "ime programa"), 0);
  EXPECT_STREQ(c.UserReplacement("kva"), "kaj");
  EXPECT_STREQ(c.WordTexts("Veskal"), "ime programa");
  EXPECT_EQ(ReadAll(Shared() / "PRSLSLST.DIC"), "kva#kaj\r\n$\r\n");
  EXPECT_EQ(ReadAll(Shared() / "PRSLSLBE.DIC"), "Veskal:ime programa\r\n$\r\n");

  // A replaced text replaces the entry, it does not add one.
  ASSERT_EQ(c.AddReplacement("kva", "kako"), 0);
  EXPECT_STREQ(c.UserReplacement("kva"), "kako");

  // The next start reads what was written.
  Collection().AttachDictionaries(nullptr, nullptr);
  editable_ = Load(D::kEditable);
  Collection().AttachDictionaries(read_only_.get(), editable_.get());
  EXPECT_STREQ(c.UserReplacement("kva"), "kako");
  EXPECT_STREQ(c.WordTexts("Veskal"), "ime programa");
  EXPECT_EQ(editable_->Sizes().replacements, 1u);
}

// A text attached to a lexicon entry is written with the entry's text as its key; the next
// start must resolve that key to the same entry, for entries of every shape of entry text.
TEST_F(UserDictionaries, EntryTextsSurviveTheNextStart) {
  Start();
  PrZbirka0& c = Collection();
  const char* words[] = {"miza", "hi&scaron;a", "v", "lepo", "pet", "je", "ga", "dober", "XIV"};
  std::vector<PrReading> readings;
  for (const char* w : words) {
    readings.push_back(FirstReading(w));
    ASSERT_GT(readings.back().entry, 0) << w;
    const std::string text = std::string("opomba ") + w;
    ASSERT_EQ(c.AddEntryText(readings.back().entry, text.c_str()), 0) << w;
    const char* found = c.EntryTexts(readings.back().entry, readings.back().msd);
    EXPECT_STREQ(found, text.c_str()) << w;
  }
  Collection().AttachDictionaries(nullptr, nullptr);
  editable_ = Load(D::kEditable);
  Collection().AttachDictionaries(read_only_.get(), editable_.get());
  const std::string file = ReadAll(Shared() / "PRSLSLGE.DIC");
  for (std::size_t i = 0; i < std::size(words); ++i) {
    const char* found = c.EntryTexts(readings[i].entry, readings[i].msd);
    EXPECT_STREQ(found, (std::string("opomba ") + words[i]).c_str()) << words[i] << " in\n" << file;
  }
}

TEST_F(UserDictionaries, ReadOnlyTextsAndTheEditableSetBeforeThem) {
  WriteAll(Folder() / "PRSLSLST.TXT", "kva#kako\r\nnajbolj&scaron;i#naj\r\n$\r\n");
  WriteAll(Folder() / "PRSLSLBE.TXT", "miza:kos pohi&scaron;tva\r\n$\r\n");
  WriteAll(Folder() / "PRSLSLGE.TXT",
           "miza+S*:samostalnik\r\nbiti+G*:pomo&zcaron;ni glagol\r\n$\r\n");
  Start();
  PrZbirka0& c = Collection();
  EXPECT_STREQ(c.UserReplacement("najbolj&scaron;i"), "naj");
  EXPECT_STREQ(c.WordTexts("miza"), "kos pohi&scaron;tva");
  const PrReading miza = FirstReading("miza");
  const PrReading je = FirstReading("je");
  EXPECT_STREQ(c.EntryTexts(miza.entry, miza.msd), "samostalnik");
  EXPECT_STREQ(c.EntryTexts(je.entry, je.msd), "pomo&zcaron;ni glagol");

  // The editable set answers first; word texts of both sets are joined.
  ASSERT_EQ(c.AddReplacement("kva", "kaj"), 0);
  ASSERT_EQ(c.AddWordText("miza", "z nogami"), 0);
  EXPECT_STREQ(c.UserReplacement("kva"), "kaj");
  EXPECT_STREQ(c.WordTexts("miza"), "z nogami$kos pohi&scaron;tva");
}

// Multi-word units of the read-only set over a tagged text: the tokens' readings must be of
// the entries the unit's entry patterns name, entry texts with notes and numeral values
// included.
TEST_F(UserDictionaries, UnitsOfTheReadOnlySetMatchTaggedTokens) {
  WriteAll(Folder() / "PRSLSLZV.TXT",
           "prvi'1+K*#pomo&ccaron;+S*=Sozei+prva pomo&ccaron;\r\n"
           "&ccaron;ez (t)+D*#no&ccaron;+S*=Rsn+&ccaron;ez no&ccaron;\r\n");
  Start();
  ASSERT_EQ(read_only_->Sizes().units, 2u);
  struct unit_case {
    const char* text;  // UTF-8, one block
    int position;
    int tokens;  // 0: no unit
    const char* lemma;
    const char* msd;
  };
  for (const unit_case& u : std::initializer_list<unit_case>{
           {"Prva pomo\xc4\x8d je hitra.", 0, 2, "prva pomo&ccaron;", "Sozei---e"},
           {"Dala je prvo pomo\xc4\x8d.", 2, 2, "prva pomo&ccaron;", "Sozei---e"},
           {"Zgodilo se je \xc4\x8d"
            "ez no\xc4\x8d.",
            3, 2, "&ccaron;ez no&ccaron;", "Rsn"},
           {"Prva no\xc4\x8d je hitra.", 0, 0, "", ""},
           {"pomo\xc4\x8d", 0, 0, "", ""},
       }) {
    SCOPED_TRACE(u.text);
    tag_tool::TagBlocks(Collection(), u.text, [&](const char*, const PrPodatkiBesedila& data) {
      const char* lemma = nullptr;
      const char* msd = nullptr;
      const int n = Collection().MatchUnit(&data, 0, u.position, &lemma, &msd, nullptr);
      EXPECT_EQ(n, u.tokens) << Describe(tag_tool::TagText(Collection(), u.text));
      if (n > 0 && n == u.tokens) {
        EXPECT_STREQ(lemma, u.lemma);
        EXPECT_EQ(std::string(msd).substr(0, std::string(u.msd).size()), u.msd);
      }
    });
  }
}

// Token patterns of the read-only set over tagged core text: words, MSD prefixes of the
// tokens' readings and an entry code resolved in the core data.
TEST_F(UserDictionaries, PatternsOfTheReadOnlySetMatchTaggedTokens) {
  WriteAll(Folder() / "PRSLXXSK.TXT",
           "ni_*Gp*:l0biti+G*#m1Gp*\r\n"
           "+*S*_je:m0S*\r\n");
  Start();
  ASSERT_EQ(read_only_->Sizes().patterns, 2u);
  struct pattern_case {
    const char* text;  // UTF-8, one block
    int position;
    int items;  // 0: no pattern
    int codes;
  };
  for (const pattern_case& p : std::initializer_list<pattern_case>{
           {"Tega ni vedel.", 1, 2, 2},
           {"Tega NI vedel.", 1, 2, 2},  // words compare without case
           {"Tega ni miza.", 1, 0, 0},   // no verb reading
           {"Miza je lepa.", 0, 2, 1},
           {"Lepa miza je tu.", 1, 0, 0},  // "+": only from the sentence's first token
       }) {
    SCOPED_TRACE(p.text);
    tag_tool::TagBlocks(Collection(), p.text, [&](const char* text, const PrPodatkiBesedila& data) {
      const std::int32_t* kinds = nullptr;
      const std::int32_t* digits = nullptr;
      const std::uint32_t* codes = nullptr;
      int items = -1;
      const int n = Collection().MatchPattern(text, &data, 0, p.position, &kinds, &digits, &codes,
                                              nullptr, &items);
      EXPECT_EQ(items, p.items) << Describe(tag_tool::TagText(Collection(), p.text));
      EXPECT_EQ(n, p.codes);
      if (n == 2 && p.codes == 2) {
        EXPECT_EQ(kinds[0], D::kCodeEntry);
        char entry[200];
        Collection().EntryText(static_cast<std::int32_t>(codes[0]), entry, sizeof entry, nullptr,
                               0);
        EXPECT_EQ(std::string(entry).substr(0, 6), "biti+G");
        EXPECT_EQ(kinds[1], D::kCodeMsdPrefix);
        EXPECT_EQ(digits[1], 1);
      }
    });
  }
}

// Word groups of the read-only set resolve their entries in the core data.
TEST_F(UserDictionaries, WordGroupItemsNameCoreEntries) {
  WriteAll(Folder() / "PRSLXXAN.TXT",
           "#glagol\r\n!ja\r\n*biti+G*:je\r\n*v (m)+D*\r\n*lep+P*:lepa\r\nkdor\r\n$\r\n");
  Start();
  const PrWordGroup* groups = nullptr;
  ASSERT_EQ(Collection().WordGroups(&groups), 1);
  const PrWordGroup& g = groups[0];
  EXPECT_STREQ(g.name.data(), "glagol");
  ASSERT_EQ(g.count, 5);
  EXPECT_EQ(g.entries[0], -1);  // exact word
  EXPECT_EQ(g.entries[4], 0);   // plain word
  char text[200];
  for (const auto& [item, prefix, word] :
       {std::tuple{1, "biti+G", "je"}, {2, "v (m)+D", ""}, {3, "lep+P", "lepa"}}) {
    EXPECT_GT(g.entries[item], 0) << prefix;
    EXPECT_EQ(g.msds[item], -1) << prefix;
    Collection().EntryText(g.entries[item], text, sizeof text, nullptr, 0);
    EXPECT_EQ(std::string(text).substr(0, std::strlen(prefix)), prefix);
    EXPECT_STREQ(g.texts[item].data(), word);
  }
}

}  // namespace
