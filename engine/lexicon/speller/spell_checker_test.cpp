#include "engine/lexicon/speller/spell_checker.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/lexicon/speller/word_list_registry.hpp"
#include "tools/wordlist_writer/word_list_writer.hpp"
#include "vantil/stream/test_support.hpp"

namespace {

namespace fs = std::filesystem;

std::u16string u(const char* utf8) {
  std::u16string out;
  std::string s = lxt::writer::utf16_supplementary(utf8).substr(2);
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    out += static_cast<char16_t>(static_cast<unsigned char>(s[i]) |
                                 static_cast<unsigned char>(s[i + 1]) << 8);
  return out;
}

std::vector<std::u16string> read_list(const char16_t* list) {
  std::vector<std::u16string> out;
  for (const char16_t* p = list; *p; p += out.back().size() + 1) out.emplace_back(p);
  return out;
}

// A speller over a word list written into a folder of its own.
class Speller : public ::testing::Test {
 protected:
  vantil::stream::testing::scratch_dir dir;
  std::unique_ptr<lxt::spell_checker> speller;

  void TearDown() override {
    speller.reset();
    lxt::close_engine_word_list();
  }

  void make(const lxt::writer::word_list_source& src) {
    lxt::writer::write_word_list(dir / "uVXl.lex", src);
    lxt::close_engine_word_list();
    ASSERT_TRUE(lxt::open_engine_word_list(folder()));
    speller = std::make_unique<lxt::spell_checker>(lxt::slovene_language_pair, lxt::engine_handle(),
                                                   folder());
  }
  std::string folder() const { return dir.path().string() + "/"; }

  bool check(const char* utf8) {
    auto w = u(utf8);
    return speller->check(w.c_str(), w.size());
  }
  std::vector<std::u16string> suggest(const char* utf8, std::size_t capacity = 65536) {
    std::vector<char16_t> out(capacity + 1, 0xFFFF);
    auto w = u(utf8);
    speller->suggest(out.data(), capacity, w.c_str(), w.size());
    return read_list(out.data());
  }
  static lxt::writer::word_list_source basic() {
    lxt::writer::word_list_source src;
    src.primary = {"hiša", "hiše",   "hiši",  "hišo", "miza",  "mize", "in",  "v",
                   "je",   "ljudje", "sonce", "kolo", "ključ", "čaša", "pes", "prst"};
    src.secondary = {"Ljubljana", "Janez", "Kranj"};
    return src;
  }
};

TEST_F(Speller, CaseRules) {
  make(basic());
  struct Case {
    const char* word;
    bool ok;
  } cases[] = {
      {"hiša", true},       {"Hiša", true},       {"HIŠA", true},      {"hIŠA", false},
      {"hiŠa", false},      {"ljubljana", false}, {"Ljubljana", true}, {"LJUBLJANA", true},
      {"LjubLjana", false}, {"hisa", false},      {"hišaa", false},    {"v", true},
      {"V", true},          {"in", true},         {"In", true},        {"čaša", true},
      {"ČAŠA", true},       {"kranj", false},     {"Kranj", true},
  };
  for (auto& c : cases) EXPECT_EQ(check(c.word), c.ok) << c.word;
}

TEST_F(Speller, WordsThatAreNotLookedUp) {
  make(basic());
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {",,,", true},   // separators only
      {"2024", true},  // digits
      {"XIV", true},   // Roman numerals
      {"mcm", true},
      {"IIX", false},
      {"VV", false},
      {"hiša2", false},  // a digit: only the supplementary list could accept it
      {"www.arnes.si",
       false},  // URL-like: not looked up, so only the supplementary list could accept it
      {"ime@domena.si", false},
      {"a@b@c.si", false},
      {"  \"hiša\"", true},  // leading separators are skipped, the word ends at the quote
      {"–hiša", true},       // a dash is a separator
  };
  for (auto& c : cases) EXPECT_EQ(check(c.text), c.ok) << c.text;
  std::string longest(255, 'q');
  EXPECT_TRUE(check(longest.c_str()));
  EXPECT_FALSE(check(std::string(254, 'q').c_str()));
}

TEST_F(Speller, LetterThatWindows1250LacksIsDropped) {
  make(basic());
  EXPECT_TRUE(check("hišòa"));  // ò is not in windows-1250: "hiša" is looked up
}

