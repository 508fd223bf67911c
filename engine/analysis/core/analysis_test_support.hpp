// Test helpers: blocks made by hand (tokens separated by blanks, every token with the
// readings given), and a collection without a file that counts its lexeme queries.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection_stub_test_support.hpp"

namespace analysis_test {

struct reading_spec {
  const char* msd;  // interned into the shared MSD table
  std::int32_t entry = 1;
  std::int32_t span = 1;
  std::vector<std::uint32_t> codes = {};
  bool off = false;
};

struct token_spec {
  const char* text;
  std::vector<reading_spec> readings;
  int type = 0;  // 0 word, 1 punctuation, 2 separable full stop
};

// A tagged block: its entity text and text data, one sentence per inner vector.
struct block {
  std::string text;
  PrPodatkiBesedila data;

  block(PrZbirka0& collection, const std::vector<std::vector<token_spec>>& sentences,
        const std::vector<std::uint8_t>& flags = {}) {
    using D = PrPodatkiBesedila;
    int tokens = 0, readings = 0;
    for (const auto& s : sentences) {
      tokens += static_cast<int>(s.size());
      for (const auto& t : s) readings += static_cast<int>(t.readings.size());
    }
    data.Reset(static_cast<int>(sentences.size()) + 1, static_cast<int>(sentences.size()) + 1,
               tokens + 1);
    for (std::size_t h = 0; h < sentences.size(); ++h) {
      data.sentence(D::sentence_first_token)[h] = data.token_count;
      data.sentence(D::sentence_token_count)[h] = static_cast<int>(sentences[h].size());
      data.paragraph(D::paragraph_first_sentence)[h] = static_cast<int>(h);
      data.paragraph(D::paragraph_sentence_count)[h] = 1;
      data.paragraph_flags()[h] = h < flags.size() ? flags[h] : 0;
      for (const token_spec& t : sentences[h]) {
        const auto i = static_cast<std::size_t>(data.token_count);
        if (!text.empty()) text += ' ';
        data.token(D::token_start)[i] = static_cast<int>(text.size());
        data.token(D::token_length)[i] = static_cast<int>(std::string(t.text).size());
        data.token(D::token_type)[i] = t.type;
        data.token(D::token_first_reading)[i] = data.reading_count;
        data.token(D::token_reading_count)[i] = static_cast<int>(t.readings.size());
        text += t.text;
        for (const reading_spec& r : t.readings) {
          PrReading& out = data.readings()[static_cast<std::size_t>(data.reading_count++)];
          out.entry = r.entry;
          out.msd = collection.MsdCode(r.msd) | (r.off ? lxt::msd_switched_off : 0);
          out.span = r.span;
          out.set_codes(r.codes);
        }
        data.AddToken();
      }
      data.AddParagraph();
      data.AddSentence();
    }
  }
};

// The MSD of every reading a token has in `d` (trailing "-" dropped), "@span" for
// multi-token readings.
inline std::vector<std::string> Readings(PrZbirka0& c, const PrPodatkiBesedila& d, int token) {
  using D = PrPodatkiBesedila;
  std::vector<std::string> out;
  const auto t = static_cast<std::size_t>(token);
  for (int k = 0; k < d.token(D::token_reading_count)[t]; ++k) {
    const PrReading& r =
        d.readings()[static_cast<std::size_t>(d.token(D::token_first_reading)[t] + k)];
    std::string m = c.MsdString(r.msd);
    while (!m.empty() && m.back() == '-') m.pop_back();
    if (r.span != 1) m += "@" + std::to_string(r.span);
    out.push_back(m);
  }
  return out;
}

// One hand-made sentence and the readings one of its tokens keeps after the analysis.
struct kept_readings_row {
  const char* name;
  std::vector<token_spec> tokens;
  int token;
  std::vector<std::string> expected;
};

template <typename Rows>
void ExpectKeptReadings(PrAnalizaSL& analysis, PrZbirka0& collection, const Rows& rows) {
  for (const kept_readings_row& r : rows) {
    SCOPED_TRACE(r.name);
    block b(collection, {r.tokens});
    PrPodatkiBesedila out;
    ASSERT_EQ(analysis.Analyse(b.text.c_str(), &b.data, &out, -1, 0, 0), 0);
    EXPECT_EQ(Readings(collection, out, r.token), r.expected);
  }
}

// Answers every lexeme query with the code as its first value and counts the queries.
class counting_collection : public collection_test::stub_collection {
 public:
  using stub_collection::stub_collection;
  int LexemeInfo(std::uint32_t code, std::uint32_t* first, std::uint8_t*, char* letter,
                 std::uint32_t*, std::uint32_t*, std::uint32_t*) override {
    ++queries;
    if (first != nullptr) *first = code;
    if (letter != nullptr) *letter = 'n';
    return 0;
  }
  int queries = 0;
};

}  // namespace analysis_test
