/*
 * Checks language detection at two levels: whole calls of detect with the built-in tables and
 * CLD2, and the scorer's static parts on their own. The scorer's arithmetic is tested with tables
 * that start empty and learn a few words, so expected shares can be worked out by hand. The
 * built-in tables are then probed for some short words of each language.
 */
#include "engine/pipeline/detector/detector.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include <cld2/public/compact_lang_det.h>

#include <array>
#include <string>
#include <vector>

namespace {

using lxt::detector;
using scores = std::array<std::uint8_t, detector::language_count>;

// These are positions in the result, which differ from the table order below: German is result 1
// but table 2.
constexpr std::size_t slovene = 0, german = 1, english = 2, croatian = 6;
// Table indices of the scorer.
constexpr std::size_t sl_table = 0, de_table = 2, hr_table = 7;

std::u16string utf16(const std::string& utf8) {
  vantil::charset_encoder<char, char16_t> to16(vantil::charset_id::utf8);
  return to16.convert(utf8.data(), utf8.size());
}

// Runs one detection on UTF-8 input by way of UTF-16. The result starts as 0xEE, a value above
// 100, so a slot that detect fails to overwrite shows up in the comparison.
scores detect(detector& d, const std::string& utf8) {
  scores result;
  result.fill(0xEE);
  const std::u16string text = utf16(utf8);
  d.detect(result.data(), text.data(), text.size());
  return result;
}

// The expected result when one language has a score and the other ten have exactly 0.
scores only(std::size_t position, std::uint8_t value) {
  scores s{};
  s[position] = value;
  return s;
}

// Scorer tables that know only what a test puts in.
struct own_tables {
  // Eight tables of 40 * 40 * 40 / 8 = 8000 bytes each, all bits clear at first, in the layout
  // that score expects.
  std::vector<std::uint8_t> trigrams =
      std::vector<std::uint8_t>(detector::table_count * detector::table_bytes);
  std::vector<std::uint8_t> short_words =
      std::vector<std::uint8_t>(detector::table_count * detector::table_bytes);

  // Sets the very bit that score looks up for a word of one to three bytes. A longer word would be
  // cut to its first three symbols by short_word_triple.
  void add_short_word(std::size_t table, std::string_view word) {
    const auto [a, b, c] = detector::short_word_triple(word);
    short_words[table * detector::table_bytes + detector::bit_byte(a, b, c)] |=
        detector::bit_mask(c);
  }
  // Marks all n + 2 triples of the word, edges included, so scoring the same word finds each of
  // them. Meant for words of four bytes or more, since score looks shorter ones up in short_words.
  void add_word(std::size_t table, std::string_view word) {
    detector::for_each_triple(word, [&](std::uint8_t a, std::uint8_t b, std::uint8_t c) {
      trigrams[table * detector::table_bytes + detector::bit_byte(a, b, c)] |=
          detector::bit_mask(c);
    });
  }
  // Takes the text by value because the scorer lowers capitals in place.
  scores score(std::string text) const {
    scores result;
    detector::score(text, trigrams.data(), short_words.data(), result.data());
    return result;
  }
};

// Looks in the built-in table with the same triple and bit position that the scorer uses.
bool knows_short_word(std::size_t table, std::string_view word) {
  const auto [a, b, c] = detector::short_word_triple(word);
  return (detector::short_word_bits[table * detector::table_bytes + detector::bit_byte(a, b, c)] &
          detector::bit_mask(c)) != 0;
}

TEST(Detector, FullCld2TablesAreLinked) {
  // The small tables carry a later date.
  EXPECT_STREQ(CLD2::DetectLanguageVersion(), "V2.0 - 20140204");
}

TEST(Detector, SentencesGetTheirLanguage) {
  const struct {
    const char* text;
    std::size_t position;
  } cases[] = {
      {"Danes je lep sončen dan, zato gremo na sprehod ob reki in potem na kosilo k babici.",
       slovene},
      {"Jučer sam bio u gradu i kupio sam novu knjigu, koju ću čitati cijeli tjedan.", croatian},
      // CLD2 reads this one as Bosnian.
      {"Danas je lijep sunčan dan, pa idemo u šetnju uz rijeku i onda na ručak kod bake.",
       croatian},
      {"Today is a beautiful sunny day, so we are going for a walk along the river.", english},
      {"Heute ist ein schöner sonniger Tag, also gehen wir am Fluss spazieren und essen dann bei "
       "der Oma.",
       german},
  };
  detector d;
  for (const auto& c : cases) {
    const scores s = detect(d, c.text);
    EXPECT_GE(s[c.position], 90) << c.text;
    // The other languages must stay at exactly 0, so a sentence may not leak even one percent to a
    // neighbour such as Croatian for Slovene.
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (i == c.position) continue;
      EXPECT_EQ(s[i], 0) << c.text << " at " << i;
    }
  }
}