TEST_F(Speller, ErrorsAndConstruction) {
  make(basic());
  EXPECT_THROW(speller->check(u"", 0), std::runtime_error);
  EXPECT_THROW(lxt::spell_checker(lxt::language_pair_id{}, {}, folder()), std::runtime_error);
  EXPECT_THROW(lxt::spell_checker(lxt::slovene_language_pair, {}, "/nonexistent/"),
               std::runtime_error);
}

TEST_F(Speller, DamagedFileIsRefused) {
  auto img = lxt::writer::build_word_list(basic());
  for (std::size_t keep : {std::size_t{60}, std::size_t{200}, std::size_t{3000}}) {
    std::ofstream(dir / "uVXl.lex", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(img.bytes.data()), static_cast<std::streamsize>(keep));
    lxt::close_engine_word_list();
    EXPECT_FALSE(lxt::open_engine_word_list(folder())) << keep;
  }
}

TEST_F(Speller, EngineHandleIsHeldForTheObjectsLife) {
  make(basic());
  const std::size_t before = lxt::engine_handles_held();
  auto s = std::make_unique<lxt::spell_checker>(lxt::slovene_language_pair,
                                                lxt::engine_handle::acquire(), folder());
  EXPECT_EQ(lxt::engine_handles_held(), before + 1);
  s.reset();
  EXPECT_EQ(lxt::engine_handles_held(), before);
}

TEST_F(Speller, SupplementaryListRules) {
  auto src = basic();
  src.supplementary = "=Celje\nmesto\n=Škofja\nNovak\nNASA\niPhone\n#opomnik\nkomentar  | opomba\n";
  // windows-1250: Š is 0x8A
  src.supplementary[src.supplementary.find("Škofja")] = '\x8A';
  src.supplementary.erase(src.supplementary.find("kofja") - 1, 1);
  make(src);
  struct Case {
    const char* word;
    bool ok;
  } cases[] = {
      {"Celje", true},     {"CELJE", false},  {"celje", false},   // "=": its own case only
      {"mesto", true},     {"Mesto", true},   {"MESTO", true},    // lower case entry
      {"Novak", true},     {"NOVAK", true},   {"novak", false},   // initial capital entry
      {"NASA", true},      {"Nasa", false},                       // all capitals entry
      {"iPhone", true},    {"IPhone", false}, {"iphone", false},  // mixed entry: exact form only
      {"Škofja", true},    {"ŠKOFJA", false}, {"opomnik", false},
      {"#opomnik", false},  // comments never match
      {"komentar", true},   // the note after "|" is not part
  };
  for (auto& c : cases) EXPECT_EQ(check(c.word), c.ok) << c.word;
}

TEST_F(Speller, Utf16SupplementaryList) {
  auto src = basic();
  src.supplementary = lxt::writer::utf16_supplementary("=Žalec\nčebelar\nmIxEd \n");
  make(src);
  struct Case {
    const char* word;
    bool ok;
  } cases[] = {
      {"Žalec", true},   {"ŽALEC", false}, {"čebelar", true}, {"Čebelar", true},
      {"ČEBELAR", true}, {"mIxEd", true},  {"mixed", false},
  };
  for (auto& c : cases) EXPECT_EQ(check(c.word), c.ok) << c.word;
  EXPECT_EQ(suggest("cebelar"), (std::vector<std::u16string>{u"čebelar"}));
  EXPECT_EQ(suggest("Cebelar"), (std::vector<std::u16string>{u"Čebelar"}));
}

TEST_F(Speller, SupplementarySuggestions) {
  auto src = basic();
  src.supplementary = "=Celje\nmesto\nNASA\n";
  make(src);
  EXPECT_EQ(suggest("Celj"), (std::vector<std::u16string>{u"Celje"}));
  EXPECT_EQ(suggest("MESTA"), (std::vector<std::u16string>{u"MESTO"}));
  EXPECT_EQ(suggest("Mesta"), (std::vector<std::u16string>{u"Mesto"}));
  EXPECT_EQ(suggest("celje"), (std::vector<std::u16string>{u"Celje"}));  // equal ignoring case
  EXPECT_TRUE(suggest("nasaa").empty());  // an all-capitals entry only fits all-capitals words
}

