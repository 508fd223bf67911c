/*
 * Checks which findings the error list keeps, drops or counts, and how it rewrites a suggestion
 * before storing it. The fixture cuts a text into tokens, resets the list for a language and
 * passes each finding on with the same text, data and settings, so a test states just what
 * differs. The tokens hold byte offsets into the fixture's text, which is why text, token data and
 * list change together through block(). Results are read back from the errors, the pool and the
 * two drop counters.
 */
#include "engine/frame/error_list.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/frame/error_catalogue.hpp"

namespace {

using D = PrPodatkiBesedila;

// A block whose tokens are the words of `text` between single spaces, with a checker's
// error list (language 0) and settings that switch every kind on.
struct ErrorListTest : testing::Test {
  std::string text;
  D data;
  PrNapakeBesedila list;
  lxt::engine_settings settings;

  void SetUp() override { block("Danes gremo k hi&scaron;i"); }

  // Findings of an earlier block are gone afterwards, so counts start at 0 again. A second space
  // in a row or a space at the end of the words would make a token of length 0.
  void block(const std::string& words, int language = 0) {
    text = words;
    ASSERT_EQ(data.Reset(100, 100, 2000), 0);
    std::size_t at = 0;
    // The last word finds no space, so end becomes the text size and at one more, which ends the
    // loop. "gre k" gives start 0 with length 3 and start 4 with length 1; then at is 6 and the
    // size 5.
    while (at <= text.size()) {
      std::size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      data.token(D::token_start)[data.token_count] = static_cast<int>(at);
      data.token(D::token_length)[data.token_count] = static_cast<int>(end - at);
      data.AddToken();
      at = end + 1;
    }
    ASSERT_EQ(list.Reset(language, 10), 0);
  }

  // Tests of spans, duplicates or pool room pass a type such as none or append, so that the
  // equal-text, preposition and case rules for replacements stay out of play.
  void add(int kind, int first, int count, ErrorChangeType change = ErrorChangeType::replace,
           const char* suggestion = nullptr, int level = 1) {
    list.AddError(kind, level, first, count, ChangeNumber(change), suggestion, settings,
                  text.c_str(), data);
  }