TEST(Detector, MixedTextSharesThePercentages) {
  detector d;
  const scores s =
      detect(d,
             "Danes je lep sončen dan, zato gremo na sprehod ob reki in potem na kosilo k babici. "
             "Zvečer bomo gledali film in se pogovarjali o počitnicah na morju. "
             "Heute ist ein schöner sonniger Tag, also gehen wir am Fluss spazieren und essen dann "
             "bei der Oma. Am Abend sehen wir einen Film und sprechen über den Urlaub am Meer.");
  EXPECT_GT(s[slovene], 20);
  EXPECT_GT(s[german], 20);
  // The percentages are shares of one text, so two languages together cannot pass 100.
  EXPECT_LE(s[slovene] + s[german], 100);
}

// Portuguese has a result slot, but position_of does not map to it, so CLD2's answer is dropped.
// The next four texts are eleven bytes long and also reach CLD2, which gives no known language;
// the empty text goes to the scorer and has no words.
TEST(Detector, LanguagesOutsideTheEngineAndUndecidedTextsScoreNothing) {
  detector d;
  for (const char* text :
       {"O Brasil é o maior país da América do Sul e fala português.",  // Portuguese
        "Hvala lepa!", "12345 67890", "und        ", "ščžćđa", ""})
    EXPECT_EQ(detect(d, text), scores{}) << text;
}

TEST(Detector, TenBytesOrFewerGoToTheScorer) {
  detector d;
  EXPECT_EQ(detect(d, "und       "), only(german, 100));  // 10 bytes; 11 go to CLD2 (above)
  EXPECT_EQ(detect(d, "UND"), only(german, 100));
  EXPECT_EQ(detect(d, "the"), only(english, 100));
  // An exact 100 for one language also shows that none of the other tables holds the word.
  EXPECT_EQ(detect(d, "tko"), only(croatian, 100));
  EXPECT_EQ(detect(d, "12 34"), scores{});
  // Five two-byte characters are ten bytes.
  std::string text = "ščžćđ";
  // The same ten bytes are scored directly, so equality shows that detect took the scorer path
  // with the built-in tables.
  scores direct;
  detector::score(text, detector::trigram_bits, detector::short_word_bits, direct.data());
  EXPECT_EQ(detect(d, "ščžćđ"), direct);
}

TEST(Detector, ReusesItsBufferAcrossCalls) {
  detector d;
  EXPECT_EQ(
      detect(d, "Heute ist ein schöner sonniger Tag, also gehen wir am Fluss spazieren.")[german] >
          0,
      true);
  // Text left over from the sentence would push the buffer past ten bytes and send this word to
  // CLD2.
  EXPECT_EQ(detect(d, "the"), only(english, 100));
  EXPECT_EQ(detect(d, ""), scores{});
}

