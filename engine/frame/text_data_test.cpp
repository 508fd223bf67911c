/*
 * Exercises the text data of one block from both ends: the storage calls with the exact sizes,
 * offsets and growth points they give, and the query text WriteText makes from the stored data.
 * Most storage tests start from fresh(), whose capacities their expected numbers rest on. For the
 * query tests, QueryBlock builds a text and its token and reading arrays together, QueryCollection
 * answers the lookups from maps, and query() runs WriteText on both, with a second block as the
 * source of alternative lemmas where one is given.
 */
#include "engine/frame/text_data.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/lexicon/collection/collection_stub_test_support.hpp"

namespace {

using D = PrPodatkiBesedila;

PrPodatkiBesedila fresh() {
  PrPodatkiBesedila d;
  EXPECT_EQ(d.Reset(100, 100, 2000), 0);
  return d;
}

// Writes token `count` of d and commits it.
void add_token(PrPodatkiBesedila& d, int start, int length, int type = 0) {
  const int i = d.token_count;
  // The fields left out here, such as the kind, keep what the array already holds.
  d.token(D::token_start)[i] = start;
  d.token(D::token_length)[i] = length;
  d.token(D::token_type)[i] = type;
  d.AddToken();
}

TEST(TextData, ResetLeavesOneEmptyString) {
  PrPodatkiBesedila d = fresh();
  EXPECT_EQ(d.pool_size(), 50000);
  EXPECT_EQ(d.pool_used(), 1);
  EXPECT_STREQ(d.String(0), "");
  EXPECT_EQ(d.reading_capacity(), 60000);
  EXPECT_EQ(d.paragraph_capacity(), 100);
  EXPECT_EQ(d.sentence_capacity(), 100);
  EXPECT_EQ(d.token_capacity(), 2000);
  // Even an empty string takes a byte for its zero: it sits at 1, the next string at 2, and its
  // six characters plus zero bring the used size to 2 + 7 = 9.
  EXPECT_EQ(d.AddString(""), 1);
  EXPECT_EQ(d.pool_used(), 2);
  EXPECT_EQ(d.AddString("*(-POV"), 2);
  EXPECT_STREQ(d.String(2), "*(-POV");
  EXPECT_EQ(d.pool_used(), 9);
}

TEST(TextData, OffsetsOutsideThePoolReadAsEmpty) {
  PrPodatkiBesedila d = fresh();
  d.AddString("abc");
  EXPECT_STREQ(d.String(-1), "");  // what a failed AddString leaves in a record
  // "abc" fills offsets 1 to 4 with its zero, so 5 is the first one not in use.
  EXPECT_STREQ(d.String(5), "");
  EXPECT_STREQ(d.String(1000000), "");
  EXPECT_EQ(d.AddString(nullptr), -1);
}

TEST(TextData, TokenArraysGrowAtTheCapacity) {
  PrPodatkiBesedila d = fresh();
  // The last of these commits runs with count 1998, and 1998 + 1 is below 2000, so nothing grows
  // yet.
  for (int i = 0; i < 1999; ++i) add_token(d, i, 1, 1);
  EXPECT_EQ(d.token_capacity(), 2000);
  // The 2000th commit brings count + 1 to the capacity: the arrays grow first.
  d.token(D::token_kind)[1999] = 7;
  add_token(d, 1999, 1, 1);
  EXPECT_EQ(d.token_count, 2000);
  EXPECT_EQ(d.token_capacity(), 2100);
  for (int i = 2000; i < 2100; ++i) {
    EXPECT_EQ(d.token(D::token_type)[i], 0);
    EXPECT_EQ(d.token(D::token_kind)[i], 0);
  }
  EXPECT_EQ(d.token(D::token_start)[1234], 1234);
  EXPECT_EQ(d.token(D::token_type)[1999], 1);
  // Written before the commit that grew the arrays and not touched by add_token, so the value has
  // to come through the growth.
  EXPECT_EQ(d.token(D::token_kind)[1999], 7);
}

TEST(TextData, CountStaysBelowCapacityOnEveryLevel) {
  PrPodatkiBesedila d;
  // Capacity 1 makes the very first commit grow: counts 0, 100 and 200 raise it to 101, 201 and
  // 301, where 250 commits end.
  ASSERT_EQ(d.Reset(1, 1, 1), 0);
  for (int i = 0; i < 250; ++i) {
    d.AddParagraph();
    ASSERT_EQ(d.AddSentence(), 0);
    d.AddToken();
    ASSERT_LT(d.paragraph_count, d.paragraph_capacity());
    ASSERT_LT(d.sentence_count, d.sentence_capacity());
    ASSERT_LT(d.token_count, d.token_capacity());
  }
  EXPECT_EQ(d.sentence_capacity(), 301);
  EXPECT_EQ(d.sentence_flags().size(), 301u);
}

TEST(TextData, AddSentenceBelowCapacityDoesNotMoveTheArrays) {
  PrPodatkiBesedila d = fresh();
  // An unchanged pointer shows that no reallocation happened, so spans taken earlier are still
  // usable.
  const std::int32_t* before = d.sentence(D::sentence_first_token).data();
  for (int i = 0; i < 99; ++i) ASSERT_EQ(d.AddSentence(), 0);
  EXPECT_EQ(d.sentence_count, 99);
  EXPECT_EQ(d.sentence_capacity(), 100);
  EXPECT_EQ(d.sentence(D::sentence_first_token).data(), before);
  ASSERT_EQ(d.AddSentence(), 0);  // 99 + 1 reaches 100: grow first
  EXPECT_EQ(d.sentence_capacity(), 200);
}

TEST(TextData, LongStringGrowsThePoolByItsLengthAndTenThousand) {
  PrPodatkiBesedila d = fresh();
  // 49997 + 1 + 1 is still below 50000: no growth.
  EXPECT_EQ(d.AddString(std::string(49997, 'y').c_str()), 1);
  EXPECT_EQ(d.pool_size(), 50000);
  EXPECT_EQ(d.pool_used(), 49999);
  ASSERT_EQ(d.Reset(100, 100, 2000), 0);
  const std::string big(49998, 'x');  // 49998 + 1 + 1 reaches 50000
  const int at = d.AddString(big.c_str());
  EXPECT_EQ(at, 1);
  EXPECT_EQ(d.pool_size(), 50000 + 49998 + 10001);
  EXPECT_EQ(d.pool_used(), 50000);
  EXPECT_EQ(std::string(d.String(at)), big);
  EXPECT_EQ(d.AddString("abc"), 50000);
  EXPECT_EQ(d.pool_size(), 50000 + 49998 + 10001);
}

TEST(TextData, SecondResetReusesEverythingAndFreesReadingCodes) {
  PrPodatkiBesedila d = fresh();
  d.AddString("abc");
  // A list long enough to need more_codes, which the assertion below confirms for reading 0.
  const std::uint32_t codes[] = {1, 2, 3, 4, 5, 6, 7, 0};
  d.readings()[0].set_codes(codes);
  d.readings()[1].set_codes(codes);
  // Declares only reading 0 as in use, although both hold codes; this is what tells the two apart
  // after the Reset.
  d.reading_count = 1;
  ASSERT_NE(d.readings()[0].more_codes, nullptr);
  const char* pool = d.String(0);
  const PrReading* readings = d.readings().data();
  const std::int32_t* starts = d.token(D::token_start).data();
  add_token(d, 3, 4, 1);
  d.token(D::token_kind)[0] = 9;
  d.paragraph(D::paragraph_sentence_count)[0] = 5;
  d.AddParagraph();

  ASSERT_EQ(d.Reset(100, 100, 2000), 0);
  // Equal pointers show that the pool, the readings and the token arrays were kept, not allocated
  // anew.
  EXPECT_EQ(d.String(0), pool);
  EXPECT_EQ(d.pool_used(), 1);
  EXPECT_EQ(d.readings().data(), readings);
  EXPECT_EQ(d.token(D::token_start).data(), starts);
  EXPECT_EQ(d.readings()[0].more_codes, nullptr);  // in use: freed
  EXPECT_NE(d.readings()[1].more_codes, nullptr);  // beyond the count: kept until needed
  EXPECT_EQ(d.reading_count, 0);
  EXPECT_EQ(d.token_count, 0);
  EXPECT_EQ(d.paragraph_count, 0);
  EXPECT_EQ(d.token(D::token_type)[0], 0);
  EXPECT_EQ(d.token(D::token_kind)[0], 0);
  EXPECT_EQ(d.paragraph(D::paragraph_sentence_count)[0], 0);
}

TEST(TextData, ResetWithOtherCapacitiesResizes) {
  PrPodatkiBesedila d = fresh();
  ASSERT_EQ(d.Reset(140, 130, 2010), 0);
  EXPECT_EQ(d.paragraph_capacity(), 140);
  EXPECT_EQ(d.sentence_capacity(), 130);
  EXPECT_EQ(d.token_capacity(), 2010);
  // A capacity below one would leave no element at index 0 to write.
  ASSERT_EQ(d.Reset(0, -5, 0), 0);
  EXPECT_EQ(d.paragraph_capacity(), 1);
  EXPECT_EQ(d.sentence_capacity(), 1);
  EXPECT_EQ(d.token_capacity(), 1);
}

TEST(TextData, InsertTokensMovesLaterTokensAndSentences) {
  PrPodatkiBesedila d = fresh();
  // Sentence 0: tokens 0-2, sentence 1: tokens 3-4.
  for (int i = 0; i < 5; ++i) add_token(d, i * 10, 5);
  // Token 1 owns readings 7 to 9 and token 2 begins at 10, which shows whether a token's readings
  // travel with it.
  d.token(D::token_reading_count)[1] = 3;
  d.token(D::token_first_reading)[1] = 7;
  d.token(D::token_first_reading)[2] = 10;
  d.sentence(D::sentence_first_token)[0] = 0;
  d.sentence(D::sentence_token_count)[0] = 3;
  d.AddSentence();
  d.sentence(D::sentence_first_token)[1] = 3;
  d.sentence(D::sentence_token_count)[1] = 2;
  d.AddSentence();

  ASSERT_EQ(d.InsertTokens(1, 2), 0);
  EXPECT_EQ(d.token_count, 7);
  const std::vector<std::int32_t> starts(d.token(D::token_start).begin(),
                                         d.token(D::token_start).begin() + 7);
  // Tokens 2 and 3 are new and repeat the start of token 1; the old tokens 2 to 4 are now 4 to 6.
  EXPECT_EQ(starts, (std::vector<std::int32_t>{0, 10, 10, 10, 20, 30, 40}));
  EXPECT_EQ(d.token(D::token_reading_count)[1], 3);
  EXPECT_EQ(d.token(D::token_reading_count)[2], 0);
  EXPECT_EQ(d.token(D::token_first_reading)[3], 0);
  EXPECT_EQ(d.token(D::token_first_reading)[4], 10);
  EXPECT_EQ(d.sentence(D::sentence_token_count)[0], 5);
  EXPECT_EQ(d.sentence(D::sentence_first_token)[1], 5);
  EXPECT_EQ(d.sentence(D::sentence_token_count)[1], 2);

  // With seven tokens the last valid index is 6; a negative index or count is refused too.
  EXPECT_EQ(d.InsertTokens(7, 1), -1);
  EXPECT_EQ(d.InsertTokens(-1, 1), -1);
  EXPECT_EQ(d.InsertTokens(0, -1), -1);
}

TEST(TextData, InsertTokensGrowsPastTheCapacity) {
  PrPodatkiBesedila d;
  ASSERT_EQ(d.Reset(1, 1, 10), 0);
  for (int i = 0; i < 9; ++i) add_token(d, i, 1);
  // Needs 9 + 250 + 1 = 260 elements; three steps of 100 on top of 10 give 310.
  ASSERT_EQ(d.InsertTokens(8, 250), 0);
  EXPECT_EQ(d.token_count, 259);
  EXPECT_LT(d.token_count, d.token_capacity());
  EXPECT_EQ(d.token_capacity(), 310);
  // The last inserted token, still a copy of token 8.
  EXPECT_EQ(d.token(D::token_start)[258], 8);
}

// A collection that answers from small maps, for the query text.
class QueryCollection : public collection_test::stub_collection {
 public:
  QueryCollection() : stub_collection(&settings_) {}

