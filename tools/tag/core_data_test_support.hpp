// Tests over the compiled core Slovene data: one collection per test program, opened on first
// use, and the texts a failing case prints (the token with all its readings).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tag/tag_listing.hpp"

namespace core_data_test {

using tag_tool::tagged_token;

// The folder of this build's compiled core data; empty when the build makes none.
inline std::filesystem::path CoreDir() {
#ifdef VESKAL_DATA_CORE_DIR
  return VESKAL_DATA_CORE_DIR;
#else
  return {};
#endif
}

// The core collection of this build, or null when the build made none.
inline tag_tool::loaded_collection* CoreCollection() {
  static const std::unique_ptr<tag_tool::loaded_collection> lexicon =
      []() -> std::unique_ptr<tag_tool::loaded_collection> {
    const std::filesystem::path file = CoreDir() / "PRSLSL.MPZ";
    if (CoreDir().empty() || !std::filesystem::exists(file)) return nullptr;
    return std::make_unique<tag_tool::loaded_collection>(file.string());
  }();
  return lexicon.get();
}

// The MSD of a reading without its trailing "-", with "@span" when it covers more tokens.
inline std::string Msd(const tagged_token::reading& r) {
  std::string m = r.msd;
  while (!m.empty() && m.back() == '-') m.pop_back();
  if (r.span != 1) {
    m += '@';
    m += std::to_string(r.span);
  }
  return m;
}

inline std::vector<std::string> Msds(const tagged_token& t) {
  std::vector<std::string> out;
  for (const auto& r : t.readings) out.push_back(Msd(r));
  return out;
}

// "entry MSD" of every reading, the form the cases name readings by.
inline std::vector<std::string> EntriesAndMsds(const tagged_token& t) {
  std::vector<std::string> out;
  for (const auto& r : t.readings) out.push_back(r.entry + " " + Msd(r));
  return out;
}

// The token and its readings, for the message of a failing case.
inline std::string Describe(const tagged_token& t) {
  std::ostringstream out;
  out << "token " << t.number << " \"" << t.text << "\" (kind " << t.kind << ", type " << t.type
      << ") with " << t.readings.size() << " readings:";
  for (const auto& r : t.readings) out << "\n  " << r.entry << "  " << r.msd << "  span " << r.span;
  return out.str();
}

inline std::string Describe(const std::vector<tagged_token>& tokens) {
  std::string out;
  for (const auto& t : tokens) out += Describe(t) + "\n";
  return out;
}

// Tests over the core data; skipped when the build made none. Every test starts with the
// similar-word settings cleared, as the check API runs.
class CoreData : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CoreCollection()) GTEST_SKIP() << "no compiled core data in this build";
    CoreCollection()->settings().clear_similar();
  }

  static tag_tool::loaded_collection& Lexicon() { return *CoreCollection(); }
  static PrZbirka0& Collection() { return CoreCollection()->collection(); }
  static std::vector<tagged_token> Tag(std::string_view utf8) {
    return tag_tool::TagText(Collection(), utf8);
  }
};

// One golden case: a token of a tagged text and a reading it must have (or must not have).
struct golden_case {
  const char* text;  // UTF-8
  std::size_t token;
  const char* token_text;
  const char* entry;  // the reading's entry text (UTF-8); null: any entry
  const char* msd;    // without trailing "-"; "@span" when it covers more tokens
  bool present = true;
};

// Tags each case's text over the core collection and checks its token; a failing case
// prints the token with all its readings.
inline void ExpectCases(const std::vector<golden_case>& cases) {
  using ::testing::Contains;
  using ::testing::Not;
  std::map<std::string, std::vector<tagged_token>> tagged;  // each text once
  for (const golden_case& c : cases) {
    SCOPED_TRACE(c.text);
    auto [at, fresh] = tagged.try_emplace(c.text);
    if (fresh) at->second = tag_tool::TagText(CoreCollection()->collection(), c.text);
    const std::vector<tagged_token>& tokens = at->second;
    ASSERT_LT(c.token, tokens.size()) << Describe(tokens);
    const tagged_token& t = tokens[c.token];
    EXPECT_EQ(t.text, c.token_text) << Describe(tokens);
    const std::vector<std::string> have = c.entry ? EntriesAndMsds(t) : Msds(t);
    const std::string reading = c.entry ? std::string(c.entry) + " " + c.msd : std::string(c.msd);
    if (c.present) {
      EXPECT_THAT(have, Contains(reading)) << Describe(t);
    } else {
      EXPECT_THAT(have, Not(Contains(reading))) << Describe(t);
    }
  }
}

}  // namespace core_data_test
