// The tokenizer object: construction, its recognisers and lists, the batch driver and
// cancellation.
#include "engine/tokenizer/tokenizer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lexicon/collection/collection_test_support.hpp"
#include "engine/tokenizer/token_kinds.hpp"
#include "engine/tokenizer/tokenizer_test_support.hpp"
#include "vantil/progress.hpp"

namespace {

using tokenizer_test::Render;
using tokenizer_test::TokenizerTest;

// Answers cancel() with true from its n-th call on (0: never) and counts the calls.
class stopping_progress : public vantil::progress<unsigned long> {
 public:
  explicit stopping_progress(int stop_at) : stop_at_(stop_at) {}
  void set_text(std::string_view) override {}
  void set_range(unsigned long, unsigned long) override {}
  void set(unsigned long) override {}
  void show(bool) override {}
  bool cancel() override { return ++calls == stop_at_; }

  int calls = 0;

 private:
  int stop_at_;
};

TEST(TokenizerObject, IsReadyWithItsListsAfterConstruction) {
  PrRezalnikSL tokenizer(nullptr);
  EXPECT_EQ(tokenizer.GetStatus(), 0);
  std::vector<std::string> abbreviations;
  for (const char* const* a = tokenizer.abbreviations; *a != nullptr; ++a)
    abbreviations.push_back(*a);
  ASSERT_EQ(abbreviations.size(), 82u);
  EXPECT_EQ(abbreviations.front(), "dipl");
  EXPECT_EQ(abbreviations[6], "!mag");
  EXPECT_EQ(abbreviations.back(), "Jal");
  std::vector<std::string> finals;
  for (const char* const* a = tokenizer.final_abbreviations; *a != nullptr; ++a)
    finals.push_back(*a);
  EXPECT_EQ(finals, (std::vector<std::string>{"idr", "ipd", "itd", "itn"}));
}

TEST(TokenizerObject, CompositesShareTheirParts) {
  PrRezalnikSL t(nullptr);
  // The blank part is one object wherever blanks may stand inside a token.
  EXPECT_EQ(t.date->space.get(), t.space.get());
  EXPECT_EQ(t.mixed_numeral->space.get(), t.space.get());
  EXPECT_EQ(t.phone_number->space.get(), t.space.get());
  EXPECT_EQ(t.iban->separator.get(), t.space.get());
  EXPECT_EQ(t.licence_plate->separator.get(), t.space.get());
  // URL and e-mail address read the same host and user-name parts.
  EXPECT_EQ(t.url->dns_name.get(), t.email_address->dns_name.get());
  EXPECT_EQ(t.url->username.get(), t.email_address->local_part.get());
  EXPECT_EQ(t.url->at.get(), t.at_sign.get());
  EXPECT_NE(t.url->ipv6_address.get(), t.email_address->ipv6_address.get());
  EXPECT_EQ(t.number->integer.get(), t.grouped_integer.get());
  EXPECT_EQ(t.grouped_integer->integer.get(), t.integer.get());
  EXPECT_EQ(t.mixed_numeral->fraction.get(), t.fraction.get());
}

TEST(TokenizerObject, EverySymbolOfAFormulaIsRead) {
  // With the symbols tried in table order, "N" would stand for the start of "Na" and "C" for
  // that of "Cu": no formula with a two-letter symbol after a one-letter one could match.
  PrRezalnikSL t(nullptr);
  for (const char* formula : {"Na2CO3", "CuSO4", "He2", "Uuo3", "NaHCO3"}) {
    const std::string text = formula;
    ASSERT_TRUE(t.chemical_formula->match(text.c_str(), 0, text.size(), 2)) << formula;
    EXPECT_EQ(t.chemical_formula->interval.end, text.size()) << formula;
  }
}

TEST(TokenizerObject, ClassicLocaleWithoutACollection) {
  // Abbreviations compare without case even without the engine's locale.
  PrRezalnikSL t(nullptr);
  PrPodatkiBesedila data;
  const std::string text = "Pri&scaron;el je DR. Novak.";
  ASSERT_EQ(t.Tokenize(&data, text.c_str(), -1, -1, 0, nullptr), 0);
  EXPECT_EQ(Render(data, text), "Pri&scaron;el|je|DR.|Novak|./p");
}

TEST(TokenizerObject, StoresTheModeAndStartsFromAnEmptyData) {
  PrRezalnikSL t(nullptr);
  PrPodatkiBesedila data;
  ASSERT_EQ(t.Tokenize(&data, "Ena. Dve. Tri.", -1, -1, 0, nullptr), 0);
  ASSERT_EQ(data.sentence_count, 3);
  ASSERT_EQ(t.Tokenize(&data, "Ena", -1, -1, 2, nullptr), 0);
  EXPECT_EQ(data.mode, 2);
  EXPECT_EQ(data.sentence_count, 1);
  EXPECT_EQ(data.token_count, 1);
  EXPECT_EQ(data.paragraph_count, 1);
  EXPECT_EQ(t.Tokenize(nullptr, "Ena", -1, -1, 0, nullptr), -1);
  ASSERT_EQ(t.Tokenize(&data, nullptr, -1, -1, 0, nullptr), 0);
  EXPECT_EQ(data.token_count, 0);
}

class TokenizerWithCollection : public ::testing::Test {
 protected:
  collection_test::opened_ptr collection_ = collection_test::Open({});
  PrRezalnikSL tokenizer_{collection_.operator->()};
  PrPodatkiBesedila data_;
};

TEST_F(TokenizerWithCollection, CancelledBeforeAnythingIsWritten) {
  ASSERT_EQ(tokenizer_.Tokenize(&data_, "Ena. Dve.", -1, -1, 0, nullptr), 0);
  stopping_progress progress(1);
  collection_->SetProgress(&progress);
  EXPECT_EQ(tokenizer_.Tokenize(&data_, "Tri.", -1, -1, 0, nullptr),
            stage_result::tokenizer_cancelled);
  // The data was not reset: the earlier result is still there.
  EXPECT_EQ(data_.sentence_count, 2);
}

TEST_F(TokenizerWithCollection, CancelledAtAFullStop) {
  // Polled at the start and at every single full stop.
  stopping_progress progress(3);
  collection_->SetProgress(&progress);
  EXPECT_EQ(tokenizer_.Tokenize(&data_, "Ena. Dve... Tri. Stiri.", -1, -1, 0, nullptr),
            stage_result::tokenizer_cancelled);
  EXPECT_EQ(progress.calls, 3);
  EXPECT_EQ(data_.sentence_count, 2);
  EXPECT_EQ(data_.token_count, 4);  // the open word "Tri" is not committed
}

TEST_F(TokenizerWithCollection, BatchStopsAtACancelledInputAndRestoresTheProgress) {
  // Input 0 polls twice (start, full stop), input 1 is cancelled at its start.
  stopping_progress progress(3);
  collection_->SetProgress(&progress);
  PrPodatkiBesedila second, third;
  PrPodatkiBesedila* data[] = {&data_, &second, &third};
  const char* texts[] = {"Ena.", "Dve.", "Tri."};
  EXPECT_EQ(tokenizer_.TokenizeBatch(3, data, texts, nullptr, nullptr, nullptr, nullptr),
            stage_result::tokenizer_cancelled);
  EXPECT_EQ(collection_->progress(), &progress);
  EXPECT_EQ(data_.sentence_count, 1);
  EXPECT_EQ(third.token_count, 0);  // never run
  EXPECT_EQ(progress.calls, 3);
}

TEST_F(TokenizerWithCollection, BatchPassesEachInputItsArguments) {
  PrPodatkiBesedila second;
  PrPodatkiBesedila* data[] = {&data_, &second};
  const char* texts[] = {"Ena dva", "Tri. Stiri."};
  const std::int32_t lengths[] = {3, -1};
  const std::int32_t limits[] = {-1, 1};
  const std::int32_t modes[] = {1, 2};
  ASSERT_EQ(tokenizer_.TokenizeBatch(2, data, texts, lengths, limits, modes, nullptr), 0);
  EXPECT_EQ(Render(data_, texts[0]), "Ena");
  EXPECT_EQ(data_.mode, 1);
  EXPECT_EQ(Render(second, texts[1]), "Tri|./p");
  EXPECT_EQ(second.mode, 2);
  EXPECT_EQ(collection_->progress(), nullptr);
  EXPECT_EQ(tokenizer_.TokenizeBatch(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(TokenizerWithCollection, AbbreviationsCompareWithoutCase) {
  const std::string text = "Prof. Novak je Gd&Ccaron;. Ni.";
  ASSERT_EQ(tokenizer_.Tokenize(&data_, text.c_str(), -1, -1, 0, nullptr), 0);
  EXPECT_EQ(Render(data_, text), "Prof.|Novak|je|Gd&Ccaron;.|Ni|./p");
}

}  // namespace