  std::map<lxt::msd_code, std::string> msds;
  std::map<std::int32_t, std::string> lemmas;                // entry -> lemma text
  std::map<std::int32_t, std::int32_t> lemma_codes;          // entry -> lemma code
  std::map<std::int32_t, std::uint32_t> frames;              // entry -> second entry
  std::map<std::int32_t, std::vector<std::uint32_t>> pairs;  // lemma -> related lemmas
  // lexeme code -> lemma codes, where the word's own may be among them
  std::map<std::uint32_t, std::vector<std::uint32_t>> lexemes;
  std::map<std::int32_t, std::string> forms;  // lemma code -> text

  const char* MsdString(lxt::msd_code code) override {
    auto it = msds.find(code);
    // A non-null answer for unknown codes that matches none of the letters WriteText looks for, so
    // such words count as ordinary ones.
    return it == msds.end() ? "-------------------" : it->second.c_str();
  }
  const char* LemmaOf(std::int32_t code, const char*, int, int) override {
    auto it = lemmas.find(code);
    return it == lemmas.end() ? nullptr : it->second.c_str();
  }
  std::int32_t LemmaCode(std::int32_t entry) override {
    auto it = lemma_codes.find(entry);
    // 0 stands for no lemma; WriteText then asks for no pairs.
    return it == lemma_codes.end() ? 0 : it->second;
  }
  int FormFrames(std::int32_t entry, PrFrame* frame) override {
    auto it = frames.find(entry);
    if (it == frames.end()) return -1;
    frame->lemmaCode = it->second;
    return 0;
  }
  int LemmaPairs(std::int32_t code, std::uint32_t* first, std::uint32_t*) override {
    auto it = pairs.find(code);
    if (it == pairs.end()) return 0;
    // Copies without looking at a size, so a test may list at most the 10 pairs WriteText has room
    // for.
    std::copy(it->second.begin(), it->second.end(), first);
    return static_cast<int>(it->second.size());
  }
  int LexemeCodes(std::uint32_t code, std::uint32_t* codes, int) override {
    auto it = lexemes.find(code);
    if (it == lexemes.end()) return 0;
    std::copy(it->second.begin(), it->second.end(), codes);
    return static_cast<int>(it->second.size());
  }
  const char* LemmaForm(std::int32_t code, const char*, lxt::msd_code*, int) override {
    auto it = forms.find(code);
    return it == forms.end() ? nullptr : it->second.c_str();
  }

