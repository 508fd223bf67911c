// Tokenizing a text in the tests and writing the result as one line: tokens joined by "|",
// sentences by " || ", each sentence led by "{flags}" when its paragraph flags are not 0, each
// token followed by "#kind" when its kind is not 0 and by "/p" (punctuation) or "/s"
// (separable full stop) for types 1 and 2.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/frame/block_data.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/tokenizer/tokenizer.hpp"

namespace tokenizer_test {

using D = PrPodatkiBesedila;

inline std::string TokenText(const D& data, const std::string& text, int t) {
  const int start = data.token(D::token_start)[t];
  const int length = data.token(D::token_length)[t];
  std::string out = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  if (const int kind = data.token(D::token_kind)[t]; kind != 0) out += "#" + std::to_string(kind);
  if (const int type = data.token(D::token_type)[t]; type == 1)
    out += "/p";
  else if (type == 2)
    out += "/s";
  return out;
}

inline std::string Render(const D& data, const std::string& text) {
  std::string out;
  for (int s = 0; s < data.sentence_count; ++s) {
    if (s > 0) out += " || ";
    if (const int flags = data.paragraph_flags()[s]; flags != 0)
      out += "{" + std::to_string(flags) + "}";
    const int first = data.sentence(D::sentence_first_token)[s];
    const int count = data.sentence(D::sentence_token_count)[s];
    for (int t = first; t < first + count; ++t) {
      if (t > first) out += "|";
      out += TokenText(data, text, t);
    }
  }
  return out;
}

// What every result must satisfy: tokens inside the text, in order and apart; sentences one
// after the other over all tokens (unless stopped early); one paragraph record per sentence.
inline void ExpectWellFormed(const D& data, std::size_t text_length, bool all_in_sentences = true) {
  int previous_end = 0;
  for (int t = 0; t < data.token_count; ++t) {
    const int start = data.token(D::token_start)[t];
    const int length = data.token(D::token_length)[t];
    ASSERT_GE(start, previous_end) << "token " << t;
    ASSERT_GE(length, 1) << "token " << t;
    ASSERT_LE(static_cast<std::size_t>(start + length), text_length) << "token " << t;
    previous_end = start + length;
    const int type = data.token(D::token_type)[t];
    ASSERT_TRUE(type >= 0 && type <= 2) << "token " << t;
    ASSERT_EQ(data.token(D::token_reading_count)[t], 0);
  }
  int next = 0;
  for (int s = 0; s < data.sentence_count; ++s) {
    ASSERT_EQ(data.sentence(D::sentence_first_token)[s], next) << "sentence " << s;
    ASSERT_GE(data.sentence(D::sentence_token_count)[s], 1) << "sentence " << s;
    next += data.sentence(D::sentence_token_count)[s];
  }
  if (all_in_sentences) {
    ASSERT_EQ(next, data.token_count);
  }
  ASSERT_EQ(data.paragraph_count, data.sentence_count);
  for (int p = 0; p < data.paragraph_count; ++p) {
    ASSERT_EQ(data.paragraph(D::paragraph_first_sentence)[p], p);
    ASSERT_EQ(data.paragraph(D::paragraph_sentence_count)[p], 1);
    const int flags = data.paragraph_flags()[p];
    ASSERT_TRUE(flags == 0 || flags == 1 || flags == 3 || flags == 5 || flags == 7) << flags;
  }
}

// Tokenizes a text and renders it. A tokenizer is some hundred parsers and a text data some
// megabytes of readings, so the tests share one of each (they run one after the other, and
// every call resets the data).
class TokenizerTest : public ::testing::Test {
 protected:
  static PrRezalnikSL& SharedTokenizer() {
    static PrRezalnikSL tokenizer(nullptr);
    return tokenizer;
  }
  static PrPodatkiBesedila& SharedData() {
    static PrPodatkiBesedila data;
    return data;
  }

  std::string Tokens(const std::string& text, std::int32_t length = -1,
                     std::int32_t sentence_limit = -1, const lxt::block_span* spans = nullptr) {
    text_ = text;
    result_ = tokenizer_.Tokenize(&data_, text_.c_str(), length, sentence_limit, 0, spans);
    EXPECT_EQ(result_, 0);
    ExpectWellFormed(data_, text_.size(), sentence_limit == -1);
    return Render(data_, text_);
  }

  PrRezalnikSL& tokenizer_ = SharedTokenizer();
  PrPodatkiBesedila& data_ = SharedData();
  std::string text_;
  PrStageResult result_ = 0;
};

struct Case {
  const char* text;
  const char* expected;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

}  // namespace tokenizer_test