  std::string last_suggestion() const {
    const char* s = list.suggestion(list.error_count() - 1);
    return s ? s : "(none)";
  }
};

TEST_F(ErrorListTest, ResetEmptiesTheList) {
  EXPECT_EQ(list.language, 0);
  EXPECT_EQ(list.pool_size(), 10000);
  // Offset 0 stands for no suggestion, so the first byte is never handed out and an empty pool
  // already counts one byte.
  EXPECT_EQ(list.pool_used(), 1);
  EXPECT_EQ(list.error_capacity(), 100);
  EXPECT_EQ(list.sentence_capacity(), 10);
  add(1, 0, 1, ErrorChangeType::replace, "Jutri");
  ASSERT_EQ(list.error_count(), 1);
  ASSERT_EQ(list.Reset(-1, 0), 0);
  EXPECT_EQ(list.error_count(), 0);
  EXPECT_EQ(list.pool_used(), 1);
  EXPECT_EQ(list.language, -1);
  EXPECT_EQ(list.sentence_capacity(), 0);
}

TEST_F(ErrorListTest, NothingIsRecordedBeforeAReset) {
  PrNapakeBesedila fresh;
  fresh.AddError(1, 1, 0, 1, ChangeNumber(ErrorChangeType::none), nullptr, settings, text.c_str(),
                 data);
  EXPECT_EQ(fresh.error_count(), 0);
}

TEST_F(ErrorListTest, RecordsTheFinding) {
  add(12, 1, 2, ErrorChangeType::remove, nullptr, 3);
  ASSERT_EQ(list.error_count(), 1);
  const auto& e = list.at(0);
  EXPECT_EQ(e.kind, 12);
  EXPECT_EQ(e.level, 3);
  EXPECT_EQ(e.first_token, 1);
  EXPECT_EQ(e.token_count, 2);
  EXPECT_EQ(e.change_type, ChangeNumber(ErrorChangeType::remove));
  EXPECT_EQ(e.suggestion, 0);
  EXPECT_EQ(list.suggestion(0), nullptr);
}

// Level 5 lies above the minimum of 2, so the first three findings fall by their kind alone, on
// both sides of the range 0 to 180. The minimum itself passes: level 1 is dropped, level 2 kept.
// None of these drops shows up in suppressed().
TEST_F(ErrorListTest, UnknownKindsAndLowLevelsAreDropped) {
  settings.min_level = 2;
  add(-1, 0, 1, ErrorChangeType::none, nullptr, 5);
  add(181, 0, 1, ErrorChangeType::none, nullptr, 5);
  add(INT_MAX, 0, 1, ErrorChangeType::none, nullptr, 5);
  add(3, 0, 1, ErrorChangeType::none, nullptr, 1);
  EXPECT_EQ(list.error_count(), 0);
  EXPECT_EQ(list.suppressed()[7], 0);
  add(3, 0, 1, ErrorChangeType::none, nullptr, 2);
  EXPECT_EQ(list.error_count(), 1);
}

TEST_F(ErrorListTest, SwitchedOffKindsAreOnlyCounted) {
  settings.kind_switch[40] = lxt::kind_off;
  settings.kind_switch[41] = lxt::kind_unsupported;
  const auto c40 = static_cast<std::size_t>(ErrorKindCategories[40]);
  const auto c41 = static_cast<std::size_t>(ErrorKindCategories[41]);
  add(40, 0, 1);
  add(40, -3, 99);  // counted although the span is invalid
  add(41, 0, 1);
  EXPECT_EQ(list.error_count(), 0);
  EXPECT_EQ(list.suppressed()[7], 3);
  // The catalogue decides the categories of kinds 40 and 41. If they share one, its counter holds
  // 2 + 1 = 3; the total at index 7 is 3 either way.
  if (c40 == c41) {
    EXPECT_EQ(list.suppressed()[c40], 3);
  } else {
    EXPECT_EQ(list.suppressed()[c40], 2);
    EXPECT_EQ(list.suppressed()[c41], 1);
  }
}

TEST_F(ErrorListTest, SpansOutsideTheBlockAreRefused) {
  // The block has tokens 0 to 3. {3, 2} runs one token past the end, {4, 1} starts there, {-5, 7}
  // ends inside the block but starts before it, and {0, 0} is empty. With INT_MAX, first + count
  // does not fit an int, so a bound test on that sum would overflow.
  struct Case {
    int first, count;
  } cases[] = {{-1, 1}, {0, -1}, {-5, 7}, {0, 0}, {3, 2}, {4, 1}, {INT_MAX, 2}, {1, INT_MAX}};
  for (const Case& c : cases) {
    add(1, c.first, c.count, ErrorChangeType::none);
    EXPECT_EQ(list.error_count(), 0) << c.first << " " << c.count;
  }
  add(1, 3, 1, ErrorChangeType::none);
  add(1, 0, 4, ErrorChangeType::none);
  EXPECT_EQ(list.error_count(), 2);
}

// Each of the four kinds keeps one finding on (1, 1) and one on (1, 2), which makes 8. The kinds
// share these spans, so the duplicate test has to compare the kind too; with the span alone the
// count would stop at 2.
TEST_F(ErrorListTest, SomeKindsAreRecordedOncePerSpan) {
  for (int kind : {5, 42, 77, 78}) {
    add(kind, 1, 1, ErrorChangeType::none);
    add(kind, 1, 1, ErrorChangeType::none);
    add(kind, 1, 2, ErrorChangeType::none);  // another span
  }
  EXPECT_EQ(list.error_count(), 8);
  add(9, 2, 1, ErrorChangeType::none);
  add(9, 2, 1, ErrorChangeType::none);  // other kinds may repeat
  EXPECT_EQ(list.error_count(), 10);
}

// The order of the calls decides: with 85 already on the span, 5 is dropped, while 85 is added
// next to an earlier 5. That gives 1 error from the first pair and 2 from the second.
TEST_F(ErrorListTest, KindFiveGivesWayToKind85ButNotTheOtherWay) {
  add(85, 0, 1, ErrorChangeType::none);
  add(5, 0, 1, ErrorChangeType::none);
  EXPECT_EQ(list.error_count(), 1);
  add(5, 2, 1, ErrorChangeType::none);
  add(85, 2, 1, ErrorChangeType::none);
  EXPECT_EQ(list.error_count(), 3);
}

struct PrepositionCase {
  const char* block;
  int first;  // the span is one token
  const char* suggestion;
  const char* stored;  // expected suggestion
  int stored_first;
};

class PrepositionTest : public ErrorListTest,
                        public testing::WithParamInterface<PrepositionCase> {};

TEST_P(PrepositionTest, OneLetterPrepositionFollowsTheReplacement) {
  const PrepositionCase& c = GetParam();
  block(c.block);
  add(1, c.first, 1, ErrorChangeType::replace, c.suggestion);
  ASSERT_EQ(list.error_count(), 1);
  EXPECT_EQ(last_suggestion(), c.stored);
  EXPECT_EQ(list.at(0).first_token, c.stored_first);
  // A changed preposition joins the span: first 2 with stored_first 1 gives 1 + 2 - 1 = 2 tokens.
  // An untouched one leaves both starts equal and the count at 1.
  EXPECT_EQ(list.at(0).token_count, 1 + c.first - c.stored_first);
}

// The first letter of the span and that of the suggestion are compared, and an entity there counts
// as the letter it stands for. The stored preposition has the case of the one in the text, so K
// becomes H and Z becomes S. When span and suggestion begin in the same group, the preposition
// stays as written and outside the span.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrepositionTest,
    testing::Values(
        // k before g/k becomes h when the span did not begin with g or k.
        PrepositionCase{"gre k hi&scaron;i", 2, "gori", "h gori", 1},
        PrepositionCase{"K hi&scaron;i", 1, "gori", "H gori", 0},
        PrepositionCase{"gre k kosu", 2, "gori", "gori", 2},  // the span began with k already
        // h before a letter other than g/k becomes k when the span began with g or k.
        PrepositionCase{"gre h gori", 2, "hi&scaron;i", "k hi&scaron;i", 1},
        PrepositionCase{"gre h gori", 2, "&ccaron;ebuli", "k &ccaron;ebuli", 1},
        PrepositionCase{"H Gorici", 1, "Ljubljani", "K Ljubljani", 0},
        PrepositionCase{"gre h gori", 2, "5", "5", 2},  // not a letter
        // s before a voiced sound becomes z when the span began voiceless.
        PrepositionCase{"gre s tabo", 2, "mano", "z mano", 1},
        PrepositionCase{"gre s &scaron;olo", 2, "vodo", "z vodo", 1},
        PrepositionCase{"gre s tabo", 2, "&Zcaron;ivo", "z &Zcaron;ivo", 1},
        PrepositionCase{"gre s tabo", 2, "&scaron;olo", "&scaron;olo", 2},  // still voiceless
        // z before a voiceless sound becomes s when the span did not begin voiceless.
        PrepositionCase{"gre z mano", 2, "tabo", "s tabo", 1},
        PrepositionCase{"Z mano", 1, "&ccaron;a&scaron;o", "S &ccaron;a&scaron;o", 0},
        PrepositionCase{"gre z mano", 2, "vodo", "vodo", 2},
        // Only one-byte tokens count, and only directly before the span.
        PrepositionCase{"gre ks tabo", 2, "mano", "mano", 2},
        PrepositionCase{"s gre tabo", 2, "mano", "mano", 2}));