TEST_F(Speller, SuggestionOrder) {
  lxt::writer::word_list_source src;
  src.primary = {"ljudje", "lice", "lepo", "hiša", "ključ", "pes",  "prst", "sonce", "kolo",
                 "mesto",  "meso", "miza", "mize", "zima",  "odda", "oda",  "aaa"};
  src.secondary = {"Janez", "Kranj"};
  make(src);
  EXPECT_EQ(suggest("janez"), (std::vector<std::u16string>{u"Janez"}));
  EXPECT_EQ(suggest("ljudej"), (std::vector<std::u16string>{u"ljudje"}));
  EXPECT_EQ(suggest("Hisa"), (std::vector<std::u16string>{u"Hiša"}));
  EXPECT_EQ(suggest("kranjj"), (std::vector<std::u16string>{u"Kranj"}));
  // "mize" is one substitution away, "miza" too: the position loop goes left to right,
  // the alphabet inside it; "zima" comes from the swap of three.
  EXPECT_EQ(suggest("mizo"), (std::vector<std::u16string>{u"miza", u"mize"}));
  EXPECT_EQ(suggest("MIZO"), (std::vector<std::u16string>{u"MIZA", u"MIZE"}));
  // "meso" (deletion) comes after "mesto" (insertion): insertions are tried first.
  EXPECT_EQ(suggest("meto"), (std::vector<std::u16string>{u"mesto", u"meso"}));
  // Rule passes come before single edits: the j after l is dropped first.
  EXPECT_EQ(suggest("ljice"), (std::vector<std::u16string>{u"lice"}));
}

