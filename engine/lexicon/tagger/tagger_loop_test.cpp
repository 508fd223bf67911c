/*
 * Builds small blocks of tokens from a short notation, runs the tagger over them and compares the
 * readings each token ends up with. A block owns the text, the token and sentence arrays that hold
 * offsets into it, and the span list; the fixture tags it with a small lexicon and a fused-form
 * table. Tagging writes its results back into the block's data and may insert tokens there, so a
 * test tags first and then looks tokens up by their new indexes. Readings are compared as strings,
 * read through each token's first index and count into one array shared by the block.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/frame/block_data.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/tagger/tagger_test_support.hpp"
#include "engine/tokenizer/token_kinds.hpp"
#include "vantil/progress.hpp"

namespace {

using namespace tagger_test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using D = PrPodatkiBesedila;

// A block written as tokens separated by blanks; "|" joins tokens without a blank, "~."
// is a separable full stop, "@k" after a token sets its kind and "¶" starts a sentence.
struct block {
  // Token starts are byte offsets into this string. Joined tokens have no blank between them here,
  // and the tagger sees adjacency from start plus length alone.
  std::string text;
  PrPodatkiBesedila data;
  // Holds one default record after construction; a test with negative token kinds replaces the
  // list before tagging.
  std::vector<lxt::block_span> spans;

  // Splits the source at blanks and bars and lays the tokens out in the text. "e|-|mail" gives
  // starts 0, 1 and 2 over "e-mail", while "e - mail" gives 0, 2 and 4. Two separators in a row,
  // or one at the end, give a token of length zero.
  explicit block(std::string_view source) {
    EXPECT_EQ(data.Reset(10, 10, 200), 0);
    int sentence_start = 0;
    auto close_sentence = [&] {
      // A sentence mark at the start or the end, or two in a row, adds no empty sentence.
      if (data.token_count == sentence_start) return;
      data.sentence(D::sentence_first_token)[data.sentence_count] = sentence_start;
      data.sentence(D::sentence_token_count)[data.sentence_count] =
          data.token_count - sentence_start;
      // The sentence's fields are written at index sentence_count, so they have to be filled
      // before this call counts the sentence.
      data.AddSentence();
      sentence_start = data.token_count;
    };
    bool first = true;
    std::size_t i = 0;
    while (i <= source.size()) {
      const std::size_t end = std::min(source.find_first_of(" |", i), source.size());
      std::string token(source.substr(i, end - i));
      // At this point i is just past the separator before the token, so the byte before i tells a
      // bar from a blank; the first token has none.
      const bool joined = i > 0 && source[i - 1] == '|';
      i = end + 1;
      // The two bytes are the UTF-8 form of the sentence mark. It ends the running sentence and
      // leaves neither a token nor a blank in the text.
      if (token == "\xc2\xb6") {
        close_sentence();
        continue;
      }
      int kind = 0;
      // An "@" at the start belongs to the token itself. The number may carry a sign, so "miza@-1"
      // is the word "miza" with kind -1.
      if (const auto at = token.find('@'); at != std::string::npos && at > 0) {
        kind = std::stoi(token.substr(at + 1));
        token.resize(at);
      }
      int type = 0;
      // The full stop gets type 2 and is written without a blank before it even when no bar
      // precedes it, unlike a plain "." of type 1.
      if (token == "~.") {
        token = ".";
        type = 2;
      } else if (std::string_view(",.!?/-'():;").find(token) != std::string_view::npos &&
                 token.size() == 1) {
        type = 1;
      } else if (token == "&amp;" || token == "&dash;" || token == "&ndash;" ||
                 token == "&mdash;" || token == "&hyphen;") {
        type = 1;
      }
      // The blank goes in before the start offset is taken, so a token never covers the blank in
      // front of it.
      if (!first && !joined && type != 2) text += ' ';
      first = false;
      const int t = data.token_count;
      data.token(D::token_start)[t] = static_cast<int>(text.size());
      data.token(D::token_length)[t] = static_cast<int>(token.size());
      data.token(D::token_type)[t] = type;
      data.token(D::token_kind)[t] = kind;
      data.AddToken();
      text += token;
    }
    close_sentence();
    spans.push_back(lxt::block_span{});
  }

  // Cuts the token out by its current offsets, so after tagging it shows what an inserted or split
  // token covers.
  std::string Token(int t) const {
    return text.substr(static_cast<std::size_t>(data.token(D::token_start)[t]),
                       static_cast<std::size_t>(data.token(D::token_length)[t]));
  }
};

// The readings of token t, each as `show` writes it.
template <class Show>
std::vector<std::string> Each(const block& b, int t, Show&& show) {
  // The first index alone says nothing about token order: later tokens are tagged earlier, so
  // their readings can stand before those of earlier tokens.
  const int first = b.data.token(D::token_first_reading)[t];
  const int count = b.data.token(D::token_reading_count)[t];
  std::vector<std::string> out;
  for (int i = first; i < first + count; ++i)
    out.push_back(show(b.data.readings()[static_cast<std::size_t>(i)]));
  return out;
}

// As "entry/MSD@span".
std::vector<std::string> Readings(const tagged_lexicon& l, const block& b, int t) {
  return Each(b, t, [&](const PrReading& r) { return l.Show(r); });
}

// For tests where the entry does not matter or is empty, as with the readings numbers get.
std::vector<std::string> Msds(const tagged_lexicon& l, const block& b, int t) {
  return Each(b, t, [&](const PrReading& r) { return l.Msd(r); });
}

// The words the tests rely on, in entity text. Parts and their joined forms stand side by side
// ("ni", "sem" and "nisem") so that rules over two tokens find something, often with an extra
// reading that the rule has to drop. Absent words matter as much: "minimesto", "mizo" and "QWZ"
// must stay unknown for their tests to reach the rules for unknown words.
cw::collection Lexicon() {
  lexicon_builder b;
  b.word("$vejica", {{"$vejica+I", "Iv"}})
      .word("$vezaj", {{"$vezaj+I", "Ie"}})
      .word("$pomisljaj", {{"$pomisljaj+I", "Ip"}})
      .word("$klicaj", {{"$klicaj+I", "Io"}})
      .word("&amp;", {{"in+V", "Vpevn"}})
      .word("miza", {{"miza+S", "Sozei---e"}})
      .word("dr.", {{"dr.+O", "Ok"}})
      .word("dr", {{"dr+S", "Somei---e"}})
      .word("e-mail", {{"e-mail+S", "Somei---e"}})
      .word("&ccaron;imprej", {{"&ccaron;imprej+R", "Rco"}})
      .word("rde&ccaron;e", {{"rde&ccaron;+P", "Pkosei"}})
      .word("bel", {{"bel+P", "Pkomei"}, {"bel+P", "Pkomet--n"}})
      .word("rde&ccaron;ebel",
            {{"rde&ccaron;ebel+P", "Pkomei"}, {"rde&ccaron;ebel+S", "Somei---e"}})
      .word("pre", {{"pre+L", "Lb"}})
      .word("lep", {{"lep+P", "Pkomei"}})
      .word("prelep", {{"prelep+P", "Pkemei"}, {"prelep+S", "Somei---e"}})
      .word("pred", {{"pred+D", "Dpet"}})
      .word("o&ccaron;i", {{"oko+S", "Sosmi---m"}})
      .word("predo&ccaron;i", {{"predo&ccaron;iti+G", "Gpvsde--------d"}})
      .word("vidim", {{"videti+G", "Gppspe--n-----n"}})
      .word("predvidim", {{"predvideti+G", "Gppspe--n-----d"}})
      .word("ni", {{"biti+G", "Gvpste--d"}})
      .word("sem", {{"biti+G", "Gvpspe--n"}})
      .word("nisem", {{"biti+G", "Gvpspe--d"}, {"nisem+S", "Somei---e"}})
      .word("km", {{"kilometer+S", "Sqmmr---m---------M"}, {"km+O", "Ok"}})
      .word("mini", {{"mini+P", "Pkomei------------P"}})
      .word("mesto", {{"mesto+S", "Sosei---e"}})
      .word("blat", {{"blato+S", "Sosmr---m"}})
      .word("blato", {{"blato+S", "Sosei---e"}, {"blato+S", "Soset---e"}})
      .word("epo&scaron;ta", {{"epo&scaron;ta+S", "Sozei---e"}})
      .word("SMS-sporo&ccaron;ilo", {{"SMS-sporo&ccaron;ilo+S", "Sosei---e"}})
      .word("URL", {{"URL+S", "Samei---e"}})
      .word("ja", {{"ja+L", "Lb"}})
      .word("za", {{"za+D", "Dpet"}})
      .word("mene", {{"jaz+Z", "Zop-et--n-s------e"}, {"jaz+Z", "Zop-er--n-s------e"}})
      .word("na", {{"na+D", "Dpet"}})
      .word("nj", {{"on+Z", "Zotmet--z"}})
      .word("ga", {{"on+Z", "Zotmer--d"}})
      .word("Bojan", {{"Bojan+S", "Simei---e"}})
      .word("Bojana", {{"Bojan+S", "Simer---e"}})
      .word("Bojano", {{"Bojano+S", "Smmei---e"}})
      .word("neum", {{"neum+S", "Somei---e"}})
      .word("da", {{"da+V", "Vdednd"}})
      .word("so", {{"biti+G", "Gvpstm--n"}, {"biti+G", "Gppstm--n"}});
  return b.description();
}

// A fused-form table of the tests: a two-part and a three-part form, and a form of two rows
// that share their first part.
const PrFusedFormEntry kFused[] = {
    {"zame",
     "zame",
     "Zop-et--z-r--------",
     "",
     0,
     {"za", "mene", nullptr, nullptr},
     {"Dpet---------------", "Zop-et--n-s------e-", nullptr, nullptr}},
    {"nanjga",
     "nanjga",
     "Zotmer--z----------",
     "",
     -2,
     {"na", "nj", "ga", nullptr},
     {"Dpet---------------", "Zotmet--z----------", "Zotmer--d----------", nullptr}},
    {"daso",
     "daso",
     "Gvpstm--n----------",
     "",
     -1,
     {"da", "so", nullptr, nullptr},
     {"Vdednd-------------", "Gvpstm--n----------", nullptr, nullptr}},
    {"daso",
     "daso",
     "Gppstm--n----------",
     "",
     -1,
     {"da", "so", nullptr, nullptr},
     {"Vdednd-------------", "Gppstm--n----------", nullptr, nullptr}},
    {nullptr, nullptr, nullptr, nullptr, 0, {}, {}}};

// Each test gets a fresh fixture, so a setting changed or a progress object set in one does not
// reach the next. The null argument leaves out an ending table, which keeps guesses by ending away
// from the unknown words here.
struct fixture : ::testing::Test {
  tagged_lexicon l{Lexicon(), nullptr, kFused};
  // Takes the block by reference because tagging changes its tokens, sentences and readings. A
  // nonzero no_similar turns off the search for similar words.
  PrStageResult Tag(block& b, std::uint8_t no_similar = 0) {
    return l->Tag(&b.data, b.text.c_str(), b.spans.data(), 0, no_similar);
  }
};

using TaggerLoop = fixture;

// Commas, hyphens and exclamation marks take readings from the "$" words of the lexicon. The plain
// "-" can be a hyphen or a dash and gets both readings, the entity only the hyphen's; brackets and
// the colon get none.
TEST_F(TaggerLoop, PunctuationTakesThePseudoWords) {
  block b("miza , miza - miza &hyphen; miza ! ( ) :");
  ASSERT_EQ(Tag(b), 0);
  EXPECT_THAT(Readings(l, b, 1), ElementsAre("$vejica+I/Iv"));
  EXPECT_THAT(Readings(l, b, 3), ElementsAre("$vezaj+I/Ie", "$pomisljaj+I/Ip"));
  EXPECT_THAT(Readings(l, b, 5), ElementsAre("$vezaj+I/Ie"));
  EXPECT_THAT(Readings(l, b, 7), ElementsAre("$klicaj+I/Io"));
  for (int t : {8, 9, 10}) EXPECT_THAT(Readings(l, b, t), IsEmpty()) << t;
  EXPECT_THAT(Readings(l, b, 0), ElementsAre("miza+S/Sozei---e"));
}

// Having nothing to tag is a success with an empty reading array, not an error.
TEST_F(TaggerLoop, ABlockOfOtherPunctuationGetsNoReadings) {
  block b("( ) : ;");
  EXPECT_EQ(Tag(b), 0);
  EXPECT_EQ(b.data.reading_count, 0);
}

// The source mixes rules that add readings to earlier tokens or insert tokens, because those have
// to shift the first indexes of other tokens.
TEST_F(TaggerLoop, ReadingsOfEveryTokenAreContiguousAndCounted) {
  block b("miza , e|-|mail ni sem ¶ 3. 5. 2024 zame");
  ASSERT_EQ(Tag(b), 0);
  int total = 0;
  std::vector<std::pair<int, int>> ranges;
  for (int t = 0; t < b.data.token_count; ++t) {
    ranges.emplace_back(b.data.token(D::token_first_reading)[t],
                        b.data.token(D::token_reading_count)[t]);
    total += ranges.back().second;
  }
  EXPECT_EQ(total, b.data.reading_count);
  // Sorted by first index, each nonempty range must begin where the one before ended: (0,2) and
  // (2,1) pass, (0,2) and (3,1) leave a hole, (0,2) and (1,1) overlap. Ranges of count 0 are
  // passed over, as their first index points at nothing.
  std::sort(ranges.begin(), ranges.end());
  int next = 0;
  for (const auto& [first, count] : ranges) {
    if (count == 0) continue;
    EXPECT_EQ(first, next);
    next = first + count;
  }
}

// The word keeps its own reading, and the form with the stop, "dr.", adds one that spans both
// tokens.
TEST_F(TaggerLoop, SeparableFullStopJoinsTheWordForASecondReading) {
  block b("dr|~. miza");
  ASSERT_EQ(Tag(b), 0);
  EXPECT_THAT(Readings(l, b, 0), ElementsAre("dr+S/Somei---e", "dr.+O/Ok@2"));
}

TEST_F(TaggerLoop, TokenKindReadings) {
  block b("miza@41 SI12345678@49 x@1 +386@41");
  ASSERT_EQ(Tag(b), 0);
  EXPECT_THAT(Msds(l, b, 0), ElementsAre("Ot", "Sozei---e"));  // placed first
  EXPECT_THAT(Msds(l, b, 1), ElementsAre("Oad"));              // guesses dropped
  EXPECT_THAT(Msds(l, b, 2), ElementsAre("Onu"));
  // One reading comes from the kind and 74 from the number, the same 74 that the test of the full
  // array counts on.
  ASSERT_EQ(Msds(l, b, 3).size(), 1u + 18 + 56);  // a signed number
  EXPECT_EQ(Msds(l, b, 3)[0], "Ot");
}

// Kind -1 takes the first record, -2 the second and so on, whatever the lexicon says of the word.
// The third token meets the default record that closes the list and gets nothing.
TEST_F(TaggerLoop, MarkedSpansTakeTheirMsd) {
  block b("miza@-1 miza@-2 miza@-3");
  lxt::block_span first{};
  std::strcpy(first.text, "Somei---e");
  lxt::block_span second{};
  // The second "miza" begins at byte 5, after four letters and a blank.
  second.start = 5;
  second.length = 4;
  std::memcpy(second.text, "Gppste--n-----n-----", 20);  // no NUL in the record
  b.spans = {first, second, lxt::block_span{}};
  // The list holds a copy of the first record, so its length has to be set here and not on the
  // local variable.
  b.spans[0].length = 4;
  ASSERT_EQ(Tag(b), 0);
  EXPECT_THAT(Msds(l, b, 0), ElementsAre("Somei---e"));
  EXPECT_THAT(Msds(l, b, 1), ElementsAre("Gppste--n-----n"));
  EXPECT_THAT(Msds(l, b, 2), IsEmpty());  // beyond the list
}

// The reading lies on the first number and spans the whole chain: 3 tokens for "1-2", 5 for
// "3/4/5". A word after the hyphen, or a blank before it, prevents it.
TEST_F(TaggerLoop, DigitSequencesJoinedByHyphensOrSlashes) {
  block joined("1|-|2 3|/|4|/|5 6|-|x");
  ASSERT_EQ(Tag(joined), 0);
  EXPECT_THAT(Msds(l, joined, 0), Contains("Onx"));
  EXPECT_THAT(Readings(l, joined, 0), Contains("/Onx@3"));
  EXPECT_THAT(Readings(l, joined, 3), Contains("/Onx@5"));
  EXPECT_THAT(Msds(l, joined, 8), Not(Contains("Onx")));
  block apart("1 -|2");
  ASSERT_EQ(Tag(apart), 0);
  EXPECT_THAT(Msds(l, apart, 0), Not(Contains("Onx")));
}

// Blanks around the hyphen do not matter when the lexicon has the hyphenated word. Where it has
// only the solid form, as for the second block, the reading is kept with V as its 19th letter.
TEST_F(TaggerLoop, HyphenatedWords) {
  for (const char* source : {"e|-|mail", "e - mail", "e -|mail"}) {
    block b(source);
    ASSERT_EQ(Tag(b), 0);
    EXPECT_THAT(Readings(l, b, 0), Contains("e-mail+S/Somei---e@3")) << source;
  }
  block chim("&ccaron;im - prej");
  ASSERT_EQ(Tag(chim), 0);
  EXPECT_THAT(Readings(l, chim, 0), ElementsAre("&ccaron;imprej+R/Rco---------------V@3"));
}

// The solid form has an adjective and a noun reading, but the second word has no noun reading, so
// just the adjective is added. Unlike the hyphenated words above, a blank before the hyphen rules
// this out.
TEST_F(TaggerLoop, HyphenCompoundsKeepReadingsOfTheSecondWord) {
  block b("rde&ccaron;e|-|bel");
  ASSERT_EQ(Tag(b), 0);
  EXPECT_THAT(Readings(l, b, 0),
              ElementsAre("rde&ccaron;+P/Pkosei", "rde&ccaron;ebel+P/Pkomei------------V@3"));
  block apart("rde&ccaron;e -|bel");
  ASSERT_EQ(Tag(apart), 0);
  EXPECT_THAT(Readings(l, apart, 0), ElementsAre("rde&ccaron;+P/Pkosei"));
}

// The joined form must agree with the second word's own readings. "prelep" is added as an
// adjective but not as a noun; the verb found under the joined second pair is refused because its
// second word is a noun, while in the third pair both are verbs.
TEST_F(TaggerLoop, SeparatedPrefixes) {
  block pre("pre lep");
  ASSERT_EQ(Tag(pre), 0);
  EXPECT_THAT(Readings(l, pre, 0), ElementsAre("pre+L/Lb", "prelep+P/Pkemei------------L@2"));
  block eyes("pred o&ccaron;i");
  ASSERT_EQ(Tag(eyes), 0);
  EXPECT_THAT(Readings(l, eyes, 0), ElementsAre("pred+D/Dpet"));
  block verb("pred vidim");
  ASSERT_EQ(Tag(verb), 0);
  EXPECT_THAT(Readings(l, verb, 0),
              ElementsAre("pred+D/Dpet", "predvideti+G/Gppspe--n-----d---L@2"));
}

// The negated form's reading spans both tokens and goes before the reading "ni" has by itself; the
// noun reading of "nisem" is dropped. Capitals in the second word are accepted, but of the first
// word only its first letter may be one, and then only if the second letter is small.
TEST_F(TaggerLoop, NiWithAFormOfBiti) {
  for (const char* source : {"ni sem", "Ni sem", "ni SEM", "Ni Sem"}) {
    block b(source);
    ASSERT_EQ(Tag(b), 0);
    EXPECT_THAT(Readings(l, b, 0), ElementsAre("biti+G/Gvpspe--d---------n@2", "biti+G/Gvpste--d"))
        << source;
  }
  for (const char* source : {"NI sem", "nI sem", "ni miza"}) {
    block b(source);
    ASSERT_EQ(Tag(b), 0);
    EXPECT_THAT(Msds(l, b, 0), Not(Contains("Gvpspe--d---------n"))) << source;
  }
}

// A date reading spans its three tokens. For a number with a letter after it, the case of the
// letter decides between the two readings expected here.
TEST_F(TaggerLoop, DatesAndHouseNumbersOverTokens) {
  block date("3. 15. 2024");
  ASSERT_EQ(Tag(date), 0);
  EXPECT_THAT(Readings(l, date, 0), Contains("/Od@3"));
  block house("12 a 12 B");
  ASSERT_EQ(Tag(house), 0);
  EXPECT_THAT(Readings(l, house, 0), Contains("/Ohc@2"));
  EXPECT_THAT(Readings(l, house, 2), Contains("/Ohd@2"));
}

// The numeral receives the unit's noun reading, spanning both tokens, or three when a hyphen
// stands between them.
TEST_F(TaggerLoop, NumeralsTakeTheUnitAfterThem) {
  block b("5 km");
  ASSERT_EQ(Tag(b), 0);
  EXPECT_THAT(Readings(l, b, 0), Contains("kilometer+S/Sqmmr---m---------M@2"));
  block hyphen("5|-|km");
  ASSERT_EQ(Tag(hyphen), 0);
  EXPECT_THAT(Readings(l, hyphen, 0), Contains("kilometer+S/Sqmmr---m---------M@3"));
}

// Token counts go from 4 to 7: "nanjga" becomes three tokens and "zame" two. The inserted tokens
// all keep the offsets of the whole fused form, so only their readings tell the parts apart. The
// marker on the first part differs by row: the row with -2 gives E, the one with 0 gives none.
TEST_F(TaggerLoop, FusedFormsBecomeSeveralTokens) {
  block b("miza nanjga ¶ miza zame");
  ASSERT_EQ(b.data.token_count, 4);
  b.data.token(D::token_kind)[3] = 7;  // kinds move with their tokens
  ASSERT_EQ(Tag(b), 0);
  ASSERT_EQ(b.data.token_count, 7);
  // The first sentence counts two more tokens, the second starts two later.
  EXPECT_EQ(b.data.sentence(D::sentence_token_count)[0], 4);
  EXPECT_EQ(b.data.sentence(D::sentence_first_token)[1], 4);
  EXPECT_EQ(b.data.token(D::token_kind)[6], 7);
  EXPECT_EQ(b.data.token(D::token_kind)[5], 7);
  for (int t : {1, 2, 3}) EXPECT_EQ(b.Token(t), "nanjga");
  EXPECT_THAT(Readings(l, b, 1), ElementsAre("na+D/Dpet--------------E"));
  EXPECT_THAT(Readings(l, b, 2), ElementsAre("on+Z/Zotmet--z"));
  EXPECT_THAT(Readings(l, b, 3), ElementsAre("on+Z/Zotmer--d"));
  EXPECT_THAT(Readings(l, b, 5), ElementsAre("za+D/Dpet"));
  EXPECT_THAT(Readings(l, b, 6), ElementsAre("jaz+Z/Zop-et--n-s------e"));
}

TEST_F(TaggerLoop, AFirstPartSharedByRowsOfAFusedFormIsGivenOnce) {
  // Each row marks its first part; the marked reading is one reading, not one per row.
  block b("daso miza");
  // Both rows match and split the word the same way, so one token is inserted; its readings are
  // those of both rows.
  ASSERT_EQ(Tag(b), 0);
  ASSERT_EQ(b.data.token_count, 3);
  EXPECT_THAT(Readings(l, b, 0), ElementsAre("da+V/Vdednd------------Q"));
  EXPECT_THAT(Readings(l, b, 1), ElementsAre("biti+G/Gvpstm--n", "biti+G/Gppstm--n"));
}

// Unlike the parts of a fused form, the two tokens here cover their own parts of the text. The P
// that the lexicon has as the 19th letter of the prefix's reading is gone from the result.
TEST_F(TaggerLoop, UnknownCompoundsSplitAfterAPrefix) {
  block b("minimesto miza");
  ASSERT_EQ(Tag(b), 0);
  ASSERT_EQ(b.data.token_count, 3);
  EXPECT_EQ(b.Token(0), "mini");
  EXPECT_EQ(b.Token(1), "mesto");
  EXPECT_THAT(Readings(l, b, 0), ElementsAre("mini+P/Pkomei"));
  EXPECT_THAT(Readings(l, b, 1), ElementsAre("mesto+S/Sosei---e"));
  EXPECT_THAT(Readings(l, b, 2), ElementsAre("miza+S/Sozei---e"));
}

// Three ways from a form to a lexicon word: the ending is varied ("blat" to "blato", added after
// the word's own reading), a hyphen inside the token is taken out, or one is put in after the
// capitals.
TEST_F(TaggerLoop, KnownWordsGetVariantEndingsAndHyphenRepairs) {
  block b("blat e-po&scaron;ta SMSsporo&ccaron;ilo");
  ASSERT_EQ(Tag(b), 0);
  EXPECT_THAT(Readings(l, b, 0), ElementsAre("blato+S/Sosmr---m", "blato+S/Sosei---e---------n",
                                             "blato+S/Soset---e---------n"));
  EXPECT_THAT(Readings(l, b, 1), ElementsAre("epo&scaron;ta+S/Sozei---e---------V"));
  EXPECT_THAT(Readings(l, b, 2), ElementsAre("SMS-sporo&ccaron;ilo+S/Sosei---e---------V"));
}

// A case ending after an abbreviation in capitals puts the abbreviation in that case; the
// ending is no word of its own ("ja" the particle). An unknown abbreviation keeps the old way.
TEST_F(TaggerLoop, CapitalsWithACaseEndingAreTheNounInThatCase) {
  // The lexicon has the abbreviation only in the nominative, so the other cases come from the
  // ending: three readings for "ja", two for "ju". The unknown "QWZ" leaves the reading of "ja"
  // itself, marked V.
  block b("URL-ja URL-ju QWZ-ja");
  ASSERT_EQ(Tag(b), 0);
  EXPECT_THAT(Readings(l, b, 0),
              ElementsAre("URL+S/Samer---e---------V", "URL+S/Samdi---e---------V",
                          "URL+S/Samdt---e---------V"));
  EXPECT_THAT(Readings(l, b, 1),
              ElementsAre("URL+S/Samed---e---------V", "URL+S/Samem---e---------V"));
  EXPECT_THAT(Readings(l, b, 2), ElementsAre("ja+L/Lb----------------V"));
}

// The word is not in the lexicon but ends in "ska", so it takes the MSD of that row. The second
// row, with a null ending, closes the table.
TEST_F(TaggerLoop, UnknownWordsAreGuessedByTheirEnding) {
  PrEndingEntry endings[] = {{"ska", "ski", "Pvomdi------------x", nullptr, {}, 0},
                             {nullptr, nullptr, nullptr, nullptr, {}, 0}};
  tagged_lexicon guessing(Lexicon(), endings, kFused);
  block b("zelenska");
  ASSERT_EQ(guessing->Tag(&b.data, b.text.c_str(), nullptr, 0, 0), 0);
  EXPECT_THAT(Msds(guessing, b, 0), ElementsAre("Pvomdi------------x"));
}

TEST_F(TaggerLoop, SimilarWordsWithTheSettingsCleared) {
  block b("Bojan ne'm mizo");
  ASSERT_EQ(Tag(b), 0);
  // A capitalised word with a name reading: names one edit away.
  EXPECT_THAT(Readings(l, b, 0), ElementsAre("Bojan+S/Simei---e", "Bojano+S/Smmei---e---------Y"));
  // An apostrophe: the vowels in its place.
  EXPECT_THAT(Readings(l, b, 1), ElementsAre("neum+S/Somei---e---------I"));
  EXPECT_THAT(Msds(l, b, 2), IsEmpty());  // lower case, all budgets 0
  (*l.c).settings.similar_lower_unknown = 1;
  // One substituted letter leads to "miza", which the budget of 1 now allows. The y marker is
  // small here, where the name above got a capital Y.
  block lower("mizo");
  ASSERT_EQ(Tag(lower), 0);
  EXPECT_THAT(Readings(l, lower, 0), ElementsAre("miza+S/Sozei---e---------y"));
  block none("mizo");
  // The setting is still 1, so it is the argument alone that keeps the similar word out.
  ASSERT_EQ(Tag(none, 1), 0);
  EXPECT_THAT(Readings(l, none, 0), IsEmpty());
}

// One byte above longest_form is enough to leave the word without readings, and the word next to
// it is tagged as usual.
TEST_F(TaggerLoop, LongWordsGetNoReadings) {
  const std::string word(1024, 'a');
  block b(word + " miza");
  ASSERT_EQ(Tag(b), 0);
  EXPECT_THAT(Readings(l, b, 0), IsEmpty());
  EXPECT_THAT(Readings(l, b, 1), ElementsAre("miza+S/Sozei---e"));
  // This word just fits. With the full stop joined it takes 1024 bytes and a NUL, within the 1031
  // bytes of form_buffer.
  const std::string almost(1023, 'b');
  block fits(almost + "|~.");
  EXPECT_EQ(Tag(fits), 0);
}

// A progress object that asks to stop after a number of polls.
struct stopping_progress : vantil::progress<unsigned long> {
  int polls_left;
  unsigned long last = 0;
  explicit stopping_progress(int polls) : polls_left(polls) {}
  void set_text(std::string_view) override {}
  void set_range(unsigned long, unsigned long) override {}
  void set(unsigned long v) override { last = v; }
  void show(bool) override {}
  // The count is compared before it drops, so an object made with 3 lets three polls pass and
  // stops at the fourth.
  bool cancel() override { return polls_left-- <= 0; }
};

// Tokens are tagged from the last to the first, so the two that were finished are 3 and 2. Their
// readings stay in place and counted after the stop.
TEST_F(TaggerLoop, CancellingStopsBetweenTokens) {
  block b("miza miza miza miza");
  stopping_progress progress(3);  // before the block and the first two tokens
  l.c->SetProgress(&progress);
  EXPECT_EQ(Tag(b), stage_result::tagger_cancelled);
  // The collection keeps a pointer to a local object, so it is cleared before that object ends and
  // before tagging runs again.
  l.c->SetProgress(nullptr);
  EXPECT_THAT(Readings(l, b, 3), ElementsAre("miza+S/Sozei---e"));
  EXPECT_THAT(Readings(l, b, 2), ElementsAre("miza+S/Sozei---e"));
  EXPECT_EQ(b.data.reading_count, 2);
}

// Blocks a and b use up the four polls, and the fifth, at the start of c, stops the batch. Results
// already written stay, and the progress object is still set on the collection afterwards.
TEST_F(TaggerLoop, BatchStopsAtTheCancelledInput) {
  block a("miza");
  block b("miza");
  block c("miza");
  PrPodatkiBesedila* data[] = {&a.data, &b.data, &c.data};
  const char* texts[] = {a.text.c_str(), b.text.c_str(), c.text.c_str()};
  stopping_progress progress(4);  // two polls per one-token block
  l.c->SetProgress(&progress);
  EXPECT_EQ(l->TagBatch(3, data, texts, nullptr, nullptr, nullptr), stage_result::tagger_cancelled);
  EXPECT_EQ(l.c->progress(), &progress);
  l.c->SetProgress(nullptr);
  EXPECT_EQ(a.data.reading_count, 1);
  EXPECT_EQ(b.data.reading_count, 1);
  EXPECT_EQ(c.data.reading_count, 0);
  // Without a progress object the same batch runs through to the third block.
  EXPECT_EQ(l->TagBatch(3, data, texts, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(c.data.reading_count, 1);
}

TEST_F(TaggerLoop, ReTaggingFreesThePreviousReadings) {
  block b("miza miza");
  ASSERT_EQ(Tag(b), 0);
  const int first = b.data.reading_count;
  ASSERT_EQ(Tag(b), 0);
  EXPECT_EQ(b.data.reading_count, first);
}

// 900 numbers ask for 66600 places. "miza" and 810 numbers take 59941, so the next number gets
// only part of its readings and the array ends exactly full. As the walk goes backwards, it is the
// first tokens that go without, and the call still returns 0.
TEST_F(TaggerLoop, AFullReadingArrayDropsWhatDoesNotFit) {
  // Two-digit numbers bring 74 readings each; the array holds 60000.
  std::string source;
  for (int i = 0; i < 900; ++i) source += "21 ";
  source += "miza";
  block b(source);
  ASSERT_EQ(Tag(b), 0);
  EXPECT_EQ(b.data.reading_count, b.data.reading_capacity());
  EXPECT_THAT(Readings(l, b, 900), ElementsAre("miza+S/Sozei---e"));  // tagged first
  EXPECT_THAT(Readings(l, b, 0), IsEmpty());
}

}  // namespace