TEST_F(ErrorListTest, PrepositionNeedsReplacementLanguageTextAndShortSuggestion) {
  block("gre k hi&scaron;i");
  add(1, 2, 1, ErrorChangeType::append, "gori");
  EXPECT_EQ(last_suggestion(), "gori");
  list.AddError(1, 1, 2, 1, ChangeNumber(ErrorChangeType::replace), "gori", settings, nullptr,
                data);
  EXPECT_EQ(last_suggestion(), "gori");
  // 1 + 996 = 997 bytes sits exactly on the limit and still gets its preposition; the string after
  // it is one byte longer and is stored unchanged.
  const std::string long997 = "g" + std::string(996, 'a');
  add(1, 2, 1, ErrorChangeType::replace, long997.c_str());
  EXPECT_EQ(last_suggestion(), "h " + long997);
  const std::string long998 = "g" + std::string(997, 'a');
  add(1, 2, 1, ErrorChangeType::replace, long998.c_str());
  EXPECT_EQ(last_suggestion(), long998);
  block("gre k hi&scaron;i", 3);  // a checker of another language
  add(1, 2, 1, ErrorChangeType::replace, "gori");
  EXPECT_EQ(last_suggestion(), "gori");
}

// The comparison covers the whole span with the space between its tokens, so "gremo v" equals
// tokens 1 and 2. It is exact in case and in length.
TEST_F(ErrorListTest, ReplacementEqualToTheSpanIsDropped) {
  block("Danes gremo v hi&scaron;o");
  add(1, 3, 1, ErrorChangeType::replace, "hi&scaron;o");
  add(1, 1, 2, ErrorChangeType::replace, "gremo v");
  EXPECT_EQ(list.error_count(), 0);
  add(1, 1, 1, ErrorChangeType::replace, "Gremo");   // differs in case
  add(1, 1, 1, ErrorChangeType::replace, "gremo ");  // differs in length
  EXPECT_EQ(list.error_count(), 2);
}