// Each row's first suggestion comes from one pass; most of those candidates come from a
// later, general pass as well, so the row's second word, found by a pass between the two,
// shows that the first came from its own pass.
TEST_F(Speller, EachPassOffersItsCandidateInItsTurn) {
  const struct {
    const char* pass;
    const char* word;
    std::vector<std::string> list;
    std::vector<std::u16string> expected;
  } rows[] = {
      {"drop j after l or n", "ljice", {"lice", "ljica"}, {u"lice", u"ljica"}},
      {"add j after l or n", "lice", {"ljice", "lica"}, {u"ljice", u"lica"}},
      {"drop j between i and a vowel", "vijol", {"viol", "vijoli"}, {u"viol", u"vijoli"}},
      {"add j between i and a vowel", "kie", {"kije", "kje"}, {u"kije", u"kje"}},
      {"drop e before r", "sesteri", {"sestri", "sestero"}, {u"sestri", u"sestero"}},
      {"add e before r", "bobr", {"bober", "bobri"}, {u"bober", u"bobri"}},
      {"double d", "oda", {"odda", "osa"}, {u"odda", u"osa"}},
      {"single of a repeated letter", "too", {"to", "top"}, {u"to", u"top"}},
      {"add a final i", "hiš", {"hiši", "hip"}, {u"hiši", u"hip"}},
      {"add i before an initial m", "mam", {"imam", "nam"}, {u"imam", u"nam"}},
      {"drop a letter beside its keyboard neighbour",
       "prest",
       {"prst", "prast"},
       {u"prst", u"prast"}},
      // No other pass gives these candidates at all.
      {"reverse three letters", "mazi", {"miza"}, {u"miza"}},
      {"drop any letter", "mizoa", {"miza"}, {u"miza"}},
      {"rotate three letters", "izma", {"miza"}, {u"miza"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pass);
    lxt::writer::word_list_source src;
    src.primary = row.list;
    make(src);
    EXPECT_EQ(suggest(row.word), row.expected) << row.word;
  }
}

// A word typed without its marks gets them back before any other edit: "motnosti" (a keyboard
// neighbour of z) and "maso" (a substitution) are real words too, but come later.
TEST_F(Speller, MarksLeftOutComeBackFirst) {
  const struct {
    const char* word;
    std::vector<std::string> list;
    std::vector<std::u16string> expected;
  } rows[] = {
      {"moznosti", {"motnosti", "možnosti"}, {u"možnosti", u"motnosti"}},
      {"naso", {"maso", "našo"}, {u"našo", u"maso"}},
      {"Moznosti", {"motnosti", "možnosti"}, {u"Možnosti", u"Motnosti"}},
      // Every mark of a word comes back, fewest first.
      {"casa", {"čaša", "časa"}, {u"časa", u"čaša"}},
      {"ostevilcenje", {"oštevilčenje"}, {u"oštevilčenje"}},
      // A plain c stands for č before ć.
      {"kovacic", {"kovačić", "kovačič"}, {u"kovačič", u"kovačić"}},
      // Past its budget of markings the pass gives way to the later ones.
      {"ssssssssssssssssssssa", {"ssssssssssssssssssss"}, {u"ssssssssssssssssssss"}},
  };
  for (const auto& row : rows) {
    lxt::writer::word_list_source src;
    src.primary = row.list;
    make(src);
    EXPECT_EQ(suggest(row.word), row.expected) << row.word;
  }
}

TEST_F(Speller, SmallBuffersKeepTheBestSuggestions) {
  lxt::writer::word_list_source src;
  src.primary = {"miza", "mize", "mizi"};
  make(src);
  EXPECT_EQ(suggest("mizo").size(), 3u);
  EXPECT_TRUE(suggest("mizo", 2).empty());
  EXPECT_TRUE(suggest("mizo", 5).empty());
  // "mizi" comes first: o and i are neighbours on the keyboard.
  EXPECT_EQ(suggest("mizo", 6), (std::vector<std::u16string>{u"mizi"}));
  EXPECT_EQ(suggest("mizo", 10), (std::vector<std::u16string>{u"mizi"}));
  EXPECT_EQ(suggest("mizo", 11), (std::vector<std::u16string>{u"mizi", u"miza"}));
}

TEST_F(Speller, SuggestWithoutAWord) {
  make(basic());
  EXPECT_TRUE(suggest(",,,").empty());
  EXPECT_TRUE(suggest("www.arnes.si").empty());
  std::vector<char16_t> out(4);
  EXPECT_THROW(speller->suggest(out.data(), 4, u"", 0), std::runtime_error);
  EXPECT_THROW(speller->suggest(out.data(), 1, u"x", 1), lxt::speller_argument_error);
  EXPECT_THROW(speller->suggest(nullptr, 10, u"x", 1), lxt::speller_argument_error);
}

// Arguments it cannot use are the caller's fault, not a lack of memory.
TEST_F(Speller, SuggestNeedsAWordListHandle) {
  make(basic());
  std::vector<char16_t> out(16);
  speller->handle->tag = 0;
  EXPECT_THROW(speller->suggest(out.data(), out.size(), u"mizo", 4), lxt::speller_argument_error);
  speller->handle->tag = lxt::word_list_tag;
  EXPECT_FALSE(suggest("mizo").empty());
}

TEST_F(Speller, NoCandidateLongerThan38Letters) {
  lxt::writer::word_list_source src;
  std::string w38(38, 'a'), w39(39, 'a');
  src.primary = {w38, w39};
  make(src);
  EXPECT_EQ(suggest(std::string(37, 'a').c_str()),
            (std::vector<std::u16string>{std::u16string(38, u'a')}));
  EXPECT_FALSE(check(w39.c_str()));  // longer than the list's words can be
}

// Helpers that stand alone.

TEST(SpellerText, NextWord) {
  struct Case {
    const char16_t* text;
    const char16_t* word;
    unsigned flags;
  } cases[] = {
      {u"  hiša, ", u"hiša", lxt::word_flag::found | lxt::word_flag::all_letters},
      {u"Hiša", u"Hiša", lxt::word_flag::found | lxt::word_flag::all_letters | 1u << 2},
      {u"HIŠA", u"HIŠA", lxt::word_flag::found | lxt::word_flag::all_letters | 2u << 2},
      {u"hIša", u"hIša", lxt::word_flag::found | lxt::word_flag::all_letters | 3u << 2},
      {u"42", u"42", lxt::word_flag::found | lxt::word_flag::all_digits | 3u << 2},
      {u"a\u00ADb", u"ab",
       lxt::word_flag::found | lxt::word_flag::all_letters},  // soft hyphen skipped
      {u"http://x.si", u"http://x.si", lxt::word_flag::found | lxt::word_flag::url_like},
      {u"a.b", u"a.b", lxt::word_flag::found | lxt::word_flag::url_like},
      {u"a.", u"a", lxt::word_flag::found | lxt::word_flag::all_letters},
      {u"x:y", u"x", lxt::word_flag::found | lxt::word_flag::all_letters},
      {u" , ", u"", 0},
  };
  for (auto& c : cases) {
    std::u16string t(c.text);
    std::size_t start = 0, end = t.size();
    char16_t out[256];
    unsigned f = lxt::next_word(t.c_str(), start, end, out);
    EXPECT_EQ(std::u16string(out), std::u16string(c.word));
    EXPECT_EQ(f, c.flags) << static_cast<int>(c.text[0]);
  }
}

TEST(SpellerText, RomanNumerals) {
  for (const char* s : {"XIV", "MCM", "mmmm", "mix", "I", "xc", "XCV", "MMXXIV"})
    EXPECT_TRUE(lxt::is_roman_numeral(s)) << s;
  for (const char* s : {"IIX", "VV", "IL", "XCX", "IXI", "", "ABC", "DD", "VX"})
    EXPECT_FALSE(lxt::is_roman_numeral(s)) << s;
}

TEST(SpellerText, WithinOneEdit) {
  struct Case {
    const char* a;
    const char* b;
    bool near;
  } cases[] = {
      {"miza", "miza", true},  {"miza", "mize", true},  {"miza", "imza", true},
      {"miza", "mza", true},   {"miza", "mizaa", true}, {"miza", "mizica", false},
      {"miza", "zima", false}, {"", "a", true},         {"", "ab", false},
      {"ab", "ba", true},      {"abc", "bca", false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(lxt::within_one_edit(std::string_view(c.a), std::string_view(c.b)), c.near)
        << c.a << " " << c.b;
    EXPECT_EQ(lxt::within_one_edit(std::string_view(c.b), std::string_view(c.a)), c.near)
        << c.b << " " << c.a;
  }
  EXPECT_FALSE(lxt::within_one_edit(std::string_view("miza"), std::string_view("mize"), 0));
  EXPECT_TRUE(lxt::within_one_edit(std::u16string_view(u"čaša"), std::u16string_view(u"čaš")));
}

TEST(SpellerText, AppendSuggestion) {
  char16_t list[12] = {0, 0};
  EXPECT_EQ(lxt::append_suggestion(u"ab", list, 12), 0);
  EXPECT_EQ(lxt::append_suggestion(u"cd", list, 12), 0);
  EXPECT_EQ(lxt::append_suggestion(u"ab", list, 12), 0);  // already listed
  EXPECT_EQ(read_list(list), (std::vector<std::u16string>{u"ab", u"cd"}));
  EXPECT_EQ(lxt::append_suggestion(u"efgh", list, 11), -2);  // 6 + 4 + 1 is not below 11
  EXPECT_EQ(lxt::append_suggestion(u"efg", list, 11), 0);
  char16_t unended[3] = {u'a', u'b', u'c'};
  EXPECT_EQ(lxt::append_suggestion(u"x", unended, 3), -1);
}

TEST(SpellerText, SevenBitForm) {
  char out[16];
  lxt::to_iso646_yu("\xE8\x9A\x9E\xE6\xF0\xC8\xE1\xC9", out, sizeof out);  // č š ž ć đ Č á É
  EXPECT_STREQ(out, "~{`}|^aE");
  lxt::to_iso646_yu("abcdef", out, 4);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(lxt::utf16_to_cp1250(u"Čaša€ò"),
            "\xC8"
            "a\x9A"
            "a\x80");
}

TEST(SpellerText, CaseChanges) {
  char16_t w[] = u"čaša";
  lxt::to_upper_utf16(w, 1);
  EXPECT_EQ(std::u16string(w), u"Čaša");
  lxt::to_upper_utf16(w, 256);
  EXPECT_EQ(std::u16string(w), u"ČAŠA");
  char16_t low[256];
  EXPECT_EQ(lxt::lower_case_word(w, low), lxt::word_case::all_capitals);
  EXPECT_EQ(std::u16string(low), u"čaša");
  EXPECT_EQ(lxt::compare_utf16(u"a", u"b"), -1);
  EXPECT_EQ(lxt::compare_utf16(u"ab", u"a"), 1);
  EXPECT_EQ(lxt::compare_utf16(u"ab", u"ab"), 0);
}

}  // namespace
