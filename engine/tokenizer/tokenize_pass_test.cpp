// The tokenization pass: special tokens found where a token may begin, marked spans, the
// limits, and texts no rule expects.
#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <tuple>

#include "engine/frame/block_data.hpp"
#include "engine/tokenizer/tokenizer_test_support.hpp"

namespace {

using tokenizer_test::Case;
using tokenizer_test::TokenizerTest;

class SpecialTokens : public TokenizerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SpecialTokens, AreOneTokenOfTheirKind) {
  EXPECT_EQ(Tokens(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, SpecialTokens,
    ::testing::Values(
        Case{"Glej www.gov.si danes", "Glej|www.gov.si#1|danes"},
        Case{"na https://x.org/a/b?c=1#d", "na|https://x.org/a/b?c=1#d#1"},
        Case{"na primer.com/a.", "na|primer.com/a#1|./p"},
        Case{"ping 192.168.1.1", "ping|192.168.1.1#1"},
        Case{"ping fe80::1 in", "ping|fe80::1#2|in"},
        Case{"fe80::1&percnt;eth0 x", "fe80::1&percnt;eth0#2|x"},
        Case{"ana.novak@primer.si", "ana.novak@primer.si#3"}, Case{"Bank@Net je", "Bank@Net|je"},
        Case{"mBank@Net je", "mBank@Net|je"}, Case{"super :-) res", "super|:-)#9|res"},
        Case{"&#x263a; :)))", "&#x263a;#9|:)))#9"}, Case{"3/4 litra", "3/4#10|litra"},
        Case{"1 1/2 ure", "1 1/2#10|ure"}, Case{"-1/2", "-1/2#10"},
        Case{"1.234,5 EUR", "1.234,5#11|EUR"}, Case{"1 234 567 ljudi", "1 234 567#11|ljudi"},
        Case{"1,5e3 in -2,5", "1,5e3#11|in|-2,5#11"},
        Case{"ob 12:30 in 12:30,5", "ob|12:30#30|in|12:30,5#30"}, Case{"12:30:45", "12:30:45#30"},
        Case{"+386 1 234 56 78", "+386 1 234 56 78#41"},
        Case{"tel. 041 123 456", "tel.|041 123 456#41"},
        Case{"H2O in Na2CO3", "H2O#42|in|Na2CO3#42"}, Case{"SO4-", "SO4-#42"},
        Case{"2016/679/EU in 98/34/ES", "2016/679/EU#43|in|98/34/ES#43"},
        Case{"15.5.2024 in 2024-05-15", "15.5.2024#44|in|2024-05-15#44"},
        Case{"SI56 1910 0000 0123 438", "SI56 1910 0000 0123 438#45"},
        Case{"SI56 1910 0000 0123 439", "SI56 1910 0000 0123 439#46"},
        Case{"RF18 5390 0754 7034", "RF18 5390 0754 7034#47"},
        Case{"RF19 5390 0754 7034", "RF19 5390 0754 7034#48"},
        Case{"SI12 1234567890120", "SI12 1234567890120#47"},
        Case{"DDV SI12345678", "DDV|SI12345678#49"}, Case{"BIC LJBASI2X", "BIC|LJBASI2X#50"},
        Case{"avto LJ 12-34A", "avto|LJ 12-34A#51"}));

INSTANTIATE_TEST_SUITE_P(NotSpecial, SpecialTokens,
                         ::testing::Values(
                             // A host name with no listed ending and no scheme is cut as words.
                             Case{"abc.xyz je", "abc.|xyz|je"},
                             // A Roman numeral standing alone is a word, whatever else it could be.
                             Case{"XIV je", "XIV|je"},
                             // Too short for a telephone number, or not beginning with "+" or "0".
                             Case{"01234", "01234"}, Case{"1234 5678", "1234|5678"},
                             // A date followed by a full stop and a digit; a date with blanks.
                             Case{"1.1.2020.5", "1.1.2020.5"}, Case{"15. 5. 2024", "15.|5.|2024"},
                             // Leading zeros in a fraction; plain integers.
                             Case{"03/4", "03/4"}, Case{"15 in -5", "15|in|-5"},
                             Case{"0 123", "0|123"},
                             // The year of a legal act out of range.
                             Case{"2150/679/EU", "2150/679|//p|EU"}, Case{"8)", "8|)/p"},
                             // A formula needs a count or a charge.
                             Case{"CO in NaCl", "CO|in|NaCl"}));

TEST_F(TokenizerTest, NothingInAnEmptyOrBlankText) {
  EXPECT_EQ(Tokens(""), "");
  EXPECT_EQ(data_.token_count, 0);
  EXPECT_EQ(Tokens("   \n  "), "");
  EXPECT_EQ(data_.sentence_count, 0);
  EXPECT_EQ(data_.token_count, 0);
}

TEST_F(TokenizerTest, MarkedSpansComeFirstInListOrder) {
  // Kinds follow the list, not the text; a span inside a word closes the word first.
  const lxt::block_span spans[] = {{6, 2, {}}, {0, 2, {}}, {10, 3, {}}, {0, 0, {}}};
  EXPECT_EQ(Tokens("ab x abcd abc.", -1, -1, spans), "ab#-2|x|a|bc#-1|d|abc#-3|./p");
  const lxt::block_span none[] = {{0, 0, {}}, {0, 2, {}}};
  EXPECT_EQ(Tokens("ab cd", -1, -1, none), "ab|cd");
}

TEST_F(TokenizerTest, MarkedSpansThatCouldNotBeTokens) {
  // A negative length would move the pass back; a span past the end is cut to the text.
  const lxt::block_span backwards[] = {{2, -2, {}}, {0, 0, {}}};
  EXPECT_EQ(Tokens("ab cd", -1, -1, backwards), "ab|cd");
  const lxt::block_span beyond[] = {{3, 100, {}}, {0, 0, {}}};
  EXPECT_EQ(Tokens("ab cd", -1, -1, beyond), "ab|cd#-1");
  EXPECT_EQ(data_.token(tokenizer_test::D::token_length)[1], 2);
}

TEST_F(TokenizerTest, LengthLimitEndsTheText) {
  EXPECT_EQ(Tokens("Novak je doma.", 8), "Novak|je");
  // Nothing past the limit is read, not even to decide on the full stop before it.
  EXPECT_EQ(Tokens("Ga. Nato", 3), "Ga|./p");
  EXPECT_EQ(Tokens("www.gov.si", 7), "www.gov#1");
  EXPECT_EQ(Tokens("abc", 0), "");
  EXPECT_EQ(Tokens("abc", -2), "");
}

TEST_F(TokenizerTest, SentenceLimitStopsAfterThatManySentences) {
  EXPECT_EQ(Tokens("Ena. Dve. Tri.", -1, 1), "Ena|./p");
  EXPECT_EQ(data_.token_count, 2);
  EXPECT_EQ(Tokens("Ena. Dve. Tri.", -1, 2), "Ena|./p || Dve|./p");
}

TEST_F(TokenizerTest, OverlongSpecialTokensAreNotTaken) {
  // Recognisers look a bounded way ahead; a match that may go on past that is no token, and
  // the word rules cut the text instead (a number's tail may still be one).
  std::string number = "1";
  for (int i = 0; i < 100; ++i) number += " 234";
  Tokens(number + " ljudi");
  EXPECT_EQ(tokenizer_test::TokenText(data_, text_, 0), "1");
  for (int t = 0; t < data_.token_count; ++t)
    EXPECT_LT(data_.token(tokenizer_test::D::token_length)[t], 256) << t;
  const std::string path(3000, 'a');
  EXPECT_EQ(Tokens("http://primer.si/" + path + " in http://primer.si/a"),
            "http|:/p|//p|//p|primer.si|//p|" + path + "|in|http://primer.si/a#1");
}

// Special tokens next to typographic punctuation, with the language's locale and with the
// classic one (no Slovene locale installed), where the engine's own classes stand in.
class TypographicPunctuation : public ::testing::TestWithParam<std::tuple<bool, Case>> {};

TEST_P(TypographicPunctuation, EndsSpecialTokens) {
  static PrRezalnikSL language(nullptr);
  static PrRezalnikSL classic(nullptr, std::locale::classic());
  static tokenizer_test::D data;
  const auto& [use_classic, c] = GetParam();
  PrRezalnikSL& tokenizer = use_classic ? classic : language;
  ASSERT_EQ(tokenizer.Tokenize(&data, c.text, -1, -1, 0, nullptr), 0);
  EXPECT_EQ(tokenizer_test::Render(data, c.text), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    BothLocales, TypographicPunctuation,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(
            Case{"&bdquo;www.gov.si&ldquo;", "{3}&bdquo;/p|www.gov.si#1|&ldquo;/p"},
            Case{"od 12:30&ndash;13:00", "od|12:30#30|&ndash;/p|13:00#30"},
            Case{"od 1.5.2023&ndash;3.5.2023", "od|1.5.2023#44|&ndash;/p|3.5.2023#44"},
            Case{"&raquo;ana@primer.si&laquo;", "{3}&raquo;/p|ana@primer.si#3|&laquo;/p"},
            Case{"stane 1.234,5&euro; na", "stane|1.234,5#11|&euro;|na"},
            Case{"ob 12:30&hellip;", "ob|12:30#30|&hellip;/p"},
            Case{"na www.gov.si&#x201c; in", "na|www.gov.si#1|&#x201c;|in"})));

TEST(TokenizerMemory, AFailedCommitEndsTheBlockWithAnError) {
  // Growth stops where memory would run out: the tokens and sentences past it are not
  // dropped in silence.
  struct limit_case {
    const char* unit;
    int repeats;
  };
  const limit_case cases[] = {{"a ", 2100}, {"Da. ", 150}};
  PrRezalnikSL tokenizer(nullptr);
  for (const auto& c : cases) {
    std::string text;
    for (int i = 0; i < c.repeats; ++i) text += c.unit;
    tokenizer_test::D data;
    data.LimitGrowth(c.repeats < 1000 ? 100 : 2000);
    EXPECT_EQ(tokenizer.Tokenize(&data, text.c_str(), -1, -1, 0, nullptr),
              stage_result::out_of_memory)
        << c.unit;
  }
}

TEST_F(TokenizerTest, AnyTextGivesWellFormedTokens) {
  // Tokens() checks that every token lies in the text and every sentence follows the last.
  const std::string cases[] = {
      std::string("\x01\xff\x7f\x80\x12\x13\t\n\x92\x1b", 10),
      "\x12"
      "abc",                         // marker without its end
      "&" + std::string(200, 'a'),   // reference without ";"
      "a" + std::string(3000, '.'),  // a run of full stops
      "x" + std::string(400, '&') + "y",
      "a&#x301;&#x301;&#x301;&#x302;b",
      std::string(5000, 'a'),  // one long word, no sentence end
      "http://" + std::string(3000, 'a') + ".si/" + std::string(3000, 'b'),
      std::string(2000, '1') + "." + std::string(2000, '2'),
      "&bdquo;&bdquo;&ldquo;.&ldquo;,&ldquo;!&ldquo;",
      "-- - -1 -.- .-",
      "::::@@@@....!!!!????",
      ":-):-):-)8)8)",
      "1.2.3.4.5.6.7.8.9",
      "zUreravid@",
      "SI56 SI56 RF RF18 LJ LJ 12",
  };
  for (const auto& text : cases) Tokens(text);
}

}  // namespace