// For comma_before the kind does not count, so 12 falls to the 11 already on the span. Null equals
// another null but no text: on token 2 the comma, the semicolon and null each stay once, which
// makes 4 with the first finding.
TEST_F(ErrorListTest, CommaSuggestionIsRecordedOncePerSpanAndText) {
  add(11, 1, 1, ErrorChangeType::comma_before, nullptr);
  add(12, 1, 1, ErrorChangeType::comma_before, nullptr);
  EXPECT_EQ(list.error_count(), 1);
  add(11, 2, 1, ErrorChangeType::comma_before, ",");
  add(11, 2, 1, ErrorChangeType::comma_before, ",");
  add(11, 2, 1, ErrorChangeType::comma_before, ";");
  add(11, 2, 1, ErrorChangeType::comma_before, nullptr);
  EXPECT_EQ(list.error_count(), 4);
}

// Kind 178 is compared with findings already in the list, here of kinds 3 and 4, by span, change
// type and suggestion. The others therefore have to be added first for a repeat to be noticed.
TEST_F(ErrorListTest, AiFindingsDoNotRepeat) {
  block("Danes gremo v hi&scaron;o");
  add(178, 1, 1, ErrorChangeType::replace, "gremo");  // the list is empty: only the equal-text test
  EXPECT_EQ(list.error_count(), 0);
  add(3, 1, 1, ErrorChangeType::replace, "greva");
  add(178, 1, 1, ErrorChangeType::replace, "GREVA");  // same span and type, equal ignoring case
  add(178, 1, 1, ErrorChangeType::remove, "greva");   // another type
  EXPECT_EQ(list.error_count(), 2);
  add(3, 0, 1, ErrorChangeType::remove, nullptr);
  add(178, 0, 1, ErrorChangeType::remove, nullptr);  // both without suggestion
  EXPECT_EQ(list.error_count(), 3);
  // A case-only replacement where a case finding without suggestion covers the span.
  add(4, 3, 1, ErrorChangeType::capitalise, nullptr);
  add(178, 3, 1, ErrorChangeType::replace, "HI&scaron;O");
  EXPECT_EQ(list.error_count(), 4);
  // Only as many bytes are compared as the token has, 11 here, so the added j is not seen. The
  // next suggestion has 10 bytes, too few to match, and is recorded.
  add(178, 3, 1, ErrorChangeType::replace, "hi&scaron;oj");
  EXPECT_EQ(list.error_count(), 4);  // its first bytes still equal the token
  add(178, 3, 1, ErrorChangeType::replace, "hi&scaron;");
  EXPECT_EQ(list.error_count(), 5);
  EXPECT_EQ(last_suggestion(), "hi&scaron;");  // no case adaptation for these
}

// Identical findings stay, since kind 1 with type none has no duplicate rule. The capacity of 100
// grows at findings 101 and 201, so 250 findings end with 300 places.
TEST_F(ErrorListTest, ArraysGrowByHundred) {
  for (int i = 0; i < 250; ++i) add(1, 0, 1, ErrorChangeType::none);
  EXPECT_EQ(list.error_count(), 250);
  EXPECT_EQ(list.error_capacity(), 300);
  EXPECT_EQ(list.dropped_for_room(), 0);
}

TEST_F(ErrorListTest, LeadingEqualsSignIsRemoved) {
  add(1, 1, 1, ErrorChangeType::append, "=tudi");
  EXPECT_EQ(last_suggestion(), "tudi");
  EXPECT_EQ(list.pool_used(), 1 + 5);
}