// In "ab- -cd" the first hyphen stays, as a space follows it, while the second is skipped because
// a word cannot start below 0x41. Brackets and the underscore lie above 0x41, so "[a]_b" is one
// word. Digits neither start nor continue a word.
TEST(Detector, WordsAreCutByTheScorerRules) {
  const struct {
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      {"e-mail", {"e-mail"}},
      {"a--b", {"a", "b"}},
      {"ab- -cd", {"ab-", "cd"}},
      {"l'eau, 12 x", {"l'eau", "x"}},
      {"hiša in\tdan", {"hiša", "in", "dan"}},
      {"[a]_b", {"[a]_b"}},
      {"0123 ?!", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    std::string_view word;
    while (detector::next_word(c.text, pos, word)) words.emplace_back(word);
    EXPECT_EQ(words, c.words) << c.text;
  }
}

// Bytes from 0x80 fold to 32 plus their low three bits: 0xC5 gives 32 + 5 = 37. The brace is 0x7B
// - 0x60 = 27, the same symbol as the apostrophe, while the underscore, 0x5F, falls between the
// letter ranges and gives 0.
TEST(Detector, SymbolsOfBytes) {
  const struct {
    unsigned char byte;
    std::uint8_t symbol;
  } cases[] = {{'\'', 27}, {'-', 28}, {'0', 29}, {'9', 29}, {0x80, 32}, {0xC5, 37},
               {0xFF, 39}, {'A', 1},  {'Z', 26}, {'a', 1},  {'z', 26},  {'{', 27},
               {0x7F, 31}, {'_', 0},  {' ', 0},  {'@', 0},  {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(detector::symbol_of(c.byte), c.symbol) << int(c.byte);
}

TEST(Detector, ScorerSharesOfKnownTriples) {
  own_tables t;
  t.add_short_word(de_table, "und");
  t.add_word(sl_table, "hisa");
  t.add_word(sl_table, "hiša");
  t.add_word(de_table, "e-mail");
  t.add_short_word(hr_table, "a");
  EXPECT_EQ(t.score("und"), only(german, 100));
  // Both words weigh 5 and only the first is known, so German has 5 of 10 points.
  EXPECT_EQ(t.score("und xy"), only(german, 50));
  EXPECT_EQ(t.score("HISA"), only(slovene, 100));
  // The s with caron is two bytes, so this word has five bytes and seven triples, all added above.
  EXPECT_EQ(t.score("hiša"), only(slovene, 100));
  // Only ASCII capitals are lowered: the capital Š gives other symbols, so of the seven
  // triples of "HIŠA" the three that hold its second byte are unknown.
  EXPECT_EQ(t.score("HIŠA"), only(slovene, 4 * 100 / 7));
  // A single hyphen stays inside the word, which is scored as one word of six bytes with eight
  // triples.
  EXPECT_EQ(t.score("e-mail"), only(german, 100));
  // The doubled hyphen splits this into "a" and "b"; only "a" is known, which gives 5 of 10
  // points.
  EXPECT_EQ(t.score("a--b"), only(croatian, 50));
  EXPECT_EQ(t.score(""), scores{});
  EXPECT_EQ(t.score("12 34"), scores{});
}

// Table numbers follow the scorer's own order, so a swapped or shifted table makes its row fail.
TEST(Detector, TablesKnowTheLanguagesShortWords) {
  const struct {
    std::size_t table;
    std::vector<const char*> words;
  } cases[] = {
      {0, {"ali", "bil", "je", "kaj", "ker", "v", "če"}},
      {1, {"and", "are", "the", "you"}},
      {2, {"auf", "bei", "ich", "und"}},
      {3, {"aux", "est", "les", "qui"}},
      {4, {"del", "hay", "los", "muy"}},
      {5, {"che", "gli", "non", "sul"}},
      {6, {"dhe", "nga", "nuk", "qe"}},
      {7, {"bio", "jer", "kod", "tko"}},
  };
  for (const auto& c : cases)
    for (const char* word : c.words)
      EXPECT_TRUE(knows_short_word(c.table, word)) << c.table << ' ' << word;
  // 'če' is the triple of its three bytes.
  EXPECT_EQ(detector::short_word_triple("če"), (std::array<std::uint8_t, 3>{36, 37, 5}));
}

}  // namespace