 private:
  lxt::engine_settings settings_;
};

// A block of words "w0 w1 ..." with one reading per token given by (entry, msd).
struct QueryBlock {
  std::string text;
  PrPodatkiBesedila data = fresh();

  void word(const std::string& w, std::int32_t entry, lxt::msd_code msd, int type = 0,
            std::uint32_t lexeme = 0, int span = 1) {
    if (!text.empty()) text += ' ';
    const int i = data.token_count;
    // Taken after the separating space is added, so it points at the word's first byte.
    data.token(D::token_start)[i] = static_cast<int>(text.size());
    data.token(D::token_length)[i] = static_cast<int>(w.size());
    data.token(D::token_type)[i] = type;
    text += w;
    // Without entry and msd the token gets no reading; its reading count stays at the 0 that
    // fresh() left.
    if (entry != 0 || msd != 0) {
      PrReading& r = data.readings()[static_cast<std::size_t>(data.reading_count)];
      r.entry = entry;
      r.msd = msd;
      r.span = span;
      r.codes[0] = lexeme;
      data.token(D::token_first_reading)[i] = data.reading_count++;
      data.token(D::token_reading_count)[i] = 1;
    }
    data.AddToken();
  }
};

std::string query(QueryBlock& b, QueryCollection& c, int omit, int alternatives,
                  const PrPodatkiBesedila* second = nullptr, int size = 1000) {
  // Filled with '?' so that the ending zero has to come from WriteText.
  std::vector<char> out(static_cast<std::size_t>(size), '?');
  EXPECT_EQ(b.data.WriteText(b.text.c_str(), second, &c, out.data(), size, omit, alternatives), 0);
  return out.data();
}

TEST(TextDataQuery, WordsWithLemmas) {
  QueryCollection c;
  c.msds = {{1, "Ncmsn"}, {2, "Vmip3s"}, {3, "Gvpste"}, {4, "Sozei"}};
  c.lemmas = {{10, "hi&scaron;a"}, {11, "biti"}, {12, "caf&eacute;;2"}, {13, "&Agrave;la'1"}};
  QueryBlock b;
  b.word("hi&scaron;e", 10, 4);
  b.word(",", 0, 0, 1);  // punctuation is skipped
  b.word("je", 11, 3);
  b.word("caf&eacute;", 12, 4);
  b.word("&Agrave;la", 13, 4);
  b.word("xyz", 0, 0);  // no lemma
  // The first lemma keeps its scaron entity, "biti" is an omitted lemma so "je" stands alone, and
  // the accents of the next two become plain letters while their homonym numbers go.
  EXPECT_EQ(query(b, c, 0, 0), "hi&scaron;e#hi&scaron;a je caf&eacute;#cafe &Agrave;la#Ala xyz");
  // Function words ("Gv", "V", ...) are left out with the first flag.
  EXPECT_EQ(query(b, c, 1, 0), "hi&scaron;e#hi&scaron;a caf&eacute;#cafe &Agrave;la#Ala xyz");
}

TEST(TextDataQuery, CAcuteKeepsItsEntity) {
  QueryCollection c;
  // The base letter c is excluded from the accent rule; otherwise the lemma would come out as
  // "cevap".
  c.lemmas = {{5, "&cacute;evap"}};
  QueryBlock b;
  b.word("&cacute;evapi", 5, 1);
  EXPECT_EQ(query(b, c, 0, 0), "&cacute;evapi#&cacute;evap");
}

TEST(TextDataQuery, RelatedLemmaPicksAnotherReading) {
  QueryCollection c;
  c.lemmas = {{20, "prvi"}, {21, "drugi"}};
  // Entry 20 leads by its frame to entry 30 and lemma 300, whose related lemma 201 belongs to
  // entry 21, the second reading.
  c.frames = {{20, 30}};
  c.lemma_codes = {{30, 300}, {20, 200}, {21, 201}};
  c.pairs = {{300, {201}}};
  QueryBlock b;
  b.word("beseda", 20, 1);
  PrReading& extra = b.data.readings()[static_cast<std::size_t>(b.data.reading_count++)];
  extra.entry = 21;
  b.data.token(D::token_reading_count)[0] = 2;
  EXPECT_EQ(query(b, c, 0, 0), "beseda#drugi");
}

TEST(TextDataQuery, AlternativesFromTheSecondData) {
  QueryCollection c;
  c.msds = {{1, "Somei"}, {2, "Dr"}};
  c.lemma_codes = {{40, 400}};
  // 400 is the word's own lemma and is left out; the form of 402 contains a space and comes out in
  // quotes.
  c.lexemes = {{77, {400, 401, 402}}};
  c.forms = {{401, "avto"}, {402, "osebni avto"}};
  QueryBlock b;
  b.word("avtomobil", 0, 0);
  QueryBlock second;
  second.word("avtomobil", 40, 1, 0, 77);
  second.word("v", 41, 2, 0, 77);  // a preposition: no alternatives
  EXPECT_EQ(query(b, c, 0, 1, &second.data), "avtomobil (avto \"osebni avto\")^0.8");
  // Holds only a filtered word, so the opened bracket is taken back.
  QueryBlock none;
  none.word("v", 41, 2, 0, 77);
  EXPECT_EQ(query(b, c, 0, 1, &none.data), "avtomobil");
}

TEST(TextDataQuery, MultiWordReadingCoversTheTokensAfterIt) {
  QueryCollection c;
  c.msds = {{1, "Somei"}};
  // Different lexemes for the two words make a visit to the covered one show up as "b".
  c.lexemes = {{77, {401}}, {78, {402}}};
  c.forms = {{401, "a"}, {402, "b"}};
  QueryBlock b;
  b.word("x", 0, 0);
  QueryBlock second;
  second.word("x", 40, 1, 0, 77, 2);
  second.word("y", 41, 1, 0, 78);  // covered by the reading of "x"
  EXPECT_EQ(query(b, c, 0, 1, &second.data), "x (a)^0.8");
}

TEST(TextDataQuery, SmallBufferOrNoTokensGiveTheEmptyString) {
  QueryCollection c;
  QueryBlock b;
  EXPECT_EQ(query(b, c, 0, 0), "");
  b.word("beseda", 0, 0);
  EXPECT_EQ(query(b, c, 0, 0, nullptr, 199), "");
  EXPECT_EQ(query(b, c, 0, 0, nullptr, 200), "beseda");
}

TEST(TextDataQuery, LongTokenNeverRunsPastTheBuffer) {
  QueryCollection c;
  QueryBlock b;
  b.word(std::string(500, 'a'), 0, 0);
  const std::string q = query(b, c, 0, 0, nullptr, 300);
  // 300 bytes take 299 letters and the zero.
  EXPECT_EQ(q, std::string(299, 'a'));
}

}  // namespace