TEST_F(ErrorListTest, FullPoolDropsTheErrorAndCountsIt) {
  // Fill the pool to 9990 bytes: ten suggestions of 997 bytes and one of 8, each with
  // its zero.
  const std::string filler(997, 'a');
  // Each filler takes 998 bytes, so ten end at 1 + 9980 = 9981, and the 8 letters with their zero
  // bring the pool to 9990. Equal texts are stored anew each time.
  for (int i = 0; i < 10; ++i) add(1, 1, 1, ErrorChangeType::append, filler.c_str());
  add(1, 1, 1, ErrorChangeType::append, "bbbbbbbb");
  ASSERT_EQ(list.pool_used(), 9990);
  ASSERT_EQ(list.error_count(), 11);
  add(2, 1, 1, ErrorChangeType::append, "123456789");  // 9 + 9990 + 1 reaches 10000
  EXPECT_EQ(list.error_count(), 11);
  EXPECT_EQ(list.dropped_for_room(), 1);
  add(2, 1, 1, ErrorChangeType::append, "12345678");
  EXPECT_EQ(list.error_count(), 12);
  EXPECT_EQ(last_suggestion(), "12345678");
  EXPECT_EQ(list.pool_used(), 9999);
  add(2, 1, 1, ErrorChangeType::append, "");     // even the empty text needs one byte
  add(2, 1, 1, ErrorChangeType::none, nullptr);  // no suggestion needs no room
  EXPECT_EQ(list.error_count(), 13);
  EXPECT_EQ(list.dropped_for_room(), 2);
  // The earlier offsets still lead to whole texts, so neither the refused nor the later accepted
  // findings wrote over them.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(list.suggestion(i), filler);
  EXPECT_STREQ(list.suggestion(10), "bbbbbbbb");
  EXPECT_EQ(list.suggestion(12), nullptr);
}

struct CaseCase {
  const char* block;
  int kind, first, count;
  const char* suggestion;
  const char* stored;
};

class CaseTest : public ErrorListTest, public testing::WithParamInterface<CaseCase> {};

// The equal-text test sees the suggestion as passed in, before its case is changed. That is why
// "g" on the token "G" is recorded although the stored text equals the span in the end.
TEST_P(CaseTest, ReplacementTakesTheCaseOfTheSpan) {
  const CaseCase& c = GetParam();
  block(c.block);
  add(c.kind, c.first, c.count, ErrorChangeType::replace, c.suggestion);
  ASSERT_EQ(list.error_count(), 1);
  EXPECT_EQ(last_suggestion(), c.stored);
}

// A span in capitals longer than one byte raises the whole suggestion, except the part after a
// hyphen; a capital initial raises just the first letter. In an entity the letter changes and the
// rest of the name stays. After token 0, "v Kranju" keeps its small v, as its second word has the
// capital, while "h kranju" becomes "H kranju". Kind 76 leaves "gre" small after token 0 but still
// raises the one-letter "g".
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseTest,
    testing::Values(CaseCase{"v ZDA", 1, 1, 1, "zda-ju", "ZDA-ju"},
                    CaseCase{"v &Scaron;OLI", 1, 1, 1, "&scaron;oli", "&Scaron;OLI"},
                    CaseCase{"v NOVI ZDA", 1, 1, 2, "novih zda", "NOVIH ZDA"},
                    CaseCase{"v NOVI Zdi", 1, 1, 2, "novih zda", "Novih zda"},
                    CaseCase{"v A", 1, 1, 1, "b", "B"},  // one byte: only the initial
                    CaseCase{"v &Scaron;oli", 1, 1, 1, "&scaron;olah", "&Scaron;olah"},
                    CaseCase{"v Ljubljani", 1, 1, 1, "ljubljano", "Ljubljano"},
                    CaseCase{"v ljubljani", 1, 1, 1, "Ljubljano", "Ljubljano"},  // never lowered
                    CaseCase{"je OK", 1, 1, 1, "v redu", "v redu"},  // "OK" after a lower-case word
                    CaseCase{"JE OK", 1, 1, 1, "v redu", "V REDU"},
                    CaseCase{"OK je", 1, 0, 1, "v redu", "V REDU"},  // first token of the block
                    CaseCase{"je Kranj", 1, 1, 1, "v Kranju", "v Kranju"},
                    CaseCase{"je Kranj", 1, 1, 1, "h kranju", "H kranju"},
                    CaseCase{"Kranj je", 1, 0, 1, "v Kranju", "V Kranju"},  // at token 0 always
                    CaseCase{"je Gre", 76, 1, 1, "gre", "gre"},             // kind 76 after token 0
                    CaseCase{"je G", 76, 1, 1, "g", "G"},
                    CaseCase{"Gre je", 76, 0, 1, "gre", "Gre"},
                    CaseCase{"je &euro;", 1, 1, 1, "evro", "evro"}));

}  // namespace
